#!/usr/bin/env bash
# The demo: a generated clip with sound, its levels read, filtered in one
# command, a frame before and after, a key-point table drawn, and the same
# frames passed through the real GammaFilter.dll under Wine, whose luma must
# be identical to what the one-command filter wrote. Pictures and clips go
# to one folder:
#   demo.sh NATIVE_BUILD WIN32_BUILD OUT_DIR
# NATIVE_BUILD holds bin/gammahost and bin/GammaFilter.so (ffmpeg drives
# only native programs); WIN32_BUILD bin/gammahost.exe and bin/GammaFilter.dll.
set -euo pipefail
native=$(realpath "$1")
win32=$(realpath "$2")
out=$(realpath -m "$3")
here=$(dirname "$(realpath "$0")")
prefix=$win32/wineprefix
wine_run=("$here/wine.sh" run "$prefix")
gh=$native/bin/gammahost
module=$native/bin/GammaFilter.so
dll=$win32/bin/GammaFilter.dll
host_exe=$win32/bin/gammahost.exe

# The clip, its settings and the side-by-side command, as make side-by-side has them.
. "$here/side-by-side.sh"
width=$demo_width height=$demo_height rate=$demo_rate seconds=$demo_seconds
settings=("${demo_settings[@]}")
points="0/0 48/24 128/140 200/230 255/255"

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"; "$here/wine.sh" stop "$prefix"' EXIT
ff=(ffmpeg -nostdin -hide_banner -loglevel error -y)

echo "demo: making a ${seconds} s clip with sound: source.mp4"
demo_source "$out/source.mp4"

echo
echo "demo: gammahost levels source.mp4"
"$gh" levels "$out/source.mp4" | tee "$out/levels.txt"

# levels' suggestion, as a host's settings file, for a preview of its own.
sed -n '/^\[GammaFilter\]/,$p' "$out/levels.txt" > "$out/suggested.ini"
echo "demo: gammahost preview GammaFilter.so source.mp4 --settings suggested.ini --output suggested.png"
"$gh" preview "$module" "$out/source.mp4" --at 2 --output "$out/suggested.png" --settings "$out/suggested.ini"
echo "demo: that is levels' suggestion for this clip (suggested.png); the clip itself is"
echo "      filtered with a brightening curve that shows plainly on its grey ramp:"

echo
echo "demo: gammahost filter GammaFilter.so source.mp4 filtered.mp4 ${settings[*]}"
"$gh" filter "$module" "$out/source.mp4" "$out/filtered.mp4" "${settings[@]}"

echo "demo: gammahost preview GammaFilter.so source.mp4 --at 2 --output side-by-side.png"
demo_side_by_side "$gh" "$module" "$out/source.mp4" "$out/side-by-side.png"

echo "demo: gammahost plot, the curve and a table through key points"
"$gh" plot "$module" "${settings[@]}" --output "$out/curve.svg"
"$gh" plot "$module" --points "$points" --output "$out/key-points.svg"
"$gh" table "$module" "${settings[@]}" > "$out/table.txt"

# The same frames through the Windows DLL, raw yuyv422 through gammahost.exe
# under Wine, against a lossless one-command filter of the clip natively.
echo
echo "demo: the same frames through $(basename "$dll") under Wine ($(wine --version))"
"$here/wine.sh" start "$prefix"
"$gh" filter "$module" "$out/source.mp4" "$work/lossless.nut" "${settings[@]}" --quiet
"${ff[@]}" -i "$out/source.mp4" -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt yuyv422 "$work/source.yuyv"
"${wine_run[@]}" "$host_exe" run "$dll" --size "${width}x${height}" "${settings[@]}" --quiet \
  < "$work/source.yuyv" > "$work/dll.yuyv"
"${ff[@]}" -f rawvideo -pix_fmt yuyv422 -s "${width}x${height}" -i "$work/dll.yuyv" \
  -f rawvideo -pix_fmt gray "$work/dll.luma"
"${ff[@]}" -i "$work/lossless.nut" -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt gray "$work/native.luma"
frames=$(($(stat -c %s "$work/dll.luma") / (width * height)))
if [ "$frames" -gt 0 ] && cmp -s "$work/dll.luma" "$work/native.luma"; then
  echo "demo: luma of all $frames frames from GammaFilter.dll: identical to gammahost filter's"
else
  echo "demo: GammaFilter.dll's luma differs from gammahost filter's" >&2
  exit 1
fi

echo
echo "demo: done; look in $out:"
echo "  source.mp4, filtered.mp4  the clip with its sound, before and after"
echo "  side-by-side.png          the frame at 2 s before and after, labelled"
echo "  levels.txt                the levels report of source.mp4"
echo "  suggested.ini, .png       its suggested settings as a settings file, and the frame under them"
echo "  curve.svg                 the mapping of the settings, with the identity and the levels"
echo "  key-points.svg            a table through the key points $points"
echo "  table.txt                 the mapping as 256 lines \"input output\""
