#!/usr/bin/env python3
"""Writes the tileable surface textures of the model kinds and the ground.

Each texture is 128 x 128 RGBA, grey to white, so a piece drawn with it keeps its own colour (the
texture multiplies the piece's tint; joints darker, highlights up to white): brick courses with mortar, stone blocks, concrete with
pores and form lines, wood grain, snow, brushed metal with rivets, and grass for the ground. Every
pattern repeats exactly at the edges (noise on a wrapping lattice, courses that divide the size).

Output: assets/Resources/Textures/Materials/<Name>.png. Deterministic: a fixed seed per texture,
our own hash noise (no library randomness), so running it again writes byte-identical files.
Standard library only:
    python3 tools/textures/make_material_textures.py [--out DIR]
"""
import argparse
import math
import os
import struct
import zlib

SIZE = 128


def hash2(x, y, seed):
    """A number in [0, 1) for lattice point (x, y); the same for the same inputs everywhere."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return (h & 0xFFFFFF) / float(0x1000000)


def value_noise(u, v, cells, seed):
    """Smooth noise over the unit square that wraps: `cells` lattice cells across."""
    x, y = u * cells, v * cells
    x0, y0 = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - x0, y - y0
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def at(i, j):
        return hash2(i % cells, j % cells, seed)

    a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx
    b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx
    return a + (b - a) * sy


def fbm(u, v, base_cells, octaves, seed):
    total, amp, norm = 0.0, 1.0, 0.0
    cells = base_cells
    for o in range(octaves):
        total += value_noise(u, v, cells, seed + o * 101) * amp
        norm += amp
        amp *= 0.5
        cells *= 2
    return total / norm


def clamp(x):
    return max(0.0, min(1.0, x))


def brick(u, v):
    # 4 courses of 2 bricks per tile, every other course shifted half a brick; mortar lines.
    rows, cols = 4, 2
    row = int(v * rows)
    shift = 0.5 if row % 2 else 0.0
    bu = (u * cols + shift) % cols
    col = int(bu)
    fu, fv = bu - col, v * rows - row
    mortar = min(fu, 1 - fu) * 2.2 < 0.07 or min(fv, 1 - fv) * 1.1 < 0.12
    tone = 0.84 + 0.16 * hash2(col, row, 7) + 0.12 * (fbm(u, v, 8, 3, 11) - 0.5)
    if mortar:
        g = 0.6 + 0.06 * (fbm(u, v, 16, 2, 5) - 0.5)
        return (g, g, g * 0.97)
    return (tone, tone * 0.97, tone * 0.95)


def stone(u, v):
    # Ashlar: 2 courses of uneven blocks, thin dark joints, speckled faces.
    rows = 2
    row = int(v * rows)
    widths = [0.6, 0.4] if row == 0 else [0.35, 0.65]
    fv = v * rows - row
    edge, start = 0.0, 0.0
    joint = min(fv, 1 - fv) < 0.03
    for w in widths:
        if u < start + w:
            f = (u - start) / w
            joint = joint or min(f, 1 - f) * w < 0.012
            block = int(start * 10) + row * 7
            break
        start += w
    else:
        block = 0
    n = fbm(u, v, 8, 4, 31)
    tone = 0.88 + 0.1 * hash2(block, row, 3) + 0.16 * (n - 0.5)
    speck = hash2(int(u * SIZE), int(v * SIZE), 9)
    if speck > 0.97:
        tone -= 0.12
    if joint:
        tone *= 0.62
    return (tone, tone, tone * 0.98)


def concrete(u, v):
    n = fbm(u, v, 4, 5, 41)
    tone = 0.9 + 0.14 * (n - 0.5)
    pore = hash2(int(u * SIZE), int(v * SIZE), 17)
    if pore > 0.985:
        tone -= 0.25
    # A form line where two pours met.
    if abs(v - 0.5) < 0.006:
        tone -= 0.08
    return (tone, tone, tone)


def wood(u, v):
    # Planks along u, grain lines that wobble, a dark gap between planks.
    planks = 4
    plank = int(v * planks)
    fv = v * planks - plank
    wobble = 0.08 * math.sin(2 * math.pi * (u * 2 + hash2(plank, 0, 5)))
    grain = 0.5 + 0.5 * math.sin(2 * math.pi * (fv * 5 + wobble + 0.3 * fbm(u, v, 4, 3, 51 + plank)))
    tone = 0.78 + 0.18 * grain + 0.1 * hash2(plank, 1, 6)
    if min(fv, 1 - fv) < 0.035:
        tone *= 0.55
    return (tone, tone * 0.96, tone * 0.92)


def snow(u, v):
    n = fbm(u, v, 4, 4, 61)
    tone = 0.95 + 0.08 * (n - 0.5)
    sparkle = hash2(int(u * SIZE), int(v * SIZE), 23)
    if sparkle > 0.992:
        tone = 1.1
    return (tone * 0.98, tone * 0.99, tone)


def metal(u, v):
    # Brushed along u, a panel seam and rivets.
    brush = fbm(u * 0.05, v, 64, 2, 71)
    tone = 0.86 + 0.12 * (brush - 0.5) + 0.05 * (fbm(u, v, 4, 3, 73) - 0.5)
    if abs(u - 0.5) < 0.008:
        tone *= 0.7
    for cx in (0.42, 0.58):
        for cy in (0.125, 0.375, 0.625, 0.875):
            d = math.hypot(u - cx, v - cy)
            if d < 0.018:
                tone = 1.05 - d * 10
    return (tone, tone, tone * 1.02)


def grass(u, v):
    n = fbm(u, v, 4, 5, 81)
    blade = hash2(int(u * SIZE), int(v * SIZE), 29)
    tone = 0.84 + 0.22 * (n - 0.5) + 0.1 * (blade - 0.5)
    patch = fbm(u, v, 2, 2, 83)
    return (tone * (0.95 + 0.1 * patch), tone, tone * (0.9 + 0.06 * patch))


KINDS = {
    "Brick": brick,
    "Stone": stone,
    "Concrete": concrete,
    "Wood": wood,
    "Snow": snow,
    "Metal": metal,
    "Ground": grass,
}


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def render(fn):
    rows = []
    for y in range(SIZE):
        row = []
        v = 1.0 - (y + 0.5) / SIZE  # file rows run top-down; v upwards
        for x in range(SIZE):
            u = (x + 0.5) / SIZE
            r, g, b = fn(u, v)
            row += [int(round(clamp(c) * 255)) for c in (r, g, b)] + [255]
        rows.append(row)
    return png(SIZE, SIZE, rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "assets", "Resources", "Textures", "Materials"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, fn in KINDS.items():
        data = render(fn)
        path = os.path.join(args.out, name + ".png")
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old != data:
            with open(path, "wb") as f:
                f.write(data)
        print(f"{name}.png {len(data)} bytes")


if __name__ == "__main__":
    main()
