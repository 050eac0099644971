#!/usr/bin/env bash
# Runs every test layer and ends with one summary line: C++ (CTest), the Windows back end (under
# wine), front end (Vitest) and end to end (the built program under Xvfb, driven through WebDriver).
# A layer that cannot run (its runner missing, or it ends without its summary) fails the run: a
# layer is never skipped quietly.
set -u
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
passed=0 failed=0 status=0
# Logs go to a private folder, so that test runs of several checkouts never share a file.
logs=$(mktemp -d /tmp/yx-test-logs.XXXXXX)
trap 'rm -rf "$logs"' EXIT

missing() {
  echo "missing test layer: $1" >&2
  status=1
}

# Adds the counts of CTest's closing line ("N% tests passed, F tests failed out of T") in a log.
count_ctest() {
  local line f t
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -n 1)
  [ -n "$line" ] || { missing "$2 (no CTest summary)"; return; }
  f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
  passed=$((passed + t - f)); failed=$((failed + f))
}

echo "== C++ tests (ctest)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" 2>&1 | tee "$logs/ctest.log"
[ "${PIPESTATUS[0]}" = 0 ] || status=1
count_ctest "$logs/ctest.log" "C++"

echo "== Windows back end (mingw-w64, under wine)"
tools/win32-tests.sh 2>&1 | tee "$logs/win32.log"
[ "${PIPESTATUS[0]}" = 0 ] || status=1
count_ctest "$logs/win32.log" "Windows back end"

echo "== front-end tests (vitest)"
(cd web && npx vitest run --reporter=default --reporter=json --outputFile="$logs/vitest.json") || status=1
if [ -f "$logs/vitest.json" ]; then
  read -r p f < <(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests,r.numFailedTests)' "$logs/vitest.json")
  passed=$((passed + p)); failed=$((failed + f))
else
  missing "front end (no Vitest report)"
fi

echo "== end-to-end tests"
python3 e2e/run.py --build "$build" 2>&1 | tee "$logs/e2e.log"
[ "${PIPESTATUS[0]}" = 0 ] || status=1
line=$(grep -E '^e2e: [0-9]+ passed, [0-9]+ failed' "$logs/e2e.log" | tail -n 1)
if [ -n "$line" ]; then
  p=$(sed -E 's/^e2e: ([0-9]+) passed, ([0-9]+) failed.*/\1/' <<<"$line")
  f=$(sed -E 's/^e2e: ([0-9]+) passed, ([0-9]+) failed.*/\2/' <<<"$line")
  passed=$((passed + p)); failed=$((failed + f))
else
  missing "end to end (no e2e summary)"
fi

[ "$failed" = 0 ] || status=1
echo
echo "all: $passed passed, $failed failed"
exit $status
