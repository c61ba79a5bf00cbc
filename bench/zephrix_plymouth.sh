#!/usr/bin/env bash
# Whole-process comparison: "zephrix /AUTO --plymouth DIR" (the Plymouth theme's two PNG pictures)
# against "zephrix /AUTO" (the two .sys logos) in the same run, with the default settings and with a
# 640 x 400 picture background. Goal: the pictures cost at most 1.2 times the logos. Prints mean wall
# and CPU times (user + system) and their ratios. Needs the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$PWD/build/release/zephrix
[ -x "$program/zephrix" ] || { echo "build the release preset first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/windows" "$work/pictures"
cp "$program"/zephrix "$program"/zephrix.txt "$work/app/"
convert-im6.q16 -seed 3 -size 640x400 plasma:fractal -type TrueColor BMP3:"$work/picture.bmp"

run() { # name settings
    printf '%s' "$2" > "$work/app/zephrix.INI"
    # The first run takes the one-time backups; the timed ones do what every later run does.
    env -u DISPLAY -u WAYLAND_DISPLAY WINDIR="$work/windows" "$work/app/zephrix" /AUTO 2>/dev/null
    hyperfine --warmup 3 --min-runs 20 --style basic --export-json "$work/$1.json" \
        "env -u DISPLAY -u WAYLAND_DISPLAY WINDIR=$work/windows $work/app/zephrix /AUTO" \
        "env -u DISPLAY -u WAYLAND_DISPLAY $work/app/zephrix /AUTO --plymouth $work/pictures" >/dev/null
    python3 - "$work/$1.json" "$1" <<'PY'
import json, sys
path, name = sys.argv[1:]
auto, plymouth = json.load(open(path))['results']
cpu = lambda r: r['user'] + r['system']
wall_ratio, cpu_ratio = plymouth['mean'] / auto['mean'], cpu(plymouth) / cpu(auto)
print(f'{name}: wall /AUTO {auto["mean"] * 1000:.1f} ms, --plymouth {plymouth["mean"] * 1000:.1f} ms, '
      f'ratio {wall_ratio:.2f}; CPU /AUTO {cpu(auto) * 1000:.1f} ms, --plymouth {cpu(plymouth) * 1000:.1f} ms, '
      f'ratio {cpu_ratio:.2f} (goal <= 1.2: {"met" if cpu_ratio <= 1.2 else "MISSED"})')
PY
}

run default ""
run picture "[First Logo]
Background=2
Bitmap=$work/picture.bmp
[Last Logo]
Background=2
Bitmap=$work/picture.bmp
"
