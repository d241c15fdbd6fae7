#!/usr/bin/python3
"""Writes the structure files of levels 13 to 60 and their rows in the game database.

Levels 1-12 are hand-made structure files (assets/Source/Structures/Model01..12.json); this program
adds 48 more from seven families, each drawn from a few parameters:
  walls, towers, bridges, arches, buildings, figures, machines.
Every family's models stand on supports a shot can reach (piers, legs, posts, wheels, a foot):
bringing a model down means cutting them. Piece counts rise level by level and piece health with
them, so later levels take more rounds; the database row of each level pays a reward that grows
with it, pacing the store (see reward() below).

Writes
  assets/Source/Structures/ModelNN.json   for NN = 13..60 (the build cuts them into models)
  assets/Resources/Database/GameDatabase.json  the ModelData rows 13..60, and the reward of every
                                          level's row (rows 1-12 keep their other fields)
Deterministic: the same program writes the same files. Run from anywhere:
  python3 tools/levels/make_levels.py [--check]
(--check writes nothing and exits 1 when a committed file differs from what it would write)
then build (the build cuts the models) and render the icons (SDL_VIDEODRIVER=offscreen ./build/icons).
"""
import hashlib
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
STRUCTURES = ROOT / "assets/Source/Structures"
DATABASE = ROOT / "assets/Resources/Database/GameDatabase.json"
FIRST = 13
LAST = 60


def num(v):
    """Six decimals: short files, and two solids that share a plane round it the same way."""
    r = round(v, 6)
    return 0.0 if r == 0 else r


def apothem(r, n):
    return r * math.cos(math.pi / n)


class S:
    """The solids of one model, in the structure file's form."""

    def __init__(self):
        self.solids = []

    def add(self, shape, value, mat, name=None, **extra):
        entry = {}
        if name:
            entry["name"] = name
        entry["material"] = mat
        entry.update(extra)
        entry[shape] = value
        self.solids.append(entry)
        return self

    def box(self, lo, hi, mat, name=None):
        return self.add("box", [[num(c) for c in lo], [num(c) for c in hi]], mat, name)

    def cyl(self, x, z, r, y0, y1, sides, mat, name=None):
        return self.add("cylinder", {"x": num(x), "z": num(z), "radius": num(r), "y0": num(y0), "y1": num(y1),
                                     "sides": sides}, mat, name)

    def front(self, outline, z0, z1, mat, name=None):  # outline (x, y), along Z
        return self.add("prism", {"axis": "z", "outline": [[num(a), num(b)] for a, b in outline],
                                  "from": num(z0), "to": num(z1)}, mat, name)

    def side(self, outline, x0, x1, mat, name=None):  # outline (z, y), along X
        return self.add("prism", {"axis": "x", "outline": [[num(a), num(b)] for a, b in outline],
                                  "from": num(x0), "to": num(x1)}, mat, name)

    def arch(self, x, y, inner, outer, count, z0, z1, mat, name=None):
        return self.add("arch", {"x": num(x), "y": num(y), "inner": num(inner), "outer": num(outer), "count": count,
                                 "from": num(z0), "to": num(z1)}, mat, name)

    def hull(self, points, mat, name=None):
        return self.add("hull", [[num(a), num(b), num(c)] for a, b, c in points], mat, name)

    # Composite helpers.
    def cone(self, x, z, r, y0, y1, sides, mat, name=None):
        pts = [(x + r * math.cos(a), y0, z + r * math.sin(a)) for a in ring(sides)] + [(x, y1, z)]
        return self.hull(pts, mat, name)

    def frustum(self, x, z, r0, r1, y0, y1, sides, mat, name=None):
        pts = [(x + r0 * math.cos(a), y0, z + r0 * math.sin(a)) for a in ring(sides)]
        pts += [(x + r1 * math.cos(a), y1, z + r1 * math.sin(a)) for a in ring(sides)]
        return self.hull(pts, mat, name)

    def pyramid(self, x0, x1, z0, z1, y0, y1, mat, name=None):
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        return self.hull([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1), (cx, y1, cz)], mat, name)

    def wheel(self, x0, x1, z, r, mat, sides=8, name=None):
        """A wheel along X standing on the ground: its flat bottom on y = 0, flat top at 2 × apothem."""
        a = apothem(r, sides)
        pts = [(z + r * math.cos(t), a + r * math.sin(t)) for t in ring(sides)]
        return self.side(pts, x0, x1, mat, name)

    def gable(self, x0, x1, z0, z1, y0, rise, mat, name=None):
        """A roof ridge along X: a triangle in the side view over z0..z1."""
        return self.side([(z0, y0), (z1, y0), ((z0 + z1) / 2, y0 + rise)], x0, x1, mat, name)


def ring(n):
    """Corner angles of a regular n-gon with a side facing -Z (the player) when n is a multiple of 4."""
    step = 2 * math.pi / n
    start = -0.5 * math.pi - 0.5 * step
    return [start + step * k for k in range(n)]


def arcade(s, piers, y, w, count, z0, z1, pier_mat, arch_mat, name="arch"):
    """Round arches between piers standing at x = piers[k] (each 2w wide, w for the end ones), their
    springings on the piers' tops at height y. Returns the height of the arches' crowns: the flat
    tops of their middle voussoirs (count odd), where a deck can rest."""
    for k, p in enumerate(piers):
        lo = p - w
        hi = p + w
        s.box((lo, 0, z0), (hi, y, z1), pier_mat, f"pier {k + 1}")
    outer = 0.0
    for k in range(len(piers) - 1):
        c = (piers[k] + piers[k + 1]) / 2
        outer = (piers[k + 1] - piers[k]) / 2
        s.arch(c, y, outer - w, outer, count, z0, z1, arch_mat, f"{name} {k + 1}")
    return y + outer * math.cos(math.pi / (2 * count))


# ----- walls -----

def wall_crenellated(length, height, mat, merlons):
    s = S()
    t = 0.3
    s.box((-length / 2, 0, -t), (length / 2, height, t), mat, "wall")
    w = length / (2 * merlons - 1)
    for k in range(merlons):
        x = -length / 2 + 2 * k * w
        s.box((x, height, -t), (x + w, height + 0.45, t), "darkStone")
    return s


def wall_on_piers(length, height, piers, mat):
    s = S()
    t = 0.35
    leg = 1.0
    pw = 0.45
    for k in range(piers):
        x = -length / 2 + (length - pw) * k / (piers - 1)
        s.box((x, 0, -t), (x + pw, leg, t), "stone", f"pier {k + 1}")
    s.box((-length / 2, leg, -t), (length / 2, leg + height, t), mat, "wall")
    s.box((-length / 2 - 0.1, leg + height, -t - 0.1), (length / 2 + 0.1, leg + height + 0.25, t + 0.1), "stone", "coping")
    return s


