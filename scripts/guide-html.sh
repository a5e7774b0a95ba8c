#!/usr/bin/env bash
# The user guide as one HTML page, for the release zip: GitHub-flavoured
# Markdown (its tables) through cmark-gfm, in a page of our own with a
# little style. The same text gives the same bytes.
#   guide-html.sh GUIDE.md > GUIDE.html
set -euo pipefail
guide=${1:?usage: guide-html.sh GUIDE.md}
title=$(sed -n '1s/^# *//p' "$guide")
cat << HEAD
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>$title</title>
<style>
body { font: 16px/1.5 system-ui, sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em; color: #222; }
code, pre { font-family: Consolas, monospace; background: #f3f3f3; }
pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.6em; text-align: left; vertical-align: top; }
img { max-width: 100%; }
</style>
</head>
<body>
HEAD
cmark-gfm --extension table --extension autolink "$guide"
printf '</body>\n</html>\n'
