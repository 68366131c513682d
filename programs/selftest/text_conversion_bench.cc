// Benchmark of the text conversion, the store's bulk text path: one REAL
// array of 1000 x 200 elements with one version written to a text file
// (DB2TXT) and read back (TXT2DB), each beside a baseline that makes the same
// file and record transfers through the store in the same order (GET for the
// export; DEFINE, with its zero-filled reservation, and SAVE for the import)
// around a bare loop of std::to_chars or std::from_chars over lines of the
// same length, through one buffer of the text unit's size. So each pair
// differs only in the text work.
//
// Run by hand from the build folder (it works in a temporary folder of its
// own), repeated and interleaved, and compare the medians of each pair:
//   ./programs/selftest/text_conversion_bench --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "arraystore/arraystore.h"
#include "arraystore/files/database_file.h"

KOV_PROGRAM_POOL(1000000)

namespace {

constexpr std::int32_t kRows = 1000, kCols = 200;
constexpr std::size_t kElements = static_cast<std::size_t>(kRows) * kCols;
// The text unit's buffer size.
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
// An element line: a blank and the real in 24 columns, then CR LF.
constexpr std::size_t kLineBytes = 25 + 2;
const char kHeader[] = "BIG           1          1       1000        200          0          1\r\n";
const char kTerminator[] = "$$$$\r\n";

std::vector<double> element_values() {
  std::vector<double> v(kElements);
  std::uint64_t x = 12345;
  const double scales[] = {1e-5, 0.25, 1.0, 7.0, 1e4, 1e6, 1e9, 1e-200, 1e200};
  for (std::size_t i = 0; i < kElements; ++i) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    double f = static_cast<double>(x >> 11) / 9007199254740992.0;
    v[i] = ((x >> 7) & 1 ? -1.0 : 1.0) * (1.0 + f) * scales[(x >> 3) % 9];
  }
  return v;
}

const std::vector<double>& values() {
  static const std::vector<double> v = element_values();
  return v;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "text_conversion_bench: %s\n", what);
  std::exit(1);
}

// A store with database 1 open on `file`.
void fresh_store(const char* file) {
  kov::reset_database_units();
  kov::reset_global_areas();
  kov::MAXMEM = 1000000;
  std::string name = file;
  kov::DBOPEN(1, kov::CharArg(name), kov::Chars("NEW"));
}

// Database 1 holding the array BIG with its one version.
void store_with_array() {
  fresh_store("BENCH1.DAT");
  std::int32_t loc = 0;
  kov::DEFINE(1, kov::Chars("BIG"), 1, 1, kRows, kCols, 0, loc);
  for (std::size_t i = 0; i < kElements; ++i) kov::store_real(kov::IW_ptr(loc + 2 * static_cast<std::int32_t>(i)), values()[i]);
  kov::SAVE(1, kov::Chars("BIG"), 1);
}

void write_bytes(int fd, const char* p, std::size_t n) {
  if (write(fd, p, n) != static_cast<ssize_t>(n)) fail("a write failed");
}

// The export's floor, in the order of DB2TXT: the file created, the version
// read with GET, the header, then per element a 16-digit to_chars text
// right-justified in a 25-character line with CR LF, then the terminator.
void bare_export(std::vector<char>& buffer) {
  int fd = open("BARE.ASC", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) fail("cannot create BARE.ASC");
  std::int32_t loc = 0;
  kov::GET(1, kov::Chars("BIG"), 1, loc);
  const std::int32_t* words = kov::IW_ptr(loc);
  char* const base = buffer.data();
  std::memcpy(base, kHeader, sizeof kHeader - 1);
  std::size_t used = sizeof kHeader - 1;
  for (std::size_t i = 0; i < kElements; ++i) {
    if (used + kLineBytes > buffer.size()) {
      write_bytes(fd, base, used);
      used = 0;
    }
    char text[40];
    const double v = kov::load_real(words + 2 * i);
    char* end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 15).ptr;
    std::size_t n = static_cast<std::size_t>(end - text);
    char* line = base + used;
    std::size_t pad = 25 - n;
    std::memset(line, ' ', pad);
    std::memcpy(line + pad, text, n);
    line[25] = '\r';
    line[26] = '\n';
    used += kLineBytes;
  }
  write_bytes(fd, base, used);
  write_bytes(fd, kTerminator, sizeof kTerminator - 1);
  close(fd);
}

