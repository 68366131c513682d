// eigsolve: reads a real symmetric matrix at the console, computes its
// eigenvalues and eigenvectors by Jacobi rotations in the working memory,
// prints them, lists the directory and deletes its database file.
#include "arraystore/arraystore.h"
#include "programs/eigsolve/eigjac.h"
#include "programs/eigsolve/eigout.h"

KOV_PROGRAM_POOL(30000)

int main() {
  using namespace kov;
  MAXMEM = 30000;
  write_list(kDefaultUnit, {" "});
  write_list(kDefaultUnit, {"SYMMETRIC EIGEN PROBLEM SOLVER"});
  write_list(kDefaultUnit, {" "});
  write_list(kDefaultUnit, {"ENTER EQUATION NUMBER "});
  I4 N = 0;
  read_list(kDefaultUnit, {InItem::integer(N)});
  write_list(kDefaultUnit, {"ENTER ENTRIES OF THE MATRIX"});
  write_list(kDefaultUnit, {" "});
  DBOPEN(1, Chars("TSTDAT.DAT"), Chars("NEW"));
  write_list(kDefaultUnit, {"DATABASE OPENED."});
  I4 LOCA = 0, LOCV = 0;
  DEFINE(1, Chars("A"), 0, 1, N, N, 1, LOCA);
  DEFINE(1, Chars("V"), 0, 1, N, N, 0, LOCV);
  write_list(kDefaultUnit, {"DEFINE MATRICES DONE."});
  MATINP(1, Chars("A"));
  EIGJAC(RealWords(IW_ptr(LOCA)), RealWords(IW_ptr(LOCV)), N, 0);
  EIGOUT(RealWords(IW_ptr(LOCA)), RealWords(IW_ptr(LOCV)), N);
  DIRLST(0);
  DBCLOS(1, Chars("DELETE"));
  STOP("DONE.");
}
