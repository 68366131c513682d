// Fuzz target: keyboard input read list-directed through MATINP into a
// matrix, and read with the layouts the programs read the keyboard with.
//
// The first two bytes choose the matrix and the order; the rest is the
// keyboard text. Byte 0: bits 0-5 give NT (value mod 3) and MS (value div
// 3 mod 3); bit 6 makes reading and writing share one pair of line marks
// (a terminal); bit 7 puts the formatted reads before MATINP instead of
// after MATOUT. Byte 1: NR is 1 + (value mod 8); NC is NR for SYMM and
// DIAG, else 1 + (value div 8 mod 8).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arraystore/arraystore.h"
#include "fuzz/store_harness.h"

namespace {

using namespace kov;

// linsolve's answer, then a line in the text file's header layout, then
// eigsolve's and linsolve's order; the end of the keyboard ends them.
void formatted_reads() {
  static const Layout answer_layout("(A)");
  static const Layout header_layout("(A4, 6(1X, I10))");
  Chars<1> ANSWER;
  if (!read_formatted(kDefaultUnit, answer_layout, {InItem::chars(ANSWER)}, true)) return;
  Chars<4> NAME4;
  I4 w[6] = {};
  if (!read_formatted(kDefaultUnit, header_layout,
                      {InItem::chars(NAME4), InItem::integer(w[0]), InItem::integer(w[1]),
                       InItem::integer(w[2]), InItem::integer(w[3]), InItem::integer(w[4]),
                       InItem::integer(w[5])},
                      true)) {
    return;
  }
  I4 N = 0;
  read_list(kDefaultUnit, {InItem::integer(N)});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  fuzz::reset_store();
  const int shape = data[0] & 0x3F;
  const I4 NT = shape % 3, MS = shape / 3 % 3;
  const I4 NR = 1 + data[1] % 8;
  const I4 NC = MS == 0 ? 1 + data[1] / 8 % 8 : NR;
  const bool formatted_first = (data[0] & 0x80) != 0;
  fuzz::fuzz_console().shared = (data[0] & 0x40) != 0;
  fuzz::fuzz_console().feed({reinterpret_cast<const char*>(data) + 2, size - 2});

  fuzz::run_until_stop([&] {
    DBOPEN(1, Chars("CON.DAT"), Chars("NEW"));
    I4 LOC = 0;
    DEFINE(1, Chars("A"), 0, NT, NR, NC, MS, LOC);
    if (formatted_first) formatted_reads();
    MATINP(1, Chars("A"));
    MATOUT(1, Chars("A"));
    if (!formatted_first) formatted_reads();
    DBCLOS(1, Chars("DELETE"));
  });
  return 0;
}
