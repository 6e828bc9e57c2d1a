#!/usr/bin/env python3
"""Writes the PNG fixtures beside this script: small 8-bit RGB and RGBA files,
one IDAT each, with every filter type and a few ancillary chunks, and two
files from another encoder (ImageMagick, when installed) with its own filter
choices, ancillary chunks and reduced zlib windows. The output
is deterministic; rerun it only to change the fixtures."""
import os
import shutil
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered(rows, bpp, filters):
    out = bytearray()
    prior = bytes(len(rows[0]))
    for row, f in zip(rows, filters):
        out.append(f)
        for x, v in enumerate(row):
            a = row[x - bpp] if x >= bpp else 0
            b = prior[x]
            c = prior[x - bpp] if x >= bpp else 0
            pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][f]
            out.append((v - pred) & 0xFF)
        prior = row
    return bytes(out)


def picture(width, height, bpp, seed):
    """Gradients with a little noise, so that every filter has work to do."""
    state = seed
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            for ch in range(bpp):
                state = (state * 1103515245 + 12345) & 0xFFFFFFFF
                noise = (state >> 16) & 0x03
                row.append((x * 37 + y * 23 + ch * 61 + noise * (ch + 1)) & 0xFF)
        rows.append(bytes(row))
    return rows


def write(name, width, height, colour_type, filters, level, extra=(), seed=1,
          streams=1, cut=0, folder=HERE):
    """Writes the picture with its filtered row bytes shared out evenly between
    streams zlib streams, one IDAT each, and the last cut bytes left off."""
    bpp = 4 if colour_type == 6 else 3
    rows = picture(width, height, bpp, seed)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    raw = filtered(rows, bpp, filters)
    step = -(-len(raw) // streams)
    idats = [chunk(b"IDAT", zlib.compress(raw[i:i + step], level))
             for i in range(0, len(raw), step)]
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + b"".join(extra)
            + b"".join(idats) + chunk(b"IEND", b""))
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data[:len(data) - cut])


write("rgb_filters.png", 13, 10, 2, [1, 0, 1, 2, 3, 4, 2, 3, 4, 0], 9)
write("rgba_filters.png", 11, 9, 6, [2, 4, 3, 1, 0, 4, 4, 3, 2], 6, seed=7)
write("rgb_chunks.png", 20, 6, 2, [0, 4, 4, 4, 4, 4], 1,
      extra=(chunk(b"tEXt", b"Comment\x00fixture"),
             chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1))), seed=3)
write("rgba_wide.png", 100, 5, 6, [1, 2, 3, 4, 1], 9, seed=11)

if shutil.which("convert"):
    common = ["-depth", "8", "-define", "png:exclude-chunks=date,time"]
    subprocess.run(["convert", "-size", "40x30", "-seed", "5", "plasma:fractal"] + common
                   + ["PNG24:" + os.path.join(HERE, "encoder_rgb.png")], check=True)
    subprocess.run(["convert", "-size", "40x30", "-seed", "5", "plasma:fractal",
                    "-channel", "A", "-fx", "i/w"] + common
                   + ["PNG32:" + os.path.join(HERE, "encoder_rgba.png")], check=True)

# Seeds for the reader's fuzz target: corners the fixtures above do not reach.
SEEDS = os.path.join(HERE, "..", "..", "..", "fuzz", "seeds", "png_reader")
os.makedirs(SEEDS, exist_ok=True)
write("stored_1x1.png", 1, 1, 2, [0], 0, folder=SEEDS)
write("fixed_4x3_two_idats.png", 4, 3, 6, [1, 3, 4], 1, streams=2, folder=SEEDS, seed=5)
write("width0.png", 0, 3, 2, [0, 1, 2], 9, folder=SEEDS)
write("cut_iend_crc.png", 5, 2, 2, [2, 4], 6, extra=(chunk(b"tEXt", b"k\x00v"),), cut=2,
      folder=SEEDS, seed=9)
