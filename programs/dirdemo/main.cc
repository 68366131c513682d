// dirdemo: builds DB1.DAT with nine arrays of every type and storage mode and
// lists the directory between the steps; the file stays for multidb.
#include "arraystore/arraystore.h"

KOV_PROGRAM_POOL(30000)

int main() {
  using namespace kov;
  MAXMEM = 30000;
  I4 LOC = 0;
  DBOPEN(1, Chars("DB1.DAT"), Chars("NEW"));
  DEFINE(1, Chars("MATA"), 0, 1, 3, 3, 0, LOC);
  DEFINE(1, Chars("BCDE"), 6, 0, 5, 5, 1, LOC);
  DEFINE(1, Chars("SSSS"), 0, 2, 7, 6, 0, LOC);
  DEFINE(1, Chars("QQQ"), 5, 1, 6, 4, 0, LOC);
  DEFINE(1, Chars("DFGH"), 0, 1, 10, 10, 2, LOC);
  DEFINE(1, Chars("A"), 0, 1, 10, 10, 2, LOC);
  DIRLST(0);
  SORTDR();
  DIRLST(0);
  DEFINE(1, Chars("MATB"), 1, 1, 5, 5, 0, LOC);
  DEFINE(1, Chars("MATC"), 1, 1, 5, 5, 0, LOC);
  DEFINE(1, Chars("MATD"), 1, 1, 5, 5, 0, LOC);
  DIRLST(0);
  for (I4 IVER = 1; IVER <= 6; ++IVER) SAVE(1, Chars("BCDE"), IVER);
  for (I4 IVER = 1; IVER <= 5; ++IVER) SAVE(1, Chars("QQQ"), IVER);
  RENAME(1, Chars("BCDE"), Chars("NEW1"));
  RENAME(1, Chars("QQQ"), Chars("NEW2"));
  DIRLST(0);
  DELETE(1, Chars("DFGH"));
  DIRLST(0);
  DELETE(1, Chars("SSSS"));
  DIRLST(0);
  DELALL(1);
  DIRLST(0);
  DBCLOS(1, Chars("SAVE"));
  STOP("DONE.");
}
