# Sourced first by the whole-process checks (their arguments: TARVEXA RESOURCES): the executable and the
# resources, a scratch folder removed on exit, and the failure count with `fail` and `finish`.
set -u
game=$1
resources=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# The check's last line: "NAME: all checks passed", or exit status 1 after the FAIL lines.
finish() { if [ $failures -eq 0 ]; then echo "$1: all checks passed"; else exit 1; fi; }
