#!/usr/bin/env bash
# check_vellix_documents.sh PREFIX VERSION: checks vellix as it lies under PREFIX (the build tree,
# or a folder it was installed to): PREFIX/bin/vellix --version prints the version; man -l renders
# PREFIX/share/man/man1/vellix.1 without a warning and it names every command of vellix --help; and
# bash, zsh and fish each load the completions from where they look under PREFIX/share (bash and
# fish in the share folders of XDG_DATA_DIRS, zsh in its fpath) and offer every command, an
# option of a command, the values of --color and the open sets' codes and names. Nothing of the
# caller's environment is used.
set -euo pipefail
prefix=$1
version=$2
here=$(dirname "$0")
vellix=$prefix/bin/vellix
share=$prefix/share
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
# A clean environment, as a fresh login of a user whose shells have no configuration of their own.
run() { env -i HOME="$scratch" PATH="$prefix/bin:/usr/bin:/bin" LC_ALL=C.UTF-8 "$@"; }

# Every command, as vellix --help lists them.
mapfile -t commands < <(run vellix --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF {print $1}')
[ ${#commands[@]} -gt 0 ] || fail "vellix --help lists no command"

actual=$(run vellix --version) || fail "vellix --version failed"
expected="vellix $version (libvellixdb $version)"
[ "$actual" = "$expected" ] || fail "vellix --version printed '$actual', not '$expected'"

page=$share/man/man1/vellix.1
warnings=$(run env MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l $page failed"
[ -z "$warnings" ] || fail "man -l $page warns: $warnings"
rendered=$(run env MANWIDTH=80 man -l "$page" 2>/dev/null)
grep -q "^       vellix - " <<<"$rendered" || fail "the man page has no NAME line"
for command in "${commands[@]}"; do
  grep -q "^   vellix $command " <<<"$rendered" || fail "the man page has no section for '$command'"
done

# Offers: the words a shell offers for a command line ending in Tab, one a line.
bash_offers() {
  run env XDG_DATA_DIRS="$share" bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion vellix || exit 3
    read -ra COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$1 COMP_POINT=${#1}
    _vellix
    printf "%s\n" "${COMPREPLY[@]}"' bash "$1"
}
zsh_offers() { run zsh -f "$here/zsh_complete.zsh" "$share/zsh/vendor-completions" "$1"; }
fish_offers() { run env XDG_DATA_DIRS="$share" fish -c 'complete -C $argv[1]' "$1" | cut -f1; }

for shell in bash zsh fish; do
  offers=$("${shell}_offers" "vellix ") || fail "$shell cannot complete vellix"
  for command in "${commands[@]}"; do
    grep -qx -- "$command" <<<"$offers" || fail "$shell does not offer the command '$command'"
  done
  offers=$("${shell}_offers" "vellix add --r") || fail "$shell cannot complete vellix add"
  grep -qx -- "--replace" <<<"$offers" || fail "$shell does not offer 'vellix add --replace'"
  offers=$("${shell}_offers" "vellix --color ") || fail "$shell cannot complete --color"
  for value in auto always never; do
    grep -qx -- "$value" <<<"$offers" || fail "$shell does not offer '--color $value'"
  done
done

# The open sets, by code and by name, where a command takes a set: the first run (in the
# scratch home) made MyNotes, code MYN.
run vellix sets >/dev/null 2>&1 || fail "vellix sets failed in the scratch home"
for shell in bash zsh fish; do
  for line in "vellix show " "vellix search --code "; do
    offers=$("${shell}_offers" "$line") || fail "$shell cannot complete '$line'"
    for set in MYN MyNotes; do
      grep -qx -- "$set" <<<"$offers" || fail "$shell does not offer the set $set after '$line'"
    done
  done
done

[ "$failures" -eq 0 ]
