#!/usr/bin/env bash
# Builds only the self-test program (no tests, so nothing beyond CMake and a
# C++20 compiler) and runs it in build/run, where it leaves its text file
# T3.ASC.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/selftest"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$dir" -j "$(nproc)" --target selftest
mkdir -p "$root/build/run"
cd "$root/build/run"
"$dir/programs/selftest/selftest"
