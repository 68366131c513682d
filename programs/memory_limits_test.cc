// End to end: each program run under address-space limits from the least it
// loads at upward. Wherever memory runs out, the run ends as a failed
// statement does (exit code 1 and a "KOV:" line) or completes; never by a
// signal, as an exception that cannot be made under such a limit would.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "arraystore/testing/program_runner.h"

namespace kov::testing {
namespace {

constexpr std::size_t kPage = 4096;

struct Program {
  int line;
  std::string binary;
  std::string input;
  bool after_dirdemo;  // reads the DB1.DAT that dirdemo leaves
};

ProgramRun run_limited(const Program& p, std::size_t bytes) {
  ProgramFolder folder;
  if (p.after_dirdemo) {
    EXPECT_EQ(folder.run(DIRDEMO_PATH).exit_code, 0);
  }
  RunOptions o;
  o.address_space_bytes = bytes;
  o.timeout_seconds = 60;
  return folder.run(p.binary, p.input, o);
}

// The exec's or the dynamic loader's own refusal, before any code of the
// program runs (no program here ends with 127 itself).
bool did_not_load(const ProgramRun& r) { return r.exit_code == 127 && r.out.empty(); }

TEST(MemoryLimits, EveryProgramEndsNormallyOrWithAMessage) {
  if (!address_space_limit_works()) GTEST_SKIP() << "no address-space limit here";
  const Program programs[] = {
      {__LINE__, SELFTEST_PATH, "", false},
      {__LINE__, EIGSOLVE_PATH, "3\n2\n-1\n0\n2\n-1\n2\n", false},
      {__LINE__, LINSOLVE_PATH, "2\nN\n1\n2\n3\n4\n1\n1\n", false},
      {__LINE__, DIRDEMO_PATH, "", false},
      {__LINE__, MULTIDB_PATH, "", true},
  };
  for (const Program& p : programs) {
    SCOPED_TRACE(p.line);
    // The least limit it loads at, to a page: loads at `high`, not at `low`.
    std::size_t low = kPage, high = std::size_t{64} << 20;
    ASSERT_FALSE(did_not_load(run_limited(p, high)));
    while (high - low > kPage) {
      const std::size_t mid = (low + high) / 2 / kPage * kPage;
      (did_not_load(run_limited(p, mid)) ? low : high) = mid;
    }
    // Every page for the first MiB above it, then every 64 KiB until a run
    // completes.
    bool completed = false;
    for (std::size_t bytes = high; !completed && bytes <= high + (std::size_t{32} << 20);
         bytes += bytes < high + (std::size_t{1} << 20) ? kPage : 16 * kPage) {
      SCOPED_TRACE(bytes);
      const ProgramRun r = run_limited(p, bytes);
      if (did_not_load(r)) continue;  // the loader's need is not monotonic
      if (r.exit_code == 1) {
        EXPECT_EQ(r.err.rfind("KOV: ", 0), 0u) << r.err;
      } else {
        ASSERT_EQ(r.exit_code, 0) << r.err;
        completed = true;
      }
    }
    EXPECT_TRUE(completed);
  }
}

}  // namespace
}  // namespace kov::testing
