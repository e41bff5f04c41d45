#!/usr/bin/env bash
# probe.sh CMAKE BUILD_DIR PROBE HEADER seen|refused: builds the probe target and checks that its one include
# compiled (seen) or failed because that header is out of the layer's sight (refused).
set -u
cmake=$1 build=$2 probe=$3 header=$4 outcome=$5
out=$("$cmake" --build "$build" --target "$probe" 2>&1)
rc=$?
case "$outcome" in
  seen)
    [ $rc -eq 0 ] && exit 0
    echo "$header should compile in $probe:"; echo "$out"; exit 1 ;;
  refused)
    if [ $rc -ne 0 ] && grep -q "$header: No such file or directory" <<<"$out"; then exit 0; fi
    echo "$header should be out of sight in $probe (exit $rc):"; echo "$out" | tail -20; exit 1 ;;
esac
echo "unknown outcome $outcome"; exit 2
