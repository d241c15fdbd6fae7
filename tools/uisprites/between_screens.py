"""The screens between levels: the store with its weapon tiles and weapon preview, model select
with its model tiles, options, pause and loading. Their sprites (assets/Resources/UI/Sprites),
templates (assets/Resources/Prefabs/UI), the tile animation and the preview's render texture.

Same palette, helpers and reference canvas (720 x 1280) as the level-loop screens
(game_screens.py). Tiles are tinted by the code (grade colours), so their backgrounds are white
masks. Run through make_ui_sprites.py (from the repository root).
"""
import json
import math
import pathlib

import raster as r
from game_screens import (PALETTE, TEXT, TEXT_DARK, TEXT_GOLD, TEXT_MUTED, BUTTON, BUTTON_SMALL, ICON, BAR, BAR_FILL,
                          SPRITE_PATH, STRETCH, TEMPLATES, button, filled, image, label, node, panel, rect,
                          round_icon_button, save, soft_panel, sprite_button, text, wide_button)

ANIMATORS = pathlib.Path("assets/Resources/Animators")
RENDER_TEXTURES = pathlib.Path("assets/Resources/RenderTextures")

STORE_W, STORE_H = 680, 1120
SELECT_H = 1040
# The tall popups stand between the top of the reference canvas and the banner along its bottom
# (100 units), each 20 units clear: centred on that band, not on the canvas.
BANNER = 100
TALL_POPUP_Y = BANNER / 2
OPTION_H, PAUSE_H, LOADING_H = 720, 740, 320
POPUP_W = 620
TILE = (196, 232)
MODEL_TILE = (196, 196)
TOGGLE = (150, 76)
CLOSE = 92
DETAIL = (640, 360)       # the store's details panel
DETAIL_MARGIN = 30        # what its texts and buttons keep clear of its right edge
STATS_X = 300             # the stats column's left edge on it
STAT_ROW = 48
EQUIP = (280, 84)
PREVIEW = 256             # the preview's render texture, square
PREVIEW_SHOWN = 230       # its size on the details panel
STORE_LAYER_MASK = 1 << 8 # "StoreUI"
# A tile's price: the palette's green when the coins cover it, its warm red when they do not.
PRICE_AFFORDABLE = PALETTE["greenTop"] + (1,)
PRICE_TOO_DEAR = PALETTE["fireTop"] + (1,)


# --- sprites -----------------------------------------------------------------------------------

def tile_sprites():
    w, h = TILE
    save("TileBg", w, h, r.mask(lambda x, y: r.rounded_box(x, y, w / 2 - 1, h / 2 - 1, 26)))
    # The dark inside of a tile, leaving the grade colour as a 7-pixel frame.
    iw, ih = w - 14, h - 14
    save("TileInner", iw, ih, r.shaded(lambda x, y: r.rounded_box(x, y, iw / 2 - 1, ih / 2 - 1, 20),
                                       PALETTE["panelTop"], PALETTE["panelBottom"], PALETTE["panelBottom"], ih, rim_width=1))
    # The grade mark in the tile's top-left corner: a triangle cut to the tile's rounded outline,
    # so nothing of it shows outside the tile (the sprite sits flush with that corner).
    c = 64
    tile = lambda x, y: r.rounded_box(x - w / 2 + c / 2, y - h / 2 + c / 2, w / 2 - 1, h / 2 - 1, 26)
    triangle = lambda x, y: r.polygon(x, y, [(-c / 2, -c / 2), (c / 2, -c / 2), (-c / 2, c / 2)])
    save("TileCorner", c, c, r.mask(lambda x, y: max(triangle(x, y), tile(x, y))))
    save("TileBlind", w, h, lambda x, y: (0.02, 0.03, 0.05, 0.62 * r.coverage(r.rounded_box(x, y, w / 2 - 1, h / 2 - 1, 26))))
    mw, mh = MODEL_TILE
    # A frame 8 pixels wide round the tile.
    save("TileSelect", mw, mh, r.mask(lambda x, y: max(r.rounded_box(x, y, mw / 2 - 1, mh / 2 - 1, 26),
                                                       -r.rounded_box(x, y, mw / 2 - 9, mh / 2 - 9, 20))))
    save("TagPanel", 150, 44, r.mask(lambda x, y: r.rounded_box(x, y, 74, 21, 21)))