def wall_buttressed(length, height, buttresses, mat):
    s = S()
    t = 0.25
    # The wall's lowest course is a solid of its own, so its pieces (where a player cuts it) can
    # be set apart from those of the wall above.
    course = height * 0.35
    s.box((-length / 2, 0, -t), (length / 2, course, t), mat, "wall foot")
    s.box((-length / 2, course, -t), (length / 2, height, t), mat, "wall")
    for k in range(buttresses):
        x = -length / 2 + 0.3 + (length - 0.9) * k / (buttresses - 1)
        s.side([(t, 0), (t + 1.0, 0), (t, height * 0.8)], x, x + 0.3, "stone", f"buttress {k + 1}")
    return s


def wall_gate(length, height, gate, mat):
    s = S()
    t = 0.4
    s.box((-length / 2, 0, -t), (-gate / 2, height, t), mat, "left wing")
    s.box((gate / 2, 0, -t), (length / 2, height, t), mat, "right wing")
    s.box((-gate / 2, height * 0.62, -t), (gate / 2, height, t), "sandstone", "lintel")
    for x in (-length / 2, length / 2 - 1.0):
        s.box((x, height, -t - 0.2), (x + 1.0, height + 1.2, t + 0.2), "darkStone")
        s.pyramid(x, x + 1.0, -t - 0.2, t + 0.2, height + 1.2, height + 2.0, "roof")
    return s


def wall_stepped(steps, mat):
    s = S()
    t = 0.3
    w = 0.8
    x = -steps * w / 2
    for k in range(steps):
        h = 1.0 + 0.55 * (k if k < steps / 2 else steps - 1 - k)
        s.box((x, 0, -t), (x + w, h, t), mat if k % 2 else "stone", f"step {k + 1}")
        x += w
    return s


def wall_towered(length, height, mat):
    s = S()
    t = 0.5
    r = 0.9
    foot = 0.7
    for cx in (-length / 2, length / 2):
        s.cyl(cx, 0, r * 0.55, 0, foot, 12, "darkStone")
        s.cyl(cx, 0, r, foot, height + 1.2, 12, "stone")
        s.cone(cx, 0, r, height + 1.2, height + 2.6, 12, "roof")
    inner = length / 2 - apothem(r, 12)
    # The curtain hangs between the towers over two piers.
    for x in (-1.2, 0.8):
        s.box((x, 0, -t), (x + 0.4, 0.8, t), "darkStone", "pier")
    s.box((-inner, 0.8, -t), (inner, height, t), mat, "curtain")
    return s


def wall_pillared(length, height, pillars, mat):
    s = S()
    t = 0.2
    pw = 0.5
    gap = (length - pillars * pw) / (pillars - 1)
    x = -length / 2
    for k in range(pillars):
        s.box((x, 0, -0.35), (x + pw, height + 0.4, 0.35), "stone", f"pillar {k + 1}")
        s.cone(x + pw / 2, 0, 0.3, height + 0.4, height + 0.8, 4, "darkStone")
        if k < pillars - 1:
            s.box((x + pw, 0.3, -t), (x + pw + gap, height, t), mat, f"panel {k + 1}")
        x += pw + gap
    return s


# ----- towers -----

def tower_watch(legs_h, cabin, mat):
    s = S()
    leg = 0.3
    half = cabin / 2
    for x in (-half, half - leg):
        for z in (-half, half - leg):
            s.box((x, 0, z), (x + leg, legs_h, z + leg), "wood", "leg")
    s.box((-half, legs_h, -half), (half, legs_h + 0.3, half), "wood", "floor")
    s.box((-half, legs_h + 0.3, -half), (half, legs_h + 1.6, half), mat, "cabin")
    s.pyramid(-half - 0.3, half + 0.3, -half - 0.3, half + 0.3, legs_h + 1.6, legs_h + 2.8, "roof")
    return s


def tower_round(stages, r, mat):
    s = S()
    y = 0.0
    s.cyl(0, 0, r * 0.5, 0, 0.8, 12, "darkStone", "foot")
    y = 0.8
    for k in range(stages):
        rr = r * (1 - 0.12 * k)
        s.cyl(0, 0, rr, y, y + 1.6, 12, mat if k % 2 == 0 else "stone", f"stage {k + 1}")
        y += 1.6
        if k < stages - 1:
            nr = r * (1 - 0.12 * (k + 1))
            s.frustum(0, 0, rr, nr, y, y + 0.3, 12, "darkStone")
            y += 0.3
    s.cone(0, 0, r * (1 - 0.12 * (stages - 1)), y, y + 1.8, 12, "roof", "roof")
    return s


def tower_water(legs_h, r):
    s = S()
    d = r * 0.7
    for x, z in ((-d, -d), (d, -d), (-d, d), (d, d)):
        s.cyl(x, z, 0.14, 0, legs_h, 8, "steel", "leg")
    s.box((-d - 0.2, legs_h, -d - 0.2), (d + 0.2, legs_h + 0.25, d + 0.2), "steel", "deck")
    s.cyl(0, 0, r, legs_h + 0.25, legs_h + 2.4, 16, "wood", "tank")
    s.cone(0, 0, r, legs_h + 2.4, legs_h + 3.3, 16, "roof", "lid")
    return s


def tower_clock(height, w, mat):
    s = S()
    f = 0.9
    fw = w * 0.55
    s.box((-fw / 2, 0, -fw / 2), (fw / 2, f, fw / 2), "darkStone", "foot")
    s.box((-w / 2, f, -w / 2), (w / 2, f + height, w / 2), mat, "shaft")
    y = f + height
    s.box((-w / 2 - 0.15, y, -w / 2 - 0.15), (w / 2 + 0.15, y + 1.3, w / 2 + 0.15), "stone", "clock room")
    s.box((-0.45, y + 0.2, -w / 2 - 0.25), (0.45, y + 1.1, -w / 2 - 0.15), "brass", "clock face")
    s.pyramid(-w / 2 - 0.15, w / 2 + 0.15, -w / 2 - 0.15, w / 2 + 0.15, y + 1.3, y + 3.0, "roof", "spire")
    return s


def tower_twin(height, gap, mat):
    s = S()
    w = 1.2
    for cx in (-gap / 2 - w / 2, gap / 2 + w / 2):
        s.box((cx - 0.35, 0, -0.35), (cx + 0.35, 1.0, 0.35), "darkStone", "foot")
        s.box((cx - w / 2, 1.0, -w / 2), (cx + w / 2, 1.0 + height, w / 2), mat, "tower")
        s.pyramid(cx - w / 2, cx + w / 2, -w / 2, w / 2, 1.0 + height, 2.2 + height, "roof")
    y = 1.0 + height * 0.6
    s.box((-gap / 2, y, -0.4), (gap / 2, y + 0.5, 0.4), "steel", "skybridge")
    return s


def tower_minaret(height):
    s = S()
    s.cyl(0, 0, 0.65, 0, 0.9, 8, "darkStone", "foot")
    s.cyl(0, 0, 0.7, 0.9, 0.9 + height, 8, "plaster", "shaft")
    y = 0.9 + height
    s.cyl(0, 0, 1.5, y, y + 0.25, 8, "sandstone", "balcony")
    s.cyl(0, 0, 0.55, y + 0.25, y + 1.4, 8, "plaster", "lantern")
    s.frustum(0, 0, 0.55, 0.25, y + 1.4, y + 2.0, 8, "brass", "dome")
    s.cone(0, 0, 0.25, y + 2.0, y + 2.6, 8, "brass", "finial")
    return s


