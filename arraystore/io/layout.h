// A layout, written as the system writes it, for example
//   (1X, I1, 1X, A, "(", I5, ",", I5, ")=", \)
// and parsed once into a plain list of edit items that the formatted
// statements replay (construct it as a static).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kov {

// A parsed layout. A malformed layout text is a programming error and throws
// std::invalid_argument from the constructor.
class Layout {
 public:
  explicit Layout(std::string_view text);

  enum class Code { Literal, Skip, Chars, Integer, Scale, Exponent, Mixed, RecordEnd, NoRecordEnd };
  struct Edit {
    Code code;
    int width = 0;   // nX: n; Aw, Iw, Ew.d, Gw.d: w (0 for plain A)
    int digits = 0;  // Iw.m: m (0 when absent); Ew.d, Gw.d: d; kP: k
    std::string literal;
  };
  // The layout with every repeat count and group unrolled.
  const std::vector<Edit>& edits() const { return edits_; }

 private:
  std::vector<Edit> edits_;
};

}  // namespace kov
