#!/usr/bin/env bash
# End-to-end cases of gammahost filter and preview with the real ffmpeg, on
# small clips made here. The exactness rows compare a lossless output with
# ffmpeg's own lutyuv given the curve as an expression: luma as the module's
# table says, chroma as the source's, byte for byte.
#   clip_test.sh GAMMAHOST MODULE [FFMPEG_DIR [RUNNER...]]
# With FFMPEG_DIR, gammahost runs the ffmpeg and ffprobe there (first on its
# PATH, WINEPATH behind a RUNNER such as the Wine wrapper, where they are
# Windows builds); the clips and what the rows check them against still come
# from the system's. Every row holds with the ffmpeg 4.1 build npm ships and its
# ffprobe (a 6.0 one), but that ffprobe crashes on any .ts file: the MPEG-TS
# rows pair npm's ffmpeg with the system's ffprobe there, and one row has
# the crash said as a crash. With an ffprobe as old as 4.1 one would not: that
# ffprobe reads notes.txt as a text animation (its tty demuxer), a 640x400
# clip, so "an input that is no clip" is filtered. Under Wine every row
# holds with npm's Windows ffmpeg.exe 4.1 and ffprobe.exe 5.1, those that
# send signals or empty the PATH in a Windows form.
#   clip_test.sh --make-clips DIR
# makes the clips once into DIR; E2E_CLIPS=DIR then has each run start from a
# copy of them, and E2E_SECTION=NAME runs one section, so that the sections
# run side by side.
set -u
. "$(dirname "$0")/e2e_lib.sh"
system_ffmpeg=$(command -v ffmpeg) system_ffprobe=$(command -v ffprobe)
ff() { "$system_ffmpeg" -nostdin -hide_banner -v error -y "$@"; }
lavfi() { echo -f lavfi -i "$1"; }
probe() { "$system_ffprobe" -v error -show_entries "$2" -of default=noprint_wrappers=1:nokey=1 "$1"; }

# --- the clips ------------------------------------------------------------------
make_clips() {
ff $(lavfi testsrc2=s=64x48:r=25:d=1) $(lavfi sine=f=440:d=1) -metadata title=Hello \
  -c:v libx264 -pix_fmt yuv420p -c:a aac av.mp4
ff $(lavfi testsrc2=s=64x48:r=25:d=1) -c:v libx264 -pix_fmt yuv420p silent.mp4
ff -i av.mp4 -c copy -metadata:s:v:0 rotate=90 rotated.mp4
# A ROTATE tag in Matroska, which no ffmpeg turns the frames by; an odd height.
ff $(lavfi testsrc=s=64x47:r=25:d=0.2) -pix_fmt yuv422p -c:v ffv1 -metadata:s:v:0 ROTATE=90 rotate-tag.mkv
ff $(lavfi testsrc2=s=64x48:r=25:d=0.4) -vf setsar=8/9 -c:v libx264 -pix_fmt yuv420p anamorphic.mp4
ff $(lavfi testsrc2=s=64x48:r=30:d=2) -vf "select='not(between(mod(n,10),3,6))'" -fps_mode vfr \
  -c:v libx264 uneven.mp4
ff $(lavfi testsrc2=s=64x48:r=30:d=2) $(lavfi sine=d=2) -vf "select='not(between(mod(n,10),3,6))'" \
  -fps_mode vfr -c:v libx264 -c:a aac uneven.mkv
ff $(lavfi testsrc=s=721x577:r=25:d=0.2) -pix_fmt yuv420p -c:v ffv1 odd.nut
ff $(lavfi testsrc2=s=64x48:r=25:d=0.2) -pix_fmt yuv420p -c:v ffv1 -color_range tv -colorspace bt470bg \
  -color_primaries bt470bg -color_trc gamma28 pal.mkv
ff $(lavfi testsrc2=s=64x48:r=25:d=0.4) -pix_fmt yuv422p -c:v ffv1 full422.nut
ff $(lavfi testsrc2=s=64x48:r=25:d=0.4) -pix_fmt yuv420p10le -c:v ffv1 deep.nut
# Timing: constant rate; 10 then 30 frames/s; video shorter than its sound;
# a timestamp jump; a start at 1 s with the sound 11 ms ahead.
ff $(lavfi testsrc2=s=64x48:r=25:d=2) -c:v ffv1 cfr.nut
ff $(lavfi testsrc2=s=64x48:r=30:d=4) -vf "select='gte(t\,2)+not(mod(n\,3))'" -fps_mode vfr -c:v ffv1 steps.mkv
ff $(lavfi testsrc2=s=64x48:r=25:d=2) $(lavfi sine=d=4) -c:v ffv1 -c:a pcm_s16le short.mkv
ff $(lavfi testsrc2=s=64x48:r=25:d=1) -c:v mpeg2video -q:v 2 jump1.ts
ff $(lavfi testsrc2=s=64x48:r=25:d=1) -c:v mpeg2video -q:v 2 -output_ts_offset 1000 jump2.ts
cat jump1.ts jump2.ts > jump.ts
ff $(lavfi testsrc2=s=64x48:r=25:d=1) -itsoffset -0.011 $(lavfi sine=d=1.5) -c:v ffv1 -c:a pcm_s16le \
  -output_ts_offset 1 late.mkv
# An edit list: cut with -c copy at 0.5 s, between key frames; a video
# moved to start 0.5 s before zero; a Matroska header stating 3.6e9 s.
ff $(lavfi testsrc2=s=64x48:r=25:d=2) $(lavfi sine=d=2) -c:v libx264 -g 12 -pix_fmt yuv420p -c:a aac keyed.mp4
ff -ss 0.5 -i keyed.mp4 -c copy edited.mp4
ff -itsoffset -0.5 -i keyed.mp4 -c copy early.mp4
ff $(lavfi testsrc2=s=64x48:r=25:d=2) $(lavfi sine=d=2) -c:v ffv1 -c:a pcm_s16le vast.mkv
perl -0777 -pi -e 's/\x44\x89\x88.{8}/"\x44\x89\x88" . pack("d>", 3.6e12)/se' vast.mkv
# Damage: the 10-then-30 clip cut at 60 %, and with 3000 bytes in its
# middle overwritten; H.264 with 2000 bytes in its middle overwritten.
head -c $(($(stat -c %s steps.mkv) * 6 / 10)) steps.mkv > cut.mkv
cp steps.mkv holed.mkv
head -c 3000 /dev/zero | tr '\0' '\377' | dd of=holed.mkv bs=1 seek=$(($(stat -c %s steps.mkv) / 2)) conv=notrunc 2> /dev/null
ff $(lavfi testsrc2=s=160x120:r=25:d=2) -c:v libx264 -g 10 -pix_fmt yuv420p dented.mp4
head -c 2000 /dev/zero | tr '\0' '\377' | dd of=dented.mp4 bs=1 seek=$(($(stat -c %s dented.mp4) / 2)) conv=notrunc 2> /dev/null
printf '1\n00:00:00,000 --> 00:00:00,800\nhello\n' > words.srt
ff -i av.mp4 -i words.srt -map 0 -map 1 -c:v copy -c:a pcm_s16le -c:s srt subtitled.mkv
ff $(lavfi sine=d=1) -c:a aac song.m4a
# Sound a camera or an editor writes: mu-law in .mov, FLAC and Opus in .mkv.
ff $(lavfi testsrc2=s=64x48:r=25:d=1) $(lavfi sine=d=1) -c:v libx264 -pix_fmt yuv420p -c:a pcm_mulaw mulaw.mov
ff $(lavfi testsrc2=s=64x48:r=25:d=1) $(lavfi sine=d=1) -c:v ffv1 -c:a flac flac.mkv
ff $(lavfi testsrc2=s=64x48:r=25:d=1) $(lavfi sine=d=1) -c:v ffv1 -c:a libopus opus.mkv
echo "not a clip" > notes.txt
}

if [ "${1:-}" = --make-clips ]; then
  rm -rf "$2" "$2.part" && mkdir -p "$2.part" && (cd "$2.part" && make_clips) && mv "$2.part" "$2"
  exit