def tower_stepped(levels, mat):
    s = S()
    for x in (-2.0, 1.2):
        for z in (-2.0, 1.2):
            s.box((x, 0, z), (x + 0.8, 0.9, z + 0.8), "sandstone")
    y = 0.9
    half = 2.0
    for k in range(levels):
        s.box((-half, y, -half), (half, y + 0.9, half), mat if k % 2 == 0 else "sandstone", f"tier {k + 1}")
        y += 0.9
        half -= 0.35
    s.box((-half, y, -half), (half, y + 1.0, half), "marble", "shrine")
    return s


# ----- bridges -----

def bridge_beam(spans, pier_h, mat):
    s = S()
    length = 8.0
    xs = [-length / 2 + 0.3 + (length - 0.6) * k / spans for k in range(spans + 1)]
    for x in xs:
        s.box((x - 0.2, 0, -0.5), (x + 0.2, pier_h, 0.5), "stone", "pier")
    s.box((-length / 2, pier_h, -1.0), (length / 2, pier_h + 0.4, 1.0), mat, "deck")
    for z in (-1.0, 0.85):
        s.box((-length / 2, pier_h + 0.4, z), (length / 2, pier_h + 0.9, z + 0.15), "steel", "rail")
    return s


def bridge_arched(arches, mat):
    s = S()
    length = 7.6
    piers = [-length / 2 + length * k / arches for k in range(arches + 1)]
    crown = arcade(s, piers, 1.2, 0.35, 7, -0.6, 0.6, "stone", mat)
    s.box((-length / 2 - 0.35, crown, -0.8), (length / 2 + 0.35, crown + 0.3, 0.8), "darkStone", "deck")
    for z in (-0.8, 0.6):
        s.box((-length / 2 - 0.35, crown + 0.3, z), (length / 2 + 0.35, crown + 0.75, z + 0.2), "stone", "parapet")
    return s


def bridge_truss(panels):
    s = S()
    length = 8.0
    for x in (-length / 2, length / 2 - 0.4):
        for z in (-0.8, 0.4):
            s.box((x, 0, z), (x + 0.4, 2.0, z + 0.4), "concrete", "post")
    s.box((-length / 2, 2.0, -0.8), (length / 2, 2.3, 0.8), "steel", "deck")
    w = length / panels
    for k in range(panels):
        x0 = -length / 2 + k * w
        pts = [(x0, 2.3), (x0 + w, 2.3), (x0 + w / 2, 3.6)] if k % 2 == 0 else [(x0, 2.3), (x0 + w, 2.3), (x0 + w, 3.6), (x0, 3.6)]
        if k % 2 == 0:
            s.front(pts, -0.8, -0.65, "steel", f"truss {k + 1}")
    return s


def bridge_suspension():
    s = S()
    for cx in (-2.6, 2.6):
        s.box((cx - 0.25, 0, -0.9), (cx + 0.25, 4.8, -0.6), "steel", "tower leg")
        s.box((cx - 0.25, 0, 0.6), (cx + 0.25, 4.8, 0.9), "steel", "tower leg")
        s.box((cx - 0.25, 4.8, -0.9), (cx + 0.25, 5.2, 0.9), "steel", "tower cap")
        s.box((cx - 0.25, 1.8, -0.6), (cx + 0.25, 2.0, 0.6), "steel", "cross beam")
    # The main span rests on the towers' cross beams; the side spans hang from its ends.
    s.box((-4.2, 2.0, -0.6), (-2.85, 2.3, 0.6), "concrete", "side span")
    s.box((-2.85, 2.0, -0.6), (2.85, 2.3, 0.6), "concrete", "main span")
    s.box((2.85, 2.0, -0.6), (4.2, 2.3, 0.6), "concrete", "side span")
    return s


def bridge_covered(mat):
    s = S()
    for x in (-3.2, 2.8):
        s.box((x, 0, -0.4), (x + 0.4, 1.6, 0.4), "stone", "pier")
    s.box((-3.6, 1.6, -1.0), (3.6, 1.9, 1.0), "wood", "deck")
    s.box((-3.6, 1.9, -1.0), (3.6, 3.4, -0.85), mat, "front wall")
    s.box((-3.6, 1.9, 0.85), (3.6, 3.4, 1.0), mat, "back wall")
    s.gable(-3.8, 3.8, -1.2, 1.2, 3.4, 1.0, "roof", "roof")
    return s


# ----- arches -----

def arch_triumphal(width, mat):
    s = S()
    spring = 2.2
    inner, outer = 1.0, 1.5
    t = 0.7
    # Piers carry the main arch's springings; spandrels over them carry the attic.
    s.box((-width / 2, 0, -t), (-inner, spring, t), mat, "left pier")
    s.box((inner, 0, -t), (width / 2, spring, t), mat, "right pier")
    s.arch(0.0, spring, inner, outer, 7, -t, t, "sandstone", "main arch")
    top = spring + outer
    s.box((-width / 2, spring, -t), (-outer, top, t), mat, "left spandrel")
    s.box((outer, spring, -t), (width / 2, top, t), mat, "right spandrel")
    s.box((-width / 2, top, -t), (width / 2, top + 0.9, t), mat, "attic")
    s.box((-1.0, top + 0.9, -0.4), (1.0, top + 1.5, 0.4), "brass", "inscription")
    return s


def arch_aqueduct(arches):
    s = S()
    length = 8.0
    piers = [-length / 2 + length * k / arches for k in range(arches + 1)]
    crown = arcade(s, piers, 1.6, 0.22, 5, -0.4, 0.4, "stone", "sandstone")
    s.box((-length / 2 - 0.22, crown, -0.4), (length / 2 + 0.22, crown + 0.3, 0.4), "stone", "course")
    # A second, smaller tier of arches carries the water channel.
    upper = [-length / 2 + length * k / (2 * arches) for k in range(2 * arches + 1)]
    base = crown + 0.3
    for k, p in enumerate(upper):
        lo, hi = p - 0.15, p + 0.15
        s.box((lo, base, -0.4), (hi, base + 0.8, 0.4), "stone", f"upper pier {k + 1}")
    s.box((-length / 2 - 0.22, base + 0.8, -0.4), (length / 2 + 0.22, base + 1.2, 0.4), "sandstone", "channel")
    return s


