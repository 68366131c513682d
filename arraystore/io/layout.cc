// Parsing a layout text into its unrolled list of edit items.
//
// The grammar: "(" items ")", items separated by commas (a comma may be left
// out where the items cannot run together, as in 1PE14.5 or A/A). An item is
// a literal in double or single quotes (a doubled quote stands for one), nX,
// X, A, Aw, Iw, Iw.m, kP, Ew.d, Gw.d, "/", the no-record-end code "\", or a
// parenthesised group; a whole number before a code, "/" or a group repeats it.
// Letters may be of either case and blanks between the parts are ignored.
#include "arraystore/io/layout.h"

#include <cctype>
#include <stdexcept>
#include <string>

#include "arraystore/io/number_text.h"
#include "arraystore/io/program_end.h"

namespace kov {
namespace {

class LayoutParser {
 public:
  explicit LayoutParser(std::string_view text) : text_(text) {}

  std::vector<Layout::Edit> parse() {
    std::vector<Layout::Edit> edits;
    skip_blanks();
    expect('(');
    parse_items(edits);
    expect(')');
    skip_blanks();
    if (pos_ != text_.size()) fail("text after the closing parenthesis");
    return edits;
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw std::invalid_argument("malformed layout " + std::string(text_) + ": " + why + " at column " +
                                std::to_string(pos_ + 1));
  }

  void skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  char peek() {
    skip_blanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  char peek_upper() { return static_cast<char>(std::toupper(static_cast<unsigned char>(peek()))); }
  void expect(char c) {
    if (peek() != c) fail(std::string("expected '") + c + "'");
    ++pos_;
  }
  bool at_digit() { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }

  // A whole number of at most kMaxFieldDigits.
  int number() {
    if (!at_digit()) fail("expected a number");
    long v = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      v = v * 10 + (text_[pos_] - '0');
      if (v > number_text::kMaxFieldDigits) fail("number too large");
      ++pos_;
    }
    return static_cast<int>(v);
  }
  int positive_number() {
    int v = number();
    if (v < 1) fail("a count or width must be at least 1");
    return v;
  }

  void parse_items(std::vector<Layout::Edit>& out) {
    if (peek() == ')') return;
    for (;;) {
      parse_item(out);
      char c = peek();
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (c == ')' || c == '\0') return;
      // Items that cannot run together need no comma between them.
    }
  }

  void parse_item(std::vector<Layout::Edit>& out) {
    char c = peek();
    if (c == '"' || c == '\'') {
      out.push_back({Layout::Code::Literal, 0, 0, literal(c)});
      return;
    }
    if (c == '\\') {
      ++pos_;
      out.push_back({Layout::Code::NoRecordEnd, 0, 0, {}});
      return;
    }
    if (c == '-' || c == '+') {  // only a scale factor has a sign
      ++pos_;
      int k = number();
      if (peek_upper() != 'P') fail("a signed number must be a scale factor");
      ++pos_;
      out.push_back({Layout::Code::Scale, 0, c == '-' ? -k : k, {}});
      return;
    }
    int repeat = 1;
    if (at_digit()) {
      int n = number();
      char u = peek_upper();
      if (u == 'P') {
        ++pos_;
        out.push_back({Layout::Code::Scale, 0, n, {}});
        return;
      }
      if (u == 'X') {
        ++pos_;
        if (n < 1) fail("a skip count must be at least 1");
        out.push_back({Layout::Code::Skip, n, 0, {}});
        return;
      }
      if (n < 1) fail("a repeat count must be at least 1");
      repeat = n;
    }
    std::vector<Layout::Edit> one;
    char u = peek_upper();
    if (u == '(') {
      ++pos_;
      parse_items(one);
      expect(')');
    } else if (u == '/') {
      ++pos_;
      one.push_back({Layout::Code::RecordEnd, 0, 0, {}});
    } else if (u == 'X' && repeat == 1) {
      ++pos_;
      one.push_back({Layout::Code::Skip, 1, 0, {}});
    } else if (u == 'A') {
      ++pos_;
      int w = at_digit() ? positive_number() : 0;
      one.push_back({Layout::Code::Chars, w, 0, {}});
    } else if (u == 'I') {
      ++pos_;
      int w = positive_number();
      int m = 0;
      if (peek() == '.') {
        ++pos_;
        m = number();
      }
      one.push_back({Layout::Code::Integer, w, m, {}});
    } else if (u == 'E' || u == 'G') {
      ++pos_;
      int w = positive_number();
      expect('.');
      int d = number();
      one.push_back({u == 'E' ? Layout::Code::Exponent : Layout::Code::Mixed, w, d, {}});
    } else {
      fail("unknown edit code");
    }
    for (int i = 0; i < repeat; ++i) out.insert(out.end(), one.begin(), one.end());
  }

  std::string literal(char quote) {
    ++pos_;
    std::string s;
    for (;;) {
      if (pos_ >= text_.size()) fail("unterminated literal");
      char c = text_[pos_++];
      if (c == quote) {
        if (pos_ < text_.size() && text_[pos_] == quote) {
          s += quote;
          ++pos_;
          continue;
        }
        return s;
      }
      s += c;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// A layout is built by the store: an allocation that fails there ends the
// run as every other one of the store does.
std::vector<Layout::Edit> parsed(std::string_view text) {
  const StoreCall store_call;
  return LayoutParser(text).parse();
}

}  // namespace

Layout::Layout(std::string_view text) : edits_(parsed(text)) {}

}  // namespace kov
