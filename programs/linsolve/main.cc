// linsolve: reads a linear system A X = B at the console, solves it in the
// working memory with the general or the symmetric solver as the user
// chooses, and prints the solution.
#include "arraystore/arraystore.h"
#include "programs/linsolve/solgen.h"
#include "programs/linsolve/solsym.h"

KOV_PROGRAM_POOL(30000)

int main() {
  using namespace kov;
  MAXMEM = 30000;
  write_list(kDefaultUnit, {" "});
  write_list(kDefaultUnit, {"SIMULTANEOUS LINEAR EQUATIONS SOLVER:  A X = B"});
  write_list(kDefaultUnit, {" "});
  write_list(kDefaultUnit, {"ENTER NUMBER OF EQUATIONS ? "});
  I4 N = 0;
  read_list(kDefaultUnit, {InItem::integer(N)});

  I4 ISYM = 0;
  write_list(kDefaultUnit, {"IS MATRIX A SYMMETRIC <Y/N> ?"});
  static const Layout answer_layout("(A)");
  Chars<1> ANSWER;
  read_formatted(kDefaultUnit, answer_layout, {InItem::chars(ANSWER)});
  if (ANSWER.c[0] == 'Y' || ANSWER.c[0] == 'y') ISYM = 1;

  DBOPEN(1, Chars("TSTDAT.DAT"), Chars("NEW"));
  I4 LOCA = 0, LOCB = 0, LOCAUX = 0;
  DEFINE(1, Chars("A"), 0, 1, N, N, ISYM, LOCA);
  DEFINE(1, Chars("B"), 0, 1, N, 1, 0, LOCB);
  write_list(kDefaultUnit, {"NOW ENTER THE MATRIX A"});
  MATINP(1, Chars("A"));
  write_list(kDefaultUnit, {"NOW ENTER THE RIGHT-HAND-SIDE VECTOR B"});
  MATINP(1, Chars("B"));

  const float EPS = 1.0E-7f;
  I4 IER = 0;
  if (ISYM == 0) {
    SOLGEN(RealWords(IW_ptr(LOCB)), RealWords(IW_ptr(LOCA)), N, 1, EPS, IER);
  } else {
    DEFINE(1, Chars("AUX"), 0, 1, N - 1, 1, 0, LOCAUX);
    SOLSYM(RealWords(IW_ptr(LOCB)), RealWords(IW_ptr(LOCA)), N, 1, EPS, IER,
           RealWords(IW_ptr(LOCAUX)));
  }
  // A loss-of-significance warning ends the run like a failure; the database
  // stays open and its file on disk.
  if (IER != 0) {
    write_list(kDefaultUnit, {IER, "-TH PIVOT IS ZERO."});
    STOP();
  }
  write_list(kDefaultUnit, {"THE SOLUTION VECTOR X"});
  MATOUT(1, Chars("B"));
  DBCLOS(1, Chars("DELETE"));
  STOP("DONE.");
}
