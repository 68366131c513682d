// Text conversion: a database written out as a text file of header and
// element lines (DB2TXT) and read back into a database (TXT2DB).
//
// Each exported array is one header line (A4, 6(1X, I10)) with its name,
// NVMAX, NT, NR, NC, MS and NVW, followed by one list-directed line per
// element of versions 1 to NVW; a last line "$$$$" ends the file.
#include "arraystore/routines/text_conversion.h"

#include <string>

#include "arraystore/base/chars.h"
#include "arraystore/base/file_layer.h"
#include "arraystore/base/words.h"
#include "arraystore/io/error_report.h"
#include "arraystore/io/formatted.h"
#include "arraystore/io/layout.h"
#include "arraystore/io/one_value_records.h"
#include "arraystore/io/program_end.h"
#include "arraystore/io/text_file.h"
#include "arraystore/io/text_items.h"
#include "arraystore/memory/store.h"
#include "arraystore/routines/definition.h"
#include "arraystore/routines/version_transfer.h"

namespace kov {
namespace {

const Layout& header_layout() {
  static const Layout layout("(A4, 6(1X, I10))");
  return layout;
}

// Elements of one version in storage order; a symmetric array counts its
// upper triangle, any mode other than general and symmetric its diagonal.
std::int64_t element_count(std::int32_t NR, std::int32_t NC, std::int32_t MS) {
  const std::int64_t nr = NR;
  if (MS == 0) return nr * NC;
  if (MS == 1) return nr * (nr + 1) / 2;
  return nr;
}

}  // namespace

void WRTXT(std::int32_t IU, const std::int32_t* IA, std::int32_t NT, std::int32_t NR,
           std::int32_t NC, std::int32_t MS) {
  const std::int64_t n = element_count(NR, NC, MS);
  switch (NT) {
    case 0:
      for (std::int64_t i = 0; i < n; ++i) write_one_integer(IU, IA[i]);
      break;
    case 1:
      for (std::int64_t i = 0; i < n; ++i) write_one_real(IU, load_real(IA + 2 * i));
      break;
    case 2:
      for (std::int64_t i = 0; i < n; ++i) {
        const std::int32_t* w = IA + 4 * i;
        write_one_complex(IU, load_real(w), load_real(w + 2));
      }
      break;
    default:
      break;
  }
}

void RDTXT(std::int32_t IU, std::int32_t* IA, std::int32_t NT, std::int32_t NR, std::int32_t NC,
           std::int32_t MS) {
  const std::int64_t n = element_count(NR, NC, MS);
  switch (NT) {
    case 0:
      for (std::int64_t i = 0; i < n; ++i) read_one_value(IU, InItem::integer(IA[i]));
      break;
    case 1:
      // Through a local: an element need not be aligned for a double. The
      // local starts as the element so that a null value keeps it.
      for (std::int64_t i = 0; i < n; ++i) {
        std::int32_t* w = IA + 2 * i;
        double v = load_real(w);
        read_one_value(IU, InItem::real(v));
        store_real(w, v);
      }
      break;
    case 2:
      for (std::int64_t i = 0; i < n; ++i) {
        std::int32_t* w = IA + 4 * i;
        double re = load_real(w), im = load_real(w + 2);
        read_one_value(IU, InItem::complex(re, im));
        store_real(w, re);
        store_real(w + 2, im);
      }
      break;
    default:
      break;
  }
}

void DB2TXT(std::int32_t IDB, std::string_view TXTFIL) {
  const StoreCall store_call;
  set_routine_name("DB2TXT");
  const std::int32_t LTXT = CTL.LTXT;
  open_text_output(LTXT, TXTFIL);

  // Before the master database is first opened there is no directory yet
  // (TOP is 0): nothing to export.
  const std::int32_t N = CTL.TOP >= 1 ? NDIR() : 0;
  for (std::int32_t k = 0; k < N; ++k) {
    const std::int32_t ientry = CTL.TOP + k * CTL.LDIR;
    if (IW(ientry + E_IDB) != IDB) continue;
    Chars<4> NAME4 = entry_name(ientry);
    const EntryAttributes a = GETENT(ientry);
    if (a.NVMAX <= 0) continue;  // memory only: not part of the text file
    write_formatted(LTXT, header_layout(), {NAME4.view(), a.NVMAX, a.NT, a.NR, a.NC, a.MS, a.NVW});
    std::int32_t LOC = 0;
    for (std::int32_t v = 1; v <= a.NVW; ++v) {
      GET(IDB, NAME4, v, LOC);
      WRTXT(LTXT, IW_ptr(LOC), a.NT, a.NR, a.NC, a.MS);
    }
  }

  // The layout stops at its first I10 for want of items: the line is "$$$$".
  write_formatted(LTXT, header_layout(), {"$$$$"});
  close_text(LTXT);
}

void TXT2DB(std::string_view TXTFIL, std::int32_t IDB) {
  const StoreCall store_call;
  set_routine_name("TXT2DB");
  const std::int32_t LTXT = CTL.LTXT;
  std::string refusal;
  if (!open_text_input(LTXT, TXTFIL, &refusal)) {
    // A file that is there but cannot be read says why; a missing one does not.
    if (!refusal.empty()) {
      write_error_output("KOV: text file " + file_path(TXTFIL) + " cannot be used: " + refusal + "\n");
    }
    ERRMSG(IDB, " ", 0, 21);
  }

  for (;;) {
    Chars<4> NAME4;
    std::int32_t NVMAX = 0, NT = 0, NR = 0, NC = 0, MS = 0, NVW = 0;
    const bool got = read_formatted(LTXT, header_layout(),
                                    {InItem::chars(NAME4), InItem::integer(NVMAX), InItem::integer(NT),
                                     InItem::integer(NR), InItem::integer(NC), InItem::integer(MS),
                                     InItem::integer(NVW)},
                                    true);
    // A file without its terminator ends the import where it ends.
    if (!got || NAME4.view() == "$$$$") break;

    std::int32_t LOC = 0;
    DEFINE(IDB, NAME4, NVMAX, NT, NR, NC, MS, LOC);
    for (std::int32_t v = 1; v <= NVW; ++v) {
      // Without an in-memory copy (out-of-core mode) there is nowhere to
      // read into: SAVE then reports that the array is not in memory.
      if (LOC != 0) RDTXT(LTXT, IW_ptr(LOC), NT, NR, NC, MS);
      SAVE(IDB, NAME4, v);
    }
  }
  close_text(LTXT);
}

}  // namespace kov
