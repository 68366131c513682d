#!/usr/bin/env bash
# Remakes the seed corpora in fuzz/corpus: the files that the programs make
# (dirdemo's DB1.DAT, selftest's T3.ASC) and the generated seeds of
# make_fuzz_seeds. DB1.DAT carries the dates of the run; everything else
# comes out byte for byte the same. It builds in a folder of its own, so that
# the test builds keep the options that scripts/test.sh gives them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/corpus"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" -j "$(nproc)" --target dirdemo selftest make_fuzz_seeds
corpus="$root/fuzz/corpus"
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
(cd "$run" && "$dir/programs/dirdemo/dirdemo" >/dev/null && "$dir/programs/selftest/selftest" >/dev/null)
mkdir -p "$corpus/old_file" "$corpus/text_import" "$corpus/console_read"
cp "$run/DB1.DAT" "$corpus/old_file/dirdemo_DB1.DAT"
cp "$run/T3.ASC" "$corpus/text_import/selftest_T3.ASC"
"$dir/fuzz/make_fuzz_seeds" "$corpus"
