/*
 * Writes both headings even when N is zero or less, as the loops then print nothing.
 */
#include "programs/eigsolve/eigout.h"

#include "arraystore/io/textio.h"

namespace kov {

void EIGOUT(RealWords A, RealWords V, std::int32_t N) {
  static const Layout value_line("(2X,I3,1X,G11.4)");
  static const Layout component_line("(2X,G11.4)");
  write_list(kDefaultUnit, {"EIGENVALUES:"});
  for (std::int32_t I = 1; I <= N; ++I) {
    write_formatted(kDefaultUnit, value_line, {I, A.get(I * (I + 1) / 2)});
  }
  write_list(kDefaultUnit, {"EIGENVECTORS:"});
  for (std::int32_t I = 1; I <= N; ++I) {
    write_list(kDefaultUnit, {"VECTOR ", I});
    for (std::int32_t J = 1; J <= N; ++J) {
      // With N = 3, vector 2 is words 4 to 6.
      write_formatted(kDefaultUnit, component_line, {V.get(N * (I - 1) + J)});
    }
  }
}

}  // namespace kov
