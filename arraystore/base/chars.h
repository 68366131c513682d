// Character arguments of fixed length.
//
// The library takes names, file names and options as writable strings of a
// fixed length, which it may upper-case in place ("T3.DAT" is 6 characters,
// "A" is 1). `CharArg` is a non-owning view of such a string with its length;
// `Chars<N>` is a small owning buffer of exactly N characters for callers.
// Comparisons follow the fixed-length rule: the shorter side is padded with
// blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kov {

template <std::size_t N>
struct Chars {
  char c[N == 0 ? 1 : N] = {};

  constexpr Chars() {
    for (std::size_t i = 0; i < N; ++i) c[i] = ' ';
  }
  // From a string literal of exactly N characters.
  constexpr Chars(const char (&s)[N + 1]) {  // NOLINT: implicit by design
    for (std::size_t i = 0; i < N; ++i) c[i] = s[i];
  }
  static constexpr std::size_t size() { return N; }
  std::string_view view() const { return {c, N}; }
};
template <std::size_t M>
Chars(const char (&)[M]) -> Chars<M - 1>;

class CharArg {
 public:
  CharArg(char* data, std::size_t size) : data_(data), size_(size) {}
  template <std::size_t N>
  CharArg(Chars<N>& s) : data_(s.c), size_(N) {}  // NOLINT
  // A temporary lives to the end of the call it is passed to.
  template <std::size_t N>
  CharArg(Chars<N>&& s) : data_(s.c), size_(N) {}  // NOLINT
  CharArg(std::string& s) : data_(s.data()), size_(s.size()) {}  // NOLINT

  char* data() const { return data_; }
  std::size_t size() const { return size_; }
  char& operator[](std::size_t i) const { return data_[i]; }
  std::string_view view() const { return {data_, size_}; }

  // Equal to `text` when both are padded with blanks to the same length.
  bool equals(std::string_view text) const { return padded_equal(view(), text); }
  // True when every character is a blank (also for length 0).
  bool is_blank() const { return padded_equal(view(), {}); }
  // Assign with blank padding or cutting to this argument's length.
  void assign(std::string_view text) const {
    for (std::size_t i = 0; i < size_; ++i) data_[i] = i < text.size() ? text[i] : ' ';
  }

  static bool padded_equal(std::string_view a, std::string_view b) {
    std::size_t n = a.size() > b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
      char x = i < a.size() ? a[i] : ' ';
      char y = i < b.size() ? b[i] : ' ';
      if (x != y) return false;
    }
    return true;
  }

 private:
  char* data_;
  std::size_t size_;
};

}  // namespace kov
