// 8-byte reals and 16-byte complex numbers held in 4-byte words.
//
// An element may begin at any word of IW, so these values are never read or
// written through a double pointer. The low-order half of the IEEE bit
// pattern is in the first word, whatever the host's byte order: on a
// little-endian host that is the double's own byte order, so one unaligned
// 8-byte copy moves both words; elsewhere the two words are assembled
// explicitly.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kov {

// The word-by-word form, right on any host: the one a big-endian host uses,
// and the one the tests check on every host.
inline double load_real_portable(const std::int32_t* w) {
  std::uint64_t bits = static_cast<std::uint32_t>(w[0]) |
                       (static_cast<std::uint64_t>(static_cast<std::uint32_t>(w[1])) << 32);
  return std::bit_cast<double>(bits);
}

inline void store_real_portable(std::int32_t* w, double v) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  w[0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  w[1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32));
}

// Both forms take a double's bytes to follow the integer byte order, so that
// its bit pattern read as a 64-bit integer is the IEEE one (1 + 2^-52 here,
// whose halves differ), and on a little-endian host its first 4 bytes, read
// as a word, are the low half: what lets one copy move both words.
static_assert(std::numeric_limits<double>::is_iec559);
static_assert(std::bit_cast<std::uint64_t>(0x1.0000000000001p0) == 0x3ff0000000000001u);
static_assert(std::endian::native != std::endian::little ||
              std::bit_cast<std::array<std::uint32_t, 2>>(0x1.0000000000001p0) ==
                  std::array<std::uint32_t, 2>{0x00000001u, 0x3ff00000u});

inline double load_real(const std::int32_t* w) {
  if constexpr (std::endian::native == std::endian::little) {
    double v;
    std::memcpy(&v, w, sizeof v);
    return v;
  } else {
    return load_real_portable(w);
  }
}

inline void store_real(std::int32_t* w, double v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(w, &v, sizeof v);
  } else {
    store_real_portable(w, v);
  }
}

// A 1-based vector of 8-byte reals laid over words: element k occupies the
// words base + 2(k-1) and base + 2(k-1) + 1.
class RealWords {
 public:
  explicit RealWords(std::int32_t* base) : base_(base) {}
  double get(std::int32_t k) const { return load_real(base_ + 2 * (static_cast<std::int64_t>(k) - 1)); }
  void set(std::int32_t k, double v) const { store_real(base_ + 2 * (static_cast<std::int64_t>(k) - 1), v); }
  std::int32_t* words() const { return base_; }

 private:
  std::int32_t* base_;
};

}  // namespace kov
