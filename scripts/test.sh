#!/usr/bin/env bash
# Builds and runs the whole test suite twice: an optimised build, and a build
# with AddressSanitizer and UndefinedBehaviorSanitizer in which any sanitizer
# report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

run_variant() {
  local name=$1
  shift
  local dir="$root/build/$name"
  echo "== $name build"
  cmake -S "$root" -B "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
  echo "== $name tests"
  ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_variant release -DCMAKE_BUILD_TYPE=Release
run_variant sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOV_SANITIZE=ON
