#!/usr/bin/env python3
"""Writes the particle content under assets/Resources: the soft round particle texture, the particle
materials and the effect templates (muzzle flash, bullet impact).

Outputs:
  Textures/Particles/SoftDot.png      64 x 64, white, alpha falling smoothly from the centre to 0 at the rim
  Materials/ParticleFlash.mat         additive, warm: muzzle flashes
  Materials/ParticleSpark.mat         additive, white: sparks
  Materials/ParticleDust.mat          alpha-blended: dust and smoke
  Prefabs/Effects/MuzzleFlash.json    a short cone of flame and a few sparks; waits for Play
  Materials/ParticleChip.mat          alpha-blended: chips of a broken piece
  Prefabs/Effects/ImpactDust.json     a puff of dust, sparks and chips out of the surface; plays at once
  Prefabs/Effects/CrumbleDust.json    dust rolling out of a bond that gave way, and small pieces falling
Run from the repository root: python3 tools/particles/make_particle_effects.py
The output is deterministic; the generated files are committed.
"""
import json
import math
import pathlib
import struct
import zlib

RES = pathlib.Path("assets/Resources")
TEXTURE_SIZE = 64

LOCAL, WORLD = 0, 1
POINT, SPHERE, CONE = 0, 1, 2


def write_png(path, width, height, rgba_rows):
    """rgba_rows: top row first, each a bytes object of width * 4."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rgba_rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(png)


def soft_dot():
    rows = []
    half = TEXTURE_SIZE / 2.0
    for y in range(TEXTURE_SIZE):
        row = bytearray()
        for x in range(TEXTURE_SIZE):
            r = math.hypot(x + 0.5 - half, y + 0.5 - half) / half  # 0 at the centre, 1 at the rim
            a = max(0.0, 1.0 - r * r) ** 2                          # smooth, 0 at and beyond the rim
            row += bytes((255, 255, 255, int(round(a * 255))))
        rows.append(bytes(row))
    write_png(RES / "Textures/Particles/SoftDot.png", TEXTURE_SIZE, TEXTURE_SIZE, rows)


def material(name, blend, color):
    text = {"shader": "unlit", "texture": "Textures/Particles/SoftDot", "blend": blend, "color": color, "cull": "off"}
    (RES / "Materials" / (name + ".mat")).write_text(json.dumps(text, indent=2) + "\n")


def system(material_name, *, duration, looping=False, play_on_awake, lifetime, speed, size, color, gravity=0.0,
           max_particles, space, bursts, rate=0.0, shape=CONE, angle=25.0, radius=0.0, size_over=None, color_over=None):
    fields = {
        "main": {"duration": duration, "looping": looping, "playOnAwake": play_on_awake,
                 "startLifetime": {"min": lifetime[0], "max": lifetime[1]},
                 "startSpeed": {"min": speed[0], "max": speed[1]},
                 "startSize": {"min": size[0], "max": size[1]},
                 "startColor": color, "gravityModifier": gravity, "maxParticles": max_particles,
                 "simulationSpace": space},
        "emission": {"rateOverTime": rate, "bursts": [{"time": t, "count": n} for t, n in bursts]},
        "shape": {"shapeType": shape, "angle": angle, "radius": radius},
        "material": "Materials/" + material_name,
    }
    if size_over:
        fields["sizeOverLifetime"] = {"enabled": True, "start": size_over[0], "end": size_over[1]}
    if color_over:
        fields["colorOverLifetime"] = {"enabled": True, "start": color_over[0], "end": color_over[1]}
    return {"type": "rt.ParticleSystem", "fields": fields}


def muzzle_flash():
    # Flame: moves with the gun (local space), gone in under a tenth of a second.
    flame = system("ParticleFlash", duration=0.05, play_on_awake=False, lifetime=(0.04, 0.07), speed=(0.4, 1.2),
                   size=(0.03, 0.06), color=[1.0, 0.7, 0.3, 1.0], max_particles=32, space=LOCAL, bursts=[(0.0, 8)],
                   angle=18.0, radius=0.01, size_over=(1.0, 0.35), color_over=([1, 1, 1, 1], [1.0, 0.45, 0.15, 0.0]))
    # Sparks: left behind in the air (world space), falling a little.
    sparks = system("ParticleSpark", duration=0.05, play_on_awake=False, lifetime=(0.12, 0.25), speed=(2.0, 4.0),
                    size=(0.006, 0.012), color=[1.0, 0.85, 0.5, 1.0], gravity=0.5, max_particles=24, space=WORLD,
                    bursts=[(0.0, 5)], angle=25.0, radius=0.005, color_over=([1, 1, 1, 1], [1.0, 0.6, 0.3, 0.0]))
    return {"name": "MuzzleFlash", "components": [flame], "children": [{"name": "Sparks", "components": [sparks]}]}


def impact_dust():
    # Forward (+Z) is the surface normal: the fracture kit turns the effect out of the surface.
    dust = system("ParticleDust", duration=0.1, play_on_awake=True, lifetime=(0.5, 1.0), speed=(0.8, 2.2),
                  size=(0.12, 0.25), color=[0.78, 0.74, 0.66, 0.85], gravity=0.15, max_particles=32, space=WORLD,
                  bursts=[(0.0, 14)], angle=40.0, radius=0.05, size_over=(0.6, 2.4),
                  color_over=([1, 1, 1, 1], [1, 1, 1, 0]))
    sparks = system("ParticleSpark", duration=0.1, play_on_awake=True, lifetime=(0.15, 0.35), speed=(2.5, 5.5),
                    size=(0.04, 0.08), color=[1.0, 0.8, 0.45, 1.0], gravity=1.0, max_particles=24, space=WORLD,
                    bursts=[(0.0, 10)], angle=50.0, radius=0.02, color_over=([1, 1, 1, 1], [1.0, 0.5, 0.2, 0.0]))
    # Chips: bits of the piece thrown out of the hole, falling under full gravity.
    chips = system("ParticleChip", duration=0.1, play_on_awake=True, lifetime=(0.6, 1.1), speed=(1.8, 4.2),
                   size=(0.09, 0.16), color=[0.42, 0.38, 0.33, 1.0], gravity=1.0, max_particles=16, space=WORLD,
                   bursts=[(0.0, 9)], angle=55.0, radius=0.04, size_over=(1.0, 0.7),
                   color_over=([1, 1, 1, 1], [1, 1, 1, 0.6]))
    return {"name": "ImpactDust", "components": [dust], "children": [{"name": "Sparks", "components": [sparks]},
                                                                     {"name": "Chips", "components": [chips]}]}


def crumble_dust():
    # Where a bond gives way: a slow cloud all round the crack, and small pieces of it dropping.
    dust = system("ParticleDust", duration=0.1, play_on_awake=True, lifetime=(0.7, 1.3), speed=(0.3, 1.0),
                  size=(0.18, 0.32), color=[0.72, 0.68, 0.6, 0.7], gravity=0.05, max_particles=16, space=WORLD,
                  bursts=[(0.0, 8)], shape=SPHERE, radius=0.15, size_over=(0.7, 2.6),
                  color_over=([1, 1, 1, 1], [1, 1, 1, 0]))
    chips = system("ParticleChip", duration=0.1, play_on_awake=True, lifetime=(0.6, 1.0), speed=(0.6, 2.0),
                   size=(0.05, 0.11), color=[0.45, 0.41, 0.36, 1.0], gravity=1.0, max_particles=12, space=WORLD,
                   bursts=[(0.0, 6)], shape=SPHERE, radius=0.1, size_over=(1.0, 0.8),
                   color_over=([1, 1, 1, 1], [1, 1, 1, 0.5]))
    return {"name": "CrumbleDust", "components": [dust], "children": [{"name": "Chips", "components": [chips]}]}


def main():
    soft_dot()
    material("ParticleFlash", "additive", [1.0, 0.85, 0.6, 1.0])
    material("ParticleSpark", "additive", [1.0, 1.0, 1.0, 1.0])
    material("ParticleDust", "transparent", [1.0, 1.0, 1.0, 1.0])
    material("ParticleChip", "transparent", [1.0, 1.0, 1.0, 1.0])
    out = RES / "Prefabs/Effects"
    out.mkdir(parents=True, exist_ok=True)
    for template in (muzzle_flash(), impact_dust(), crumble_dust()):
        (out / (template["name"] + ".json")).write_text(json.dumps(template, indent=2) + "\n")


if __name__ == "__main__":
    main()
