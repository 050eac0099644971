# How each test layer is run and counted; sourced by tools/run-tests.sh and tools/soak-tests.sh.
#
# `run_layer NAME BUILD LOG` runs one layer (ctest, wine, vitest, e2e) from the repository's root,
# its output both shown and written to LOG, and sets:
#   layer_passed, layer_failed  the layer's own counts
#   layer_status                0 when the layer ran and passed, 1 otherwise
#   layer_note                  why the layer counts as failed without a failed test (else empty)
# A layer that cannot run (its runner missing, or it ends without its summary) fails: a layer is
# never skipped quietly.

LAYERS="ctest wine vitest e2e"

# The counts of CTest's closing line ("N% tests passed, F tests failed out of T") in a log.
_count_ctest() {
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -n 1)
  [ -n "$line" ] || { layer_status=1 layer_note="no CTest summary"; return; }
  layer_failed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  layer_passed=$(($(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line") - layer_failed))
}

run_layer() {
  local name=$1 build=$2 log=$3 line
  layer_passed=0 layer_failed=0 layer_status=0 layer_note=""
  case "$name" in
    ctest)
      ctest --test-dir "$build" --output-on-failure -j "$(nproc)" 2>&1 | tee "$log"
      [ "${PIPESTATUS[0]}" = 0 ] || layer_status=1
      _count_ctest "$log"
      ;;
    wine)
      tools/win32-tests.sh 2>&1 | tee "$log"
      [ "${PIPESTATUS[0]}" = 0 ] || layer_status=1
      _count_ctest "$log"
      ;;
    vitest)
      rm -f "$log.json"
      (cd web && npx vitest run --reporter=default --reporter=json --outputFile="$log.json") 2>&1 | tee "$log"
      [ "${PIPESTATUS[0]}" = 0 ] || layer_status=1
      if [ -f "$log.json" ]; then
        read -r layer_passed layer_failed < <(node -e \
          'const r=require(process.argv[1]);console.log(r.numPassedTests,r.numFailedTests)' "$log.json")
      else
        layer_status=1 layer_note="no Vitest report"
      fi
      ;;
    e2e)
      python3 e2e/run.py --build "$build" 2>&1 | tee "$log"
      [ "${PIPESTATUS[0]}" = 0 ] || layer_status=1
      line=$(grep -E '^e2e: [0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)
      if [ -n "$line" ]; then
        layer_passed=$(sed -E 's/^e2e: ([0-9]+) passed, ([0-9]+) failed.*/\1/' <<<"$line")
        layer_failed=$(sed -E 's/^e2e: ([0-9]+) passed, ([0-9]+) failed.*/\2/' <<<"$line")
      else
        layer_status=1 layer_note="no e2e summary"
      fi
      ;;
    *)
      echo "unknown test layer: $name (one of: $LAYERS)" >&2
      layer_status=1 layer_note="unknown layer"
      return
      ;;
  esac
  [ "$layer_failed" = 0 ] || layer_status=1
  # A runner can fail with every test passed (Vitest does on an error no test caught): say so.
  if [ "$layer_status" != 0 ] && [ "$layer_failed" = 0 ] && [ -z "$layer_note" ]; then
    layer_note="its runner failed with no failed test; see its output above"
  fi
}
