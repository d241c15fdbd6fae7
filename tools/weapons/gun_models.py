"""The shape of every gun: a few boxes and barrels per part, in metres.

Each maker returns (model, muzzle, ejection port). The origin is where the hand holds the gun: the
top of the pistol grip, just behind the trigger. Parts: "Metal" (slide, receiver, barrel), "Grip"
(grip, fore-end, stock: wood or polymer, chosen per gun) and "Accent" (sights, magazine base,
trigger, scope: the small bright bits that catch the light).
"""
import math

from gun_shapes import Model, box, tube


def _grip(m, part, length, angle, width=0.03, depth=0.045, z=-0.012):
    """A pistol grip hanging from the origin, its foot slanted back by `angle` degrees. Returns
    the middle of its foot."""
    a = math.radians(angle)
    centre = (0.0, -length / 2 * math.cos(a), z - length / 2 * math.sin(a))
    m.add(part, box(centre, (width, length, depth), pitch=angle))
    return (0.0, -length * math.cos(a), z - length * math.sin(a))


def _trigger(m, guard="Metal"):
    m.add(guard, box((0, -0.024, 0.036), (0.007, 0.006, 0.05)))
    m.add(guard, box((0, -0.012, 0.06), (0.007, 0.026, 0.006)))
    m.add("Accent", box((0, -0.01, 0.03), (0.005, 0.016, 0.005), pitch=15))


def _pistol(length, height, width, grip_length, grip_angle, frame_part, panels=False, hammer=False):
    m = Model()
    back = -0.05
    top = 0.024 + height
    m.add("Metal", box((0, 0.024 + height / 2, back + length / 2), (width, height, length)))
    m.add(frame_part, box((0, 0.012, back + 0.4 * length), (width * 0.92, 0.024, length * 0.72)))
    foot = _grip(m, "Metal" if panels else frame_part, grip_length, grip_angle, width=width * 0.95, depth=0.05)
    if panels:
        _grip(m, "Grip", grip_length * 0.72, grip_angle, width=width * 1.15, depth=0.04, z=-0.016)
    m.add("Accent", box(foot, (width, 0.01, 0.054), pitch=grip_angle))
    _trigger(m, frame_part)
    front = back + length
    muzzle_y = 0.024 + height * 0.55
    m.add("Metal", tube((0, muzzle_y, front + 0.004), 0.007, 0.012))
    m.add("Accent", box((0, top + 0.004, front - 0.012), (0.004, 0.008, 0.01)))
    m.add("Accent", box((0, top + 0.004, back + 0.012), (0.016, 0.008, 0.008)))
    if hammer:
        m.add("Metal", box((0, top - 0.004, back - 0.004), (0.008, 0.016, 0.012), pitch=-30))
    return m, (0, muzzle_y, front + 0.01), (width / 2 + 0.01, top - 0.008, back + 0.45 * length)


def m1911():
    return _pistol(0.215, 0.032, 0.03, 0.11, 18, "Metal", panels=True, hammer=True)


def glock17():
    return _pistol(0.19, 0.034, 0.031, 0.105, 22, "Grip")


def desert_eagle():
    m, muzzle, port = _pistol(0.27, 0.044, 0.036, 0.12, 18, "Grip", hammer=True)
    # The deep barrel groove along the top of the slide.
    m.add("Accent", box((0, 0.024 + 0.044 + 0.002, 0.1), (0.012, 0.004, 0.22)))
    return m, muzzle, port


def sawed_off():
    m = Model()
    for x in (-0.0115, 0.0115):
        m.add("Metal", tube((x, 0.032, 0.17), 0.0115, 0.28, sides=10))
    m.add("Metal", box((0, 0.024, -0.005), (0.044, 0.05, 0.1)))
    m.add("Grip", box((0, 0.008, 0.12), (0.036, 0.026, 0.13)))
    _grip(m, "Grip", 0.11, 30, width=0.034, depth=0.05, z=-0.03)
    _trigger(m)
    m.add("Accent", box((0, 0.048, 0.3), (0.004, 0.006, 0.006)))
    m.add("Accent", tube((0, 0.0, 0.045), 0.006, 0.05, sides=6, yaw=90))
    return m, (0, 0.032, 0.31), (0.03, 0.05, 0.02)


