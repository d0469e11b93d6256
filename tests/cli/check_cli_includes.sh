#!/usr/bin/env bash
# Checks that vellix reaches the library only through its public header and the configuration-text
# library (vx_config_text): every quoted include of cli/ names a file of cli/ itself, the public
# header, or one of that library's headers.
set -euo pipefail
cli=$1
allowed='^(app|bibletext|commands|config|docs|host|modules|passages|process|text|web)/[a-z_]+\.h$|^vellixdb/vellixdb\.h$|^platform/(configuration_entries|locked_file_update|profile_file|profile_text|whole_file)\.h$|^common/status\.h$'
status=0
while IFS= read -r line; do
  file=${line%%:*}
  included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
  if ! grep -Eq "$allowed" <<<"$included"; then
    echo "$file includes $included, past the public header" >&2
    status=1
  elif [[ $included != vellixdb/* && $included != platform/* && $included != common/* &&
          ! -f $cli/$included ]]; then
    echo "$file includes $included, which cli/ does not hold" >&2
    status=1
  fi
done < <(grep -rEH '^#include "' "$cli" --include='*.h' --include='*.cc' | sed -E 's/:[0-9]+:/:/')
exit $status
