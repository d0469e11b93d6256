#!/usr/bin/env bash
# Checks that the folders of cli/ include each other without a cycle: for every quoted include of
# one folder's file by another folder's, an edge from the includer to the included, and tsort to
# find a loop. A cycle would make two parts of vellix one part in all but name; the lower of the
# two is the one whose pieces move (process/ holds what every part shares).
set -euo pipefail
cli=$1
edges=$(cd "$cli" && grep -rEH '^#include "[a-z]+/[a-z_]+\.h"' --include='*.h' --include='*.cc' . |
  sed -E 's|^\./([a-z]+)/[^:]*:#include "([a-z]+)/.*|\1 \2|' |
  while read -r from to; do
    [[ $from != "$to" && -d $to ]] && echo "$from $to"
  done | sort -u)
if ! loops=$(tsort <<<"$edges" 2>&1 >/dev/null) || [[ -n $loops ]]; then
  echo "the folders of cli/ include each other in a cycle:" >&2
  echo "$loops" >&2
  echo "the includes between folders:" >&2
  echo "$edges" >&2
  exit 1
fi
