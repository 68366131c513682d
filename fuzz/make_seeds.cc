// Writes the generated part of the fuzz targets' seed corpora into the
// folders <out>/old_file, <out>/text_import and <out>/console_read:
// database and text files that the store makes, the hostile files that
// once broke it (sizes that wrap, a directory at the largest record number,
// colliding entries, a name already defined for the database), and typed
// matrix answers. The files that the programs make (dirdemo's DB1.DAT,
// selftest's T3.ASC) come from fuzz/make_corpus.sh.
//
// Usage: make_fuzz_seeds <out>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "arraystore/arraystore.h"
#include "arraystore/files/database_file.h"
#include "arraystore/files/file_format.h"
#include "arraystore/memory/store.h"

KOV_PROGRAM_POOL(30000)

namespace {

using namespace kov;
namespace fs = std::filesystem;

constexpr std::int32_t kLargest = 2147483647;

void fixed_clock(DateTime& t) { t = {2026, 12, 21, 13, 5, 9}; }

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void put_word(std::string& bytes, std::size_t at, std::int32_t value) {
  if (bytes.size() < at + dbfile::kWordBytes) bytes.resize(at + dbfile::kWordBytes, '\0');
  dbfile::encode_word(reinterpret_cast<unsigned char*>(bytes.data()) + at, value);
}

// Header word 128 of a database file seed: how the old-file target opens it.
enum Mode : std::int32_t { kMaster = 0, kSecondDatabase = 1, kOutOfCore = 2 };

// The words of a database file, record by record, as the tests of the
// store's checks would build them by hand.
class FileWords {
 public:
  void set(std::int64_t record, int word, std::int32_t value) { words_[key(record, word)] = value; }

  void header(std::int32_t dirrec, std::int32_t narr, std::int32_t irecn, std::int32_t ioffn,
              std::int32_t mode) {
    const std::int32_t h[18] = {dirrec, 128, 16, narr, irecn, ioffn, 2026, 12, 21, 13, 5, 9,
                                2026,   12,  21, 13,   5,     9};
    for (int w = 1; w <= 18; ++w) set(1, w, h[w - 1]);
    set(1, dbfile::kRecordWords, mode);
  }

  struct Entry {
    const char* name;
    std::int32_t NT, NR, NC, MS, NVMAX, NVW, IREC, IOFF, NSIZE, NDROP;
  };
  // Entry j (from 1) of the directory that begins at record `dirrec`.
  void entry(std::int64_t dirrec, int j, const Entry& e) {
    const std::int64_t record = dirrec + (j - 1) / dbfile::kEntriesPerRecord;
    const int first = (j - 1) % dbfile::kEntriesPerRecord * dbfile::kEntryWords + 1;
    std::int32_t w[16] = {1, ' ', ' ', ' ', ' ', e.NT, e.NR, e.NC, e.MS, e.NVMAX, e.NVW,
                          e.IREC, e.IOFF, 0, e.NSIZE, e.NDROP};
    for (int k = 0; k < 4 && e.name[k] != '\0'; ++k) w[1 + k] = static_cast<unsigned char>(e.name[k]);
    for (int k = 0; k < 16; ++k) set(record, first + k, w[k]);
  }

  // Every record up to the last one set, holes as zeros.
  std::string bytes() const {
    std::string b;
    for (const auto& [k, v] : words_) put_word(b, static_cast<std::size_t>(k) * 4, v);
    b.resize((b.size() + dbfile::kRecordBytes - 1) / dbfile::kRecordBytes * dbfile::kRecordBytes,
             '\0');
    return b;
  }

  // The old-file target's sparse form: the tag, then each record that holds
  // a word set, as its number and its 512 bytes.
  std::string sparse() const {
    std::string b = "KOV-SPARSE-FILE\n";
    std::int64_t last = 0;
    std::string record;
    auto flush = [&] {
      if (last == 0) return;
      put_word(b, b.size(), static_cast<std::int32_t>(static_cast<std::uint32_t>(last)));
      record.resize(dbfile::kRecordBytes, '\0');
      b += record;
      record.clear();
    };
    for (const auto& [k, v] : words_) {
      const std::int64_t r = k / dbfile::kRecordWords + 1;
      if (r != last) {
        flush();
        last = r;
      }
      put_word(record, static_cast<std::size_t>(k % dbfile::kRecordWords) * 4, v);
    }
    flush();
    return b;
  }

