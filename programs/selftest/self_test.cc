// The self-test: ten versions of AXYZ saved to "T3.DAT" (the highest first)
// and read back against the count; then the database written to "T3.ASC",
// read into "T3.DT2" and compared version by version with the first.
#include "programs/selftest/self_test.h"

#include <cstdint>

#include "arraystore/arraystore.h"

namespace kov::selftest {
namespace {

void progress(std::string_view text) {
  // The 1X puts a blank in front of the text that does not appear on the console.
  static const Layout line("(1X, A)");
  write_formatted(6, line, {text});
}

}  // namespace

void run_self_test() {
  static const Layout get_save_ok("(1X, \"KOV GET/SAVE TEST OK.\")");
  static const Layout get_save_error("(1X, \"KOV GET/SAVE ERROR.\")");
  static const Layout conversion_ok("(1X, \"KOV DB2TXT/TXT2DB TEST OK.\")");
  static const Layout conversion_error("(1X, \"KOV DB2TXT/TXT2DB ERROR.\")");

  std::int32_t NELEM = 100;
  std::int32_t NVERS = 10;
  std::int32_t LOC1 = 0, LOC2 = 0;
  std::int32_t ICOUNT = 0;
  bool FAILED = false;

  progress("OPEN DATA BASE ...");
  DBOPEN(1, Chars("T3.DAT"), Chars("NEW"));

  progress("DEFINE MATRIX ...");
  DEFINE(1, Chars("AXYZ"), NVERS, 0, NELEM, 1, 0, LOC1);

  progress("WRITE DATA TO DISK ...");
  for (std::int32_t k = NVERS; k >= 1; --k) {
    // Version k holds (k - 1) * 100 + 1 to k * 100, so version 10 starts at 901. All versions
    // share this one area, so each must be saved before the next overwrites it.
    for (std::int32_t j = 0; j < NELEM; ++j) IW(LOC1 + j) = (k - 1) * NELEM + j + 1;
    SAVE(1, Chars("AXYZ"), k);
  }

  ICOUNT = 0;
  FAILED = false;
  progress("READ DATA BACK ...");
  for (std::int32_t k = 1; k <= NVERS; ++k) {
    GET(1, Chars("AXYZ"), k, LOC1);
    for (std::int32_t j = 0; j < NELEM; ++j) {
      // Read in ascending order, the versions run from 1 to 1000. The count advances on a mismatch
      // too, which keeps later comparisons in step.
      ++ICOUNT;
      if (IW(LOC1 + j) != ICOUNT) FAILED = true;
    }
  }
  write_formatted(6, FAILED ? get_save_error : get_save_ok, {});

  progress("TEST DB FILE TO TEXT FILE  CONVERSION ...");
  DB2TXT(1, "T3.ASC");
  // Database 2 gets no DEFINE here; its AXYZ comes from the text file.
  DBOPEN(2, Chars("T3.DT2"), Chars("NEW"));

  progress("TEST TXT FILE TO DB FILE  CONVERSION ...");
  TXT2DB("T3.ASC", 2);

  FAILED = false;
  for (std::int32_t k = 1; k <= NVERS; ++k) {
    // The reference is database 1 as it reads now, not the count, so a word already wrong there is
    // exported too and still compares equal. Only the conversion is judged.
    GET(1, Chars("AXYZ"), k, LOC1);
    GET(2, Chars("AXYZ"), k, LOC2);
    for (std::int32_t j = 0; j < NELEM; ++j) {
      if (IW(LOC1 + j) != IW(LOC2 + j)) FAILED = true;
    }
  }
  write_formatted(6, FAILED ? conversion_error : conversion_ok, {});

  progress("CLOSE DATA BASE, AND DELETE IT ...");
  // Both databases are deleted even after a failed verdict; T3.ASC stays behind.
  DBCLOS(2, Chars("DELETE"));
  DBCLOS(1, Chars("DELETE"));
  STOP("DONE.");
}

}  // namespace kov::selftest
