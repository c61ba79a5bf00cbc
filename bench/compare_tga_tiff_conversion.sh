#!/usr/bin/env bash
# Whole-process comparison, side by side in one run: pgraphic converting TGA (uncompressed and
# run-length encoded) and TIFF (uncompressed and PackBits) files to BMP, and BMP to TGA and TIFF,
# against netpbm and ImageMagick, at 640 x 400 and 4000 x 3000. Prints mean times and ratios
# (x > 1: the peer takes longer than pgraphic). Needs the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$PWD/build/release/pgraphic/tools/pgraphic
im=convert-im6.q16
[ -x "$tool" ] || { echo "build the release preset first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for size in 640x400 4000x3000; do
    $im -seed 7 -size $size plasma:fractal -type TrueColor BMP3:$size.bmp
    bmptopnm $size.bmp >$size.ppm 2>/dev/null
    pamtotga -rgb -norle $size.ppm >$size.tga
    pamtotga -rgb $size.ppm >$size-rle.tga
    pamtotiff -none -truecolor $size.ppm >$size.tif 2>/dev/null
    pamtotiff -packbits -truecolor $size.ppm >$size-packbits.tif 2>/dev/null
done

run() { # name, then one command per peer
    local name=$1; shift
    hyperfine --warmup 2 --min-runs 10 --style basic --export-json "$name.json" "$@" >/dev/null
    python3 - "$name" <<'PY'
import json, sys
name = sys.argv[1]
results = json.load(open(name + '.json'))['results']
ours = results[0]['mean']
print(f'{name}:')
for r in results:
    print(f'  {r["mean"] * 1000:9.1f} ms  x{r["mean"] / ours:6.2f}  {r["command"]}')
PY
}

for size in 640x400 4000x3000; do
    for input in $size.tga $size-rle.tga; do
        run "read-$input" \
            "$tool convert $input ours.bmp" \
            "sh -c 'tgatoppm $input 2>/dev/null | ppmtobmp >netpbm.bmp 2>/dev/null'" \
            "$im $input BMP3:im.bmp"
    done
    for input in $size.tif $size-packbits.tif; do
        run "read-$input" \
            "$tool convert $input ours.bmp" \
            "sh -c 'tifftopnm $input 2>/dev/null | ppmtobmp >netpbm.bmp 2>/dev/null'" \
            "$im $input BMP3:im.bmp"
    done
    run "write-$size.tga" \
        "$tool convert $size.bmp ours.tga" \
        "sh -c 'bmptopnm $size.bmp 2>/dev/null | pamtotga -rgb -norle >netpbm.tga'" \
        "$im $size.bmp -compress None im.tga"
    run "write-$size.tif" \
        "$tool convert $size.bmp ours.tif" \
        "sh -c 'bmptopnm $size.bmp 2>/dev/null | pamtotiff -none -truecolor >netpbm.tif 2>/dev/null'" \
        "$im $size.bmp -compress None im.tif"
done
