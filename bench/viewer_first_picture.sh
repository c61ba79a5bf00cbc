#!/usr/bin/env bash
# Start to the first frame with the picture in it, and peak memory, of `pgraphic view` against feh
# and ImageMagick's display, under a private Xvfb without a window manager, each in a window of
# about 1280 x 800: a 6000 x 4000 JPEG, a 4000 x 3000 PNG and a 640 x 400 BMP. The pictures are
# textured, with a magenta square in the middle that tells when a viewer shows them.
# Usage: bench/viewer_first_picture.sh [runs]; PGRAPHIC=path/to/pgraphic measures another build, and
# BEFORE=path/to/pgraphic adds an earlier build's figures (the peak memory goal is set against it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build/release
pgraphic=${PGRAPHIC:-$build/pgraphic/tools/pgraphic}
helper=$build/bench/wait_for_picture
runs=${1:-7}
[ -x "$pgraphic" ] && [ -x "$helper" ] || { echo "build the release preset first" >&2; exit 1; }
for tool in feh display convert Xvfb; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'kill "${x_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

picture() { # WIDTH HEIGHT FILE (a BMP file gets 24 bits, a PNG file 8 bits a channel)
    local w=$1 h=$2
    convert -size "${w}x${h}" -seed 7 plasma:fractal -blur 0x1 -fill '#FF00FF' \
        -draw "rectangle $((w * 2 / 5)),$((h * 2 / 5)) $((w * 3 / 5)),$((h * 3 / 5))" \
        -depth 8 -type TrueColor -quality 90 "$3"
}
echo "making the pictures..."
picture 6000 4000 "$work/photo.jpg"
picture 4000 3000 "$work/picture.png"
picture 640 400 "BMP3:$work/small.bmp"

# Our viewer opens at three quarters of the free screen: 1280 x 800 here.
Xvfb -displayfd 3 -screen 0 1707x1067x24 -br -noreset -nolisten tcp 2>/dev/null 3>"$work/display" &
x_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work"

# Medians of one viewer on one file over the runs: seconds to the picture, peak KiB, CPU seconds.
measure() {
    local results=()
    for _ in $(seq "$runs"); do results+=("$("$helper" FF00FF "$@")"); done
    local column medians=()
    for column in 1 2 3; do
        medians+=("$(printf '%s\n' "${results[@]}" | cut -d' ' -f"$column" | sort -g |
            sed -n "$(((${#results[@]} + 1) / 2))p")")
    done
    echo "${medians[*]}"
}

# On a shared machine the processor seconds are the steadier measure of the two times.
printf '%-11s %-8s %8s %8s %9s %10s %9s %12s\n' picture viewer seconds "CPU s" "peak MiB" "time/ours" \
    "CPU/ours" "memory/ours"
for file in photo.jpg picture.png small.bmp; do
    read -r t_ours m_ours c_ours < <(measure "$pgraphic" view "$work/$file")
    read -r t_feh m_feh c_feh < <(measure feh --geometry 1280x800 --scale-down "$work/$file")
    read -r t_im m_im c_im < <(measure display -resize '1280x800>' "$work/$file")
    rows=("pgraphic $t_ours $m_ours $c_ours" "feh $t_feh $m_feh $c_feh" "display $t_im $m_im $c_im")
    if [ -n "${BEFORE:-}" ]; then
        read -r t_b m_b c_b < <(measure "$BEFORE" view "$work/$file")
        rows+=("before $t_b $m_b $c_b")
    fi
    for row in "${rows[@]}"; do
        set -- $row
        awk -v f="$file" -v v="$1" -v t="$2" -v m="$3" -v c="$4" -v to="$t_ours" -v mo="$m_ours" -v co="$c_ours" 'BEGIN {
            printf "%-11s %-8s %8.3f %8.3f %9.1f %10.2f %9.2f %12.2f\n", f, v, t, c, m / 1024, t / to, c / co, m / mo }'
    done
done
