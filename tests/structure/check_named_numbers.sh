#!/usr/bin/env bash
# Fails on a bare screen mode, help topic or screen buffer number at a use in src/.
#
#   check_named_numbers.sh ROOT
#
# The lists that give these numbers their names (src/screen/screen_modes.h, help_topics.h and
# buffer_numbers.h) are the only places they may stand. Elsewhere the check reports (exit 1, one
# line per fault):
#  - a number assigned to or compared with screenMode or helpTopic;
#  - a number handed as the screen buffer to a function or function pointer whose first parameter
#    is named `buffer` (as declared anywhere in src/), or as either buffer of copyScreen;
#  - a number given to a ..._BUFFER constant, or to a variable named buffer or b.
# Comments, strings and character literals are not looked at.
set -u
root=${1:?usage: check_named_numbers.sh ROOT}
[ -d "$root/src" ] || { echo "no $root/src"; exit 1; }
files=$(cd "$root" && find src -type f \( -name '*.cpp' -o -name '*.h' \) \
  ! -path src/screen/screen_modes.h ! -path src/screen/help_topics.h ! -path src/screen/buffer_numbers.h | sort)
[ -n "$files" ] || { echo "no sources under $root/src"; exit 1; }

cd "$root" && awk '
  function fail(text) { print FILENAME ":" FNR ": " text ": " original; faults++ }
  # The line without comments, strings and character literals.
  function code(line,    out, c, i, n, quote) {
    out = ""; n = length(line)
    for (i = 1; i <= n; i++) {
      c = substr(line, i, 1)
      if (inComment) {
        if (c == "*" && substr(line, i + 1, 1) == "/") { inComment = 0; i++ }
        continue
      }
      if (quote != "") {
        if (c == "\\") i++
        else if (c == quote) { quote = ""; out = out c }
        continue
      }
      if (c == "/" && substr(line, i + 1, 1) == "/") break
      if (c == "/" && substr(line, i + 1, 1) == "*") { inComment = 1; i++; continue }
      if (c == "\"" || c == "\047") { quote = c; out = out c; continue }
      out = out c
    }
    return out
  }
  # The expression a text starts with: up to a ;, a , or a && or || outside parentheses, or the
  # ) that closes a parenthesis opened before it.
  function expression(text,    i, n, c, depth) {
    n = length(text); depth = 0
    for (i = 1; i <= n; i++) {
      c = substr(text, i, 1)
      if (c == "(") depth++
      else if (c == ")") { if (depth == 0) break; depth-- }
      else if (depth == 0 && (c == ";" || c == ",")) break
      else if (depth == 0 && (substr(text, i, 2) == "&&" || substr(text, i, 2) == "||")) break
    }
    return substr(text, 1, i - 1)
  }
  # A number that stands alone (not inside a name), e.g. 132 or 0x20.
  function hasNumber(text) { return match(" " text, /[^A-Za-z0-9_.][0-9]/) }
  # First pass: the names of the functions whose first parameter is the screen buffer.
  FNR == 1 {
    inComment = 0
    if (first == "") { first = FILENAME; pass = 1 } else if (FILENAME == first) pass = 2
  }
  pass == 1 {
    line = code($0)
    while (match(line, /[A-Za-z_][A-Za-z0-9_]*\)?\([ \t]*(const[ \t]+)?int16_t[ \t]+buffer[ \t]*[,)]/)) {
      name = substr(line, RSTART, RLENGTH)
      sub(/\)?\(.*/, "", name)
      takesBuffer[name] = 1
      line = substr(line, RSTART + RLENGTH)
    }
    next
  }
  {
    original = $0
    line = code($0)
    # screenMode and helpTopic: the value side of every assignment or comparison, up to the end
    # of its expression; comparisons of other names with numbers inside it are not values.
    rest = line
    while (match(rest, /(screenMode|helpTopic)[ \t]*(==|!=|=)[^=]/)) {
      value = substr(rest, RSTART + RLENGTH - 1)
      rest = value
      value = expression(value)
      gsub(/[A-Za-z_][A-Za-z0-9_]*[ \t]*(==|!=|<=|>=|<|>)[ \t]*[0-9]+/, "", value)
      if (hasNumber(value)) { fail("a bare screen mode or help topic"); break }
    }
    # Screen buffers handed to a function by number.
    rest = line
    while (match(rest, /[A-Za-z_][A-Za-z0-9_]*[ \t]*\([ \t]*-?[0-9]/)) {
      name = substr(rest, RSTART, RLENGTH)
      sub(/[ \t]*\(.*/, "", name)
      rest = substr(rest, RSTART + RLENGTH)
      if (name in takesBuffer) { fail("a bare screen buffer number"); break }
    }
    if (match(line, /copyScreen[ \t]*\([^,]*,[ \t]*-?[0-9]/)) fail("a bare screen buffer number")
    if (match(line, /(_BUFFER|int16_t[ \t]+(buffer|b))[ \t]*=[ \t]*-?[0-9]/)) fail("a screen buffer numbered outside its list")
  }
  END {
    if (faults) { print faults " bare number(s): name them in src/screen/screen_modes.h, help_topics.h or buffer_numbers.h"; exit 1 }
    print "no bare screen mode, help topic or screen buffer number"
  }
' $files $files
