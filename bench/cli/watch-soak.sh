#!/usr/bin/env bash
# The watcher over many rounds against the demo laboratory: peak and per-round resident memory and
# CPU time per round, so that growth shows. bench/cli/watch-soak.sh [ROUNDS] (default 200), after a
# build (bash scripts/build.sh). Each round starts a second after the last (TALLYVANE_WATCH_SECONDS),
# prints to PDF and exports; prints its figures, asserts nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-200}
tallyvane=$root/build/src/cli/tallyvane
lab=$root/build/lab/tallyvane-lab
[ -x "$tallyvane" ] && [ -x "$lab" ] || { echo "build first: bash scripts/build.sh"; exit 1; }
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
lab_pid=
watch_pid=
cleanup() {
    [ -z "$watch_pid" ] || kill "$watch_pid" 2>/dev/null || true
    [ -z "$lab_pid" ] || kill "$lab_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$lab" --port 0 --data "$work/lab" --demo >"$work/lab.out" 2>"$work/lab.log" &
lab_pid=$!
for _ in $(seq 1 600); do
    grep -q '^listening on ' "$work/lab.out" 2>/dev/null && break
    sleep 0.2
done
lab_url=$(sed -n 's/^listening on //p' "$work/lab.out" | head -n 1)
[ -n "$lab_url" ] || { echo "tallyvane-lab did not start"; cat "$work/lab.log"; exit 1; }

app=$work/app
tv() { "$tallyvane" --app-folder "$app" "$@"; }
tv init --account 1001 --customer "Soak Practice" --days 30 >/dev/null
tv server set "$lab_url/orvalis/qtx80z.dll" --ca-file "$work/lab/lab-cert.pem" >/dev/null
mkdir -p "$work/export" "$work/pdf"
tv export-folder "$work/export" >/dev/null

TALLYVANE_WATCH_SECONDS=1 "$tallyvane" --app-folder "$app" watch --pdf "$work/pdf" --export \
    >"$work/watch.out" 2>"$work/watch.err" &
watch_pid=$!
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$watch_pid/stat"; }
rss() { awk '/^VmRSS/ {print $2}' "/proc/$watch_pid/status"; }
seen=0
start_cpu=0
declare -A rss_at cpu_at
while [ "$seen" -lt "$rounds" ]; do
    kill -0 "$watch_pid" 2>/dev/null || { echo "the watcher ended early:"; tail -5 "$work/watch.err"; exit 1; }
    now=$(grep -c ' results: ' "$work/watch.out" || true)
    if [ "$now" -gt "$seen" ]; then
        seen=$now
        rss_at[$seen]=$(rss)
        cpu_at[$seen]=$(cpu)
        [ "$seen" -ne 1 ] || start_cpu=${cpu_at[1]}
    fi
    sleep 0.1
done
peak=$(awk '/^VmHWM/ {print $2}' "/proc/$watch_pid/status")
kill -TERM "$watch_pid"
wait "$watch_pid" || true
watch_pid=

quarter=$((rounds / 4))
echo "rounds: $rounds (errors in them: $(grep -c 'errors: [1-9]' "$work/watch.out" || true))"
echo "first round: $(grep -m 1 ' results: ' "$work/watch.out")"
echo "PDFs: $(find "$work/pdf" -name '*.pdf' | wc -l), HL7 files: $(find "$work/export" -type f | wc -l)"
echo "resident at round 1: ${rss_at[1]} kB, round $quarter: ${rss_at[$quarter]} kB, round $rounds: ${rss_at[$rounds]} kB; peak ${peak} kB"
echo "CPU per round after the first: $(( (${cpu_at[$rounds]} - start_cpu) * 1000 / ticks / (rounds - 1) )) ms"
