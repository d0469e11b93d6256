#!/usr/bin/env bash
# check_vellix_modules.sh PREFIX MODULES BIBLETEXT STALE_MODULE: checks vellix as it lies under
# PREFIX (the build tree, or a folder it was installed to), with its modules in PREFIX/MODULES
# (lib/vellix); BIBLETEXT is ON when it was built with the Bible-text module; STALE_MODULE is a
# module that names another build of vellix. The checks:
#   - vellix needs none of the libraries of the web server or of the Bible texts, and the
#     commands other than serve load none of them (LD_DEBUG=files lists every object loaded);
#   - vellix serve loads its module and serves until SIGTERM, and --text loads the Bible-text
#     module, each before the notes are touched;
#   - a module that cannot be loaded (missing, no shared object, without its symbols, of another
#     build) stops only the command that needs it, which names the file and says why.
set -euo pipefail
prefix=$1
modules=$2
bibletext=$3
staleModule=$4
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
scratch=$(mktemp -d)
server=
trap '[ -z "$server" ] || kill -KILL "$server" 2>/dev/null; rm -rf -- "$scratch"' EXIT
# A run in a fresh home, ended after 30 s (a vellix serve that should have stopped serves on).
run() {
  local home
  home=$(mktemp -d "$scratch/home-XXXXXX")
  timeout 30 env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$@"
}
# The libraries only vellix serve and the Bible texts may load, and the modules themselves.
heavy='^lib(vellix_|cpp-httplib|ssl|crypto|sword|curl|gnutls|icu|clucene)'
# The names of the objects that the LD_DEBUG=files output on standard input says were loaded.
objects() { sed -nE 's/.*file=([^ ]+) .*/\1/p' | xargs -rn1 basename | sort -u; }
# The names of the objects a run of vellix loads, one a line.
loaded() { run env LD_DEBUG=files "$@" 2>&1 >/dev/null | objects; }

vellix=$prefix/bin/vellix
needed=$(ldd "$vellix" | awk '{print $1}' | grep -E "$heavy" || true)
[ -z "$needed" ] || fail "vellix needs $(tr '\n' ' ' <<<"$needed")"
for args in "--version" "--help" "ref Gen 1:1" "sets" "notes Gen 1:1" "serve --help"; do
  # shellcheck disable=SC2086  # the words of args are the command line
  heavyLoaded=$(loaded "$vellix" $args | grep -E "$heavy" || true)
  [ -z "$heavyLoaded" ] || fail "vellix $args loads $(tr '\n' ' ' <<<"$heavyLoaded")"
done

# --text with a text no one installed: both modules load, and the command stops before it
# opens the notes, so the home stays without a configuration.
home=$(mktemp -d "$scratch/text-XXXXXX")
status=0
err=$(timeout 30 env -i HOME="$home" PATH=/usr/bin:/bin LD_DEBUG=files "$vellix" serve \
  --text NoSuchText 2>&1 >/dev/null) || status=$?
[ "$status" -eq 3 ] || fail "vellix serve --text NoSuchText exited $status, not 3"
serveLoaded=$(objects <<<"$err")
for object in libvellix_serve.so libcpp-httplib; do
  grep -q "^$object" <<<"$serveLoaded" || fail "vellix serve does not load $object"
done
if [ "$bibletext" = ON ]; then
  expected='no Bible text module "NoSuchText" is installed'
  for object in libvellix_bibletext.so libsword; do
    grep -q "^$object" <<<"$serveLoaded" || fail "vellix serve --text does not load $object"
  done
else
  expected="this vellix was built without the Bible-text library"
fi
grep -qF "vellix serve: $expected" <<<"$err" || fail "vellix serve --text NoSuchText: no '$expected'"
[ ! -e "$home/.config" ] || fail "vellix serve --text NoSuchText made a configuration"

# vellix serve itself, until SIGTERM.
output=$scratch/serve.out
mkdir "$scratch/serve-home"
env -i HOME="$scratch/serve-home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$vellix" serve --port 0 \
  >"$output" 2>"$scratch/serve.err" &
server=$!
for _ in $(seq 200); do
  grep -q "open http://127.0.0.1:" "$output" && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if grep -q "open http://127.0.0.1:" "$output"; then
  kill -TERM "$server"
  status=0
  wait "$server" || status=$?
  [ "$status" -eq 0 ] || fail "vellix serve exited $status on SIGTERM"
  grep -q "vellix serve: stopped" "$output" || fail "vellix serve did not say it stopped"
else
  fail "vellix serve printed no address: $(cat "$scratch/serve.err")"
  kill -KILL "$server" 2>/dev/null || true
  wait "$server" || true
fi
server=

# A copy of vellix and the library, with a module folder each case fills as it needs.
copy=$scratch/copy
mkdir -p "$copy/bin" "$copy/$modules"
cp "$vellix" "$copy/bin/"
ldd "$vellix" | awk '$1 ~ /^libvellix(db|ui)\./ {print $3}' |
  while read -r library; do cp "$library" "$copy/$modules/.."; done
copied=$copy/bin/vellix
moduleFolder=$(cd "$copy/$modules" && pwd)
# expect_refusal CASE ARGS...: the command exits 3 and names the file it could not load; every
# other command still works.
expect_refusal() {
  local case=$1 file=$2 why=$3
  shift 3
  local status=0 err
  err=$(run "$copied" "$@" 2>&1 >/dev/null) || status=$?
  [ "$status" -eq 3 ] || fail "$case: vellix $* exited $status, not 3"
  grep -qF "vellix serve: cannot load the module $moduleFolder/$file: $why" <<<"$err" ||
    fail "$case: vellix $* said '$err', not that it cannot load $file: $why"
  run "$copied" ref "Gen 1:1" >/dev/null || fail "$case: vellix ref fails"
}
expect_refusal "no module" libvellix_serve.so "cannot open shared object file" serve
echo "not a shared object" >"$moduleFolder/libvellix_serve.so"
expect_refusal "not a shared object" libvellix_serve.so "file too short" serve
cp "$(ldd "$vellix" | awk '$1 ~ /^libvellixui\./ {print $3}')" "$moduleFolder/libvellix_serve.so"
expect_refusal "no entry" libvellix_serve.so "undefined symbol: VellixModuleBuild" serve
cp "$staleModule" "$moduleFolder/libvellix_serve.so"
expect_refusal "another build" libvellix_serve.so "it comes from vellix 0.0.0, not from this" serve
if [ "$bibletext" = ON ]; then
  cp "$prefix/$modules/libvellix_serve.so" "$moduleFolder/"
  expect_refusal "no Bible-text module" libvellix_bibletext.so "cannot open shared object file" \
    serve --text engKJV2006eb
fi

[ "$failures" -eq 0 ]
