#!/usr/bin/env bash
# Installs the ffmpeg and ffprobe builds that package-lock.json beside this
# script pins, from the npm registry, into DEST, and links them into
# DEST/bin for gammahost's --ffmpeg DIR or a PATH.
#   fetch.sh DEST linux|win32
# linux: the x86-64 Linux builds; win32: the 32-bit Windows ones, which npm
# picks on Linux only with --os and --cpu (npm 10.1 on). Nothing is fetched
# again while DEST holds what the lock file says. Without the registry the
# test that needs these fails here, with npm's reason: npm passes over an
# optional package it cannot fetch, so its log is read for why.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
dest=${1:?usage: fetch.sh DEST linux|win32}
case ${2:-} in
  linux) platform=() ffmpeg=@ffmpeg-installer/linux-x64/ffmpeg ffprobe=@ffprobe-installer/linux-x64/ffprobe ;;
  win32)
    platform=(--os=win32 --cpu=ia32)
    ffmpeg=@ffmpeg-installer/win32-ia32/ffmpeg.exe ffprobe=@ffprobe-installer/win32-ia32/ffprobe.exe
    ;;
  *) echo "usage: fetch.sh DEST linux|win32" >&2; exit 2 ;;
esac
fail() { echo "fetch.sh: $*" >&2; exit 1; }

if [ ${#platform[@]} -gt 0 ]; then
  npm_version=$(npm --version)
  major=${npm_version%%.*} minor=${npm_version#*.} minor=${minor%%.*}
  [ "$major" -gt 10 ] || { [ "$major" -eq 10 ] && [ "$minor" -ge 1 ]; } ||
    fail "npm $npm_version cannot install another platform's packages: npm 10.1 or later can"
fi

mkdir -p "$dest"
# One install at a time, where several builds' tests share DEST.
exec 9> "$dest.lock"
flock 9
stamp=$dest/node_modules/.installed-lock.json log=$dest/npm-ci.log
if ! cmp -s "$here/package-lock.json" "$stamp"; then
  cp "$here/package.json" "$here/package-lock.json" "$dest/"
  # The packages' own install step only sets the execute bit, which the
  # links below do too.
  npm ci --prefix "$dest" --ignore-scripts --no-audit --no-fund --loglevel=verbose "${platform[@]}" \
    > "$log" 2>&1 || fail "npm ci failed in $dest: $(grep -m1 'npm error' "$log" || tail -1 "$log")"
fi
for program in "$ffmpeg" "$ffprobe"; do
  if [ ! -f "$dest/node_modules/$program" ]; then
    rm -f "$stamp"
    fail "cannot install $(dirname "$program") from the npm registry" \
      "($(grep -m1 -o 'failed with [A-Za-z_]*' "$log" || echo "see $log"))"
  fi
done
cp "$here/package-lock.json" "$stamp"

mkdir -p "$dest/bin"
for program in "$ffmpeg" "$ffprobe"; do
  chmod +x "$dest/node_modules/$program"
  ln -sf "../node_modules/$program" "$dest/bin/$(basename "$program")"
done
echo "fetch.sh: $(basename "$ffmpeg") and $(basename "$ffprobe") for $2 in $dest/bin"
