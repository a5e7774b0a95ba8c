#!/usr/bin/env bash
# End-to-end tests of gammahost against a built module.
#   gammahost_test.sh GAMMAHOST MODULE NO_EXPORT_MODULE BAD_HEADER_MODULE BAD_COUNT_MODULE [RUNNER...]
# RUNNER (for example the Wine wrapper) is put before every gammahost call.
set -u
host=$1 module=$2 noexport=$3 badheader=$4 badcount=$5
shift 5
runner=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

passed=0 failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }
gh() { "${runner[@]}" "$host" "$@"; }
line() { sed -n "$(($2 + 1))p" "$1"; }  # line of the table for input $2

# --- table, decimal scaling, --set order -----------------------------------
gh table "$module" --set BlackLevel=16 > black16.txt
[ "$(wc -l < black16.txt)" -eq 256 ] && [ "$(line black16.txt 128)" = "128 142" ] &&
  [ "$(line black16.txt 17)" = "17 3" ] && pass || fail "table with BlackLevel=16"

gh table "$module" --set Gamma=2.2 > decimal.txt
gh table "$module" --set Gamma=2200 > integer.txt
cmp -s decimal.txt integer.txt && [ "$(line decimal.txt 128)" = "128 186" ] && pass || fail "Gamma=2.2 is 2200"

gh table "$module" --set Gamma=.5 > half.txt
gh table "$module" --set Gamma=500 > fivehundred.txt
cmp -s half.txt fivehundred.txt && pass || fail "Gamma=.5 is 500"

gh info "$module" --set WhiteLevel=100 --set BlackLevel=150 > order1.txt
gh info "$module" --set BlackLevel=150 --set WhiteLevel=100 > order2.txt
grep -A1 'Black Level' order1.txt | grep -q 'current 99,' && grep -A1 'White Level' order1.txt | grep -q 'current 100,' &&
  grep -A1 'Black Level' order2.txt | grep -q 'current 150,' && grep -A1 'White Level' order2.txt | grep -q 'current 151,' &&
  pass || fail "--set applied in the order given"

gh info "$module" > info.txt
grep -q 'current 1.300, initial 1.300, range 0.000 to 3.000' info.txt && grep -q '^filter:  Gamma Filter' info.txt &&
  pass || fail "info shows Gamma as 1.300"

# --- a host's settings file, then --set ----------------------------------
printf '[GammaFilter]\r\nGamma=2200\r\nBlackLevel=16\r\n[Other]\r\nWhiteLevel=3\r\n' > host.ini
gh table "$module" --settings host.ini > fromfile.txt
gh table "$module" --set Gamma=2200 --set BlackLevel=16 > fromset.txt
cmp -s fromfile.txt fromset.txt && pass || fail "--settings reads each row's section and key"
gh table "$module" --settings host.ini --set Gamma=1.3 > override.txt
gh table "$module" --set BlackLevel=16 > expected.txt
cmp -s override.txt expected.txt && pass || fail "--set after --settings"

# --- run: luma mapped, chroma and byte count unchanged ----------------------
head -c $((8 * 2 * 3 * 3)) /dev/urandom > in.raw  # three 8x3 frames
gh run "$module" --size 8x3 --set Gamma=2.2 --set BlackLevel=16 --input in.raw --output out.raw
gh table "$module" --set Gamma=2.2 --set BlackLevel=16 > map.txt
verify_mapped() {
  od -An -v -tu1 -w1 "$1" > bytes-in.txt
  od -An -v -tu1 -w1 "$2" > bytes-out.txt
  [ "$(wc -l < bytes-in.txt)" -eq "$(wc -l < bytes-out.txt)" ] || return 1
  paste bytes-in.txt bytes-out.txt | awk -v T="$3" '
    BEGIN { while ((getline l < T) > 0) { split(l, a, " "); m[a[1]] = a[2] } }
    { i = NR - 1; want = (i % 4 == 0 || i % 4 == 2) ? m[$1 + 0] : $1 + 0; if ($2 + 0 != want) bad++ }
    END { exit bad > 0 }'
}
verify_mapped in.raw out.raw map.txt && pass || fail "run maps luma through the table and keeps chroma"

gh run "$module" --size 8x3 --set Gamma=2.2 < in.raw > piped.raw
gh run "$module" --size 8x3 --set Gamma=2.2 --input in.raw --output file.raw
cmp -s piped.raw file.raw && pass || fail "run through standard input and output"

gh run "$module" --size 8x3 --set Gamma=2.2 --set UseGammaFilter=0 --input in.raw --output off.raw
cmp -s in.raw off.raw && pass || fail "frames pass untouched while the filter is off"

gh run "$module" --size 8x3 --frames 2 --input in.raw --output two.raw
[ "$(stat -c %s two.raw)" -eq $((8 * 2 * 3 * 2)) ] && pass || fail "--frames 2"

# --- ini round trip --------------------------------------------------------
mkdir -p stored
gh ini "$module" --set Gamma=2.2 --set BlackLevel=16 --set WhiteLevel=235 --output stored/gamma.ini
gh table "$module" --set Gamma=2.2 --set BlackLevel=16 --set WhiteLevel=235 > curve.txt
(cd stored && gh table "$module" --set bUseStoredTable=1) > loaded.txt
cmp -s curve.txt loaded.txt && pass || fail "ini written and loaded back gives the same mapping"

gh plot "$module" --set BlackLevel=16 --output curve.svg
grep -q '<polyline' curve.svg && grep -q 'BlackLevel=16' curve.svg && pass || fail "plot writes an SVG"

# --- bad input: message and exit code ----------------------------------------
expect_error() {  # CODE TEXT ARGS...
  local code=$1 text=$2
  shift 2
  gh "$@" > stdout.txt 2> stderr.txt < /dev/null
  local rc=$?
  if [ "$rc" -eq "$code" ] && grep -qF -- "$text" stderr.txt; then pass; else
    fail "gammahost $* gave $rc and: $(cat stderr.txt)"
  fi
}
expect_error 3 "cannot load module" table ./missing-module
expect_error 3 "does not export GetFilterPluginInfo" table "$noexport"
expect_error 3 "descriptor header of 80 bytes" table "$badheader"
expect_error 3 "descriptor with 4 settings" table "$badcount"
expect_error 2 'unknown setting "Brightness"' table "$module" --set Brightness=3
expect_error 2 'bad setting value "abc"' table "$module" --set Gamma=abc
expect_error 2 "finer than 1/1000" table "$module" --set Gamma=1.0005
expect_error 2 "finer than 1/1" table "$module" --set BlackLevel=1.5
expect_error 2 "must not be zero" run "$module" --size 0x4
expect_error 2 "even width" run "$module" --size 3x2
expect_error 2 "too large" run "$module" --size 20000x2
expect_error 2 "--size WxH is required" run "$module"
expect_error 2 "unknown command" frobnicate "$module"
expect_error 1 "cannot read settings file" table "$module" --settings missing.ini

head -c $((32 * 2 + 16)) in.raw > short.raw
expect_error 1 "16 bytes left over" run "$module" --size 8x2 --input short.raw --output short-out.raw
[ "$(stat -c %s short-out.raw)" -eq 64 ] && pass || fail "whole frames before a short one are written"

cp in.raw same.raw
expect_error 2 "output path is the input path" run "$module" --size 8x3 --input same.raw --output same.raw
cmp -s in.raw same.raw && pass || fail "input left intact when output is the input"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
