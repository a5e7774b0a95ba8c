#!/bin/sh
# host/ keeps to its layer rules, and the check catches what breaks them:
# an include that runs upward, one of the plug-in's own files, and rules
# that go round in a circle.
#   tests/host/layers_test.sh SOURCE_DIR
set -u
top=$1
check=$top/scripts/check-layers.sh
fail=0
"$check" "$top/host" "$top/host/layers.txt" || fail=1

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'cli system\nmodule system plugin/plugin_info.h\nsystem\n' > "$dir/rules.txt"
printf 'system cli\ncli system\n' > "$dir/circle.txt"
# fixture RULES FILE LINE MESSAGE: the check must fail, saying MESSAGE.
fixture() {
  rm -rf "$dir/host" && mkdir -p "$dir/host/cli" "$dir/host/module" "$dir/host/system"
  echo '#include "host/system/ok.h"' > "$dir/host/cli/ok.cpp"
  mkdir -p "$(dirname "$dir/host/$2")" && echo "$3" > "$dir/host/$2"
  if out=$("$check" "$dir/host" "$dir/$1" 2>&1); then
    echo "FAIL  the check passed $2 with: $3"; fail=1
  elif ! echo "$out" | grep -qF "$4"; then
    echo "FAIL  $2: expected \"$4\", got: $out"; fail=1
  else
    echo "ok    refused: $out"
  fi
}
fixture rules.txt system/up.cpp '#include "host/cli/ok.h"' 'host/cli is not below system'
fixture rules.txt module/tone.cpp '#include "tone/gamma_table.h"' 'module may not include it'
fixture rules.txt system/x.h '  #  include "host/module/y.h"' 'host/module is not below system'
fixture rules.txt render/a.cpp '#include "host/system/ok.h"' 'has no line in'
fixture circle.txt cli/ok.h '' 'reaches itself'
exit $fail
