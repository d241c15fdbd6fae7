"""Low-poly solids for the weapon models: boxes and prisms (cylinders of a few sides), each turned
about its own centre, gathered per material into triangle lists.

Space: metres, x to the gun's right, y up, z along the barrel (forward). Triangles are wound so
that cross(b - a, c - a) points out of the solid (every solid here is convex, so each triangle is
turned to face away from its solid's centre).
"""
import math


def rotate(p, pitch, yaw, roll):
    """Turns p (degrees): roll about z, then pitch about x, then yaw about y (the game's order)."""
    x, y, z = p
    a = math.radians(roll)
    x, y = x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a)
    a = math.radians(pitch)
    y, z = y * math.cos(a) - z * math.sin(a), y * math.sin(a) + z * math.cos(a)
    a = math.radians(yaw)
    x, z = x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)
    return (x, y, z)


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


class Solid:
    """Corners and faces (each a loop of corner indices) of one convex solid."""

    def __init__(self, corners, faces):
        self.corners = corners
        self.faces = faces

    def triangles(self):
        centre = tuple(sum(c[i] for c in self.corners) / len(self.corners) for i in range(3))
        out = []
        for face in self.faces:
            for k in range(1, len(face) - 1):
                a, b, c = (self.corners[face[0]], self.corners[face[k]], self.corners[face[k + 1]])
                n = _cross(_sub(b, a), _sub(c, a))
                if _dot(n, _sub(a, centre)) < 0:
                    b, c = c, b
                out.append((a, b, c))
        return out


def box(centre, size, pitch=0.0, yaw=0.0, roll=0.0):
    """A box of `size` (x, y, z) around `centre`, turned about its centre."""
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    corners = []
    for sx in (-1, 1):
        for sy in (-1, 1):
            for sz in (-1, 1):
                p = rotate((sx * hx, sy * hy, sz * hz), pitch, yaw, roll)
                corners.append((centre[0] + p[0], centre[1] + p[1], centre[2] + p[2]))
    # corner index = 4 * (sx > 0) + 2 * (sy > 0) + (sz > 0)
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    return Solid(corners, faces)


def tube(centre, radius, length, sides=8, pitch=0.0, yaw=0.0, roll=0.0, radius_y=None):
    """A prism of `sides` round the z axis (a barrel), `length` long, turned about its centre;
    `radius_y` makes it oval."""
    ry = radius if radius_y is None else radius_y
    corners = []
    for end in (-1, 1):
        for k in range(sides):
            a = 2 * math.pi * (k + 0.5) / sides
            p = rotate((radius * math.cos(a), ry * math.sin(a), end * length / 2), pitch, yaw, roll)
            corners.append((centre[0] + p[0], centre[1] + p[1], centre[2] + p[2]))
    faces = [tuple(range(sides)), tuple(range(sides, 2 * sides))]
    for k in range(sides):
        n = (k + 1) % sides
        faces.append((k, n, sides + n, sides + k))
    return Solid(corners, faces)


class Model:
    """Solids grouped by material part ("Metal", "Grip", "Accent")."""

    def __init__(self):
        self.parts = {}

    def add(self, part, solid):
        self.parts.setdefault(part, []).append(solid)
        return self

    def points(self):
        return [c for solids in self.parts.values() for s in solids for c in s.corners]

    def mesh(self, part, offset):
        """The mesh file's content for one part, every corner moved by `offset`."""
        positions, indices, seen = [], [], {}
        for solid in self.parts[part]:
            for tri in solid.triangles():
                for p in tri:
                    key = tuple(round(p[i] + offset[i], 5) for i in range(3))
                    if key not in seen:
                        seen[key] = len(seen)
                        positions.extend(key)
                    indices.append(seen[key])
        return {"format": "mesh", "version": 1, "positions": positions, "indices": indices}
