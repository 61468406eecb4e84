#!/usr/bin/env bash
# Runs a test program and, when LeakSanitizer's own stop-the-world tracer
# crashed at exit ("Tracer caught signal") after every case had passed, runs it
# once more. That crash is a fault of the sanitizer runtime, not of the code
# under test: it strikes at random, rarely, while the leak check scans the
# thread-local storage of libraries SDL and Mesa loaded and unloaded. Any other
# failure, and a second crash, fail the test as they are.
set -uo pipefail
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

run() {
    "$@" 2>&1 | tee "$log"
    return "${PIPESTATUS[0]}"
}

run "$@"
status=$?
if [[ $status -ne 0 ]] && grep -q '^Tracer caught signal' "$log" \
    && grep -q '^\[  PASSED  \]' "$log" && ! grep -q '^\[  FAILED  \]' "$log"; then
    echo "rerun: the leak check's tracer crashed after every case passed; running once more"
    run "$@"
    status=$?
fi
exit "$status"