def toggles():
    w, h = TOGGLE
    track = lambda x, y: r.rounded_box(x, y, w / 2 - 1, h / 2 - 1, h / 2 - 1)
    def switch(on):
        knob_x = (w / 2 - h / 2) * (1 if on else -1)
        top, bottom = (PALETTE["greenTop"], PALETTE["greenBottom"]) if on else (PALETTE["greyTop"], PALETTE["greyBottom"])
        body = r.shaded(track, top, bottom, PALETTE["roundRim"], h, rim_width=3)
        def fn(x, y):
            k = r.circle(x - knob_x, y, h / 2 - 8)
            ka = r.coverage(k)
            base = body(x, y)
            if ka <= 0:
                return base
            knob = r.mix((1, 1, 1), (0.85, 0.87, 0.92), min(1.0, max(0.0, y / h + 0.5)))
            return (*r.mix(base[:3], knob, ka), max(base[3], ka))
        return fn
    save("ToggleOn", w, h, switch(True))
    save("ToggleOff", w, h, switch(False))


def icons():
    s = ICON
    k = s / 96

    def close(x, y):
        return min(r.segment(x, y, -24 * k, -24 * k, 24 * k, 24 * k, 7 * k), r.segment(x, y, -24 * k, 24 * k, 24 * k, -24 * k, 7 * k))

    def lock(x, y):
        body = r.rounded_box(x, y - 14 * k, 30 * k, 24 * k, 6 * k)
        shackle = r.ring(x, y + 14 * k, 19 * k, 6 * k)
        shackle = max(shackle, y + 14 * k) if y + 14 * k > 0 else shackle
        hole = min(r.circle(x, y - 10 * k, 6 * k), r.rounded_box(x, y - 20 * k, 3 * k, 9 * k, 1 * k))
        return r.subtract(min(body, shackle), hole)

    def check(x, y):
        return min(r.segment(x, y, -26 * k, 2 * k, -8 * k, 22 * k, 8 * k), r.segment(x, y, -8 * k, 22 * k, 28 * k, -20 * k, 8 * k))

    def speaker(x, y):
        box = r.polygon(x, y, [(-34 * k, -12 * k), (-16 * k, -12 * k), (4 * k, -32 * k), (4 * k, 32 * k), (-16 * k, 12 * k), (-34 * k, 12 * k)])
        waves = float("inf")
        for radius in (18, 32):
            w = r.ring(x - 4 * k, y, radius * k, 4.5 * k)
            waves = min(waves, max(w, -(x - 10 * k)))
        return min(box, waves)

    def vibrate(x, y):
        phone = r.subtract(r.rounded_box(x, y, 18 * k, 32 * k, 6 * k), r.rounded_box(x, y - 2 * k, 12 * k, 22 * k, 2 * k))
        d = phone
        for side in (-1, 1):
            for off in (28, 38):
                d = min(d, r.segment(x, y, side * off * k, -14 * k, side * off * k, 14 * k, 3.5 * k))
        return d

    def play(x, y):
        return r.polygon(x, y, [(-18 * k, -28 * k), (30 * k, 0), (-18 * k, 28 * k)])

    def home(x, y):
        roof = r.polygon(x, y, [(-38 * k, 2 * k), (0, -34 * k), (38 * k, 2 * k)])
        body = r.subtract(r.rounded_box(x, y + 18 * k, 26 * k, 20 * k, 3 * k), r.rounded_box(x, y + 26 * k, 8 * k, 14 * k, 2 * k))
        return min(roof, body)

    for name, shape in (("IconClose", close), ("IconLock", lock), ("IconCheck", check), ("IconSound", speaker),
                        ("IconVibrate", vibrate), ("IconPlay", play), ("IconHome", home)):
        save(name, s, s, r.mask(shape))


