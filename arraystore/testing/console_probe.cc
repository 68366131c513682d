// A small console program for the end-to-end tests of the console: a few
// records, a prompt that keeps the cursor on its line, one list-directed
// integer read, a record that echoes it, and then the end that the number
// chooses:
//   1 the stop of INSPCT for a missing array, 2 the stop of NUMSTR,
//   3 the not-found stop of DBOPEN, 4 a fatal report ("KOV ABORTED."),
//   5 the return from main, 6 a read after the end of the input (exit
//   code 1); any other number the stop "DONE.".
// The cases with a database open "PROBE.DAT" as database 1.
#include <cstdint>
#include <string>

#include "arraystore/arraystore.h"
#include "arraystore/textio.h"

KOV_PROGRAM_POOL(30000)

int main() {
  using namespace kov;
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
    default:
      break;
  }
  STOP("DONE.");
}
