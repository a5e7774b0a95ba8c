#!/bin/sh
# Nothing in host/ above system/ tells one system from another: that lives
# in system/*_posix.cpp and system/*_windows.cpp, which CMake chooses
# between. main.cpp may choose wmain or main.
# Usage: platform_seam_test.sh HOST_DIR
host=${1:?usage: platform_seam_test.sh HOST_DIR}
[ -d "$host/system" ] || { echo "platform_seam_test: no $host/system" >&2; exit 2; }
found=$(cd "$host" &&
  grep -rnE '_WIN32|_WIN64|__MINGW32__|__MINGW64__|_MSC_VER|__linux__|__unix__|__APPLE__' . |
  grep -v -e '^\./system/' -e '^\./main\.cpp:')
if [ -n "$found" ]; then
  echo "platform_seam_test: a platform check above host/system/; move it into a _posix/_windows pair there:" >&2
  echo "$found" >&2
  exit 1
fi
echo "platform_seam_test: no platform check above host/system/"
