#!/usr/bin/env python3
"""Writes the game's application icon, dist/wreckoning.png (256 x 256, RGBA): a tower of brick
blocks on a dusk-blue tile, its top corner breaking away in flying blocks, under a red sight ring.
The installer puts it at share/icons/hicolor/256x256/apps/wreckoning.png.

Run from the repository root: python3 tools/uisprites/make_app_icon.py
The output is deterministic; the generated file is committed.
"""
import math
import pathlib

from raster import circle, coverage, mix, paint, ring, rounded_box, segment, write_png

OUT = pathlib.Path("dist/wreckoning.png")
SIZE = 256

SKY_TOP = (0.16, 0.20, 0.36)
SKY_BOTTOM = (0.42, 0.30, 0.40)
GROUND = (0.20, 0.17, 0.16)
BRICK_LIGHT = (0.93, 0.62, 0.33)
BRICK_DARK = (0.72, 0.40, 0.20)
MORTAR = (0.30, 0.20, 0.16)
SIGHT = (0.95, 0.18, 0.16)

# The tower: rows of blocks from the ground up, (x of the row's left edge, blocks in the row).
BLOCK_W, BLOCK_H = 30.0, 20.0
TOWER_LEFT, GROUND_Y = -66.0, 84.0
ROWS = [(0, 5), (0, 5), (0, 5), (0, 4), (0, 4), (0, 3), (0, 2)]
# Blocks thrown off the broken corner: centre x, centre y, turn in degrees, scale.
DEBRIS = [(52.0, -52.0, 25.0, 0.8), (80.0, -84.0, -35.0, 0.6), (36.0, -96.0, 60.0, 0.5), (92.0, -30.0, 15.0, 0.45)]


def block_shape(x, y, cx, cy, w, h, turn):
    a = math.radians(turn)
    dx, dy = x - cx, y - cy
    lx = dx * math.cos(a) + dy * math.sin(a)
    ly = -dx * math.sin(a) + dy * math.cos(a)
    return rounded_box(lx, ly, w / 2, h / 2, 2.5)


def blocks():
    """Every block as (centre x, centre y, width, height, turn, shade 0..1)."""
    out = []
    for row, (shift, count) in enumerate(ROWS):
        offset = BLOCK_W / 2 if row % 2 else 0.0
        cy = GROUND_Y - BLOCK_H * (row + 0.5)
        for i in range(count):
            cx = TOWER_LEFT + shift + offset + BLOCK_W * (i + 0.5)
            out.append((cx, cy, BLOCK_W - 2.0, BLOCK_H - 2.0, 0.0, ((row * 7 + i * 3) % 5) / 4))
    for k, (cx, cy, turn, scale) in enumerate(DEBRIS):
        out.append((cx, cy, (BLOCK_W - 2.0) * scale, (BLOCK_H - 2.0) * scale, turn, (k % 3) / 2))
    return out


BLOCKS = blocks()


def pixel(x, y):
    tile = rounded_box(x, y, SIZE / 2 - 6, SIZE / 2 - 6, 44)
    alpha = coverage(tile)
    if alpha <= 0.0:
        return (0, 0, 0, 0)
    c = mix(SKY_TOP, SKY_BOTTOM, min(1.0, max(0.0, y / SIZE + 0.5)))
    if y > GROUND_Y:
        c = GROUND
    # Dust trails behind the flying blocks.
    for cx, cy, _, _ in DEBRIS:
        d = segment(x, y, 20.0, -30.0, cx, cy, 3.0)
        c = mix(c, (0.85, 0.75, 0.65), 0.25 * coverage(d))
    for cx, cy, w, h, turn, shade in BLOCKS:
        d = block_shape(x, y, cx, cy, w, h, turn)
        if d < 1.0:
            fill = mix(BRICK_LIGHT, BRICK_DARK, shade * 0.6)
            if d > -2.5:
                fill = mix(fill, MORTAR, min(1.0, (d + 2.5) / 1.5))
            c = mix(c, fill, coverage(d))
    # The sight: a ring with four ticks and a centre dot, on the broken corner.
    sx, sy = 18.0, -20.0
    sight = min(ring(x - sx, y - sy, 46.0, 7.0), circle(x - sx, y - sy, 5.0))
    for ax, ay, bx, by in ((0, -62, 0, -30), (0, 30, 0, 62), (-62, 0, -30, 0), (30, 0, 62, 0)):
        sight = min(sight, segment(x - sx, y - sy, ax, ay, bx, by, 3.5))
    c = mix(c, (0.05, 0.02, 0.02), 0.5 * coverage(sight - 2.5))
    c = mix(c, SIGHT, coverage(sight))
    # A dark rim around the tile.
    c = mix(c, (0.08, 0.08, 0.12), min(1.0, max(0.0, (tile + 5.0) / 2.0)))
    return (c[0], c[1], c[2], alpha)


if __name__ == "__main__":
    write_png(OUT, SIZE, SIZE, paint(SIZE, SIZE, pixel))
    print(OUT)
