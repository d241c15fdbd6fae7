#!/usr/bin/env python3
"""Writes the weapon templates under assets/Resources/Prefabs/Gun and their models under
assets/Resources/Models/Gun from one table of tuning values and the shapes in gun_models.py.

Each weapon: a root named after its template (the weapon table's f_prefab), a Quarr.Model.Gun with
its cooldown, an animator, a model of up to three meshes (metal, grip, accent: mesh files, see
rt/render/MeshFile.h), a cartridge pivot at the ejection port, the shell template, a muzzle flash
(Prefabs/Effects/MuzzleFlash) at the muzzle and the bullet-impact effect (Prefabs/Effects/ImpactDust)
on the kit gun. The effects come from tools/particles.

Where it is held: the player's hand (Prefabs/Player/Player, Camera/Hand, placed by the arms'
animation Animators/PlayerArms) holds every gun at its grip, low and to the right of the view, as a
first-person player holds one: seen from behind, the barrel pointing into the screen and meeting
the line of sight at the rig's aim point (within AIM_TOLERANCE degrees; the hand's turn is checked
here), canted a little inwards so the top of the slide and the grip show. Each model is raised
inside its template so that its lowest point on screen sits at HOLD_LINE
(normalised device height) at the reference screen, just above the game screen's fire button, which
fills the lower right corner (Prefabs/UI/GameUI, Attack: 220 units square, centred 150 units from
the right and 270 from the bottom of a 720 x 1280 canvas). Taller screens keep the canvas width, so
the button only sits lower there.
Run from the repository root: python3 tools/weapons/make_weapon_templates.py
"""
import json
import math
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from gun_models import MAKERS  # noqa: E402
from gun_shapes import rotate  # noqa: E402

OUT = pathlib.Path("assets/Resources/Prefabs/Gun")
MODELS = pathlib.Path("assets/Resources/Models/Gun")
PLAYER = pathlib.Path("assets/Resources/Prefabs/Player/Player.json")
ARMS = pathlib.Path("assets/Resources/Animators/PlayerArms.controller.json")

# Screen height of the fire button's top edge, normalised (-1 bottom, 1 top), at 720 x 1280:
# 380 of 1280 units up. The models end HOLD_MARGIN above it.
BUTTON_TOP = 380 / 1280 * 2 - 1
HOLD_MARGIN = 0.04
HOLD_LINE = BUTTON_TOP + HOLD_MARGIN
ASPECT = 720 / 1280
# How far (degrees) the held barrel may turn from the line to the aim point.
AIM_TOLERANCE = 2.0

# name, fireDuration s, shell-by-shell, grip material, accent material, damage, radius m, impulse N·s
WEAPONS = [
    ("M1911",        0.35, False, "GunGrip",    "GunAccent",  60, 1, 400),
    ("Glock17",      0.15, False, "GunPolymer", "GunAccent",  70, 1.1, 380),
    ("sawed gun",    0.33, True,  "GunGrip",    "GunAccent", 120, 2.3, 1500),
    ("MP5",          0.10, False, "GunPolymer", "GunAccent",  70, 1.2, 350),
    ("SPAS12",       0.30, True,  "GunPolymer", "GunAccent", 140, 2.2, 1800),
    ("Desert Eagle", 0.22, False, "GunPolymer", "GunAccent", 120, 1.5, 900),
    ("AK47",         0.11, False, "GunGrip",    "GunPolymer", 100, 1.5, 600),
    ("Bennelli_M4",  0.25, True,  "GunPolymer", "GunAccent", 150, 2.1, 1500),
    ("M249",         0.08, False, "GunPolymer", "GunOlive",   80, 1.2, 550),
    ("Barrett",      0.30, False, "GunPolymer", "GunAccent", 300, 1.6, 2000),
]


def find_child(node, name):
    for child in node.get("children", []):
        if child.get("name") == name:
            return child
    raise SystemExit(f"{PLAYER}: no child '{name}' under '{node.get('name')}'")


def idle_hand_position():
    """Where the arms' idle animation holds the hand at its lowest (the animation moves it)."""
    controller = json.loads(ARMS.read_text())
    for layer in controller["layers"]:
        for state in layer["states"]:
            if state["name"] != layer["default"]:
                continue
            for track in state.get("tracks", []):
                if track["path"] == "Camera/Hand" and track["property"] == "position":
                    return min((tuple(k[1:]) for k in track["keys"]), key=lambda p: p[1])
    return None


def hand_pose():
    """The hand's place (idle) and turn in the camera's space, and the weapon camera's vertical
    field of view (degrees) and near plane, read from the player's template and the arms'
    animation. The weapon camera draws the held weapon at the view camera's place, without the lens
    shift the level's framing gives the view camera."""
    player = json.loads(PLAYER.read_text())
    camera = find_child(player, "Camera")
    hand = find_child(camera, "Hand")
    fields = find_child(camera, "WeaponCamera")["components"][0]["fields"]
    t = hand.get("transform", {})
    position = idle_hand_position() or tuple(t.get("position", (0, 0, 0)))
    return (position, tuple(t.get("rotation", (0, 0, 0))),
            fields.get("fieldOfView", 60), fields.get("nearClipPlane", 0.3))


