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

# The beats that stalled stand-ins append to FILE ($FAKE_FFMPEG_STALL):
# stalled waits up to 10 s for the decoder's first; beats_stopped sees none
# added in half a second, half a second after the run has ended.
stalled() { for _ in $(seq 100); do grep -q '^decode' "$1" 2> /dev/null && return 0; sleep 0.1; done; return 1; }
beats_stopped() {
  sleep 0.5
  local before
  before=$(wc -c < "$1") && sleep 0.5 && [ "$(wc -c < "$1")" -eq "$before" ]
}
# Natively, none of the processes whose ids are in the beats still runs
# (one that has ended may wait a moment for the system to collect it).
none_running() {
  on_wine || ! ps -o stat= -p "$(awk '{ print $2 }' "$1" | sort -u | paste -sd,)" | grep -qv '^Z'
}

dir="clip folder" accents="dossier é ü"
mkdir -p "$dir" "$accents" empty
fake_clip "$dir/in clip.fake" 6 4 yuv420p 3
fake_clip odd.fake 5 3 yuv422p 2
fake_clip four.fake 4 2 yuv444p 4
cp "$dir/in clip.fake" "$accents/clé.fake"
gh table "$M" --set Gamma=2.2 --set BlackLevel=16 > curve.txt
export FAKE_FF_LOG=$PWD/calls.log

# A video track whose frames ffprobe cannot read states no pixel format.
printf 'fakeclip 6 4 unknown 25/1\n' > noformat.fake
while read -r name command; do
  row "$name: a video stream without a readable frame" 1 \
    'noformat.fake: its video stream holds no frame that ffprobe can read' "$command"' --ffmpeg "$tools"'
done << 'CASES'
filter  gh filter "$M" noformat.fake noformat.mkv
preview gh preview "$M" noformat.fake --output noformat.png
levels  gh levels noformat.fake
CASES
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
row "preview: a frame in another layout than the clip's format is refused, not misread" 1 \
  'ffmpeg ended inside a frame decoding four.fake: 1 of 24 bytes' \
  'FAKE_FFMPEG_FAIL=grow gh preview "$M" four.fake --at 0.08 --output grown.png --ffmpeg "$tools" --quiet' \
  '[ ! -e grown.png ]'
# A table from key points: the module loads it from a private folder that
# stays current for the run, so every relative name is made absolute first.
gh table "$M" --points "0/0 64/80 192/230 255/255" > points.txt
gh table "$M" --points "0/0 64/80 192/230 255/255" --interp natural > natural.txt
row "filter --points: relative INPUT, OUTPUT and --ffmpeg, from a folder with a space" 0 \
  'the table: key points 0/0 64/80 192/230 255/255, pchip' \
  '(cd "$dir" && gh filter "$M" "in clip.fake" "points out.nut" --points "0/0,64/80,192/230,255/255" \
     --ffmpeg "$(realpath --relative-to=. "$tools")")' \
  'mapped "$dir/in clip.fake" "$dir/points out.nut" 6 4 36 points.txt && [ -z "$(ls -a "$dir" | grep gammahost-)" ]'
row "preview --points --interp natural: the after half through that table" 0 '' \
  'gh preview "$M" four.fake --at 0.08 --output tp.png --ffmpeg "$tools" --quiet --points "0/0 64/80 192/230 255/255" --interp natural' \
  '{ printf "fakeclip 4 2 yuv444p 25/1\n"; head -c 24 tp.png; } > tp-before.fake &&
   { printf "fakeclip 4 2 yuv444p 25/1\n"; tail -c 24 tp.png; } > tp-after.fake &&
   mapped tp-before.fake tp-after.fake 4 2 24 natural.txt'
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
# A crash is said as one, with the child's first lines.
crash=$(on_wine && echo exception 0xC0000005 || echo signal 11)
row "an ffprobe that crashes: said as a crash, with its first lines" 1 \
  "ffprobe crashed ($crash) reading four.fake:" \
  'FAKE_FFPROBE_FAIL=crash gh filter "$M" four.fake crashed.nut --ffmpeg "$tools"' \
  'grep -qF "  fake ffprobe: about to crash" stderr.txt && grep -qF "  fake ffprobe: second line" stderr.txt &&
   [ ! -e crashed.nut ]'
