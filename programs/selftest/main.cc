// selftest: the array store's own test program (no arguments, no input).
#include "arraystore/memory/store.h"
#include "programs/selftest/self_test.h"

KOV_PROGRAM_POOL(50000)

int main() {
  kov::MAXMEM = 50000;
  kov::selftest::run_self_test();
}
