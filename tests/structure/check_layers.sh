#!/usr/bin/env bash
# Holds the folders of src/ to the include rules of ARCHITECTURE.md.
#
#   check_layers.sh ROOT
#
# ROOT holds ARCHITECTURE.md, src/ and (optionally) CMakeLists.txt. The table under the heading
# "Include rules" of ARCHITECTURE.md lists, for each folder of src/, the folders its files may
# include besides its own. The check fails (exit 1, one line per fault) when
#  - the table breaks the fixed rules: platform includes only platform, core only core, screen
#    only platform and core, sim never radio, screen or app, and nobody but app includes app;
#  - the folders of the table form a loop;
#  - a row names a folder that no file of its own folder includes (an arrow that carries nothing);
#  - a folder of src/ has no row;
#  - a file of src/ includes a header of a folder its row does not name, or names a header
#    without its folder;
#  - a zep_layer(...) line of CMakeLists.txt links a folder its row does not name, or a folder
#    with sources has no such line.
set -u
root=${1:?usage: check_layers.sh ROOT}
table="$root/ARCHITECTURE.md"
[ -f "$table" ] || { echo "no $table"; exit 1; }
[ -d "$root/src" ] || { echo "no $root/src"; exit 1; }

folders=$(cd "$root/src" && find . -mindepth 1 -maxdepth 1 -type d | sed 's#^\./##' | sort)
with_sources=$(cd "$root/src" && find . -mindepth 2 -maxdepth 2 -name '*.cpp' | sed 's#^\./##; s#/.*##' | sort -u)
sources=$(cd "$root/src" && find . -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's#^\./##' | sort)
cmake_lines=""
[ -f "$root/CMakeLists.txt" ] && cmake_lines=$(grep -E '^[[:space:]]*zep_layer\(' "$root/CMakeLists.txt")

{
  # The rows of the table: "row FOLDER ALLOWED...".
  awk '
    /^#+ +Include rules/ { inside = 1; next }
    inside && /^#/ { exit }
    inside && /^\|/ {
      n = split($0, cells, "|")
      if (n < 4 || cells[2] !~ /`/) next
      folder = cells[2]; gsub(/[` \t]/, "", folder)
      line = "row " folder
      rest = cells[3]
      while (match(rest, /`[a-z_]+`/)) {
        line = line " " substr(rest, RSTART + 1, RLENGTH - 2)
        rest = substr(rest, RSTART + RLENGTH)
      }
      print line
    }' "$table"
  for f in $folders; do echo "folder $f"; done
  for f in $with_sources; do echo "sources $f"; done
  echo "$cmake_lines" | sed -n 's/^[[:space:]]*zep_layer(\([^)#]*\)).*/cmake \1/p'
  # The includes of every file: "include FILE LINE HEADER".
  for s in $sources; do
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/src/$s" |
      sed "s#^\([0-9]*\):[^\"]*\"\([^\"]*\)\".*#include $s \1 \2#"
  done
} | awk -v haveCmake="$([ -n "$cmake_lines" ] && echo 1 || echo 0)" '
  function fail(text) { print text; faults++ }
  function allowed(from, to) { return from == to || ((from, to) in may) }
  # Depth-first search for a loop of folders; path holds the folders on the way.
  function visit(f, path,    t) {
    if (state[f] == 1) { fail("the include rules form a loop: " path " -> " f); return }
    if (state[f] == 2) return
    state[f] = 1
    for (t in rowOf) if (t != f && ((f, t) in may)) visit(t, path " -> " t)
    state[f] = 2
  }
  $1 == "row" {
    rowOf[$2] = 1
    rows++
    for (i = 3; i <= NF; i++) may[$2, $i] = 1
    next
  }
  $1 == "folder" { folder[$2] = 1; folders++; next }
  $1 == "sources" { sourced[$2] = 1; next }
  $1 == "cmake" {
    linked[$2] = 1
    for (i = 3; i <= NF; i++)
      if (!allowed($2, $i)) fail("CMakeLists.txt: zep_layer(" $2 ") links " $i ", which its row does not name")
    next
  }
  $1 == "include" {
    file = $2; line = $3; header = $4
    split(file, parts, "/"); from = parts[1]
    if (header !~ /\//) { fail("src/" file ":" line ": #include \"" header "\" names no folder"); next }
    split(header, hparts, "/"); to = hparts[1]
    if ((to in folder) || (to in rowOf)) {
      if (!allowed(from, to)) fail("src/" file ":" line ": " from " may not include " to " (\"" header "\")")
      else if (from != to) used[from, to] = 1
    }
    next
  }
  END {
    if (rows == 0) fail("ARCHITECTURE.md has no table under \"Include rules\"")
    # The fixed rules that the table itself must keep.
    for (key in may) {
      split(key, p, SUBSEP); a = p[1]; b = p[2]
      if (a == b) continue
      if (a == "platform") fail("the table lets platform include " b ": platform includes only platform")
      if (a == "core") fail("the table lets core include " b ": core includes only core")
      if (a == "screen" && b != "platform" && b != "core")
        fail("the table lets screen include " b ": screen includes only platform and core")
      if (a == "sim" && (b == "radio" || b == "screen" || b == "app"))
        fail("the table lets sim include " b ": sim never includes radio, screen or app")
      if (b == "app") fail("the table lets " a " include app: nobody but app includes app")
    }
    for (f in rowOf) visit(f, f)
    # A subsystem names another only where it really calls across.
    for (key in may) {
      split(key, p, SUBSEP); a = p[1]; b = p[2]
      if (a != b && (a in folder) && !((a, b) in used))
        fail("the row of " a " names " b ", which no file of src/" a " includes: drop it from the row")
    }
    for (f in folder) if (!(f in rowOf)) fail("src/" f " has no row in the include rules of ARCHITECTURE.md")
    if (haveCmake) for (f in sourced) if (!(f in linked)) fail("CMakeLists.txt: src/" f " has no zep_layer line")
    if (faults) { print faults " fault(s) against the include rules"; exit 1 }
    print "include rules kept: " folders " folders"
  }
'
