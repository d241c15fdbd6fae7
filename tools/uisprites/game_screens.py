"""The game's level-loop screens: their sprites (assets/Resources/UI/Sprites) and their templates
(assets/Resources/Prefabs/UI): the main screen, the HUD with its integrity bar, the zoom bar,
and the result, retry and weapon-try popups.

The popups leave the middle of the screen free, and the band 100 to 140 units below it: the rig's
aim mark and its fire guide are drawn there above them.
The look lives here: PALETTE and the sizes below set the colours of every button, panel, bar and
badge and the layout of every screen, laid out on the 720 x 1280 reference canvas. Sprites are
drawn at the size they are shown at, so nothing is stretched. Icons are white masks tinted by the
image colour. Texts use the bundled font (the text component's default).

Run through make_ui_sprites.py (from the repository root).
"""
import json
import math
import pathlib

import raster as r

SPRITES = pathlib.Path("assets/Resources/UI/Sprites")
TEMPLATES = pathlib.Path("assets/Resources/Prefabs/UI")
SPRITE_PATH = "UI/Sprites/"

PALETTE = {
    "panelTop": (0.16, 0.19, 0.27), "panelBottom": (0.09, 0.11, 0.16), "panelRim": (0.42, 0.48, 0.62),
    "greenTop": (0.36, 0.86, 0.45), "greenBottom": (0.13, 0.58, 0.26), "greenRim": (0.06, 0.33, 0.14),
    "orangeTop": (1.00, 0.72, 0.28), "orangeBottom": (0.93, 0.45, 0.10), "orangeRim": (0.55, 0.24, 0.03),
    "greyTop": (0.40, 0.43, 0.50), "greyBottom": (0.27, 0.29, 0.35), "greyRim": (0.16, 0.17, 0.21),
    "roundTop": (0.20, 0.24, 0.33), "roundBottom": (0.11, 0.13, 0.19), "roundRim": (0.62, 0.68, 0.80),
    "fireTop": (0.98, 0.36, 0.28), "fireBottom": (0.72, 0.12, 0.10), "fireRim": (1.00, 0.80, 0.70),
    "reloadTop": (0.33, 0.62, 0.95), "reloadBottom": (0.14, 0.36, 0.72), "reloadRim": (0.80, 0.90, 1.00),
    "barFrame": (0.06, 0.07, 0.10), "barRim": (0.55, 0.60, 0.72),
    "goldTop": (1.00, 0.90, 0.40), "goldBottom": (0.93, 0.62, 0.10), "goldRim": (0.60, 0.36, 0.02),
    "backdropTop": (0.10, 0.15, 0.27), "backdropBottom": (0.03, 0.04, 0.08),
    "x2": ((0.45, 0.75, 1.00), (0.18, 0.42, 0.85)), "x3": ((0.50, 0.95, 0.55), (0.15, 0.62, 0.28)),
    "x5": ((0.86, 0.58, 1.00), (0.52, 0.22, 0.82)), "x10": ((1.00, 0.62, 0.35), (0.90, 0.18, 0.14)),
}

# Colours used as image tints and text colours in the templates (RGBA, 0..1).
TEXT = [0.97, 0.97, 0.99, 1]
TEXT_DARK = [0.08, 0.07, 0.06, 1]
TEXT_GOLD = [1.0, 0.84, 0.30, 1]
TEXT_MUTED = [0.78, 0.82, 0.90, 1]
HP_FRONT = [0.95, 0.30, 0.22, 1]
HP_TRAIL = [1.0, 0.90, 0.55, 1]
HP_END_FRONT = [0.55, 0.07, 0.12, 1]
HP_END_TRAIL = [1.0, 0.70, 0.45, 1]

BUTTON = (440, 120)      # the big green / orange buttons
BUTTON_SMALL = (320, 84) # the no-thanks buttons
START = (540, 130)       # the main screen's start button
ROUND = 120              # the main screen's and the HUD's small round buttons
FIRE = 220
RELOAD = 150
ICON = 96
AMMO = (280, 80)         # the HUD's ammunition counter
BAR = (480, 44)
BAR_FILL = (468, 32)
POPUP_W = 620
RESULT_H, RETRY_H, TRY_H = 880, 760, 860


