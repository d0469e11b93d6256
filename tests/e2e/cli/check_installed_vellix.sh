#!/usr/bin/env bash
# check_installed_vellix.sh BUILD VERSION MODULES BIBLETEXT STALE_MODULE: installs the build into a
# fresh folder, checks that the man page and the completions lie where man and the shells look for
# them, and then checks the installed vellix, its man page and its completions
# (check_vellix_documents.sh), and its modules (check_vellix_modules.sh, which the last three
# arguments are for).
set -euo pipefail
build=$1
version=$2
shift 2
prefix=$(mktemp -d)
trap 'rm -rf -- "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
for file in share/man/man1/vellix.1 share/bash-completion/completions/vellix \
            share/zsh/vendor-completions/_vellix share/fish/vendor_completions.d/vellix.fish; do
  [ -f "$prefix/$file" ] || { echo "FAIL: the install has no $file" >&2; status=1; }
done
"$(dirname "$0")/check_vellix_documents.sh" "$prefix" "$version" || status=1
"$(dirname "$0")/check_vellix_modules.sh" "$prefix" "$@" || status=1
exit $status
