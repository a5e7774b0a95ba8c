#!/bin/sh
# Checks every #include "..." of the files under HOST against the layer
# rules in RULES (host/layers.txt): a file may include its own folder and
# the folders its folder's line lists, nothing else of the project. The
# rules themselves must point one way only: no folder may reach itself.
#   scripts/check-layers.sh HOST RULES
set -eu
host=$1
rules=$2
cd "$host"
find . -type f \( -name '*.cpp' -o -name '*.h' \) | sort | while read -r f; do
  f=${f#./}
  case $f in */*) echo "$f ${f%%/*}" ;; *) echo "$f $f" ;; esac
done | awk -v rules="$rules" '
  BEGIN {
    while ((getline line < rules) > 0) {
      sub(/#.*/, "", line)
      n = split(line, w, /[ \t]+/)
      first = 0
      for (i = 1; i <= n; ++i) {
        if (w[i] == "") continue
        if (!first) { first = 1; layer = w[i]; known[layer] = 1; continue }
        allowed[layer, w[i]] = 1
        edges[layer] = edges[layer] " " w[i]
      }
    }
    # A folder that reaches itself through the rules is a cycle.
    for (l in known) {
      delete seen; todo = edges[l]
      while (todo != "") {
        split(todo, q, " "); todo = ""
        for (k in q) {
          m = q[k]
          if (m == "" || (m in seen)) continue
          seen[m] = 1
          if (m == l) { print rules ": " l " reaches itself: the rules must point down"; bad = 1 }
          todo = todo " " edges[m]
        }
      }
    }
  }
  {
    file = $1; layer = $2
    if (!(layer in known)) { print "host/" file ": its folder " layer " has no line in " rules; bad = 1; next }
    while ((getline line < file) > 0) {
      if (line !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
      inc = line
      sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", inc)
      sub(/".*/, "", inc)
      if (inc ~ /^host\//) {
        rest = substr(inc, 6)
        target = (index(rest, "/") ? substr(rest, 1, index(rest, "/") - 1) : rest)
        if (target == layer || ((layer, target) in allowed)) continue
        why = "host/" target " is not below " layer
      } else {
        if ((layer, inc) in allowed) continue
        why = layer " may not include it"
      }
      print "host/" file " includes \"" inc "\": " why; bad = 1
    }
    close(file)
  }
  END { exit bad }
'
