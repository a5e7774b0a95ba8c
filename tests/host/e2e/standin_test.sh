#!/usr/bin/env bash
# gammahost filter and preview against stand-ins for ffmpeg and ffprobe
# (tests/host/e2e/fake_ffmpeg.cpp), natively and, for the Windows build, under
# Wine: spawning, quoting of paths with spaces and non-ASCII letters, pipes
# both ways, exit codes, and children that fail or end early.
#   standin_test.sh GAMMAHOST MODULE STANDIN_DIR [RUNNER...]
set -u
. "$(dirname "$0")/e2e_lib.sh"
host=$1 M=$(realpath -- "$2") tools=$(realpath -- "$3")
shift 3
e2e_setup "$host" "$@"

# A stand-in clip: "fakeclip W H PIXFMT RATE" and FRAMES random frames.
fake_clip() {  # FILE W H PIXFMT FRAMES
  local cw=$((($2 + 1) / 2)) ch=$(($3))
  case $4 in yuv420p) ch=$((($3 + 1) / 2)) ;; yuv444p) cw=$2 ;; esac
  printf 'fakeclip %d %d %s 25/1\n' "$2" "$3" "$4" > "$1"
  head -c $((($2 * $3 + 2 * cw * ch) * $5)) /dev/urandom >> "$1"
}
# The frames of a stand-in clip, one byte a line.
clip_bytes() { tail -c +$(($(head -1 "$1" | wc -c) + 1)) "$1" | od -An -v -tu1 -w1; }
# OUT holds IN's frames with each luma byte mapped through TABLE (lines
# "input output") and each chroma byte as it was.
mapped() {  # IN OUT W H FRAME_BYTES TABLE
  [ "$(head -1 "$1")" = "$(head -1 "$2")" ] || return 1
  clip_bytes "$1" > in.bytes && clip_bytes "$2" > out.bytes &&
    [ "$(wc -l < in.bytes)" -eq "$(wc -l < out.bytes)" ] &&
    paste in.bytes out.bytes | awk -v T="$6" -v L=$(($3 * $4)) -v F="$5" '
      BEGIN { while ((getline l < T) > 0) { split(l, a, " "); m[a[1]] = a[2] } }
      { i = (NR - 1) % F; want = i < L ? m[$1 + 0] : $1 + 0; if ($2 + 0 != want) bad++ }
      END { exit bad > 0 }'
}

dir="clip folder" accents="dossier é ü"
mkdir -p "$dir" "$accents" empty
fake_clip "$dir/in clip.fake" 6 4 yuv420p 3
fake_clip odd.fake 5 3 yuv422p 2
fake_clip four.fake 4 2 yuv444p 4
cp "$dir/in clip.fake" "$accents/clé.fake"
gh table "$M" --set Gamma=2.2 --set BlackLevel=16 > curve.txt
export FAKE_FF_LOG=$PWD/calls.log

row "filter: frames through both pipes, paths with spaces" 0 '' \
  'rm -f calls.log && gh filter "$M" "$dir/in clip.fake" "$dir/out clip.mkv" --ffmpeg "$tools" --quiet --set Gamma=2.2 --set BlackLevel=16' \
  'mapped "$dir/in clip.fake" "$dir/out clip.mkv" 6 4 36 curve.txt &&
   [ "$(grep -cxF "file:$dir/in clip.fake" calls.log)" -eq 3 ] && grep -qxF pipe:0 calls.log &&
   grep -qxF pipe:1 calls.log && [ -z "$(ls -a "$dir" | grep gammahost-)" ]'
row "filter: paths with accents" 0 '' \
  'rm -f calls.log && gh filter "$M" "$accents/clé.fake" "$accents/sortie é.mkv" --ffmpeg "$tools" --quiet --set Gamma=2.2 --set BlackLevel=16' \
  'mapped "$accents/clé.fake" "$accents/sortie é.mkv" 6 4 36 curve.txt &&
   [ "$(grep -cxF "file:$accents/clé.fake" calls.log)" -eq 3 ]'
row "filter: an odd width mapped to the last column" 0 '' \
  'gh filter "$M" odd.fake odd-out.nut --ffmpeg "$tools" --quiet --set Gamma=2.2 --set BlackLevel=16' \
  'mapped odd.fake odd-out.nut 5 3 33 curve.txt'
