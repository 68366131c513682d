// The steps of the self-test program: the array store's two write-and-read-
// back tests on one integer array, with a progress line before each step and
// one verdict line per test on unit 6. The program stores MAXMEM first; the
// run ends with the stop "DONE.".
#pragma once

namespace kov::selftest {

[[noreturn]] void run_self_test();

}  // namespace kov::selftest