# --- sprites -----------------------------------------------------------------------------------

def save(name, width, height, fn):
    r.write_png(SPRITES / (name + ".png"), width, height, r.paint(width, height, fn))


def button(name, size, key, radius, shine=0.35):
    w, h = size
    shape = lambda x, y: r.rounded_box(x, y, w / 2 - 1, h / 2 - 1, radius)
    save(name, w, h, r.shaded(shape, PALETTE[key + "Top"], PALETTE[key + "Bottom"], PALETTE[key + "Rim"], h,
                              rim_width=5, shine=shine))


def round_button(name, size, key):
    shape = lambda x, y: r.circle(x, y, size / 2 - 1)
    save(name, size, size, r.shaded(shape, PALETTE[key + "Top"], PALETTE[key + "Bottom"], PALETTE[key + "Rim"],
                                    size, rim_width=4, shine=0.25))


def panel(name, w, h):
    shape = lambda x, y: r.rounded_box(x, y, w / 2 - 1, h / 2 - 1, 44)
    save(name, w, h, r.shaded(shape, PALETTE["panelTop"], PALETTE["panelBottom"], PALETTE["panelRim"], h, rim_width=5))


def coin(name, size):
    c = size / 2 - 1
    def fn(x, y):
        d = r.circle(x, y, c)
        a = r.coverage(d)
        if a <= 0:
            return (0, 0, 0, 0)
        t = min(1.0, max(0.0, y / size + 0.5))
        col = r.mix(PALETTE["goldTop"], PALETTE["goldBottom"], t)
        if d > -size * 0.07 or abs(math.hypot(x, y) - c * 0.70) < size * 0.025:
            col = PALETTE["goldRim"]
        # a raised bar in the middle, like a stamped mark
        if r.rounded_box(x, y, size * 0.09, size * 0.24, size * 0.05) < 0:
            col = r.mix(col, (1, 1, 0.85), 0.55)
        return (*col, a)
    save(name, size, size, fn)


def star(name, size, filled):
    pts = r.star_points(size / 2 - 2, size * 0.22)
    shape = lambda x, y: r.polygon(x, y + size * 0.04, pts)
    if filled:
        save(name, size, size, r.shaded(shape, PALETTE["goldTop"], PALETTE["goldBottom"], PALETTE["goldRim"], size,
                                        rim_width=4, shine=0.3))
    else:
        save(name, size, size, r.mask(shape, (0.05, 0.06, 0.09)))


def badge(name, size, key, points):
    top, bottom = PALETTE[key]
    outer, inner = size / 2 - 2, size * 0.40
    pts = r.star_points(outer, inner, points, turn=-math.pi / 2 + math.pi / points)
    burst = lambda x, y: r.polygon(x, y, pts)
    disc = lambda x, y: r.circle(x, y, size * 0.36)
    def fn(x, y):
        d = min(burst(x, y), disc(x, y))
        a = r.coverage(d)
        if a <= 0:
            return (0, 0, 0, 0)
        t = min(1.0, max(0.0, y / size + 0.5))
        col = r.mix(top, bottom, t)
        if d > -3 or abs(disc(x, y) + size * 0.03) < 2.0:
            col = r.mix(col, (1, 1, 1), 0.75)
        return (*col, a)
    save(name, size, size, fn)


def bar_frame(name, size):
    w, h = size
    shape = lambda x, y: r.rounded_box(x, y, w / 2 - 1, h / 2 - 1, h / 2 - 1)
    save(name, w, h, r.shaded(shape, PALETTE["barFrame"], PALETTE["barFrame"], PALETTE["barRim"], h, rim_width=3))


def bar_fill(name, size):
    w, h = size
    def fn(x, y):
        a = r.coverage(r.rounded_box(x, y, w / 2 - 1, h / 2 - 1, h / 2 - 1))
        shade = 1.0 - 0.25 * max(0.0, y / (h / 2))  # a little darker towards the bottom
        return (shade, shade, shade, a)
    save(name, w, h, fn)


def backdrop(name):
    def fn(x, y):
        return (*r.mix(PALETTE["backdropTop"], PALETTE["backdropBottom"], y / 256 + 0.5), 1)
    save(name, 8, 256, fn)


