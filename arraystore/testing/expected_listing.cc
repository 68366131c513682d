/*
 * Builds the text in print order, so that a test can compare it with a program's output as one
 * string. A line counter, started at 5 for the banner and column header, decides where a page
 * ends. The column header, entries and array total appear when there are entries; the memory
 * summary is added in either case.
 */
#include "arraystore/testing/expected_listing.h"

#include <cstdio>

namespace kov::testing {
namespace {

std::string format(const char* fmt, auto... args) {
  char b[256];
  std::snprintf(b, sizeof b, fmt, args...);
  return b;
}

std::string banner(const std::string& now) {
  return "\r\n\f\b \r\r\nKOV - VELDRA VERSION 02\r\nDIRECTORY LISTING DATE/TIME - " + now + "\r\n";
}

std::string column_header() {
  return "\r\n\r\nDB NAME TYPE ROWS COLS MODE NVMAX  NVW   LOC.  REC. OFFSET  SIZE DEL"
         "\r\n-- ---- ---- ---- ---- ---- ----- ----- ----- ----- ------ ----- ---";
}

// An integer right-justified in `w` columns, or `w` asterisks.
std::string field(int v, int w) {
  // A minus sign counts toward the width: field(7, 3) gives two blanks and 7, field(1234, 3) gives
  // "***".
  std::string s = std::to_string(v);
  return s.size() > static_cast<std::size_t>(w) ? std::string(w, '*') : std::string(w - s.size(), ' ') + s;
}

}  // namespace

std::string expected_listing(const std::string& now, const std::vector<ListedDatabase>& databases,
                             const std::vector<ListedEntry>& entries, int maxmem, int array_words,
                             int available) {
  std::string s = banner(now);
  int lines = 5;
  for (const auto& d : databases) {
    std::string file = d.file.substr(0, 20);
    file.resize(20, ' ');
    s += "\r\nDATABASE" + field(d.db, 3) + ": " + file + "    CREATED - " + d.created;
    ++lines;
  }
  if (!entries.empty()) {
    s += column_header();
    for (const auto& e : entries) {
      // Database lines use up room on the first page and are not repeated: with two databases the
      // count starts at 7, so that page holds 48 entries and later ones 50.
      if (lines >= 55) {
        s += banner(now) + column_header();
        lines = 5;
      }
      s += "\r\n" + field(e.db, 3).substr(1) + " " + e.name + " " + e.type + field(e.nr, 5) + field(e.nc, 5) +
           " " + e.mode + field(e.nvmax, 6) + field(e.nvw, 6) + field(e.loc, 6) + field(e.irec, 6) +
           field(e.ioff, 7) + field(e.nsize, 6) + " " + e.del;
      ++lines;
    }
    s += "\r\n\r\nTOTAL OF " + field(static_cast<int>(entries.size()), 5) + " ARRAYS.";
  }
  int dir1 = databases.empty() ? 0 : databases.front().directory_words;
  // The 1 before the first directory size is fixed text, shown with 0 words when there is no
  // database. The numbers of later databases end in the same column, 29.
  s += format("\r\n\r\nTOTAL MEMORY IN KOV          %6d WORDS.\r\nMEMORY USED BY ARRAYS        %6d WORDS."
              "\r\nMEMORY USED BY DIRECTORIES  1%6d WORDS.",
              maxmem, array_words, dir1);
  for (std::size_t k = 1; k < databases.size(); ++k) {
    s += "\r\n" + std::string(27, ' ') + field(databases[k].db, 2) + field(databases[k].directory_words, 6) +
         " WORDS.";
  }
  s += format("\r\n\r\nMEMORY AVAILABLE IN KOV      %6d WORDS.\r\n", available);
  return s;
}

}  // namespace kov::testing
