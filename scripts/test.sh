#!/usr/bin/env bash
# Builds and runs the whole test suite twice, with warnings as errors: an
# optimised build, and a build with AddressSanitizer and
# UndefinedBehaviorSanitizer in which any sanitizer report fails the run.
# Then builds the library and the programs alone, with GoogleTest and Google
# Benchmark hidden from CMake, and runs the self-test to its end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

run_variant() {
  local name=$1
  shift
  local dir="$root/build/$name"
  echo "== $name build"
  cmake -S "$root" -B "$dir" -DKOV_WARNINGS_AS_ERRORS=ON "$@"
  cmake --build "$dir" -j "$jobs"
  echo "== $name tests"
  ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

# The build a user without the test libraries makes: it must configure, build
# and give a self-test that ends with "DONE." and exit code 0.
run_without_tests() {
  local dir="$root/build/notests"
  echo "== notests build"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKOV_WARNINGS_AS_ERRORS=ON \
    -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  cmake --build "$dir" -j "$jobs"
  echo "== notests selftest"
  local run out code=0 ends_done=0
  run=$(mktemp -d)
  out=$(mktemp)
  (cd "$run" && "$dir/programs/selftest/selftest" </dev/null >"$out") || code=$?
  tail -c 7 "$out" | cmp -s - <(printf 'DONE.\r\n') && ends_done=1
  if [ "$code" -ne 0 ] || [ "$ends_done" -ne 1 ]; then
    echo "selftest without tests: exit code $code, last lines:" >&2
    tail -n 3 "$out" >&2
    rm -rf "$run" "$out"
    return 1
  fi
  rm -rf "$run" "$out"
  echo "selftest ended with DONE. and exit code 0"
}

run_variant release -DCMAKE_BUILD_TYPE=Release
run_variant sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOV_SANITIZE=ON
run_without_tests
