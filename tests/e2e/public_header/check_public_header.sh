#!/usr/bin/env bash
# Compiles header_check.c, which includes the public header, as C89 and as C++, with every warning
# an error. Arguments: the C compiler, the C++ compiler, the folder that holds vellixdb/vellixdb.h.
set -euo pipefail
cc=$1
cxx=$2
include=$3
source=$(cd "$(dirname "$0")" && pwd)/header_check.c
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cc" -std=c89 -pedantic -Wall -Wextra -Werror -I"$include" -c "$source" -o "$work/c89.o"
for standard in c++11 c++20; do
  "$cxx" -x c++ -std="$standard" -pedantic -Wall -Wextra -Werror -I"$include" -c "$source" \
    -o "$work/$standard.o"
done
