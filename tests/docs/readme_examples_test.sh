#!/usr/bin/env bash
# Runs the README's Linux examples as written, after make install: the
# native build is installed under a root of its own (its /usr/local standing
# for the real one) and each ```sh linux block runs in a folder that holds a
# clip.mp4, as a user's would.
#   tests/docs/readme_examples_test.sh SOURCE_DIR BUILD_DIR
set -u
top=$1
build=$2
work=$build/readme-examples
rm -rf "$work" && mkdir -p "$work/run" || exit 1
trap 'rm -rf "$work"' EXIT
DESTDIR="$work/root" cmake --install "$build" --prefix /usr/local --strip > /dev/null || exit 1
export PATH="$work/root/usr/local/bin:$PATH"
cd "$work/run" || exit 1
ffmpeg -v error -f lavfi -i testsrc2=s=160x120:r=25:d=15 -f lavfi -i sine=d=15 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest clip.mp4 || exit 1

fail=0 n=0
while IFS= read -r -d '' block; do
  n=$((n + 1))
  script=${block//\/usr\/local/$work/root/usr/local}
  if out=$(bash -e -o pipefail -c "$script" 2>&1 < /dev/null); then
    echo "ok    example $n: $(head -c 70 <<< "${block#*$'\n'}" | head -1)"
  else
    echo "FAIL  example $n:"; sed 's/^/      /' <<< "$block"; sed 's/^/      output: /' <<< "$out" | tail -5
    fail=1
  fi
done < <(awk '/^```sh linux$/ { on = 1; next } /^```$/ && on { on = 0; printf "%c", 0; next } on { print }' \
           "$top/README.md")
[ "$n" -gt 0 ] || { echo "FAIL  no Linux examples found"; fail=1; }
exit $fail
