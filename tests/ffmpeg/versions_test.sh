#!/usr/bin/env bash
# gammahost against the stand-ins for ffmpeg and ffprobe pretending one
# release or another (tests/host/e2e/fake_version.h), natively and, for the
# Windows build, under Wine: ffmpeg is asked for its -version once a run,
# while ffprobe reads the clip, and its command lines are built in that
# release's words; a decoder started beside them in today's words is kept
# only where those are its release's. ffprobe is asked in words that every
# release takes, without a question first.
#   versions_test.sh GAMMAHOST MODULE STANDIN_DIR [RUNNER...]
set -u
. "$(dirname "$0")/../host/e2e/e2e_lib.sh"
host=$1 M=$(realpath -- "$2") tools=$(realpath -- "$3")
shift 3
e2e_setup "$host" "$@"

# A stand-in clip of 4x2 yuv420p frames ("fakeclip W H PIXFMT RATE", then
# the frames), long enough that levels --sample 2 seeks twice.
{ printf 'fakeclip 4 2 yuv420p 25/1\n'; head -c $((12 * 700)) /dev/urandom; } > clip.fake
export FAKE_FF_LOG=$PWD/calls.log
# How many calls in calls.log (one argument a line, each call ended by
# "--") have a line matching each of two patterns.
calls_with() {
  awk -v a="$1" -v b="$2" 'BEGIN { RS = "--\n"; FS = "\n" }
    { x = y = 0; for (i = 1; i <= NF; i++) { x += $i ~ a; y += $i ~ b } if (x && y) n++ }
    END { print n + 0 }' calls.log
}
decodes_with() { [ "$(calls_with '^pipe:1$' "^$1\$")" -eq "$2" ]; }
probes_with() { [ "$(calls_with '^-show_entries$' ":$1")" -eq "$2" ]; }
filtered() { rm -f calls.log && gh filter "$M" clip.fake "$1" --ffmpeg "$tools" --quiet; }

row "5.1: -fps_mode, and the whole side data list" 0 '' 'filtered now.nut' \
  'size_is now.nut "$(stat -c %s clip.fake)" && decodes_with -fps_mode 1 && decodes_with -vsync 0 &&
   probes_with stream_side_data_list: 1'
row "ffmpeg 4.1: -vsync, after the start beside ffprobe is ended; the ffprobe beside it, 5.1, is not asked" 0 '' \
  'FAKE_FFMPEG_VERSION=4.1 filtered old-ffmpeg.nut' \
  'size_is old-ffmpeg.nut "$(stat -c %s clip.fake)" && decodes_with -vsync 1 &&
   decodes_with -fps_mode 1 && probes_with stream_side_data_list: 1 &&
   [ "$(grep -cx -- -version calls.log)" -eq 1 ]'
row "ffprobe 4.1: the whole side data list; the ffmpeg beside it, 5.1, is asked on its own" 0 '' \
  'FAKE_FFPROBE_VERSION=4.1 filtered old-ffprobe.nut' \
  'size_is old-ffprobe.nut "$(stat -c %s clip.fake)" && probes_with stream_side_data_list: 1 &&
   probes_with stream_side_data= 0 && decodes_with -fps_mode 1'
row "both 4.1: preview --at starts in today's words beside ffprobe, then decodes with -vsync" 0 '' \
  'rm -f calls.log && FAKE_FFMPEG_VERSION=4.1 FAKE_FFPROBE_VERSION=4.1 gh preview "$M" clip.fake --at 1 --output p.png -y --ffmpeg "$tools" --quiet' \
  'size_is p.png 24 && decodes_with -fps_mode 1 && decodes_with -vsync 1 &&
   probes_with stream_side_data_list: 1 && [ "$(grep -cx -- -version calls.log)" -eq 1 ]'
row "both 4.1: preview at the middle starts nothing beside ffprobe" 0 '' \
  'rm -f calls.log && FAKE_FFMPEG_VERSION=4.1 FAKE_FFPROBE_VERSION=4.1 gh preview "$M" clip.fake --output p.png -y --ffmpeg "$tools" --quiet' \
  'size_is p.png 24 && decodes_with -fps_mode 0 && decodes_with -vsync 1 &&
   [ "$(grep -cx -- -version calls.log)" -eq 1 ]'
for release in 5.1 4.1; do
  words=-fps_mode tries=1
  [ $release = 4.1 ] && words=-vsync tries=2
  row "ffmpeg $release: levels over the whole clip decodes with $words" 0 '' \
    "rm -f calls.log && FAKE_FFMPEG_VERSION=$release gh levels clip.fake --ffmpeg \"\$tools\"" \
    "out_has '700 of 700 frames of 4x2' && decodes_with $words 1 && [ \$(calls_with '^pipe:1\$' .) -eq $tries ] &&
     [ \"\$(grep -cx -- -version calls.log)\" -eq 1 ]"
done
row "ffmpeg is asked once a run, however often it decodes; ffprobe never" 0 '' \
  'rm -f calls.log && FAKE_FFMPEG_VERSION=4.1 gh levels clip.fake --sample 2 --ffmpeg "$tools"' \
  'out_has "2 frames of 4x2 spread over 28.00 s" && decodes_with -vsync 2 &&
   [ "$(grep -cx -- -version calls.log)" -eq 1 ] && [ "$(calls_with "^-version\$" "ffprobe(\\.exe)?\$")" -eq 0 ]'
row "an ffmpeg that does not answer -version is taken for a current one" 0 '' \
  'FAKE_FFMPEG_VERSION=fail filtered silent.nut' 'decodes_with -fps_mode 1'

e2e_finish
