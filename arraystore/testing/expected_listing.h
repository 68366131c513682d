// The bytes a directory listing shows on a redirected console, built for
// tests from the listing's layouts: the page banner, one line per open
// database, the column header, one line per entry, the totals and the memory
// summary, with the page break after 50 lines.
#pragma once

#include <string>
#include <vector>

namespace kov::testing {

struct ListedDatabase {
  int db;
  std::string file;     // the first 20 characters are shown
  std::string created;  // the 31-character creation text
  int directory_words;
};

struct ListedEntry {
  int db;
  std::string name;  // 4 characters, blank-padded
  std::string type;  // "INT ", "REAL", "CMPX"
  int nr, nc;
  std::string mode;  // "GEN.", "SYMM", "DIAG"
  int nvmax, nvw, loc, irec, ioff, nsize;
  std::string del = " NO";
};

// `now` is the 31-character date-time text of the banner; `databases` are
// the open databases in ascending order.
std::string expected_listing(const std::string& now, const std::vector<ListedDatabase>& databases,
                             const std::vector<ListedEntry>& entries, int maxmem, int array_words,
                             int available);

}  // namespace kov::testing