def arch_pointed(width, mat):
    s = S()
    h = 2.0
    t = 0.5
    s.box((-width / 2, 0, -t), (-width / 2 + 0.8, h, t), mat, "left jamb")
    s.box((width / 2 - 0.8, 0, -t), (width / 2, h, t), mat, "right jamb")
    inner = width / 2 - 0.8
    # Two leaning halves meeting at the apex, each a convex prism.
    apex = h + inner * 1.6
    s.front([(-width / 2, h), (-inner, h), (0, apex - 0.5), (0, apex + 0.4), (-width / 2, h + 0.9)], -t, t, "sandstone", "left leaf")
    s.front([(inner, h), (width / 2, h), (width / 2, h + 0.9), (0, apex + 0.4), (0, apex - 0.5)], -t, t, "sandstone", "right leaf")
    return s


def arch_row(count, mat):
    s = S()
    span = 1.7
    width = count * span
    piers = [-width / 2 + span * k for k in range(count + 1)]
    crown = arcade(s, piers, 1.8, 0.25, 5, -0.35, 0.35, "marble", mat)
    s.box((-width / 2 - 0.25, crown, -0.35), (width / 2 + 0.25, crown + 0.5, 0.35), mat, "frieze")
    return s


def arch_moon(r):
    s = S()
    t = 0.35
    s.box((-r - 0.6, 0, -t), (-r + 0.1, 0.9, t), "stone", "left foot")
    s.box((r - 0.1, 0, -t), (r + 0.6, 0.9, t), "stone", "right foot")
    s.arch(0, 0.9, r - 0.1, r + 0.6, 11, -t, t, "marble", "ring")
    return s


# ----- buildings -----

def building_cottage(w, d, mat):
    s = S()
    b = 0.6
    for x in (-w / 2, w / 2 - 0.3):
        for z in (-d / 2, d / 2 - 0.3):
            s.box((x, 0, z), (x + 0.3, b, z + 0.3), "wood", "post")
    s.box((-w / 2, b, -d / 2), (w / 2, b + 0.2, d / 2), "wood", "floor")
    s.box((-w / 2, b + 0.2, -d / 2), (w / 2, b + 2.4, d / 2), mat, "walls")
    s.gable(-w / 2, w / 2, -d / 2 - 0.3, d / 2 + 0.3, b + 2.4, 1.4, "roof", "roof")
    # The chimney stands against the end wall and the gable.
    s.box((w / 2, b + 0.2, -0.3), (w / 2 + 0.45, b + 3.9, 0.3), "brick", "chimney")
    return s


def building_barn(w):
    s = S()
    d = 3.0
    for x in (-w / 2, -0.2, w / 2 - 0.4):
        for z in (-d / 2, d / 2 - 0.4):
            s.box((x, 0, z), (x + 0.4, 0.7, z + 0.4), "stone", "post")
    s.box((-w / 2, 0.7, -d / 2), (w / 2, 3.0, d / 2), "brick", "walls")
    # Gambrel roof: a lower steep band and an upper shallow one, each a convex side prism.
    s.side([(-d / 2, 3.0), (d / 2, 3.0), (d / 2 - 0.5, 4.0), (-d / 2 + 0.5, 4.0)], -w / 2, w / 2, "roof", "lower roof")
    s.side([(-d / 2 + 0.5, 4.0), (d / 2 - 0.5, 4.0), (0, 4.7)], -w / 2, w / 2, "roof", "upper roof")
    return s


def building_church():
    s = S()
    for x in (-2.2, -0.5, 1.8):
        for z in (-1.5, 1.1):
            s.box((x, 0, z), (x + 0.4, 0.6, z + 0.4), "stone", "post")
    s.box((-2.2, 0.6, -1.5), (2.2, 3.0, 1.5), "plaster", "nave")
    s.gable(-2.2, 2.2, -1.5, 1.5, 3.0, 1.4, "roof", "roof")
    s.box((-3.1, 0, -0.3), (-2.5, 0.6, 0.3), "stone", "steeple foot")
    s.box((-3.4, 0.6, -0.6), (-2.2, 4.8, 0.6), "stone", "steeple")
    s.pyramid(-3.4, -2.2, -0.6, 0.6, 4.8, 6.6, "darkStone", "spire")
    return s


def building_apartments(floors, bays):
    s = S()
    w = bays * 1.2
    c = 0.15
    y = 0.0
    for f in range(floors):
        top = y + 1.1
        for k in range(bays + 1):
            x = -w / 2 + k * 1.2
            for z in (-1.2, 1.2):
                s.box((x - c, y, z - c), (x + c, top, z + c), "concrete", "column")
        s.box((-w / 2 - c, top, -1.2 - c), (w / 2 + c, top + 0.2, 1.2 + c), "concrete", "slab")
        if f > 0:
            for k in range(bays):
                x = -w / 2 + k * 1.2
                s.box((x + c, y, -1.2 - c), (x + 1.2 - c, top, -1.2 - c + 0.08), "glass", "window")
        y = top + 0.2
    return s


def building_pagoda(tiers):
    s = S()
    for x in (-1.5, 1.0):
        for z in (-1.5, 1.0):
            s.box((x, 0, z), (x + 0.5, 1.0, z + 0.5), "wood", "post")
    y = 1.0
    half = 1.5
    for k in range(tiers):
        s.box((-half, y, -half), (half, y + 0.9, half), "plaster" if k % 2 == 0 else "wood", f"storey {k + 1}")
        y += 0.9
        roof = half + 0.5
        s.hull([(-roof, y, -roof), (roof, y, -roof), (roof, y, roof), (-roof, y, roof),
                (-half * 0.75, y + 0.45, -half * 0.75), (half * 0.75, y + 0.45, -half * 0.75),
                (half * 0.75, y + 0.45, half * 0.75), (-half * 0.75, y + 0.45, half * 0.75)], "roof", f"eave {k + 1}")
        y += 0.45
        half *= 0.75
    s.pyramid(-half, half, -half, half, y, y + 0.9, "brass", "finial")
    return s


def building_lighthouse():
    s = S()
    s.cyl(0, 0, 0.7, 0, 0.8, 12, "darkStone", "foot")
    s.frustum(0, 0, 1.2, 0.8, 0.8, 5.0, 12, "plaster", "tower")
    s.cyl(0, 0, 1.65, 5.0, 5.25, 12, "steel", "gallery")
    s.cyl(0, 0, 0.6, 5.25, 6.2, 12, "glass", "lantern")
    s.cone(0, 0, 0.75, 6.2, 6.9, 12, "roof", "cap")
    return s


def building_keep(w):
    s = S()
    for x in (-w / 2, w / 2 - 0.7):
        for z in (-w / 2, w / 2 - 0.7):
            s.box((x, 0, z), (x + 0.7, 1.0, z + 0.7), "darkStone", "footing")
    s.box((-w / 2, 1.0, -w / 2), (w / 2, 4.6, w / 2), "stone", "keep")
    for x in (-w / 2, w / 2 - 0.5):
        for z in (-w / 2, w / 2 - 0.5):
            s.box((x, 4.6, z), (x + 0.5, 5.2, z + 0.5), "darkStone", "merlon")
    s.box((-0.25, 4.6, -w / 2), (0.25, 5.2, -w / 2 + 0.5), "darkStone", "merlon")
    return s