def soft_panel(name, w, h):
    shape = lambda x, y: r.rounded_box(x, y, w / 2 - 1, h / 2 - 1, h / 2 - 1)
    save(name, w, h, lambda x, y: (0.04, 0.05, 0.08, 0.72 * r.coverage(shape(x, y))))


def icons():
    s = ICON
    k = s / 96  # shapes are drawn in a 96-unit box

    def pause(x, y):
        return min(r.rounded_box(x + 16 * k, y, 9 * k, 30 * k, 4 * k), r.rounded_box(x - 16 * k, y, 9 * k, 30 * k, 4 * k))

    def reload(x, y):
        a = math.atan2(y, x)
        arc = r.ring(x, y, 30 * k, 10 * k)
        # leave a gap at the upper right where the arrowhead sits
        if -1.2 < a < -0.15:
            arc = max(arc, 6.0)
        head = r.polygon(x, y, [(12 * k, -44 * k), (44 * k, -26 * k), (14 * k, -8 * k)])
        return min(arc, head)

    def crosshair(x, y):
        d = r.ring(x, y, 28 * k, 7 * k)
        for ax, ay, bx, by in ((0, -44, 0, -16), (0, 16, 0, 44), (-44, 0, -16, 0), (16, 0, 44, 0)):
            d = min(d, r.segment(x, y, ax * k, ay * k, bx * k, by * k, 3.5 * k))
        return min(d, r.circle(x, y, 5 * k))

    def gear(x, y):
        d = r.circle(x, y, 27 * k)
        for i in range(8):
            a = i * math.pi / 4
            cx, cy = math.cos(a), math.sin(a)
            rx, ry = x * cx + y * cy - 34 * k, -x * cy + y * cx
            d = min(d, r.rounded_box(rx, ry, 9 * k, 8 * k, 2 * k))
        return r.subtract(d, r.circle(x, y, 11 * k))

    def bag(x, y):
        body = r.polygon(x, y, [(-32 * k, -14 * k), (32 * k, -14 * k), (38 * k, 40 * k), (-38 * k, 40 * k)])
        handle = r.ring(x, y + 14 * k, 18 * k, 7 * k)
        handle = max(handle, y + 14 * k)  # only the upper half
        return min(body, handle)

    def grid(x, y):
        d = float("inf")
        for gx in (-20, 20):
            for gy in (-20, 20):
                d = min(d, r.rounded_box(x - gx * k, y - gy * k, 15 * k, 15 * k, 5 * k))
        return d

    def no_ads(x, y):
        tri = r.polygon(x, y, [(-10 * k, -18 * k), (20 * k, 0), (-10 * k, 18 * k)])
        circle = r.ring(x, y, 36 * k, 8 * k)
        slash = r.segment(x, y, -25 * k, -25 * k, 25 * k, 25 * k, 4.5 * k)
        return min(r.subtract(tri, r.segment(x, y, -25 * k, -25 * k, 25 * k, 25 * k, 9 * k)), circle, slash)

    def video(x, y):
        box = r.rounded_box(x, y, 40 * k, 30 * k, 9 * k)
        return r.subtract(box, r.polygon(x, y, [(-10 * k, -15 * k), (16 * k, 0), (-10 * k, 15 * k)]))

    def bullet(x, y):
        tip = r.circle(x, y + 8 * k, 12 * k)
        tip = max(tip, y + 8 * k) if y + 8 * k > 0 else tip
        body = r.rounded_box(x, y - 16 * k, 12 * k, 24 * k, 2 * k)
        nose = r.polygon(x, y, [(-12 * k, -8 * k), (0, -42 * k), (12 * k, -8 * k)])
        case = r.rounded_box(x, y - 20 * k, 14 * k, 4 * k, 1 * k)
        return min(r.subtract(min(body, nose), r.rounded_box(x, y + 2 * k, 13 * k, 2 * k, 0)), case)

    def blocks(x, y):
        d = float("inf")
        for bx, by in ((-22, 22), (0, 22), (22, 22), (-11, 0), (11, 0), (0, -22)):
            d = min(d, r.rounded_box(x - bx * k, y - by * k, 9.5 * k, 9.5 * k, 2 * k))
        return d

    for name, shape in (("IconPause", pause), ("IconReload", reload), ("IconFire", crosshair), ("IconGear", gear),
                        ("IconStore", bag), ("IconLevels", grid), ("IconNoAds", no_ads), ("IconVideo", video),
                        ("IconBullet", bullet), ("IconModel", blocks)):
        save(name, s, s, r.mask(shape))

    # A generic weapon, shown when a weapon record has no icon of its own.
    def gun(x, y):
        slide = r.rounded_box(x - 10, y + 22, 100, 20, 6)
        barrel = r.rounded_box(x + 100, y + 28, 20, 10, 3)
        grip = r.polygon(x, y, [(-92, -2), (-44, -2), (-60, 70), (-104, 64)])
        guard = r.ring(x + 28, y - 2, 16, 7)
        guard = max(guard, -(y - 2)) if y < 2 else guard
        return min(slide, barrel, grip, guard)
    save("IconGun", 260, 160, r.mask(gun))


