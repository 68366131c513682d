// Fuzz target: the input is a text file imported with TXT2DB into a new
// master database, which is then exported with DB2TXT and closed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "arraystore/arraystore.h"
#include "fuzz/store_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kov;
  fuzz::reset_store();
  fuzz::files().put("IN.ASC", {reinterpret_cast<const char*>(data), size});
  fuzz::run_until_stop([] {
    DBOPEN(1, Chars("TXT.DAT"), Chars("NEW"));
    TXT2DB("IN.ASC", 1);
    DB2TXT(1, "OUT.ASC");
    DBCLOS(1, Chars("SAVE"));
  });
  if (fuzz::fuzz_console().show) {
    const std::string out = fuzz::files().contents("OUT.ASC");
    std::fwrite(out.data(), 1, out.size(), stderr);
  }
  return 0;
}
