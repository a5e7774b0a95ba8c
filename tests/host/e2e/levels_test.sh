#!/usr/bin/env bash
# End-to-end cases of gammahost levels.
#   levels_test.sh GAMMAHOST MODULE STANDIN_DIR [RUNNER...]
# STANDIN_DIR holds the stand-ins for ffmpeg and ffprobe, which serve both
# sides; the real ffmpeg is tried natively, and under Wine where
# GF_WINDOWS_FFMPEG names a folder of Windows builds of ffmpeg and ffprobe.
set -u
. "$(dirname "$0")/e2e_lib.sh"
host=$1 M=$2 tools=$(realpath -- "$3")
shift 3
e2e_setup "$host" "$@"

# Three 4x1 yuyv422 frames with all luma 50, then 150, then 250; chroma 0,
# which must not count.
frame() { for _ in 1 2 3 4; do printf "\\$(printf %o "$1")\\000"; done; }
{ frame 50; frame 150; frame 250; } > three.raw
head -c 20 three.raw > partial.raw
: > empty.raw

plane() { printf "\\$(printf %03o "$1")%.0s" $(seq "$2"); }  # $2 bytes of $1

# The settings file lines of the report, as a file to paste them into.
pasted() { sed -n '/^settings file lines:$/,$p' stdout.txt | tail -n +2 > pasted.ini; }
set_line() { sed -n 's/^  \(--set .*\)$/\1/p' stdout.txt; }

row "every frame" 0 '' 'gh levels three.raw --size 4x1' \
  'out_line "three.raw: 3 of 3 frames of 4x1, 12 luma samples" && out_line "  minimum   50" &&
   out_line "  median    150" && out_line "  maximum   250" &&
   out_line "outside 16..235: 0 samples below (0.000 %), 4 above (33.333 %)" && ! out_has "video range"'
row "--sample 1 reads the middle frame" 0 '' 'gh levels three.raw --size 4x1 --sample 1' \
  'out_line "three.raw: 1 of 3 frames of 4x1, 4 luma samples" && out_line "  minimum   150" &&
   out_line "  maximum   150" && out_line "video range: nothing below 16 or above 235"'
row "--sample 2 reads the first and the last" 0 '' 'gh levels three.raw --size 4x1 --sample 2' \
  'out_line "  minimum   50" && out_line "  maximum   250" && out_line "  median    150"'
row "--clip moves black and white inwards" 0 '' 'gh levels three.raw --size 4x1 --clip 20' \
  'out_has "black and white at 20 % and 80 %" && out_line "  --set BlackLevel=50 --set WhiteLevel=250 --set Gamma=1.000"'
row "the settings file lines and the --set options are the same settings" 0 '' \
  'gh levels three.raw --size 4x1 --clip 10' \
  'pasted &&
   gh table "$M" --settings pasted.ini > a.txt && eval "gh table \"\$M\" $(set_line)" > b.txt && same a.txt b.txt'
row "the --range video line puts the same black and white at 16 and 235" 0 '' \
  'gh levels three.raw --size 4x1 --clip 10' \
  'eval "gh table \"\$M\" $(sed -n "s/^  \(--range video .*\)$/\1/p" stdout.txt)" > v.txt &&
   grep -qx "50 16" v.txt && grep -qx "250 235" v.txt && grep -qx "150 125" v.txt'
row "--module --plot: histogram before and after, median at mid-grey" 0 '' \
  'gh levels three.raw --size 4x1 --module "$M" --plot histogram.svg' \
  '[ "$(grep -c "<path" histogram.svg)" -eq 2 ] && grep -q "luma histogram of three.raw" histogram.svg &&
   out_has "the median 150 maps to 127"'

# --- clips, through ffmpeg (the Linux one cannot serve the Windows build) -----------
# The clips are the system ffmpeg's on either side.
real=--native
if on_wine && [ -n "${GF_WINDOWS_FFMPEG:-}" ]; then
  real=
  export WINEPATH="Z:${GF_WINDOWS_FFMPEG//\//\\}"
fi
# The same three frames as 4x2 yuv420p, losslessly in FFV1.
if [ -z "$real" ] || ! on_wine; then
  { for y in 50 150 250; do plane "$y" 8; plane 128 4; done; } > three.yuv
  ffmpeg -v error -f rawvideo -pix_fmt yuv420p -s 4x2 -r 10 -i three.yuv -c:v ffv1 three.nut
  # 310 frames whose luma is the frame's number (modulo 256), long enough
  # that --sample seeks.
  ffmpeg -v error -f lavfi -i "color=c=black:s=4x2:r=10:d=31,format=yuv420p,geq=lum=N:cb=128:cr=128" \
    -c:v ffv1 long.nut
  printf 'not a clip' > text.mp4
  # Letterboxed: video-range black above and below a picture whose luma runs
  # from 40 to 200 across it; the bars are 41 % of the frame.
  ffmpeg -v error -f lavfi \
    -i "color=c=black:s=64x54:r=10:d=1,format=yuv420p,geq=lum='if(between(Y,11,42),40+160*X/63,16)':cb=128:cr=128" \
    -c:v ffv1 letterbox.nut
