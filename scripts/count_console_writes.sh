#!/usr/bin/env bash
# Counts the write system calls of the matrix programs with their keyboard
# input from a file and their output redirected to a file: eigsolve of order
# 99 and linsolve of order 121 (general) and 170 (symmetric), the largest
# that fit the working memory. Needs strace; measures, does not test.
#
# Usage: scripts/count_console_writes.sh [build folder, default build/release]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# eigsolve: tridiag(-1, 2, -1), upper triangle by columns.
eig_input() {
  local n=$1
  echo "$n"
  for ((j = 1; j <= n; ++j)); do
    for ((i = 1; i <= j; ++i)); do
      if ((i == j)); then echo 2; elif ((i == j - 1)); then echo -1; else echo 0; fi
    done
  done
}

# linsolve: a diagonally dominant matrix (4 on the diagonal, 1 elsewhere in
# the rows and columns entered), then B of ones.
lin_input() {
  local n=$1 symmetric=$2
  echo "$n"
  echo "$symmetric"
  for ((j = 1; j <= n; ++j)); do
    local top=$n
    [[ $symmetric == Y ]] && top=$j
    for ((i = 1; i <= top; ++i)); do
      if ((i == j)); then echo "$((n + 4))"; else echo 1; fi
    done
  done
  for ((i = 1; i <= n; ++i)); do echo 1; done
}

count() {
  local label=$1 program=$2 input=$3
  local code=0
  strace -f -e trace=write -o trace.txt "$program" < "$input" > out.txt 2> err.txt || code=$?
  local writes bytes lines last
  last=$(tail -c 20 out.txt | tr -d '\r' | grep -v '^$' | tail -n 1)
  writes=$(grep -c ' write(' trace.txt || true)
  bytes=$(wc -c < out.txt)
  lines=$(grep -c '' "$input")
  printf '%-22s %6d input lines %7d output bytes %6d writes  (exit %d, %s)\n' \
    "$label" "$lines" "$bytes" "$writes" "$code" "$last"
}

eig_input 99 > eig99.in
lin_input 121 N > lin121.in
lin_input 170 Y > lin170.in
count "eigsolve N=99" "$build/programs/eigsolve/eigsolve" eig99.in
count "linsolve N=121 general" "$build/programs/linsolve/linsolve" lin121.in
count "linsolve N=170 symm" "$build/programs/linsolve/linsolve" lin170.in