// The import's floor, in the order of TXT2DB: the file opened, the header
// line read, the array defined, then per element line the leading blanks
// skipped and the value parsed with from_chars into its words, the version
// saved, the file closed. Returns the array's LOC.
std::int32_t bare_import(std::vector<char>& buffer) {
  int fd = open("BENCH.ASC", O_RDONLY);
  if (fd < 0) fail("cannot open BENCH.ASC");
  std::int32_t loc = 0;
  std::int32_t* words = nullptr;
  std::size_t count = 0, kept = 0;
  for (;;) {
    ssize_t r = read(fd, buffer.data() + kept, buffer.size() - kept);
    if (r <= 0) break;
    const char* p = buffer.data();
    const char* end = p + kept + static_cast<std::size_t>(r);
    for (;;) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (!nl) break;
      if (!words) {  // the header line
        kov::DEFINE(1, kov::Chars("BIG"), 1, 1, kRows, kCols, 0, loc);
        words = kov::IW_ptr(loc);
      } else if (count < kElements) {
        const char* q = p;
        while (q < nl && *q == ' ') ++q;
        double v = 0;
        std::from_chars(q, nl, v);
        kov::store_real(words + 2 * count++, v);
      }
      p = nl + 1;
    }
    kept = static_cast<std::size_t>(end - p);
    std::memmove(buffer.data(), p, kept);
  }
  if (count != kElements) fail("BENCH.ASC does not hold every element");
  kov::SAVE(1, kov::Chars("BIG"), 1);
  close(fd);
  return loc;
}

void BM_Export(benchmark::State& state) {
  store_with_array();
  for (auto _ : state) kov::DB2TXT(1, "BENCH.ASC");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kElements));
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

void BM_ExportBaseline(benchmark::State& state) {
  store_with_array();
  std::vector<char> buffer(kBufferBytes);
  for (auto _ : state) bare_export(buffer);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kElements));
}
BENCHMARK(BM_ExportBaseline)->Unit(benchmark::kMillisecond);

void BM_Import(benchmark::State& state) {
  store_with_array();
  kov::DB2TXT(1, "BENCH.ASC");
  for (auto _ : state) {
    state.PauseTiming();
    fresh_store("BENCH2.DAT");
    state.ResumeTiming();
    kov::TXT2DB("BENCH.ASC", 1);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kElements));
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);

void BM_ImportBaseline(benchmark::State& state) {
  store_with_array();
  kov::DB2TXT(1, "BENCH.ASC");
  std::vector<char> buffer(kBufferBytes);
  for (auto _ : state) {
    state.PauseTiming();
    fresh_store("BENCH2.DAT");
    state.ResumeTiming();
    bare_import(buffer);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kElements));
}
BENCHMARK(BM_ImportBaseline)->Unit(benchmark::kMillisecond);

std::string file_text(const char* name) {
  std::string s;
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return s;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

// Each baseline must move the same bytes as the store: the same file size
// for the export, the same element words for the import.
void check_baselines() {
  store_with_array();
  kov::DB2TXT(1, "BENCH.ASC");
  std::vector<char> buffer(kBufferBytes);
  bare_export(buffer);
  const std::string exported = file_text("BENCH.ASC");
  if (exported.size() != file_text("BARE.ASC").size()) fail("the export baseline writes another size");
  if (exported.compare(0, sizeof kHeader - 1, kHeader) != 0) fail("the export's header line differs");
  fresh_store("BENCH2.DAT");
  const std::int32_t* bare = kov::IW_ptr(bare_import(buffer));
  const std::vector<std::int32_t> words(bare, bare + 2 * kElements);
  fresh_store("BENCH2.DAT");
  kov::TXT2DB("BENCH.ASC", 1);
  std::int32_t loc = 0;
  kov::GET(1, kov::Chars("BIG"), 1, loc);
  if (std::memcmp(words.data(), kov::IW_ptr(loc), words.size() * sizeof words[0]) != 0) {
    fail("the import baseline reads other values");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = (std::filesystem::temp_directory_path() / "kovbench.XXXXXX").string();
  if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  check_baselines();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kov::reset_database_units();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
