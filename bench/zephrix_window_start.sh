#!/usr/bin/env bash
# zephrix's start to its first painted main window (settings read, a message picked, both logos
# composed) under a private Xvfb, timed by hyperfine through a helper that waits for the window; then
# the in-process cost of a click on "Use". Needs the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build/release
[ -x "$build/zephrix/zephrix" ] && [ -x "$build/bench/wait_for_window" ] || { echo "build the release preset first" >&2; exit 1; }
work=$(mktemp -d)
trap 'kill "${x_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/windows"
cp "$build"/zephrix/zephrix "$build"/zephrix/zephrix_window.so "$build"/zephrix/zephrix.txt "$build"/zephrix/zephrix.html \
    "$work/app/"

# -br: a black root, so that the helper sees when the window has been painted.
Xvfb -displayfd 3 -screen 0 1024x768x24 -br -noreset -nolisten tcp 2>/dev/null 3>"$work/display" &
x_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb WINDIR="$work/windows" XDG_CONFIG_HOME="$work" XDG_RUNTIME_DIR="$work"

hyperfine --warmup 3 --min-runs 20 --style basic \
    "$build/bench/wait_for_window 'Shutdown logos Randomizer - Version 2.0.2' $work/app/zephrix"
"$build/bench/window_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
