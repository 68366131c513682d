// Database files: positions, record transfers, header and directory records.
#include "arraystore/files/database_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "arraystore/base/file_layer.h"
#include "arraystore/base/inlining.h"
#include "arraystore/files/file_format.h"
#include "arraystore/io/console.h"
#include "arraystore/io/error_report.h"
#include "arraystore/io/program_end.h"

namespace kov {
namespace {

// The connection of one database. An `fd` of -1 means not connected; `path` is kept because
// deleting the file at the close needs its name.
struct DatabaseUnit {
  int fd = -1;
  std::string path;
};
// Indexed directly by database number, so element 0 belongs to no database.
DatabaseUnit units[kMaxDb + 1];

// Local time as year, month, day, hour, minute, second. The C library counts years from 1900 and
// months from 0, so 124 and 0 become 2024 and 1.
void system_clock(DateTime& t) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  t = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
       local.tm_hour,        local.tm_min,     local.tm_sec};
}
Clock current_clock = system_clock;

int unit_of(std::int32_t IDB) { return CTL.IUNIT[IDB]; }

// Returns only for a connected database. The range is tested before `units` or CTL.IUNIT is
// indexed; a number outside it is reported as unit 10 + IDB, for example 17 for 7.
int connected_fd(std::int32_t IDB, std::string_view statement) {
  if (IDB < 1 || IDB > kMaxDb || units[IDB].fd < 0) {
    io_failure(statement, IDB >= 1 && IDB <= kMaxDb ? unit_of(IDB) : 10 + IDB,
               "the unit is not connected");
  }
  return units[IDB].fd;
}

// Record 1 starts at byte 0 and record 3 at byte 1024. The cast comes before the multiplication,
// so the product is formed in off_t and not in 32 bits.
off_t record_offset(std::int32_t rec) {
  return static_cast<off_t>(rec - 1) * dbfile::kRecordBytes;
}

[[noreturn]] void record_beyond_end(std::int32_t IDB, std::int32_t rec) {
  io_failure("READ", unit_of(IDB),
             "record " + std::to_string(rec) + " lies beyond the end of the file");
}

// The bodies of the record transfers, inlined into each entry point: a
// transfer ends in a system call, after which every return on the way back
// costs, so the chain from a version's loop down to the file layer is kept
// short.
KOV_ALWAYS_INLINE bool read_record_words(std::int32_t IDB, std::int32_t rec, std::int32_t* words) {
  int fd = connected_fd(IDB, "READ");
  // A file that was never closed names directory record 0, and its opening ends here. Without the
  // test the offset would be -512.
  if (rec <= 0) {
    io_failure("READ", unit_of(IDB), "record number " + std::to_string(rec) + " is not positive");
  }
  unsigned char buffer[dbfile::kRecordBytes];
  unsigned char* bytes = dbfile::record_read_target(words, buffer);
  std::size_t got = 0;
  // A read may deliver less than asked. After 300 bytes the next call asks for the other 212, 300
  // bytes further into the record.
  while (got < dbfile::kRecordBytes) {
    ssize_t r =
        file_system().pread(fd, bytes + got, dbfile::kRecordBytes - got, record_offset(rec) + got);
    if (r < 0) io_failure("READ", unit_of(IDB), std::strerror(errno));
    // A record cut short by the end of the file counts as absent. finish_record_read has not run
    // then, so the caller must not use `words`.
    if (r == 0) return false;
    got += static_cast<std::size_t>(r);
  }
  dbfile::finish_record_read(words, buffer);
  return true;
}

KOV_ALWAYS_INLINE void write_record_words(std::int32_t IDB, std::int32_t rec,
                                          const std::int32_t* words) {
  int fd = connected_fd(IDB, "WRITE");
  if (rec <= 0) {
    io_failure("WRITE", unit_of(IDB), "record number " + std::to_string(rec) + " is not positive");
  }
  unsigned char buffer[dbfile::kRecordBytes];
  const unsigned char* bytes = dbfile::record_write_source(words, buffer);
  std::size_t put = 0;
  while (put < dbfile::kRecordBytes) {
    ssize_t r =
        file_system().pwrite(fd, bytes + put, dbfile::kRecordBytes - put, record_offset(rec) + put);
    if (r < 0) io_failure("WRITE", unit_of(IDB), std::strerror(errno));
    // A write that takes no bytes without an error would otherwise repeat forever.
    if (r == 0) io_failure("WRITE", unit_of(IDB), "no room for the record");
    put += static_cast<std::size_t>(r);
  }
}

}  // namespace

