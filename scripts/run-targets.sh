#!/usr/bin/env bash
# Runs make targets at once, each into LOGDIR/TARGET.log, and shows each log
# whole, in the order given, once its target ends; fails if any failed.
#   run-targets.sh LOGDIR TARGET...
set -u
logs=$1
shift
mkdir -p "$logs"
declare -A pid
start=$SECONDS
for t in "$@"; do
  make --no-print-directory "$t" > "$logs/$t.log" 2>&1 &
  pid[$t]=$!
done
# Ctrl+C or a CI timeout stops every run, not only this script.
trap 'trap - INT TERM; kill 0' INT TERM
failed=
for t in "$@"; do
  wait "${pid[$t]}"
  rc=$?
  cat "$logs/$t.log"
  echo "== $t: $([ $rc -eq 0 ] && echo passed || echo "FAILED (exit $rc)") after $((SECONDS - start)) s =="
  [ $rc -eq 0 ] || failed="$failed $t"
done
[ -z "$failed" ] || { echo "== failed:$failed =="; exit 1; }
