#!/usr/bin/env bash
# Builds the programs and runs the self-test in build/run (where it leaves
# its text file T3.ASC).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/release"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$dir" -j "$(nproc)" --target selftest
mkdir -p "$root/build/run"
cd "$root/build/run"
"$dir/programs/selftest/selftest"
