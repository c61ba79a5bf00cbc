#!/usr/bin/env bash
# CPU use and wake-ups of the running saver in one private Xvfb at 1920 x 1080: its own full-screen
# window (/S) against the daemon modes (--window, a window of its own, 800 x 600; --root, the whole
# screen like /S) at 50 and 300 sprites with the music on and off, then three of the daemon's own
# hacks (scooter, popsquares, deco) drawing on the root window. The program and the X server are
# measured separately over the same span, in CPU time, so a busy machine shifts little; wake-ups are
# the voluntary context switches per second of each of the program's threads. The music plays to
# SDL's disk driver writing to /dev/null, which waits a buffer's time per buffer like a sound card.
# Each line is the median of the rounds (total CPU decides which round). The closing lines give /S
# against --window and --root (program plus X server) as the median of each round's ratio: the runs
# of a round follow each other, so a machine whose speed drifts (a virtual one, say) shifts both
# sides of a ratio alike, where the medians of the lines above may come from different moments.
# Usage: bench/frolicade_cpu.sh [build/release/saver/app/frolicade] [seconds per run] [rounds]
set -euo pipefail
saver=$(realpath "${1:-build/release/saver/app/frolicade}")
seconds=${2:-15}
rounds=${3:-5}
hacks=/usr/libexec/xscreensaver
work=$(mktemp -d)
trap 'kill "${pid:-}" "${x_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 2>/dev/null 3>"$work/display" &
x_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
xsetroot -solid '#336699'
# No daemon configuration: no picture may be grabbed, and the hacks run with their defaults.
export HOME="$work" XDG_CONFIG_HOME="$work" QT_QPA_PLATFORM=xcb
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# One line per thread: id, voluntary switches, name.
threads() {
    local task
    for task in /proc/"$1"/task/*; do
        awk -v id="${task##*/}" -v name="$(tr ' ' _ <"$task/comm")" \
            '/^voluntary_ctxt_switches/ {print id, $2, name}' "$task/status" 2>/dev/null || true
    done
}
hz=$(getconf CLK_TCK)

# Runs one program and prints: name, program %, X %, total %, wake-ups/s, per-thread wake-ups/s.
measure_once() {
    local name=$1
    shift
    "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 6 # start-up, the desktop capture and the first whole frame are not the steady state
    local p0 x0 p1 x1
    p0=$(ticks "$pid"); x0=$(ticks "$x_pid"); threads "$pid" >"$work/t0"
    sleep "$seconds"
    p1=$(ticks "$pid"); x1=$(ticks "$x_pid"); threads "$pid" >"$work/t1"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    # A thread that started within the span counts from zero; one that ended is not seen.
    awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v hz="$hz" -v t="$seconds" '
        FNR == NR { before[$1] = $2; next }
        { w = ($2 - before[$1]) / t; all += w; byName[$3] += w }
        END {
            detail = ""
            for (k in byName) detail = detail sprintf(" %s=%.0f", k, byName[k])
            printf "%s\t%.2f\t%.2f\t%.2f\t%.0f\t%s\n", n, 100 * p / hz / t, 100 * x / hz / t,
                   100 * (p + x) / hz / t, all, detail
        }' "$work/t0" "$work/t1"
}

# Every mode draws over the same gradient: the desktop picture would be grabbed by /S but not by the
# daemon modes, which then draw on a plain colour, a cheaper repair than copying a picture back.
settings() {
    printf '[Settings]\r\nBopplers=%s\r\nAudio=%s\r\nBG=2\r\n' "$1" "$2" >"$work/Frolicade.ini"
}

runs=()
add() { runs+=("$*"); }
for sprites in 50 300; do
    for music in on off; do
        audio=$([ "$music" = on ] && echo 1 || echo 0)
        add "/S $sprites $music|settings $sprites $audio; measure_once '/S $sprites music $music' $saver /S"
        add "--window $sprites $music|measure_once '--window $sprites music $music' $saver --window --background gradient --bopplers $sprites --$([ "$music" = on ] || echo no-)audio"
        add "--root $sprites $music|measure_once '--root $sprites music $music' $saver --root --background gradient --bopplers $sprites --$([ "$music" = on ] || echo no-)audio"
    done
done
for hack in scooter popsquares deco; do
    add "$hack|measure_once '$hack -root' $hacks/$hack -root"
done

: >"$work/results"
for round in $(seq "$rounds"); do
    for run in "${runs[@]}"; do
        eval "${run#*|}" | sed "s/\$/\t$round/" >>"$work/results"
    done
done

printf '%-26s %9s %7s %7s %10s  %s\n' program "program %" "Xvfb %" "total %" "wake-ups/s" "per thread"
# The median round of each program by total CPU, in the order they ran.
head -n "${#runs[@]}" "$work/results" | cut -f1 | while IFS= read -r name; do
    awk -F '\t' -v n="$name" '$1 == n' "$work/results" | sort -t $'\t' -k4,4n |
        sed -n "$(((rounds + 1) / 2))p"
done >"$work/median"
awk -F '\t' '{ printf "%-26s %9s %7s %7s %10s %s\n", $1, $2, $3, $4, $5, $6 }' "$work/median"
echo
awk -F '\t' '
    { total[$7, $1] = $4; rounds = $7 > rounds ? $7 : rounds }
    # The median over the rounds of /S against the other run of the same round.
    function median(k, other,    n, r, i, j, t, v) {
        n = 0
        for (r = 1; r <= rounds; r++) v[++n] = total[r, "/S " k] / total[r, other " " k]
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    END {
        for (s = 50; s <= 300; s += 250)
            for (m = 0; m < 2; m++) {
                k = s " music " (m == 0 ? "on" : "off")
                printf "/S against --window, %3d sprites, music %-3s: %.2f x;  against --root: %.2f x\n",
                       s, m == 0 ? "on" : "off", median(k, "--window"), median(k, "--root")
            }
    }' "$work/results"
