#!/usr/bin/env bash
# Checks a release zip made by dist.sh from BUILD_DIR into DIST_DIR: its
# contents against SHA256SUMS, the version resources as Windows reads them
# (under Wine), and that a clean second build packs byte-identical files.
#   check-dist.sh BUILD_DIR DIST_DIR
set -uo pipefail
build=$(realpath "$1")
dist=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
top=$(dirname "$here")
version=$(cat "$build/VERSION")
name=GammaFilter-$version-win32
zip=$dist/$name.zip
prefix=$build/wineprefix

work=$(mktemp -d)
trap 'rm -rf "$work"; "$here/wine.sh" stop "$prefix"' EXIT
passed=0 failed=0
check() {  # NAME COMMAND...
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $what"; fi
}

unzip -q "$zip" -d "$work/unpacked" || { echo "FAIL: cannot unpack $zip"; exit 1; }
pkg=$work/unpacked/$name
check "contents are summed in SHA256SUMS" bash -c "cd '$pkg' && sha256sum --quiet -c SHA256SUMS"
expected="GammaFilter.dll SHA256SUMS USER-GUIDE.html examples/gentle-brightening.ini examples/identity.ini examples/soft-contrast.acv examples/video-to-full-range.ini gammahost.exe side-by-side.png table-editor.html table-editor.png"
check "the package holds what it should" test "$(cd "$pkg" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs)" = "$expected"
check "every file but SHA256SUMS is summed" test "$(wc -l < "$pkg/SHA256SUMS")" -eq 10

check "the guide is a page with its pictures, no Markdown left" bash -c "
  grep -q '<img src=\"side-by-side.png\"' '$pkg/USER-GUIDE.html' &&
  grep -q '<img src=\"table-editor.png\"' '$pkg/USER-GUIDE.html' &&
  grep -q '<table>' '$pkg/USER-GUIDE.html' && ! grep -q '](' '$pkg/USER-GUIDE.html'"

"$here/wine.sh" start "$prefix"
for file in GammaFilter.dll gammahost.exe; do
  "$here/wine.sh" run "$prefix" "$build/bin/version_info.exe" "$pkg/$file" > "$work/$file.version" 2>&1
  check "$file: FileVersion $version" grep -qx "FileVersion=$version" <(tr -d '\r' < "$work/$file.version")
  check "$file: ProductName" grep -qx "ProductName=Gamma Filter" <(tr -d '\r' < "$work/$file.version")
  check "$file: FileDescription" grep -q "^FileDescription=Gamma Filter" <(tr -d '\r' < "$work/$file.version")
done
sed 's/^/  /' "$work/GammaFilter.dll.version"

# The examples load back to the mapping they were made from.
mkdir -p "$work/stored"
cp "$pkg/examples/video-to-full-range.ini" "$work/stored/gamma.ini"
(cd "$work/stored" && "$here/wine.sh" run "$prefix" "$pkg/gammahost.exe" table "$pkg/GammaFilter.dll" --set bUseStoredTable=1) > "$work/loaded.txt"
"$here/wine.sh" run "$prefix" "$pkg/gammahost.exe" table "$pkg/GammaFilter.dll" --set Gamma=1.0 --set BlackLevel=16 --set WhiteLevel=235 > "$work/curve.txt"
check "an example table loads back to its curve" cmp -s "$work/loaded.txt" "$work/curve.txt"
"$here/wine.sh" stop "$prefix"

# The table editor from the package, in headless chromium.
editor=0
"$top/tests/editor/fetch.sh" > /dev/null
GF_PACKAGE=$pkg node --test --test-reporter=spec "$top/tests/editor/dist_test.mjs" > "$work/editor.log" 2>&1 ||
  { editor=1; cat "$work/editor.log"; }
check "the table editor opens each example to its own values" test "$editor" -eq 0

# A second build from nothing, in another directory, packs the same bytes.
second=$top/build/dist-check
rm -rf "$second"
cmake -S "$top" -B "$second" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DGF_TESTS=OFF -DGF_BENCH=OFF > "$work/second.log" 2>&1 &&
  cmake --build "$second" --target GammaFilter gammahost >> "$work/second.log" 2>&1 &&
  "$here/dist.sh" "$second" "$work/second-dist" >> "$work/second.log" 2>&1 || { cat "$work/second.log"; echo "FAIL: second build"; exit 1; }
check "a second build gives the same GammaFilter.dll" cmp "$build/bin/GammaFilter.dll" "$second/bin/GammaFilter.dll"
check "a second build gives the same gammahost.exe" cmp "$build/bin/gammahost.exe" "$second/bin/gammahost.exe"
check "a second build gives the same zip" cmp "$zip" "$work/second-dist/$name.zip"
rm -rf "$second"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
