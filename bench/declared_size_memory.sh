#!/usr/bin/env bash
# Peak resident memory of "pgraphic info" and "pgraphic convert" on tiny files that declare a
# 30000 x 30000 picture (PGM binary and ASCII, PCX, PNG, JPEG, TGA, TIFF, BMP), and of converting a
# real picture of 12000 x 12000 grey pixels. The goal: info, and every conversion that fails, stays
# under 64 MB. The JPEG and BMP readers keep what a cut file holds, so their readings succeed and
# may take the raster: those two are only described. Exits 1 when a goal is missed. Needs the
# release build (cmake --preset release && cmake --build --preset release).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$PWD/build/release/pgraphic/tools/pgraphic
[ -x "$tool" ] || { echo "build the release preset first" >&2; exit 1; }
work=$(mktemp -d -t declared-size.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PY'
import struct, zlib

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

side = 30000
open("huge.pgm", "wb").write(b"P5\n%d %d\n255\n\x01\x02\x03" % (side, side))
open("huge-ascii.pgm", "wb").write(b"P2\n%d %d\n255\n1 2 3" % (side, side))
pcx = struct.pack("<BBBBhhhhhh48sBBHH58s", 10, 5, 1, 8, 0, 0, side - 1, side - 1, 72, 72, bytes(48), 0, 1,
                  side, 1, bytes(58))
open("huge.pcx", "wb").write(pcx + bytes([0xC3, 1, 0xC3, 2]) + b"\x0c" + bytes(768))
ihdr = struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0)
idat = zlib.compress(bytes(64))[:-4]
open("huge.png", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", idat))
tga = struct.pack("<BBBHHBHHHHBB", 0, 0, 3, 0, 0, 0, 0, 0, side, side, 8, 0)
open("huge.tga", "wb").write(tga + bytes(16))
tiff = b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", 7)
for tag, kind, count, value in [(256, 4, 1, side), (257, 4, 1, side), (258, 3, 1, 8), (259, 3, 1, 1),
                                (262, 3, 1, 1), (273, 4, 1, 200), (277, 3, 1, 1)]:
    tiff += struct.pack("<HHII", tag, kind, count, value)
open("huge.tif", "wb").write(tiff + struct.pack("<I", 0) + bytes(16))
bmp = struct.pack("<2sIHHI", b"BM", 0, 0, 0, 54 + 1024) + struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 0,
                                                                      0, 0, 0, 0, 0)
open("huge.bmp", "wb").write(bmp + bytes(1024) + bytes(16))
PY
# A grey JPEG of 8 x 8 pixels whose frame header is made to declare 30000 x 30000.
pgmmake 0.5 8 8 | pnmtojpeg > small.jpg
python3 - <<'PY'
data = bytearray(open("small.jpg", "rb").read())
at = data.index(b"\xff\xc0") + 5
data[at:at + 4] = (30000).to_bytes(2, "big") * 2
open("huge.jpg", "wb").write(data)
PY
pgmmake 0.5 12000 12000 > real.pgm

peak() { # command...: prints "<peak KB> <status>"
    local status=0
    /usr/bin/time -f %M -o rss.txt "$@" >/dev/null 2>&1 || status=$?
    echo "$(cat rss.txt | tail -n 1) $status"
}

missed=0
printf "%-16s %8s %14s %14s\n" file bytes "info (MB)" "convert (MB)"
for file in huge.pgm huge-ascii.pgm huge.pcx huge.png huge.jpg huge.tga huge.tif huge.bmp real.pgm; do
    read -r infoKb infoStatus < <(peak "$tool" info "$file")
    convertKb=0 outcome="(not converted)"
    if [ "$file" != huge.jpg ] && [ "$file" != huge.bmp ]; then
        read -r convertKb convertStatus < <(peak "$tool" convert "$file" out.bmp)
        rm -f out.bmp
        outcome=$([ "$convertStatus" = 0 ] && echo loads || echo fails)
    fi
    printf "%-16s %8d %14.1f %10.1f %s\n" "$file" "$(stat -c %s "$file")" "$(echo "$infoKb / 1024" | bc -l)" \
        "$(echo "$convertKb / 1024" | bc -l)" "$outcome"
    [ "$infoStatus" = 0 ] || { echo "  info failed" >&2; missed=1; }
    [ "$infoKb" -lt 65536 ] || { echo "  info over 64 MB" >&2; missed=1; }
    if [ "$outcome" = fails ] && [ "$convertKb" -ge 65536 ]; then
        echo "  failed read over 64 MB" >&2
        missed=1
    fi
    if [ "$file" = real.pgm ] && [ "$outcome" != loads ]; then
        echo "  the real picture did not load" >&2
        missed=1
    fi
done
exit $missed
