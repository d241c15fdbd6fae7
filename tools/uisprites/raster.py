"""Small raster helpers for the UI sprite generators: a PNG writer and shapes given as signed
distance functions (negative inside, in pixels), drawn with one sample per pixel and a one-pixel
anti-aliased rim. Everything is deterministic: the same call writes the same bytes.
"""
import math
import struct
import zlib


def write_png(path, width, height, rgba_rows):
    """rgba_rows: top row first, each a bytes object of width * 4."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rgba_rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(png)


# --- signed distances; (x, y) in pixels, y downwards, origin at the image centre ---------------

def circle(x, y, r):
    return math.hypot(x, y) - r


def rounded_box(x, y, half_w, half_h, radius):
    qx = abs(x) - half_w + radius
    qy = abs(y) - half_h + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(x, y, ax, ay, bx, by, r):
    """A capsule of radius r around the segment a-b."""
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    h = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * h, py - dy * h) - r


def polygon(x, y, points):
    """Signed distance to a closed polygon (any winding)."""
    d = float("inf")
    inside = False
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        wx, wy = x - ax, y - ay
        h = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        d = min(d, math.hypot(wx - ex * h, wy - ey * h))
        if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
            inside = not inside
    return -d if inside else d


def star_points(outer, inner, count=5, turn=-math.pi / 2):
    pts = []
    for i in range(count * 2):
        a = turn + i * math.pi / count
        r = outer if i % 2 == 0 else inner
        pts.append((r * math.cos(a), r * math.sin(a)))
    return pts


def ring(x, y, r, thickness):
    return abs(math.hypot(x, y) - r) - thickness / 2


def union(*ds):
    return min(ds)


def subtract(d, cut):
    return max(d, -cut)


# --- painting ----------------------------------------------------------------------------------

def coverage(d):
    return max(0.0, min(1.0, 0.5 - d))


def paint(width, height, fn):
    """fn(x, y) -> (r, g, b, a) with components 0..1, x and y measured from the centre in pixels
    (y downwards). Returns the rows for write_png."""
    rows = []
    cx, cy = width / 2, height / 2
    for j in range(height):
        row = bytearray()
        y = j + 0.5 - cy
        for i in range(width):
            r, g, b, a = fn(i + 0.5 - cx, y)
            row += bytes((round(255 * max(0.0, min(1.0, r))), round(255 * max(0.0, min(1.0, g))),
                          round(255 * max(0.0, min(1.0, b))), round(255 * max(0.0, min(1.0, a)))))
        rows.append(bytes(row))
    return rows


def mix(a, b, t):
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(len(a)))


def shaded(shape, top, bottom, rim, height, rim_width=4.0, shine=0.0):
    """A filled shape with a vertical gradient from `top` to `bottom`, a darker rim `rim_width`
    pixels wide and, with `shine`, a lighter upper half."""
    def fn(x, y):
        d = shape(x, y)
        a = coverage(d)
        if a <= 0.0:
            return (0, 0, 0, 0)
        t = min(1.0, max(0.0, y / height + 0.5))
        c = mix(top, bottom, t)
        if shine and y < 0:
            c = mix(c, (1, 1, 1), shine * (1 + y / (height / 2)) * 0.5)
        if d > -rim_width:
            c = mix(c, rim, min(1.0, (d + rim_width) / 1.5))
        return (c[0], c[1], c[2], a)
    return fn


def mask(shape, color=(1, 1, 1)):
    """A flat colour (white by default, to be tinted by the image's colour) inside the shape."""
    def fn(x, y):
        return (color[0], color[1], color[2], coverage(shape(x, y)))
    return fn