// RBUF is used from index 1, so that its indexes equal the word numbers of the format; hence the +
// 1.
bool read_record_if_present(std::int32_t IDB, std::int32_t rec) {
  return read_record_words(IDB, rec, CTL.RBUF + 1);
}

bool read_record_if_present(std::int32_t IDB, std::int32_t rec, std::int32_t* words) {
  return read_record_words(IDB, rec, words);
}

// Finds the position NW words after word IOFF of record IREC, where IOFF is 1 to LREC and NW is
// not negative. `r` counts the words left in the record, IOFF included. With 128-word records, 200
// words on from record 2, word 100: r is 29, 171 words remain, and the result is record 4, word
// 44. The inputs are copies, so the outputs may be the same variables.
void FILPOS(std::int64_t NW, std::int32_t IREC, std::int32_t IOFF, std::int32_t& NEWREC,
            std::int32_t& NEWOFF) {
  const std::int64_t LREC = CTL.LREC;
  std::int64_t r = LREC - IOFF + 1;
  std::int64_t rec, off;
  if (NW <= r) {
    off = IOFF + NW;
    rec = IREC;
    // An area that exactly fills the record ends at word 1 of the next one, never at word LREC +
    // 1.
    if (off == LREC + 1) {
      rec = IREC + 1;
      off = 1;
    }
  } else {
    std::int64_t e = NW - r;
    rec = IREC + e / LREC + 1;
    off = e % LREC + 1;
  }
  NEWREC = static_cast<std::int32_t>(rec);
  NEWOFF = static_cast<std::int32_t>(off);
}

// DIRREC + n / kEntriesPerRecord is the last record WRDIR writes. When the entries fill their
// records exactly, this is the extra record of zeros after them.
bool directory_records_fit(std::int64_t DIRREC, std::int64_t n) {
  return DIRREC + n / dbfile::kEntriesPerRecord <= dbfile::kLargestRecord;
}

void read_record(std::int32_t IDB, std::int32_t rec) {
  if (!read_record_words(IDB, rec, CTL.RBUF + 1)) record_beyond_end(IDB, rec);
}

void read_record(std::int32_t IDB, std::int32_t rec, std::int32_t* words) {
  if (!read_record_words(IDB, rec, words)) record_beyond_end(IDB, rec);
}

void write_record(std::int32_t IDB, std::int32_t rec) {
  write_record_words(IDB, rec, CTL.RBUF + 1);
}

void write_record(std::int32_t IDB, std::int32_t rec, const std::int32_t* words) {
  write_record_words(IDB, rec, words);
}

// Loads the CTL.NARR[IDB] entries, which the caller must have set, directly below the present
// directory, lowering CTL.TOP by 16 words each. If the file ends too early it puts TOP back,
// explains in `refusal` and returns false.
bool RDDIR(std::int32_t IDB, std::int32_t DIRREC, std::string& refusal) {
  const std::int64_t n = CTL.NARR[IDB];
  const std::int64_t first = CTL.TOP - 16 * n;
  // Worked out in 64 bits, so that a huge count from a damaged header ends in this report and does
  // not wrap round to a usable address.
  if (first < CTL.NEXT) {
    Chars open("OPEN");
    ERRMSG(IDB, open.view(), 0, 11);
  }
  const std::int32_t old_top = CTL.TOP;
  CTL.TOP = static_cast<std::int32_t>(first);
  std::int32_t rec = DIRREC;
  auto read_next = [&]() {
    if (!read_record_if_present(IDB, rec)) {
      refusal = "the file ends before directory record " + std::to_string(rec);
      CTL.TOP = old_top;
      return false;
    }
    return true;
  };
  // One record is read even for an empty directory, since WRDIR writes one in that case too.
  if (!read_next()) return false;
  int k = 1;
  for (std::int32_t j = CTL.TOP; j <= old_top - 1; ++j) {
    IW(j) = CTL.RBUF[k];
    // The next record is read as soon as one is used up, even after the last word. Eight entries
    // fill 128 words exactly and still need a second record, which WRDIR provides.
    if (k == CTL.LREC) {
      ++rec;
      if (!read_next()) return false;
      k = 1;
    } else {
      ++k;
    }
  }
  // The file may have been written under another database number, so the number in its entries is
  // replaced by the current one.
  for (std::int32_t j = CTL.TOP; j < old_top; j += 16) IW(j + E_IDB) = IDB;
  return true;
}

