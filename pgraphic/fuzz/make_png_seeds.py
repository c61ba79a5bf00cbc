#!/usr/bin/env python3
"""Writes small PNG seeds: every colour type at each of its bit depths, plain and interlaced, and
files carrying the chunks the reader handles or skips, so that the fuzzer starts from each of them."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'png')

WIDTH, HEIGHT = 5, 3
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
DEPTHS = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
NAMES = {0: 'gray', 2: 'rgb', 3: 'palette', 4: 'gray-alpha', 6: 'rgba'}


def chunk(kind, data=b''):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))


def sample(x, y, c, depth):
    return (x * 7 + y * 13 + c * 29) % (1 << depth)


def packed_row(y, width, colour, depth):
    """One row of samples packed at `depth` bits, with its filter byte (cycling through all five)."""
    values = [sample(x, y, c, depth) for x in range(width) for c in range(CHANNELS[colour])]
    if colour == 3:
        values = [v % min(1 << depth, 6) for v in values]
    if depth == 16:
        data = b''.join(struct.pack('>H', v * 257 % 65536) for v in values)
    elif depth == 8:
        data = bytes(values)
    else:
        bits = ''.join(format(v, '0%db' % depth) for v in values)
        bits += '0' * (-len(bits) % 8)
        data = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    return bytes([y % 5]) + data


def filtered_rows(rows, bpp):
    """Applies each row's filter type, so that the decoder undoes every one of them."""
    out, prior = [], None
    for row in rows:
        kind, raw = row[0], row[1:]
        up = prior if prior is not None else bytes(len(raw))
        enc = bytearray()
        for i, value in enumerate(raw):
            a = raw[i - bpp] if i >= bpp else 0
            b = up[i]
            c = up[i - bpp] if i >= bpp else 0
            if kind == 0:
                pred = 0
            elif kind == 1:
                pred = a
            elif kind == 2:
                pred = b
            elif kind == 3:
                pred = (a + b) // 2
            else:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            enc.append((value - pred) % 256)
        out.append(bytes([kind]) + bytes(enc))
        prior = raw
    return b''.join(out)


def image_data(colour, depth, interlaced):
    bpp = max(1, CHANNELS[colour] * depth // 8)
    if not interlaced:
        return filtered_rows([packed_row(y, WIDTH, colour, depth) for y in range(HEIGHT)], bpp)
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    data = b''
    for x0, y0, dx, dy in passes:
        width = len(range(x0, WIDTH, dx))
        rows = [packed_row(y, width, colour, depth) for y in range(y0, HEIGHT, dy)]
        if width and rows:
            data += filtered_rows(rows, bpp)
    return data


def png(colour, depth, interlaced=False, before=(), after=(), idat_parts=1):
    ihdr = struct.pack('>IIBBBBB', WIDTH, HEIGHT, depth, colour, 0, 0, 1 if interlaced else 0)
    body = chunk(b'IHDR', ihdr) + b''.join(before)
    if colour == 3:
        body += chunk(b'PLTE', bytes(v for i in range(6) for v in (i * 40, 255 - i * 40, i * 17)))
    body += b''.join(after)
    z = zlib.compress(image_data(colour, depth, interlaced), 9)
    step = -(-len(z) // idat_parts)
    for i in range(0, len(z), step):
        body += chunk(b'IDAT', z[i:i + step])
    return b'\x89PNG\r\n\x1a\n' + body + chunk(b'IEND')


def text_chunks():
    return [
        chunk(b'tEXt', b'Title\0seed'),
        chunk(b'zTXt', b'Comment\0\0' + zlib.compress(b'a compressed comment')),
        chunk(b'iTXt', b'Author\0\0\0en\0Author\0someone'),
    ]


FILES = {}
for colour, depths in DEPTHS.items():
    for depth in depths:
        FILES['%s-%d.png' % (NAMES[colour], depth)] = png(colour, depth)
    FILES['%s-%d-interlaced.png' % (NAMES[colour], depths[-1])] = png(colour, depths[-1], True)

FILES.update({
    # Transparency of each kind: a grey key, a colour key, palette alphas.
    'gray-8-trns.png': png(0, 8, after=[chunk(b'tRNS', struct.pack('>H', 7))]),
    'rgb-16-trns.png': png(2, 16, after=[chunk(b'tRNS', struct.pack('>HHH', 257, 514, 771))]),
    'palette-4-trns-bkgd.png': png(3, 4, after=[chunk(b'tRNS', bytes([0, 128, 255])), chunk(b'bKGD', bytes([2]))]),
    # Backgrounds and gamma, which the reader composes over.
    'rgba-8-bkgd-gamma.png': png(6, 8, before=[chunk(b'gAMA', struct.pack('>I', 45455))],
                                 after=[chunk(b'bKGD', struct.pack('>HHH', 10, 20, 30))]),
    'gray-alpha-16-bkgd.png': png(4, 16, after=[chunk(b'bKGD', struct.pack('>H', 40000))]),
    # Colour space and metadata chunks, before and after the palette.
    'rgb-8-colour-space.png': png(2, 8, before=[
        chunk(b'cHRM', struct.pack('>8I', 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)),
        chunk(b'sRGB', bytes([0])), chunk(b'sBIT', bytes([5, 6, 5]))]),
    'rgb-8-icc.png': png(2, 8, before=[chunk(b'iCCP', b'profile\0\0' + zlib.compress(bytes(128)))]),
    'palette-8-hist-splt.png': png(3, 8, after=[
        chunk(b'hIST', struct.pack('>6H', 1, 2, 3, 4, 5, 6)),
        chunk(b'sPLT', b'suggested\0\x08' + bytes([1, 2, 3, 255, 0, 1]))]),
    'rgb-8-text-time-phys.png': png(2, 8, after=text_chunks() + [
        chunk(b'tIME', struct.pack('>HBBBBB', 2024, 5, 6, 7, 8, 9)),
        chunk(b'pHYs', struct.pack('>IIB', 3780, 3780, 1)),
        chunk(b'oFFs', struct.pack('>iiB', 1, 2, 0))]),
    'rgb-8-scal-pcal-exif.png': png(2, 8, before=[
        chunk(b'sCAL', b'\x011.5\x002.5'),
        chunk(b'pCAL', b'cal\0' + struct.pack('>iiBB', 0, 100, 0, 1) + b'm\x001.0'),
        chunk(b'eXIf', b'MM\0*\0\0\0\x08\0\0')]),
    # A private chunk the reader does not know, and the image data split over many chunks.
    'gray-8-private-chunk-split-idat.png': png(0, 8, after=[chunk(b'prIv', b'private data')], idat_parts=4),
})

os.makedirs(OUT, exist_ok=True)
for name, data in FILES.items():
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(data)
