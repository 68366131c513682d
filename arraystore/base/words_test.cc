#include "arraystore/base/words.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace kov {
namespace {

// Each real as its two words: the low and the high half of its IEEE bit
// pattern. Both forms of the coding must give exactly these words at a word
// that is not on an 8-byte boundary, touch nothing beside them, and load the
// same bits back (a NaN's payload included).
TEST(RealWords, IeeeBitPatternLowHalfFirst) {
  struct Row {
    int line;
    std::uint64_t bits;
    std::uint32_t low, high;
  } rows[] = {
      {__LINE__, 0x3ff0000000000000, 0x00000000, 0x3ff00000},  // 1.0
      {__LINE__, 0x3fb999999999999a, 0x9999999a, 0x3fb99999},  // 0.1
      {__LINE__, 0xc004000000000000, 0x00000000, 0xc0040000},  // -2.5
      {__LINE__, 0x8000000000000000, 0x00000000, 0x80000000},  // -0.0
      {__LINE__, 0x0000000000000001, 0x00000001, 0x00000000},  // least subnormal
      {__LINE__, 0x7ff8000000000123, 0x00000123, 0x7ff80000},  // a quiet NaN
  };
  ASSERT_EQ(std::bit_cast<std::uint64_t>(1.0), rows[0].bits);
  ASSERT_EQ(std::bit_cast<std::uint64_t>(0.1), rows[1].bits);
  ASSERT_EQ(std::bit_cast<std::uint64_t>(-2.5), rows[2].bits);

  constexpr std::int32_t kGuard = 0x5a5a5a5a;
  auto check = [&](const Row& r, auto store, auto load) {
    std::int32_t w[5] = {kGuard, kGuard, kGuard, kGuard, kGuard};
    store(w + 1, std::bit_cast<double>(r.bits));
    EXPECT_EQ(static_cast<std::uint32_t>(w[1]), r.low);
    EXPECT_EQ(static_cast<std::uint32_t>(w[2]), r.high);
    EXPECT_EQ(w[0], kGuard);
    EXPECT_EQ(w[3], kGuard);

    std::int32_t given[3] = {kGuard, static_cast<std::int32_t>(r.low),
                             static_cast<std::int32_t>(r.high)};
    EXPECT_EQ(std::bit_cast<std::uint64_t>(load(given + 1)), r.bits);
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    {
      SCOPED_TRACE("this host's form");
      check(r, store_real, load_real);
    }
    {
      SCOPED_TRACE("word-by-word form");
      check(r, store_real_portable, load_real_portable);
    }
  }
}

TEST(RealWords, ElementKAtWordsTwoKMinusTwo) {
  std::int32_t w[7] = {};
  RealWords v(w + 1);
  v.set(1, 1.0);
  v.set(3, -2.5);
  EXPECT_EQ(w[2], 0x3ff00000);
  EXPECT_EQ(w[6], static_cast<std::int32_t>(0xc0040000u));
  EXPECT_EQ(w[3], 0);
  EXPECT_EQ(w[4], 0);
  EXPECT_EQ(v.get(1), 1.0);
  EXPECT_EQ(v.get(3), -2.5);
}

}  // namespace
}  // namespace kov
