#!/usr/bin/env bash
# Whole-process comparison, side by side in one run: JPEG and PNG reading (to BMP) and writing (from
# BMP) by pgraphic against the codecs' own command-line tools (djpeg/cjpeg, netpbm's pngtopam and
# pnmtopng) and ImageMagick, at 640 x 400 and 4000 x 3000. Prints mean times and ratios.
# Needs the release build (cmake --preset release && cmake --build --preset release).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$PWD/build/release/pgraphic/tools/pgraphic
im=convert-im6.q16
[ -x "$tool" ] || { echo "build the release preset first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for size in small:640x400 large:4000x3000; do
    name=${size%%:*}
    $im -seed 7 -size "${size#*:}" plasma:fractal -type TrueColor "$name.ppm"
    $im "$name.ppm" BMP3:"$name.bmp"
    # Quality 80 and the float DCT, as pgraphic writes by default.
    cjpeg -quality 80 -dct float -outfile "$name.jpg" "$name.ppm"
    pnmtopng "$name.ppm" >"$name.png" 2>/dev/null
done

run() { # name, then one command per peer
    local name=$1; shift
    hyperfine -N --warmup 2 --min-runs 10 --style basic --export-json "$name.json" "$@" >/dev/null
    python3 - "$name" <<'PY'
import json, sys
name = sys.argv[1]
results = json.load(open(name + '.json'))['results']
# Wall time, and the processor time (user + system) that a busy machine disturbs less.
ours = results[0]['mean']
ours_cpu = results[0]['user'] + results[0]['system']
print(f'{name}:                 wall            cpu')
for r in results:
    cpu = r['user'] + r['system']
    print(f'  {r["mean"] * 1000:9.1f} ms x{r["mean"] / ours:5.2f}  {cpu * 1000:9.1f} ms x{cpu / ours_cpu:5.2f}  {r["command"]}')
PY
}

for name in small large; do
    run "read-jpeg-$name" \
        "$tool convert $name.jpg ours.bmp" \
        "djpeg -bmp -outfile djpeg.bmp $name.jpg" \
        "$im $name.jpg BMP3:im.bmp"
    run "read-png-$name" \
        "$tool convert $name.png ours.bmp" \
        "sh -c 'pngtopam $name.png > netpbm.ppm'" \
        "$im $name.png BMP3:im.bmp"
    run "write-jpeg-$name" \
        "$tool convert $name.bmp ours.jpg" \
        "cjpeg -quality 80 -dct float -outfile cjpeg.jpg $name.bmp" \
        "$im $name.bmp -quality 80 im.jpg"
    run "write-png-$name" \
        "$tool convert $name.bmp ours.png" \
        "sh -c 'pnmtopng $name.ppm > netpbm.png 2>/dev/null'" \
        "$im $name.bmp im.png"
done