def building_shop(w):
    s = S()
    for x in (-w / 2, -0.15, w / 2 - 0.3):
        s.box((x, 0, -1.0), (x + 0.3, 2.2, -0.7), "steel", "post")
    s.box((-w / 2, 0, 0.7), (w / 2, 2.2, 1.0), "brick", "back wall")
    s.box((-w / 2, 2.2, -1.0), (w / 2, 3.4, 1.0), "brick", "upper floor")
    s.box((-w / 2, 3.4, -1.0), (w / 2, 3.9, -0.85), "plaster", "sign")
    return s


# ----- figures -----

def figure_giant(h, mat):
    s = S()
    leg = h * 0.4
    for side in (-1, 1):
        x0, x1 = sorted((side * 0.2, side * 0.9))
        s.box((x0, 0, -0.6), (x1, 0.3, 0.4), "coal", "foot")
        s.box((x0 + 0.1, 0.3, -0.25), (x1 - 0.1, leg, 0.25), mat, "leg")
    s.box((-1.0, leg, -0.4), (1.0, leg + 0.4, 0.4), "coal", "belt")
    torso = leg + 0.4
    s.box((-1.2, torso, -0.5), (1.2, torso + h * 0.3, 0.5), mat, "torso")
    top = torso + h * 0.3
    for side in (-1, 1):
        x0, x1 = sorted((side * 1.2, side * 1.75))
        s.box((x0, top - h * 0.28, -0.25), (x1, top, 0.25), mat, "arm")
    s.box((-0.6, top, -0.5), (0.6, top + 1.0, 0.5), "carrot" if mat == "snow" else "sandstone", "head")
    return s


def figure_dog(size):
    s = S()
    leg = 0.9 * size
    body_l = 3.0 * size
    for x in (-body_l / 2, body_l / 2 - 0.4 * size):
        for z in (-0.55 * size, 0.15 * size):
            s.box((x, 0, z), (x + 0.4 * size, leg, z + 0.4 * size), "wood", "leg")
    s.box((-body_l / 2, leg, -0.55 * size), (body_l / 2, leg + 1.0 * size, 0.55 * size), "wood", "body")
    hx = body_l / 2
    s.box((hx - 0.9 * size, leg + 1.0 * size, -0.45 * size), (hx + 0.2 * size, leg + 1.9 * size, 0.45 * size), "wood", "head")
    s.box((hx + 0.2 * size, leg + 1.1 * size, -0.25 * size), (hx + 0.7 * size, leg + 1.5 * size, 0.25 * size), "coal", "snout")
    s.box((-body_l / 2 - 0.8 * size, leg + 0.8 * size, -0.1 * size), (-body_l / 2, leg + 0.95 * size, 0.1 * size), "wood", "tail")
    return s


def figure_bird():
    s = S()
    for x in (-0.5, 0.3):
        s.box((x, 0, -0.3), (x + 0.2, 1.6, -0.1), "carrot", "leg")
    s.hull([(-1.6, 1.6, -0.8), (1.2, 1.6, -0.8), (1.2, 1.6, 0.6), (-1.6, 1.6, 0.6), (-2.2, 3.2, -0.1), (1.6, 3.4, -0.1),
            (-0.4, 3.6, -0.1)], "snow", "body")
    return s


def figure_chess_king():
    s = S()
    # The piece stands on a felt pad narrower than its base.
    s.cyl(0, 0, 0.55, 0, 0.5, 12, "coal", "pad")
    s.cyl(0, 0, 1.2, 0.5, 0.9, 12, "marble", "base")
    s.frustum(0, 0, 1.2, 0.45, 0.9, 1.4, 12, "marble", "skirt")
    s.cyl(0, 0, 0.45, 1.4, 3.6, 12, "marble", "body")
    s.frustum(0, 0, 0.45, 0.8, 3.6, 4.2, 12, "marble", "collar")
    s.box((-0.15, 4.2, -0.15), (0.15, 5.2, 0.15), "brass", "cross upright")
    s.box((-0.5, 4.7, -0.15), (-0.15, 4.95, 0.15), "brass", "cross arm")
    s.box((0.15, 4.7, -0.15), (0.5, 4.95, 0.15), "brass", "cross arm")
    return s


def figure_rook():
    s = S()
    s.cyl(0, 0, 0.6, 0, 0.6, 8, "coal", "foot")
    s.cyl(0, 0, 1.2, 0.6, 1.0, 8, "coal", "plinth")
    s.frustum(0, 0, 1.0, 0.85, 1.0, 3.6, 8, "coal", "tower")
    s.cyl(0, 0, 1.15, 3.6, 4.1, 8, "coal", "crown")
    for k in range(4):
        a = k * math.pi / 2
        cx, cz = 0.8 * math.cos(a), 0.8 * math.sin(a)
        s.box((cx - 0.2, 4.1, cz - 0.2), (cx + 0.2, 4.6, cz + 0.2), "coal", "merlon")
    return s


def figure_totem(blocks):
    s = S()
    s.box((-0.6, 0, -0.45), (0.6, 0.8, 0.45), "wood", "foot")
    y = 0.8
    mats = ["wood", "brick", "sandstone", "steel", "carrot", "glass"]
    for k in range(blocks):
        w = 0.7 + 0.25 * ((k * 7) % 3)
        s.box((-w, y, -0.5), (w, y + 0.9, 0.5), mats[k % len(mats)], f"face {k + 1}")
        s.box((-0.25, y + 0.45, -0.6), (0.25, y + 0.7, -0.5), "coal", "nose")
        y += 0.9
    s.front([(-1.8, y), (1.8, y), (0, y + 0.8)], -0.3, 0.3, "roof", "wings")
    return s


def figure_tree(h):
    s = S()
    s.cyl(0, 0, 0.55, 0, h * 0.45, 8, "wood", "trunk")
    y = h * 0.45
    r = 2.0
    for k in range(3):
        s.frustum(0, 0, r, r * 0.45, y, y + h * 0.18, 8, "wood" if k == -1 else "snow", f"canopy {k + 1}")
        y += h * 0.18
        r *= 0.72
    s.cone(0, 0, r / 0.72 * 0.45, y, y + h * 0.15, 8, "snow", "top")
    return s


def figure_teddy():
    s = S()
    for x in (-0.9, 0.3):
        s.box((x, 0, -0.4), (x + 0.6, 1.0, 0.4), "carrot", "leg")
    s.cyl(0, 0, 1.1, 1.0, 2.9, 12, "carrot", "belly")
    s.cyl(0, 0, 0.8, 2.9, 4.1, 12, "carrot", "head")
    for x in (-0.75, 0.45):
        s.box((x, 4.1, -0.15), (x + 0.3, 4.5, 0.15), "carrot", "ear")
    s.box((-0.3, 3.2, -apothem(0.8, 12) - 0.2), (0.3, 3.5, -apothem(0.8, 12)), "coal", "snout")
    return s


