#!/usr/bin/env bash
# Writes the small seed files of the TGA and TIFF fuzz corpora: files made by netpbm, libtiff's
# tools and ImageMagick, by the library's own writers (through the pgraphic tool, built in
# build/debug), and a few byte-built TGA kinds that those tools do not make.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=${PGRAPHIC:-$here/../../build/debug/pgraphic/tools/pgraphic}
tga=$here/corpus/tga
tif=$here/corpus/tiff
mkdir -p "$tga" "$tif"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A 13 x 7 picture with many colours, a grey ramp and a two-colour picture.
python3 - <<'PY'
w, h = 13, 7
rgb = bytes(v for y in range(h) for x in range(w) for v in (x * 19 % 256, y * 37 % 256, (x * y * 11) % 256))
open('rgb.ppm', 'wb').write(b'P6 %d %d 255\n' % (w, h) + rgb)
open('gray.pgm', 'wb').write(b'P5 %d %d 255\n' % (w, h) + bytes((x * 20 + y) % 256 for y in range(h) for x in range(w)))
open('bw.pbm', 'wb').write(b'P4 %d %d\n' % (w, h) + bytes([0xA5, 0x38]) * h)
PY
pnmquant 8 rgb.ppm >pal.ppm 2>/dev/null

pamtotga -rgb rgb.ppm >"$tga/netpbm-rgb-rle.tga"
pamtotga -rgb -norle rgb.ppm >"$tga/netpbm-rgb.tga"
pamtotga -cmap pal.ppm >"$tga/netpbm-cmap-rle.tga"
pamtotga -cmap -norle pal.ppm >"$tga/netpbm-cmap.tga"
pamtotga -mono gray.pgm >"$tga/netpbm-gray-rle.tga"
convert-im6.q16 rgb.ppm -alpha set -compress RLE "$tga/im-rgba-rle.tga"
"$tool" convert rgb.ppm "$tga/ours-rgb.tga" 2>/dev/null || "$tool" convert "$tga/netpbm-rgb.tga" "$tga/ours-rgb.tga"
"$tool" convert "$tga/netpbm-cmap.tga" "$tga/ours-cmap.tga"

python3 - "$tga" <<'PY'
import struct, sys
out = sys.argv[1]
def tga(kind, depth, pixels, w=3, h=2, desc=0, cmap=b'', first=0, length=0, entry=0):
    head = struct.pack('<BBBHHBHHHHBB', 0, 1 if cmap else 0, kind, first, length, entry, 0, 0, w, h, depth, desc)
    return head + cmap + pixels
px16 = struct.pack('<6H', 0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x0421, 0)
open(out + '/rgb16.tga', 'wb').write(tga(2, 16, px16))
open(out + '/rgb16-rle-across-rows.tga', 'wb').write(tga(10, 16, bytes([0x83]) + struct.pack('<H', 0x7C00) + bytes([1]) + struct.pack('<2H', 1, 2)))
open(out + '/rgb32-topdown-rtl.tga', 'wb').write(tga(2, 32, bytes(range(24)), desc=0x30))
open(out + '/cmap16-first2.tga', 'wb').write(tga(1, 8, bytes([2, 3, 4, 2, 3, 4]), cmap=struct.pack('<3H', 0x7C00, 0x03E0, 0x001F), first=2, length=3, entry=16))
PY

pamtotiff -none -truecolor rgb.ppm >"$tif/netpbm-rgb.tif"
pamtotiff -packbits -truecolor rgb.ppm >"$tif/netpbm-rgb-packbits.tif"
pamtotiff -packbits -rowsperstrip 2 gray.pgm >"$tif/netpbm-gray-strips.tif"
pamtotiff -miniswhite gray.pgm >"$tif/netpbm-miniswhite.tif"
pamtotiff -none bw.pbm >"$tif/netpbm-bw.tif"
pamtotiff -none -indexbits 4 pal.ppm >"$tif/netpbm-palette4.tif"
pamtotiff -none -indexbits 8 pal.ppm >"$tif/netpbm-palette8.tif"
pamtotiff -none -truecolor -rowsperstrip 3 rgb.ppm >"$tif/netpbm-rgb-strips.tif"
convert-im6.q16 rgb.ppm -colorspace CMYK -compress None "$tif/im-cmyk.tif"
convert-im6.q16 rgb.ppm -endian MSB -compress None "$tif/im-rgb-bigendian.tif"
tiffcp -c packbits "$tif/netpbm-rgb.tif" "$tif/netpbm-gray-strips.tif" "$tif/tiffcp-two-images.tif"
"$tool" convert "$tif/netpbm-rgb.tif" "$tif/ours-rgb.tif"
"$tool" convert "$tif/netpbm-palette8.tif" "$tif/ours-palette.tif"
"$tool" convert "$tif/netpbm-bw.tif" "$tif/ours-bw.tif"
