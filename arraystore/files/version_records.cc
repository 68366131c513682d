#include "arraystore/files/version_records.h"

#include <algorithm>

#include "arraystore/files/database_file.h"
#include "arraystore/io/error_report.h"
#include "arraystore/memory/store.h"

namespace kov {
namespace {

// An entry whose database is not open has no file behind its unit; with
// closed databases leaving the directory this cannot arise, but should it,
// the report says so instead of touching an unconnected unit.
void require_open(std::int32_t idb, std::int32_t IVER) {
  if (idb < 1 || idb > kMaxDb || CTL.IOPEN[idb] != 1) ERRMSG(idb, "?", IVER, 15);
}

// How many of the `left` words of a version lie in RBUF from word k on.
std::int32_t run_length(std::int32_t left, std::int32_t k) {
  return std::min(left, CTL.LREC - k + 1);
}

}  // namespace

void RDVER(std::int32_t IENTRY, std::int32_t IVER, std::int32_t* X) {
  const std::int32_t* e = IW_ptr(IENTRY);
  const std::int32_t idb = e[E_IDB];
  if (IVER < 1) ERRMSG(idb, "?", IVER, 7);
  if (IVER > e[E_NVW]) ERRMSG(idb, "?", IVER, 10);
  require_open(idb, IVER);
  const std::int32_t nsize = e[E_NSIZE];
  std::int32_t rec, k;
  FILPOS(static_cast<std::int64_t>(IVER - 1) * nsize, e[E_IREC], e[E_IOFF], rec, k);
  // The words run by run: each run ends with the version or with the record,
  // and the next record is read as soon as a record's last word is taken. A
  // run that is a whole record is read straight into X; the others pass
  // through RBUF, which so ends holding the last record read.
  for (std::int32_t done = 0;;) {
    const std::int32_t n = run_length(nsize - done, k);
    if (n == CTL.LREC) {
      read_record(idb, rec, X + done);
    } else {
      read_record(idb, rec);
      std::copy_n(CTL.RBUF + k, n, X + done);
    }
    done += n;
    k += n;
    if (k <= CTL.LREC) break;
    ++rec;
    k = 1;
  }
}

void WRVER(std::int32_t IENTRY, std::int32_t IVER, const std::int32_t* X) {
  std::int32_t* e = IW_ptr(IENTRY);
  const std::int32_t idb = e[E_IDB];
  require_open(idb, IVER);
  const std::int32_t nsize = e[E_NSIZE];
  std::int32_t r1, o1, r2, o2;
  FILPOS(static_cast<std::int64_t>(IVER - 1) * nsize, e[E_IREC], e[E_IOFF], r1, o1);
  FILPOS(static_cast<std::int64_t>(IVER) * nsize, e[E_IREC], e[E_IOFF], r2, o2);
  // A run that is a whole record is written straight from X; the others
  // are merged into RBUF, which so ends holding the last record written.
  read_record(idb, r1);
  std::int32_t rec = r1, k = o1;
  for (std::int32_t done = 0; done < nsize;) {
    const std::int32_t n = run_length(nsize - done, k);
    if (n == CTL.LREC) {
      write_record(idb, rec, X + done);
    } else {
      std::copy_n(X + done, n, CTL.RBUF + k);
    }
    done += n;
    k += n;
    if (k > CTL.LREC) {
      if (n != CTL.LREC) write_record(idb, rec);
      ++rec;
      if (rec == r2) read_record(idb, rec);  // the words after the version survive
      k = 1;
    }
  }
  write_record(idb, rec);
  if (IVER > e[E_NVW]) e[E_NVW] = IVER;
}

}  // namespace kov