 private:
  static std::int64_t key(std::int64_t record, int word) {
    return (record - 1) * dbfile::kRecordWords + (word - 1);
  }
  std::map<std::int64_t, std::int32_t> words_;
};

// The words of one version of a shape as 4-byte arithmetic leaves them
// once the exact count passes 2^32.
std::int32_t wrapped_size(std::int32_t NT, std::int32_t NR, std::int32_t NC, std::int32_t MS) {
  const std::uint64_t el = NT == 0 ? 1 : NT == 1 ? 2 : 4;
  const std::uint64_t nr = static_cast<std::uint64_t>(NR);
  const std::uint64_t count = MS == 0 ? nr * static_cast<std::uint64_t>(NC)
                              : MS == 1 ? nr * (nr + 1) / 2
                                        : nr;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(count * el));
}

// A database of every type and storage mode, made and closed by the store
// with versions written, one array's versions marked removed; also
// exported with DB2TXT.
void store_made_files(const fs::path& old_dir, const fs::path& text_dir) {
  reset_global_areas();
  MAXMEM = 30000;
  I4 LOC = 0;
  DBOPEN(1, Chars("ALLTYPES.DAT"), Chars("NEW"));
  DEFINE(1, Chars("IGEN"), 2, 0, 3, 2, 0, LOC);
  for (I4 i = 0; i < 6; ++i) IW(LOC + i) = i * 1000003 - 7;
  SAVE(1, Chars("IGEN"), 1);
  SAVE(1, Chars("IGEN"), 2);
  DEFINE(1, Chars("RSYM"), 3, 1, 3, 3, 1, LOC);
  const double reals[6] = {1.5, -0.1, 6.02214076e23, 1e-300, 12345678.0, -0.0};
  for (int i = 0; i < 6; ++i) store_real(IW_ptr(LOC + 2 * i), reals[i]);
  SAVE(1, Chars("RSYM"), 2);
  DEFINE(1, Chars("CDIA"), 2, 2, 2, 2, 2, LOC);
  const double parts[4] = {1.0, -2.0, 3.25e-5, 4e10};
  for (int i = 0; i < 4; ++i) store_real(IW_ptr(LOC + 2 * i), parts[i]);
  SAVE(1, Chars("CDIA"), 1);
  DEFINE(1, Chars("GONE"), 1, 0, 2, 2, 0, LOC);
  SAVE(1, Chars("GONE"), 1);
  REMOVE(1, Chars("GONE"));
  DEFINE(1, Chars("MEM"), 0, 1, 2, 2, 0, LOC);  // memory only: not in the file
  DEFINE(1, Chars("NONE"), 3, 1, 4, 1, 0, LOC);  // versions reserved, none written
  DB2TXT(1, (text_dir / "store_every_type.ASC").string());
  DBCLOS(1, Chars("SAVE"));

  const std::string made = read_bytes("ALLTYPES.DAT");
  fs::remove("ALLTYPES.DAT");
  const struct {
    const char* name;
    std::int32_t mode;
  } modes[] = {{"store_every_type.DAT", kMaster},
               {"store_every_type_as_database_2.DAT", kSecondDatabase},
               {"store_every_type_out_of_core.DAT", kOutOfCore},
               {"store_every_type_as_database_2_out_of_core.DAT", kSecondDatabase | kOutOfCore}};
  for (const auto& m : modes) {
    std::string bytes = made;
    put_word(bytes, (dbfile::kRecordWords - 1) * dbfile::kWordBytes, m.mode);
    write_bytes(old_dir / m.name, bytes);
  }
}

