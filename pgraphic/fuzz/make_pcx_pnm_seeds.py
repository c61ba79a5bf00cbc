#!/usr/bin/env python3
"""Writes the small seed files of the PCX and PBM/PGM/PPM fuzz corpora: one per layout and form."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def rle(line):
    """Run-length codes one scan line the way PCX writers do (runs of up to 63, codes for bytes >= 0xC0)."""
    out = bytearray()
    i = 0
    while i < len(line):
        n = 1
        while i + n < len(line) and n < 63 and line[i + n] == line[i]:
            n += 1
        if n > 1 or line[i] >= 0xC0:
            out += bytes([0xC0 | n, line[i]])
        else:
            out.append(line[i])
        i += n
    return bytes(out)


def pcx(width, height, bits, planes, bytes_per_line, lines, version=5, palette16=b'', palette256=None):
    head = struct.pack('<BBBBhhhhHH', 0x0A, version, 1, bits, 0, 0, width - 1, height - 1, 72, 72)
    head += palette16.ljust(48, b'\0') + b'\0' + struct.pack('<BHH', planes, bytes_per_line, 1)
    head = head.ljust(128, b'\0')
    data = b''.join(rle(line) for line in lines)
    if palette256 is not None:
        data += b'\x0c' + palette256
    return head + data


def colours(n):
    return b''.join(bytes([i * 37 % 256, i * 11 % 256, i * 5 % 256]) for i in range(n))


PCX = {
    'mono-13.pcx': pcx(13, 3, 1, 1, 2, [bytes([0xA5, 0xF8])] * 3),
    'planar16-v3.pcx': pcx(9, 2, 1, 4, 2, [bytes([0x80, 0, 0x40, 0, 0xFF, 0x80, 0x01, 0])] * 2, version=3,
                           palette16=colours(16)),
    'planar16-v5.pcx': pcx(9, 2, 1, 4, 2, [bytes([0xF0, 0x80, 0x0F, 0, 0x33, 0x80, 0xCC, 0])] * 2,
                           palette16=colours(16)),
    'pal256.pcx': pcx(6, 3, 8, 1, 6, [bytes([0, 1, 1, 1, 200, 255])] * 3, palette256=colours(256)),
    'rgb24.pcx': pcx(4, 2, 8, 3, 4, [bytes([255, 0, 0, 9, 0, 255, 0, 9, 0, 0, 255, 9])] * 2),
}

PNM = {
    'p1.pbm': b'P1\n# comment\n5 2\n1 0 1 0 1\n0 1 0 1 0\n',
    'p2.pgm': b'P2 3 2 1000\n0 500 1000\n#c\n1 2 3\n',
    'p3.ppm': b'P3\n2 1\n255\n255 0 0 0 0 255\n',
    'p4.pbm': b'P4\n10 2\n' + bytes([0xA5, 0x40, 0x5A, 0x80]),
    'p5.pgm': b'P5\n3 2\n255\n' + bytes([0, 128, 255, 1, 2, 3]),
    'p6.ppm': b'P6 2 2 100\n' + bytes([100, 0, 0, 0, 100, 0, 0, 0, 100, 50, 50, 50]),
}

for folder, files in (('pcx', PCX), ('pnm', PNM)):
    out = os.path.join(HERE, 'corpus', folder)
    os.makedirs(out, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)
