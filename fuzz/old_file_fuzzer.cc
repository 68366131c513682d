// Fuzz target: the input is a database file opened "OLD", then listed,
// every version of every array read (FETCH and GET), closed with "SAVE"
// and opened "OLD" again.
//
// Header word 128 is not part of the file format; its two low bits choose
// how the file is opened:
//   bit 0: as database 2, after a master database 1 opened "NEW" that holds
//          an array with one version written, and after a memory-only
//          array X of database 2 was defined while database 2 was closed;
//   bit 1: in out-of-core mode.
// An input that starts with kSparseTag describes a sparse file instead of
// being the file's bytes (see write_input_file).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "arraystore/arraystore.h"
#include "arraystore/files/file_format.h"
#include "arraystore/memory/store.h"
#include "fuzz/store_harness.h"

namespace {

using namespace kov;
using fuzz::files;

// After the tag: pieces of a record number (4 bytes, least significant
// first, from 1) and up to 512 bytes placed at the start of that record.
// The holes between the pieces read as zeros.
constexpr std::string_view kSparseTag = "KOV-SPARSE-FILE\n";

// Versions read per array at most, and the largest version FETCH reads,
// so that a file that claims huge counts still ends quickly.
constexpr std::int32_t kVersionsVisited = 64;
constexpr std::int32_t kFetchWords = 1 << 16;

void write_input_file(const std::string& path, std::string_view data) {
  files().put(path, {});
  if (data.substr(0, kSparseTag.size()) != kSparseTag) {
    files().put(path, data);
    return;
  }
  data.remove_prefix(kSparseTag.size());
  while (data.size() >= dbfile::kWordBytes) {
    const auto rec = static_cast<std::uint32_t>(
        dbfile::decode_word(reinterpret_cast<const unsigned char*>(data.data())));
    data.remove_prefix(dbfile::kWordBytes);
    const std::string_view piece = data.substr(0, dbfile::kRecordBytes);
    data.remove_prefix(piece.size());
    if (rec == 0) continue;
    const std::uint64_t at = (std::uint64_t{rec} - 1) * dbfile::kRecordBytes;
    if (!files().put_at(path, at, piece)) return;
  }
}

// Header word 128 of the file as written.
std::int32_t mode_word(const std::string& path) {
  unsigned char word[dbfile::kWordBytes] = {};
  const int fd = files().open(path.c_str(), 0, 0);
  files().pread(fd, word, sizeof word, (dbfile::kRecordWords - 1) * dbfile::kWordBytes);
  files().close(fd);
  return dbfile::decode_word(word);
}

// FETCH and GET of versions 1 to NVW of every array of database `idb`.
void read_every_version(I4 idb) {
  std::vector<Chars<4>> names;
  const std::int32_t n = NDIR();
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t entry = CTL.TOP + k * CTL.LDIR;
    if (IW(entry + E_IDB) == idb) names.push_back(entry_name(entry));
  }
  std::vector<I4> buffer;
  for (Chars<4>& name : names) {
    // The buffer is sized for the array the name finds, as a caller sizes it.
    const std::int32_t found = FINDAR(idb, name);
    if (found == 0) continue;
    const EntryAttributes a = GETENT(found);
    // Versions marked removed cannot be read: that is a report, not a path on.
    if (a.NDROP != 0) continue;
    for (I4 iver = 1; iver <= a.NVW; ++iver) {
      if (iver == kVersionsVisited && a.NVW > kVersionsVisited) iver = a.NVW;
      if (a.NSIZE >= 1 && a.NSIZE <= kFetchWords) {
        buffer.assign(static_cast<std::size_t>(a.NSIZE), 0);
        FETCH(idb, name, iver, buffer.data());
      }
      I4 NDIRW = 0, NARRW = 0, NFREE = 0, LOC = 0;
      MEMUSE(NDIRW, NARRW, NFREE);
      if (a.NSIZE <= NFREE) GET(idb, name, iver, LOC);
    }
  }
}

void open_list_read(I4 idb, const std::string& path) {
  std::string name = path, status = "OLD";
  DBOPEN(idb, CharArg(name), CharArg(status));
  DIRLST(0);
  read_every_version(idb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::reset_store();
  const std::string path = "OLD.DAT";
  write_input_file(path, {reinterpret_cast<const char*>(data), size});
  const std::int32_t mode = mode_word(path);
  const I4 idb = (mode & 1) != 0 ? 2 : 1;

  fuzz::run_until_stop([&] {
    if ((mode & 2) != 0) SETOOC(Chars("PAGE"));
    if (idb == 2) {
      I4 LOC = 0;
      DBOPEN(1, Chars("MASTER.DAT"), Chars("NEW"));
      DEFINE(1, Chars("M"), 1, 1, 2, 2, 0, LOC);
      SAVE(1, Chars("M"), 1);
      DEFINE(2, Chars("X"), 0, 0, 1, 1, 0, LOC);
    }
    open_list_read(idb, path);
    DBCLOS(idb, Chars("SAVE"));
    open_list_read(idb, path);
    DBCLOS(1, Chars("SAVE"));
  });
  return 0;
}