row "a decoder that crashes: said as a crash, nothing written" 1 \
  "ffmpeg crashed ($crash) decoding four.fake:" \
  'FAKE_FFMPEG_FAIL=crash gh filter "$M" four.fake crashed.nut --ffmpeg "$tools"' \
  'grep -qF "  fake: first words" stderr.txt && [ ! -e crashed.nut ] && [ -z "$(ls -a | grep gammahost-)" ]'
row "an encoder that fails: its message, exit 1, nothing written" 1 'fake: encoder broke' \
  'FAKE_FFMPEG_FAIL=encode gh filter "$M" four.fake broke.nut --ffmpeg "$tools"' \
  'grep -q "ffmpeg failed (exit code 1) writing broke.nut" stderr.txt && [ ! -e broke.nut ] &&
   [ -z "$(ls -a | grep gammahost-)" ]'
# ffmpeg exits 0 after a write that failed: the file it left is checked
# before it replaces anything.
row "an encoder that says the disk is full and exits 0: exit 1, the old file kept whole" 1 \
  'ffmpeg could not write full.nut: Error writing trailer of full.nut: No space left on device; full.nut is left as it was' \
  'echo old > full.nut && FAKE_FFMPEG_FAIL=trailer gh filter "$M" four.fake full.nut -y --ffmpeg "$tools"' \
  '[ "$(cat full.nut)" = old ] && [ -z "$(ls -a | grep gammahost-)" ] && err_line_count 1'
row "an encoder that leaves out a frame and says nothing: exit 1, the old file kept whole" 1 \
  'short.nut as written holds 3 video packets for the 4 frames sent; short.nut is left as it was' \
  'echo old > short.nut && FAKE_FFMPEG_FAIL=short gh filter "$M" four.fake short.nut -y --ffmpeg "$tools"' \
  '[ "$(cat short.nut)" = old ] && [ -z "$(ls -a | grep gammahost-)" ]'
# Repeats that ffmpeg folds into one line count as the messages they are.
row "decode errors in a run that goes on: their count and first messages, under --quiet too" 0 \
  'warning: ffmpeg reported 4 errors decoding four.fake, the first ' \
  'FAKE_FFMPEG_FAIL=errors gh filter "$M" four.fake errors.nut --ffmpeg "$tools" --quiet --set Gamma=2.2 --set BlackLevel=16' \
  'grep -q "^  \[h264\] error while decoding MB 2 1, bytestream -7" stderr.txt &&
   grep -q "^  \[h264\] concealing 12 DC, 12 AC, 12 MV errors" stderr.txt && err_line_count 3 &&
   mapped four.fake errors.nut 4 2 24 curve.txt'
row "decode errors with --strict: exit 1, the old file kept whole" 1 \
  '--strict: ffmpeg reported errors decoding four.fake; strict.nut is left as it was' \
  'echo old > strict.nut && FAKE_FFMPEG_FAIL=errors gh filter "$M" four.fake strict.nut -y --ffmpeg "$tools" --strict' \
  'grep -q "warning: ffmpeg reported 4 errors" stderr.txt && [ "$(cat strict.nut)" = old ] &&
   [ -z "$(ls -a | grep gammahost-)" ]'
# Ctrl+C while the decoder stalls after its first frame: gammahost ends its
# children, which do not see the interrupt themselves here, unwinds and
# ends by the signal (130 in a shell; under Wine the Ctrl+C status). A run
# that still waits 2 s on is killed.
row "Ctrl+C during filter: children ended, the old file kept, nothing beside it" "$(on_wine && echo 58 || echo 130)" \
  'gammahost: interrupted; cut.nut left as it was' \
  'echo old > cut.nut &&
   { env --default-signal=INT FAKE_FFMPEG_STALL="$PWD/cut.beats" "${e2e_runner[@]}" "$e2e_host" filter "$M" four.fake cut.nut -y --ffmpeg "$tools" & pid=$!
     stalled cut.beats && kill -INT $pid; timeout 2 tail -s 0.1 --pid=$pid -f /dev/null || kill -KILL $pid; wait $pid; }' \
  'beats_stopped cut.beats && [ "$(cat cut.nut)" = old ] && [ -z "$(ls -a | grep gammahost-)" ]'
