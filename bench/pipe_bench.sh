#!/usr/bin/env bash
# The pipe between gammahost's two ffmpeg processes, rawvideo beside NUT,
# at 1080p: a decoder writes the frames of a clip into a pipe, a second
# ffmpeg reads them and throws them away. Before anything is timed, both
# pipes must bring the same frames (their MD5 as the reader sees them).
# Prints the median of RUNS runs of each, in frames per second.
#   pipe_bench.sh [FFMPEG] [FRAMES] [RUNS]
set -eu
ffmpeg=${1:-ffmpeg} frames=${2:-300} runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff() { "$ffmpeg" -nostdin -hide_banner -v error "$@"; }
ff -f lavfi -i "testsrc2=s=1920x1080:r=25:d=$((frames / 25))" -c:v ffv1 -y "$work/clip.nut"

raw() {  # the rest of the reader's command line
  ff -i "$work/clip.nut" -map 0:v -f rawvideo -pix_fmt yuv420p pipe:1 |
    ff -f rawvideo -pix_fmt yuv420p -s 1920x1080 -framerate 25 -i pipe:0 "$@"
}
nut() {
  ff -copyts -i "$work/clip.nut" -map 0:v -c:v rawvideo -pix_fmt yuv420p -enc_time_base -1 -f nut pipe:1 |
    ff -copyts -f nut -i pipe:0 "$@"
}
[ "$(raw -f md5 -)" = "$(nut -f md5 -)" ] || { echo "pipe_bench: the pipes disagree" >&2; exit 1; }

median() {  # ROUTE: the median frames per second of its runs
  for _ in $(seq "$runs"); do
    local start=$(date +%s.%N)
    "$1" -f null -
    echo "$frames $start $(date +%s.%N)" | awk '{ printf "%.1f\n", $1 / ($3 - $2) }'
  done | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
echo "rawvideo: $(median raw) frames/s"
echo "nut:      $(median nut) frames/s"