fi
host=$1 M=$(realpath -- "$2") tools=${3:+$(realpath -- "$3")}
shift $(($# < 3 ? $# : 3))
e2e_setup "$host" "$@"
# Under Wine the PATH gammahost searches is Windows', from WINEPATH.
if on_wine; then
  export WINEPATH="Z:${tools//\//\\}"
elif [ -n "$tools" ]; then
  PATH=$tools:$PATH
fi
# The programs gammahost runs, by the names it looks for, and a PATH
# without them for COMMAND.
exe=$(on_wine && echo .exe)
tool() { if on_wine; then echo "$tools/$1.exe"; else command -v "$1"; fi; }
without_path() { if on_wine; then WINEPATH= "$@"; else PATH=/nonexistent "$@"; fi; }

if [ -n "${E2E_CLIPS:-}" ]; then cp -R "$E2E_CLIPS/." . || exit 1; else make_clips; fi

# --- the exactness check ------------------------------------------------------------
section exactness
# lutyuv with the curve: t = (v - B) / (W - B); 0 at t <= 0, 255 at t >= 1,
# else pow(t, 1 / (G / 1000)) * 255 truncated.
curve_expr() {  # GAMMA BLACK WHITE
  echo "if(lte(val\,$2)\,0\,if(gte(val\,$3)\,255\,trunc(pow((val-$2)/($3-$2)\,1/($1/1000))*255)))"
}
# lutyuv with a whole table, in 16 groups of 16 terms (ffmpeg refuses one
# chain of 256).
table_expr() {  # FILE of "input output" lines
  awk '{ t = "eq(val\\," $1 ")*" $2; g = int($1 / 16); grp[g] = (grp[g] == "" ? t : grp[g] "+" t) }
       END { for (g = 0; g < 16; g++) e = e (g ? "+" : "") "(" grp[g] ")"; print e }' "$1"
}
planes() { ff -i "$1" -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt "$2" "$3"; }
# OUTPUT equals SOURCE through lutyuv=y=EXPR, chroma unchanged, in PIX_FMT.
exact() {  # OUTPUT SOURCE EXPR PIX_FMT
  planes "$1" "$4" got.yuv &&
    ff -i "$2" -map 0:v:0 -fps_mode passthrough -vf "lutyuv=y=$3:u=val:v=val" -f rawvideo \
      -pix_fmt "$4" want.yuv &&
    [ -s want.yuv ] && cmp got.yuv want.yuv
}
# The chroma planes of OUTPUT equal the source's (frames of W x H in 4:2:0).
same_chroma() {  # OUTPUT SOURCE W H
  planes "$1" yuv420p a.yuv && planes "$2" yuv420p b.yuv &&
    local y=$(($3 * $4)) c=$(((($3 + 1) / 2) * (($4 + 1) / 2))) &&
    [ "$(stat -c %s a.yuv)" -eq "$(stat -c %s b.yuv)" ] &&
    [ "$(od -An -v -tu1 -w1 a.yuv | awk -v y=$y -v f=$((y + 2 * c)) '(NR - 1) % f >= y' | md5sum)" = \
      "$(od -An -v -tu1 -w1 b.yuv | awk -v y=$y -v f=$((y + 2 * c)) '(NR - 1) % f >= y' | md5sum)" ]
}

# The chroma of each frame of PADDED (722x578 4:2:0) equals UNPADDED's
# (721x577): 361x289 planes either way.
same_chroma_odd() {  # PADDED UNPADDED
  local c=$((2 * 361 * 289))
  cmp <(split_chroma "$1" $((722 * 578)) $c) <(split_chroma "$2" $((721 * 577)) $c)
}
split_chroma() {  # FILE LUMA CHROMA: the chroma bytes of every frame, one a line
  od -An -v -tu1 -w1 "$1" | awk -v y="$2" -v f=$(($2 + $3)) '(NR - 1) % f >= y'
}

for s in "1300 0 255" "1600 16 235" "500 0 255" "2200 30 200" "1000 0 255" "3000 100 101"; do
  set -- $s
  row "exact: Gamma $1, levels $2 to $3" 0 '' \
    "gh filter \"\$M\" av.mp4 exact-$1.mkv --quiet --set Gamma=$(($1 / 1000)).$(printf %03d $(($1 % 1000))) --set BlackLevel=$2 --set WhiteLevel=$3 -- -c:v ffv1" \
    "exact exact-$1.mkv av.mp4 '$(curve_expr "$@")' yuv420p"
done

mkdir -p kp
gh ini "$M" --points "0/0 64/80 192/230 255/255" --output kp/gamma.ini > /dev/null 2>&1
gh table "$M" --points "0/0 64/80 192/230 255/255" > kp/table.txt 2> /dev/null
row "exact: a key-point table through the stored-table path" 0 'the stored table is read from' \
  '(cd kp && gh filter "$M" ../av.mp4 ../points.nut --set bUseStoredTable=1)' \
  "exact points.nut av.mp4 '$(table_expr kp/table.txt)' yuv420p"
row "exact: 4:2:2 chroma and an odd 721x577 frame kept whole" 0 '' \
  'gh filter "$M" full422.nut out422.nut --quiet --set Gamma=2.2 &&
   gh filter "$M" odd.nut oddout.nut --quiet --set Gamma=2.2' \
  "exact out422.nut full422.nut '$(curve_expr 2200 0 255)' yuv422p &&
   exact oddout.nut odd.nut '$(curve_expr 2200 0 255)' yuv420p &&
   [ \"\$(probe oddout.nut stream=width,height | tr '\n' x)\" = 721x577x ]"

# --- timing ---------------------------------------------------------------------------
section timing
# The video frames' times as ffprobe decodes them, one a line.
video_times() { "$system_ffprobe" -v error -select_streams v:0 -show_entries frame=pts_time -of default=nw=1:nk=1 "$1"; }
# How long the first frame comes after the sound starts, in ms; "none"
# without sound. AAC's first packet is the encoder's priming, 1024 samples
# ahead of the sound itself: they are left out.
sound_lead() {
  local a=$({ "$system_ffprobe" -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate \
    -of default=nw=1:nk=1 "$1"; "$system_ffprobe" -v error -select_streams a:0 -show_entries packet=pts_time \
    -of default=nw=1:nk=1 "$1" | head -1; } | tr '\n' ' ')
  awk -v a="$a" -v v="$(video_times "$1" | head -1)" 'BEGIN {
    n = split(a, f, " "); if (n < 3) { print "none"; exit }
    lead = v - f[3]; if (f[1] == "aac") lead -= 1024 / f[2]; printf "%.1f\n", lead * 1000 }'
}
# The sound starts as far ahead of the video in OUTPUT as in SOURCE,
# within 1 ms (the encoder's audio frames fall on its own sample clock),
# or within TICK (a time base) when given: where the video's times are
# rounded to it.
same_lead() {  # OUTPUT SOURCE [TICK]
  awk -v a="$(sound_lead "$1")" -v b="$(sound_lead "$2")" -v tb="${3:-1/1000}" \
    'BEGIN { split(tb, t, "/"); ms = 1000 * t[1] / t[2] + 1e-6; d = a - b
             exit !(a == b || (a != "none" && b != "none" && d <= ms && d >= -ms)) }'
}
# OUTPUT has as many frames as SOURCE, each at its source frame's time
# after the first, within one tick of OUTPUT's video time base, or of
# TICK (a time base) when given.
same_times() {  # OUTPUT SOURCE [TICK]
  local tb=${3:-$("$system_ffprobe" -v error -select_streams v:0 -show_entries stream=time_base -of csv=p=0 "$1")}
  video_times "$1" > out-times.txt && video_times "$2" > src-times.txt && [ -s src-times.txt ] &&
    [ "$(wc -l < out-times.txt)" -eq "$(wc -l < src-times.txt)" ] &&
    paste out-times.txt src-times.txt | awk -v tb="$tb" '
      BEGIN { split(tb, t, "/"); tick = t[1] / t[2] + 1e-6 }
      NR == 1 { o = $1; s = $2 }
      { d = ($1 - o) - ($2 - s); if (d < 0) d = -d; if (d > tick) bad++ }
      END { exit bad > 0 }'
}
# Each timing clip into Matroska with FFV1 (the sound copied) and into the
# default .mp4 (the sound encoded to AAC): the sound starts as far ahead of
# the video as in the source. ffmpeg before 5.1 writes H.264 into MP4 in
# 1 / frame rate, as it does on its own (an exact time base loses the last
# frame there): within one frame tick then.
mp4_tick() { if [ -n "$tools" ]; then "$system_ffprobe" -v error -select_streams v:0 -show_entries stream=r_frame_rate \
  -of csv=p=0 "$1" | awk -F/ '{ print $2 "/" $1 }'; fi; }
for s in "cfr.nut constant rate" "steps.mkv 10 then 30 frames/s" "short.mkv video shorter than its sound" \
  "late.mkv a start at 1 s, the sound 11 ms ahead" "edited.mp4 an edit list" "early.mp4 a start 0.5 s before zero"; do
  set -- $s
  src=$1 stem=${1%.*}
  shift
  row "times: $*, into .mkv" 0 '' \
    "gh filter \"\$M\" $src $stem-t.mkv --quiet -- -c:v ffv1" \
    "same_times $stem-t.mkv $src && same_lead $stem-t.mkv $src"
  row "times: $*, into .mp4" 0 '' \
    "gh filter \"\$M\" $src $stem-t.mp4 --quiet" \
    "same_times $stem-t.mp4 $src \$(mp4_tick $src) && same_lead $stem-t.mp4 $src \$(mp4_tick $src)"
done
row "times: a file cut short: every frame ffmpeg decodes, each at its time" 0 '*' \
  'gh filter "$M" cut.mkv cut-t.mkv --quiet -- -c:v ffv1' 'same_times cut-t.mkv cut.mkv'
row "times: a damaged middle: every frame ffmpeg decodes, each at its time" 0 '*' \
  'gh filter "$M" holed.mkv holed-t.mkv --quiet -- -c:v ffv1' 'same_times holed-t.mkv holed.mkv'
row "times: a constant rate stays stated as it was" 0 '' \
  'gh filter "$M" cfr.nut cfr-rate.mkv --quiet -- -c:v ffv1' \
  '[ "$(probe cfr-rate.mkv stream=r_frame_rate)" = 25/1 ]'
row "times: a header stating 3.6e9 s: every frame at its own time" 0 '' \
  'gh filter "$M" vast.mkv vast-t.mkv --quiet -- -c:v ffv1 && gh filter "$M" vast.mkv vast-t.mp4 --quiet' \
  'same_times vast-t.mkv vast.mkv && same_lead vast-t.mkv vast.mkv &&
   same_times vast-t.mp4 vast.mkv $(mp4_tick vast.mkv) && same_lead vast-t.mp4 vast.mkv $(mp4_tick vast.mkv)'
# --- the clock --------------------------------------------------------------------
section clock
# filter keeps the clock as ffmpeg's own transcode keeps it, held against
# that transcode with the streams handled as gammahost handles them, by the
# ffmpeg gammahost runs: the same frame count, the first frame within 5 ms,
# the picture's span within 0.1 s, the sound's start relative to the
# picture within 25 ms. Files as cameras and recorders make them: an
# MPEG-TS as ffmpeg's muxer writes it (its clock starts at 1.4 s); a
# camcorder's .mts (192-byte packets, H.264 and AC-3) whose clock starts at
# an hour; two recordings joined, the second's clock 20 s on; a TS whose
# sound starts 0.3 s after its picture; a recording that starts inside a
# group of pictures (a TS cut at a packet, its first frames undecodable); a
# phone clip cut without re-encoding (-ss 1.3 -t 3 -c copy of 5 s, a key
# frame every 50), whose last frame comes after the cut's end.
ff $(lavfi testsrc2=s=64x48:r=25:d=3) $(lavfi sine=d=3) -c:v libx264 -pix_fmt yuv420p -c:a aac broadcast.ts
ff $(lavfi testsrc2=s=64x48:r=25:d=3) $(lavfi sine=d=3) -c:v libx264 -pix_fmt yuv420p -c:a ac3 \
  -output_ts_offset 3600 -f mpegts -mpegts_m2ts_mode 1 camera.mts
for n in 0 20; do
  ff $(lavfi testsrc2=s=64x48:r=25:d=3) $(lavfi sine=d=3) -c:v mpeg2video -c:a mp2 -output_ts_offset $n rec$n.ts
done
cat rec0.ts rec20.ts > joined.ts
ff $(lavfi testsrc2=s=64x48:r=25:d=3) -itsoffset 0.3 $(lavfi sine=d=2) -c:v libx264 -pix_fmt yuv420p -c:a aac later.ts
ff $(lavfi testsrc2=s=64x48:r=25:d=4) $(lavfi sine=d=4) -c:v libx264 -g 50 -pix_fmt yuv420p -c:a aac gop.ts
tail -c +$(($(stat -c %s gop.ts) / 3 / 188 * 188 + 1)) gop.ts > midgop.ts
ff $(lavfi testsrc2=s=64x48:r=25:d=5) $(lavfi sine=d=5) -c:v libx264 -g 50 -pix_fmt yuv420p -c:a aac phone.mp4
ff -ss 1.3 -t 3 -i phone.mp4 -c copy phone-cut.mp4
# The ffmpeg gammahost runs, and whether it is older than 5.1
# (libavformat 59.27).
run_ffmpeg() { "${e2e_runner[@]}" "$(tool ffmpeg)" -nostdin -hide_banner -v error -y "$@"; }
before51=$(run_ffmpeg -version | awk '/^libavformat/ { print ($2 + 0 < 59 || ($2 + 0 == 59 && $3 + 0 < 27)) ? 1 : 0; exit }')
# ffmpeg's own transcode of SOURCE into OUTPUT: the video as gammahost
# encodes it by default (FFV1 into .mkv, as the rows ask), the sound copied
# where the container takes it, into .mp4 otherwise encoded to AAC.
reference() {  # SOURCE OUTPUT
  local fps=-fps_mode tb="-enc_time_base:v -1" video="-c:v ffv1" audio=copy
  [ "$before51" = 1 ] && fps=-vsync
  case $2 in
    *.mp4)
      video="-c:v libx264 -pix_fmt yuv420p -crf 18"
      [ "$before51" = 1 ] && tb=
      case $(probe "$1" stream=codec_name | sed -n 2p) in aac | mp3 | ac3 | eac3 | alac | opus | flac | '') ;; *) audio=aac ;; esac
      ;;
  esac
  run_ffmpeg -i "$1" -map 0:v:0 -map 0:a? $fps passthrough $tb $video -c:a $audio "$2" 2> /dev/null
}
# "FRAMES FIRST LAST SOUND": the decoded video frames, the first and last
# one's times, and where the sound's first packet comes after the first
# frame ("none" without sound).
clock_of() {
  local sound=$("$system_ffprobe" -v error -select_streams a:0 -show_entries packet=pts_time -of default=nw=1:nk=1 "$1" | head -1)
  video_times "$1" | grep . | awk -v a="$sound" 'NR == 1 { f = $1 } { l = $1 }
    END { printf "%d %.6f %.6f %s\n", NR, f, l, a == "" ? "none" : sprintf("%.6f", a - f) }'
}
same_clock() {  # OUTPUT REFERENCE
  local o=$(clock_of "$1") r=$(clock_of "$2")
  echo "clock of $1: $o; of $2: $r"
  awk -v o="$o" -v r="$r" 'function abs(x) { return x < 0 ? -x : x } BEGIN {
    split(o, x, " "); split(r, y, " ")
    if (x[1] != y[1] || x[1] == 0 || abs(x[2] - y[2]) > 0.005 || abs((x[3] - x[2]) - (y[3] - y[2])) > 0.1) exit 1
    if (x[4] == "none" || y[4] == "none") exit x[4] != y[4]
    exit abs(x[4] - y[4]) > 0.025 }'
}
# Every frame written decodes, but those a warning names as hidden by the
# edit list (ffmpeg before 5.1 into .mp4).
every_frame_shown() {  # OUTPUT
  local written=$(sed -n 's/.* \([0-9]*\) frames* of [0-9x]* written to .*/\1/p' stderr.txt)
  local hidden=$(sed -n 's/.*warning: \([0-9]*\) frames* of .* past the end of its edit list.*/\1/p' stderr.txt)
  local decoded=$(video_times "$1" | grep -c .)
  echo "written $written, hidden ${hidden:-0}, decoded $decoded"
  [ -n "$written" ] && [ $((decoded + ${hidden:-0})) -eq "$written" ] &&
    { [ -z "$hidden" ] || [ "$before51" = 1 ]; }
}
# npm's Linux ffprobe crashes on any MPEG-TS file: for those gammahost
# gets the system's ffprobe beside npm's ffmpeg. Under Wine the TS clips
# and the cut one alone.
if [ -n "$tools" ] && ! on_wine; then
  mkdir -p ts-tools && ln -sf "$(tool ffmpeg)" ts-tools/ffmpeg && ln -sf "$system_ffprobe" ts-tools/ffprobe
  row "clock: npm's ffprobe, which crashes on a .ts, said as a crash" 1 'ffprobe crashed (signal 11) reading broadcast.ts' \
    'gh filter "$M" broadcast.ts crashed.mkv' '[ ! -e crashed.mkv ] && [ -z "$(ls -a | grep gammahost-)" ]'
