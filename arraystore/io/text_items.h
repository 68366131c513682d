// The values a text statement writes and reads, and the units it names.
// Console units (the default unit, 0, 5 and 6) write on the standard output
// and read the standard input; unit 16 is the text file of the text
// conversion, whose records end with CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "arraystore/base/chars.h"

namespace kov {

inline constexpr int kDefaultUnit = -1;  // the programs' list-directed console unit
inline constexpr int kTextUnit = 16;

// A value written.
struct OutItem {
  enum class Kind { Integer, Real, Complex, Text };
  Kind kind;
  std::int32_t i = 0;
  double re = 0, im = 0;
  std::string_view text;

  OutItem(std::int32_t v) : kind(Kind::Integer), i(v) {}         // NOLINT
  OutItem(double v) : kind(Kind::Real), re(v) {}                 // NOLINT
  OutItem(std::string_view t) : kind(Kind::Text), text(t) {}     // NOLINT
  OutItem(const std::string& t) : kind(Kind::Text), text(t) {}   // NOLINT
  OutItem(const char* t) : kind(Kind::Text), text(t) {}          // NOLINT
  OutItem(CharArg t) : kind(Kind::Text), text(t.view()) {}       // NOLINT
  static OutItem complex(double r, double m) {
    OutItem o(r);
    o.kind = Kind::Complex;
    o.im = m;
    return o;
  }
};

// A place a value is read into. A null value or a slash leaves it unchanged.
struct InItem {
  enum class Kind { Integer, Real, Complex, Text };
  Kind kind;
  std::int32_t* i = nullptr;
  double* re = nullptr;
  double* im = nullptr;
  char* text = nullptr;
  std::size_t text_size = 0;

  static InItem integer(std::int32_t& v) { InItem x{Kind::Integer}; x.i = &v; return x; }
  static InItem real(double& v) { InItem x{Kind::Real}; x.re = &v; return x; }
  static InItem complex(double& r, double& m) { InItem x{Kind::Complex}; x.re = &r; x.im = &m; return x; }
  static InItem chars(CharArg t) { InItem x{Kind::Text}; x.text = t.data(); x.text_size = t.size(); return x; }
};

}  // namespace kov
