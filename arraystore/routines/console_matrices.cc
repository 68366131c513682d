// Console matrix entry and printing: MATINP, MATOUT and their per-element
// routines RDELEM and WRELEM.
#include "arraystore/routines/console_matrices.h"

#include <string_view>

#include "arraystore/base/chars.h"
#include "arraystore/base/words.h"
#include "arraystore/io/error_report.h"
#include "arraystore/io/formatted.h"
#include "arraystore/io/layout.h"
#include "arraystore/io/list_directed.h"
#include "arraystore/io/program_end.h"
#include "arraystore/io/text_items.h"
#include "arraystore/memory/store.h"
#include "arraystore/routines/definition.h"
#include "arraystore/routines/version_transfer.h"

namespace kov {
namespace {

// The words at exactly their own lengths; an unknown value shows nothing.
std::string_view type_word(std::int32_t nt) {
  static constexpr std::string_view TYPNAM[] = {"Integer", "Real", "Complex"};
  return nt >= 0 && nt <= 2 ? TYPNAM[nt] : std::string_view{};
}
std::string_view mode_word(std::int32_t ms) {
  static constexpr std::string_view MODNAM[] = {"General", "Symmetric", "Diagonal"};
  return ms >= 0 && ms <= 2 ? MODNAM[ms] : std::string_view{};
}

// Calls `each(i, j)` for the elements in storage order.
template <typename F>
void for_each_element(std::int32_t NR, std::int32_t NC, std::int32_t MS, F each) {
  // MS picks the part of the matrix that is stored: 2 visits the diagonal, 0 visits whole columns
  // of NR rows, and other values visit the upper triangle with i from 1 to j. With NR = NC = 3 and
  // MS = 1 the order is (1,1), (1,2), (2,2), (1,3), (2,3), (3,3).
  for (std::int32_t j = 1; j <= NC; ++j) {
    std::int32_t first = MS == 2 ? j : 1;
    std::int32_t last = MS == 0 ? NR : j;
    for (std::int32_t i = first; i <= last; ++i) each(i, j);
  }
}

// Reads one element with one list-directed read; a null value keeps what
// the element held.
void RDELEM(std::int32_t IU, std::int32_t* place, std::int32_t NT) {
  switch (NT) {
    case 0:
      read_list(IU, {InItem::integer(place[0])});
      break;
    case 1: {
      // The variable is loaded before the read because a null value leaves it as it was;
      // store_real then writes the same number back.
      double v = load_real(place);
      read_list(IU, {InItem::real(v)});
      store_real(place, v);
      break;
    }
    case 2: {
      // A real takes two words, so the imaginary part starts at place + 2. Both parts are loaded
      // first, so that a null value keeps the pair.
      double re = load_real(place), im = load_real(place + 2);
      read_list(IU, {InItem::complex(re, im)});
      store_real(place, re);
      store_real(place + 2, im);
      break;
    }
    default:
      break;
  }
}

void WRELEM(std::int32_t IU, std::int32_t IDB, CharArg NAME, std::int32_t i, std::int32_t j,
            const std::int32_t* place, std::int32_t NT) {
  static const Layout int_line(R"((1X, I1, 1X, A, "(", I5, ",", I5, ")=", I8))");
  static const Layout real_line(R"((1X, I1, 1X, A, "(", I5, ",", I5, ")=", 1P, E14.5))");
  // The plus sign is literal text, so an imaginary part of -2 prints as "+  -2.00000E+00I".
  static const Layout complex_line(
      R"((1X, I1, 1X, A, "(", I5, ",", I5, ")=", 1P, E14.5, "+", 1P, E14.5, "I"))");
  switch (NT) {
    case 0:
      write_formatted(IU, int_line, {IDB, NAME, i, j, place[0]});
      break;
    case 1:
      write_formatted(IU, real_line, {IDB, NAME, i, j, load_real(place)});
      break;
    case 2:
      write_formatted(IU, complex_line,
                      {IDB, NAME, i, j, load_real(place), load_real(place + 2)});
      break;
    default:
      break;
  }
}

// The range test guards the index into ELSIZE. A step of 0 leaves LOC in place, in line with
// RDELEM and WRELEM, which do nothing for such a type.
std::int32_t element_words(std::int32_t NT) { return NT >= 0 && NT <= 2 ? CTL.ELSIZE[NT] : 0; }

}  // namespace

void MATINP(std::int32_t IDB, CharArg NAME) {
  const StoreCall store_call;
  static const Layout heading(
      R"((1X, "Enter ", I1, 1X, A, ", (", I5, " by ", I5, ") ", A, " ", A, " Matrix"))");
  static const Layout prompt(R"((1X, I1, 1X, A, "(", I5, ",", I5, ")=", \))");
  std::int32_t NT = 0, NR = 0, NC = 0, MS = 0, LOC = 0;
  LOCATE(IDB, NAME, NT, NR, NC, MS, LOC);
  // Set after LOCATE, which leaves its own name: a database number out of range is reported under
  // LOCATE, error 8 below under MATINP.
  set_routine_name("MATINP");
  if (LOC == 0) ERRMSG(IDB, NAME.view(), 0, 8);
  // A negative LOC means that the array is only in its file. GET loads version 1 and sets LOC to
  // its place in memory, where the loop starts.
  if (LOC < 0) GET(IDB, NAME, 1, LOC);
  write_formatted(CTL.LOUT, heading, {IDB, NAME, NR, NC, type_word(NT), mode_word(MS)});
  const std::int32_t step = element_words(NT);
  for_each_element(NR, NC, MS, [&](std::int32_t i, std::int32_t j) {
    write_formatted(CTL.LOUT, prompt, {IDB, NAME, i, j});
    RDELEM(CTL.LIN, IW_ptr(LOC), NT);
    // LOC walks the array in step with the visiting order, so it must advance once per element,
    // after the read.
    LOC += step;
  });
}

void MATOUT(std::int32_t IDB, CharArg NAME) {
  const StoreCall store_call;
  static const Layout missing(R"((" MATOUT: ARRAY NOT INCORE OR NOT EXISTS - ", I1, 1X, A))");
  static const Layout heading(
      R"((1X, "Output of ", I1, 1X, A, ", (", I5, " by ", I5, ") ", A, " ", A, " Matrix"))");
  std::int32_t NT = 0, NR = 0, NC = 0, MS = 0, LOC = 0;
  LOCATE(IDB, NAME, NT, NR, NC, MS, LOC);
  set_routine_name("MATOUT");
  // Unlike MATINP, printing loads nothing: a file-only array (LOC < 0) gets the same one-line
  // notice as a missing one (LOC = 0).
  if (LOC <= 0) {
    write_formatted(CTL.LOUT, missing, {IDB, NAME});
    return;
  }
  write_formatted(CTL.LOUT, heading, {IDB, NAME, NR, NC, type_word(NT), mode_word(MS)});
  const std::int32_t step = element_words(NT);
  for_each_element(NR, NC, MS, [&](std::int32_t i, std::int32_t j) {
    WRELEM(CTL.LOUT, IDB, NAME, i, j, IW_ptr(LOC), NT);
    LOC += step;
  });
}

}  // namespace kov