# The decoder stopped (SIGSTOP) while gammahost waits for its next frame,
# then SIGTERM: the run still ends within a second, as SIGKILL ends a
# stopped process too, and leaves nothing beside OUTPUT.
row --native "SIGTERM with the decoder stopped: the run ends within a second, nothing left" 143 'interrupted; stopped/out.nut left as it was' \
  'mkdir -p stopped && echo old > stopped/out.nut &&
   { FAKE_FFMPEG_STALL="$PWD/stopped/beats" "$e2e_host" filter "$M" four.fake stopped/out.nut -y --ffmpeg "$tools" & pid=$!
     stalled stopped/beats && kill -STOP "$(awk "/^decode/ { print \$2; exit }" stopped/beats)" && sleep 0.2
     start=$(date +%s%N); kill -TERM $pid; timeout 5 tail -s 0.05 --pid=$pid -f /dev/null || kill -KILL $pid
     wait $pid; rc=$?; echo $((($(date +%s%N) - start) / 1000000)) > stopped/ms; exit $rc; }' \
  '[ "$(cat stopped/ms)" -lt 1000 ] && none_running stopped/beats && [ "$(cat stopped/out.nut)" = old ] &&
   [ -z "$(ls -a stopped | grep gammahost-)" ]'
# Every signal that ends a process by default is an interrupt: Ctrl+\\
# (SIGQUIT), SIGUSR1, a real-time one; Ctrl+C and Ctrl+\\ even when
# gammahost was started with them ignored, as a script's background job
# is. The children run in a process group of their own, so that a
# terminal's Ctrl+C reaches gammahost alone.
while read -r signal ignored status; do
  ign=$([ "$ignored" = yes ] && echo "--ignore-signal=$signal")
  row --native "$signal${ign:+ (started ignored)} during filter: nothing left, the children in their own group" "$status" \
    'interrupted; sig.nut left as it was' \
    'rm -f sig.beats && echo old > sig.nut &&
     { env $ign FAKE_FFMPEG_STALL="$PWD/sig.beats" "$e2e_host" filter "$M" four.fake sig.nut -y --ffmpeg "$tools" & pid=$!
       stalled sig.beats && child=$(awk "/^decode/ { print \$2; exit }" sig.beats) &&
       [ "$(ps -o pgid= -p "$child")" -ne "$(ps -o pgid= -p $pid)" ] && [ "$(ps -o pgid= -p "$child")" -eq "$child" ] &&
       kill -$signal $pid; timeout 5 tail -s 0.1 --pid=$pid -f /dev/null || kill -KILL $pid; wait $pid; }' \
    'beats_stopped sig.beats && none_running sig.beats && [ "$(cat sig.nut)" = old ] && [ -z "$(ls -a | grep gammahost-)" ]'
done << 'CASES'
INT  yes 130
QUIT no  131
QUIT yes 131
USR1 no  138
RTMIN no 162
CASES
# Windows: Ctrl+C sent as a console sends it (GenerateConsoleCtrlEvent, on
# the console script(1) gives Wine) while the decoder stalls: the old file
# kept, nothing beside it, the Ctrl+C status. (Wine sends no Ctrl+Break
# that way: GenerateConsoleCtrlEvent fails with error 6.)
winpath() { local p=$1; echo "Z:${p//\//\\}"; }
# (Wine delivers no Ctrl+C at all to a process started with it ignored,
# whatever that process then asks for, so that case is left to Windows.)
row --wine "Ctrl+C from the console during filter: said, the old file kept, the Ctrl+C status" 0 '' \
  'rm -f ev.beats && echo old > ev.nut &&
   FAKE_FFMPEG_STALL="$(winpath "$PWD/ev.beats")" script -qec "$(printf "%q " "${e2e_runner[@]}" "$(dirname "$e2e_host")/console_event.exe" c \
     "$(winpath "$PWD/ev.beats")" "$(winpath "$e2e_host")" filter "$M" four.fake ev.nut -y --ffmpeg "$tools")" ev.txt > /dev/null
   [ $? -eq 58 ]' \
  'screen_text ev.txt | grep -qF "gammahost: interrupted; ev.nut left as it was" && [ "$(cat ev.nut)" = old ] &&
   [ -z "$(ls -a | grep gammahost-)" ]'
