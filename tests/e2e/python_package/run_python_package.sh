#!/usr/bin/env bash
# Installs the build into a temporary prefix, installs the Python package of python/ from the
# source tree into the same prefix with pip (offline: no index, the build backend Debian's
# setuptools), and runs its pytest tests with no environment but the prefix's package folder on
# PYTHONPATH, so the package finds the library beside itself.
# Arguments: the build folder, CMAKE_INSTALL_LIBDIR (relative to the prefix), the source tree.
set -euo pipefail
build=$(cd "$1" && pwd)
libdir=$2
sourceTree=$(cd "$3" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
# pip builds in a copy: the source tree stays as it is (no build/ or egg-info left in python/).
cp -r "$sourceTree/python" "$work/package"
# Debian's interpreter, with its setuptools, pip and pytest, whatever else PATH puts first.
python=/usr/bin/python3
"$python" -m pip install --quiet --no-build-isolation --no-index --no-deps --no-warn-script-location \
  --target "$prefix/$libdir/python3/dist-packages" "$work/package" \
  >"$work/pip.log" 2>&1 || { cat "$work/pip.log" >&2; exit 1; }
cd "$work"
env -i PATH=/usr/bin:/bin PYTHONPATH="$prefix/$libdir/python3/dist-packages" \
  PYTHONDONTWRITEBYTECODE=1 VELLIXDB_TEST_PREFIX="$prefix" \
  "$python" -m pytest -q -p no:cacheprovider "$sourceTree/python/tests"