fi
for s in "broadcast.ts an MPEG-TS as ffmpeg writes it, its clock at 1.4 s" \
  "camera.mts a camcorder's .mts, its clock at an hour" \
  "joined.ts two recordings joined, the second's clock 20 s on" \
  "jump.ts a timestamp jump of 1000 s, closed as ffmpeg closes it" \
  "later.ts a TS whose sound starts 0.3 s after its picture" \
  "midgop.ts a recording that starts inside a group of pictures" \
  "phone-cut.mp4 a phone clip cut without re-encoding" \
  "steps.mkv 10 then 30 frames/s" "uneven.mp4 variable rate" "short.mkv video shorter than its sound" \
  "late.mkv a start at 1 s, the sound 11 ms ahead" "edited.mp4 an edit list" "early.mp4 a start 0.5 s before zero" \
  "holed.mkv a damaged middle" "cut.mkv a file cut short"; do
  set -- $s
  src=$1 stem=clock-${1%.*} dir=
  shift
  case $src in
    *.ts | *.mts) [ -n "$tools" ] && ! on_wine && dir="--ffmpeg ts-tools" ;;
    phone-cut.mp4) ;;
    *) on_wine && continue ;;
  esac
  row "clock: $*, into .mkv" 0 'frames of 64x48 written to' \
    "gh filter \"\$M\" $src $stem.mkv $dir -- -c:v ffv1" \
    "reference $src $stem-ref.mkv && same_clock $stem.mkv $stem-ref.mkv && every_frame_shown $stem.mkv"
  row "clock: $*, into .mp4" 0 'frames of 64x48 written to' \
    "gh filter \"\$M\" $src $stem.mp4 $dir" \
    "reference $src $stem-ref.mp4 && same_clock $stem.mp4 $stem-ref.mp4 && every_frame_shown $stem.mp4"
done

section decoding
# Decode errors in a run that goes on: one warning, which --quiet keeps,
# with their count, where the first came and the first messages; every
# frame ffmpeg decodes is kept, at its time. ffmpeg reads ahead of what it
# decodes: on a loaded machine its first errors may come before any frame.
decode_warning() {  # CLIP
  grep -qE "^gammahost: warning: ffmpeg reported [0-9]+ errors? decoding $1, the first (at [0-9.]+ s or later|before any frame)" \
    stderr.txt && grep -qE '^  \[' stderr.txt
}
row "decode errors: a file cut short" 0 'error decoding cut.mkv' \
  'gh filter "$M" cut.mkv cut-w.mkv --quiet -- -c:v ffv1' 'decode_warning cut.mkv && same_times cut-w.mkv cut.mkv'
row "decode errors: H.264 with a damaged middle, its lost frames counted" 0 'of its 50 frames came out, and are kept' \
  'gh filter "$M" dented.mp4 dented-w.mkv --quiet -- -c:v ffv1' \
  'decode_warning dented.mp4 && grep -q "Invalid NAL unit size" stderr.txt && same_times dented-w.mkv dented.mp4'
row "decode errors with --strict: exit 1, nothing written" 1 'ffmpeg reported errors decoding dented.mp4; dented-s.mkv is left' \
  'gh filter "$M" dented.mp4 dented-s.mkv --strict --quiet -- -c:v ffv1' '[ ! -e dented-s.mkv ] && [ -z "$(ls -a | grep gammahost-)" ]'
# A full disk, as a file-size limit just short of the whole file: the
# writes fail with EFBIG. ffmpeg exits 0 after a trailer it could not
# write; the file it left is checked, and the good one under OUTPUT kept.
row --native "a full disk: exit 1, the old .mkv kept whole, nothing beside it" 1 \
  'ffmpeg could not write disk.mkv: Error writing trailer of disk.mkv: File too large; disk.mkv is left as it was' \
  'ff $(lavfi testsrc2=s=320x240:r=25:d=1) -c:v ffv1 disk.mkv && cp disk.mkv disk-old.mkv &&
   gh filter "$M" disk-old.mkv disk-ref.mkv --quiet -- -c:v ffv1 &&
   (trap "" XFSZ; ulimit -f $(($(stat -c %s disk-ref.mkv) / 1024 - 1)) &&
    gh filter "$M" disk-old.mkv disk.mkv -y --quiet -- -c:v ffv1)' \
  'cmp disk.mkv disk-old.mkv && [ -z "$(ls -a | grep gammahost-)" ]'
row --native "a FIFO as OUTPUT is written in place, and not read back" 0 '' \
  'mkfifo written.fifo && { cat written.fifo > from-fifo.mkv & } &&
   gh filter "$M" cfr.nut written.fifo --quiet -- -c:v ffv1 -f matroska && wait' \
  'same_times from-fifo.mkv cfr.nut'

# --- one command, clip to clip -----------------------------------------------------------
section commands
row "mp4 in, mp4 out: every frame, the audio, the title" 0 '25 frames of 64x48 written to out.mp4' \
  'gh filter "$M" av.mp4 out.mp4 --set Gamma=1.6' \
  '[ "$(probe out.mp4 stream=codec_name | tr "\n" " ")" = "h264 aac " ] &&
   [ "$(probe out.mp4 stream=nb_frames | head -1)" = 25 ] &&
   [ "$(probe out.mp4 format_tags=title)" = Hello ] &&
   [ "$(probe out.mp4 stream=pix_fmt | head -1)" = yuv420p ]'
row "the 4:2:0 chroma comes through unchanged in a lossless file" 0 '' \
  'gh filter "$M" av.mp4 chroma.mkv --quiet --set Gamma=2.5 -- -c:v ffv1' 'same_chroma chroma.mkv av.mp4 64 48'
