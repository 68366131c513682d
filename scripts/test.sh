#!/usr/bin/env bash
# Builds and runs the whole test suite four times, with warnings as errors:
# an optimised build, a build with AddressSanitizer and
# UndefinedBehaviorSanitizer in which any sanitizer report fails the run, an
# optimised build with clang, and a cross build for s390x (big-endian) whose
# tests, the end-to-end ones included, run under qemu-user. Then builds the
# library and the programs alone, with the tests off, so that CMake looks for
# neither GoogleTest nor Google Benchmark, and runs the self-test to its end. Where clang or the cross
# tools are missing, it says so and skips that build; .ci/run installs them.
# Each stage tells how long it took.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

stage_start=$SECONDS
stage_done() {
  echo "== $1 took $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}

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
    -DBUILD_TESTING=OFF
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

# Big-endian: the word-by-word forms of the file and word coding run here
# as the library's own, and every program runs under the emulator.
run_s390x() {
  local tool missing=()
  for tool in s390x-linux-gnu-gcc s390x-linux-gnu-g++ qemu-s390x; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(/usr/src/googletest)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== s390x build skipped: ${missing[*]} not found (Debian packages" \
      "g++-s390x-linux-gnu qemu-user googletest)"
    return 0
  fi
  run_variant s390x -DCMAKE_BUILD_TYPE=Release \
    --toolchain "$root/cmake/s390x-linux-gnu.cmake" -DKOV_GTEST_SOURCE_DIR=/usr/src/googletest
}

run_variant release -DCMAKE_BUILD_TYPE=Release
stage_done release
run_variant sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOV_SANITIZE=ON
stage_done sanitize
if command -v clang++ >/dev/null; then
  run_variant clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++
else
  echo "== clang build skipped: clang++ not found (Debian package clang)"
fi
stage_done clang
run_s390x
stage_done s390x
run_without_tests
stage_done notests