def sprites():
    tile_sprites()
    toggles()
    icons()
    panel("PanelStore", STORE_W, STORE_H)
    panel("PanelModelSelect", STORE_W, SELECT_H)
    panel("PanelOptions", POPUP_W, OPTION_H)
    panel("PanelPause", POPUP_W, PAUSE_H)
    panel("PanelLoading", POPUP_W, LOADING_H)
    dw, dh = DETAIL
    save("DetailPanel", dw, dh, lambda x, y: (0.05, 0.06, 0.10, r.coverage(r.rounded_box(x, y, dw / 2 - 1, dh / 2 - 1, 28))))
    soft_panel("RowPanel", 540, 110)


# --- templates ---------------------------------------------------------------------------------

def popup(name, component, fields, panel_sprite, width, height, children, y=0):
    fields = dict({"transitionType": 2, "transitionDuration": 0.25, "transitionEase": 27,  # out-back
                   "transitionStartVector": [0, 0, 0], "transitionEndVector": [1, 1, 1], "useDimClick": False}, **fields)
    return node(name, rect((0.5, 0.5), (width, height), (0, y), pivot=(0.5, 0.5)),
                [{"type": component, "fields": fields}, image(panel_sprite, raycast=True)], children)


def close_button(width, height):
    return round_icon_button("Close", "ButtonRound", CLOSE, "IconClose", (width / 2 - 36, height / 2 - 36), (0.5, 0.5), icon_size=52)


def scroll_view(name, size, pos, cell, columns, spacing=16):
    content_w = size[0]
    grid = {"type": "rt.GridLayoutGroup", "fields": {"cellSize": list(cell), "spacing": [spacing, spacing],
                                                   "padding": [(content_w - columns * cell[0] - (columns - 1) * spacing) / 2, 0, 12, 12],
                                                   "constraintCount": columns}}
    return node(name, rect((0.5, 0.5), size, pos),
                [image(None, (0, 0, 0, 0.001), raycast=True),
                 {"type": "rt.ScrollRect", "fields": {"content": "/%s/Viewport/Content" % name, "viewport": "/%s/Viewport" % name,
                                                      "horizontal": False, "vertical": True}}],
                [node("Viewport", STRETCH, [{"type": "rt.RectMask2D"}], [
                    node("Content", rect((0, 1), (0, 0), (0, 0), pivot=(0.5, 1), anchor_max=(1, 1)), [grid]),
                ])])


def weapon_tile():
    fields = {"m_clickBtn": "/", "m_anim": "/", "m_bg": "/Body/Bg", "m_bgconer": "/Body/Corner", "m_icon": "/Body/Icon",
              "m_blindGO": "/Body/Blind", "m_adsGO": "/Body/Ads", "m_price": "/Body/Price", "m_equipGO": "/Body/Equipped",
              "m_affordableColor": list(PRICE_AFFORDABLE), "m_tooDearColor": list(PRICE_TOO_DEAR)}
    w, h = TILE
    return node("StoreUIWeaponItem", rect((0, 1), TILE, pivot=(0, 1)), [
        {"type": "Quarr.View.StoreUIWeaponItem", "fields": fields},
        {"type": "rt.Animator", "fields": {"controller": "Animators/StoreTile"}},
        image(None, (1, 1, 1, 0), raycast=True), {"type": "rt.Button"},
    ], [
        node("Body", STRETCH, [], [
            node("Bg", STRETCH, [image("TileBg")]),
            node("Inner", rect((0.5, 0.5), (w - 14, h - 14)), [image("TileInner")]),
            node("Corner", rect((0, 1), (64, 64), (32, -32)), [image("TileCorner")]),
            node("Icon", rect((0.5, 1), (w - 30, 120), (0, -80)), [image(None, preserveAspect=True)]),
            node("Blind", STRETCH, [image("TileBlind")], [
                node("Lock", rect((0.5, 1), (64, 64), (0, -80)), [image("IconLock", TEXT)]),
            ]),
            node("Ads", rect((0.5, 0), (150, 44), (0, 34)), [image("TagPanel", PALETTE["greenBottom"] + (1,))], [
                node("Icon", rect((0.5, 0.5), (44, 44)), [image("IconVideo", TEXT)]),
            ]),
            # The price: the coin, then the number; the coin is the text's child, so it hides with it.
            node("Price", rect((0, 0), (104, 50), (84 + 52, 34)), [text("0", 38, TEXT, alignment=3)], [
                node("Coin", rect((0, 0.5), (40, 40), (-26, 0)), [image("Coin")]),
            ]),
            node("Equipped", rect((0.5, 0), (150, 44), (0, 34)), [image("TagPanel", PALETTE["goldBottom"] + (1,))], [
                node("Icon", rect((0, 0.5), (34, 34), (26, 0)), [image("IconCheck", TEXT_DARK)]),
                label("Label", "IN USE", 26, TEXT_DARK, rect((0, 0), (-44, 0), (22, 0), anchor_max=(1, 1))),
            ]),
        ]),
    ])


