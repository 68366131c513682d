// multidb: a new master database DB2.DAT beside the DB1.DAT that dirdemo
// left, listed before and after sorting; both files deleted at the end.
#include "arraystore/arraystore.h"

KOV_PROGRAM_POOL(30000)

int main() {
  using namespace kov;
  MAXMEM = 30000;
  I4 LOC = 0;
  DBOPEN(1, Chars("DB2.DAT"), Chars("NEW"));
  DEFINE(1, Chars("TS1"), 0, 1, 10, 10, 2, LOC);
  DEFINE(1, Chars("TS2"), 6, 0, 5, 5, 1, LOC);
  DEFINE(1, Chars("TS3"), 0, 2, 7, 6, 0, LOC);
  DEFINE(1, Chars("TS4"), 5, 1, 6, 4, 0, LOC);
  DBOPEN(2, Chars("DB1.DAT"), Chars("OLD"));
  DIRLST(6);
  SORTDR();
  DIRLST(6);
  DBCLOS(2, Chars("DELETE"));
  DBCLOS(1, Chars("DELETE"));
  STOP("DONE.");
}