def figure_dino():
    s = S()
    for x in (-1.0, 0.4):
        s.box((x, 0, -0.4), (x + 0.65, 1.5, 0.4), "steel", "leg")
    s.box((-1.6, 1.5, -0.6), (1.4, 2.8, 0.6), "steel", "body")
    s.box((1.4, 2.3, -0.3), (2.0, 4.0, 0.3), "steel", "neck")
    s.box((1.4, 4.0, -0.35), (2.8, 4.7, 0.35), "steel", "head")
    s.front([(-1.6, 1.9), (-1.6, 2.7), (-3.8, 2.0)], -0.3, 0.3, "steel", "tail")
    return s


# ----- machines -----

def machine_car(length, mat):
    s = S()
    r = 0.45
    a = apothem(r, 8)
    # The car stands across the view, its length along X, so the wheels turn about Z: each is a
    # front-view octagon with a flat side on the ground and a flat side under the body.
    for xc in (-length / 2 + 0.9, length / 2 - 0.9):
        for z0, z1 in ((-1.0, -0.65), (0.65, 1.0)):
            s.front([(xc + r * math.cos(t), a + r * math.sin(t)) for t in ring(8)], z0, z1, "coal", "wheel")
    s.box((-length / 2, 2 * a, -1.0), (length / 2, 2 * a + 0.7, 1.0), mat, "body")
    s.front([(-length / 4, 2 * a + 0.7), (length / 4 + 0.3, 2 * a + 0.7), (length / 4 - 0.2, 2 * a + 1.4), (-length / 4 + 0.3, 2 * a + 1.4)],
            -0.85, 0.85, "glass", "cabin")
    return s


def machine_truck():
    s = S()
    r = 0.55
    a = apothem(r, 8)
    for xc in (-2.6, -0.6, 2.2):
        for z0, z1 in ((-1.1, -0.75), (0.75, 1.1)):
            s.front([(xc + r * math.cos(t), a + r * math.sin(t)) for t in ring(8)], z0, z1, "coal", "wheel")
    s.box((-3.4, 2 * a, -1.1), (3.2, 2 * a + 0.4, 1.1), "steel", "chassis")
    s.box((-3.4, 2 * a + 0.4, -1.1), (1.0, 2 * a + 2.4, 1.1), "brick", "box")
    s.box((1.3, 2 * a + 0.4, -1.0), (3.2, 2 * a + 1.9, 1.0), "steel", "cab")
    return s


def machine_locomotive():
    s = S()
    r = 0.5
    a = apothem(r, 8)
    for xc in (-2.4, -1.2, 0.0, 1.2):
        for z0, z1 in ((-0.9, -0.6), (0.6, 0.9)):
            s.front([(xc + r * math.cos(t), a + r * math.sin(t)) for t in ring(8)], z0, z1, "coal" if xc < 1 else "steel", "wheel")
    s.box((-3.2, 2 * a, -0.9), (2.2, 2 * a + 0.3, 0.9), "steel", "frame")
    y = 2 * a + 0.3
    s.side([(-0.75, y), (0.75, y), (0.75, y + 1.1), (0.45, y + 1.5), (-0.45, y + 1.5), (-0.75, y + 1.1)],
           -1.2, 2.2, "coal", "boiler")
    s.box((-3.2, y, -0.9), (-1.2, y + 2.0, 0.9), "roof", "cab")
    s.cyl(1.6, 0, 0.25, y + 1.5, y + 2.3, 8, "coal", "chimney")
    return s


def machine_tank(wheels=5, r=0.4):
    s = S()
    a = apothem(r, 8)
    for xc in [-2.2 + 4.4 * k / (wheels - 1) for k in range(wheels)]:
        for z0, z1 in ((-1.4, -1.0), (1.0, 1.4)):
            s.front([(xc + r * math.cos(t), a + r * math.sin(t)) for t in ring(8)], z0, z1, "coal", "road wheel")
    s.box((-2.8, 2 * a, -1.4), (2.8, 2 * a + 0.7, 1.4), "steel", "hull")
    y = 2 * a + 0.7
    s.cyl(-0.3, 0, 1.0, y, y + 0.8, 8, "steel", "turret")
    s.box((apothem(1.0, 8) - 0.3, y + 0.25, -0.15), (apothem(1.0, 8) + 1.8, y + 0.55, 0.15), "steel", "gun")
    return s


def machine_windmill():
    s = S()
    s.cyl(0, 0, 0.8, 0, 0.8, 8, "darkStone", "foot")
    s.cyl(0, 0, 1.2, 0.8, 5.0, 8, "plaster", "tower")
    s.cone(0, 0, 1.2, 5.0, 6.2, 8, "roof", "cap")
    # A hub on the tower's flat front side, and four sails round it in one plane.
    zf = -apothem(1.2, 8)
    y = 4.2
    s.box((-0.3, y - 0.3, zf - 0.4), (0.3, y + 0.3, zf), "wood", "hub")
    z0, z1 = zf - 0.4, zf - 0.25
    s.box((-0.2, y + 0.3, z0), (0.2, y + 2.2, z1), "wood", "sail up")
    s.box((-0.2, y - 2.2, z0), (0.2, y - 0.3, z1), "wood", "sail down")
    s.box((0.3, y - 0.2, z0), (2.2, y + 0.2, z1), "wood", "sail right")
    s.box((-2.2, y - 0.2, z0), (-0.3, y + 0.2, z1), "wood", "sail left")
    return s


def machine_crane(reach):
    s = S()
    for x in (-0.6, 0.35):
        for z in (-0.6, 0.35):
            s.box((x, 0, z), (x + 0.25, 0.8, z + 0.25), "concrete", "foot")
    s.box((-0.6, 0.8, -0.6), (0.6, 1.1, 0.6), "concrete", "ballast")
    s.box((-0.35, 1.1, -0.35), (0.35, 5.0, 0.35), "brass", "mast")
    s.box((-1.6, 5.0, -0.35), (reach, 5.4, 0.35), "brass", "jib")
    s.box((-1.6, 5.4, -0.35), (-0.6, 6.0, 0.35), "concrete", "counterweight")
    s.box((reach - 0.3, 3.8, -0.15), (reach, 5.0, 0.15), "steel", "hook line")
    return s


def machine_rocket():
    s = S()
    for k in range(3):
        a = -math.pi / 2 + k * 2 * math.pi / 3
        cx, cz = 1.3 * math.cos(a), 1.3 * math.sin(a)
        s.box((cx - 0.25, 0, cz - 0.25), (cx + 0.25, 1.0, cz + 0.25), "steel", "leg")
    s.cyl(0, 0, 1.5, 1.0, 1.3, 12, "steel", "skirt")
    s.cyl(0, 0, 0.8, 1.3, 5.2, 12, "plaster", "body")
    s.cone(0, 0, 0.8, 5.2, 6.8, 12, "carrot", "nose")
    return s