def weapon_preview():
    camera = {"type": "rt.Camera", "fields": {"orthographic": True, "orthographicSize": 1, "nearClipPlane": 0.05,
                                              "farClipPlane": 20, "clearFlags": 2, "backgroundColor": [0.05, 0.06, 0.10, 1],
                                              "cullingMask": STORE_LAYER_MASK, "targetTexture": "RenderTextures/StoreWeaponPreview"}}
    return {"name": "StoreWeaponPreview", "layer": "StoreUI", "children": [
        {"name": "Focus", "layer": "StoreUI"},
        # From the weapon's right side, so the barrel points right.
        {"name": "PreviewCamera", "transform": {"position": [5, 0, 0], "rotation": [0, -90, 0]},
         "components": [camera, {"type": "Quarr.View.StoreWeaponCamera", "fields": {"m_focusGO": "/Focus"}}]},
    ]}


def store_ui():
    top = STORE_H / 2
    fields = {"m_close": "/Close", "m_scrollrect": "/Tiles", "m_tempWeaponItem": "Prefabs/UI/StoreUIWeaponItem",
              "m_coin": "/CoinPanel/Coin", "m_selectInfoGO": "/Details", "m_equipBtn": "/Details/Equip",
              "m_selectImage": "/Details/Icon", "m_weaponName": "/Details/Name", "m_fireInterval": "/Details/Stats/Fire/Value",
              "m_ammo": "/Details/Stats/Ammo/Value", "m_totalAmmo": "/Details/Stats/Total/Value",
              "m_previewTemplate": "Prefabs/UI/StoreWeaponPreview", "m_previewImage": "/Details/Preview"}
    # The details panel (DETAIL wide): the preview on the left, the name along the top right of
    # the icon, the stats in a column STATS_X .. DETAIL_W - DETAIL_MARGIN and EQUIP under them.
    dw, dh = DETAIL
    column = dw - DETAIL_MARGIN - STATS_X
    def stat(name, caption, y):
        return node(name, rect((0, 1), (column, STAT_ROW), (column / 2, y)), [], [
            label("Caption", caption, 28, TEXT_MUTED, rect((0, 0), (170, 0), (85, 0), anchor_max=(0, 1)), alignment=3),
            label("Value", "0", 36, TEXT, rect((1, 0), (130, 0), (-65, 0), anchor_max=(1, 1)), alignment=5),
        ])
    details_y = top - 366  # under the title and the coin row
    return popup("StoreUI", "Quarr.View.StoreUI", fields, "PanelStore", STORE_W, STORE_H, [
        label("Title", "STORE", 56, TEXT_GOLD, rect((0.5, 0.5), (400, 80), (0, top - 70))),
        close_button(STORE_W, STORE_H),
        node("CoinPanel", rect((0.5, 0.5), (240, 72), (-STORE_W / 2 + 160, top - 150)), [image("CoinPanel")], [
            node("Icon", rect((0, 0.5), (52, 52), (38, 0)), [image("Coin")]),
            label("Coin", "0", 38, TEXT_GOLD, rect((0, 0), (-80, 0), (30, 0), anchor_max=(1, 1)), alignment=5),
        ]),
        label("Hint", "Tap a weapon you own to look at it", 30, TEXT_MUTED, rect((0.5, 0.5), (600, 60), (0, details_y))),
        node("Details", rect((0.5, 0.5), DETAIL, (0, details_y)), [image("DetailPanel")], [
            node("Preview", rect((0, 0.5), (PREVIEW_SHOWN, PREVIEW_SHOWN), (20 + PREVIEW_SHOWN / 2, 10)),
                 [{"type": "rt.RawImage", "fields": {"texture": "RenderTextures/StoreWeaponPreview", "raycastTarget": False}}]),
            node("Icon", rect((0, 1), (96, 60), (60, -36)), [image(None, preserveAspect=True)]),
            label("Name", "", 40, TEXT, rect((0, 1), (dw - DETAIL_MARGIN - 124, 60), ((124 + dw - DETAIL_MARGIN) / 2, -40)),
                  alignment=3),
            node("Stats", rect((0, 1), (column, 3 * STAT_ROW + 8), (STATS_X, -80), pivot=(0, 1)), [], [
                stat("Fire", "FIRE (S)", -STAT_ROW / 2), stat("Ammo", "AMMO", -STAT_ROW * 1.5 - 4),
                stat("Total", "TOTAL", -STAT_ROW * 2.5 - 8),
            ]),
            # 20 units clear of the TOTAL row and of the panel's bottom edge
            wide_button("Equip", "ButtonGreen", "EQUIP", (dw / 2 - DETAIL_MARGIN - EQUIP[0] / 2, -dh / 2 + 20 + EQUIP[1] / 2),
                        size=EQUIP),
        ]),
        scroll_view("Tiles", (640, 570), (0, -250), TILE, 3),
    ], y=TALL_POPUP_Y)


