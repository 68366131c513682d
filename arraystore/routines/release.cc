// Releasing arrays: in-memory copies given back, memory-only arrays leaving
// the directory, file versions marked removed.
#include "arraystore/routines/release.h"

#include "arraystore/base/chars.h"
#include "arraystore/io/error_report.h"
#include "arraystore/io/program_end.h"
#include "arraystore/memory/store.h"

namespace kov {

void remove_entry(std::int32_t IENTRY) {
  std::int32_t idb = IW(IENTRY + E_IDB);
  // The entries before it move up by one entry, highest word first.
  for (std::int32_t w = IENTRY - 1; w >= CTL.TOP; --w) IW(w + 16) = IW(w);
  if (idb >= 1 && idb <= kMaxDb) CTL.NARR[idb] -= 1;
  CTL.TOP += 16;
}

void DELETE(std::int32_t IDB, CharArg NAME) {
  const StoreCall store_call;
  set_routine_name("DELETE");
  if (IDB < 1 || IDB > CTL.MAXDB) ERRMSG(IDB, NAME.view(), 0, 16);
  std::int32_t ientry = FINDAR(IDB, NAME);
  if (ientry == 0) return;
  const std::int32_t L = IW(ientry + E_LOC);
  if (L <= 0) return;
  const std::int32_t N = IW(ientry + E_NSIZE);
  CTL.NEXT -= N;
  if (CTL.NEXT > L) COPYW(IW_ptr(L + N), IW_ptr(L), CTL.NEXT - L);
  if (IW(ientry + E_NVMAX) > 0) {
    IW(ientry + E_LOC) = 0;
  } else {
    remove_entry(ientry);
  }
  for (std::int32_t e = CTL.TOP; e + 15 <= MAXMEM; e += 16) {
    if (IW(e + E_LOC) > L) IW(e + E_LOC) -= N;
  }
}

void DELALL(std::int32_t IDB) {
  const StoreCall store_call;
  set_routine_name("DELALL");
  if (IDB < 1 || IDB > CTL.MAXDB) ERRMSG(IDB, {}, 0, 16);
  std::int32_t P = MAXMEM - 15;
  while (P >= CTL.TOP) {
    if (IW(P + E_IDB) == IDB && IW(P + E_LOC) > 0) {
      Chars<4> name = entry_name(P);
      const std::int32_t top_before = CTL.TOP;
      DELETE(IDB, name);
      // Each release either removes an entry or clears a LOC; should a twin
      // entry (same database and name) be the one released instead, step on
      // so that the walk still ends.
      if (CTL.TOP == top_before && IW(P + E_LOC) > 0) P -= 16;
    } else {
      P -= 16;
    }
  }
}

void REMOVE(std::int32_t IDB, CharArg NAME) {
  const StoreCall store_call;
  set_routine_name("REMOVE");
  if (IDB < 1 || IDB > CTL.MAXDB) ERRMSG(IDB, NAME.view(), 0, 16);
  std::int32_t ientry = FINDAR(IDB, NAME);
  if (ientry == 0) ERRMSG(IDB, NAME.view(), 0, 8);
  if (IW(ientry + E_LOC) > 0) {
    const bool keeps_entry = IW(ientry + E_NVMAX) > 0;
    DELETE(IDB, NAME);
    if (!keeps_entry) return;  // a memory-only array left the directory
  }
  IW(ientry + E_NDROP) = 1;
}

}  // namespace kov
