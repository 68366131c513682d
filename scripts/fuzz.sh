#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for the given number of seconds
# (default 20) from its seed corpus. Any finding (crash, sanitizer report,
# hang, leak) fails the run; its input is kept in build/fuzz/findings.
# A longer campaign: bash scripts/fuzz.sh 600
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
dir="$root/build/fuzz"
targets=(old_file text_import console_read)

if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: no fuzzing" >&2
  exit 1
fi
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKOV_SANITIZE=ON -DKOV_LIBFUZZER=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]/%/_fuzzer}"

mkdir -p "$dir/findings"
status=0
for t in "${targets[@]}"; do
  # New inputs go to a scratch folder; the committed seeds stay as they are.
  work="$dir/work/$t"
  mkdir -p "$work"
  echo "== fuzzing $t for $seconds s"
  log="$dir/$t.log"
  if ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$dir/fuzz/${t}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$dir/findings/$t-" \
    "$work" "$root/fuzz/corpus/$t" >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
  else
    status=1
    echo "finding in $t (log: $log):" >&2
    grep -E 'ERROR|SUMMARY|Test unit written|runtime error|deadly|timeout' "$log" >&2 || tail -n 30 "$log" >&2
  fi
done
exit $status
