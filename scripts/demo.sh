#!/usr/bin/env bash
# Filters a sample clip through the real GammaFilter.dll under Wine and
# leaves the pictures in one folder:
#   demo.sh BUILD_DIR OUT_DIR
# BUILD_DIR holds bin/GammaFilter.dll and bin/gammahost.exe (the win32 build).
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
prefix=$build/wineprefix
wine_run=("$here/wine.sh" run "$prefix")
dll=$build/bin/GammaFilter.dll
host=$build/bin/gammahost.exe

width=640 height=360 rate=25 seconds=4
settings=(--set Gamma=1.6 --set BlackLevel=16 --set WhiteLevel=235)
still=50  # the frame shown before and after

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"; "$here/wine.sh" stop "$prefix"' EXIT
"$here/wine.sh" start "$prefix"

ff=(ffmpeg -hide_banner -loglevel error -y)
raw=(-f rawvideo -pix_fmt yuyv422 -s "${width}x${height}" -r "$rate")

# A grey ramp from black to white over moving colour gradients: the ramp
# shows the curve itself, the colours what it does to a picture.
half=$((height / 2))
echo "demo: making a ${seconds}s clip of tonal gradients"
"${ff[@]}" -f lavfi -i "gradients=s=${width}x${half}:r=${rate}:d=${seconds}:c0=black:c1=white:n=2:x0=0:y0=0:x1=$((width - 1)):y1=0:speed=0.00001" \
  -f lavfi -i "gradients=s=${width}x$((height - half)):r=${rate}:d=${seconds}:speed=0.02:n=4" \
  -filter_complex "[0:v][1:v]vstack" -pix_fmt yuyv422 -f rawvideo "$work/source.yuv"

echo "demo: filtering it through $dll (${settings[*]})"
"${wine_run[@]}" "$host" run "$dll" --size "${width}x${height}" "${settings[@]}" \
  < "$work/source.yuv" > "$work/filtered.yuv"

echo "demo: encoding the results"
"${ff[@]}" "${raw[@]}" -i "$work/filtered.yuv" -c:v libx264 -pix_fmt yuv420p -crf 18 "$out/filtered.mp4"
"${ff[@]}" "${raw[@]}" -i "$work/source.yuv" -c:v libx264 -pix_fmt yuv420p -crf 18 "$out/source.mp4"

font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
label() {
  if [ -f "$font" ]; then
    echo "drawtext=fontfile=$font:text='$1':x=12:y=12:fontsize=22:fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=6"
  else
    echo "null"
  fi
}
"${ff[@]}" "${raw[@]}" -i "$work/source.yuv" "${raw[@]}" -i "$work/filtered.yuv" -filter_complex \
  "[0:v]select=eq(n\,$still),$(label before)[a];[1:v]select=eq(n\,$still),$(label 'after  Gamma 1.6  levels 16 to 235')[b];[a][b]hstack" \
  -frames:v 1 "$out/side-by-side.png"

"${wine_run[@]}" "$host" plot "$dll" "${settings[@]}" --output "$work/curve.svg"
cp "$work/curve.svg" "$out/curve.svg"
"${wine_run[@]}" "$host" table "$dll" "${settings[@]}" > "$out/table.txt"

echo
echo "demo: done; look in $out:"
echo "  side-by-side.png  frame $still before and after"
echo "  filtered.mp4      the filtered clip (source.mp4 beside it)"
echo "  curve.svg         the mapping, with the identity and the levels"
echo "  table.txt         the mapping as 256 lines \"input output\""
