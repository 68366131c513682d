// Writing and reading with a layout, and building a text in a character
// variable with one.
#include "arraystore/io/formatted.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "arraystore/io/layout.h"
#include "arraystore/io/number_text.h"
#include "arraystore/io/program_end.h"
#include "arraystore/io/text_items.h"
#include "arraystore/io/units.h"

namespace kov {
namespace {

using Code = Layout::Code;
using Edit = Layout::Edit;

// Receives the records that a layout makes, one at a time.
class RecordSink {
 public:
  virtual void record(std::string_view text, bool no_record_end) = 0;

 protected:
  ~RecordSink() = default;
};

const char* code_name(Code c) {
  switch (c) {
    case Code::Chars: return "A";
    case Code::Integer: return "I";
    case Code::Exponent: return "E";
    case Code::Mixed: return "G";
    default: return "?";
  }
}

[[noreturn]] void item_mismatch(std::string_view statement, int unit, Code code, const char* wanted) {
  std::string cause = "the edit code ";
  cause += code_name(code);
  cause += " needs ";
  cause += wanted;
  io_failure(statement, unit, cause);
}

// Appends the text of `item` under the value code `e`. A complex item gives
// its real part to one E or G code and its imaginary part to the next.
// Returns true when the item is used up.
bool put_value(std::string_view statement, int unit, const Edit& e, const OutItem& item,
               bool imaginary, int scale, std::string& rec) {
  char buf[number_text::kNumberTextBytes];
  switch (e.code) {
    case Code::Chars: {
      if (item.kind != OutItem::Kind::Text) item_mismatch(statement, unit, e.code, "a character item");
      std::string_view t = item.text;
      std::size_t w = static_cast<std::size_t>(e.width);
      if (w == 0) {
        rec += t;
      } else if (t.size() >= w) {
        rec += t.substr(0, w);
      } else {
        rec.append(w - t.size(), ' ');
        rec += t;
      }
      return true;
    }
    case Code::Integer: {
      if (item.kind != OutItem::Kind::Integer) item_mismatch(statement, unit, e.code, "an integer item");
      std::size_t n = number_text::integer_text(buf, item.i, e.digits);
      number_text::pad_field(rec, {buf, n}, e.width);
      return true;
    }
    default: {  // Exponent, Mixed
      bool complex = item.kind == OutItem::Kind::Complex;
      if (item.kind != OutItem::Kind::Real && !complex) item_mismatch(statement, unit, e.code, "a real item");
      double v = imaginary ? item.im : item.re;
      std::size_t n = e.code == Code::Exponent ? number_text::exponent_text(buf, v, e.digits, scale)
                                               : number_text::mixed_text(buf, v, e.digits, scale);
      if (n == 0) {
        rec.append(static_cast<std::size_t>(e.width), '*');
      } else {
        number_text::pad_field(rec, {buf, n}, e.width);
      }
      return !complex || imaginary;
    }
  }
}

// Runs `layout` over `items` and hands every record to `sink`: the codes
// from left to right, each value code taking the next item; processing stops
// at the first value code when the items have run out, and starts again at
// the beginning of the layout in a new record while items remain.
void format_records(std::string_view statement, int unit, const Layout& layout,
                    std::initializer_list<OutItem> items, std::string& rec, RecordSink& sink) {
  const OutItem* item = items.begin();
  const OutItem* const last = items.end();
  bool imaginary = false;
  int scale = 0;
  std::size_t blanks = 0;  // asked for by nX, written only when something follows
  bool no_record_end = false;
  rec.clear();
  for (;;) {
    bool took_item = false;
    for (const Edit& e : layout.edits()) {
      switch (e.code) {
        case Code::Literal:
          rec.append(blanks, ' ');
          blanks = 0;
          rec += e.literal;
          break;
        case Code::Skip:
          blanks += static_cast<std::size_t>(e.width);
          break;
        case Code::Scale:
          scale = e.digits;
          break;
        case Code::NoRecordEnd:
          no_record_end = true;
          break;
        case Code::RecordEnd:
          sink.record(rec, false);
          rec.clear();
          blanks = 0;
          break;
        case Code::Chars:
        case Code::Integer:
        case Code::Exponent:
        case Code::Mixed:
          if (item == last) goto done;
          rec.append(blanks, ' ');
          blanks = 0;
          if (put_value(statement, unit, e, *item, imaginary, scale, rec)) {
            ++item;
            imaginary = false;
          } else {
            imaginary = true;
          }
          took_item = true;
          break;
      }
    }
    if (item == last || !took_item) break;
    sink.record(rec, false);
    rec.clear();
    blanks = 0;
  }
done:
  sink.record(rec, no_record_end);
}

class UnitSink final : public RecordSink {
 public:
  explicit UnitSink(int unit) : unit_(unit) {}
  void record(std::string_view text, bool no_record_end) override {
    text_units::put_record("WRITE", unit_, text, no_record_end);
  }

