// Test support for the numerical routines: 8-byte reals laid over 4-byte
// words that start one word into their buffer, so that no element sits on an
// 8-byte boundary, as in the store's working memory. The buffer has a guard
// word at each end, filled with kFill.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "arraystore/base/words.h"

namespace kov::testing {

class Reals {
 public:
  static constexpr std::int32_t kFill = 0x5A5A5A5A;

  explicit Reals(std::size_t count) : words_(2 * count + 3, kFill) {}
  Reals(std::initializer_list<double> values) : Reals(values.size()) { load(values); }
  explicit Reals(const std::vector<double>& values) : Reals(values.size()) { load(values); }

  RealWords view() { return RealWords(words_.data() + 1); }
  double operator()(std::int32_t k) { return view().get(k); }
  const std::vector<std::int32_t>& words() const { return words_; }

 private:
  template <typename Values>
  void load(const Values& values) {
    std::int32_t k = 1;
    for (double v : values) view().set(k++, v);
  }

  std::vector<std::int32_t> words_;
};

// Packed position (from 1) of element (i, j) of a symmetric matrix.
inline std::int32_t packed_position(std::int32_t i, std::int32_t j) {
  if (i > j) std::swap(i, j);
  return i + j * (j - 1) / 2;
}

}  // namespace kov::testing
