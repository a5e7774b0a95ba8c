# Table-driven end-to-end cases for gammahost, sourced by a test script:
#
#   . "$(dirname "$0")/e2e_lib.sh"
#   e2e_setup GAMMAHOST [RUNNER...]     work in a fresh directory; gh runs the host
#   row [--native|--wine] NAME EXIT STDERR COMMAND [CHECK]
#   e2e_finish                          the summary; fails if any row failed
#
# Each row evaluates COMMAND (a shell string, in a subshell so that a cd or
# an exit stays in the row; gh is the host, put behind RUNNER, for example
# the Wine wrapper) with standard input from /dev/null
# unless it redirects it, standard output in stdout.txt and standard error in
# stderr.txt, all in the one work directory the rows share. It passes when
# the exit status is EXIT, standard error is empty for STDERR '' or contains
# STDERR as a fixed string (any standard error for '*'), and CHECK, a shell
# string, succeeds. --native and --wine rows run only on that side.
# E2E_ONLY=REGEX runs only the rows whose name matches; E2E_SECTION=NAME
# only the rows after `section NAME` and before the next section.

e2e_passed=0 e2e_failed=0 e2e_skipped=0 e2e_section= e2e_sections=

e2e_setup() {
  e2e_host=$(realpath -- "$1")
  shift
  e2e_runner=("$@")
  e2e_work=$(mktemp -d)
  trap 'rm -rf "$e2e_work"' EXIT
  cd "$e2e_work" || exit 1
}

# True when the host runs behind a runner (under Wine).
on_wine() { [ "${#e2e_runner[@]}" -gt 0 ]; }

gh() { "${e2e_runner[@]}" "$e2e_host" "$@"; }

section() {
  e2e_section=$1
  e2e_sections="$e2e_sections $1"
}

row() {
  local only=
  case $1 in --native | --wine) only=$1; shift ;; esac
  local name=$1 want=$2 text=$3 command=$4 check=${5:-true}
  if [ -n "${E2E_ONLY:-}" ] && ! [[ $name =~ $E2E_ONLY ]]; then return 0; fi
  if [ -n "${E2E_SECTION:-}" ] && [ "$E2E_SECTION" != "$e2e_section" ]; then return 0; fi
  if { [ "$only" = --native ] && on_wine; } || { [ "$only" = --wine ] && ! on_wine; }; then
    e2e_skipped=$((e2e_skipped + 1))
    return 0
  fi
  : > check.txt
  (eval "$command") > stdout.txt 2> stderr.txt < /dev/null
  local rc=$? why=
  if [ "$rc" -ne "$want" ]; then
    why="exit $rc, expected $want"
  elif [ -z "$text" ] && [ -s stderr.txt ]; then
    why="standard error not empty"
  elif [ -n "$text" ] && [ "$text" != "*" ] && ! grep -qF -- "$text" stderr.txt; then
    why="standard error lacks: $text"
  elif ! (eval "$check") > check.txt 2>&1; then
    why="check failed: $check"
  fi
  if [ -z "$why" ]; then
    e2e_passed=$((e2e_passed + 1))
    echo "ok    $name"
    return 0
  fi
  e2e_failed=$((e2e_failed + 1))
  echo "FAIL  $name: $why"
  echo "      command: $command"
  sed 's/^/      stderr: /' stderr.txt | head -5
  sed 's/^/      check: /' check.txt | head -5
}

e2e_finish() {
  echo "$e2e_passed passed, $e2e_failed failed, $e2e_skipped skipped on this side"
  # A misspelt section would otherwise pass with no rows.
  if [ -n "${E2E_SECTION:-}" ] && ! [[ " $e2e_sections " == *" $E2E_SECTION "* ]]; then
    echo "no section '$E2E_SECTION'; there are:$e2e_sections"
    return 1
  fi
  [ "$e2e_failed" -eq 0 ]
}

# --- checks -----------------------------------------------------------------
out_line() { grep -qxF -- "$1" stdout.txt; }  # a whole line of standard output
out_has() { grep -qF -- "$1" stdout.txt; }    # text anywhere in standard output
err_line_count() { [ "$(wc -l < stderr.txt)" -eq "$1" ]; }
out_lines() { [ "$(wc -l < stdout.txt)" -eq "$1" ]; }
size_is() { [ "$(stat -c %s "$1")" -eq "$2" ]; }
same() { cmp -s "$1" "$2"; }
# Runs gammahost with a terminal (a console under Wine) for its standard
# streams, the screen going to FILE; returns gammahost's exit status.
on_tty() {
  local file=$1
  shift
  script -qec "$(printf '%q ' "${e2e_runner[@]}" "$e2e_host" "$@")" "$file" > /dev/null
}
# The text on the screen that on_tty wrote: Wine's console moves the
# cursor right over spaces, and its other control sequences are left out.
screen_text() { perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[A-Za-z]//g' "$1"; }
# Standard output equals what another gammahost call writes.
out_same() { "${e2e_runner[@]}" "$e2e_host" "$@" > expected.txt 2> /dev/null < /dev/null && cmp -s stdout.txt expected.txt; }