void hostile_database_files(const fs::path& dir) {
  using E = FileWords::Entry;
  // Shapes at the 2^31 edge whose sizes wrap in 4-byte arithmetic (the
  // entries' NSIZE as a wrapping writer would have stored it).
  const struct {
    const char* file;
    E e;
    std::int32_t mode;
  } edges[] = {
      {"size_wraps_cmpx_gen.DAT", {"BIG", 2, kLargest, kLargest, 0, 1, 1, 2, 1, 0, 0}, kMaster},
      {"size_wraps_cmpx_symm.DAT", {"BIG", 2, kLargest, kLargest, 1, 1, 1, 2, 1, 0, 0}, kMaster},
      {"size_wraps_cmpx_diag.DAT", {"BIG", 2, kLargest, kLargest, 2, 1, 1, 2, 1, 0, 0}, kMaster},
      {"size_wraps_real_gen_2_versions_out_of_core.DAT",
       {"BIG", 1, kLargest, kLargest, 0, 2, 2, 2, 1, 0, 0}, kOutOfCore},
      {"size_wraps_int_gen.DAT", {"BIG", 0, kLargest, kLargest, 0, 1, 1, 2, 1, 0, 0}, kMaster},
  };
  for (const auto& c : edges) {
    E e = c.e;
    e.NSIZE = wrapped_size(e.NT, e.NR, e.NC, e.MS);
    const std::int64_t area = std::int64_t{e.NVMAX} * static_cast<std::uint32_t>(e.NSIZE);
    const std::int32_t end = static_cast<std::int32_t>(area % 4294967296LL % 128);
    FileWords f;
    f.header(3, 1, 2, 1 + end, c.mode);
    f.entry(3, 1, e);
    write_bytes(dir / c.file, f.bytes());
  }

  // The directory at the largest record number, with nine entries: the
  // ninth lies one record past it. Every other listed limit holds.
  {
    FileWords f;
    f.header(kLargest, 9, kLargest - 1, 1, kMaster);
    const char* names[9] = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    for (int j = 1; j <= 9; ++j) f.entry(kLargest, j, {names[j - 1], 0, 1, 1, 0, 1, 0, 2, j, 1, 0});
    write_bytes(dir / "directory_at_largest_record.sparse", f.sparse());
  }

  // Two entries of one name, in separate areas.
  {
    FileWords f;
    f.header(3, 2, 2, 5, kMaster);
    f.entry(3, 1, {"AB", 0, 2, 1, 0, 1, 1, 2, 1, 2, 0});
    f.entry(3, 2, {"AB", 0, 2, 1, 0, 1, 1, 2, 3, 2, 0});
    write_bytes(dir / "same_name_twice.DAT", f.bytes());
  }

  // Two areas that overlap by two words.
  {
    FileWords f;
    f.header(3, 2, 2, 7, kMaster);
    f.entry(3, 1, {"A", 0, 4, 1, 0, 1, 1, 2, 1, 4, 0});
    f.entry(3, 2, {"B", 0, 4, 1, 0, 1, 1, 2, 3, 4, 0});
    write_bytes(dir / "overlapping_areas.DAT", f.bytes());
  }

  // Opened as database 2, whose memory-only array X the target defines
  // before the opening: the file holds X as well, or only Y.
  {
    FileWords f;
    f.header(3, 1, 2, 2, kSecondDatabase);
    f.entry(3, 1, {"X", 0, 1, 1, 0, 1, 1, 2, 1, 1, 0});
    write_bytes(dir / "name_of_earlier_memory_array.DAT", f.bytes());
  }
  {
    FileWords f;
    f.header(3, 1, 2, 10, kSecondDatabase);
    f.entry(3, 1, {"Y", 0, 3, 1, 0, 3, 1, 2, 1, 3, 0});
    write_bytes(dir / "after_earlier_memory_array.DAT", f.bytes());
  }

  // Created and never closed: the header is all zeros.
  write_bytes(dir / "never_closed.DAT", std::string(2 * dbfile::kRecordBytes, '\0'));
}

