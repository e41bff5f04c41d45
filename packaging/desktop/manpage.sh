#!/bin/sh
# Writes the manual page from the built game's own --help and --version, so that the two never disagree:
# the synopsis lines ("usage: tarvexa [...]" and the "[...]" lines after it), the option lines ("  --name ARG
# description", continued on more indented lines) and the notes (every other line) fill the @SYNOPSIS@,
# @OPTIONS@ and @NOTES@ lines of the template.
# usage: manpage.sh TARVEXA TEMPLATE DATE OUT
set -eu
game=$1 template=$2 date=$3 out=$4
help=$("$game" --help)
version=$("$game" --version)
printf '%s\n' "$help" | awk -v template="$template" -v date="$date" -v version="$version" '
# Roff-safe text: backslashes shown as such, minus signs of options as minus signs.
function esc(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  return s
}
# Running text: only words that start with "-" (options) get minus signs.
function text_esc(s,    n, w, i, out) {
  n = split(s, w, " ")
  out = ""
  for (i = 1; i <= n; i++) {
    gsub(/\\/, "\\e", w[i])
    if (w[i] ~ /^\(?-/) gsub(/-/, "\\-", w[i])
    out = out (i > 1 ? " " : "") w[i]
  }
  return out
}
function line_start(s) { return s ~ /^[.\047]/ ? "\\&" s : s }
# An option term: words starting with "-" in bold, their arguments in italics.
function term(s,    n, w, i, out) {
  n = split(s, w, " ")
  out = ""
  for (i = 1; i <= n; i++) {
    sub(/,$/, "", w[i])
    out = out (i > 1 ? " " : "") (w[i] ~ /^-/ ? "\\fB" esc(w[i]) "\\fR" : "\\fI" esc(w[i]) "\\fR")
  }
  return out
}
# A synopsis item "[--name ARG]": bracketed, the option in bold and its argument in italics.
function item(s,    inner) {
  inner = substr(s, 2, length(s) - 2)
  return "[" term(inner) "]"
}
{
  if (!done_synopsis && NR == 1 && $1 == "usage:") {
    sub(/^usage:[ ]+[^ ]+[ ]*/, "")
    synopsis_line($0)
    next
  }
  if (!done_synopsis && NR > 1 && $0 ~ /^[ ]+\[/) { synopsis_line($0); next }
  done_synopsis = 1
  if ($0 ~ /^[ ]+-/) {
    line = $0
    sub(/^[ ]+/, "", line)
    split_at = match(line, /[ ][ ]+/)
    if (split_at) {
      name = substr(line, 1, split_at - 1)
      text = substr(line, split_at + RLENGTH)
    } else {
      name = line
      text = ""
    }
    options = options ".TP\n" term(name) "\n" (text == "" ? "" : line_start(text_esc(text)) "\n")
    in_option = 1
    next
  }
  if (in_option && $0 ~ /^[ ]+[^ ]/) {
    line = $0
    sub(/^[ ]+/, "", line)
    options = options line_start(text_esc(line)) "\n"
    next
  }
  in_option = 0
  if ($0 ~ /^[ ]*$/) { notes = notes (notes == "" ? "" : ".PP\n"); next }
  notes = notes line_start(text_esc($0)) "\n"
}
function synopsis_line(s,    rest) {
  rest = s
  while (match(rest, /\[[^]]*\]/)) {
    synopsis = synopsis item(substr(rest, RSTART, RLENGTH)) "\n"
    rest = substr(rest, RSTART + RLENGTH)
  }
}
END {
  if (synopsis == "" || options == "") { print "manpage.sh: no synopsis or options in --help" > "/dev/stderr"; exit 1 }
  while ((getline t < template) > 0) {
    if (t == "@SYNOPSIS@") printf ".B tarvexa\n%s", synopsis
    else if (t == "@OPTIONS@") printf "%s", options
    else if (t == "@NOTES@") { if (notes != "") printf ".SH NOTES\n%s", notes }
    else { gsub(/@DATE@/, date, t); gsub(/@VERSION@/, version, t); print t }
  }
}' > "$out.tmp"
mv "$out.tmp" "$out"