row "a clip without audio" 0 '' 'gh filter "$M" silent.mp4 silent-out.mov --quiet' \
  '[ "$(probe silent-out.mov stream=codec_type)" = video ]'
row "rotation metadata: frames filtered upright" 0 '' \
  'gh filter "$M" rotated.mp4 upright.mp4 --quiet' \
  '[ "$(probe upright.mp4 stream=width,height | head -2 | tr "\n" x)" = 48x64x ] &&
   [ -z "$(probe upright.mp4 stream_side_data=rotation)" ]'
row "a Matroska ROTATE tag turns nothing, as in ffmpeg" 0 '' \
  'gh filter "$M" rotate-tag.mkv tag-out.mp4 --quiet' \
  '[ "$(probe tag-out.mp4 stream=width,height | head -2 | tr "\n" x)" = 64x48x ]'
row "preview: a Matroska ROTATE tag turns nothing" 0 '64x47, before and after' \
  'gh preview "$M" rotate-tag.mkv --output tag.png' \
  '[ "$(probe tag.png stream=width,height | tr "\n" x)" = 128x47x ]'
row "pixels that are not square keep their shape" 0 '' \
  'gh filter "$M" anamorphic.mp4 anamorphic-out.mkv --quiet' \
  '[ "$(probe anamorphic-out.mkv stream=sample_aspect_ratio)" = 8:9 ]'
row "variable rate: every frame kept at its own time" 0 '36 frames of 64x48 written to uneven-out.mkv' \
  'gh filter "$M" uneven.mp4 uneven-out.mkv' \
  '[ "$("$system_ffprobe" -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 uneven-out.mkv)" = \
     "$("$system_ffprobe" -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 uneven.mp4)" ] &&
   same_times uneven-out.mkv uneven.mp4'
row "variable rate in Matroska, which states no frame count: the video keeps its own times" 0 \
  '36 frames of 64x48 written to uneven2.mkv' 'gh filter "$M" uneven.mkv uneven2.mkv' \
  'same_times uneven2.mkv uneven.mkv && same_lead uneven2.mkv uneven.mkv'
row "colour tags: BT.470 BG, which ffmpeg's -color_trc spells gamma28" 0 '' \
  'gh filter "$M" pal.mkv pal.mp4 --quiet' \
  '[ "$(probe pal.mp4 stream=color_range,color_space,color_transfer,color_primaries | tr "\n" " ")" = \
     "tv bt470bg bt470bg bt470bg " ]'
row "odd size into H.264: padded, with a note" 0 'padded to 722x578' \
  'gh filter "$M" odd.nut odd.mp4' \
  '[ "$(probe odd.mp4 stream=width,height | tr "\n" x)" = 722x578x ]'
