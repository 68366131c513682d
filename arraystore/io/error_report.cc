// The fatal error report and its table of messages.
#include "arraystore/io/error_report.h"

#include <array>

#include "arraystore/base/chars.h"
#include "arraystore/io/console.h"
#include "arraystore/io/formatted.h"
#include "arraystore/io/layout.h"
#include "arraystore/io/program_end.h"
#include "arraystore/memory/store.h"

namespace kov {
namespace {

// The words of each message; MSGTAB pads them to 50 characters.
constexpr std::array<std::string_view, kMessageCount> kMessages = {
    "ILLEGAL MATRIX DATA TYPE",
    "ILLEGAL MATRIX STORAGE MODE",
    "NON-POSITIVE ROW DIMENSION",
    "NON-POSITIVE COLUMN DIMENSION",
    "APPLICABLE ONLY TO SQUARE MATRIX",
    "MATRIX ALREADY EXITS",
    "ILLEGAL VERSION NUMBER",
    "MATRIX NOT FOUND",
    "MATRIX IS NOT IN DATABASE FILE",
    "NO SUCH VERSION",
    "INCORE STORAGE OVERFLOW",
    "CAN NOT SAVE IT INTO FILE, NVMAX=0",
    "VERSION EXEEDS RESERVED",
    "MATRIX IS NOT IN MAIN MEMORY",
    "DATABASE NOT OPENED",
    "DATABASE NUMBER IS OUT OF RANGE",
    "MASTER DATABASE MUST BE OPENED FIRST",
    "RENAME TO AN EXISTING ARRAY",
    "OUT-OF-CORE VERSIONS ARE REMOVED",
    "ARRAYS ARE NOT CONSISTENT",
    "TEXT FILE NOT FOUND",
};

// Filled at compile time, so handing out a message needs no padding at run time. A row has no
// terminating zero: "MATRIX NOT FOUND" takes 16 characters and blanks take the other 34.
struct PaddedTable {
  char text[kMessageCount][kMessageLength];
  constexpr PaddedTable() : text{} {
    for (int m = 0; m < kMessageCount; ++m) {
      for (int i = 0; i < kMessageLength; ++i) {
        text[m][i] = static_cast<std::size_t>(i) < kMessages[m].size() ? kMessages[m][i] : ' ';
      }
    }
  }
};
constexpr PaddedTable kTable;

// DBCLOS of database 1 with "SAVE" while no database has been opened.
void close_console_units() {
  // ERRMSG has written its head by now; closing any earlier would make the report name DBCLOS
  // instead of the failing routine.
  set_routine_name("DBCLOS");
  close_console_unit(CTL.LOUT);
  close_console_unit(CTL.LIN);
}
// Set from the start, so ERRMSG calls it without a null check; a replacement must not be null
// either.
ReportClosing report_closing = close_console_units;

}  // namespace

void set_report_closing(ReportClosing closing) { report_closing = closing; }

// The number is not checked here: callers keep it within 1 to 21, as ERRMSG does. 6 reads row 5,
// and the view stays valid for the whole run.
std::string_view MSGTAB(int msgno) { return {kTable.text[msgno - 1], kMessageLength}; }

void ERRMSG(std::int32_t IDB, std::string_view NAME, std::int32_t IVER, std::int32_t MSGNO) {
  // The blank that opens each record is its carriage control; the slash starts a second record,
  // which needs its own.
  static const Layout head(R"((" KOV ERROR OCCURS IN SUBROUTINE - ", A, /, " DATABASE ", I2, " : ", A))");
  static const Layout message_only(R"((" MESSAGE: ", A))");
  static const Layout with_array(R"((" ARRAY: ", A, " MESSAGE: ", A))");
  static const Layout with_version(R"((" ARRAY: ", A, ", VERSION ", I3, " MESSAGE: ", A))");

  // There is no file-name slot for a number outside 1 to 5: nothing is shown.
  std::string_view dbname;
  if (IDB >= 1 && IDB <= kMaxDb) dbname = std::string_view(NAMCOM.DBNAME[IDB], 60);
  write_formatted(CTL.LOUT, head,
                  {std::string_view(NAMCOM.ROUTNM, 6), IDB, dbname});

  if (MSGNO >= 1 && MSGNO <= kMessageCount) {
    std::string_view message = MSGTAB(MSGNO);
    // A name of blanks equals the empty one, and the version is then left out even when it is not
    // 0.
    if (CharArg::padded_equal(NAME, {})) {
      write_formatted(CTL.LOUT, message_only, {message});
    } else if (IVER == 0) {
      write_formatted(CTL.LOUT, with_array, {NAME, message});
    } else {
      write_formatted(CTL.LOUT, with_version, {NAME, IVER, message});
    }
    // Comes after the message, whose open line it ends, so no empty line follows the stop text.
    report_closing();
  }
  STOP("KOV ABORTED.");
}

}  // namespace kov
