// Opening and closing databases.
#include "arraystore/routines/databases.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "arraystore/base/chars.h"
#include "arraystore/base/file_layer.h"
#include "arraystore/files/database_file.h"
#include "arraystore/files/file_format.h"
#include "arraystore/io/console.h"
#include "arraystore/io/error_report.h"
#include "arraystore/io/formatted.h"
#include "arraystore/io/layout.h"
#include "arraystore/io/program_end.h"
#include "arraystore/memory/store.h"
#include "arraystore/routines/definition.h"
#include "arraystore/routines/release.h"

namespace kov {
namespace {

void close_database(std::int32_t IDB, bool delete_file) {
  DELALL(IDB);
  // The console's output goes out before the file is changed for good: a
  // write that fails ends the run with the file as it was.
  write_out_console();
  WRDIR(IDB);
  CTL.IOPEN[IDB] = 0;
  disconnect_database_file(IDB, delete_file);
  // The closed database's entries leave the directory, so that a later
  // opening of this number can neither meet them twice nor use them with
  // another file. NARR falls with them: it counts the directory's entries.
  std::int32_t e = CTL.TOP;
  while (e + 15 <= MAXMEM) {
    if (IW(e + E_IDB) == IDB) remove_entry(e);
    e += 16;  // after a removal the entries before it moved up by one: the next is 16 on
  }
}

// The directory entries of database IDB from entry word `from` to the end.
std::int32_t entries_of(std::int32_t IDB, std::int32_t from) {
  std::int32_t n = 0;
  for (std::int32_t e = from; e + 15 <= MAXMEM; e += 16) n += IW(e + E_IDB) == IDB ? 1 : 0;
  return n;
}

// The fields of a database slot that opening "OLD" sets from the file.
struct SlotState {
  std::int32_t NARR, IRECN, IOFFN;
  DateTime DTCREA, DTLAST;
};
SlotState slot_state(std::int32_t IDB) {
  return {CTL.NARR[IDB], CTL.IRECN[IDB], CTL.IOFFN[IDB], CTL.DTCREA[IDB], CTL.DTLAST[IDB]};
}

// Undoes an "OLD" opening that is refused: the loaded entries (from TOP up
// to `old_top`) leave the directory, the slot is as before, the file is
// closed unchanged.
void abandon_open(std::int32_t IDB, std::int32_t old_top, const SlotState& before) {
  CTL.TOP = old_top;
  CTL.NARR[IDB] = before.NARR;
  CTL.IRECN[IDB] = before.IRECN;
  CTL.IOFFN[IDB] = before.IOFFN;
  CTL.DTCREA[IDB] = before.DTCREA;
  CTL.DTLAST[IDB] = before.DTLAST;
  disconnect_database_file(IDB, false);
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

// The not-found stop for a file that is there but cannot be used, with the
// reason on standard error.
[[noreturn]] void unusable_file_stop(CharArg FNAME, const std::string& why) {
  std::string msg = "KOV: database file " + file_path(FNAME.view()) + " cannot be used: " + why + "\n";
  write_error_output(msg);
  not_found_stop(FNAME);
}

[[noreturn]] void refuse_file(std::int32_t IDB, CharArg FNAME, std::int32_t old_top,
                              const SlotState& before, const std::string& why) {
  abandon_open(IDB, old_top, before);
  unusable_file_stop(FNAME, why);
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
  if (!directory_records_fit(dirrec, narr)) {
    return "the directory of " + std::to_string(narr) + " entries from record " +
           std::to_string(dirrec) + " runs past record " + std::to_string(dbfile::kLargestRecord);
  }
  return {};
}

// An entry's area as linear word indices, (record-1)*128 + word: its first
// word and the word just after it.
struct Area {
  std::int64_t start, end;
};
Area area_of(const EntryAttributes& a) {
  const std::int64_t start = (static_cast<std::int64_t>(a.IREC) - 1) * dbfile::kRecordWords + a.IOFF;
  return {start, start + static_cast<std::int64_t>(a.NVMAX) * a.NSIZE};
}

// Checks one loaded entry; returns the limit broken, or "".
std::string entry_fault(std::int32_t e, std::int32_t irecn, std::int32_t ioffn) {
  // A name word is one character code, never a lower-case letter: the listing
  // and the sorted lookup see only its low byte and every name sought is
  // upper-cased, so any other word would make an array that cannot be found
  // by the name it shows.
  for (int k = 0; k < 4; ++k) {
    const std::int32_t c = IW(e + E_NAME + k);
    if (c < 0 || c > 255 || (c >= 'a' && c <= 'z')) {
      return "name word " + std::to_string(k + 1) + " is " + std::to_string(c) + ", not an upper-case character code";
    }
  }
  const EntryAttributes a = GETENT(e);
  if (a.NT < 0 || a.NT > 2) return "NT is " + std::to_string(a.NT);
  if (a.MS < 0 || a.MS > 2) return "MS is " + std::to_string(a.MS);
  if (a.NR < 1 || a.NC < 1) return "a dimension below 1";
  if (a.MS != 0 && a.NR != a.NC) return "a symmetric or diagonal array that is not square";
  if (a.NVMAX < 1) return "NVMAX is " + std::to_string(a.NVMAX) + ", below 1";
  if (a.NVW < 0 || a.NVW > a.NVMAX) return "NVW is " + std::to_string(a.NVW) + ", not 0 to NVMAX";
  const std::int64_t needs = array_words(a.NR, a.NC, a.NT, a.MS);
  if (a.NSIZE != needs) {
    return "NSIZE is " + std::to_string(a.NSIZE) + ", the shape needs " +
           (needs > INT32_MAX ? "more than " + std::to_string(INT32_MAX) : std::to_string(needs));
  }
  if (a.LOC != 0) return "LOC is " + std::to_string(a.LOC) + ", not 0";
  if (a.IREC < 2 || a.IOFF < 1 || a.IOFF > dbfile::kRecordWords) return "its area starts outside the areas";
  const Area area = area_of(a);
  if (area.end - area.start > INT32_MAX) {
    return "its area of " + std::to_string(area.end - area.start) + " words passes the 4-byte range";
  }
  // The area must end at or before the next free word.
  const std::int64_t limit = (static_cast<std::int64_t>(irecn) - 1) * dbfile::kRecordWords + ioffn;
  if (area.end > limit) return "its area runs past the next free word";
  return {};
}

bool name_less(std::int32_t e1, std::int32_t e2) {
  return std::lexicographical_compare(IW_ptr(e1 + E_NAME), IW_ptr(e1 + E_NAME + 4),
                                      IW_ptr(e2 + E_NAME), IW_ptr(e2 + E_NAME + 4));
}

// Checks the n entries loaded from `first` on against one another: two of
// one name, or two areas that share a word, make a file the store never
// writes. Sorting keeps this n log n. Returns the collision, or "" with the
// entries ordered by name in `by_name`.
std::string collision_fault(std::int32_t first, std::int32_t n, std::vector<std::int32_t>& by_name) {
  auto number = [&](std::int32_t e) { return std::to_string((e - first) / 16 + 1); };
  auto pair = [&](std::int32_t e1, std::int32_t e2) {
    return "directory entries " + number(std::min(e1, e2)) + " and " + number(std::max(e1, e2));
  };
  by_name.resize(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) by_name[k] = first + 16 * k;
  std::vector<std::int32_t> by_start = by_name;

  std::sort(by_name.begin(), by_name.end(), name_less);
  for (std::size_t k = 1; k < by_name.size(); ++k) {
    if (!name_less(by_name[k - 1], by_name[k])) {
      return pair(by_name[k - 1], by_name[k]) + " have one name";
    }
  }

  auto start = [](std::int32_t e) { return area_of(GETENT(e)).start; };
  std::sort(by_start.begin(), by_start.end(),
            [&](std::int32_t e1, std::int32_t e2) { return start(e1) < start(e2); });
  std::int64_t reach = 0;  // the furthest end of the areas so far
  std::int32_t reacher = 0;
  for (std::int32_t e : by_start) {
    const Area area = area_of(GETENT(e));
    if (area.start < reach) return "the areas of " + pair(reacher, e) + " overlap";
    reach = area.end;
    reacher = e;
  }
  return {};
}

// The first entry of IDB in the directory from `from` on whose name is also
// one of the loaded entries ordered in `by_name`; 0 when there is none.
std::int32_t name_also_loaded(std::int32_t IDB, std::int32_t from,
                              const std::vector<std::int32_t>& by_name) {
  for (std::int32_t e = from; e + 15 <= MAXMEM; e += 16) {
    if (IW(e + E_IDB) == IDB && std::binary_search(by_name.begin(), by_name.end(), e, name_less)) {
      return e;
    }
  }
  return 0;
}

// The error report's closing: every open database closed, files kept.
void close_every_database_for_report() {
  Chars save("SAVE");
  DBCLOS(1, save);
}

}  // namespace

void DBOPEN(std::int32_t IDB, CharArg FNAME, CharArg STATUS) {
  const StoreCall store_call;
  set_routine_name("DBOPEN");
  set_report_closing(close_every_database_for_report);
  if (IDB < 1 || IDB > CTL.MAXDB) ERRMSG(IDB, {}, 0, 16);
  if (IDB > 1 && CTL.IOPEN[1] == 0) ERRMSG(IDB, {}, 0, 17);
  if (CTL.IOPEN[IDB] == 1) return;
  if (IDB == 1) {
    MEMINI();
    // The emptied directory holds no entry of any database.
    for (std::int32_t& n : CTL.NARR) n = 0;
  }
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
    // Memory-only arrays of this database may be defined before it opens.
    CTL.NARR[IDB] = entries_of(IDB, CTL.TOP);
    CTL.IRECN[IDB] = 2;
    CTL.IOFFN[IDB] = 1;
    for (int w = 1; w <= dbfile::kRecordWords; ++w) CTL.RBUF[w] = 0;
    if (!connect_database_file(IDB, FNAME.view(), true)) {
      const int cause = errno;
      io_failure("OPEN", CTL.IUNIT[IDB], file_path(FNAME.view()) + ": " + std::strerror(cause));
    }
    write_record(IDB, 1);
    write_record(IDB, 2);
  } else {
    if (!connect_database_file(IDB, FNAME.view(), false)) {
      // Only a file that is not there is silent: one that is (a folder, one
      // that may not be opened) says why it cannot be used.
      const int cause = errno;
      if (cause == ENOENT || cause == ENOTDIR) not_found_stop(FNAME);
      unusable_file_stop(FNAME, std::strerror(cause));
    }
    const SlotState before = slot_state(IDB);
    const std::int32_t old_top = CTL.TOP;
    if (!read_record_if_present(IDB, 1)) {
      refuse_file(IDB, FNAME, old_top, before, "the file has no header record");
    }
    const std::int32_t dirrec = CTL.RBUF[dbfile::kHeaderDirRec];
    CTL.NARR[IDB] = CTL.RBUF[dbfile::kHeaderNarr];
    CTL.IRECN[IDB] = CTL.RBUF[dbfile::kHeaderIrecn];
    CTL.IOFFN[IDB] = CTL.RBUF[dbfile::kHeaderIoffn];
    for (int i = 0; i < 6; ++i) CTL.DTCREA[IDB][i] = CTL.RBUF[dbfile::kHeaderCreated + i];
    DATTIM(CTL.DTLAST[IDB]);

    std::string fault = header_fault(dirrec, CTL.NARR[IDB], CTL.IRECN[IDB], CTL.IOFFN[IDB]);
    if (!fault.empty()) refuse_file(IDB, FNAME, old_top, before, fault);
    if (!RDDIR(IDB, dirrec, fault)) refuse_file(IDB, FNAME, old_top, before, fault);
    for (std::int32_t e = CTL.TOP; e < old_top; e += 16) {
      fault = entry_fault(e, CTL.IRECN[IDB], CTL.IOFFN[IDB]);
      if (!fault.empty()) {
        std::int32_t k = (e - CTL.TOP) / 16 + 1;
        refuse_file(IDB, FNAME, old_top, before, "directory entry " + std::to_string(k) + ": " + fault);
      }
    }
    std::vector<std::int32_t> by_name;
    fault = collision_fault(CTL.TOP, (old_top - CTL.TOP) / 16, by_name);
    if (!fault.empty()) refuse_file(IDB, FNAME, old_top, before, fault);

    // Memory-only arrays of this database defined before it opened: one of
    // them named like an array of the file would make two entries for one
    // array, so the opening is refused before anything changes.
    if (const std::int32_t e = name_also_loaded(IDB, old_top, by_name); e != 0) {
      const Chars<4> name = entry_name(e);
      abandon_open(IDB, old_top, before);
      ERRMSG(IDB, name.view(), 0, 6);
    }
    CTL.NARR[IDB] += entries_of(IDB, old_top);
  }

  CharArg(NAMCOM.DBNAME[IDB], 60).assign(FNAME.view());
  CTL.IOPEN[IDB] = 1;
  CTL.SORTED = 0;
}

void DBCLOS(std::int32_t IDB, CharArg OPT) {
  const StoreCall store_call;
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
