// The characters of numbers as the text statements show them: integer
// fields (Iw, Iw.m), exponent fields (Ew.d with a scale factor), mixed fields
// (Gw.d) and the list-directed integer, real and complex forms.
//
// Each text routine writes into a caller's buffer of at least
// kNumberTextBytes characters and returns the length; none allocates. Digits
// come from std::to_chars, which rounds correctly from the exact binary value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kov::number_text {

// Widths and digit counts of an edit code are at most kMaxFieldDigits, so
// every text below fits a buffer of kNumberTextBytes.
inline constexpr int kMaxFieldDigits = 255;
inline constexpr std::size_t kNumberTextBytes = 640;

// Column counts of the list-directed fields.
inline constexpr int kListIntegerWidth = 11;
inline constexpr int kListRealWidth = 24;
inline constexpr int kListComplexWidth = 51;

// Appends `text` right-justified in `width` columns. A text wider than the
// field becomes `width` asterisks when `stars` is set; otherwise it is
// appended whole.
void pad_field(std::string& out, std::string_view text, int width, bool stars = true);

// Iw.m: a minus sign for a negative value, then at least `min_digits` digits
// (at least one).
std::size_t integer_text(char* buf, std::int32_t value, int min_digits);

// Ew.d with scale factor k. Returns 0 when k does not suit d (no digit
// could be shown), which the field shows as asterisks.
std::size_t exponent_text(char* buf, double value, int d, int k);

// Gw.d: the fixed form followed by its four blanks, or the exponent form
// Ew.d with scale factor k.
std::size_t mixed_text(char* buf, double value, int d, int k);

// List-directed 8-byte real: 16 significant digits, fixed form for
// magnitudes from 1 up to below 10 000 000, else exponent form.
std::size_t list_real_text(char* buf, double value);

// List-directed complex: "(" real part "," imaginary part ")".
std::size_t list_complex_text(char* buf, double re, double im);

}  // namespace kov::number_text
