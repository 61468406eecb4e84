#!/usr/bin/env bash
# Cases of scripts/rerun_on_tracer_crash.sh against a stand-in suite whose runs
# follow a script of outcomes, one per line of $plan, consumed in order.
set -u
runner="$(dirname "$0")/../../scripts/rerun_on_tracer_crash.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
suite="$work/suite"
cat > "$suite" <<'SUITE'
#!/usr/bin/env bash
plan="$1"
outcome="$(head -n1 "$plan")"; sed -i 1d "$plan"
echo run >> "$plan.runs"
case "$outcome" in
  pass) echo "[  PASSED  ] 3 tests."; exit 0 ;;
  tracer) echo "[  PASSED  ] 3 tests."; echo "Tracer caught signal 11: addr=0xd1d0" >&2; exit 1 ;;
  failed-tracer) echo "[  PASSED  ] 2 tests."; echo "[  FAILED  ] 1 test"; echo "Tracer caught signal 11" >&2; exit 1 ;;
  leak) echo "[  PASSED  ] 3 tests."; echo "ERROR: LeakSanitizer: detected memory leaks" >&2; exit 23 ;;
esac
SUITE
chmod +x "$suite"

failures=0
check() { # name, outcomes (space-separated), expected status, expected runs
    local name="$1" outcomes="$2" want_status="$3" want_runs="$4"
    printf '%s\n' $outcomes > "$work/plan"; rm -f "$work/plan.runs"
    bash "$runner" "$suite" "$work/plan" > "$work/out" 2>&1
    local status=$? runs; runs=$(wc -l < "$work/plan.runs")
    if [[ $status -ne $want_status || $runs -ne $want_runs ]]; then
        echo "FAIL $name: status $status (want $want_status), runs $runs (want $want_runs)"
        cat "$work/out"; failures=$((failures + 1))
    fi
}
check "passing suite runs once" "pass" 0 1
check "tracer crash then pass" "tracer pass" 0 2
check "tracer crash twice fails" "tracer tracer" 1 2
check "failed case is not rerun" "failed-tracer pass" 1 1
check "leak is not rerun" "leak pass" 23 1
exit $((failures > 0))
