#!/usr/bin/env bash
# Writes the small seed files of the JPEG and PNG fuzz corpora with cjpeg and ImageMagick: one file
# for each kind of coding the readers meet (the PNG target is also seeded with the shared PngSuite).
set -euo pipefail
cd "$(dirname "$0")/corpus"
im=convert-im6.q16
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

$im -size 24x16 gradient:red-blue -swirl 90 "$work/colour.ppm"
$im -size 16x16 gradient:white-black "$work/gray.pgm"

cjpeg -quality 75 -outfile jpeg/gray.jpg "$work/gray.pgm"
cjpeg -quality 75 -outfile jpeg/colour-420.jpg "$work/colour.ppm"
cjpeg -quality 90 -sample 1x1 -progressive -outfile jpeg/colour-444-progressive.jpg "$work/colour.ppm"
cjpeg -quality 60 -restart 1 -optimize -outfile jpeg/colour-restart-optimized.jpg "$work/colour.ppm"
cjpeg -quality 60 -arithmetic -outfile jpeg/colour-arithmetic.jpg "$work/colour.ppm"
$im "$work/colour.ppm" -colorspace CMYK -quality 70 jpeg/cmyk.jpg
# More of what the decoder meets: other samplings, RGB and grey progressive, arithmetic
# progressive, restarts in blocks, an odd size, and an embedded profile with a comment.
cjpeg -quality 80 -sample 2x1 -outfile jpeg/colour-422.jpg "$work/colour.ppm"
cjpeg -quality 80 -sample 1x2 -outfile jpeg/colour-440.jpg "$work/colour.ppm"
cjpeg -quality 80 -sample 4x1 -outfile jpeg/colour-411.jpg "$work/colour.ppm"
cjpeg -quality 70 -rgb -outfile jpeg/rgb.jpg "$work/colour.ppm"
cjpeg -quality 70 -grayscale -progressive -outfile jpeg/gray-progressive.jpg "$work/colour.ppm"
cjpeg -quality 70 -arithmetic -progressive -outfile jpeg/colour-arithmetic-progressive.jpg "$work/colour.ppm"
cjpeg -quality 70 -restart 3B -outfile jpeg/colour-restart-blocks.jpg "$work/colour.ppm"
$im -size 13x7 gradient:yellow-navy "$work/odd.ppm"
cjpeg -quality 95 -outfile jpeg/odd-size.jpg "$work/odd.ppm"
head -c 132 /dev/zero > "$work/profile.icc"
cjpeg -quality 70 -icc "$work/profile.icc" -outfile "$work/icc.jpg" "$work/gray.pgm"
wrjpgcom -comment "a comment for the seed" "$work/icc.jpg" > jpeg/gray-icc-comment.jpg

$im "$work/gray.pgm" -depth 2 -define png:color-type=0 -define png:bit-depth=2 png/gray-2bit.png
$im "$work/colour.ppm" -colors 12 -fuzz 20% -transparent red PNG8:png/palette-trns.png
$im "$work/colour.ppm" -alpha set -channel A -fx 'i/w' -depth 16 -interlace PNG png/rgba16-interlaced.png
