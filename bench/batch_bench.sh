#!/usr/bin/env bash
# gammahost batch beside the same clips through ffmpeg with lutyuv, run as
# many at a time (xargs -P) as batch runs by default, and beside batch
# --jobs 1: 16 clips of 1080p, 4 s, H.264 with sound, to H.264 (.mp4's
# default, CRF 18) with the sound copied; pinned with taskset to 5 cores and
# to all that this run may use. Before anything is timed, one clip through
# batch with -- -c:v ffv1 must equal lutyuv's frames byte for byte; each
# timed run must then write all 16 outputs. RUNS runs of each route in
# turn; the medians of wall time, and throughput as ratios, from this one run.
#   batch_bench.sh BUILD_DIR [RUNS]
# The environment may set CORES5 (a taskset list), CLIPS (how many) and
# SWEEP ("1 2 4 8": instead, batch at each of these --jobs on all cores,
# to choose the default by).
set -eu
build=${1:?usage: batch_bench.sh BUILD_DIR [RUNS]} runs=${2:-3}
gammahost=$(realpath "$build/bin/gammahost") module=$(realpath "$build/bin/GammaFilter.so")
cores5=${CORES5:-0-4} count=${CLIPS:-16} sweep=${SWEEP:-}
settings=(--set Gamma=1.6 --set BlackLevel=16 --set WhiteLevel=235)
# The curve of those settings, as lutyuv computes it for each value.
lut='lutyuv=y=if(lte(val\,16)\,0\,if(gte(val\,235)\,255\,trunc(pow((val-16)/219\,1/1.6)*255)))'
work=$(realpath -m "$build/batch-bench")
rm -rf "$work" && mkdir -p "$work/clips"
trap 'rm -rf "$work"' EXIT
cd "$work"
ff() { ffmpeg -nostdin -hide_banner -v error -y "$@"; }

seq -w 1 "$count" | xargs -P "$(nproc)" -I{} ffmpeg -nostdin -v error -y \
  -f lavfi -i "testsrc2=s=1920x1080:r=25:d=4" -f lavfi -i "sine=f=440:d=4" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac clips/clip{}.mp4

# The check: batch's frames are lutyuv's.
"$gammahost" batch --module "$module" clips/clip01.mp4 --output-dir check --format mkv --quiet "${settings[@]}" -- -c:v ffv1
ff -i check/clips/clip01.mkv -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt yuv420p got.yuv
ff -i clips/clip01.mp4 -map 0:v -fps_mode passthrough -vf "$lut:u=val:v=val" -f rawvideo -pix_fmt yuv420p want.yuv
cmp got.yuv want.yuv || { echo "batch_bench: batch's frames differ from lutyuv's" >&2; exit 1; }

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
written() {  # FOLDER: all outputs there, each with its 100 frames
  [ "$(find "$1" -name '*.mp4' | wc -l)" -eq "$count" ] &&
    [ "$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
      -of csv=p=0 "$(find "$1" -name '*.mp4' | sort | tail -1)")" -eq 100 ]
}
# ROUTE PIN JOBS: one timed run, its seconds on standard output.
timed() {
  local route=$1 jobs=$3 pin=() t0 t1
  [ "$2" = all ] || pin=(taskset -c "$2")
  rm -rf out && mkdir -p out/clips
  t0=$(now)
  case $route in
  batch) "${pin[@]}" "$gammahost" batch --module "$module" clips --output-dir out "${settings[@]}" \
    ${jobs:+--jobs "$jobs"} 2> batch.err ;;
  lutyuv) ls clips/*.mp4 | "${pin[@]}" xargs -P "$jobs" -I{} ffmpeg -nostdin -v error -y -i {} \
    -map 0 -vf "$lut" -c:v libx264 -crf 18 -pix_fmt yuv420p -c:a copy out/{} ;;
  esac
  t1=$(now)
  written out || { echo "batch_bench: $route on $2 left outputs missing" >&2; cat batch.err >&2; exit 1; }
  echo "$t1 - $t0" | bc
}

for j in $sweep; do
  s=()
  for _ in $(seq "$runs"); do s+=("$(timed batch all "$j")"); done
  printf 'batch --jobs %s on all cores: %.1f s (median of %s)\n' "$j" "$(printf '%s\n' "${s[@]}" | median)" "$runs"
done
[ -z "$sweep" ] || exit 0

echo "| cores | clips at once | batch | ffmpeg + lutyuv, as many at once | batch --jobs 1 | batch's throughput / lutyuv's | speed-up over --jobs 1 |"
echo "|---|---|---|---|---|---|---|"
for pin in "$cores5" all; do
  usable=$([ "$pin" = all ] && nproc || taskset -c "$pin" nproc)
  b=() l=() one=()
  for _ in $(seq "$runs"); do
    b+=("$(timed batch "$pin" "")")
    # As many ffmpeg at once as batch chose for itself.
    jobs=$(sed -n 's/.* clips, \([0-9]*\) at once.*/\1/p' batch.err)
    l+=("$(timed lutyuv "$pin" "$jobs")")
    one+=("$(timed batch "$pin" 1)")
  done
  mb=$(printf '%s\n' "${b[@]}" | median) ml=$(printf '%s\n' "${l[@]}" | median)
  mo=$(printf '%s\n' "${one[@]}" | median)
  printf '| %s (%s) | %s | %.1f s | %.1f s | %.1f s | %.2f | %.2f× |\n' "$pin" "$usable" "$jobs" \
    "$mb" "$ml" "$mo" "$(echo "$ml / $mb" | bc -l)" "$(echo "$mo / $mb" | bc -l)"
done
