#!/usr/bin/env bash
# Runs every test layer and ends with one summary line: C++ (CTest), the Windows back end (under
# wine), front end (Vitest) and end to end (the built program under Xvfb, driven through WebDriver).
# A layer that cannot run (its runner missing, or it ends without its summary) fails the run: a
# layer is never skipped quietly.
set -u
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# shellcheck source=tools/test-layers.sh
. tools/test-layers.sh
passed=0 failed=0 status=0
# Logs go to a private folder, so that test runs of several checkouts never share a file.
logs=$(mktemp -d /tmp/yx-test-logs.XXXXXX)
trap 'rm -rf "$logs"' EXIT

layer() {
  echo "== $2"
  run_layer "$1" "$build" "$logs/$1.log"
  [ -z "$layer_note" ] || echo "test layer failed without a failed test: $2 ($layer_note)" >&2
  passed=$((passed + layer_passed)) failed=$((failed + layer_failed))
  [ "$layer_status" = 0 ] || status=1
}

layer ctest "C++ tests (ctest)"
layer wine "Windows back end (mingw-w64, under wine)"
layer vitest "front-end tests (vitest)"
layer e2e "end-to-end tests"

echo
echo "all: $passed passed, $failed failed"
exit $status