fi
row $real "a clip: every frame's luma" 0 '' 'gh levels three.nut' \
  'out_line "three.nut: 3 of 3 frames of 4x2, 24 luma samples" && out_line "  minimum   50" &&
   out_line "  median    150" && out_line "  maximum   250"'
row $real "a clip: --sample 1 reads the middle frame" 0 '' 'gh levels three.nut --sample 1' \
  'out_line "three.nut: 1 of 3 frames of 4x2, 8 luma samples" && out_line "  minimum   150" &&
   out_line "  maximum   150"'
# 310 frames by ffprobe's packet count: one sample seeks to the middle (the
# first frame from 15.45 s on); three are picked from one run (frames 51,
# 155 and 258, whose luma is 258 - 256).
row $real "a long clip: one sample seeks to its time" 0 '' 'gh levels long.nut --sample 1' \
  'out_has "long.nut: 1 frame of 4x2 spread over 30.90 s" && out_line "  minimum   155" &&
   out_line "  maximum   155"'
row $real "a long clip: three samples from one run" 0 '' 'gh levels long.nut --sample 3' \
  'out_line "long.nut: 3 of 310 frames of 4x2, 24 luma samples" && out_line "  minimum   2" &&
   out_line "  median    51" && out_line "  maximum   155"'
row $real "a letterboxed clip is measured inside its picture" 0 '' 'gh levels letterbox.nut' \
  'out_line "measured inside 64x32 at 0,11; the borders are 41 % of the frame (--whole-frame counts them)" &&
   out_line "  minimum   40" && out_line "  maximum   200" && out_has "--set BlackLevel=40 --set WhiteLevel=200" &&
   ! out_has "alone holds"'
row $real "--whole-frame counts the borders, and their weight is said" 0 '' \
  'gh levels letterbox.nut --whole-frame' \
  '! out_has "measured inside" && out_line "  minimum   16" && out_has "--set BlackLevel=16 " &&
   out_line "  (luma 16 alone holds 41 % of the samples, and these settings follow it)"'
row $real "a file ffmpeg cannot read: ffprobe's reason" 1 "text.mp4" 'gh levels text.mp4'
row $real "no ffmpeg in the --ffmpeg folder" 1 "no ffmpeg" 'mkdir -p empty && gh levels three.nut --ffmpeg empty'

# --- clips through the stand-ins for ffmpeg and ffprobe, on both sides ------------
# Stand-in clips: "fakeclip W H PIXFMT RATE" and planar frames.
yuv_frame() { plane "$1" 8; plane 128 4; }  # 4x2 yuv420p, luma $1
mkdir -p "clip folder"
{ printf 'fakeclip 4 2 yuv420p 25/1\n'; for y in 50 150 250; do yuv_frame "$y"; done; } > "clip folder/three.fake"
# 301 frames, luma half the frame's number: one sample seeks to 6.02 s.
{ printf 'fakeclip 4 2 yuv420p 25/1\n'; for n in $(seq 0 300); do yuv_frame $((n / 2)); done; } > long.fake
row "stand-in clip: every frame, a path with a space" 0 '' \
  'gh levels "clip folder/three.fake" --ffmpeg "$tools"' \
  'out_line "clip folder/three.fake: 3 of 3 frames of 4x2, 24 luma samples" &&
   out_line "  minimum   50" && out_line "  median    150" && out_line "  maximum   250"'
row "stand-in clip: --sample picks from one run" 0 '' \
  'gh levels "clip folder/three.fake" --ffmpeg "$tools" --sample 1' \
  'out_line "clip folder/three.fake: 1 of 3 frames of 4x2, 8 luma samples" && out_line "  minimum   150"'
row "stand-in clip: --sample seeks on a long clip" 0 '' \
  'gh levels long.fake --ffmpeg "$tools" --sample 1' \
  'out_has "long.fake: 1 frame of 4x2 spread over 12.04 s (about 301 frames)" &&
   out_line "  minimum   75" && out_line "  maximum   75"'