def model_tile():
    fields = {"m_button": "/", "m_icon": "/Icon", "m_blind": "/Blind", "m_selectGO": "/Select"}
    w, h = MODEL_TILE
    return node("ModelSelectUIItem", rect((0, 1), MODEL_TILE, pivot=(0, 1)), [
        {"type": "Quarr.View.ModelSelectUIItem", "fields": fields},
        image("TileBg", PALETTE["panelRim"] + (1,), raycast=True), {"type": "rt.Button"},
    ], [
        node("Inner", rect((0.5, 0.5), (w - 14, h - 14)), [image("TileInner")]),
        node("Icon", rect((0.5, 0.5), (w - 30, h - 30)), [image(None, preserveAspect=True)]),
        node("Blind", STRETCH, [image("TileBlind")], [
            node("Lock", rect((0.5, 0.5), (72, 72)), [image("IconLock", TEXT)]),
        ]),
        node("Select", STRETCH, [image("TileSelect", TEXT_GOLD)]),
    ])


def model_select_ui():
    top = SELECT_H / 2
    fields = {"m_scrollrect": "/Tiles", "m_tempItem": "Prefabs/UI/ModelSelectUIItem", "m_start": "/Start", "m_close": "/Close"}
    return popup("ModelSelectUI", "Quarr.View.ModelSelectUI", fields, "PanelModelSelect", STORE_W, SELECT_H, [
        label("Title", "LEVELS", 56, TEXT_GOLD, rect((0.5, 0.5), (400, 80), (0, top - 70))),
        close_button(STORE_W, SELECT_H),
        label("Caption", "Play any level you have reached again", 30, TEXT_MUTED, rect((0.5, 0.5), (600, 50), (0, top - 140))),
        scroll_view("Tiles", (640, 680), (0, 5), MODEL_TILE, 3),
        wide_button("Start", "ButtonGreen", "PLAY", (0, -top + 110), icon="IconPlay"),
    ], y=TALL_POPUP_Y)