 private:
  int unit_;
};

class VariableSink final : public RecordSink {
 public:
  explicit VariableSink(CharArg dst) : dst_(dst) {}
  void record(std::string_view text, bool) override {
    if (++records_ > 1) io_failure("WRITE", text_units::kInternalText, "the text needs more than one record");
    if (text.size() > dst_.size()) {
      io_failure("WRITE", text_units::kInternalText,
                 "a text of " + std::to_string(text.size()) + " characters is longer than its variable of " +
                     std::to_string(dst_.size()));
    }
    dst_.assign(text);
  }

 private:
  CharArg dst_;
  int records_ = 0;
};

// The characters of a field: columns beyond the end of the line read as blanks.
std::string_view field_of(const std::string& line, std::size_t pos, std::size_t width,
                          std::string& padded) {
  if (pos + width <= line.size()) return std::string_view(line).substr(pos, width);
  padded.assign(width, ' ');
  if (pos < line.size()) line.copy(padded.data(), line.size() - pos, pos);
  return padded;
}

// Iw input: blanks anywhere are ignored, an all-blank field is 0, a sign may lead.
void read_integer_field(int unit, std::string_view f, std::int32_t& out) {
  bool negative = false, seen_sign = false, seen_digit = false;
  std::int64_t v = 0;
  for (char c : f) {
    if (c == ' ') continue;
    if ((c == '-' || c == '+') && !seen_sign && !seen_digit) {
      seen_sign = true;
      negative = c == '-';
    } else if (c >= '0' && c <= '9') {
      seen_digit = true;
      v = v * 10 + (c - '0');
      if (v > std::int64_t{1} << 31) {
        io_failure("READ", unit, "integer out of range: \"" + std::string(f) + "\"");
      }
    } else {
      io_failure("READ", unit, "not an integer: \"" + std::string(f) + "\"");
    }
  }
  if (negative) v = -v;
  if (v > INT32_MAX) io_failure("READ", unit, "integer out of range: \"" + std::string(f) + "\"");
  out = static_cast<std::int32_t>(v);
}

// Aw input into an item of length n: of a wider field its last n characters,
// of a narrower one its characters followed by blanks.
void read_chars_field(std::string_view f, const InItem& item) {
  std::size_t n = item.text_size;
  if (f.size() >= n) {
    std::memcpy(item.text, f.data() + (f.size() - n), n);
  } else {
    std::memcpy(item.text, f.data(), f.size());
    std::memset(item.text + f.size(), ' ', n - f.size());
  }
}

}  // namespace

void write_formatted(int unit, const Layout& layout, std::initializer_list<OutItem> items) {
  const StoreCall store_call;
  static std::string rec;
  UnitSink sink(unit);
  format_records("WRITE", unit, layout, items, rec, sink);
}

void build_text(CharArg dst, const Layout& layout, std::initializer_list<OutItem> items) {
  const StoreCall store_call;
  static std::string rec;
  VariableSink sink(dst);
  format_records("WRITE", text_units::kInternalText, layout, items, rec, sink);
}

bool read_formatted(int unit, const Layout& layout, std::initializer_list<InItem> items,
                    bool end_of_file_outcome) {
  const StoreCall store_call;
  static std::string line;
  static std::string padded;
  auto next_line = [&] {
    if (text_units::get_line("READ", unit, line)) return true;
    if (!end_of_file_outcome) io_failure("READ", unit, "end of input");
    return false;
  };
  if (!next_line()) return false;
  std::size_t pos = 0;
  const InItem* item = items.begin();
  const InItem* const last = items.end();
  for (;;) {
    bool took_item = false;
    for (const Edit& e : layout.edits()) {
      switch (e.code) {
        case Code::Skip:
          pos += static_cast<std::size_t>(e.width);
          break;
        case Code::Scale:
        case Code::NoRecordEnd:
          break;
        case Code::RecordEnd:
          if (!next_line()) return false;
          pos = 0;
          break;
        case Code::Literal:
          io_failure("READ", unit, "a literal of the layout cannot be read");
        case Code::Exponent:
        case Code::Mixed:
          if (item == last) return true;
          io_failure("READ", unit, std::string("the edit code ") + code_name(e.code) + " is not read");
        case Code::Chars: {
          if (item == last) return true;
          if (item->kind != InItem::Kind::Text) item_mismatch("READ", unit, e.code, "a character item");
          std::size_t w = e.width > 0 ? static_cast<std::size_t>(e.width) : item->text_size;
          read_chars_field(field_of(line, pos, w, padded), *item);
          pos += w;
          ++item;
          took_item = true;
          break;
        }
        case Code::Integer: {
          if (item == last) return true;
          if (item->kind != InItem::Kind::Integer) item_mismatch("READ", unit, e.code, "an integer item");
          std::size_t w = static_cast<std::size_t>(e.width);
          read_integer_field(unit, field_of(line, pos, w, padded), *item->i);
          pos += w;
          ++item;
          took_item = true;
          break;
        }
      }
    }
    if (item == last || !took_item) return true;
    if (!next_line()) return false;
    pos = 0;
  }
}

}  // namespace kov
