#!/usr/bin/env python3
"""Writes the generated UI content: the framework's under assets/Resources/M/UI,

  Sprites/Dot.png   48 x 48, a white disc with an anti-aliased rim (alpha 1 inside, 0 outside)
  MLoading.json     the loading indicator: eight dots on a ring, fading one after the other,
                    spun by an rt.Animation (MLoadingSpin.controller.json). It is laid out in
                    small units because the loading overlay scales its container by the UI
                    root's UIObjectScaleRevision (33): a 4-unit indicator shows 132 px across.

the game's level-loop screens, their sprites and templates (game_screens.py, where their
colours and layout are set), and the screens between levels (between_screens.py: store, model
select, options, pause, loading).

Run from the repository root: python3 tools/uisprites/make_ui_sprites.py
The output is deterministic; the generated files are committed.
"""
import json
import math
import pathlib

import between_screens
import game_screens
from raster import write_png

OUT = pathlib.Path("assets/Resources/M/UI")
DOT_SIZE = 48
DOTS = 8
RING_RADIUS = 1.5
DOT_UNITS = 0.62


def dot():
    """A disc of radius size/2 - 1 px; the rim pixel is covered in proportion (4 x 4 samples)."""
    rows = []
    r = DOT_SIZE / 2 - 1
    c = DOT_SIZE / 2
    for y in range(DOT_SIZE):
        row = bytearray()
        for x in range(DOT_SIZE):
            inside = 0
            for sy in range(4):
                for sx in range(4):
                    px = x + (sx + 0.5) / 4 - c
                    py = y + (sy + 0.5) / 4 - c
                    inside += px * px + py * py <= r * r
            row += bytes((255, 255, 255, round(255 * inside / 16)))
        rows.append(bytes(row))
    write_png(OUT / "Sprites" / "Dot.png", DOT_SIZE, DOT_SIZE, rows)


def indicator():
    dots = []
    for i in range(DOTS):
        a = math.pi / 2 - i * 2 * math.pi / DOTS
        dots.append({
            "name": "Dot%d" % i,
            "rectTransform": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [DOT_UNITS, DOT_UNITS],
                              "anchoredPosition": [round(RING_RADIUS * math.cos(a), 4), round(RING_RADIUS * math.sin(a), 4)]},
            "components": [{"type": "rt.Image", "fields": {
                "sprite": "M/UI/Sprites/Dot", "color": [1, 1, 1, round(1 - i * 0.1, 2)], "raycastTarget": False}}],
        })
    template = {
        "name": "Loading",
        "rectTransform": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [4, 4]},
        "components": [{"type": "rt.Animation", "fields": {
            "clips": "M/UI/MLoadingSpin", "playAutomatically": True, "unscaledTime": True}}],
        "children": dots,
    }
    (OUT / "MLoading.json").write_text(json.dumps(template, indent=1) + "\n")


if __name__ == "__main__":
    dot()
    indicator()
    game_screens.generate()
    between_screens.generate()