def mp5():
    m = Model()
    m.add("Metal", tube((0, 0.04, 0.08), 0.021, 0.3, radius_y=0.026))
    m.add("Metal", tube((0, 0.036, 0.27), 0.008, 0.08))
    m.add("Metal", tube((0, 0.07, 0.16), 0.007, 0.12))
    m.add("Metal", box((0, 0.075, 0.215), (0.02, 0.026, 0.014)))
    m.add("Grip", box((0, 0.016, 0.17), (0.046, 0.04, 0.13)))
    _grip(m, "Grip", 0.09, 15, width=0.03, depth=0.042)
    _trigger(m, "Grip")
    m.add("Metal", box((0, -0.05, 0.09), (0.02, 0.08, 0.034), pitch=-8))
    m.add("Metal", box((0, -0.115, 0.103), (0.02, 0.06, 0.032), pitch=-20))
    for y in (0.02, 0.055):
        m.add("Metal", box((0, y, -0.14), (0.03, 0.008, 0.16)))
    m.add("Grip", box((0, 0.03, -0.225), (0.04, 0.085, 0.016)))
    m.add("Accent", tube((0, 0.075, -0.04), 0.01, 0.02, sides=8))
    m.add("Accent", tube((0, 0.036, 0.305), 0.01, 0.012))
    return m, (0, 0.036, 0.31), (0.03, 0.05, 0.06)


def spas12():
    m = Model()
    m.add("Metal", tube((0, 0.046, 0.3), 0.0115, 0.46, sides=10))
    m.add("Metal", tube((0, 0.018, 0.28), 0.0125, 0.4, sides=10))
    m.add("Metal", box((0, 0.034, 0.02), (0.046, 0.072, 0.15)))
    m.add("Grip", box((0, 0.022, 0.22), (0.052, 0.05, 0.17)))
    m.add("Accent", box((0, 0.062, 0.3), (0.024, 0.01, 0.3)))
    _grip(m, "Grip", 0.1, 16, width=0.032, depth=0.045, z=-0.03)
    _trigger(m)
    m.add("Metal", box((0, 0.06, -0.2), (0.012, 0.012, 0.28)))
    m.add("Metal", box((0, 0.01, -0.2), (0.012, 0.012, 0.26), pitch=-6))
    m.add("Grip", box((0, 0.03, -0.34), (0.04, 0.09, 0.02)))
    return m, (0, 0.046, 0.53), (0.03, 0.05, 0.03)


def ak47():
    m = Model()
    m.add("Metal", box((0, 0.03, 0.05), (0.04, 0.058, 0.24)))
    m.add("Metal", tube((0, 0.066, 0.05), 0.02, 0.22, radius_y=0.012))
    m.add("Metal", tube((0, 0.045, 0.35), 0.008, 0.34))
    m.add("Metal", tube((0, 0.072, 0.28), 0.0075, 0.2))
    m.add("Metal", box((0, 0.075, 0.48), (0.008, 0.035, 0.012)))
    m.add("Grip", box((0, 0.038, 0.26), (0.046, 0.04, 0.16)))
    m.add("Grip", box((0, 0.072, 0.24), (0.03, 0.018, 0.12)))
    _grip(m, "Grip", 0.1, 18, width=0.03, depth=0.042, z=-0.03)
    _trigger(m)
    m.add("Accent", box((0, -0.03, 0.11), (0.024, 0.07, 0.045), pitch=-12))
    m.add("Accent", box((0, -0.09, 0.128), (0.024, 0.062, 0.045), pitch=-24))
    m.add("Accent", box((0, -0.142, 0.155), (0.024, 0.052, 0.044), pitch=-38))
    m.add("Grip", box((0, 0.018, -0.14), (0.036, 0.05, 0.14), pitch=-4))
    m.add("Grip", box((0, -0.005, -0.27), (0.038, 0.09, 0.14), pitch=-8))
    return m, (0, 0.045, 0.52), (0.03, 0.05, 0.07)