# The padded frames' luma: cut back to 721x577 it is the unpadded output's,
# its last column repeats the one before it and its last row the one
# above; the 4:2:0 chroma is the source's as it was (its planes already
# cover the odd size).
row "odd size into lossless H.264: the luma's last column and row repeated, the chroma kept" 0 '' \
  'gh filter "$M" odd.nut odd-qp0.mp4 --quiet --set Gamma=2.2 -- -c:v libx264 -qp 0 -pix_fmt yuv420p &&
   gh filter "$M" odd.nut odd-plain.nut --quiet --set Gamma=2.2' \
  'planes odd-qp0.mp4 gray padded.y && planes odd-plain.nut gray unpadded.y &&
   ff -f rawvideo -pix_fmt gray -s 722x578 -i padded.y -vf crop=721:577:0:0 -f rawvideo cut.y && cmp cut.y unpadded.y &&
   od -An -v -tu1 -w722 padded.y | awk "
     { n = split(\$0, p, \" \"); if (p[n] != p[n - 1]) bad++ }
     NR % 578 == 0 && \$0 != last { bad++ }
     { last = \$0 } END { exit bad > 0 }" &&
   planes odd-qp0.mp4 yuv420p padded.yuv && planes odd-plain.nut yuv420p unpadded.yuv &&
   same_chroma_odd padded.yuv unpadded.yuv'
row "10-bit source: converted, with a warning that --quiet keeps" 0 'converted to yuv422p' \
  'gh filter "$M" deep.nut deep-out.nut --quiet && grep -q "warning: " stderr.txt' '[ "$(probe deep-out.nut stream=pix_fmt)" = yuv422p ]'
row "pcm audio into .mp4: encoded to AAC; SubRip becomes mov_text" 0 'encoded to aac' \
  'gh filter "$M" subtitled.mkv from-mkv.mp4 && grep -q "subtitle stream 2 (subrip) becomes mov_text in .mp4" stderr.txt' \
  '[ "$(probe from-mkv.mp4 stream=codec_name | tr "\n" " ")" = "h264 aac mov_text " ]'
row "audio and subtitles copied where the container takes them" 0 '' \
  'gh filter "$M" subtitled.mkv copy.mkv --quiet' \
  '[ "$(probe copy.mkv stream=codec_name | tr "\n" " ")" = "h264 pcm_s16le subrip " ]'
# Whether a stream goes in as it is is the installed ffmpeg's answer: FLAC
# and Opus into .mp4 differ between releases (experimental in some, and no
# -strict is ever passed), so either is right, with a note when encoded.
copied_or_noted() {  # OUTPUT CODEC STREAM
  local got=$(probe "$1" stream=codec_name | tr "\n" " ")
  [ "$got" = "h264 $2 " ] ||
    { [ "$got" = "h264 aac " ] && grep -q "audio stream $3 ($2) cannot go into .mp4 as it is: encoded to aac" stderr.txt; }
}
row "mu-law sound stays mu-law in .mov" 0 '*' \
  'gh filter "$M" mulaw.mov mulaw-out.mov' \
  '! grep -q "note: audio" stderr.txt && [ "$(probe mulaw-out.mov stream=codec_name | tr "\n" " ")" = "h264 pcm_mulaw " ]'
row "FLAC into .mp4: copied where ffmpeg takes it, else encoded with a note" 0 '*' \
  'gh filter "$M" flac.mkv flac-out.mp4' 'copied_or_noted flac-out.mp4 flac 1'
row "Opus into .mp4: copied where ffmpeg takes it, else encoded with a note" 0 '*' \
  'gh filter "$M" opus.mkv opus-out.mp4' 'copied_or_noted opus-out.mp4 opus 1'
row "FLAC into .mov, which no release takes: encoded to AAC" 0 \
  'audio stream 1 (flac) cannot go into .mov as it is: encoded to aac' \
  'gh filter "$M" flac.mkv flac-out.mov' '[ "$(probe flac-out.mov stream=codec_name | tr "\n" " ")" = "h264 aac " ]'
row "--ffmpeg DIR finds the programs there" 0 '' \
  'mkdir -p tools && ln -sf "$(tool ffmpeg)" tools/ffmpeg$exe && ln -sf "$(tool ffprobe)" tools/ffprobe$exe &&
   without_path gh filter "$M" av.mp4 via-dir.nut --quiet --ffmpeg tools' '[ -s via-dir.nut ]'
row "progress on a terminal" 0 '*' \
  'on_tty tty.txt filter "$M" av.mp4 progress.nut' \
  'screen_text tty.txt | grep -q "frame 25, "'

# --- preview ---------------------------------------------------------------------
section preview
row "preview: two halves of the stored size, upright" 0 'before and after, written to p.png' \
  'gh preview "$M" rotated.mp4 --output p.png --at 0.2 --set BlackLevel=16' \
  '[ "$(probe p.png stream=width,height | tr "\n" x)" = 96x64x ]'
# The lower middle of a half of a preview (below the label, away from the
# seam) equals ffmpeg's own picture of the first frame through FILTER.
half_is() {  # PNG X FILTER
  ff -i "$1" -vf "crop=56:24:$2+4:24" -f rawvideo -pix_fmt rgb24 half.rgb &&
    ff -i av.mp4 -frames:v 1 -vf "$3" frame.png &&
    ff -i frame.png -vf "crop=56:24:4:24" -f rawvideo -pix_fmt rgb24 frame.rgb && cmp -s half.rgb frame.rgb
}
row "preview: the left half is the source frame, the right one filtered" 0 '' \
  'gh preview "$M" av.mp4 --output halves.png --at 0 --quiet --set Gamma=2.2' \
  'lut="lutyuv=y=$(curve_expr 2200 0 255):u=val:v=val"
   half_is halves.png 0 null && half_is halves.png 64 "$lut" && ! half_is halves.png 64 null'
# A Windows ffmpeg may have no font search of its own: it is given one.
row "preview: the halves are labelled" 0 'before and after, written to labelled.png' \
  'gh preview "$M" av.mp4 --output labelled.png --at 0 && ! grep -q "cannot draw text" stderr.txt' \
  '[ -s labelled.png ]'
row "preview: by default the middle of the video, not of its longer sound" 0 'frame at 1.000 s,' \
  'gh preview "$M" short.mkv --output mid.png' '[ -s mid.png ]'
row "preview: the middle of a video that starts 11 ms after its sound" 0 'frame at 0.511 s,' \
  'gh preview "$M" late.mkv --output mid-late.png' '[ -s mid-late.png ]'
row "preview: no frame past the end" 1 'no frame at 30 s in av.mp4 (it lasts 1.' \
  'gh preview "$M" av.mp4 --output late.png --at 30' '[ ! -e late.png ]'
row "preview: a time that is no time" 2 'bad --at "1h"' 'gh preview "$M" av.mp4 --output x.png --at 1h'
# Times ffmpeg would refuse in its own words, or read as another time.
while read -r at text; do
  row "preview: --at $at is no time" 2 "bad --at \"$at\": $text" \
    'gh preview "$M" av.mp4 --output x.png --at '"$at" '[ ! -e x.png ]'
done << 'CASES'
. expected seconds
1:. expected seconds
00:99:99 minutes and seconds are 0 to 59
99999999999999999999 too large
CASES
row "filter: an image-sequence pattern as OUTPUT, refused before anything is written" 2 \
  'is a pattern that ffmpeg would write as a sequence of pictures' \
  'gh filter "$M" av.mp4 "seq%03d.png" -- -c:v png' '[ -z "$(ls | grep -e "^seq" -e "\.part")" ]'
# INPUT is the file it names: a white picture named img%d.png beside a black
# img1.png, which ffmpeg's picture reader would take by the pattern.
ff $(lavfi color=white:s=16x16) -frames:v 1 -update 1 white.png
ff $(lavfi color=black:s=16x16) -frames:v 1 -update 1 img1.png
cp white.png 'img%d.png' && cp white.png 'img[1].png'
all_white() { "$system_ffmpeg" -v error -i "$1" -f rawvideo -pix_fmt gray - | tr -d '\377' | [ "$(wc -c)" -eq 0 ]; }
while read -r name; do
  row "levels: INPUT $name is that file, not a pattern" 0 '*' \
    'gh levels "'"$name"'"' 'out_line "  minimum   255"'
done << 'CASES'
img%d.png
img[1].png
CASES
row "filter: INPUT img%d.png is that file, not a pattern" 0 '*' \
  'gh filter "$M" "img%d.png" pattern.mkv --quiet -- -c:v ffv1' 'all_white pattern.mkv'
row "preview: INPUT img%d.png is that file, not a pattern" 0 '*' \
  'gh preview "$M" "img%d.png" --output pattern.png' \
  '"$system_ffmpeg" -v error -i pattern.png -vf crop=16:2:0:14 -f rawvideo -pix_fmt gray - |
   tr -d "\377" | [ "$(wc -c)" -eq 0 ]'
row "an INPUT with pattern characters that does not exist: ffprobe's reason" 1 'cannot read nothing*.png' \
  'gh levels "nothing*.png"'
# Tags and names from a clip reach the screen with their control characters
# escaped: an attachment named to set the window title, a timecode that
# clears the screen.
ff -i av.mp4 -c copy -metadata:s:v:0 timecode="$(printf '\033[2J')" -attach notes.txt \
  -metadata:s:t:0 mimetype=text/plain -metadata:s:t:0 filename="$(printf 'f\033]0;title\007.ttf')" \
  hostile.mkv
row "control characters from a clip are shown escaped" 0 'attachment 2 (f\x1B]0;title\x07.ttf)' \
  'gh filter "$M" hostile.mkv hostile.mp4 --quiet' \
  'grep -qF "timecode \"\\x1B[2J\"" stderr.txt && ! grep -q "$(printf "[\033\007]")" stderr.txt'
row "levels: a raw file without --size is told about --size" 1 'raw yuyv422 frames are read with --size WxH' \
  'head -c 3000 /dev/urandom > noise.yuv && gh levels noise.yuv'
row "levels --sample on /dev/zero: refused, not read for ever" 2 '--sample needs a file to pick frames from' \
  'gh levels /dev/zero --size 4x2 --sample 2'
# A PNG of 30000x30000 pixels (its header alone), more than ffmpeg decodes.
printf '\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x75\x30\x00\x00\x75\x30\x01\x00\x00\x00\x00\x4e\x5c\xc5\x17\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\x60\x80\x00\x00\x00\x08\x00\x01\xb7\x58\x73\x95\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82' > huge.png
for command in "levels huge.png" 'preview "$M" huge.png --output huge-p.png'; do
  row "${command%% *}: a picture too large for ffmpeg, said with its size" 1 \
    'huge.png: its frames are 30000x30000, larger than ffmpeg decodes' "gh $command" '[ ! -e huge-p.png ]'
done
row "preview: a .jpg is a JPEG" 0 '' 'gh preview "$M" av.mp4 --output p.JPG --at 0.5 --quiet' \
  '[ "$(probe p.JPG stream=codec_name)" = mjpeg ]'
row "preview: a picture name it cannot write, refused before any decoding" 2 \
  'preview writes a PNG or a JPEG picture' 'gh preview "$M" av.mp4 --output p.gif' '[ ! -e p.gif ]'
row "preview: seconds with their unit, and a clock time echoed as given" 0 'frame at 00:00:00.5,' \
  'gh preview "$M" av.mp4 --output s1.png --at 0.5s && grep -q "frame at 0.5 s," stderr.txt &&
   gh preview "$M" av.mp4 --output s2.png --at 00:00:00.5' 'cmp -s s1.png s2.png'
row "preview: --output is required" 2 '--output FILE is required' 'gh preview "$M" av.mp4'

# --- errors --------------------------------------------------------------------------
section errors
row "no ffmpeg on the PATH" 1 "ffmpeg$exe was not found $(on_wine && echo "beside gammahost.exe or ")on the PATH: $(on_wine && echo get a Windows build of || echo install) ffmpeg" \
  'without_path gh filter "$M" av.mp4 none.mp4' '[ ! -e none.mp4 ]'
# On Windows ffmpeg.exe and ffprobe.exe beside gammahost.exe come before
# the PATH; those in the current folder are never run.
mkdir -p own here && ln -sf "$e2e_host" "$M" own/ && ln -sf "$e2e_host" "$M" here/ &&
  if on_wine; then ln -sf "$tools/ffmpeg.exe" "$tools/ffprobe.exe" own/ && ln -sf "$tools/ffmpeg.exe" "$tools/ffprobe.exe" .; fi
row --wine "ffmpeg.exe beside gammahost.exe, before the PATH" 0 '' \
  'without_path "${e2e_runner[@]}" own/gammahost.exe filter av.mp4 own.nut --quiet' \
  '[ "$(probe own.nut stream=codec_name | head -1)" = ffv1 ]'
row --wine "ffmpeg.exe in the current folder is never run" 1 'ffmpeg.exe was not found beside gammahost.exe or on the PATH' \
  'without_path "${e2e_runner[@]}" here/gammahost.exe filter av.mp4 here.nut' '[ ! -e here.nut ]'
row "no ffmpeg in --ffmpeg DIR" 1 "no ffmpeg$exe in empty" \
  'mkdir -p empty && gh filter "$M" av.mp4 none.mp4 --ffmpeg empty'
row "a missing input: ffprobe's reason" 1 'cannot read missing.mp4: No such file or directory' \
  'gh filter "$M" missing.mp4 none.mp4' '[ ! -e none.mp4 ]'
row "an input that is no clip" 1 'cannot read notes.txt: Invalid data found' \
  'gh filter "$M" notes.txt none.mp4'
row "an input without video" 1 'song.m4a has no video stream' 'gh filter "$M" song.m4a none.mp4'
row "output equal to input" 2 'is the input path same.mp4' \
  'cp av.mp4 same.mp4 && gh filter "$M" same.mp4 ./same.mp4' 'cmp same.mp4 av.mp4'
# Windows' \\.\X:\ form names an ordinary file, here through Wine's drive Z:.
dotted() { echo "\\\\.\\Z:${PWD//\//\\}\\$1"; }
row --wine "a \\.\ OUTPUT naming the input: refused" 2 'is the input path same.mp4' \
  'cp av.mp4 same.mp4 && gh filter "$M" same.mp4 "$(dotted same.mp4)"' 'cmp same.mp4 av.mp4'
row --wine "a \\.\ --plot naming the clip: refused" 2 'is the input path same.mp4' \
  'gh levels same.mp4 --plot "$(dotted same.mp4)"' 'cmp same.mp4 av.mp4'
row --wine "a \\.\ OUTPUT of another file: staged and checked" 0 '' \
  'gh filter "$M" av.mp4 "$(dotted dotted.mp4)" --quiet' \
  '[ "$(probe dotted.mp4 stream=nb_frames | head -1)" = 25 ] && [ -z "$(ls -a | grep gammahost-)" ]'
row "ffmpeg failing: its last lines, nothing under OUTPUT, no leftovers" 1 'Unknown encoder' \
  'echo old > kept.mp4 && gh filter "$M" av.mp4 kept.mp4 -y -- -c:v no-such-encoder' \
  'grep -q "ffmpeg failed (exit code" stderr.txt && [ "$(cat kept.mp4)" = old ] &&
   [ -z "$(ls -a | grep gammahost-)" ]'
row "standard input is no clip file" 2 'INPUT cannot be standard input' 'gh filter "$M" - out.mp4 -y'
# Under Wine, /dev/stdin is Linux's device seen through the drive Z:.
row "/dev/stdin, which each ffmpeg would open as its own, is no clip file" 2 \
  "filter reads INPUT more than once: /dev/stdin is $(on_wine && echo a device || echo an open descriptor), not a file" \
  'gh filter "$M" /dev/stdin from-stdin.mp4 < av.mp4' '[ ! -e from-stdin.mp4 ]'
row "standard output is no clip file" 2 'its output cannot be standard output' 'gh filter "$M" av.mp4 -'
row "a folder as OUTPUT" 1 'it is a directory' 'mkdir -p folder.mp4 && gh filter "$M" av.mp4 folder.mp4'
row "an older OUTPUT is replaced only on success" 0 '' \
  'echo old > older.nut && gh filter "$M" av.mp4 older.nut -y --quiet' \
  '[ "$(probe older.nut stream=codec_name | head -1)" = ffv1 ] && [ -z "$(ls -a | grep gammahost-)" ]'
row "an extension without a default encoder" 2 'no default video encoder for ".avi" files' \
  'gh filter "$M" av.mp4 out.avi'
row "an OUTPUT without an extension" 2 'out has no extension to choose a container by' \
  'gh filter "$M" av.mp4 out' '[ ! -e out ]'
row "-- with nothing after it" 2 'no encoder options after --' 'gh filter "$M" av.mp4 out.mkv --'
row "an OUTPUT without an extension, with encoder options" 2 'noext has no extension to choose a container by' \
  'gh filter "$M" av.mp4 noext -- -c:v ffv1' '[ ! -e noext ] && [ -z "$(ls | grep gammahost-)" ]'
row "an OUTPUT without an extension, its format given" 0 '' \
  'gh filter "$M" av.mp4 noext --quiet -- -c:v ffv1 -f matroska' \
  '[ "$(probe noext stream=codec_name | head -1)" = ffv1 ]'
# SIGTERM, or under Wine Ctrl+C (Windows has no SIGTERM), which a
# background job ignores unless it is given back, once the encoder writes.
row "an interrupted run leaves nothing, said so, ending as the interrupt does" "$(on_wine && echo 58 || echo 143)" \
  'gammahost: interrupted; cut.mp4 not written' \
  'ff $(lavfi testsrc2=s=320x240:r=25:d=20) -c:v libx264 -preset ultrafast long.mp4 &&
   { env --default-signal=INT "${e2e_runner[@]}" "$e2e_host" filter "$M" long.mp4 cut.mp4 -- -c:v libx264 -preset veryslow & } &&
   for _ in $(seq 100); do ls cut.gammahost-* > /dev/null 2>&1 && break; sleep 0.1; done &&
   kill -$(on_wine && echo INT || echo TERM) $! && wait $!' \
  '[ ! -e cut.mp4 ] && [ -z "$(ls -a | grep gammahost-)" ]'
# SIGKILL, which no handler of ours sees, with the encoder at its slowest
# on large frames, so that one left alone would run on for many seconds
# after the end of its input. The children go with gammahost: none of the
# processes that name the clip (by a path unique to this run) is left.
# The kill comes a second after the file beside OUTPUT is made (Wine takes
# a while to start gammahost), with both children running.
gone() { for _ in $(seq 20); do pgrep -f -- "$1" > /dev/null || return 0; sleep 0.1; done; return 1; }
row "SIGKILL during filter: no ffmpeg left running, the old file kept" 137 '*' \
  'mkdir -p killed && ff $(lavfi testsrc2=s=1280x720:r=25:d=4) -c:v libx264 -preset ultrafast killed/big.mp4 &&
   echo old > killed/out.mp4 &&
   { "${e2e_runner[@]}" "$e2e_host" filter "$M" "$PWD/killed/big.mp4" killed/out.mp4 -y -- -c:v libx264 -preset placebo & pid=$!
     for _ in $(seq 100); do ls killed/out.gammahost-* > /dev/null 2>&1 && break; sleep 0.1; done
     sleep 1; kill -KILL $pid; wait $pid; }' \
  'gone "$PWD/killed/big.mp4" && [ "$(cat killed/out.mp4)" = old ]'


# --- streams -------------------------------------------------------------------------
section streams
# Every stream of the source goes into OUTPUT where its container holds it,
# or a warning says what is left out and why.
ff $(lavfi testsrc2=s=64x48:r=25:d=1) $(lavfi smptebars=s=32x24:r=25:d=1) -map 0 -map 1 \
  -filter:v:0 setsar=8/9 -colorspace:v:0 bt709 -c:v libx264 -pix_fmt yuv420p two-videos.mkv
ff $(lavfi color=red:s=32x32) -frames:v 1 cover.jpg
ff -i av.mp4 -i cover.jpg -map 0 -map 1 -c copy -disposition:v:1 attached_pic cover.mp4
ff $(lavfi testsrc2=s=64x48:r=25:d=1) -c:v libx264 -pix_fmt yuv420p -timecode 01:02:03:04 timecode.mov
printf 'not really a font' > font.ttf
printf '[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize\nStyle: Default,Arial,20\n\n[Events]\nFormat: Layer, Start, End, Style, Text\nDialogue: 0,0:00:00.00,0:00:00.80,Default,hello\n' > words.ass
ff -i av.mp4 -i words.ass -map 0 -map 1 -c copy -attach font.ttf \
  -metadata:s:t mimetype=application/x-truetype-font fonts.mkv
ff $(lavfi testsrc2=s=64x48:r=25:d=1) -vf setfield=tff -c:v libx264 -flags +ildct+ilme -pix_fmt yuv420p top.mkv
ff $(lavfi testsrc2=s=64x48:r=25:d=1) -vf setfield=bff -c:v libx264 -flags +ildct+ilme -pix_fmt yuv420p bottom.mp4
ff $(lavfi testsrc2=s=64x48:r=25:d=0.4) -vf format=yuva420p -c:v libvpx-vp9 alpha.webm
# Closed captions as broadcast H.264 carries them: an ATSC caption SEI
# (GA94, two CEA-608 byte pairs) before every picture.
ff $(lavfi testsrc2=s=64x48:r=25:d=1) -c:v libx264 -bf 0 -pix_fmt yuv420p -bsf:v h264_mp4toannexb -f h264 plain.h264
perl -0777 -pe 's/(\x00\x00\x01)(?=[\x01\x21\x25\x41\x61\x65])/\x00\x00\x01\x06\x04\x11\xb5\x00\x31GA94\x03\x42\xff\xfc\x80\x80\xfc\x80\x80\xff\x80$1/g' \
  plain.h264 > captioned.h264
ff -fflags +genpts -r 25 -i captioned.h264 -c copy captioned.mkv

# The packets of STREAM (in ffmpeg's -map form) of FILE, as an MD5.
packets() { ff -i "$1" -map "0:$2" -c copy -f md5 -; }
# Each video frame's "interlaced,top field first" flags, one a line.
fields() { "$system_ffprobe" -v error -select_streams v:0 -show_entries frame=interlaced_frame,top_field_first -of csv=p=0 "$1"; }

row "streams: a second video is copied as it is, with a warning" 0 \
  'video stream 1 (h264) is copied as it is: only stream 0 is filtered' \
  'gh filter "$M" two-videos.mkv two-videos-out.mkv --quiet' \
  '[ "$(probe two-videos-out.mkv stream=codec_name | tr "\n" " ")" = "h264 h264 " ] &&
   [ "$(packets two-videos-out.mkv v:1)" = "$(packets two-videos.mkv v:1)" ] &&
   [ "$(probe two-videos-out.mkv stream=sample_aspect_ratio | tr "\n" " ")" = "8:9 1:1 " ] &&
   [ "$(probe two-videos-out.mkv stream=color_space | tr "\n" " ")" = "$(probe two-videos.mkv stream=color_space | tr "\n" " ")" ]'
row "streams: closed captions in the video's frames, which the pipe cannot carry: a warning" 0 \
  'the closed captions (CEA-608/708) in the frames of stream 0 are left out' \
  'gh filter "$M" captioned.mkv captioned-out.mp4 --quiet' \
  '[ "$(probe captioned-out.mp4 stream=codec_name | tr "\n" " ")" = "h264 " ]'
row "streams: cover art into .mp4, copied as cover art" 0 '' \
  'gh filter "$M" cover.mp4 cover-out.mp4 --quiet' \
  '[ "$(probe cover-out.mp4 stream=codec_name | tr "\n" " ")" = "h264 aac mjpeg " ] &&
   [ "$(probe cover-out.mp4 stream_disposition=attached_pic | tr "\n" " ")" = "0 0 1 " ] &&
   [ "$(packets cover-out.mp4 v:1)" = "$(packets cover.mp4 v:1)" ]'
row "streams: cover art into .mov, which ffmpeg does not write: a warning" 0 \
  'cover art (stream 2, mjpeg) is left out: ffmpeg writes cover art only into .mp4' \
  'gh filter "$M" cover.mp4 cover-out.mov --quiet' \
  '[ "$(probe cover-out.mov stream=codec_name | tr "\n" " ")" = "h264 aac " ]'
for out in mov mp4; do
  row "streams: a .mov timecode into .$out, as a timecode track" 0 '' \
    "gh filter \"\$M\" timecode.mov timecode-out.$out --quiet" \
    "[ \"\$(probe timecode-out.$out stream=codec_type | tr '\n' ' ')\" = 'video data ' ] &&
     [ \"\$(probe timecode-out.$out stream_tags=timecode | tr '\n' ' ')\" = '01:02:03:04 01:02:03:04 ' ]"
done
row "streams: a .mov timecode into .mkv, as a tag, with a note" 0 \
  'the timecode 01:02:03:04 is kept as a tag: .mkv has no timecode track' \
  'gh filter "$M" timecode.mov timecode-out.mkv' \
  '[ "$(probe timecode-out.mkv stream_tags=timecode)" = 01:02:03:04 ]'
row "streams: ASS subtitles with their font into .mkv" 0 '' \
  'gh filter "$M" fonts.mkv fonts-out.mkv --quiet' \
  '[ "$(probe fonts-out.mkv stream=codec_name | tr "\n" " ")" = "h264 aac ass ttf " ] &&
   [ "$(probe fonts-out.mkv stream_tags=filename | tr -d "\n")" = font.ttf ] &&
   ff -dump_attachment:t fonts-got.ttf -i fonts-out.mkv; cmp fonts-got.ttf font.ttf'
row "streams: ASS into .mp4 becomes mov_text; the font is left out, with a warning" 0 \
  'attachment 3 (font.ttf) cannot go into .mp4: left out' \
  'gh filter "$M" fonts.mkv fonts-out.mp4 && grep -q "subtitle stream 2 (ass) becomes mov_text in .mp4" stderr.txt' \
  '[ "$(probe fonts-out.mp4 stream=codec_name | tr "\n" " ")" = "h264 aac mov_text " ]'
# Each frame keeps which field comes first, into H.264 and FFV1; where
# the container states a field order it is the source's (ffmpeg writes tb
# for top field first into Matroska, and ffprobe guesses tt for H.264 in
# MP4 either way).
for s in "top.mkv top.mkv" "top.mkv top.mp4" "bottom.mp4 bottom.mkv" "bottom.mp4 bottom.mp4"; do
  set -- $s
  row "streams: interlaced $1 into $2: the field order kept" 0 '' \
    "gh filter \"\$M\" $1 fields-$2 --quiet" \
    "[ \"\$(fields fields-$2)\" = \"\$(fields $1)\" ] && fields $1 | grep -q '^1,' &&
     case $2 in *.mkv) [ \"\$(probe fields-$2 stream=field_order)\" = \$(case $1 in top*) echo tb ;; *) echo bb ;; esac) ] ;; esac"
done
row "streams: interlaced into FFV1 in .mkv: the field order stated" 0 '' \
  'gh filter "$M" bottom.mp4 fields-ffv1.mkv --quiet -- -c:v ffv1' \
  '[ "$(probe fields-ffv1.mkv stream=field_order)" = bb ]'
row "streams: interlaced into .nut, which cannot say so: a warning" 0 \
  'the field order (bb) is left out: .nut cannot state it' \
  'gh filter "$M" bottom.mp4 fields.nut --quiet'
row "streams: VP9 alpha, which ffmpeg's own decoder does not read: a warning" 0 \
  "video stream 0 (vp9) has an alpha channel, which ffmpeg's own decoder does not read" \
  'gh filter "$M" alpha.webm alpha-out.mkv --quiet' \
  '[ "$(probe alpha-out.mkv stream=pix_fmt)" = yuv420p ]'
# --- range ---------------------------------------------------------------------------
section range
# Full-range sources: yuvj 4:2:0, 4:2:2 and 4:4:4 (JPEG frames), a yuv420p
# one tagged pc, and RGB and gray stills and an RGB FFV1 clip, which are
# converted as ffmpeg converts them to full-range BT.601 YUV. Their luma
# and chroma spread over 0..255.
wide="lutyuv=y=val*1.3-30"
for f in 420 422 444; do
  ff $(lavfi testsrc2=s=64x48:r=25:d=0.2) -vf "$wide,format=yuvj${f}p" -c:v mjpeg -q:v 2 j$f.mkv
done
ff $(lavfi testsrc2=s=64x48:r=25:d=0.2) -vf "$wide" -pix_fmt yuv420p -color_range pc -c:v ffv1 pc420.mkv
ff $(lavfi testsrc2=s=64x48:r=25:d=0.2) -pix_fmt bgr0 -c:v ffv1 rgb.mkv
ff $(lavfi testsrc2=s=64x48:r=1:d=1) -frames:v 1 still.png
ff $(lavfi testsrc2=s=64x48:r=1:d=1) -frames:v 1 -pix_fmt gray16be gray.png
# The range tags of OUTPUT's video: "RANGE SPACE".
tags() { probe "$1" stream=color_range,color_space | head -2 | tr '\n' ' '; }
# Each source to lossless Matroska, filter off and with Gamma 1.6 black 16:
# luma the source's (as FORMAT, the conversion for RGB and gray) through
# the table, chroma the source's, tagged full range; the default .mp4 says
# full range too, with the source's luma when the filter is off (lossless
# H.264 in the default yuv420p).
for s in "j420.mkv yuvj420p bt470bg" "j422.mkv yuvj422p bt470bg" "j444.mkv yuvj444p bt470bg" \
  "pc420.mkv yuv420p unknown" "rgb.mkv yuvj444p bt470bg" "still.png yuvj444p bt470bg" \
  "gray.png yuvj420p bt470bg"; do
  set -- $s
  src=$1 fmt=$2 space=$3 stem=${1%.*}
  row "range: $src into .mkv, the filter off: bit for bit, tagged full range" 0 '*' \
    "gh filter \"\$M\" $src $stem-off.mkv --set UseGammaFilter=0 -- -c:v ffv1" \
    "exact $stem-off.mkv $src val $fmt && [ \"\$(tags $stem-off.mkv)\" = 'pc $space ' ]"
  row "range: $src into .mkv, Gamma 1.6 black 16: lutyuv on the source's values" 0 '*' \
    "gh filter \"\$M\" $src $stem-g.mkv --set Gamma=1.6 --set BlackLevel=16 -- -c:v ffv1" \
    "exact $stem-g.mkv $src '$(curve_expr 1600 16 255)' $fmt"
  row "range: $src into the default .mp4: tagged full range, luma kept" 0 '*' \
    "gh filter \"\$M\" $src $stem.mp4 --quiet --set UseGammaFilter=0 &&
     gh filter \"\$M\" $src $stem-qp0.mp4 --quiet --set UseGammaFilter=0 -- -c:v libx264 -qp 0 -pix_fmt yuv420p" \
    "[ \"\$(tags $stem.mp4)\" = 'pc $space ' ] && planes $stem-qp0.mp4 gray a.y && planes $src gray b.y && cmp a.y b.y"
done
section video-range
# Video-range sources tagged tv keep their values and their tag (H.264
# leaves a lone tv out: untagged, it is video range).
for f in 420 422 444; do
  ff $(lavfi testsrc2=s=64x48:r=25:d=0.2) -pix_fmt yuv${f}p -color_range tv -c:v ffv1 tv$f.mkv
  row "range: video-range 4:${f:1:1}:${f:2:1} into .mkv and .mp4: lutyuv on its values, tagged video range" 0 '' \
    "gh filter \"\$M\" tv$f.mkv tv$f-g.mkv --quiet --set Gamma=1.6 --set BlackLevel=16 -- -c:v ffv1 &&
     gh filter \"\$M\" tv$f.mkv tv$f.mp4 --quiet" \
    "exact tv$f-g.mkv tv$f.mkv '$(curve_expr 1600 16 255)' yuv${f}p &&
     [ \"\$(probe tv$f-g.mkv stream=color_range)\" = tv ] && [ \"\$(probe tv$f.mp4 stream=color_range)\" != pc ]"
done
row "range: an RGB source is converted, with a warning that --quiet keeps" 0 \
  'the clip'"'"'s pixels are bgr0, which the frames cannot carry as they are: converted to yuv444p (full range, BT.601' \
  'gh filter "$M" rgb.mkv rgb-warn.mkv --quiet -- -c:v ffv1' '[ "$(probe rgb-warn.mkv stream=pix_fmt)" = yuv444p ]'
# levels counts a converted source's luma as the frames the other commands
# get it: the same report as for filter's own frames of it, the filter off.
for src in deep.nut rgb.mkv gray.png; do
  row "levels: the luma of $src is that of the frames filter gets" 0 '*' \
    "gh filter \"\$M\" $src lv-${src%.*}.mkv --quiet --set UseGammaFilter=0 -- -c:v ffv1 &&
     gh levels $src | sed 1d > lv-a.txt && gh levels lv-${src%.*}.mkv | sed 1d > lv-b.txt" \
    'cmp lv-a.txt lv-b.txt'
done
row "range: NUT records no range, and says so" 0 'NUT records no colour range' \
  'gh filter "$M" j420.mkv j420.nut --set UseGammaFilter=0' \
  'planes j420.nut yuv420p a.yuv && planes j420.mkv yuvj420p b.yuv && cmp a.yuv b.yuv &&
   [ "$(tags j420.nut)" = "unknown unknown " ]'
# Below the label, away from the seam.
row "range: preview of a full-range source shows it as ffmpeg does" 0 '' \
  'gh preview "$M" j444.mkv --output j444.png --at 0 --quiet --set UseGammaFilter=0' \
  'ff -i j444.png -vf crop=56:24:4:24 -f rawvideo -pix_fmt rgb24 half.rgb &&
   ff -i j444.mkv -frames:v 1 -vf crop=56:24:4:24 -f rawvideo -pix_fmt rgb24 frame.rgb && cmp half.rgb frame.rgb'

# Video range: testsrc2 lies in 16..235. levels' plain suggestion stretches
# it to 0..255, past what a player shows, and filter says how much; its
# --range video line keeps it in 16..235, its luma that of table with the
# same line.
ff $(lavfi testsrc2=s=64x48:r=25:d=0.4) -pix_fmt yuv420p -c:v ffv1 tv.mkv
suggested() { sed -n "/^  $1 /{p;q}" "$2"; }  # the first line of options that starts so
row "range: levels' suggestion on a video-range clip: filter says what leaves 16..235" 0 \
  'the source is video range: after the table' \
  'gh levels tv.mkv > tv-levels.txt && gh filter "$M" tv.mkv tv-full.mkv $(suggested --set tv-levels.txt) -- -c:v ffv1 &&
   gh levels tv-full.mkv' \
  'grep -q "^video range: nothing below 16 or above 235" tv-levels.txt && out_has "outside 16..235: "'
row "range: levels' --range video line keeps a video-range clip in 16..235, as table draws it" 0 '' \
  'gh filter "$M" tv.mkv tv-video.mkv --quiet $(suggested "--range video" tv-levels.txt) -- -c:v ffv1 &&
   gh table "$M" $(suggested "--range video" tv-levels.txt) > tv-table.txt && gh levels tv-video.mkv' \
  'out_line "video range: nothing below 16 or above 235" && out_line "  minimum   16" && out_line "  maximum   235" &&
   exact tv-video.mkv tv.mkv "$(table_expr tv-table.txt)" yuv420p'
row "range: preview on a video-range clip says what leaves 16..235, and not with --range video" 0 \
  'the source is video range: after the table' \
  'gh preview "$M" tv.mkv --output tv-p.png --set BlackLevel=30 &&
   gh preview "$M" tv.mkv --output tv-pv.png --set BlackLevel=30 --range video 2> pv-err.txt' \
  '! grep -q "video range" pv-err.txt'
row "range: nothing said of video range on a full-range source" 0 '*' \
  'gh filter "$M" j420.mkv j420-nonote.mkv --set BlackLevel=30 -- -c:v ffv1' '! grep -q "video range" stderr.txt'
# --- tables on clips ------------------------------------------------------------------
section tables
# filter and preview take the table sources ini takes; the module loads the
# table as a stored table from a private directory, current for the run.
# Big-endian 16-bit words, as curves files hold them: version 4, two
# curves, the composite one 0/0 64/80 192/230 255/255 as output, input
# pairs, then a colour curve of 20 points, which is never read.
words() { for w in "$@"; do printf "\\x$(printf %02x $((w >> 8)))\\x$(printf %02x $((w & 255)))"; done; }
{ words 4 2 4 0 0 80 64 230 192 255 255 20; for i in $(seq 0 19); do words $i $i; done; } > lift.acv
gh table "$M" --acv lift.acv > kp/acv.txt 2> /dev/null
row "tables on clips: filter --points with commas, as a link writes them, into FFV1" 0 \
  'the table: key points 0/0 64/80 192/230 255/255, pchip' \
  'gh filter "$M" av.mp4 tp.mkv --points "0/0,64/80,192/230,255/255" -- -c:v ffv1' \
  "exact tp.mkv av.mp4 '$(table_expr kp/table.txt)' yuv420p"
row "tables on clips: filter --acv draws the natural spline, as table --acv does" 0 \
  'the table: key points lift.acv: 0/0 64/80 192/230 255/255, natural' \
  'gh filter "$M" av.mp4 ta.nut --acv lift.acv' \
  "exact ta.nut av.mp4 '$(table_expr kp/acv.txt)' yuv420p && ! cmp -s kp/acv.txt kp/table.txt"
row "tables on clips: preview --acv, the right half through the table" 0 \
  'the table: key points lift.acv:' \
  'gh preview "$M" av.mp4 --output tacv.png --at 0 --acv lift.acv' \
  "half_is tacv.png 0 null && half_is tacv.png 64 'lutyuv=y=$(table_expr kp/acv.txt):u=val:v=val'"
# From another directory, with a gamma.ini there that must be neither read
# nor written: every relative path still names what it named.
mkdir -p away/in away/out && cp av.mp4 lift.acv away/in/ && printf '[Gamma]\r\n64=0\r\n' > away/gamma.ini
row "tables on clips: relative INPUT, OUTPUT and --acv from another directory" 0 'lift.acv' \
  '(cd away && gh filter "$M" in/av.mp4 out/rel.nut --acv in/lift.acv &&
    gh preview "$M" in/av.mp4 --output out/rel.png --at 0 --acv in/lift.acv --quiet)' \
  "exact away/out/rel.nut av.mp4 '$(table_expr kp/acv.txt)' yuv420p && [ -s away/out/rel.png ] &&
   [ \"\$(cat away/gamma.ini)\" = \"\$(printf '[Gamma]\\r\\n64=0\\r\\n')\" ] && [ \"\$(ls away)\" = \"\$(printf 'gamma.ini\\nin\\nout')\" ]"
# A table source gives the whole table: no setting goes with it, the
# stored-table switch neither.
row "tables on clips: a table source with --set bUseStoredTable=0 is refused" 2 \
  '--points gives the whole table; the curve settings (--set, --settings) do not apply' \
  'gh filter "$M" av.mp4 refused.nut --points "0/0 255/255" --set bUseStoredTable=0' '[ ! -e refused.nut ]'
row "tables on clips: a curves file it cannot use, and nothing written" 1 \
  'curves file one-point.acv: the composite curve (1 of 1) has 1 point' \
  'words 4 1 1 0 0 > one-point.acv && gh preview "$M" av.mp4 --output none.png --acv one-point.acv' \
  '[ ! -e none.png ]'

# --- batch ---------------------------------------------------------------------------
section batch
# A shoot of the table's clips in two folders, an AVI among them, one of 10
# bits (a warning) and one cut to its first 3000 bytes, and two as cameras
# write them: a camcorder's .mts (192-byte packets, H.264 and AC-3, its
# clock at an hour) and an action camera's full-range .mp4 at 29.97 frames/s
# with a timecode track. Each good output must be what filter makes of its
# clip, packet for packet.
mkdir -p shoot/day1 shoot/day2
cp av.mp4 uneven.mkv shoot/day1/ && cp pal.mkv subtitled.mkv deep.nut shoot/day2/
ff $(lavfi testsrc2=s=64x48:r=25:d=0.4) -c:v mpeg4 -q:v 2 shoot/day2/deck.avi
ff $(lavfi testsrc2=s=64x48:r=25:d=1) $(lavfi sine=d=1) -c:v libx264 -pix_fmt yuv420p -c:a ac3 \
  -output_ts_offset 3600 -f mpegts -mpegts_m2ts_mode 1 shoot/day1/camera.mts
ff $(lavfi testsrc2=s=64x48:r=30000/1001:d=1) $(lavfi sine=d=1) -c:v libx264 -pix_fmt yuvj420p \
  -color_range pc -c:a aac -timecode 19:26:48:04 shoot/day1/action.mp4
# npm's Linux ffprobe crashes on the .mts: there the clips are read with the
# system's ffprobe beside npm's ffmpeg, as in the clock rows.
if [ -n "$tools" ] && ! on_wine; then
  mkdir -p ts-tools && ln -sf "$(tool ffmpeg)" ts-tools/ffmpeg && ln -sf "$system_ffprobe" ts-tools/ffprobe
  PATH=$PWD/ts-tools:$PATH
fi
head -c 3000 av.mp4 > shoot/day1/broken.mp4
echo "not a clip" > shoot/day2/notes.txt
packets_all() { ff -i "$1" -map 0 -c copy -f framemd5 - | grep -v '^#'; }
as_filter() {  # CLIP...: each output under graded/ is filter's own
  local c
  for c in "$@"; do
    gh filter "$M" "shoot/$c" "single-${c//\//-}.mkv" -y --quiet --set Gamma=1.6 -- -c:v ffv1 &&
      cmp <(packets_all "single-${c//\//-}.mkv") <(packets_all "graded/shoot/${c%.*}.mkv") ||
      { echo "graded/shoot/${c%.*}.mkv differs from filter's"; return 1; }
  done
}
once() { sed 's|\\\\|/|g' "${2:-graded.jsonl}" | grep -c "\"input\":\"shoot/$1\""; }
row "batch: every good clip as filter makes it; the corrupt one failed, named and reported" 1 \
  'failed: shoot/day1/broken.mp4: cannot read' \
  'gh batch --module "$M" shoot --recursive --output-dir graded --format mkv --report graded.jsonl --set Gamma=1.6 -- -c:v ffv1' \
  'as_filter day1/av.mp4 day1/uneven.mkv day1/camera.mts day1/action.mp4 day2/pal.mkv day2/subtitled.mkv \
     day2/deck.avi day2/deep.nut &&
   grep -q "8 of 9 clips written, 0 skipped (already there), 1 failed" stderr.txt &&
   grep -q "gammahost: warning: shoot/day2/deep.nut: " stderr.txt &&
   grep -q "note: shoot/day1/action.mp4: the timecode 19:26:48:04 is kept as a tag" stderr.txt &&
   [ "$(wc -l < graded.jsonl)" -eq 9 ] && [ "$(grep -c "\"result\":\"written\"" graded.jsonl)" -eq 8 ] &&
   grep "broken.mp4" graded.jsonl | grep -q "\"result\":\"failed\",\"frames\":0,.*\"reason\":\"cannot read" &&
   [ ! -e graded/shoot/day2/notes.mkv ] && [ -z "$(find graded -name "*gammahost-*")" ]'
row "batch: a rerun does only the failed clip again" 1 'failed: shoot/day1/broken.mp4' \
  'ls -l --time-style=full-iso -R graded > before.txt &&
   gh batch --module "$M" shoot --recursive --output-dir graded --format mkv --report graded.jsonl --set Gamma=1.6 -- -c:v ffv1' \
  'ls -l --time-style=full-iso -R graded | cmp - before.txt && [ "$(wc -l < graded.jsonl)" -eq 18 ] &&
   [ "$(tail -9 graded.jsonl | grep -c "\"result\":\"skipped\"")" -eq 8 ] &&
   grep -q "0 of 9 clips written, 8 skipped (already there), 1 failed" stderr.txt'
row "batch: -y makes an output that is there again" 0 '' \
  'echo old > graded/shoot/day1/av.mkv &&
   gh batch --module "$M" shoot/day1/av.mp4 -y --output-dir graded --format mkv --quiet --set Gamma=1.6 -- -c:v ffv1' \
  'as_filter day1/av.mp4'
row "batch: --shard 1/3, 2/3 and 3/3 take every clip once" 0 '*' \
  'for k in 1 2 3; do gh batch --module "$M" shoot --recursive --shard $k/3 --output-dir sharded --report shard$k.jsonl -- -c:v ffv1; done; true' \
  '[ "$(cat shard?.jsonl | wc -l)" -eq 9 ] &&
   for c in day1/action.mp4 day1/av.mp4 day1/broken.mp4 day1/camera.mts day1/uneven.mkv day2/deck.avi \
     day2/deep.nut day2/pal.mkv day2/subtitled.mkv; do
     [ "$(cat shard?.jsonl | once "$c" -)" -eq 1 ] || exit 1; done &&
   for k in 1 2 3; do [ "$(wc -l < shard$k.jsonl)" -eq 3 ] || exit 1; done'
row "batch: the inputs one a line from standard input" 0 '' \
  'printf "shoot/day1/av.mp4\r\n\nshoot/day2/pal.mkv\n" | gh batch --module "$M" --inputs-from - --output-dir listed --quiet' \
  '[ -s listed/shoot/day1/av.mp4 ] && [ -s listed/shoot/day2/pal.mkv ]'
row "batch: two inputs onto one output are refused before anything starts" 2 'would both be written to' \
  'mkdir -p c1 c2 && cp av.mp4 c1/c.mp4 && cp av.mp4 c2/c.mp4 && gh batch --module "$M" "$PWD/c1/c.mp4" "$PWD/c2/c.mp4" --output-dir both' \
  '[ ! -e both ]'
row --wine "batch: names that differ only in case are one output on Windows" 2 'would both be written to' \
  'mkdir -p cased && cp av.mp4 cased/A.mp4 && cp av.mp4 cased/a.mp4 && gh batch --module "$M" cased --output-dir cased-out' \
  '[ ! -e cased-out ]'
row "batch: an output that would be its own input is refused" 2 'would be written over its input' \
  'gh batch --module "$M" av.mp4 --output-dir .' 'cmp av.mp4 shoot/day1/av.mp4'
row "batch: no INPUT" 2 'no INPUT given' 'gh batch --module "$M" --output-dir none' '[ ! -e none ]'
row "batch: settings from standard input, which no clip's filter would see" 2 \
  '--settings cannot be standard input' 'printf "[GammaFilter]\nGamma=1600\n" | gh batch --module "$M" av.mp4 --output-dir none --settings -' '[ ! -e none ]'
# An interrupt once the first clip is written, the other two still being
# encoded: the one finished stays, nothing else is left, and the report
# says which.
row "batch: an interrupt ends every child and leaves only what was finished" "$(on_wine && echo 58 || echo 143)" 'interrupted' \
  'mkdir -p longs && ff $(lavfi testsrc2=s=64x48:r=25:d=0.2) -c:v ffv1 longs/a-short.nut &&
   ff $(lavfi testsrc2=s=320x240:r=25:d=20) -c:v libx264 -preset ultrafast longs/b-long.mp4 && cp longs/b-long.mp4 longs/c-long.mp4 &&
   { env --default-signal=INT "${e2e_runner[@]}" "$e2e_host" batch --module "$M" longs --jobs 3 --output-dir cut --report cut.jsonl -- -c:v libx264 -preset veryslow & } &&
   for _ in $(seq 300); do [ -e cut/longs/a-short.nut ] && break; sleep 0.1; done && sleep 0.5 &&
   kill -$(on_wine && echo INT || echo TERM) $! && wait $!' \
  '[ -s cut/longs/a-short.nut ] && [ "$(ls -A cut/longs)" = a-short.nut ] &&
   grep -q "a-short.nut\",\"output\":[^,]*,\"result\":\"written\"" cut.jsonl &&
   [ "$(grep -c "\"result\":\"interrupted\"" cut.jsonl)" -eq 2 ] && grep -q "1 of 3 clips written" stderr.txt'

e2e_finish