# 3 x 301 frames: --sample 3 seeks three times, one decoder each.
for _ in 1 2 3; do tail -n +2 long.fake; done | { head -1 long.fake; cat; } > longer.fake
row "stand-in clip: decode errors in each sought sample, said once for them all" 0 \
  'warning: ffmpeg reported 12 errors decoding longer.fake; the frames it decoded are kept' \
  'FAKE_FFMPEG_FAIL=errors gh levels longer.fake --ffmpeg "$tools" --sample 3 --quiet' \
  '[ "$(grep -c "warning: " stderr.txt)" -eq 1 ] && out_has "longer.fake: 3 frames of 4x2 spread over"'
row "stand-in clip: ffmpeg failing" 1 "ffmpeg failed (exit code 1)" \
  'FAKE_FFMPEG_FAIL=decode gh levels long.fake --ffmpeg "$tools"'
row "stand-in clip: ffmpeg dying inside a frame" 1 "ffmpeg failed (exit code 3) decoding long.fake" \
  'FAKE_FFMPEG_FAIL=die gh levels long.fake --ffmpeg "$tools"'
row "stand-in clip: ffmpeg ending inside a frame, saying nothing" 1 \
  "ffmpeg ended inside a frame decoding long.fake: 4 of 8 bytes" \
  'FAKE_FFMPEG_FAIL=cut gh levels long.fake --ffmpeg "$tools"'

# 4x3 yuyv422 frames: black rows above and below a row of 100 and 200, then
# a frame whose bottom row is picture too: only the top row is border in
# both, and the first frame's black bottom row counts.
yuyv_row() { for v in "$@"; do printf "\\$(printf %o "$v")\\200"; done; }
{ yuyv_row 16 16 16 16; yuyv_row 100 200 100 200; yuyv_row 16 16 16 16
  yuyv_row 0 0 0 0; yuyv_row 100 200 100 200; yuyv_row 120 120 120 120; } > boxed.raw
row "raw frames: the border every frame has is left out" 0 '' 'gh levels boxed.raw --size 4x3' \
  'out_line "measured inside 4x2 at 0,1; the borders are 33 % of the frame (--whole-frame counts them)" &&
   out_line "  minimum   16" && out_line "  maximum   200"'
row "raw frames: --whole-frame" 0 '' 'gh levels boxed.raw --size 4x3 --whole-frame' \
  'out_line "  minimum   0" && ! out_has "measured inside"'
row "raw frames from standard input" 0 '' 'gh levels - --size 4x1 < three.raw' \
  'out_line "standard input: 3 of 3 frames of 4x1, 12 luma samples" && out_line "  median    150"'
row "--sample of standard input" 2 "--sample needs a file" 'gh levels - --size 4x1 --sample 1 < three.raw'
row "a clip from standard input" 2 "clips are read from a file" 'gh levels - < three.raw'
row "a directory" 1 "cannot read clip folder: it is a directory" 'gh levels "clip folder" --size 4x1'
row "partial frame on standard input" 1 "standard input is not whole 4x1 yuyv422 frames: 4 bytes left over after 2 frames" \
  'gh levels - --size 4x1 < partial.raw'

row "missing input" 1 "cannot read missing.raw" 'gh levels missing.raw --size 4x1'
row "a partial frame" 1 "not whole 4x1 yuyv422 frames: 4 bytes left over after 2 frames" \
  'gh levels partial.raw --size 4x1'
row "no frames" 1 "empty.raw holds no frames" 'gh levels empty.raw --size 4x1'
row "--clip of 50" 2 'bad --clip "50": must be below 50' 'gh levels three.raw --size 4x1 --clip 50'
row "--clip not a number" 2 'bad --clip "1e-3"' 'gh levels three.raw --size 4x1 --clip 1e-3'
row "--sample 0" 2 'bad --sample "0"' 'gh levels three.raw --size 4x1 --sample 0'
row "--module without --plot" 2 "levels: --module goes with --plot" \
  'gh levels three.raw --size 4x1 --module "$M"'
row "--plot without --module: the source's histogram alone" 0 '' \
  'gh levels three.raw --size 4x1 --plot h.svg' \
  'grep -q "as it is" h.svg && ! grep -q ">after<" h.svg && out_line "  median    150"'
row "the plot names the settings in their units" 0 '' \
  'gh levels three.raw --size 4x1 --module "$M" --plot hm.svg' \
  'grep -q "Gamma=[0-9]\.[0-9][0-9][0-9]" hm.svg && grep -q ">after<" hm.svg'
row "no INPUT" 2 "levels: no INPUT given" 'gh levels --size 4x1'

e2e_finish
