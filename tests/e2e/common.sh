# Sourced first by the whole-process checks (their arguments: TARVEXA RESOURCES): the executable and the
# resources, a scratch folder removed on exit, the failure count with `fail` and `finish`, and taps on buttons
# found in display-tree dumps.
set -u
game=$1
resources=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# The check's last line: "NAME: all checks passed", or exit status 1 after the FAIL lines.
finish() { if [ $failures -eq 0 ]; then echo "$1: all checks passed"; else exit 1; fi; }

# "X Y" at the centre of the button with this id in a tree dump; empty when it is not there.
centre() { # ID DUMP
  grep -o "\"id\":\"$1\",[^]]*\]" "$2" | head -1 | sed 's/.*\[\(.*\)\]/\1/' |
    awk -F, '{ printf "%d %d", ($1 + $3) / 2, ($2 + $4) / 2 }'
}
# A tap on the button ID at time T of a script: "T down 1 X Y" and its release 50 ms later.
tap() { # T ID DUMP
  local xy
  xy=$(centre "$2" "$3")
  [ -n "$xy" ] || { fail "no button '$2' in $3"; return; }
  printf '%s down 1 %s\n%s up 1 %s\n' "$1" "$xy" "$(($1 + 50))" "$xy"
}