# A child that dies by a signal gammahost did not send is said as such
# (SIGKILL here, as the system's out-of-memory killer sends it, which no
# sanitizer of the stand-in catches).
row --native "a child killed by another's signal: said as such, the old file kept" 1 \
  'ffmpeg was ended by signal 9 (Killed), which gammahost did not send, decoding four.fake' \
  'rm -f segv.beats && echo old > segv.nut &&
   { FAKE_FFMPEG_STALL="$PWD/segv.beats" "$e2e_host" filter "$M" four.fake segv.nut -y --ffmpeg "$tools" & pid=$!
     stalled segv.beats && kill -KILL "$(awk "/^decode/ { print \$2; exit }" segv.beats)"; wait $pid; }' \
  '[ "$(cat segv.nut)" = old ] && [ -z "$(ls -a | grep gammahost-)" ]'
# SIGKILL, which no handler of ours sees, while the decoder stalls after its
# first frame: the children go with gammahost (a parent-death signal; a job
# closed with it on Windows), so their beats stop, and OUTPUT keeps its old
# content.
row "SIGKILL during filter: no child left running, the old file kept" 137 '*' \
  'mkdir -p killed && echo old > killed/out.nut &&
   { env FAKE_FFMPEG_STALL="$PWD/killed/beats" "${e2e_runner[@]}" "$e2e_host" filter "$M" four.fake killed/out.nut -y --ffmpeg "$tools" --quiet & pid=$!
     stalled killed/beats && kill -KILL $pid; wait $pid; }' \
  'beats_stopped killed/beats && none_running killed/beats && [ "$(cat killed/out.nut)" = old ]'
# A name that is read as it comes, once, is refused before anything opens
# it, as ffprobe, the decoder and the encoder each open INPUT: a FIFO that
# no one writes to would keep them waiting for ever (timeout's 124 here),
# and /dev/stdin would be each one's own (the null device).
mkfifo never.fifo && ln -s /dev/stdin stdin-link.fake
refused() {  # SIDE COMMAND INPUT WHAT
  local args
  case $2 in
    filter) args="\"\$M\" '$3' refused.nut" ;;
    preview) args="\"\$M\" '$3' --output refused.png" ;;
    levels) args="'$3'" ;;
  esac
  row "$1" "$2: $3, $4, refused at once as INPUT" 2 "$2 reads INPUT more than once: $3 is $4, not a file" \
    "timeout 10 \"\${e2e_runner[@]}\" \"\$e2e_host\" $2 $args --ffmpeg \"\$tools\" < four.fake" \
    '[ ! -e refused.nut ] && [ ! -e refused.png ]'
}
refused --native filter never.fifo "a FIFO"
refused --native preview never.fifo "a FIFO"
refused --native levels never.fifo "a FIFO"
refused --native filter /dev/stdin "an open descriptor"
refused --native filter stdin-link.fake "an open descriptor"
refused --wine filter NUL "a device"
# Raw frames are read once: a FIFO is fine for them.
row --native "levels --size: raw frames through a FIFO" 0 '' \
  'mkfifo raw.fifo && { head -c 32 four.fake > raw.fifo & } && timeout 10 "$e2e_host" levels raw.fifo --size 4x2' \
  'out_has "2 of 2 frames of 4x2"'
row "ffprobe's reason for a missing clip" 1 'cannot read missing.fake: No such file or directory' \
  'gh filter "$M" missing.fake x.nut --ffmpeg "$tools"'
row "no ffmpeg in the folder given" 1 'no ffmpeg' 'gh filter "$M" four.fake x.nut --ffmpeg empty'
# Sizes ffprobe may report that no frame buffer could hold, or no int.
printf 'fakeclip 30000 30000 yuv420p 25/1\n' > big.fake
printf 'fakeclip 2147483647 3 yuv420p 25/1\n' > wide.fake
while read -r command clip size output; do
  row "$command: frames of $size are too large, said with their size" 1 \
    "$clip: its frames are $size" \
    'gh '"$command"' "$M" '"$clip $output"' --ffmpeg "$tools"' '[ ! -e too-big.mp4 ] && [ ! -e big.png ]'
done << 'CASES'
filter big.fake 30000x30000 too-big.mp4
filter wide.fake 2147483647x3 too-big.mp4
preview wide.fake 2147483647x3 --output big.png
CASES
row "levels: frames too large, said with their size" 1 'wide.fake: its frames are 2147483647x3' \
  'gh levels wide.fake --ffmpeg "$tools"'

e2e_finish
