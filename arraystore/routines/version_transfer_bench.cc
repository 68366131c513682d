// Benchmark of version transfer: GET, FETCH, SAVE and STORE of one version
// of a REAL 100 x 100 array (20 000 words from record 2, word 1: 157
// records), beside bare loops of the same pread and pwrite calls on the same
// file, which are the floor the store is measured against.
//
// Before timing, the program records the calls each routine makes and stops
// unless they are exactly those of its bare loop.
//
// Run by hand from the build folder, with repetitions interleaved:
//   ./arraystore/version_transfer_bench --benchmark_repetitions=21
//   --benchmark_enable_random_interleaving=true
// (it works in a temporary folder of its own).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "arraystore/base/chars.h"
#include "arraystore/base/file_layer.h"
#include "arraystore/base/words.h"
#include "arraystore/files/database_file.h"
#include "arraystore/files/file_format.h"
#include "arraystore/memory/store.h"
#include "arraystore/routines/databases.h"
#include "arraystore/routines/definition.h"
#include "arraystore/routines/version_transfer.h"

KOV_PROGRAM_POOL(100000)

namespace {

constexpr std::int32_t kOrder = 100;
constexpr std::int32_t kWords = 2 * kOrder * kOrder;
constexpr const char* kFile = "BENCH.DAT";

// One transfer: 'R' or 'W', offset, bytes.
using Call = std::tuple<char, off_t, std::size_t>;

class RecordingFiles : public kov::PosixFileSystem {
 public:
  ssize_t pread(int fd, void* buf, std::size_t n, off_t offset) override {
    calls.emplace_back('R', offset, n);
    return PosixFileSystem::pread(fd, buf, n, offset);
  }
  ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t offset) override {
    calls.emplace_back('W', offset, n);
    return PosixFileSystem::pwrite(fd, buf, n, offset);
  }
  std::vector<Call> calls;
};

// Database 1 on kFile holding A (REAL 100 x 100, GEN, one version) in
// memory, its words filled and saved as version 1.
std::int32_t store_with_array() {
  kov::reset_database_units();
  kov::reset_global_areas();
  kov::MAXMEM = 100000;
  std::string name = kFile;
  kov::DBOPEN(1, kov::CharArg(name), kov::Chars("NEW"));
  std::int32_t loc = 0;
  kov::DEFINE(1, kov::Chars("A"), 1, 1, kOrder, kOrder, 0, loc);
  for (std::int32_t k = 0; k < kOrder * kOrder; ++k) {
    kov::store_real(kov::IW_ptr(loc + 2 * k), 1.0 / (k + 1));
  }
  kov::SAVE(1, kov::Chars("A"), 1);
  return loc;
}

std::vector<std::int32_t>& caller_array() {
  static std::vector<std::int32_t> x(kWords);
  return x;
}

void get() {
  std::int32_t loc = 0;
  kov::GET(1, kov::Chars("A"), 1, loc);
}
void fetch() { kov::FETCH(1, kov::Chars("A"), 1, caller_array().data()); }
void save() { kov::SAVE(1, kov::Chars("A"), 1); }
void store() { kov::STORE(1, kov::Chars("A"), 1, caller_array().data()); }

// The records of the version: 2 to 158, the last holding its words 1 to 32.
constexpr int kFirstRecord = 2;
constexpr int kLastRecord = 2 + (kWords - 1) / kov::dbfile::kRecordWords;
static_assert(kLastRecord - kFirstRecord + 1 == 157);

off_t offset_of(int rec) { return static_cast<off_t>(rec - 1) * kov::dbfile::kRecordBytes; }

// The calls of a read: every record of the version in turn.
std::vector<Call> read_calls() {
  std::vector<Call> c;
  for (int r = kFirstRecord; r <= kLastRecord; ++r) c.emplace_back('R', offset_of(r), 512);
  return c;
}

// The calls of a write: the first record read, each record written in turn,
// the last one read just before it is written.
std::vector<Call> write_calls() {
  std::vector<Call> c{{'R', offset_of(kFirstRecord), 512}};
  for (int r = kFirstRecord; r <= kLastRecord; ++r) {
    if (r == kLastRecord) c.emplace_back('R', offset_of(r), 512);
    c.emplace_back('W', offset_of(r), 512);
  }
  return c;
}

