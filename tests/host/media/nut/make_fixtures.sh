#!/usr/bin/env bash
# Remakes the NUT streams nut_reader_test reads, as gammahost's decoder has
# ffmpeg write them, with the ffmpeg given (5.1 and 4.1 were used):
#   make_fixtures.sh FFMPEG SUFFIX
#   steps-SUFFIX.nut  8x6 4:2:0, 4 frames at 10/s then 6 at 30/s, from 1 s
#   steps-SUFFIX.yuv  the same frames as raw planes
#   big-SUFFIX.nut    one 256x258 grey frame, long enough for a checksum
set -eu
ffmpeg=$1 suffix=$2
cd "$(dirname "$0")"
decode() { "$ffmpeg" -nostdin -hide_banner -v error -y -copyts "$@"; }
source="testsrc2=s=8x6:r=30:d=0.6,select='gte(t\,0.4)+not(mod(n\,3))',setpts=PTS+1/TB"
decode -f lavfi -i "$source" -map_metadata -1 -vsync passthrough -c:v rawvideo -pix_fmt yuv420p \
  -enc_time_base -1 -f nut "steps-$suffix.nut"
decode -f lavfi -i "$source" -vsync passthrough -f rawvideo -pix_fmt yuv420p "steps-$suffix.yuv"
decode -f lavfi -i testsrc2=s=256x258:r=25:d=0.04 -map_metadata -1 -c:v rawvideo -pix_fmt gray \
  -enc_time_base -1 -f nut "big-$suffix.nut"