# The crosshair's dark halo: its width in sprite pixels (the sprite is drawn at about its own size
# on a 720-wide screen) and its colour and opacity.
CROSSHAIR_HALO = 3.5
CROSSHAIR_HALO_RGBA = (0.03, 0.03, 0.05, 0.8)
# The light core the halo sprite carries under the tinted one, so the crosshair shows on dark models
# even while the tint's alpha is at its lowest.
CROSSHAIR_CORE_ALPHA = 0.5


def crosshair(name, size, thickness, core_alpha=CROSSHAIR_CORE_ALPHA):
    """The rig's crosshair in two sprites drawn over each other: `name`, a ring with four inward
    ticks and a centre dot, white (tinted by the image's colour, whose alpha the rig changes while a
    hold charges), and `name`Halo, drawn over it at a fixed opacity: the same shape light at
    `core_alpha` inside a dark band CROSSHAIR_HALO wide. The light core reads on dark models
    and on the sky, the dark halo on white ones, whatever the tint's alpha. The ring's outer edge (halo included) touches the sprite's edge: the
    rig sizes the images to its aim circle."""
    outer = size / 2 - 1.0
    radius = outer - thickness / 2 - CROSSHAIR_HALO - 0.5
    tick = size * 0.09

    def shape(x, y):
        parts = [r.ring(x, y, radius, thickness), r.circle(x, y, thickness * 0.8)]
        for ax, ay in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            parts.append(r.segment(x, y, ax * (radius - tick), ay * (radius - tick), ax * radius, ay * radius,
                                   thickness / 2))
        return r.union(*parts)

    def core(x, y):
        inside = r.coverage(shape(x, y))
        return (1.0, 1.0, 1.0, inside)

    def halo(x, y):
        d = shape(x, y)
        # Full strength up to a pixel short of the halo's edge, then a soft pixel; the core itself
        # light at CROSSHAIR_CORE_ALPHA.
        band = r.coverage(d - CROSSHAIR_HALO + 1.0) * 0.5 + r.coverage(d - CROSSHAIR_HALO) * 0.5
        inside = r.coverage(d + 0.5)
        red, green, blue, alpha = CROSSHAIR_HALO_RGBA
        dark = alpha * max(0.0, band - inside)
        light = core_alpha * inside
        a = dark + light
        if a <= 0.0:
            return (0, 0, 0, 0)
        mixed = [(c * dark + 1.0 * light) / a for c in (red, green, blue)]
        return (mixed[0], mixed[1], mixed[2], a)

    save(name, size, size, core)
    save(name + "Halo", size, size, halo)


