#!/usr/bin/env bash
# Installs the browser tests' driver (playwright-core, which drives
# Debian's chromium and downloads no browser of its own) at the versions of
# package-lock.json beside this script, into its node_modules. Only the
# tests that drive the page ask for it: nothing else downloads it.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
# One install at a time, where several builds' tests share the folder.
exec 9> "$here/.fetch.lock"
flock 9
stamp=$here/node_modules/.installed-lock.json
if ! cmp -s "$here/package-lock.json" "$stamp"; then
  echo "fetch.sh: npm ci in tests/editor"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix "$here" --no-audit --no-fund --loglevel=error
  cp "$here/package-lock.json" "$stamp"
fi
