#!/usr/bin/env bash
# Runs Windows programs under Wine headless, in a prefix of the build's own.
#   wine.sh start PREFIX        create the prefix once, start its server and services
#   wine.sh run PREFIX EXE ...  run one program (creates the prefix if needed)
#   wine.sh stop PREFIX         stop the prefix's server and everything in it
# Keeping one server up for a whole test run saves seconds per test and
# keeps a half-started server from holding the test runner's pipe.
set -euo pipefail

cmd=${1:?usage: wine.sh start|run|stop PREFIX ...}
prefix=$(realpath -m "${2:?usage: wine.sh start|run|stop PREFIX ...}")
shift 2

export WINEPREFIX=$prefix
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko installer, no windows.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# The server's socket folder goes under the prefix, not /tmp, where a
# stopped server would leave it behind.
export TMPDIR=$WINEPREFIX.tmp
mkdir -p "$TMPDIR"

ensure_prefix() {
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 </dev/null
      wineserver -w
    fi
  ) 9>"$WINEPREFIX.lock"
}

# Windows has Arial in its Fonts folder; a bare prefix has no font file
# there. A free font under that name lets a program that looks for one
# (gammahost, for ffmpeg's drawtext) find it as on Windows.
ensure_font() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  [ -e "$fonts/arial.ttf" ] || { mkdir -p "$fonts" && cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$fonts/arial.ttf"; }
}

case $cmd in
  start)
    ensure_prefix
    ensure_font
    # A server already running for this prefix is fine.
    wineserver -p >/dev/null 2>&1 </dev/null || true
    wine wineboot >/dev/null 2>&1 </dev/null
    ;;
  run)
    ensure_prefix
    ensure_font
    exec wine "$@"
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    ;;
  *)
    echo "wine.sh: unknown command $cmd" >&2
    exit 2
    ;;
esac
