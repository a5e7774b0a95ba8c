#!/usr/bin/env bash
# gammahost filter beside its peers, on whole clips: one ffmpeg applying the
# same curve with lutyuv, and one ffmpeg alone (decode and encode, nothing
# between). Each clip goes to H.264 (the default .mp4) and to FFV1 (.mkv,
# -- -c:v ffv1), pinned with taskset to 5 cores and to 2. Before anything is
# timed, each row is checked: FFV1's frames must equal lutyuv's byte for
# byte, H.264's packet count must equal the source's frame count.
# The clips are full range: lutyuv keeps limited-range luma within 16..235.
# Then RUNS runs of each route, taken in turn, and the medians of wall time
# and of CPU time (user + system of every process) as ratios, all measured
# in this one run.
#   clip_bench.sh BUILD_DIR [RUNS]
# The environment may set FFMPEG, FFPROBE, CORES5, CORES2 (taskset lists),
# SIZES ("WxH:SECONDS ...", 25 frames a second), ROWS ("h264 ffv1") and
# PARTS: "filter" for the filter rows, "floors" for levels and preview.
set -eu
build=${1:?usage: clip_bench.sh BUILD_DIR [RUNS]} runs=${2:-5}
gammahost=$build/bin/gammahost module=$build/bin/GammaFilter.so
ffmpeg=${FFMPEG:-ffmpeg} ffprobe=${FFPROBE:-ffprobe}
cores5=${CORES5:-0-4} cores2=${CORES2:-5-6}
sizes=${SIZES:-1920x1080:4 3840x2160:2} rows=${ROWS:-h264 ffv1} parts=${PARTS:-filter floors}
settings=(--set Gamma=1.6 --set BlackLevel=16 --set WhiteLevel=235)
work=$build/clip-bench
rm -rf "$work" && mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
ff() { "$ffmpeg" -nostdin -hide_banner -v error "$@"; }

# The module's own table as one lutyuv expression: a search tree of ifs,
# eight deep (a sum of 256 terms nests too deep for ffmpeg, and a long one
# takes it a third of a second to evaluate).
lut=$("$gammahost" table "$module" "${settings[@]}" --quiet | awk '{ v[$1] = $2 }
  function tree(lo, hi,   mid) {
    if (lo == hi) return v[lo]
    mid = int((lo + hi + 1) / 2)
    return "if(lt(val\\," mid ")\\," tree(lo, mid - 1) "\\," tree(mid, hi) ")"
  }
  END { print tree(0, 255) }')
lut="lutyuv=y=$lut"

ext_of() { [ "$1" = h264 ] && echo mp4 || echo mkv; }
codec_of() { [ "$1" = h264 ] && return 0; echo -c:v ffv1; }
# FFV1 takes no full-range format: ffmpeg would squeeze the pixels into the
# limited range on the way in, where gammahost keeps them as they are and
# tags the range. The peers are told to keep them too.
keep_of() { [ "$1" = h264 ] || echo ,scale=out_range=full; }

# ROUTE SOURCE OUTPUT ENC: the command line of one route, into cmd.
route() {
  local name=$1 src=$2 out=$3 enc=()
  [ -n "$4" ] && read -ra enc <<<"$4"
  case $name in
  filter) cmd=("$gammahost" filter "$module" "$src" "$out" --quiet "${settings[@]}")
    [ ${#enc[@]} -eq 0 ] || cmd+=(-- "${enc[@]}") ;;
  lutyuv) cmd=("$ffmpeg" -nostdin -v error -y -i "$src" -map 0:v -vf "$lut$keep") ;;
  alone) cmd=("$ffmpeg" -nostdin -v error -y -i "$src" -map 0:v)
    [ -z "$keep" ] || cmd+=(-vf "${keep#,}") ;;
  levels) cmd=("$gammahost" levels "$src" --quiet); return ;;
  decode) cmd=("$ffmpeg" -nostdin -v error -i "$src" -map 0:v -f null -); return ;;
  piped) cmd=(bash -c '"$0" -nostdin -v error -i "$1" -map 0:v -vf extractplanes=y -f rawvideo \
    -pix_fmt gray pipe:1 | cat >/dev/null' "$ffmpeg" "$src"); return ;;
  preview) cmd=("$gammahost" preview "$module" "$src" --at "$at" --output "$out" --quiet
    "${settings[@]}"); return ;;
  picture) cmd=("$ffmpeg" -nostdin -v error -y -ss "$at" -i "$src" -filter_complex
    "[0:v]split[a][b];[b]$lut[c];[a][c]hstack" -frames:v 1 -update 1 "$out"); return ;;
  esac
  [ "$name" = filter ] || cmd+=(${keep:+-color_range pc} "${enc[@]}" "$out")
}
run_route() {  # CORES ROUTE SOURCE OUTPUT ENC: "wall cpu" seconds
  local cores=$1 t=$work/time cmd
  shift
  route "$@"
  /usr/bin/time -f '%e %U %S' -o "$t" taskset -c "$cores" "${cmd[@]}" >"$work/out" 2>"$work/err" ||
    { echo "clip_bench: $1 failed:" >&2; cat "$work/err" >&2; exit 1; }
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$t"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
frames_of() {
  "$ffprobe" -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
    -of csv=p=0 "$1"
}
md5_of() { ff -i "$1" -map 0:v -f md5 -; }
count() { echo "$1" | tr ',-' ' ' | awk '{ print NF == 1 ? 1 : $2 - $1 + 1 }'; }
# CORES SOURCE EXT ENC ROUTE...: RUNS runs of each route in turn, their
# median wall and CPU seconds into wall[ROUTE] and cpu[ROUTE].
declare -A wall cpu
time_routes() {
  local cores=$1 src=$2 ext=$3 enc=$4 r
  shift 4
  for r; do : >"$work/$r.t"; done
  for _ in $(seq "$runs"); do
    for r; do run_route "$cores" "$r" "$src" "$work/$r.$ext" "$enc" >>"$work/$r.t"; done
  done
  for r; do
    wall[$r]=$(cut -d' ' -f1 "$work/$r.t" | median)
    cpu[$r]=$(cut -d' ' -f2 "$work/$r.t" | median)
  done
}
# NAME CORES: a line for one command beside its floor.
floor_line() {
  awk -v c="$wh" -v e="$1" -v f="$2" -v n="$(count "$3")" -v cw="${wall[$1]}" \
    -v fw="${wall[$2]}" -v cc="${cpu[$1]}" -v fc="${cpu[$2]}" \
    'BEGIN { printf "%-10s %-7s %-7s %-5s %9.2f %9.2f   %-13.2f %.2f\n",
             c, e, f, n, cw, fw, cw / fw, cc / fc }'
}