def sprites():
    crosshair("Crosshair", 128, 4.0)
    crosshair("CrosshairOn", 128, 8.0, core_alpha=0.0)  # its strong tint is the core
    button("ButtonGreen", BUTTON, "green", 36)
    button("ButtonStart", START, "green", 65, shine=0.45)
    button("ButtonOrange", BUTTON, "orange", 36)
    button("ButtonGrey", BUTTON_SMALL, "grey", 30, shine=0.2)
    round_button("ButtonRound", ROUND, "round")
    round_button("ButtonFire", FIRE, "fire")
    round_button("ButtonReload", RELOAD, "reload")
    panel("PanelResult", POPUP_W, RESULT_H)
    panel("PanelRetry", POPUP_W, RETRY_H)
    panel("PanelWeaponTry", POPUP_W, TRY_H)
    soft_panel("CoinPanel", 280, 88)
    soft_panel("AmmoPanel", *AMMO)
    coin("Coin", ICON)
    star("Star", 84, True)
    star("StarSlot", 84, False)
    badge("BadgeX2", 170, "x2", 10)
    badge("BadgeX3", 170, "x3", 12)
    badge("BadgeX5", 170, "x5", 14)
    badge("BadgeX10", 170, "x10", 18)
    bar_frame("BarFrame", BAR)
    bar_fill("BarFill", BAR_FILL)
    backdrop("Backdrop")
    icons()


# --- templates ---------------------------------------------------------------------------------

def rect(anchor=(0.5, 0.5), size=(0, 0), pos=(0, 0), pivot=None, anchor_max=None):
    t = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor), "sizeDelta": list(size),
         "anchoredPosition": list(pos)}
    if pivot:
        t["pivot"] = list(pivot)
    return t