def check_aim(pose):
    """Stops with an error when the hand's turn points the barrel (the gun's +z) more than
    AIM_TOLERANCE degrees away from the player's aim point, seen from the hand."""
    player = json.loads(PLAYER.read_text())
    camera = find_child(player, "Camera")
    aim = find_child(player, "AimPoint").get("transform", {}).get("position", (0, 0, 0))
    eye = camera.get("transform", {}).get("position", (0, 0, 0))
    position, rotation = pose[0], pose[1]
    to_aim = [aim[i] - eye[i] - position[i] for i in range(3)]
    barrel = rotate((0, 0, 1), rotation[0], rotation[1], rotation[2])
    cosine = sum(a * b for a, b in zip(barrel, to_aim)) / math.sqrt(sum(a * a for a in to_aim))
    angle = math.degrees(math.acos(max(-1.0, min(1.0, cosine))))
    if angle > AIM_TOLERANCE:
        raise SystemExit(f"{PLAYER}: Camera/Hand turns the barrel {angle:.1f} degrees away from the aim point "
                         f"(at most {AIM_TOLERANCE} allowed)")


def _clip(polygon, axis, sign):
    """The part of a 2D polygon where sign * p[axis] <= 1."""
    out = []
    for k, a in enumerate(polygon):
        b = polygon[(k + 1) % len(polygon)]
        da, db = sign * a[axis] - 1, sign * b[axis] - 1
        if da <= 0:
            out.append(a)
        if (da < 0) != (db < 0) and da != db:
            t = da / (da - db)
            out.append((a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])))
    return out


def screen_low(triangles, pose):
    """The lowest normalised screen height of the model's triangles, clipped to the screen, seen
    from the player's camera at the reference screen (None when nothing is on screen)."""
    position, rotation, fov, near_plane = pose
    half = math.tan(math.radians(fov) / 2)
    low = None
    for tri in triangles:
        polygon = []
        for p in tri:
            q = rotate(p, rotation[0], rotation[1], rotation[2])
            x, y, z = (q[0] + position[0], q[1] + position[1], q[2] + position[2])
            if z <= near_plane:
                break
            polygon.append((x / (z * half * ASPECT), y / (z * half)))
        else:
            for axis in (0, 1):
                for sign in (-1, 1):
                    if polygon:
                        polygon = _clip(polygon, axis, sign)
            for _, h in polygon:
                low = h if low is None else min(low, h)
    return low


def raise_to_hold_line(model, pose):
    """The upward shift (metres, the gun's space) that puts the model's lowest point on screen at
    HOLD_LINE, found by bisection (screen height grows with the shift)."""
    triangles = [tri for solids in model.parts.values() for solid in solids for tri in solid.triangles()]
    lo, hi = -0.3, 0.3
    for _ in range(60):
        mid = (lo + hi) / 2
        low = screen_low([[(p[0], p[1] + mid, p[2]) for p in tri] for tri in triangles], pose)
        if low is None or low > HOLD_LINE:
            hi = mid
        else:
            lo = mid
    return round(hi, 4)


def slug(name):
    return name.replace(" ", "_")


def weapon(name, fire_duration, shell_by_shell, grip_material, accent_material, damage, radius, impulse, pose):
    shape, muzzle, port = MAKERS[name]()
    lift = raise_to_hold_line(shape, pose)
    offset = (0.0, lift, 0.0)
    materials = {"Metal": "GunMetal", "Grip": grip_material, "Accent": accent_material}
    parts = []
    for part in ("Metal", "Grip", "Accent"):
        if part not in shape.parts:
            continue
        resource = f"Models/Gun/{slug(name)}_{part}"
        (MODELS / (slug(name) + "_" + part + ".mesh")).write_text(json.dumps(shape.mesh(part, offset)) + "\n")
        parts.append({"name": part, "components": [
            {"type": "rt.MeshFilter", "fields": {"mesh": resource}},
            {"type": "rt.MeshRenderer", "fields": {"material": "Materials/" + materials[part]}}]})
    model = {"name": "Model", "children": parts}
    muzzle = [round(muzzle[i] + offset[i], 4) for i in range(3)]
    port = [round(port[i] + offset[i], 4) for i in range(3)]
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
            {"name": "CartridgePivot", "transform": {"position": port}},
            {"name": "Muzzle", "transform": {"position": muzzle},
             "components": [{"type": "kits.fracture.Gun",
                             "fields": {"damage": damage, "radius": radius, "impulse": impulse,
                                        "impactParticle": "Prefabs/Effects/ImpactDust"}}],
             "children": [{"template": "Prefabs/Effects/MuzzleFlash", "name": "MuzzleFlash"}]},
        ],
    }


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    MODELS.mkdir(parents=True, exist_ok=True)
    pose = hand_pose()
    check_aim(pose)
    for row in WEAPONS:
        template = weapon(*row, pose)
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
