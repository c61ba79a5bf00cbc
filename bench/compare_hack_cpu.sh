#!/usr/bin/env bash
# CPU use of frolicade as a screen-saver daemon's hack against three of the daemon's own hacks
# (scooter, popsquares, deco), each drawing on the root window of one private Xvfb at 1920 x 1080.
# The program and the X server are measured separately over the same span. Voluntary wake-ups per
# second show how often a program sleeps: frolicade sleeps up to twice a tick (for its timer, and
# for the server's answer when it is not there yet); its --fps label shows the tick rate itself.
# Usage: bench/compare_hack_cpu.sh [build/release/saver/app/frolicade] [seconds per program]
set -euo pipefail
saver=${1:-build/release/saver/app/frolicade}
seconds=${2:-20}
hacks=/usr/libexec/xscreensaver
work=$(mktemp -d)
trap 'kill "${pid:-}" "${x_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 2>/dev/null 3>"$work/display" &
x_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
xsetroot -solid '#336699'
# No daemon configuration: no picture may be grabbed, and the hacks run with their defaults.
export HOME="$work" XDG_CONFIG_HOME="$work" SDL_AUDIODRIVER=dummy

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }
hz=$(getconf CLK_TCK)

printf '%-34s %10s %10s %10s %12s\n' program "program %" "Xvfb %" "total %" "wake-ups/s"
measure() {
    local name=$1
    shift
    "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 3 # start-up, the grab and the first whole frame are not the steady state
    local p0 x0 w0 p1 x1 w1
    p0=$(ticks "$pid"); x0=$(ticks "$x_pid"); w0=$(wakeups "$pid")
    sleep "$seconds"
    p1=$(ticks "$pid"); x1=$(ticks "$x_pid"); w1=$(wakeups "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v w=$((w1 - w0)) -v hz="$hz" -v t="$seconds" 'BEGIN {
        printf "%-34s %10.1f %10.1f %10.1f %12.0f\n", n, 100 * p / hz / t, 100 * x / hz / t,
               100 * (p + x) / hz / t, w / t }'
}

measure "frolicade --root (50 sprites)" "$saver" --root --no-audio --bopplers 50
measure "frolicade --root --bopplers 300" "$saver" --root --no-audio --bopplers 300
measure "frolicade /S (own window, 50)" env QT_QPA_PLATFORM=xcb "$saver" /S
for hack in scooter popsquares deco; do
    measure "$hack -root" "$hacks/$hack" -root
done
