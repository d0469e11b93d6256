#!/usr/bin/env bash
# Installs the build into a temporary prefix, builds examples/c against it with pkg-config, and
# runs the C and the Python example with no environment at all, each twice on its own home: the
# first run makes the user's notes, the second opens them. Every run must print the expected text.
# Arguments: the build folder, CMAKE_INSTALL_LIBDIR (relative to the prefix), the source tree.
set -euo pipefail
build=$1
libdir=$2
sourceTree=$3
expected=$(cd "$(dirname "$0")" && pwd)/expected_output.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

read -r -a flags < <(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --cflags --libs vellixdb)
cc -std=c99 -Wall -Wextra -Werror -o "$work/minimal_host" "$sourceTree/examples/c/minimal_host.c" \
  "${flags[@]}"
# The interpreter itself, not a wrapper that needs an environment of its own.
python=$(python3 -c 'import sys; print(sys.executable)')

check() {  # name command...: two runs, each printing exactly the expected text
  local name=$1
  shift
  for run in first second; do
    if ! env -i "$@" >"$work/$name.out" 2>"$work/$name.err" ||
      ! diff -u "$expected" "$work/$name.out"; then
      echo "$name, $run run, failed:" >&2
      cat "$work/$name.err" >&2
      exit 1
    fi
  done
}
check c "$work/minimal_host" "$work/c-home"
check python "$python" "$sourceTree/examples/python/minimal_host.py" "$prefix/$libdir" \
  "$work/python-home"
