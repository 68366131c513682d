// The directory listing: banner, open databases, one line per entry, the
// memory summary; and the texts it is built from.
#include "arraystore/routines/listing.h"

#include <string_view>

#include "arraystore/base/chars.h"
#include "arraystore/files/database_file.h"
#include "arraystore/io/formatted.h"
#include "arraystore/io/layout.h"
#include "arraystore/io/program_end.h"
#include "arraystore/memory/store.h"

namespace kov {
namespace {

struct MonthName {
  std::string_view slot;  // the name, blank-filled to 10 characters
  int shown;              // characters of the slot shown: the name and one blank
};
constexpr MonthName kMonths[12] = {
    {"JANUARY   ", 8}, {"FEBRUARY  ", 9}, {"MARCH     ", 6}, {"APRIL     ", 6},
    {"MAY       ", 4}, {"JUNE      ", 5}, {"JULY      ", 5}, {"AUGUST    ", 7},
    {"SEPTEMBER ", 10}, {"OCTOBER   ", 8}, {"NOVEMBER  ", 9}, {"DECEMBER  ", 9},
};

// Labels by field value; values no routine of the store can produce show "?".
std::string_view type_label(std::int32_t nt) {
  static constexpr std::string_view labels[] = {"INT ", "REAL", "CMPX"};
  return nt >= 0 && nt <= 2 ? labels[nt] : "?";
}
std::string_view mode_label(std::int32_t ms) {
  static constexpr std::string_view labels[] = {"GEN.", "SYMM", "DIAG"};
  return ms >= 0 && ms <= 2 ? labels[ms] : "?";
}
std::string_view removed_label(std::int32_t ndrop) {
  static constexpr std::string_view labels[] = {" NO", "YES"};
  return ndrop == 0 || ndrop == 1 ? labels[ndrop] : "?";
}

void write_banner(std::int32_t IU, std::string_view NOWTXT) {
  static const Layout banner(
      R"((A, /, " KOV - VELDRA VERSION ", I2.2, /, " DIRECTORY LISTING DATE/TIME - ", A, /))");
  write_formatted(IU, banner, {"1", CTL.LIBVER, NOWTXT});
}

void write_column_header(std::int32_t IU) {
  static const Layout header(
      R"((/, " DB NAME TYPE ROWS COLS MODE NVMAX  NVW", "   LOC.  REC. OFFSET  SIZE DEL", /, )"
      R"(" -- ---- ---- ---- ---- ---- ----- -----", " ----- ----- ------ ----- ---"))");
  write_formatted(IU, header, {});
}

}  // namespace

void DTTEXT(const DateTime& IDT, CharArg DTSTR) {
  static const Layout text(R"((I2.2, ":", I2.2, ":", I2.2, A, ", ", A, I2, ", ", I4))");
  const std::int32_t hour = IDT[3];
  const std::int32_t shown_hour = hour > 12 ? hour - 12 : hour;
  const std::string_view clock = hour < 12 ? " AM" : " PM";
  const std::int32_t month = IDT[1];
  std::string_view name;
  if (month >= 1 && month <= 12) name = kMonths[month - 1].slot.substr(0, kMonths[month - 1].shown);
  build_text(DTSTR, text, {shown_hour, IDT[4], IDT[5], clock, name, IDT[2], IDT[0]});
}

Chars<2> NUMSTR(std::int32_t N) {
  const StoreCall store_call;
  static const Layout two_digits("(I2.2)");
  if (N < 0 || N > 99) STOP("NUMSTR ERROR");
  Chars<2> text;
  build_text(text, two_digits, {N});
  return text;
}

void DIRLST(std::int32_t IU) {
  const StoreCall store_call;
  static const Layout database_line(R"((" DATABASE", I3, ": ", A, "    CREATED - ", A))");
  static const Layout entry_line("(I3, 2A5, 2I5, A5, 4I6, I7, I6, 1X, A)");
  static const Layout total(R"((/, " TOTAL OF ", I5, " ARRAYS."))");
  static const Layout memory(
      R"((/, " TOTAL MEMORY IN KOV          ", I6, " WORDS.", /, )"
      R"(" MEMORY USED BY ARRAYS        ", I6, " WORDS.", /, )"
      R"(" MEMORY USED BY DIRECTORIES  1", I6, " WORDS."))");
  static const Layout other_directory(R"(("                            ", I2, I6, " WORDS."))");
  static const Layout available(R"((/, " MEMORY AVAILABLE IN KOV      ", I6, " WORDS.", /))");

  if (CTL.IOPEN[1] == 0) return;
  const std::int32_t N = NDIR();
  DateTime now;
  DATTIM(now);
  Chars<31> NOWTXT;
  DTTEXT(now, NOWTXT);

  write_banner(IU, NOWTXT.view());
  std::int32_t LINES = 5;
  for (std::int32_t d = 1; d <= CTL.MAXDB; ++d) {
    if (CTL.IOPEN[d] != 1) continue;
    Chars<31> CRETXT;
    DTTEXT(CTL.DTCREA[d], CRETXT);
    write_formatted(IU, database_line, {d, std::string_view(NAMCOM.DBNAME[d], 20), CRETXT.view()});
    ++LINES;
  }
  if (N > 0) {
    write_column_header(IU);
    for (std::int32_t k = 0; k < N; ++k) {
      const std::int32_t e = CTL.TOP + CTL.LDIR * k;
      const Chars<4> NAME4 = entry_name(e);
      const EntryAttributes a = GETENT(e);
      if (LINES >= CTL.LPAGE) {
        write_banner(IU, NOWTXT.view());
        write_column_header(IU);
        LINES = 5;
      }
      write_formatted(IU, entry_line,
                      {IW(e + E_IDB), NAME4.view(), type_label(a.NT), a.NR, a.NC, mode_label(a.MS),
                       a.NVMAX, a.NVW, a.LOC, a.IREC, a.IOFF, a.NSIZE, removed_label(a.NDROP)});
      ++LINES;
    }
    write_formatted(IU, total, {N});
  }
  write_formatted(IU, memory, {MAXMEM, CTL.NEXT - 1, CTL.NARR[1] * CTL.LDIR});
  for (std::int32_t d = 2; d <= CTL.MAXDB; ++d) {
    if (CTL.IOPEN[d] == 1) write_formatted(IU, other_directory, {d, CTL.NARR[d] * CTL.LDIR});
  }
  write_formatted(IU, available, {CTL.TOP - CTL.NEXT});
}

}  // namespace kov

