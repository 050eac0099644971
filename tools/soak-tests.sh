#!/usr/bin/env bash
# Runs test layers N times in a row while the machine is kept busy, to show that they pass under
# load and not only on a quiet machine. One line per run, then "soak: N runs, K failed".
#
#   tools/soak-tests.sh [--build DIR] [--layers e2e,ctest,wine,vitest] [--load stress|none] N
#
# --layers  the layers each run runs (default e2e); a run fails when any of them fails
# --load    stress (default): stress-ng with twice as many CPU workers as the machine has
#           processors, installed from Debian's packages when missing; none: no added load
#
# Each run's output goes to a log in a private folder; the folder is kept and named at the end.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# shellcheck source=tools/test-layers.sh
. tools/test-layers.sh

build=build layers=e2e load=stress
usage() { echo "usage: $0 [--build DIR] [--layers e2e,ctest,wine,vitest] [--load stress|none] N" >&2; exit 2; }
while [ $# -gt 1 ]; do
  case "$1" in
    --build) build=$2 ;;
    --layers) layers=$2 ;;
    --load) load=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[ $# = 1 ] && [[ "$1" =~ ^[1-9][0-9]*$ ]] || usage
runs=$1
for name in ${layers//,/ }; do
  [[ " $LAYERS " == *" $name "* ]] || { echo "unknown test layer: $name (one of: $LAYERS)" >&2; exit 2; }
done
[ "$load" = stress ] || [ "$load" = none ] || usage
[ -x "$build/src/app/yoxel" ] || { echo "no build in $build: run make build first" >&2; exit 2; }

logs=$(mktemp -d /tmp/yx-soak.XXXXXX)
stress_pid=""
end_load() {
  if [ -n "$stress_pid" ]; then
    kill "$stress_pid" 2>/dev/null
    wait "$stress_pid" 2>/dev/null
    stress_pid=""
  fi
}
trap end_load EXIT
trap 'exit 130' INT TERM

if [ "$load" = stress ]; then
  if ! command -v stress-ng >/dev/null; then
    sudo=""
    [ "$(id -u)" = 0 ] || sudo="sudo"
    echo "installing: stress-ng"
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
      stress-ng >/dev/null || { echo "could not install stress-ng" >&2; exit 1; }
  fi
  workers=$((2 * $(nproc)))
  # Runs until this script ends it; its own report goes to the log folder.
  stress-ng --cpu "$workers" --timeout 0 >"$logs/stress-ng.log" 2>&1 &
  stress_pid=$!
  echo "load: stress-ng --cpu $workers (pid $stress_pid)"
fi

failed_runs=0
for run in $(seq 1 "$runs"); do
  start=$SECONDS
  results=() run_failed=0
  for name in ${layers//,/ }; do
    log="$logs/run$run-$name.log"
    run_layer "$name" "$build" "$log" >/dev/null 2>&1
    if [ "$layer_status" = 0 ]; then
      results+=("$name $layer_passed passed")
    else
      run_failed=1
      results+=("$name FAILED ($layer_passed passed, $layer_failed failed${layer_note:+, $layer_note}; $log)")
    fi
  done
  [ "$run_failed" = 0 ] || failed_runs=$((failed_runs + 1))
  load_now=$(cut -d' ' -f1 /proc/loadavg)
  summary=$(IFS=';'; echo "${results[*]}")
  echo "run $run/$runs: ${summary//;/; } in $((SECONDS - start)) s, load $load_now"
  # The failed tests of a failed run, by name, so the line above needs no log to be read.
  grep -hE '^FAIL | FAIL |^ *[0-9]+ - .+ \([A-Za-z ]+\)$' "$logs"/run"$run"-*.log 2>/dev/null | head -n 20 | sed 's/^/    /'
done
end_load
echo "logs: $logs"
echo "soak: $runs runs, $failed_runs failed"
[ "$failed_runs" = 0 ]