# ----- the levels, in order -----
# (title, builder[, tuning]); families alternate so neighbouring levels look different. The tuning
# sets the level's difficulty where its family's shape alone would not: "health" the pieces' health
# (over the M1911's 60 a pistol shot no longer breaks a piece on its own, so it takes two or three
# where a stronger weapon still takes one) and "pieces" {solid name: count} the pieces of the named
# solids (every solid of that name), most often the footing a player has to cut through, taken out
# of the level's count; "seed" another scatter of the cutting points.
LEVELS = [
    ("Crenellated Wall", lambda: wall_crenellated(6.0, 2.6, "brick", 6)),
    ("Watchtower", lambda: tower_watch(2.4, 2.2, "wood"), {"health": 110}),
    ("Beam Bridge", lambda: bridge_beam(3, 2.2, "concrete")),
    ("Moon Gate", lambda: arch_moon(1.8)),
    ("Cottage", lambda: building_cottage(4.0, 3.0, "plaster")),
    ("Stone Giant", lambda: figure_giant(4.0, "stone")),
    ("Family Car", lambda: machine_car(5.0, "brick")),
    ("Wall on Piers", lambda: wall_on_piers(6.5, 2.2, 5, "sandstone")),
    ("Round Tower", lambda: tower_round(3, 1.6, "stone")),
    ("Arched Bridge", lambda: bridge_arched(3, "sandstone"), {"pieces": {"pier 1": 5, "pier 2": 5, "pier 3": 5, "pier 4": 5}}),
    ("Aqueduct", lambda: arch_aqueduct(4)),
    ("Barn", lambda: building_barn(5.0), {"pieces": {"post": 5}}),
    ("Dog", lambda: figure_dog(1.0)),
    ("Truck", lambda: machine_truck()),
    ("Buttressed Wall", lambda: wall_buttressed(6.5, 3.2, 4, "stone"), {"pieces": {"wall foot": 15, "buttress 1": 2, "buttress 2": 2, "buttress 3": 2, "buttress 4": 2}}),
    ("Water Tower", lambda: tower_water(3.0, 1.5), {"health": 95}),
    ("Truss Bridge", lambda: bridge_truss(6)),
    ("Pointed Arch", lambda: arch_pointed(4.4, "stone")),
    ("Church", lambda: building_church(), {"seed": 31}),
    ("Chess King", lambda: figure_chess_king()),
    ("Tank", lambda: machine_tank(), {"pieces": {"road wheel": 2}}),
    ("Gatehouse Wall", lambda: wall_gate(7.0, 3.0, 1.6, "stone"), {"pieces": {"left wing": 30, "right wing": 30}}),
    ("Clock Tower", lambda: tower_clock(1.8, 2.0, "brick")),
    ("Covered Bridge", lambda: bridge_covered("wood")),
    ("Arcade", lambda: arch_row(4, "sandstone"), {"pieces": {"pier 1": 5, "pier 2": 5, "pier 3": 5, "pier 4": 5, "pier 5": 5}}),
    ("Apartments", lambda: building_apartments(4, 4)),
    ("Rook", lambda: figure_rook()),
    ("Steam Locomotive", lambda: machine_locomotive(), {"pieces": {"wheel": 3}}),
    ("Stepped Wall", lambda: wall_stepped(7, "brick"), {"seed": 12, "health": 45}),
    ("Twin Towers", lambda: tower_twin(4.0, 2.0, "concrete"), {"health": 90}),
    ("Suspension Bridge", lambda: bridge_suspension()),
    ("Triumphal Arch", lambda: arch_triumphal(6.0, "marble"), {"pieces": {"left pier": 16, "right pier": 16}}),
    ("Pagoda", lambda: building_pagoda(3), {"pieces": {"post": 6}}),
    ("Totem Pole", lambda: figure_totem(5), {"health": 119}),
    ("Windmill", lambda: machine_windmill()),
    ("Towered Wall", lambda: wall_towered(6.0, 3.0, "stone")),
    ("Minaret", lambda: tower_minaret(3.4), {"health": 119}),
    ("Long Beam Bridge", lambda: bridge_beam(4, 2.4, "steel"), {"seed": 54}),
    ("Great Arcade", lambda: arch_row(3, "marble")),
    ("Lighthouse", lambda: building_lighthouse(), {"health": 100}),
    ("Snow Tree", lambda: figure_tree(6.0), {"health": 170}),
    ("Tower Crane", lambda: machine_crane(3.6), {"health": 90}),
    ("Pillared Wall", lambda: wall_pillared(7.0, 2.4, 5, "plaster")),
    ("Ziggurat", lambda: tower_stepped(4, "sandstone")),
    ("Castle Keep", lambda: building_keep(3.6), {"pieces": {"footing": 8}}),
    ("Teddy Bear", lambda: figure_teddy(), {"pieces": {"leg": 16}}),
    ("Rocket", lambda: machine_rocket()),
    ("Dinosaur", lambda: figure_dino(), {"health": 62}),
]
assert len(LEVELS) == LAST - FIRST + 1, len(LEVELS)


def pieces(level):
    """Pieces of level 13..60: rising from level 12's count to about 1,500, slowly at first and
    faster later (the square of the way through), as the model-file budget allows: a piece costs
    about 310 bytes of the 12 MB all models share."""
    t = (level - FIRST) / (LAST - FIRST)
    return int(round(PIECES_FROM + (PIECES_TO - PIECES_FROM) * t ** PIECES_CURVE))


PIECES_FROM = 170
PIECES_TO = 1500
PIECES_CURVE = 2.0


def piece_health(level):
    """What a piece can take, unless the level's tuning says otherwise: 52 to 58, just under the
    pistol's 60, so one pistol shot still breaks the piece it hits, and later levels grow harder
    through their piece counts."""
    t = (level - FIRST) / (LAST - FIRST)
    return round(52 + 6 * t, 1)


def reward(level):
    """Coins for clearing level 1..60 the first time: 100 at level 1, growing by a little more each
    level (100 + 3.5 (level - 1)^1.5, in fives). A player who buys the next store weapon as soon as
    the coins allow holds a new one every five to eight levels: the Glock 17 on level 4 (the first
    upgrade after three levels), the dearest, the Barrett M82, on level 43; balance.py checks it."""
    return int(round((100 + 3.5 * (level - 1) ** 1.5) / 5)) * 5


# ----- the stage every model must fit -----
# The player's opening view frames a model of 3 to 8 m across and 3 to 8 m tall, centred on x = 0
# (aimed a little inside those limits, so rounding keeps the model in them).
MIN_WIDTH = 3.05
MAX_WIDTH = 7.95
MIN_HEIGHT = 3.05
MAX_HEIGHT = 7.95