// A header line as DB2TXT writes it: (A4, 6(1X, I10)).
std::string header_line(const char* name, std::int32_t NVMAX, std::int32_t NT, std::int32_t NR,
                        std::int32_t NC, std::int32_t MS, std::int32_t NVW) {
  char line[80];
  std::snprintf(line, sizeof line, "%-4s %10d %10d %10d %10d %10d %10d\r\n", name, NVMAX, NT, NR,
                NC, MS, NVW);
  return line;
}

void text_files(const fs::path& dir) {
  // A filler array near the top of memory, then a complex array whose size
  // wraps, with element lines to read into it.
  std::string t = header_line("FILL", 0, 0, 29900, 1, 0, 0);
  t += header_line("C", 1, 2, kLargest, kLargest, 0, 1);
  for (int i = 0; i < 70; ++i) t += " (1.000000000000000,2.000000000000000)\r\n";
  write_bytes(dir / "size_wraps_cmpx_after_filler.ASC", t);

  // Every type and mode at the 2^31 edge, each without versions.
  for (std::int32_t NT = 0; NT <= 2; ++NT) {
    for (std::int32_t MS = 0; MS <= 2; ++MS) {
      const std::string name = "E" + std::to_string(NT) + std::to_string(MS);
      std::string e = header_line(name.c_str(), 2, NT, kLargest, kLargest, MS, 0) + "$$$$\r\n";
      write_bytes(dir / ("size_edge_type_" + std::to_string(NT) + "_mode_" + std::to_string(MS) + ".ASC"), e);
    }
  }

  // Blank lines before the values, list-directed forms, no terminator.
  std::string forms = header_line("FORM", 2, 1, 2, 2, 0, 1);
  forms += "\r\n\r\n 1.5\r\n-2.5D+3 extra values 7\r\n 3*\r\n,\r\n";
  forms += header_line("INTS", 1, 0, 3, 3, 2, 1) + "16#7FFFFFFF\r\n-2147483648\r\n2*9\r\n";
  write_bytes(dir / "forms_without_terminator.ASC", forms);
}

void console_answers(const fs::path& dir) {
  // Byte 0: NT + 3 * MS, bit 6 a terminal, bit 7 the formatted reads
  // first; byte 1: NR - 1 + 8 * (NC - 1). The rest is typed.
  const struct {
    const char* file;
    unsigned char b0, b1;
    std::string typed;
  } answers[] = {
      {"eigsolve_real_symm_3.txt", 1 + 3 * 1, 2, "4\n1\n3\n2\n1\n5\n"},
      {"eigsolve_huge_diagonal_difference.txt", 1 + 3 * 1, 1, "1e200\n1\n1\n"},
      {"linsolve_real_gen_2_by_2.txt", 1, 1 + 8, "1\n2\n2\n2\n"},
      {"linsolve_answer_first.txt", 0x80 | 1, 0, "N\nB            1          1          1\n2\n7.5\n"},
      {"complex_diag_2_terminal.txt", 0x40 | (2 + 3 * 2), 1, "(1.5,-2)\n( 3 , 4e-1 )\n"},
      {"int_gen_3_by_2_forms.txt", 0, 2 + 8, "2*5\n\n -7 8\n,\n/\n16#FF\n+0\n"},
      {"real_gen_4_by_1_crlf.txt", 1, 3, "1.0E+2\r\n.5\r\n-3d-1\r\n4+2\r\n"},
  };
  for (const auto& a : answers) {
    std::string bytes{static_cast<char>(a.b0), static_cast<char>(a.b1)};
    write_bytes(dir / a.file, bytes + a.typed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path old_dir = out / "old_file", text_dir = out / "text_import",
                 console_dir = out / "console_read";
  for (const fs::path& d : {old_dir, text_dir, console_dir}) fs::create_directories(d);
  set_clock(fixed_clock);
  const fs::path work = fs::temp_directory_path() / ("kov_seeds." + std::to_string(getpid()));
  fs::create_directories(work);
  fs::current_path(work);
  store_made_files(old_dir, text_dir);
  hostile_database_files(old_dir);
  text_files(text_dir);
  console_answers(console_dir);
  fs::current_path(out);
  fs::remove_all(work);
  return 0;
}
