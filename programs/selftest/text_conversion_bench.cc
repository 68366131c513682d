// Benchmark of the text conversion, the store's bulk text path: one REAL
// array of 1000 x 200 elements with one version written to a text file
// (DB2TXT) and read back (TXT2DB), beside a bare loop of std::to_chars and
// std::from_chars over lines of the same length, which is the floor the
// text statements are measured against.
//
// Run by hand from the build folder: ./programs/selftest/text_conversion_bench
// (it works in a temporary folder of its own).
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
#include "arraystore/database_file.h"

KOV_PROGRAM_POOL(1000000)

namespace {

constexpr std::int32_t kRows = 1000, kCols = 200;
constexpr std::size_t kElements = static_cast<std::size_t>(kRows) * kCols;
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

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

void BM_Export(benchmark::State& state) {
  store_with_array();
  for (auto _ : state) kov::DB2TXT(1, "BENCH.ASC");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kElements));
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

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

// The store's share of the two: the record transfers of GET, and of
// DEFINE's reservation with SAVE, without any text.
void BM_StoreOnlyExport(benchmark::State& state) {
  store_with_array();
  std::int32_t loc = 0;
  for (auto _ : state) kov::GET(1, kov::Chars("BIG"), 1, loc);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kElements));
}
BENCHMARK(BM_StoreOnlyExport)->Unit(benchmark::kMillisecond);

void BM_StoreOnlyImport(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fresh_store("BENCH2.DAT");
    state.ResumeTiming();
    std::int32_t loc = 0;
    kov::DEFINE(1, kov::Chars("BIG"), 1, 1, kRows, kCols, 0, loc);
    kov::SAVE(1, kov::Chars("BIG"), 1);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kElements));
}
BENCHMARK(BM_StoreOnlyImport)->Unit(benchmark::kMillisecond);

// The floor of the export: the same number of 25-character lines, each a
// blank and a 16-digit text right-justified in 24 columns, through one
// buffer into a file.
void BM_BareWrite(benchmark::State& state) {
  std::vector<char> buffer(kBufferBytes);
  for (auto _ : state) {
    int fd = open("BARE.ASC", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::size_t used = 0;
    for (double v : values()) {
      if (used + 64 > buffer.size()) {
        if (write(fd, buffer.data(), used) < 0) std::abort();
        used = 0;
      }
      char text[40];
      char* end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 15).ptr;
      std::size_t n = static_cast<std::size_t>(end - text);
      char* line = buffer.data() + used;
      std::size_t pad = 25 - n;
      std::memset(line, ' ', pad);
      std::memcpy(line + pad, text, n);
      line[25] = '\r';
      line[26] = '\n';
      used += 27;
    }
    if (write(fd, buffer.data(), used) < 0) std::abort();
    close(fd);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kElements));
}
BENCHMARK(BM_BareWrite)->Unit(benchmark::kMillisecond);

// The floor of the import: the lines of the exported file read through one
// buffer, leading blanks skipped and each value parsed with from_chars.
void BM_BareRead(benchmark::State& state) {
  store_with_array();
  kov::DB2TXT(1, "BENCH.ASC");
  std::vector<char> buffer(kBufferBytes);
  std::vector<double> out(kElements + 2);
  for (auto _ : state) {
    int fd = open("BENCH.ASC", O_RDONLY);
    std::size_t count = 0, kept = 0;
    for (;;) {
      ssize_t r = read(fd, buffer.data() + kept, buffer.size() - kept);
      if (r <= 0) break;
      const char* p = buffer.data();
      const char* end = p + kept + static_cast<std::size_t>(r);
      for (;;) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!nl) break;
        const char* q = p;
        while (q < nl && *q == ' ') ++q;
        double v = 0;
        std::from_chars(q, nl, v);
        if (count < out.size()) out[count++] = v;
        p = nl + 1;
      }
      kept = static_cast<std::size_t>(end - p);
      std::memmove(buffer.data(), p, kept);
    }
    close(fd);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kElements));
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string folder = (std::filesystem::temp_directory_path() / "kovbench.XXXXXX").string();
  if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kov::reset_database_units();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