void bare_loop(int fd, const std::vector<Call>& calls, unsigned char* record) {
  for (const auto& [op, offset, n] : calls) {
    ssize_t r = op == 'R' ? pread(fd, record, n, offset) : pwrite(fd, record, n, offset);
    if (r != static_cast<ssize_t>(n)) std::abort();
  }
}

bool makes_calls(void (*transfer)(), const std::vector<Call>& expected, const char* what) {
  RecordingFiles files;
  kov::set_file_system(&files);
  transfer();
  kov::set_file_system(nullptr);
  if (files.calls == expected) return true;
  std::fprintf(stderr, "%s does not make the calls of its bare loop\n", what);
  return false;
}

void run_store(benchmark::State& state, void (*transfer)()) {
  store_with_array();
  for (auto _ : state) {
    transfer();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWords * 4);
}

void run_bare(benchmark::State& state, const std::vector<Call>& calls) {
  store_with_array();
  int fd = open(kFile, O_RDWR);
  if (fd < 0) std::abort();
  // The bare write puts back the bytes that are there, as SAVE does.
  unsigned char record[kov::dbfile::kRecordBytes];
  if (pread(fd, record, sizeof record, offset_of(kLastRecord)) != 512) std::abort();
  for (auto _ : state) {
    bare_loop(fd, calls, record);
    benchmark::ClobberMemory();
  }
  close(fd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWords * 4);
}

// The bare loops again, but each record moved straight between the file and
// its place in the caller's array, so that the floor also delivers the words
// where the store must put them. Only the read or write of the last record
// of a write, which SAVE merges with the words after the version, goes
// through the one record buffer.
void run_bare_in_place(benchmark::State& state, const std::vector<Call>& calls) {
  store_with_array();
  int fd = open(kFile, O_RDWR);
  if (fd < 0) std::abort();
  auto* words = reinterpret_cast<unsigned char*>(caller_array().data());
  unsigned char record[kov::dbfile::kRecordBytes];
  for (auto _ : state) {
    for (const auto& [op, offset, n] : calls) {
      const off_t at = offset - offset_of(kFirstRecord);
      unsigned char* place = offset == offset_of(kLastRecord) ? record : words + at;
      ssize_t r = op == 'R' ? pread(fd, place, n, offset) : pwrite(fd, place, n, offset);
      if (r != static_cast<ssize_t>(n)) std::abort();
    }
    benchmark::ClobberMemory();
  }
  close(fd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWords * 4);
}

void BM_Get(benchmark::State& state) { run_store(state, get); }
void BM_Fetch(benchmark::State& state) { run_store(state, fetch); }
void BM_BareRead(benchmark::State& state) { run_bare(state, read_calls()); }
void BM_Save(benchmark::State& state) { run_store(state, save); }
void BM_Store(benchmark::State& state) { run_store(state, store); }
void BM_BareWrite(benchmark::State& state) { run_bare(state, write_calls()); }
void BM_BareReadInPlace(benchmark::State& state) { run_bare_in_place(state, read_calls()); }
void BM_BareWriteInPlace(benchmark::State& state) { run_bare_in_place(state, write_calls()); }
BENCHMARK(BM_Get);
BENCHMARK(BM_BareReadInPlace);
BENCHMARK(BM_BareWriteInPlace);
BENCHMARK(BM_Fetch);
BENCHMARK(BM_BareRead);
BENCHMARK(BM_Save);
BENCHMARK(BM_Store);
BENCHMARK(BM_BareWrite);

}  // namespace

int main(int argc, char** argv) {
  std::string folder = (std::filesystem::temp_directory_path() / "kovbench.XXXXXX").string();
  if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) return 1;
  store_with_array();
  bool same = makes_calls(get, read_calls(), "GET") && makes_calls(fetch, read_calls(), "FETCH") &&
              makes_calls(save, write_calls(), "SAVE") &&
              makes_calls(store, write_calls(), "STORE");
  if (same) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  kov::reset_database_units();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return same ? 0 : 1;
}