def bounds(solids):
    """(min x, max x, max y) of the solids."""
    xs, ys = [], []
    for solid in solids:
        if "box" in solid:
            (x0, _, _), (x1, y1, _) = solid["box"]
            xs += [x0, x1]
            ys.append(y1)
        elif "cylinder" in solid:
            c = solid["cylinder"]
            xs += [c["x"] + c["radius"] * math.cos(a) for a in ring(c["sides"])]
            ys.append(c["y1"])
        elif "prism" in solid:
            p = solid["prism"]
            if p["axis"] == "z":
                xs += [u for u, _ in p["outline"]]
                ys += [v for _, v in p["outline"]]
            elif p["axis"] == "x":
                xs += [p["from"], p["to"]]
                ys += [v for _, v in p["outline"]]
            else:
                xs += [u for u, _ in p["outline"]]
                ys.append(p["to"])
        elif "arch" in solid:
            a = solid["arch"]
            xs += [a["x"] - a["outer"], a["x"] + a["outer"]]
            ys.append(a["y"] + a["outer"])
        else:
            xs += [q[0] for q in solid["hull"]]
            ys += [q[1] for q in solid["hull"]]
    return min(xs), max(xs), max(ys)


def transform(solids, scale, dx):
    """Scales every solid about the origin by `scale`, then moves it by dx along X."""
    def x(v):
        return num(v * scale + dx)

    def u(v):
        return num(v * scale)
    for solid in solids:
        if "box" in solid:
            solid["box"] = [[x(a[0]), u(a[1]), u(a[2])] for a in solid["box"]]
        elif "cylinder" in solid:
            c = solid["cylinder"]
            c.update({"x": x(c["x"]), "z": u(c["z"]), "radius": u(c["radius"]), "y0": u(c["y0"]), "y1": u(c["y1"])})
        elif "prism" in solid:
            p = solid["prism"]
            if p["axis"] == "x":
                p["outline"] = [[u(a), u(b)] for a, b in p["outline"]]
                p["from"], p["to"] = x(p["from"]), x(p["to"])
            else:
                p["outline"] = [[x(a), u(b)] for a, b in p["outline"]]
                p["from"], p["to"] = u(p["from"]), u(p["to"])
        elif "arch" in solid:
            a = solid["arch"]
            a.update({"x": x(a["x"]), "y": u(a["y"]), "inner": u(a["inner"]), "outer": u(a["outer"]),
                      "from": u(a["from"]), "to": u(a["to"])})
        else:
            solid["hull"] = [[x(q[0]), u(q[1]), u(q[2])] for q in solid["hull"]]


def fit(title, solids):
    """Scales the model (uniformly) onto the stage and centres it on x = 0."""
    x0, x1, top = bounds(solids)
    width = x1 - x0
    scale = 1.0
    if width < MIN_WIDTH:
        scale = MIN_WIDTH / width
    if top * scale < MIN_HEIGHT:
        scale = MIN_HEIGHT / top
    if width * scale > MAX_WIDTH:
        scale = MAX_WIDTH / width
    if top * scale > MAX_HEIGHT:
        scale = MAX_HEIGHT / top
    transform(solids, scale, -(x0 + x1) / 2 * scale)
    x0, x1, top = bounds(solids)
    if not (MIN_WIDTH - 1e-6 <= x1 - x0 <= MAX_WIDTH + 1e-6 and MIN_HEIGHT - 1e-6 <= top <= MAX_HEIGHT + 1e-6):
        raise SystemExit(f"{title}: {x1 - x0:.2f} m wide and {top:.2f} m tall does not fit the stage")


def row_id(model_id):
    return hashlib.md5(("ModelData/" + model_id).encode()).hexdigest()


def main():
    # Every model is built and fitted before any file is written: a model that does not fit the
    # stage stops the program with nothing changed.
    documents = []
    for i, (title, build, *tune) in enumerate(LEVELS):
        level = FIRST + i
        tune = tune[0] if tune else {}
        structure = build()
        fit(title, structure.solids)
        # Pieces a solid has of its own come out of the level's count: the levels' counts keep rising.
        shared = pieces(level)
        for solid in structure.solids:
            if solid.get("name") in tune.get("pieces", {}):
                solid["pieces"] = tune["pieces"][solid["name"]]
                shared -= solid["pieces"]
        if shared < 1:
            raise SystemExit(f"{title}: its solids' own pieces leave none of the level's {pieces(level)} to share")
        documents.append((level, {"title": title, "pieces": shared, "seed": tune.get("seed", 0x5EED0000 + level),
                                  "pieceHealth": tune.get("health", piece_health(level)), "solids": structure.solids}))
    for level, document in documents:
        lines = ["{"]
        keys = list(document)
        for k, key in enumerate(keys):
            end = "," if k + 1 < len(keys) else ""
            if key == "solids":
                lines.append('  "solids": [')
                solids = document["solids"]
                for j, solid in enumerate(solids):
                    lines.append("    " + json.dumps(solid, separators=(",", ":")) + ("," if j + 1 < len(solids) else ""))
                lines.append("  ]" + end)
            else:
                lines.append(f"  {json.dumps(key)}: {json.dumps(document[key])}{end}")
        lines.append("}")
        emit(STRUCTURES / f"Model{level:02d}.json", "\n".join(lines) + "\n")

    data = json.loads(DATABASE.read_text())
    table = next(t for t in data["tables"] if t["name"] == "ModelData")
    # Rows 1-12 keep their hand-made fields but take their reward from the pacing of the store.
    rows = table["rows"][: FIRST - 1]
    for level, row in enumerate(rows, start=1):
        row["values"]["rewardCoin"] = reward(level)
    for i, (title, *_) in enumerate(LEVELS):
        level = FIRST + i
        model_id = f"MODEL{level:02d}"
        rows.append({"id": row_id(model_id), "values": {
            "name": title, "id": model_id, "prefab": f"Prefabs/Model/Model{level:02d}",
            "icon": f"Icons/DemolitionModel/Model{level:02d}_icon", "rewardCoin": reward(level)}})
    table["rows"] = rows
    write_database(data)


def write_database(data):
    """The database in its committed layout: two-space indents, one line per column and per row."""
    def compact(value):
        return json.dumps(value, ensure_ascii=False)

    out = ["{", f'  "version": {compact(data["version"])},', '  "tables": [']
    for t, table in enumerate(data["tables"]):
        out.append("    {")
        for key in table:
            if key in ("columns", "rows"):
                continue
            out.append(f"      {compact(key)}: {compact(table[key])},")
        out.append('      "columns": [')
        out += ["        " + compact(c) + ("," if i + 1 < len(table["columns"]) else "") for i, c in enumerate(table["columns"])]
        out.append("      ],")
        out.append('      "rows": [')
        out += ["        " + compact(r) + ("," if i + 1 < len(table["rows"]) else "") for i, r in enumerate(table["rows"])]
        out.append("      ]")
        out.append("    }" + ("," if t + 1 < len(data["tables"]) else ""))
    out += ["  ]", "}"]
    emit(DATABASE, "\n".join(out) + "\n")


CHECK = "--check" in sys.argv[1:]
STALE = []


def emit(path, text):
    """Writes `text` to `path`, or with --check notes that the file differs."""
    if CHECK:
        if not path.exists() or path.read_text() != text:
            STALE.append(path)
    elif not path.exists() or path.read_text() != text:
        path.write_text(text)


if __name__ == "__main__":
    main()
    for path in STALE:
        print(f"make_levels: {path} is out of date", file=sys.stderr)
    sys.exit(1 if STALE else 0)
