// Version transfer: GET, SAVE, FETCH, STORE.
#include "arraystore/routines/version_transfer.h"

#include "arraystore/base/chars.h"
#include "arraystore/files/version_records.h"
#include "arraystore/io/error_report.h"
#include "arraystore/io/program_end.h"
#include "arraystore/memory/store.h"

namespace kov {

// Brings version IVER into the array's place in memory and returns that place in LOC. An array
// already in memory is read over where it stands, so unsaved changes there are lost.
void GET(std::int32_t IDB, CharArg NAME, std::int32_t IVER, std::int32_t& LOC) {
  const StoreCall store_call;
  set_routine_name("GET");
  if (!valid_database(IDB)) ERRMSG(IDB, NAME.view(), 0, 16);
  std::int32_t e = FINDAR(IDB, NAME);
  if (e == 0) ERRMSG(IDB, NAME.view(), 0, 8);
  LOC = IW(e + E_LOC);
  if (IW(e + E_NVMAX) == 0) ERRMSG(IDB, NAME.view(), IVER, 9);
  if (LOC == 0) {
    const std::int32_t nsize = IW(e + E_NSIZE);
    // Summed in 64 bits, as NEXT + nsize may pass the 4-byte range. Ending right below the
    // directory still fits: NEXT 101 and nsize 20 take words 101 to 120, so TOP may be 121 but not
    // 120.
    if (static_cast<std::int64_t>(CTL.NEXT) + nsize > CTL.TOP) ERRMSG(IDB, NAME.view(), IVER, 11);
    LOC = CTL.NEXT;
    CTL.NEXT += nsize;
    // Recorded in the entry so that SAVE and later GETs use the same words.
    IW(e + E_LOC) = LOC;
  }
  RDVER(e, IVER, IW_ptr(LOC));
}

void SAVE(std::int32_t IDB, CharArg NAME, std::int32_t IVER) {
  const StoreCall store_call;
  set_routine_name("SAVE");
  if (!valid_database(IDB)) ERRMSG(IDB, NAME.view(), 0, 16);
  if (IVER < 1) ERRMSG(IDB, NAME.view(), IVER, 7);
  std::int32_t e = FINDAR(IDB, NAME);
  if (e == 0) ERRMSG(IDB, NAME.view(), IVER, 8);
  // Tested before the upper limit, or a memory-only array would give error 13 instead of 12.
  if (IW(e + E_NVMAX) == 0) ERRMSG(IDB, NAME.view(), IVER, 12);
  if (IVER > IW(e + E_NVMAX)) ERRMSG(IDB, NAME.view(), IVER, 13);
  if (IW(e + E_LOC) == 0) ERRMSG(IDB, NAME.view(), IVER, 14);
  WRVER(e, IVER, IW_ptr(IW(e + E_LOC)));
}

// Reads into the caller's X, which needs room for E_NSIZE words; E_LOC is neither used nor set
// here.
void FETCH(std::int32_t IDB, CharArg NAME, std::int32_t IVER, std::int32_t* X) {
  const StoreCall store_call;
  set_routine_name("FETCH");
  if (!valid_database(IDB)) ERRMSG(IDB, NAME.view(), 0, 16);
  std::int32_t e = FINDAR(IDB, NAME);
  if (e == 0) ERRMSG(IDB, NAME.view(), IVER, 8);
  if (IW(e + E_NVMAX) == 0) ERRMSG(IDB, NAME.view(), IVER, 9);
  RDVER(e, IVER, X);
}

// Writes from X, so unlike SAVE it needs no copy in memory.
void STORE(std::int32_t IDB, CharArg NAME, std::int32_t IVER, const std::int32_t* X) {
  const StoreCall store_call;
  set_routine_name("STORE");
  if (!valid_database(IDB)) ERRMSG(IDB, NAME.view(), 0, 16);
  if (IVER < 1) ERRMSG(IDB, NAME.view(), IVER, 7);
  std::int32_t e = FINDAR(IDB, NAME);
  if (e == 0) ERRMSG(IDB, NAME.view(), IVER, 8);
  if (IW(e + E_NVMAX) == 0) ERRMSG(IDB, NAME.view(), IVER, 12);
  if (IVER > IW(e + E_NVMAX)) ERRMSG(IDB, NAME.view(), IVER, 13);
  WRVER(e, IVER, X);
}

}  // namespace kov
