#!/usr/bin/env bash
# Checks that a shared library exports exactly the functions listed in a file, one name a line.
set -euo pipefail
library=$1
expected=$2
actual=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TWDBR]$/ {print $3}' | sort)
wanted=$(grep -v '^#' "$expected" | sed '/^$/d' | sort)
if [ "$actual" != "$wanted" ]; then
  echo "exported symbols of $library differ from $expected:" >&2
  diff <(echo "$wanted") <(echo "$actual") >&2 || true
  exit 1
fi
