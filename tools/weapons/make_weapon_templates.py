#!/usr/bin/env python3
"""Writes the weapon templates under assets/Resources/Prefabs/Gun from one table of tuning values.

Each weapon: a root named after its template (the weapon table's f_prefab), a Quarr.Model.Gun with
its cooldown, an animator, a model built from primitives, a cartridge pivot, the shell template, a
muzzle flash (Prefabs/Effects/MuzzleFlash) at the muzzle and the bullet-impact effect
(Prefabs/Effects/ImpactDust) on the kit gun. The effects come from tools/particles.
Run from the repository root: python3 tools/weapons/make_weapon_templates.py
"""
import json
import pathlib

OUT = pathlib.Path("assets/Resources/Prefabs/Gun")

# name, fireDuration s, shell-by-shell, body length m, barrel length m, grip colour, damage, radius m, impulse N·s
WEAPONS = [
    ("M1911",        0.35, False, 0.20, 0.10, "GunGrip",  60, 1, 400),
    ("Glock17",      0.15, False, 0.20, 0.10, "GunMetal",  70, 1.1, 380),
    ("sawed gun",    0.33, True,  0.35, 0.25, "GunGrip", 120, 2.3, 1500),
    ("MP5",          0.10, False, 0.45, 0.15, "GunMetal",  70, 1.2, 350),
    ("SPAS12",       0.30, True,  0.55, 0.35, "GunMetal", 140, 2.2, 1800),
    ("Desert Eagle", 0.22, False, 0.25, 0.14, "GunMetal", 120, 1.5, 900),
    ("AK47",         0.11, False, 0.60, 0.30, "GunGrip", 100, 1.5, 600),
    ("Bennelli_M4",  0.25, True,  0.60, 0.40, "GunMetal", 150, 2.1, 1500),
    ("M249",         0.08, False, 0.70, 0.40, "GunMetal",  80, 1.2, 550),
    ("Barrett",      0.30, False, 0.90, 0.55, "GunMetal", 300, 1.6, 2000),
]


def box(name, size, position, material, rotation=(0, 0, 0)):
    return {"name": name, "transform": {"position": list(position), "rotation": list(rotation), "scale": list(size)},
            "components": [{"type": "rt.MeshFilter", "fields": {"primitive": "cube"}},
                           {"type": "rt.MeshRenderer", "fields": {"material": "Materials/" + material}}]}


def weapon(name, fire_duration, shell_by_shell, body, barrel, grip, damage, radius, impulse):
    model = {"name": "Model", "children": [
        box("Body", (0.07, 0.09, body), (0, 0, body / 2), "GunMetal"),
        box("Barrel", (0.035, 0.035, barrel), (0, 0.02, body + barrel / 2), "GunMetal"),
        box("Grip", (0.06, 0.14, 0.07), (0, -0.1, 0.05), grip, (15, 0, 0)),
    ]}
    return {
        "name": name,
        "layer": "Ignore Raycast",
        "components": [
            {"type": "Quarr.Model.Gun", "fields": {
                "fireDuration": fire_duration, "m_anim": "/", "m_cartridgePivot": "/CartridgePivot",
                "cartridge": "Prefabs/Gun/Shell", "m_fireTrans": "/Muzzle", "m_fracturegun": "/Muzzle",
                "m_muzleParticle": "/Muzzle/MuzzleFlash"}},
            {"type": "rt.Animator", "fields": {
                "controller": "Animators/" + ("ShellGun" if shell_by_shell else "Gun")}},
        ],
        "children": [
            model,
            {"name": "CartridgePivot", "transform": {"position": [0.06, 0.04, body * 0.6]}},
            {"name": "Muzzle", "transform": {"position": [0, 0.02, body + barrel]},
             "components": [{"type": "kits.fracture.Gun",
                             "fields": {"damage": damage, "radius": radius, "impulse": impulse,
                                        "impactParticle": "Prefabs/Effects/ImpactDust"}}],
             "children": [{"template": "Prefabs/Effects/MuzzleFlash", "name": "MuzzleFlash"}]},
        ],
    }


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for row in WEAPONS:
        template = weapon(*row)
        (OUT / (row[0] + ".json")).write_text(json.dumps(template, indent=2) + "\n")
    shell = {
        "name": "Shell",
        "layer": "Ignore Raycast",
        "transform": {"scale": [0.012, 0.012, 0.035]},
        "components": [
            {"type": "rt.MeshFilter", "fields": {"primitive": "cube"}},
            {"type": "rt.MeshRenderer", "fields": {"material": "Materials/ShellBrass"}},
            # Heavy enough that the unit ejection impulse throws it at about 2.5 m/s.
            {"type": "rt.Rigidbody", "fields": {"mass": 0.4, "continuousCollision": True}},
            {"type": "rt.BoxCollider", "fields": {"size": [1, 1, 1]}},
            {"type": "GunCartridge", "fields": {"x_str": 0.02, "y_str": 0.015, "z_str": 0.0}},
            {"type": "CartridgeDropSound", "fields": {"m_clip": "Sounds/Gun/shell_drop"}},
            {"type": "MObjectPoolItemAutoRelease", "fields": {"destroyTime": 3.0}},
        ],
    }
    (OUT / "Shell.json").write_text(json.dumps(shell, indent=2) + "\n")


if __name__ == "__main__":
    main()
