// 8-byte reals and 16-byte complex numbers held in 4-byte words.
//
// An element may begin at any word of IW, so these values are never read or
// written through a double pointer. The low-order half of the IEEE bit
// pattern is in the first word, whatever the host's byte order: on a
// little-endian host that is the double's own byte order, so one unaligned
// 8-byte copy moves both words; elsewhere the two words are assembled
// explicitly.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace kov {

// (Tests pass std::endian::big as `host` to run the word-by-word form on any
// host.)
template <std::endian host = std::endian::native>
double load_real(const std::int32_t* w) {
  if constexpr (host == std::endian::little) {
    double v;
    std::memcpy(&v, w, sizeof v);
    return v;
  } else {
    std::uint64_t bits = static_cast<std::uint32_t>(w[0]) |
                         (static_cast<std::uint64_t>(static_cast<std::uint32_t>(w[1])) << 32);
    return std::bit_cast<double>(bits);
  }
}

template <std::endian host = std::endian::native>
void store_real(std::int32_t* w, double v) {
  if constexpr (host == std::endian::little) {
    std::memcpy(w, &v, sizeof v);
  } else {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    w[0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    w[1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32));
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
