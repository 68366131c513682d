// End-to-end test support: how a test starts a program binary. In a cross
// build whose tests run under an emulator (CMake's
// CMAKE_CROSSCOMPILING_EMULATOR, such as qemu-user), the programs that the
// tests start run under that emulator too.
#pragma once

namespace kov::testing {

// True when programs are started through an emulator. The emulator itself
// needs far more address space than the program it runs: a test that limits
// a child's address space must allow for it.
bool running_under_emulator();

// Replaces this process by `binary` with `name` as its argv[0], through the
// emulator where there is one (which gives the program its path as argv[0]
// instead). Returns only if the exec fails.
void exec_program(const char* binary, const char* name);

}  // namespace kov::testing
