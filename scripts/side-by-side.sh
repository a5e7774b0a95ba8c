#!/usr/bin/env bash
# The demo's clip and its frame at 2 s before and after, labelled: what
# make demo leaves in its folder and the README shows as
# docs/side-by-side.png. demo.sh sources this file for the same commands;
# run on its own it writes the two into OUT_DIR:
#   side-by-side.sh NATIVE_BUILD OUT_DIR
# The label's font is the machine's, so the picture's bytes differ between
# machines.
demo_width=640 demo_height=360 demo_rate=25 demo_seconds=4
demo_settings=(--set Gamma=1.6 --set BlackLevel=16 --set WhiteLevel=235)

# A grey ramp from black to white over moving colour gradients, with a tone:
# the ramp shows the curve itself, the colours what it does to a picture.
demo_source() {  # OUT.mp4
  local half=$((demo_height / 2))
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "gradients=s=${demo_width}x${half}:r=${demo_rate}:d=${demo_seconds}:c0=black:c1=white:n=2:x0=0:y0=0:x1=$((demo_width - 1)):y1=0:speed=0.00001" \
    -f lavfi -i "gradients=s=${demo_width}x$((demo_height - half)):r=${demo_rate}:d=${demo_seconds}:speed=0.02:n=4" \
    -f lavfi -i "sine=f=330:d=${demo_seconds}" \
    -filter_complex "[0:v][1:v]vstack,format=yuv420p" -c:v libx264 -crf 18 -c:a aac \
    -metadata title="Gamma Filter demo" "$1"
}

demo_side_by_side() {  # GAMMAHOST MODULE SOURCE OUT.png
  "$1" preview "$2" "$3" --at 2 --output "$4" "${demo_settings[@]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  native=$(realpath "$1")
  out=$(realpath -m "$2")
  mkdir -p "$out"
  demo_source "$out/source.mp4"
  demo_side_by_side "$native/bin/gammahost" "$native/bin/GammaFilter.so" "$out/source.mp4" "$out/side-by-side.png"
fi
