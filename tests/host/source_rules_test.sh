#!/bin/sh
# Source checks of host/, one rule a run:
#   platform  nothing above system/ tells one system from another: that lives
#             in system/*_posix.cpp and system/*_windows.cpp, which CMake
#             chooses between; main.cpp may choose wmain or main.
#   threads   threads of our own start in one place, the frame scheduler;
#             system/ starts the reader of each child's standard error. A
#             thread begun anywhere else would be a second scheduler, with
#             its own way of failing.
# Usage: source_rules_test.sh HOST_DIR platform|threads
host=${1:?usage: source_rules_test.sh HOST_DIR platform|threads} rule=${2:-}
case $rule in
platform)
  pattern='_WIN32|_WIN64|__MINGW32__|__MINGW64__|_MSC_VER|__linux__|__unix__|__APPLE__'
  allowed='^\./main\.cpp:'
  fix="a platform check above host/system/; move it into a _posix/_windows pair there" ;;
threads)
  pattern='std::(j?thread|async)\b|CreateThread|_beginthread'
  allowed='^\./media/frame_scheduler\.cpp:'
  fix="a thread started outside the frame scheduler; run it through MoveFrames" ;;
*) echo "usage: source_rules_test.sh HOST_DIR platform|threads" >&2; exit 2 ;;
esac
[ -d "$host/system" ] || { echo "source_rules_test: no $host/system" >&2; exit 2; }
found=$(cd "$host" && grep -rnE "$pattern" . | grep -v -e '^\./system/' -e "$allowed")
if [ -n "$found" ]; then
  echo "source_rules_test: $fix:" >&2
  echo "$found" >&2
  exit 1
fi
echo "source_rules_test: $rule holds"
