// A small console program for the end-to-end tests of the console: a few
// records, a prompt that keeps the cursor on its line, one list-directed
// integer read, a record that echoes it, and then the end that the number
// chooses:
//   1 the stop of INSPCT for a missing array, 2 the stop of NUMSTR,
//   3 the not-found stop of DBOPEN, 4 a fatal report ("KOV ABORTED."),
//   5 the return from main, 6 a read after the end of the input (exit
//   code 1), 7 a layout of 255 * 255 * 255 blank codes, whose edits the
//   store unrolls into some 800 MB (which a run under a smaller
//   address-space limit cannot have), 8 a record on the text unit, opened
//   on X.TXT, and the return from main, 9 the same with the text unit on
//   /dev/full; any other number the stop "DONE.".
// The cases with a database open "PROBE.DAT" as database 1.
//
// Two runs chosen by the environment, which read nothing from the console:
//   KOV_PROBE_OLD=name: the file opened "OLD" as database 1, its directory
//     listed on unit 0, then DB2TXT of it to the folder "." (an open that
//     fails: exit code 1);
//   KOV_PROBE_TEXT=name: "PROBE.DAT" opened "NEW" as database 1, TXT2DB of
//     the text file into it, then the stop "DONE.".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "arraystore/arraystore.h"
#include "arraystore/io/textio.h"

KOV_PROGRAM_POOL(30000)

namespace {

void run_from_environment() {
  using namespace kov;
  if (const char* old = std::getenv("KOV_PROBE_OLD")) {
    MAXMEM = 30000;
    std::string name = old, status = "OLD";
    DBOPEN(1, CharArg(name), CharArg(status));
    DIRLST(0);
    DB2TXT(1, ".");
    STOP("DONE.");
  }
  if (const char* text = std::getenv("KOV_PROBE_TEXT")) {
    MAXMEM = 30000;
    std::string probe = "PROBE.DAT", status = "NEW";
    DBOPEN(1, CharArg(probe), CharArg(status));
    TXT2DB(text, 1);
    STOP("DONE.");
  }
}

}  // namespace

int main() {
  using namespace kov;
  run_from_environment();
  static const Layout title(R"((" CONSOLE PROBE", /, " TWO RECORDS"))");
  static const Layout prompt(R"((" ENTER A NUMBER = ", \))");
  static const Layout echo(R"((" GOT ", I5))");
  write_formatted(6, title, {});
  write_formatted(0, prompt, {});
  std::int32_t n = 0;
  read_list(kDefaultUnit, {InItem::integer(n)});
  write_formatted(6, echo, {n});
  MAXMEM = 30000;
  std::string probe = "PROBE.DAT", missing = "MISSING.DAT", status = "NEW", old = "OLD";
  std::int32_t loc = 0;
  switch (n) {
    case 1:
      DBOPEN(1, CharArg(probe), CharArg(status));
      INSPCT(1, Chars("NONE"), "NT");
      break;
    case 2:
      NUMSTR(100);
      break;
    case 3:
      DBOPEN(1, CharArg(missing), CharArg(old));
      break;
    case 4:
      DBOPEN(1, CharArg(probe), CharArg(status));
      DEFINE(1, Chars("A"), 0, 7, 1, 1, 0, loc);  // no data type 7
      break;
    case 5:
      return 0;
    case 6:
      read_list(kDefaultUnit, {InItem::integer(n)});
      break;
    case 7: {
      static const Layout blanks("(255(255(255(255X))))");
      write_formatted(6, blanks, {});
      break;
    }
    case 8:
    case 9:
      open_text_output(kTextUnit, n == 8 ? "X.TXT" : "/dev/full");
      write_list(kTextUnit, {12345});
      return 0;
    default:
      break;
  }
  STOP("DONE.");
}
