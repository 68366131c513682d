#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "arraystore/io/textio.h"

namespace kov {
namespace {

using Code = Layout::Code;

// A compact picture of the unrolled edits, e.g. "A4 X1 I10" or "'abc' 1P E14.5".
std::string picture(const Layout& layout) {
  std::string s;
  for (const Layout::Edit& e : layout.edits()) {
    if (!s.empty()) s += ' ';
    switch (e.code) {
      case Code::Literal: s += "'" + e.literal + "'"; break;
      case Code::Skip: s += "X" + std::to_string(e.width); break;
      case Code::Chars: s += e.width ? "A" + std::to_string(e.width) : "A"; break;
      case Code::Integer:
        s += "I" + std::to_string(e.width) + (e.digits ? "." + std::to_string(e.digits) : "");
        break;
      case Code::Scale: s += std::to_string(e.digits) + "P"; break;
      case Code::Exponent: s += "E" + std::to_string(e.width) + "." + std::to_string(e.digits); break;
      case Code::Mixed: s += "G" + std::to_string(e.width) + "." + std::to_string(e.digits); break;
      case Code::RecordEnd: s += "/"; break;
      case Code::NoRecordEnd: s += "\\"; break;
    }
  }
  return s;
}

TEST(LayoutTest, UnrollsRepeatsAndGroups) {
  struct Case {
    const char* text;
    const char* edits;
  } cases[] = {
      {R"((A4, 6(1X, I10)))", "A4 X1 I10 X1 I10 X1 I10 X1 I10 X1 I10 X1 I10"},
      {R"((1X, I1, 1X, A, "(", I5, ",", I5, ")=", \))", "X1 I1 X1 A '(' I5 ',' I5 ')=' \\"},
      {R"((I3, 2A5, 2I5, A5, 4I6, I7, I6, 1X, A))", "I3 A5 A5 I5 I5 A5 I6 I6 I6 I6 I7 I6 X1 A"},
      {R"((1P, E14.5, "+", 1P, E14.5, "I"))", "1P E14.5 '+' 1P E14.5 'I'"},
      {R"((1PE14.5))", "1P E14.5"},
      {R"((-1P, G11.4))", "-1P G11.4"},
      {R"((I2.2, ":", I2.2))", "I2.2 ':' I2.2"},
      {R"((A, /, " X", /))", "A / ' X' /"},
      {R"((A/A))", "A / A"},
      {R"((2(A, 2(I3)), 2/))", "A I3 I3 A I3 I3 / /"},
      {R"(( ( "say ""hi""", 'it''s' ) ))", "'say \"hi\"' 'it's'"},
      {R"((a5, i3.1, e9.2, x))", "A5 I3.1 E9.2 X1"},
      {R"(())", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(picture(Layout(c.text)), c.edits);
  }
}

TEST(LayoutTest, RejectsMalformedText) {
  const char* bad[] = {
      "A4",          // no parentheses
      "(A4",         // unclosed
      "(A4))",       // text after the end
      "(Q5)",        // unknown code
      "(I)",         // I needs a width
      "(E14)",       // E needs .d
      "(G11.)",      // G needs d
      R"(("abc))",   // unterminated literal
      "(0X)",        // zero skip
      "(0A5)",       // zero repeat
      "(A0)",        // zero width
      "(3\"x\")",    // a repeated literal
      "(-2I5)",      // only a scale factor has a sign
      "(I999)",      // width too large
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Layout{text}, std::invalid_argument);
  }
}

}  // namespace
}  // namespace kov
