#include "arraystore/testing/program_exec.h"

#include <unistd.h>

#include <cstddef>
#include <iterator>

// The emulator's command as a list of C strings ("qemu-s390x", "-L", ...),
// from the build; none outside a cross build.
#ifndef KOV_TEST_EMULATOR
#define KOV_TEST_EMULATOR
#endif

namespace kov::testing {
namespace {

const char* const kEmulator[] = {KOV_TEST_EMULATOR nullptr};
constexpr std::size_t kEmulatorWords = std::size(kEmulator) - 1;

}  // namespace

bool running_under_emulator() { return kEmulatorWords > 0; }

void exec_program(const char* binary, const char* name) {
  if (kEmulatorWords == 0) {
    execl(binary, name, static_cast<char*>(nullptr));
    return;
  }
  // No allocation: this runs in a child just forked. The emulator gives the
  // program its path as argv[0].
  char* argv[kEmulatorWords + 2];
  for (std::size_t i = 0; i < kEmulatorWords; ++i) argv[i] = const_cast<char*>(kEmulator[i]);
  argv[kEmulatorWords] = const_cast<char*>(binary);
  argv[kEmulatorWords + 1] = nullptr;
  execvp(argv[0], argv);
}

}  // namespace kov::testing
