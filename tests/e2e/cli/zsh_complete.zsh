#!/usr/bin/env zsh
# zsh_complete.zsh FPATH LINE: prints what zsh offers when Tab is pressed after LINE, one
# candidate a line, with compinit loading completions from the folder FPATH. An interactive zsh
# runs in a pseudo-terminal (zpty); its compadd is wrapped to print every candidate it is given
# between two marker lines, and the shell exits once the completion has run.
emulate -L zsh
zmodload zsh/zpty || exit 2
folder=$1 line=$2
zpty vellix_completion zsh -f -i
setup="$(mktemp)"
trap 'rm -f -- $setup' EXIT
cat >$setup <<SETUP
PROMPT=
fpath=(${(q)folder} \$fpath)
autoload -U compinit && compinit -u -D
bindkey '^I' complete-word
vx_marker() { print -r -- '--- vellix completions ---' }
compprefuncs=(vx_marker)
comppostfuncs=(vx_marker exit)
compadd() {
  local -a hits
  if [[ \${@[(I)-[OAD]]} -ne 0 ]]; then builtin compadd "\$@"; return; fi
  builtin compadd -A hits "\$@"
  print -rl -- \$hits
  builtin compadd "\$@"
}
print -r -- 'vellix completion ready'
SETUP
zpty -w vellix_completion "source ${(q)setup}"
integer ready=0
repeat 200; do
  zpty -r -t vellix_completion reply 2>/dev/null || { sleep 0.1; continue; }
  [[ $reply == *'vellix completion ready'* ]] && { ready=1; break; }
done
(( ready )) || { print -u2 'zsh_complete: the shell did not start'; exit 2 }
zpty -w -n vellix_completion "$line"$'\t'
integer inside=0 waits=0
# At most about ten seconds without output, so a completion that never ends fails the test.
while (( waits < 200 )); do
  if ! zpty -r -t vellix_completion reply 2>/dev/null; then
    (( waits++ ))
    sleep 0.05
    continue
  fi
  waits=0
  reply=${reply//$'\r'/}
  reply=${reply%$'\n'}
  if [[ $reply == *'--- vellix completions ---'* ]]; then
    (( inside )) && break
    inside=1
    continue
  fi
  (( inside )) && print -r -- $reply
done
zpty -d vellix_completion
(( inside )) || { print -u2 'zsh_complete: no completion ran'; exit 2 }