// Writes the header and then this database's directory entries, using RBUF for both, so whatever
// RBUF held is lost. The header count comes from CTL.NARR and must match the entries found in
// memory, because RDDIR relies on it.
void WRDIR(std::int32_t IDB) {
  DATTIM(CTL.DTLAST[IDB]);
  // The directory goes in the record after the one with the next free word, so it overwrites no
  // array data. DBOPEN refuses a file where this relation does not hold.
  std::int32_t d = CTL.IRECN[IDB] + 1;
  std::int32_t* b = CTL.RBUF;
  b[dbfile::kHeaderDirRec] = d;
  b[dbfile::kHeaderLrec] = CTL.LREC;
  b[dbfile::kHeaderLdir] = CTL.LDIR;
  b[dbfile::kHeaderNarr] = CTL.NARR[IDB];
  b[dbfile::kHeaderIrecn] = CTL.IRECN[IDB];
  b[dbfile::kHeaderIoffn] = CTL.IOFFN[IDB];
  for (int i = 0; i < 6; ++i) {
    b[dbfile::kHeaderCreated + i] = CTL.DTCREA[IDB][i];
    b[dbfile::kHeaderClosed + i] = CTL.DTLAST[IDB][i];
  }
  // Words 19 to 128 are not part of the format; they are written as zero.
  for (int w = 19; w <= dbfile::kRecordWords; ++w) b[w] = 0;
  write_record(IDB, 1);

  int k = 1;
  // Entries of all databases share this directory, so it is searched as a whole. The last entry
  // may end exactly at MAXMEM.
  for (std::int32_t e = CTL.TOP; e + 15 <= MAXMEM; e += 16) {
    if (IW(e + E_IDB) != IDB) continue;
    for (int w = 0; w < 16; ++w) {
      b[k] = IW(e + w);
      if (k == CTL.LREC) {
        write_record(IDB, d);
        ++d;
        k = 1;
      } else {
        ++k;
      }
    }
  }
  // The rest of the last directory record is not part of the format: zeros.
  for (int w = k; w <= dbfile::kRecordWords; ++w) b[w] = 0;
  // Written even when no words are waiting, because RDDIR reads this record after a full one or
  // for an empty directory.
  write_record(IDB, d);
}

void DATTIM(DateTime& IDT) { current_clock(IDT); }

// On failure returns false with errno set and leaves the unit as it was. An existing file is not
// truncated even with `create`.
bool connect_database_file(std::int32_t IDB, std::string_view fname, bool create) {
  std::string path = file_path(fname);
  // Names the system cannot take fail as open() fails them, with errno set.
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  // The path is passed on as a C string, which would end at the NUL and name a different file.
  if (path.find('\0') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  int fd = file_system().open(path.c_str(), O_RDWR | (create ? O_CREAT : 0), 0666);
  if (fd < 0) return false;
  units[IDB].fd = fd;
  units[IDB].path = std::move(path);
  return true;
}

bool database_file_exists(std::string_view fname) {
  std::string path = file_path(fname);
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  // Opened for reading and writing, as a connection would be, so a file without write permission
  // counts as missing.
  int fd = file_system().open(path.c_str(), O_RDWR, 0);
  if (fd < 0) return false;
  file_system().close(fd);
  return true;
}

void disconnect_database_file(std::int32_t IDB, bool remove_file) {
  DatabaseUnit& u = units[IDB];
  // Nothing to do for a unit that is not connected, so a second call is harmless.
  if (u.fd < 0) return;
  int fd = u.fd;
  // Marked as disconnected before the close, so that a failure there cannot lead to the same
  // descriptor being closed again.
  u.fd = -1;
  if (file_system().close(fd) != 0) io_failure("CLOSE", unit_of(IDB), std::strerror(errno));
  if (remove_file) write_out_console();  // a failed write keeps the file
  if (remove_file && file_system().unlink(u.path.c_str()) != 0) {
    io_failure("CLOSE", unit_of(IDB), "cannot delete " + u.path + ": " + std::strerror(errno));
  }
}

// A null clock brings back the system's.
void set_clock(Clock clock) { current_clock = clock ? clock : system_clock; }

// Closes the descriptors without writing headers or directories, so each file keeps what was last
// written to it. Results of the closes are ignored.
void reset_database_units() {
  for (auto& u : units) {
    if (u.fd >= 0) file_system().close(u.fd);
    u = DatabaseUnit{};
  }
}

}  // namespace kov