def benelli_m4():
    m = Model()
    m.add("Metal", box((0, 0.036, 0.04), (0.046, 0.066, 0.17)))
    m.add("Metal", tube((0, 0.052, 0.33), 0.0115, 0.42, sides=10))
    m.add("Metal", tube((0, 0.022, 0.28), 0.0125, 0.3, sides=10))
    m.add("Grip", box((0, 0.026, 0.22), (0.05, 0.05, 0.14)))
    m.add("Accent", box((0, 0.074, 0.04), (0.022, 0.008, 0.15)))
    m.add("Accent", box((0, 0.07, 0.52), (0.005, 0.012, 0.008)))
    _grip(m, "Grip", 0.1, 18, width=0.032, depth=0.045, z=-0.03)
    _trigger(m)
    m.add("Grip", box((0, 0.03, -0.18), (0.036, 0.06, 0.22), pitch=-6))
    m.add("Grip", box((0, 0.005, -0.3), (0.04, 0.1, 0.05)))
    m.add("Accent", box((0, 0.005, -0.332), (0.042, 0.106, 0.016)))
    return m, (0, 0.052, 0.54), (0.03, 0.05, 0.04)


def m249():
    m = Model()
    m.add("Metal", box((0, 0.04, 0.05), (0.06, 0.08, 0.28)))
    m.add("Accent", box((0, 0.085, 0.03), (0.058, 0.014, 0.16)))
    m.add("Metal", tube((0, 0.045, 0.42), 0.011, 0.42, sides=10))
    m.add("Metal", box((0, 0.06, 0.34), (0.03, 0.012, 0.2)))
    m.add("Metal", box((0, 0.1, 0.24), (0.012, 0.016, 0.1)))
    m.add("Metal", box((0, 0.088, 0.2), (0.01, 0.02, 0.012)))
    m.add("Grip", box((0, 0.03, 0.24), (0.056, 0.05, 0.15)))
    m.add("Accent", box((-0.012, -0.05, 0.09), (0.075, 0.09, 0.1)))
    _grip(m, "Grip", 0.1, 16, width=0.032, depth=0.045, z=-0.035)
    _trigger(m)
    m.add("Grip", box((0, 0.025, -0.18), (0.04, 0.075, 0.2), pitch=-4))
    m.add("Grip", box((0, 0.01, -0.29), (0.044, 0.11, 0.03)))
    for x in (-0.012, 0.012):
        m.add("Metal", box((x, 0.022, 0.46), (0.007, 0.007, 0.2)))
    return m, (0, 0.045, 0.63), (0.04, 0.06, 0.08)


def barrett():
    m = Model()
    m.add("Metal", box((0, 0.04, 0.06), (0.054, 0.074, 0.42)))
    m.add("Metal", tube((0, 0.046, 0.5), 0.013, 0.5, sides=10))
    m.add("Accent", box((0, 0.046, 0.77), (0.054, 0.032, 0.06)))
    m.add("Accent", tube((0, 0.125, 0.06), 0.019, 0.28, sides=10))
    m.add("Accent", tube((0, 0.125, 0.22), 0.026, 0.06, sides=10))
    m.add("Accent", tube((0, 0.125, -0.1), 0.022, 0.05, sides=10))
    for z in (0.0, 0.13):
        m.add("Metal", box((0, 0.092, z), (0.03, 0.024, 0.03)))
    m.add("Metal", box((0, -0.03, 0.11), (0.036, 0.07, 0.09)))
    _grip(m, "Grip", 0.1, 16, width=0.032, depth=0.045, z=-0.03)
    _trigger(m)
    m.add("Grip", box((0, 0.03, -0.25), (0.04, 0.085, 0.16)))
    m.add("Grip", box((0, 0.02, -0.34), (0.046, 0.12, 0.024)))
    for x in (-0.014, 0.014):
        m.add("Metal", box((x, 0.025, 0.4), (0.008, 0.008, 0.24)))
    return m, (0, 0.046, 0.8), (0.04, 0.06, 0.1)


# Template name: maker.
MAKERS = {
    "M1911": m1911,
    "Glock17": glock17,
    "sawed gun": sawed_off,
    "MP5": mp5,
    "SPAS12": spas12,
    "Desert Eagle": desert_eagle,
    "AK47": ak47,
    "Bennelli_M4": benelli_m4,
    "M249": m249,
    "Barrett": barrett,
}
