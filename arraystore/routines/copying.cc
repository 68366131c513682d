// Array copying: COPY (in-memory copy to in-memory copy), MOVE (every
// reserved version, file to file), MOVE1V (one version) and DBCOPY (MOVE of
// every array of a database). A missing target is created in the source's
// likeness; the target's in-memory copy is the buffer of every version moved.
#include "arraystore/routines/copying.h"

#include "arraystore/base/chars.h"
#include "arraystore/files/version_records.h"
#include "arraystore/io/error_report.h"
#include "arraystore/io/program_end.h"
#include "arraystore/memory/store.h"
#include "arraystore/routines/definition.h"
#include "arraystore/routines/version_transfer.h"

namespace kov {
namespace {

bool same_shape(const EntryAttributes& a, const EntryAttributes& b) {
  return a.NT == b.NT && a.NR == b.NR && a.NC == b.NC && a.MS == b.MS;
}

// The target of MOVE and MOVE1V once it has an in-memory copy.
struct SettledTarget {
  std::int32_t entry;
  std::int32_t LOC;
};

// Creates a missing target (entry 0) with the source's shape and reservation,
// or loads version 1 of a present one that is only in its file. Error 11 when
// the target is left without an in-memory copy.
SettledTarget settle_target(std::int32_t source, std::int32_t target, std::int32_t IDB2,
                            CharArg NAME2) {
  std::int32_t LOC2 = 0;
  if (target == 0) {
    const EntryAttributes a1 = GETENT(source);
    DEFINE(IDB2, NAME2, a1.NVMAX, a1.NT, a1.NR, a1.NC, a1.MS, LOC2);
    // DEFINE puts the new entry first in the directory, at TOP.
    if (LOC2 != 0) target = CTL.TOP;
  } else if (IW(target + E_LOC) == 0) {
    GET(IDB2, NAME2, 1, LOC2);
  } else {
    LOC2 = IW(target + E_LOC);
  }
  if (LOC2 == 0) ERRMSG(IDB2, NAME2.view(), 0, 11);
  return {target, LOC2};
}

}  // namespace

void COPY(std::int32_t IDB1, CharArg NAME1, std::int32_t IDB2, CharArg NAME2) {
  const StoreCall store_call;
  set_routine_name("COPY");
  if (!valid_database(IDB1)) ERRMSG(IDB1, NAME1.view(), 0, 16);
  if (!valid_database(IDB2)) ERRMSG(IDB2, NAME2.view(), 0, 16);
  std::int32_t NT1 = 0, NR1 = 0, NC1 = 0, MS1 = 0, LOC1 = 0;
  LOCATE(IDB1, NAME1, NT1, NR1, NC1, MS1, LOC1);
  if (LOC1 <= 0) return;
  const std::int32_t nwords = ARSIZE(NR1, NC1, NT1, MS1);
  std::int32_t NT2 = 0, NR2 = 0, NC2 = 0, MS2 = 0, LOC2 = 0;
  LOCATE(IDB2, NAME2, NT2, NR2, NC2, MS2, LOC2);
  if (LOC2 == 0) {
    DEFINE(IDB2, NAME2, 0, NT1, NR1, NC1, MS1, LOC2);
    if (LOC2 == 0) ERRMSG(IDB2, NAME2.view(), 0, 11);
    NT2 = NT1;
    NR2 = NR1;
    NC2 = NC1;
    MS2 = MS1;
  } else if (LOC2 < 0) {
    GET(IDB2, NAME2, 1, LOC2);
  }
  if (NT2 != NT1 || NR2 != NR1 || NC2 != NC1 || MS2 != MS1) return;
  COPYW(IW_ptr(LOC1), IW_ptr(LOC2), nwords);
  CTL.SORTED = 0;
}

void MOVE(std::int32_t IDB1, CharArg NAME1, std::int32_t IDB2, CharArg NAME2) {
  const StoreCall store_call;
  set_routine_name("MOVE");
  if (!valid_database(IDB1)) ERRMSG(IDB1, NAME1.view(), 0, 16);
  if (!valid_database(IDB2)) ERRMSG(IDB2, NAME2.view(), 0, 16);
  const std::int32_t source = FINDAR(IDB1, NAME1);
  if (source == 0) ERRMSG(IDB1, NAME1.view(), 0, 8);
  const EntryAttributes a1 = GETENT(source);
  if (a1.NVMAX <= 0) ERRMSG(IDB1, NAME1.view(), 0, 9);
  if (a1.NDROP > 0) ERRMSG(IDB1, NAME1.view(), 0, 19);
  const std::int32_t target = FINDAR(IDB2, NAME2);
  if (target != 0) {
    const EntryAttributes a2 = GETENT(target);
    if (!same_shape(a1, a2) || a2.NVMAX < a1.NVMAX) ERRMSG(IDB1, NAME1.view(), 0, 20);
  }
  const SettledTarget t = settle_target(source, target, IDB2, NAME2);
  std::int32_t* buffer = IW_ptr(t.LOC);
  for (std::int32_t IV = 1; IV <= a1.NVMAX; ++IV) {
    RDVER(source, IV, buffer);
    WRVER(t.entry, IV, buffer);
  }
}

void MOVE1V(std::int32_t IDB1, CharArg NAME1, std::int32_t IV1, std::int32_t IDB2, CharArg NAME2,
            std::int32_t IV2) {
  const StoreCall store_call;
  set_routine_name("MOVE1V");
  if (!valid_database(IDB1)) ERRMSG(IDB1, NAME1.view(), 0, 16);
  if (!valid_database(IDB2)) ERRMSG(IDB2, NAME2.view(), 0, 16);
  const std::int32_t source = FINDAR(IDB1, NAME1);
  if (source == 0) ERRMSG(IDB1, NAME1.view(), 0, 8);
  const EntryAttributes a1 = GETENT(source);
  if (IV1 > a1.NVW) ERRMSG(IDB1, NAME1.view(), 0, 10);
  if (a1.NDROP > 0) ERRMSG(IDB1, NAME1.view(), 0, 19);
  const std::int32_t target = FINDAR(IDB2, NAME2);
  // A missing target will get the source's reservation.
  std::int32_t reserved = a1.NVMAX;
  if (target != 0) {
    const EntryAttributes a2 = GETENT(target);
    if (!same_shape(a1, a2) || a2.NVMAX < a1.NVMAX) ERRMSG(IDB1, NAME1.view(), 0, 20);
    reserved = a2.NVMAX;
  }
  if (IV2 < 1) ERRMSG(IDB2, NAME2.view(), IV2, 7);
  if (IV2 > reserved) ERRMSG(IDB2, NAME2.view(), IV2, 13);
  const SettledTarget t = settle_target(source, target, IDB2, NAME2);
  std::int32_t* buffer = IW_ptr(t.LOC);
  RDVER(source, IV1, buffer);
  WRVER(t.entry, IV2, buffer);
}

void DBCOPY(std::int32_t IDB1, std::int32_t IDB2) {
  const StoreCall store_call;
  set_routine_name("DBCOPY");
  // The walk covers the entries present now: entries that MOVE adds go below
  // TOP, and no entry moves while it runs.
  const std::int32_t count = NDIR();
  std::int32_t e = CTL.TOP;
  for (std::int32_t k = 1; k <= count; ++k, e += CTL.LDIR) {
    if (IW(e + E_IDB) != IDB1) continue;
    Chars<4> name1 = entry_name(e);
    Chars<4> name2 = name1;
    MOVE(IDB1, name1, IDB2, name2);
  }
}

}  // namespace kov
