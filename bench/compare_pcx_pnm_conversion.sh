#!/usr/bin/env bash
# Whole-process comparison, side by side in one run: PCX (8-bit run-length and 24-bit), binary PPM
# and ASCII PPM converted to BMP by pgraphic, by netpbm (its decoder alone, and the pipeline to BMP)
# and by ImageMagick, at 640 x 400 and 4000 x 3000. Prints mean times, ratios and megapixels per
# second; then our reader alone (no file written) against netpbm's decoder alone, the readers'
# own throughputs. Needs the release build (cmake --preset release && cmake --build --preset release).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$PWD/build/release/pgraphic/tools/pgraphic
reader=$PWD/build/release/bench/read_throughput
im=convert-im6.q16
[ -x "$tool" ] && [ -x "$reader" ] || { echo "build the release preset first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Pictures with many colours, reduced to 256 colours for the 8-bit PCX files.
for size in 640x400 4000x3000; do
    $im -seed 7 -size $size plasma:fractal -type TrueColor -depth 8 ppm:$size.ppm
    $im $size.ppm +dither -colors 256 ppm:- | ppmtopcx -8bit > $size-8.pcx 2>/dev/null
    ppmtopcx -24bit $size.ppm > $size-24.pcx 2>/dev/null
    pnmtoplainpnm $size.ppm > $size-ascii.ppm
done

run() { # name, megapixels, input, then one command per peer (the second is netpbm's decoder alone)
    local name=$1 mp=$2 input=$3; shift 3
    hyperfine --warmup 2 --min-runs 10 --style basic --export-json "$name.json" "$@" >/dev/null
    "$reader" "$input" | sed 's/.*: //' > "$name.reader"
    python3 - "$name" "$mp" <<'PY'
import json, sys
name, mp = sys.argv[1], float(sys.argv[2])
results = json.load(open(name + '.json'))['results']
ours = results[0]['mean']
ours_cpu = results[0]['user'] + results[0]['system']
print(f'{name}:')
for r in results:
    cpu = r['user'] + r['system']
    print(f'  {r["mean"] * 1000:9.1f} ms  x{r["mean"] / ours:6.2f}  {mp / r["mean"]:7.1f} MP/s'
          f'  cpu {cpu * 1000:8.1f} ms  x{cpu / ours_cpu:6.2f}  {r["command"]}')
reader_ms = float(open(name + '.reader').read().split(' ms')[0])
decoder_ms = results[1]['mean'] * 1000
print(f'  reader alone {reader_ms:.1f} ms, {mp / reader_ms * 1000:.1f} MP/s: '
      f'x{decoder_ms / reader_ms:.2f} the throughput of netpbm\'s decoder alone')
PY
}

for size in 640x400 4000x3000; do
    mp=$(python3 -c "w, h = '$size'.split('x'); print(int(w) * int(h) / 1e6)")
    for kind in 8 24; do
        input=$size-$kind.pcx
        run "pcx$kind-$size" "$mp" "$input" \
            "$tool convert $input ours.bmp" \
            "sh -c 'pcxtoppm $input > /dev/null 2>&1'" \
            "sh -c 'pcxtoppm $input 2>/dev/null | ppmtobmp > netpbm.bmp 2>/dev/null'" \
            "$im $input BMP3:im.bmp"
    done
    for kind in binary ascii; do
        input=$size.ppm
        [ $kind = ascii ] && input=$size-ascii.ppm
        run "ppm-$kind-$size" "$mp" "$input" \
            "$tool convert $input ours.bmp" \
            "sh -c 'pnmtopnm $input > /dev/null 2>&1'" \
            "sh -c 'ppmtobmp $input > netpbm.bmp 2>/dev/null'" \
            "$im $input BMP3:im.bmp"
    done
done
