#!/usr/bin/env bash
# Installs the build, stripped, into a temporary prefix and moves it; checks that the installed
# binaries carry no symbol table or debug sections and that vellix runs with no environment and
# loads its modules from where the prefix lies now; then
# builds the consumer program twice against the prefix, through the CMake package and through
# `pkg-config --cflags --libs vellixdb`, both linked with --as-needed, and runs each with no
# LD_LIBRARY_PATH: the run paths alone must find both libraries.
set -euo pipefail
build=$1
libdir=$2  # CMAKE_INSTALL_LIBDIR, relative to the prefix
source=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Installed in one place and used from another: nothing may depend on where it was installed.
prefix=$work/prefix
cmake --install "$build" --prefix "$work/installed" --strip >/dev/null
mv "$work/installed" "$prefix"

for binary in "$prefix/$libdir"/libvellixdb.so.0 "$prefix/$libdir"/libvellixui.so.0 \
              "$prefix/$libdir"/vellix/*.so "$prefix"/bin/vellix; do
  if readelf -S -W "$binary" | grep -E -q '\.symtab|\.debug_'; then
    echo "$binary is not stripped" >&2
    exit 1
  fi
done

env -i "$prefix/bin/vellix" ref "gen 1:1-5" | grep -q '^Genesis 1:1-5$'
# The web-server module loads (a text no one installed then ends the command).
mkdir "$work/home"
if env -i HOME="$work/home" "$prefix/bin/vellix" serve --text NoSuchText 2>"$work/serve.err"; then
  echo "vellix serve --text NoSuchText succeeded" >&2
  exit 1
fi
if grep -q "cannot load" "$work/serve.err"; then
  cat "$work/serve.err" >&2
  exit 1
fi

cmake -S "$source" -B "$work/cmake-consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_EXE_LINKER_FLAGS=-Wl,--as-needed >/dev/null
cmake --build "$work/cmake-consumer" >/dev/null
env -u LD_LIBRARY_PATH "$work/cmake-consumer/consumer"

read -r -a flags < <(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --cflags --libs vellixdb)
cc -std=c99 -Wall -Wextra -Werror -Wl,--as-needed -o "$work/pkg-config-consumer" \
  "$source/consumer.c" "${flags[@]}"
env -u LD_LIBRARY_PATH "$work/pkg-config-consumer"