row "filter: 4:4:4 frames" 0 '' \
  'gh filter "$M" four.fake four-out.nut --ffmpeg "$tools" --quiet --set Gamma=2.2 --set BlackLevel=16' \
  'mapped four.fake four-out.nut 4 2 24 curve.txt'
row "preview: the frame at --at before and after" 0 '' \
  'gh preview "$M" four.fake --at 0.08 --output "$dir/pre view.png" --ffmpeg "$tools" --quiet --set Gamma=2.2 --set BlackLevel=16' \
  'clip_bytes four.fake | sed -n "49,72p" > at.bytes &&
   od -An -v -tu1 -w1 "$dir/pre view.png" > png.bytes && [ "$(wc -l < png.bytes)" -eq 48 ] &&
   head -24 png.bytes | cmp -s - at.bytes &&
   { printf "fakeclip 4 2 yuv444p 25/1\n"; head -c 24 "$dir/pre view.png"; } > before.fake &&
   { printf "fakeclip 4 2 yuv444p 25/1\n"; tail -c 24 "$dir/pre view.png"; } > after.fake &&
   mapped before.fake after.fake 4 2 24 curve.txt'
row "a decoder that fails: its message, exit 1, nothing written" 1 'fake: decoder broke' \
  'FAKE_FFMPEG_FAIL=decode gh filter "$M" four.fake failed.nut --ffmpeg "$tools"' \
  'grep -q "ffmpeg failed (exit code 1) decoding four.fake" stderr.txt && [ ! -e failed.nut ] &&
   [ -z "$(ls -a | grep gammahost-)" ]'
row "a decoder that dies inside a frame" 1 'ffmpeg failed (exit code 3) decoding four.fake' \
  'FAKE_FFMPEG_FAIL=die gh filter "$M" four.fake died.nut --ffmpeg "$tools"' '[ ! -e died.nut ]'
row "a decoder whose stream is damaged: what is wrong, exit 1, nothing written" 1 \
  "the decoder's NUT stream is damaged at byte" \
  'FAKE_FFMPEG_FAIL=garble gh filter "$M" four.fake garbled.nut --ffmpeg "$tools"' \
  'grep -q "a frame header.s checksum does not match decoding four.fake" stderr.txt && [ ! -e garbled.nut ] &&
   [ -z "$(ls -a | grep gammahost-)" ]'
row "an encoder that fails: its message, exit 1, nothing written" 1 'fake: encoder broke' \
  'FAKE_FFMPEG_FAIL=encode gh filter "$M" four.fake broke.nut --ffmpeg "$tools"' \
  'grep -q "ffmpeg failed (exit code 1) writing broke.nut" stderr.txt && [ ! -e broke.nut ] &&
   [ -z "$(ls -a | grep gammahost-)" ]'
# Ctrl+C while the decoder waits for the rest of its input (half a clip in
# a pipe): gammahost ends its children, which do not see the interrupt
# themselves here, and unwinds. A run that still waits 20 s on is killed.
row "Ctrl+C during filter: children ended, the old file kept, nothing beside it" 1 'interrupted' \
  'echo old > cut.nut && mkfifo half.fifo &&
   { env --default-signal=INT "${e2e_runner[@]}" "$e2e_host" filter "$M" half.fifo cut.nut --ffmpeg "$tools" & pid=$!
     cat four.fake > half.fifo; exec 3> half.fifo; head -c 20 four.fake >&3; sleep 0.5
     kill -INT $pid; timeout 20 tail -s 0.1 --pid=$pid -f /dev/null || kill -KILL $pid; wait $pid; rc=$?
     (trap "" PIPE; printf x >&3) 2> /dev/null || : > decoder-ended; exit $rc; }' \
  '[ -e decoder-ended ] && [ "$(cat cut.nut)" = old ] && [ -z "$(ls -a | grep gammahost-)" ]'
row "ffprobe's reason for a missing clip" 1 'cannot read missing.fake: No such file or directory' \
  'gh filter "$M" missing.fake x.nut --ffmpeg "$tools"'
row "no ffmpeg in the folder given" 1 'no ffmpeg' 'gh filter "$M" four.fake x.nut --ffmpeg empty'

e2e_finish
