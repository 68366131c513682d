// A small console program for the end-to-end tests of the console: a few
// records, a prompt that keeps the cursor on its line, one list-directed
// integer read, a record that echoes it, and the stop "DONE.".
#include <cstdint>

#include "arraystore/textio.h"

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
  STOP("DONE.");
}
