#!/usr/bin/env bash
# Packs the release zip from a win32 build:
#   dist.sh BUILD_DIR OUT_DIR
# The same commit gives the same bytes: file times are the commit's time,
# entries are sorted, and zip stores no extra attributes.
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
top=$(dirname "$here")
version=$(cat "$build/VERSION")
name=GammaFilter-$version-win32
prefix=$build/wineprefix

work=$(mktemp -d)
trap 'rm -rf "$work"; "$here/wine.sh" stop "$prefix"' EXIT
stage=$work/$name
mkdir -p "$stage/examples" "$out"
cp "$build/bin/GammaFilter.dll" "$build/bin/gammahost.exe" "$stage/"
cp "$top/docs/side-by-side.png" "$top/docs/table-editor.png" "$stage/"
# The guide as a page a double click opens, its pictures beside it.
"$here/guide-html.sh" "$top/docs/USER-GUIDE.md" > "$stage/USER-GUIDE.html"
cp "$top/editor/table-editor.html" "$stage/"
cp "$top/examples/soft-contrast.acv" "$stage/examples/"

# Each example is the mapping gammahost reads out of the DLL for its settings.
"$here/wine.sh" start "$prefix"
example() {
  local file=$1
  shift
  "$here/wine.sh" run "$prefix" "$build/bin/gammahost.exe" ini "$build/bin/GammaFilter.dll" "$@" \
    > "$stage/examples/$file"
}
example identity.ini --set Gamma=1.0 --set BlackLevel=0 --set WhiteLevel=255
example gentle-brightening.ini --set Gamma=1.2
example video-to-full-range.ini --set Gamma=1.0 --set BlackLevel=16 --set WhiteLevel=235

(cd "$stage" && find . -type f | LC_ALL=C sort | sed 's|^\./||' | xargs sha256sum > "$work/SHA256SUMS")
mv "$work/SHA256SUMS" "$stage/SHA256SUMS"

epoch=$(git -C "$top" log -1 --format=%ct 2>/dev/null || echo 315532800)
find "$stage" -exec touch -h -d "@$epoch" {} +
chmod -R u=rwX,go=rX "$stage"
rm -f "$out/$name.zip"
(cd "$work" && find "$name" | LC_ALL=C sort | TZ=UTC zip -X -D -q -@ "$out/$name.zip")
echo "$out/$name.zip"