def option_ui():
    top = OPTION_H / 2
    fields = {"m_close": "/Close", "m_soundBtn": "/Sound/Toggle", "m_hapticBtn": "/Haptic/Toggle", "m_rateBtn": "/Rate",
              "m_soundToggleImage": "/Sound/Toggle", "m_hapticToggleImage": "/Haptic/Toggle",
              "m_toggleOn": SPRITE_PATH + "ToggleOn", "m_toggleOff": SPRITE_PATH + "ToggleOff"}
    def row(name, icon, caption, y):
        return node(name, rect((0.5, 0.5), (540, 110), (0, y)), [image("RowPanel")], [
            node("Icon", rect((0, 0.5), (64, 64), (56, 0)), [image(icon, TEXT)]),
            label("Label", caption, 38, TEXT, rect((0, 0), (260, 0), (230, 0), anchor_max=(0, 1)), alignment=3),
            sprite_button("Toggle", "ToggleOn", TOGGLE, (-100, 0), (1, 0.5)),
        ])
    return popup("OptionUI", "Quarr.View.OptionUI", fields, "PanelOptions", POPUP_W, OPTION_H, [
        label("Title", "SETTINGS", 56, TEXT_GOLD, rect((0.5, 0.5), (400, 80), (0, top - 70))),
        close_button(POPUP_W, OPTION_H),
        row("Sound", "IconSound", "SOUND", 150),
        row("Haptic", "IconVibrate", "VIBRATION", 10),
        wide_button("Rate", "ButtonOrange", "RATE US", (0, -175), icon="Star", dark_text=True),
    ])


def pause_ui():
    top = PAUSE_H / 2
    fields = {"m_resume": "/Resume", "m_main": "/Main"}
    return popup("PauseUI", "Quarr.View.PauseUI", fields, "PanelPause", POPUP_W, PAUSE_H, [
        label("Title", "PAUSED", 64, TEXT_GOLD, rect((0.5, 0.5), (400, 90), (0, top - 85))),
        # The middle of the screen stays free: the rig's aim mark and guide are drawn there.
        node("Icon", rect((0.5, 0.5), (90, 90), (0, 180)), [image("IconPause", TEXT_MUTED)]),
        wide_button("Resume", "ButtonGreen", "RESUME", (0, -205), icon="IconPlay"),
        wide_button("Main", "ButtonGrey", "MAIN MENU", (0, -310), size=BUTTON_SMALL),
    ])


def loading_ui():
    fields = {"m_fill": "/Bar/Fill"}
    return popup("LoadingUI", "Quarr.View.LoadingUI", fields, "PanelLoading", POPUP_W, LOADING_H, [
        label("Title", "LOADING", 48, TEXT_GOLD, rect((0.5, 0.5), (400, 70), (0, 60))),
        node("Bar", rect((0.5, 0.5), BAR, (0, -45)), [image("BarFrame")], [
            node("Fill", rect((0.5, 0.5), BAR_FILL), [filled("BarFill", TEXT_GOLD)]),
        ]),
    ])


def tile_animator():
    # A short press of the tile's body when it becomes the selected weapon.
    controller = {
        "parameters": [{"name": "push", "type": "trigger"}],
        "layers": [{"name": "Base", "default": "idle", "states": [
            {"name": "idle", "duration": 1, "loop": True},
            {"name": "push", "duration": 0.24, "next": "idle",
             "tracks": [{"path": "Body", "property": "scale",
                         "keys": [[0, 1, 1, 1], [0.08, 0.9, 0.9, 1], [0.24, 1, 1, 1]]}]},
        ], "transitions": [{"from": "any", "to": "push", "conditions": [{"param": "push"}]}]}],
    }
    (ANIMATORS / "StoreTile.controller.json").write_text(json.dumps(controller, indent=1) + "\n")


def templates():
    for t in (store_ui(), weapon_tile(), weapon_preview(), model_select_ui(), model_tile(), option_ui(), pause_ui(), loading_ui()):
        (TEMPLATES / (t["name"] + ".json")).write_text(json.dumps(t, indent=1) + "\n")
    tile_animator()
    RENDER_TEXTURES.mkdir(parents=True, exist_ok=True)
    (RENDER_TEXTURES / "StoreWeaponPreview.rendertexture").write_text(json.dumps({"width": PREVIEW, "height": PREVIEW}) + "\n")


def generate():
    sprites()
    templates()