has_part() { case " $parts " in *" $1 "*) ;; *) return 1 ;; esac; }

for size in $sizes; do
  wh=${size%:*} secs=${size#*:}
  ff -f lavfi -i "testsrc2=s=$wh:r=25:d=$secs" -pix_fmt yuvj420p -c:v libx264 -preset veryfast \
    -y "$work/source-$wh.mp4"
done

if has_part filter; then
printf '%-10s %-7s %-5s %9s %9s %9s   %-13s %-13s %-13s\n' clip enc cores \
  'filter s' 'lutyuv s' 'alone s' 'filter/alone' 'filter/lutyuv' 'CPU f/alone'
for size in $sizes; do
  wh=${size%:*} secs=${size#*:}
  src=$work/source-$wh.mp4
  frames=$(frames_of "$src")
  for row in $rows; do
    ext=$(ext_of "$row") enc=$(codec_of "$row") keep=$(keep_of "$row")
    for r in filter lutyuv alone; do run_route "$cores5" $r "$src" "$work/$r.$ext" "$enc" >/dev/null; done
    for r in filter lutyuv alone; do
      got=$(frames_of "$work/$r.$ext")
      [ "$got" = "$frames" ] || { echo "clip_bench: $r wrote $got of $frames frames" >&2; exit 1; }
    done
    if [ "$row" = ffv1 ] && [ "$(md5_of "$work/filter.$ext")" != "$(md5_of "$work/lutyuv.$ext")" ]; then
      echo "clip_bench: filter's frames differ from lutyuv's" >&2
      exit 1
    fi
    for cores in "$cores5" "$cores2"; do
      time_routes "$cores" "$src" "$ext" "$enc" filter lutyuv alone
      awk -v c="$wh" -v e="$row" -v n="$(count "$cores")" -v fw="${wall[filter]}" \
        -v lw="${wall[lutyuv]}" -v aw="${wall[alone]}" -v fc="${cpu[filter]}" \
        -v ac="${cpu[alone]}" -v lc="${cpu[lutyuv]}" \
        'BEGIN { printf "%-10s %-7s %-5s %9.2f %9.2f %9.2f   %-13.2f %-13.2f %.2f (lutyuv %.2f)\n",
                 c, e, n, fw, lw, aw, fw / aw, fw / lw, fc / ac, lc / ac }'
    done
  done
done

fi

# levels beside decoding alone, and beside the same luma piped to cat: what
# moving it out of ffmpeg costs by itself, before anything counts it.
# preview beside one ffmpeg that seeks and writes the same side-by-side
# picture (the right half through lutyuv).
has_part floors || exit 0
echo
printf '%-10s %-7s %-7s %-5s %9s %9s   %-13s %s\n' clip command floor cores 'command s' \
  'floor s' 'command/floor' 'CPU c/floor'
for size in $sizes; do
  wh=${size%:*} secs=${size#*:} at=$(awk -v s="${size#*:}" 'BEGIN { print s / 2 }')
  src=$work/source-$wh.mp4
  frames=$(frames_of "$src")
  samples=$((frames * ${wh%x*} * ${wh#*x}))
  route levels "$src" "" ""
  report=$("${cmd[@]}")
  case $report in
  *": $frames of $frames frames of $wh, $samples luma samples"*) ;;
  *) echo "clip_bench: levels read other than $frames frames of $wh:" >&2; echo "$report" >&2; exit 1 ;;
  esac
  run_route "$cores5" preview "$src" "$work/preview.png" "" >/dev/null
  run_route "$cores5" picture "$src" "$work/picture.png" "" >/dev/null
  for p in preview picture; do
    shape=$("$ffprobe" -v error -show_entries stream=width,height -of csv=p=0 "$work/$p.png")
    [ "$shape" = "$((2 * ${wh%x*})),${wh#*x}" ] ||
      { echo "clip_bench: $p wrote a picture of $shape" >&2; exit 1; }
  done
  for cores in "$cores5" "$cores2"; do
    time_routes "$cores" "$src" "" "" levels decode piped
    floor_line levels decode "$cores"
    floor_line levels piped "$cores"
    time_routes "$cores" "$src" png "" preview picture
    floor_line preview picture "$cores"
  done
done
