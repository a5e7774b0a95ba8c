#!/usr/bin/env bash
# End-to-end cases of tables drawn through key points, against the built
# module: every case of the shared interpolation table through
# "gammahost ini --points", then curves files and the command line.
#   key_points_test.sh GAMMAHOST MODULE CASES [RUNNER...]
set -u
. "$(dirname "$0")/e2e_lib.sh"
host=$1 M=$2 cases=$(realpath -- "$3")
shift 3
e2e_setup "$host" "$@"

# gamma.ini's text for 256 values given on one line.
ini_of() { echo "$1" | tr ' ' '\n' | awk '{ printf "%d=%d\r\n", NR - 1, $1 }' | { printf '[Gamma]\r\n'; cat; }; }
# Big-endian 16-bit words, as curves files hold them.
words() { for w in "$@"; do printf "\\x$(printf %02x $((w >> 8)))\\x$(printf %02x $((w & 255)))"; done; }

# --- the shared cases -----------------------------------------------------------
while IFS= read -r line; do
  case $line in '#'* | '') continue ;; esac
  id=${line%% | *} rest=${line#* | }
  interp=${rest%% | *} rest=${rest#* | }
  points=${rest%% | *} result=${rest#* | }
  if [[ $result == error:* ]]; then
    row "case $id" 2 "${result#error: }" 'gh ini "$M" --points "$points" --interp "$interp"'
  else
    ini_of "$result" > "want-$id.ini"
    row "case $id" 0 '' 'gh ini "$M" --points "$points" --interp "$interp"' \
      'same stdout.txt "want-$id.ini"'
  fi
done < "$cases"

# --- the table the module gets ------------------------------------------------------
P="0/0 64/80 192/230 255/255"
mkdir -p stored
row "ini --points written and loaded back by the module" 0 '' \
  'gh ini "$M" --points "$P" --output stored/gamma.ini' \
  '(cd stored && gh table "$M" --set bUseStoredTable=1) > loaded.txt && gh table "$M" --points "$P" > drawn.txt &&
   same loaded.txt drawn.txt && grep -qx "64 80" drawn.txt && grep -qx "192 230" drawn.txt'
row "pchip is the default" 0 '' 'gh table "$M" --points "$P"' 'out_same table "$M" --points "$P" --interp pchip'
row "plot --points marks the points and names them" 0 '' \
  'gh plot "$M" --points "$P" --interp natural --output points.svg' \
  '[ "$(grep -c "<circle" points.svg)" -eq 4 ] && grep -qF "key points 0/0 64/80 192/230 255/255, natural" points.svg &&
   ! grep -q "black 0" points.svg'
# Only the stored table on: drawing a table leaves the user's gamma.ini alone.
row "a gamma.ini in the current directory is neither read nor written" 0 '' \
  'printf "[Gamma]\r\n64=0\r\n" > gamma.ini && gh table "$M" --points "$P"' \
  'grep -qx "64 80" stdout.txt && [ "$(cat gamma.ini)" = "$(printf "[Gamma]\r\n64=0\r\n")" ]'
row --native "a failed check writes nothing" 1 "is not a short ASCII path" \
  'long=$PWD/$(printf "d%.0s" {1..220}) && mkdir -p "$long" && echo keep > kept.ini &&
   TMPDIR=$long gh ini "$M" --points "$P" --output kept.ini -y' \
  '[ "$(cat kept.ini)" = keep ]'

# --- video range ----------------------------------------------------------------------
# --range video: any table's outputs scaled from 0..255 into 16..235, to the
# nearest level, and loaded through the module's stored-table path.
into_video() { awk '{ printf "%d %d\n", $1, 16 + int(($2 * 219 + 127) / 255) }' "$1"; }
for source in '--set Gamma=1.6 --set BlackLevel=16' '--points "0/0 64/80 255/255"' '--set bUseStoredTable=1'; do
  row "--range video: $source, scaled into 16..235" 0 '' \
    "(cd stored && gh table \"\$M\" $source --quiet > ../full.txt && gh table \"\$M\" $source --range video --quiet)" \
    'into_video full.txt > want.txt && same stdout.txt want.txt && [ "$(sed -n "1p;256p" stdout.txt | tr "\n" " ")" = "0 16 255 235 " ]'
done
row "--range video: ini writes the scaled table, which the module loads back" 0 '' \
  'mkdir -p video && gh ini "$M" --set Gamma=1.6 --range video --output video/gamma.ini' \
  '(cd video && gh table "$M" --set bUseStoredTable=1) > loaded.txt && gh table "$M" --set Gamma=1.6 --range video > drawn.txt &&
   same loaded.txt drawn.txt'
row "--range video: plot says so" 0 '' \
  'gh plot "$M" --set Gamma=1.6 --range video --output video.svg && gh plot "$M" --points "$P" --range video --output vpoints.svg' \
  'grep -qF "Gamma=1.600 BlackLevel=0 WhiteLevel=255, into 16..235" video.svg && grep -qF "255/255, pchip, into 16..235" vpoints.svg'
row "--range: full or video, or ffmpeg's pc or tv" 2 'bad --range "limited": expected full or video (pc or tv)' \
  'gh table "$M" --range limited'
row "--range TV and Video, in any case, are the video range" 0 '' \
  'gh table "$M" --set Gamma=1.6 --range TV > tv.txt && gh table "$M" --set Gamma=1.6 --range Video' \
  'out_same table "$M" --set Gamma=1.6 --range video && same tv.txt stdout.txt'
row "--range full is the table as drawn" 0 '' 'gh table "$M" --set Gamma=1.6 --range full' \
  'out_same table "$M" --set Gamma=1.6'

# --- curves files ------------------------------------------------------------------------
# Version 4, three curves; the composite one (0/0 64/80 192/230 255/255 as
# output, input pairs) applies, the red and green ones are never read.
words 4 3 4 0 0 80 64 230 192 255 255 2 255 0 0 255 2 0 0 10 10 > lift.acv
words 4 1 1 0 0 > one-point.acv
words 4 2 2 0 0 255 255 3 0 0 > cut.acv
row "--acv: the composite curve, as --points gives it with natural" 0 '' \
  'gh table "$M" --acv lift.acv' 'out_same table "$M" --points "$P" --interp natural'
cp "$(dirname "$0")/../../../examples/soft-contrast.acv" shipped.acv
row "the curves file that ships is the gentle S the guide names" 0 '' \
  'gh table "$M" --acv shipped.acv' 'out_same table "$M" --points "0/0 64/52 128/128 192/206 255/255" --interp natural'
row "--acv's natural is no pchip" 0 '' \
  'gh table "$M" --acv lift.acv > acv.txt && gh table "$M" --points "$P" > pchip.txt' '! cmp -s acv.txt pchip.txt'
row "--acv with --interp" 0 '' \
  'gh ini "$M" --acv lift.acv --interp linear' 'out_same ini "$M" --points "$P" --interp linear'
row "plot --acv names the file" 0 '' \
  'gh plot "$M" --acv lift.acv --output acv.svg' 'grep -qF "key points lift.acv: 0/0 64/80" acv.svg'
row "curves file with a one-point curve" 1 "curves file one-point.acv: the composite curve (1 of 1) has 1 point" \
  'gh ini "$M" --acv one-point.acv --output none.ini' '[ ! -e none.ini ]'
row "curves file cut short in a colour curve, which is never read" 0 '' \
  'gh table "$M" --acv cut.acv' 'out_same table "$M" --points "0/0 255/255"'
row "missing curves file" 1 "cannot read curves file missing.acv" 'gh table "$M" --acv missing.acv'

# --- the command line ---------------------------------------------------------------
row "--points with --set" 2 "the curve settings (--set, --settings) do not apply" \
  'gh table "$M" --points "$P" --set Gamma=2.2'
row "--acv with --settings" 2 "--acv gives the whole table" \
  'gh table "$M" --acv lift.acv --settings host.ini'
row "--points with --acv" 2 "use one" 'gh table "$M" --points "$P" --acv lift.acv'
row "--interp alone" 2 "--interp goes with --points or --acv" 'gh table "$M" --interp linear'
row "unknown interpolation" 2 'bad --interp "cubic": expected pchip, natural or linear' \
  'gh table "$M" --points "$P" --interp cubic'
row "run takes no key points" 2 'run: unexpected argument "--points"' \
  'gh run "$M" --size 8x2 --points "$P"'

e2e_finish
