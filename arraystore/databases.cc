// Opening and closing databases.
#include <unistd.h>

#include <string>

#include "arraystore/arraystore.h"
#include "arraystore/database_file.h"
#include "arraystore/definition.h"
#include "arraystore/error_report.h"
#include "arraystore/file_format.h"
#include "arraystore/file_layer.h"
#include "arraystore/release.h"

namespace kov {
namespace {

void close_database(std::int32_t IDB, bool delete_file) {
  DELALL(IDB);
  WRDIR(IDB);
  CTL.IOPEN[IDB] = 0;
  disconnect_database_file(IDB, delete_file);
  // The closed database's entries leave the directory, so that a later
  // opening of this number can neither meet them twice nor use them with
  // another file. The slot keeps its count.
  const std::int32_t narr = CTL.NARR[IDB];
  std::int32_t e = CTL.TOP;
  while (e + 15 <= MAXMEM) {
    if (IW(e + E_IDB) == IDB) {
      remove_entry(e);
      e += 16;  // the entries before it moved up by one: the next is 16 on
    } else {
      e += 16;
    }
  }
  CTL.NARR[IDB] = narr;
}

// Closes every open database, database 1 first, keeping their files.
void close_open_databases_keeping_files() {
  for (std::int32_t d = 1; d <= kMaxDb; ++d) {
    if (CTL.IOPEN[d] == 1) close_database(d, false);
  }
}

// The stop for a file that cannot be opened as an existing database. The
// databases opened before are closed first so that their files describe them.
[[noreturn]] void not_found_stop(CharArg FNAME) {
  static const Layout line(R"((" DATABASE FILE ", A, " NOT FOUND"))");
  write_formatted(CTL.LOUT, line, {FNAME});
  close_open_databases_keeping_files();
  STOP();
}

[[noreturn]] void refuse_file(std::int32_t IDB, CharArg FNAME, const std::string& why) {
  disconnect_database_file(IDB, false);
  std::string msg = "KOV: database file " + file_path(FNAME.view()) + " cannot be used: " + why + "\n";
  write_error_output(msg);
  not_found_stop(FNAME);
}

// Checks the header words of a file opened "OLD" against the limits of the
// data model; returns the limit broken, or "" when the header is usable. A
// header that names no directory record (word 1 of 0 or less) is left to the
// directory read, which fails on it.
std::string header_fault(std::int32_t dirrec, std::int32_t narr, std::int32_t irecn,
                         std::int32_t ioffn) {
  if (narr < 0) return "header word 4 (entries) is " + std::to_string(narr) + ", below 0";
  if (dirrec <= 0) return {};
  if (irecn < 2) return "header word 5 (next free record) is " + std::to_string(irecn) + ", below 2";
  if (ioffn < 1 || ioffn > dbfile::kRecordWords) {
    return "header word 6 (next free word) is " + std::to_string(ioffn) + ", not 1 to 128";
  }
  if (static_cast<std::int64_t>(dirrec) != static_cast<std::int64_t>(irecn) + 1) {
    return "header word 1 (directory record) is " + std::to_string(dirrec) + ", not " +
           std::to_string(static_cast<std::int64_t>(irecn) + 1);
  }
  return {};
}

// Checks one loaded entry; returns the limit broken, or "".
std::string entry_fault(std::int32_t e, std::int32_t irecn, std::int32_t ioffn) {
  const EntryAttributes a = GETENT(e);
  if (a.NT < 0 || a.NT > 2) return "NT is " + std::to_string(a.NT);
  if (a.MS < 0 || a.MS > 2) return "MS is " + std::to_string(a.MS);
  if (a.NR < 1 || a.NC < 1) return "a dimension below 1";
  if (a.MS != 0 && a.NR != a.NC) return "a symmetric or diagonal array that is not square";
  if (a.NVMAX < 1) return "NVMAX is " + std::to_string(a.NVMAX) + ", below 1";
  if (a.NVW < 0 || a.NVW > a.NVMAX) return "NVW is " + std::to_string(a.NVW) + ", not 0 to NVMAX";
  if (a.NSIZE != array_words(a.NR, a.NC, a.NT, a.MS)) {
    return "NSIZE is " + std::to_string(a.NSIZE) + ", the shape needs " +
           std::to_string(array_words(a.NR, a.NC, a.NT, a.MS));
  }
  if (a.LOC != 0) return "LOC is " + std::to_string(a.LOC) + ", not 0";
  if (a.IREC < 2 || a.IOFF < 1 || a.IOFF > dbfile::kRecordWords) return "its area starts outside the areas";
  // The area must end at or before the next free word.
  const std::int64_t start = (static_cast<std::int64_t>(a.IREC) - 1) * dbfile::kRecordWords + a.IOFF;
  const std::int64_t end = start + static_cast<std::int64_t>(a.NVMAX) * a.NSIZE;
  const std::int64_t limit = (static_cast<std::int64_t>(irecn) - 1) * dbfile::kRecordWords + ioffn;
  if (end > limit) return "its area runs past the next free word";
  return {};
}

}  // namespace

void DBOPEN(std::int32_t IDB, CharArg FNAME, CharArg STATUS) {
  set_routine_name("DBOPEN");
  if (IDB < 1 || IDB > CTL.MAXDB) ERRMSG(IDB, {}, 0, 16);
  if (IDB > 1 && CTL.IOPEN[1] == 0) ERRMSG(IDB, {}, 0, 17);
  if (CTL.IOPEN[IDB] == 1) return;
  if (IDB == 1) MEMINI();
  UPCASE(STATUS);
  UPCASE(FNAME);

  bool is_new;
  if (STATUS.equals("NEW")) {
    is_new = true;
  } else if (STATUS.equals("OLD")) {
    is_new = false;
  } else {
    is_new = !database_file_exists(FNAME.view());
    STATUS.assign(is_new ? "NEW" : "OLD");
  }

  if (is_new) {
    DATTIM(CTL.DTCREA[IDB]);
    CTL.DTLAST[IDB] = CTL.DTCREA[IDB];
    CTL.NARR[IDB] = 0;
    CTL.IRECN[IDB] = 2;
    CTL.IOFFN[IDB] = 1;
    for (int w = 1; w <= dbfile::kRecordWords; ++w) CTL.RBUF[w] = 0;
    if (!connect_database_file(IDB, FNAME.view(), true)) {
      io_failure("OPEN", CTL.IUNIT[IDB], "cannot create or open " + file_path(FNAME.view()));
    }
    write_record(IDB, 1);
    write_record(IDB, 2);
  } else {
    if (!connect_database_file(IDB, FNAME.view(), false)) not_found_stop(FNAME);
    if (!read_record_if_present(IDB, 1)) refuse_file(IDB, FNAME, "the file has no header record");
    const std::int32_t dirrec = CTL.RBUF[dbfile::kHeaderDirRec];
    CTL.NARR[IDB] = CTL.RBUF[dbfile::kHeaderNarr];
    CTL.IRECN[IDB] = CTL.RBUF[dbfile::kHeaderIrecn];
    CTL.IOFFN[IDB] = CTL.RBUF[dbfile::kHeaderIoffn];
    for (int i = 0; i < 6; ++i) CTL.DTCREA[IDB][i] = CTL.RBUF[dbfile::kHeaderCreated + i];
    DATTIM(CTL.DTLAST[IDB]);

    std::string fault = header_fault(dirrec, CTL.NARR[IDB], CTL.IRECN[IDB], CTL.IOFFN[IDB]);
    if (!fault.empty()) refuse_file(IDB, FNAME, fault);
    const std::int32_t old_top = CTL.TOP;
    if (!RDDIR(IDB, dirrec, fault)) refuse_file(IDB, FNAME, fault);
    for (std::int32_t e = CTL.TOP; e < old_top; e += 16) {
      fault = entry_fault(e, CTL.IRECN[IDB], CTL.IOFFN[IDB]);
      if (!fault.empty()) {
        std::int32_t k = (e - CTL.TOP) / 16 + 1;
        CTL.TOP = old_top;  // none of the loaded entries is used
        refuse_file(IDB, FNAME, "directory entry " + std::to_string(k) + ": " + fault);
      }
    }
  }

  CharArg(NAMCOM.DBNAME[IDB], 60).assign(FNAME.view());
  CTL.IOPEN[IDB] = 1;
  CTL.SORTED = 0;
}

void DBCLOS(std::int32_t IDB, CharArg OPT) {
  set_routine_name("DBCLOS");
  if (IDB < 1 || IDB > CTL.MAXDB) ERRMSG(IDB, {}, 0, 16);
  const bool was_open = CTL.IOPEN[IDB] == 1;
  UPCASE(OPT);
  const bool delete_files = OPT.equals("DELETE");
  if (was_open) close_database(IDB, delete_files);
  if (IDB == 1) {
    for (std::int32_t j = 2; j <= kMaxDb; ++j) {
      if (CTL.IOPEN[j] == 1) close_database(j, delete_files);
    }
    close_console_unit(CTL.LOUT);
    close_console_unit(CTL.LIN);
  }
}

}  // namespace kov
