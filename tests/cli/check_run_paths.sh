#!/usr/bin/env bash
# Checks the run paths of the binaries that are installed, as the build tree has them: no entry
# may be empty, since the loader reads an empty entry as the current folder and would look for
# libvellixdb, libstdc++ and libc wherever vellix is started from. Arguments: the binaries.
set -euo pipefail
status=0
for binary in "$@"; do
  runpath=$(readelf -d "$binary" | sed -nE 's/.*\((RUNPATH|RPATH)\).*\[(.*)\]$/\2/p')
  if [[ -z $runpath ]]; then
    echo "$binary has no run path" >&2
    status=1
  elif [[ $runpath == :* || $runpath == *: || $runpath == *::* ]]; then
    echo "$binary has an empty entry in its run path: [$runpath]" >&2
    status=1
  fi
done
exit $status