STRETCH = {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def node(name, rect_transform, components=(), children=()):
    n = {"name": name, "rectTransform": rect_transform, "components": list(components)}
    if children:
        n["children"] = list(children)
    return n


def image(sprite=None, color=(1, 1, 1, 1), raycast=False, **extra):
    fields = {"color": list(color), "raycastTarget": raycast}
    if sprite:
        fields["sprite"] = SPRITE_PATH + sprite
    fields.update(extra)
    return {"type": "rt.Image", "fields": fields}


def filled(sprite, color):
    return image(sprite, color, type=3, fillMethod=0, fillOrigin=0, fillAmount=1)


def text(value, size, color=TEXT, alignment=4, wrap=False):
    return {"type": "rt.Text", "fields": {"text": value, "fontSize": size, "alignment": alignment,
                                          "color": list(color), "wrap": wrap, "raycastTarget": False}}


def label(name, value, size, color=TEXT, rect_transform=None, alignment=4):
    return node(name, rect_transform or STRETCH, [text(value, size, color, alignment)])


def sprite_button(name, sprite, size, pos, anchor=(0.5, 0.5), children=()):
    return node(name, rect(anchor, size, pos), [image(sprite, raycast=True), {"type": "rt.Button"}], children)


def wide_button(name, sprite, caption, pos, icon=None, dark_text=False, size=BUTTON, extra=()):
    kids = list(extra)
    color = TEXT_DARK if dark_text else TEXT
    if icon:
        kids.append(node("Icon", rect((0, 0.5), (64, 64), (58, 0)), [image(icon, color)]))
        kids.append(label("Label", caption, 38, color, rect((0, 0), (-96, 0), (44, 0), anchor_max=(1, 1))))
    else:
        kids.append(label("Label", caption, 38 if size == BUTTON else 32, color))
    return sprite_button(name, sprite, size, pos, children=kids)


def round_icon_button(name, sprite, size, icon, pos, anchor, icon_size=ICON * 0.66, icon_color=TEXT):
    return sprite_button(name, sprite, (size, size), pos, anchor,
                         [node("Icon", rect((0.5, 0.5), (icon_size, icon_size)), [image(icon, icon_color)])])


def popup(name, component, fields, panel_sprite, height, children):
    fields = dict({"transitionType": 2, "transitionDuration": 0.25, "transitionEase": 27,  # out-back
                   "transitionStartVector": [0, 0, 0], "transitionEndVector": [1, 1, 1], "useDimClick": False}, **fields)
    return node(name, rect((0.5, 0.5), (POPUP_W, height), pivot=(0.5, 0.5)),
                [{"type": component, "fields": fields}, image(panel_sprite, raycast=True)], children)


def main_ui():
    bottom_y = 280
    def menu_button(name, icon, caption, x):
        # the caption belongs to the button, so it hides with it
        return sprite_button(name, "ButtonRound", (128, 128), (x, bottom_y), (0.5, 0), [
            node("Icon", rect((0.5, 0.5), (84, 84)), [image(icon, TEXT)]),
            label("Caption", caption, 28, TEXT_MUTED, rect((0.5, 0), (200, 40), (0, -30))),
        ])
    fields = {"m_level": "/Level", "m_coin": "/CoinPanel/Coin", "m_option": "/Option",
              "m_ads": "/Ads", "m_store": "/Store", "m_modelSelect": "/ModelSelect",
              "m_tapToStart": "/TapToStart"}
    return node("MainUI", STRETCH, [{"type": "Quarr.View.MainUI", "fields": fields}], [
        node("Backdrop", STRETCH, [image("Backdrop")]),
        label("Title", "WRECKONING", 80, TEXT_GOLD, rect((0.5, 1), (680, 110), (0, -250))),
        label("Subtitle", "bring it all down", 34, TEXT_MUTED, rect((0.5, 1), (680, 50), (0, -330))),
        # The start area lies under the level text and the prompt; they take no hits.
        node("TapToStart", rect((0, 0), (0, 620), (0, 400), pivot=(0.5, 0), anchor_max=(1, 0)),
             [image(None, (1, 1, 1, 0), raycast=True), {"type": "rt.Button"}]),
        label("Level", "LEVEL 1", 96, TEXT, rect((0.5, 0.5), (680, 130), (0, 90))),
        # The main action: the brightest thing on the page, a green button with a play mark.
        node("StartPrompt", rect((0.5, 0.5), START, (0, -110)), [image("ButtonStart")], [
            node("Icon", rect((0, 0.5), (72, 72), (72, 0)), [image("IconPlay", TEXT)]),
            label("Label", "TAP TO START", 44, TEXT, rect((0, 0), (-130, 0), (50, 0), anchor_max=(1, 1))),
        ]),
        round_icon_button("Option", "ButtonRound", ROUND, "IconGear", (90, -90), (0, 1)),
        node("CoinPanel", rect((1, 1), (280, 88), (-170, -90)), [image("CoinPanel")], [
            node("Icon", rect((0, 0.5), (64, 64), (46, 0)), [image("Coin")]),
            label("Coin", "0", 44, TEXT_GOLD, rect((0, 0), (-100, 0), (38, 0), anchor_max=(1, 1)), alignment=5),
        ]),
        menu_button("Store", "IconStore", "STORE", -200),
        menu_button("ModelSelect", "IconLevels", "LEVELS", 0),
        menu_button("Ads", "IconNoAds", "NO ADS", 200),
    ])


def hp_bar():
    # references are paths from the root of the screen's template
    bar_fields = {"m_defaultFill": {"fill": "/HPBar/Frame/Fill", "fillAfter": "/HPBar/Frame/FillAfter"},
                  "m_endFill": {"fill": "/HPBar/Frame/EndFill", "fillAfter": "/HPBar/Frame/EndFillAfter"},
                  "m_icon": "/HPBar/Icon"}
    fill_rect = rect((0.5, 0.5), BAR_FILL)
    return node("HPBar", rect((0.5, 1), (BAR[0] + 90, 80), (0, -150)), [{"type": "Quarr.View.HPBar", "fields": bar_fields}], [
        node("Frame", rect((1, 0.5), BAR, (-BAR[0] / 2, 0)), [image("BarFrame")], [
            # back to front: the trailing bar, the front bar, then the end segment over both
            node("FillAfter", fill_rect, [filled("BarFill", HP_TRAIL)]),
            node("Fill", fill_rect, [filled("BarFill", HP_FRONT)]),
            node("EndFillAfter", fill_rect, [filled("BarFill", HP_END_TRAIL)]),
            node("EndFill", fill_rect, [filled("BarFill", HP_END_FRONT)]),
        ]),
        node("Icon", rect((0, 0.5), (72, 72), (36, 0)), [image("IconModel", TEXT)]),
    ])


def game_ui():
    fields = {"m_attackBtn": "/Controls/Attack", "m_pause": "/Controls/Pause", "m_reload": "/Controls/Reload",
              "m_level": "/Level", "m_hpBar": "/HPBar", "m_interactionCanvasGroup": "/Controls",
              "m_bulletCount": "/Controls/Ammo/Count", "m_reloading": "/Controls/Ammo/Reloading"}
    return node("GameUI", STRETCH, [{"type": "Quarr.View.GameUI", "fields": fields}], [
        label("Level", "LEVEL 1", 44, TEXT, rect((0.5, 1), (400, 60), (0, -70))),
        hp_bar(),
        node("Controls", STRETCH, [{"type": "rt.CanvasGroup"}], [
            round_icon_button("Pause", "ButtonRound", 110, "IconPause", (-80, -80), (1, 1)),
            round_icon_button("Attack", "ButtonFire", FIRE, "IconFire", (-150, 270), (1, 0), icon_size=120),
            round_icon_button("Reload", "ButtonReload", RELOAD, "IconReload", (-350, 200), (1, 0), icon_size=84),
            node("Ammo", rect((1, 0), AMMO, (-30 - AMMO[0] / 2, 450)), [image("AmmoPanel")], [
                node("Icon", rect((0, 0.5), (56, 56), (40, 0)), [image("IconBullet", TEXT_GOLD)]),
                # room for the largest magazine and reserve ("100/200")
                label("Count", "0/0", 42, TEXT, rect((0, 0), (-80, 0), (30, 0), anchor_max=(1, 1))),
                # In place of the count while the rig reloads.
                node("Reloading", rect((0, 0), (-80, 0), (30, 0), anchor_max=(1, 1)), [], [
                    label("Label", "RELOADING", 28, TEXT_GOLD),
                ]),
            ]),
        ]),
    ])


def zoom_ui():
    fields = {"m_percent": "/Percent", "m_rect": "/Track/Bar", "transitionType": 1, "transitionDuration": 0.15,
              "transitionStartValue": 0, "transitionEndValue": 1}
    return node("ZoomUI", STRETCH, [{"type": "Quarr.View.ZoomUI", "fields": fields}], [
        node("Track", rect((0, 0), (20, 0), (44, 0), anchor_max=(0, 1)), [image(None, (0, 0, 0, 0.45))], [
            node("Bar", rect((0, 0), (0, 0), (0, 0), pivot=(0.5, 0), anchor_max=(1, 0)), [image(None, (1.0, 0.84, 0.3, 0.9))]),
        ]),
        label("Percent", "0 %", 40, TEXT, rect((0, 1), (200, 60), (150, -200)), alignment=3),
    ])


def game_result_ui():
    top = RESULT_H / 2
    fields = {"m_level": "/Level", "m_coin": "/CoinRow/Coin", "m_adsCoinBtn": "/AdsCoin", "m_notyBtn": "/NoThanks",
              "m_continueBtn": "/Continue", "m_rewardCoin": "/Reward/Multiplier", "m_rewardBG": "/Reward",
              "m_x2Sprite": SPRITE_PATH + "BadgeX2", "m_x3Sprite": SPRITE_PATH + "BadgeX3",
              "m_x5Sprite": SPRITE_PATH + "BadgeX5", "m_x10Sprite": SPRITE_PATH + "BadgeX10"}
    return popup("GameResultUI", "Quarr.View.GameResultUI", fields, "PanelResult", RESULT_H, [
        label("Title", "LEVEL CLEAR!", 56, TEXT_GOLD, rect((0.5, 0.5), (560, 80), (0, top - 75))),
        label("Level", "LEVEL 1", 40, TEXT_MUTED, rect((0.5, 0.5), (560, 56), (0, top - 145))),
        node("CoinRow", rect((0.5, 0.5), (460, 110), (0, 160)), [], [
            node("Icon", rect((0, 0.5), (96, 96), (60, 0)), [image("Coin")]),
            label("Coin", "+ 0", 68, TEXT_GOLD, rect((0, 0), (-130, 0), (65, 0), anchor_max=(1, 1)), alignment=3),
        ]),
        node("Reward", rect((0.5, 0.5), (170, 170), (0, -115)), [image("BadgeX2")], [
            label("Multiplier", "x2", 56, TEXT),
        ]),
        wide_button("AdsCoin", "ButtonGreen", "WATCH VIDEO", (0, -280), icon="IconVideo"),
        wide_button("Continue", "ButtonOrange", "CONTINUE", (0, -280), dark_text=True),
        wide_button("NoThanks", "ButtonGrey", "NO THANKS", (0, -385), size=BUTTON_SMALL),
    ])


def game_retry_ui():
    top = RETRY_H / 2
    fields = {"m_level": "/Level", "m_nextLevelBtn": "/Retry", "m_nothnaksBtn": "/NoThanks", "m_retryAmmo": "/Retry/AmmoRow/Ammo",
              "m_noRetry": "/NoRetry"}
    return popup("GameRetryUI", "Quarr.View.GameRetryUI", fields, "PanelRetry", RETRY_H, [
        label("Title", "OUT OF AMMO", 56, TEXT_GOLD, rect((0.5, 0.5), (560, 80), (0, top - 75))),
        label("Level", "LEVEL 1", 40, TEXT_MUTED, rect((0.5, 0.5), (560, 56), (0, top - 145))),
        # The offer (the bonus bullets and its caption) belongs to the retry button, so a retry run,
        # which offers no second retry, shows none of it.
        wide_button("Retry", "ButtonGreen", "RETRY", (0, -180), icon="IconVideo", extra=[
            node("AmmoRow", rect((0.5, 1), (400, 110), (0, 260)), [], [
                node("Icon", rect((0, 0.5), (90, 90), (70, 0)), [image("IconBullet", TEXT_GOLD)]),
                label("Ammo", "+ 0", 68, TEXT, rect((0, 0), (-140, 0), (70, 0), anchor_max=(1, 1)), alignment=3),
            ]),
            node("Caption", rect((0.5, 1), (540, 90), (0, 70)),
                 [text("Watch a video for one more magazine", 30, TEXT_MUTED, wrap=True)])]),
        # In the offer's place on a retry run, which has no second retry.
        node("NoRetry", rect((0.5, 0.5), (540, 200), (0, 40)), [], [
            node("Icon", rect((0.5, 1), (90, 90), (0, -45)), [image("IconBullet", TEXT_MUTED)]),
            node("Caption", rect((0.5, 0), (540, 90), (0, 45)),
                 [text("The retry for this level is spent", 30, TEXT_MUTED, wrap=True)]),
        ]),
        wide_button("NoThanks", "ButtonGrey", "NO THANKS", (0, -305), size=BUTTON_SMALL),
    ])


def weapon_try_ui():
    top = TRY_H / 2
    stars = [node("Slot%d" % i, rect((0.5, 0.5), (84, 84), ((i - 1) * 96, 0)), [image("StarSlot", (1, 1, 1, 0.8))],
                  [node("Star", rect((0.5, 0.5), (84, 84)), [image("Star")])]) for i in range(3)]
    fields = {"m_tryBtn": "/Try", "m_nothanksBtn": "/NoThanks", "m_icon": "/Icon", "m_weaponName": "/WeaponName",
              "m_stars": ["/Stars/Slot%d/Star" % i for i in range(3)]}
    return popup("WeaponTryUI", "Quarr.View.WeaponTryUI", fields, "PanelWeaponTry", TRY_H, [
        label("Title", "TRY A NEW WEAPON", 48, TEXT_GOLD, rect((0.5, 0.5), (580, 80), (0, top - 75))),
        label("Caption", "Free for this level with a video", 30, TEXT_MUTED, rect((0.5, 0.5), (560, 50), (0, top - 140))),
        node("Icon", rect((0.5, 0.5), (300, 170), (0, 155)), [image("IconGun", preserveAspect=True)]),
        label("WeaponName", "", 46, TEXT, rect((0.5, 0.5), (560, 64), (0, 40))),
        node("Stars", rect((0.5, 0.5), (300, 90), (0, -55)), [], stars),
        wide_button("Try", "ButtonGreen", "TRY IT", (0, -238), icon="IconVideo"),
        wide_button("NoThanks", "ButtonGrey", "NO THANKS", (0, -355), size=BUTTON_SMALL),
    ])


def templates():
    TEMPLATES.mkdir(parents=True, exist_ok=True)
    for t in (main_ui(), game_ui(), zoom_ui(), game_result_ui(), game_retry_ui(), weapon_try_ui()):
        (TEMPLATES / (t["name"] + ".json")).write_text(json.dumps(t, indent=1) + "\n")


def generate():
    sprites()
    templates()
