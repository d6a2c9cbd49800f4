#!/usr/bin/env python3
"""Writes the main form's layout (UI/UIForms/MenuForm.object) and its animation clips
(Animations/Menu*.anim). Portrait 720 x 1280 canvas units; sprites from make_sprites.py.
Deterministic.

    python3 tools/ui/gen_menu_form.py            # write the files
    python3 tools/ui/gen_menu_form.py --check    # exit 1 if the committed files are out of date

Every object carries the tag "MenuForm" (text keys are "MenuForm.<object name>") and the UI layer, so the
3D camera never draws the form's particle systems. Texts authored with a key are localised when the
form is made; texts the code fills are authored empty.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
from generated import dumps  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GAME_MAIN = os.path.normpath(os.path.join(HERE, "..", "..", "content", "Assets", "GameMain"))
SPRITES = "Assets/GameMain/UI/UISprites/"
ANIMS = "Assets/GameMain/Animations/"
TAG = "MenuForm"
UI_LAYER = 5

WHITE = [1, 1, 1, 1]
INK = [0.07, 0.11, 0.22, 1]
DARK = [0.05, 0.09, 0.2, 0.55]
GOLD = [1.0, 0.83, 0.2, 1]
GOLD_SHADE = [0.38, 0.16, 0.0, 0.8]  # under gold figures drawn over the sky
CARD_COLOURS = {
    "Strength": [1.0, 0.45, 0.22, 1],
    "Speed": [0.2, 0.62, 1.0, 1],
    "Bounce": [0.22, 0.78, 0.36, 1],
    "Time": [0.62, 0.42, 0.96, 1],
}


# --------------------------------------------------------------------------------------------- builders

def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(left=0, bottom=0, right=0, top=0):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "anchoredPosition": [(left - right) / 2, (bottom - top) / 2], "sizeDelta": [-(left + right), -(bottom + top)]}


def obj(name, rt, components=(), children=(), active=True, rotation=None):
    o = {"name": name, "tag": TAG, "layer": UI_LAYER}
    if rotation:
        o["rotation"] = list(rotation)
    if not active:
        o["active"] = False
    o["components"] = [rt] + list(components)
    if children:
        o["children"] = list(children)
    return o


def image(sprite=None, color=WHITE, sliced=None, ppu=1.0, raycast=False, **extra):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if "fillMethod" in extra:
        c["imageType"] = "Filled"
    if sprite:
        c["sprite"] = SPRITES + sprite
    if sliced is not None:
        c["imageType"] = "Sliced"
        c["border"] = [sliced] * 4
        c["pixelsPerUnit"] = ppu
    c.update(extra)
    return c


def pill(color, height, sprite="UI_Pill.png"):
    # The 64 x 32 pill has a 16 px border: scale it so the ends are fully round at this height.
    return image(sprite, color, sliced=16, ppu=16.0 / (height / 2.0))


def panel(color, radius, sprite="UI_Panel.png", raycast=False):
    return image(sprite, color, sliced=24, ppu=22.0 / radius, raycast=raycast)


def text(key="", size=28, color=WHITE, align="MiddleCenter", bold=True, **extra):
    c = {"type": "Text", "text": key, "fontSize": size, "color": color, "alignment": align,
         "fontStyle": "Bold" if bold else "Normal", "raycastTarget": False, "horizontalOverflow": "Overflow"}
    c.update(extra)
    return c


def label(name, key, pos, size, font, color=WHITE, align="MiddleCenter", anchor=(0.5, 0.5), bold=True, active=True,
          components=(), children=(), shadow=False):
    comps = [text(key, font, color, align, bold)] + list(components)
    node = obj(name, rect(pos, size, anchor), comps, children, active)
    if not shadow:
        return node
    # A soft drop shadow: the same static text, dark, one step down.
    under = obj(name + "Shadow", rect((pos[0] + 2, pos[1] - 4), size, anchor), [text(key, font, [0, 0, 0, 0.35], align, bold)])
    return [under, node]


def animator(states, default=None):
    a = {"type": "Animator", "states": states}
    if default:
        a["defaultState"] = default
    return a


def state(name, clip=None, **extra):
    s = {"name": name}
    if clip:
        s["clip"] = ANIMS + clip
    s.update(extra)
    return s


def particles(color, burst=24, speed=(60, 140), size=(6, 14)):
    return {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.6,
            "startLifetime": [0.4, 0.8], "startSpeed": list(speed), "startSize": list(size),
            "startColor": color, "rateOverTime": 0, "shape": "Sphere", "shapeRadius": 10,
            "bursts": [{"time": 0, "count": burst}], "gravityModifier": 0,
            "sizeOverLifetime": [[0, 1], [1, 0]], "maxParticles": 64}


def flatten(items):
    out = []
    for i in items:
        if isinstance(i, list):
            out.extend(i)
        else:
            out.append(i)
    return out


# --------------------------------------------------------------------------------------------- parts

def counter(name, icon, text_name, anchor, x, pivot):
    return obj(name, rect((x, -34), (236, 68), anchor, pivot=pivot), [pill(DARK, 68)], [
        obj(name + "Icon", rect((-104, 2), (76, 76)), [image(icon, WHITE)]),
        obj(text_name, rect((18, 0), (170, 60)), [text("", 38, WHITE, "MiddleRight")]),
    ])


PROGRESS_Y = -200  # the bar's centre below the top edge; the best-distance text sits above it


def progress_bar():
    return obj("ProgressRoot", rect((0, PROGRESS_Y), (560, 30), (0.5, 1), pivot=(0.5, 0.5)), [], [
        obj("ProgressBack", stretch(-5, -5, -5, -5), [pill([0.03, 0.07, 0.16, 0.6], 40)]),
        # A filled image crops its sprite: the fill sprite has the bar's own proportions, so a full bar
        # keeps round ends.
        obj("Progress2", stretch(), [image("UI_ProgressFill.png", GOLD, fillMethod="Horizontal", fillOrigin=0,
                                           fillAmount=0)], [
            # Markers: children of the bar, placed by local x from -W/2 (start) to +W/2 (target). The flag
            # stands on the bar's top edge, below the best-distance text and the coin counter.
            obj("FurtheseS", rect((0, 15), (26, 34), pivot=(0.15, 0.0)), [image("Icon_Flag.png", WHITE)]),
            # Placed only through its local x (the code adds it to the anchored position): authored at 0.
            obj("CurrentS", rect((0, 0), (42, 42)), [image("UI_Circle.png", [1.0, 0.42, 0.2, 1])], [
                obj("CurrentSIcon", rect((0, 0), (28, 28)), [image("Icon_Car.png", WHITE)])]),
        ]),
        obj("Max", rect((8, -30), (160, 30), (1, 0.5), pivot=(1, 0.5)), [text("", 24, WHITE, "MiddleRight")]),
        obj("StartMark", rect((-8, -30), (120, 30), (0, 0.5), pivot=(0, 0.5)),
            [text("MenuForm.StartMarkText", 24, [1, 1, 1, 0.8], "MiddleLeft")]),
    ])


def nav_button(name, icon, key, badge, pos, color, method, anchor=(0, 0.5)):
    children = [
        obj(name + "Icon", rect((0, 10), (62, 62)), [image(icon, WHITE)]),
        obj(name + "Label", rect((0, -38), (130, 30)), [text(key, 22, WHITE)]),
    ]
    if badge:
        children.append(obj(badge, rect((44, 44), (34, 34)), [image("UI_Badge.png", WHITE)], active=False))
    return obj(name, rect(pos, (112, 112), anchor), [
        panel(color, 30, "UI_Button.png", raycast=True),
        {"type": "Button", "onClick": [{"method": method}]},
    ], children)


# The upgrade cards' centre above the bottom edge: high enough that the strips under them keep clear
# of the edge (a phone's rounded corners and gesture bar take the last pixels), low enough that the
# cards keep off the start tip above them while it pulses.
CARD_Y = 160
CARD_HEIGHT = 236
LINE_HEIGHT = 10
LINE_GAP = 6  # between a card and its strip


def upgrade_card(key, x, title_key, icon, cost, level, percent, ads, offer, shengji, bar, handler):
    colour = CARD_COLOURS[key]
    return obj(key + "Card", rect((x, CARD_Y), (162, CARD_HEIGHT), (0.5, 0)), [
        panel(colour, 30, "UI_Button.png", raycast=True),
        {"type": "Toggle", "onValueChanged": [{"method": handler}],
         "colors": {"disabled": [0.72, 0.72, 0.76, 1]}},
        animator([state("Idle"), state("NotGold", "MenuNotGold.anim", next="Idle")], default="Idle"),
        {"type": "SetFlowTexMaterial", "color": [1, 0.95, 0.6, 1]},
    ], [
        obj(key + "Title", rect((0, 92), (150, 30)), [text(title_key, 24, WHITE)]),
        obj(key + "Icon", rect((0, 42), (64, 64)), [image(icon, WHITE)]),
        obj(level, rect((0, -6), (150, 36)), [text("", 30, WHITE)]),
        obj(bar, rect((0, -42), (112, 28)), [pill([0, 0, 0, 0.22], 28),
                                              {"type": "SetFlowTexMaterial", "color": [1, 1, 0.8, 1]}], [
            obj(percent, rect((0, 0), (112, 28)), [text("", 20, [1, 1, 1, 0.95])])]),
        obj(key + "Price", rect((0, -88), (146, 46)), [pill(INK[:3] + [0.45], 46)], [
            obj(cost, rect((14, 0), (100, 40)), [text("", 26, GOLD)], [
                obj(key + "Coin", rect((-66, 0), (34, 34)), [image("Icon_Coin.png", WHITE)])]),
            obj(ads, rect((0, 0), (146, 46)), [pill([0.13, 0.76, 0.35, 1], 46)], [
                obj(key + "Video", rect((-40, 0), (40, 30)), [image("Icon_Video.png", WHITE)]),
                obj(key + "Free", rect((18, 0), (90, 36)), [text("MenuForm.FreeUpgradeText", 24, WHITE)]),
            ], active=False),
        ]),
        obj(offer, rect((66, 104), (64, 64)), [
            image("Icon_Sparkle.png", GOLD),
            {"type": "TweenAnimation", "animationType": "Scale", "endValue": 1.25, "duration": 0.5,
             "ease": "InOutSine", "loops": -1, "loopType": "Yoyo"},
        ], active=False),
        obj(shengji, rect((0, 30), (10, 10)), [particles([1, 0.9, 0.3, 1])]),
    ])


def lines():
    # Underlines just below the cards: the last pressed upgrade's shows brighter.
    items = []
    for name, x in (("StrengthLine", -255), ("SpeedLine", -85), ("BounceLine", 85), ("TimeLine", 255)):
        colour = CARD_COLOURS[name[:-4]][:3] + [0.4]
        items.append(obj(name, rect((x, 0), (120, LINE_HEIGHT)), [pill(colour, LINE_HEIGHT)]))
    y = CARD_Y - CARD_HEIGHT / 2 - LINE_GAP - LINE_HEIGHT / 2
    return obj("Lines", rect((0, y), (720, LINE_HEIGHT + 2), (0.5, 0)), [], items)


def ready_ui():
    cards = [
        upgrade_card("Strength", -255, "MenuForm.StrengthTitle", "Icon_Force.png", "StrNeedGold", "StrengthText",
                     "StrengthText2", "StrengthAds", "StrengthG", "StrengthShengji", "StrengthBar",
                     "OnAddForceButtonClick"),
        upgrade_card("Speed", -85, "MenuForm.SpeedTitle", "Icon_Speed.png", "SpeNeedGold", "SpeedText", "SpeedText2",
                     "SpeedAds", "SpeedG", "SpeedShengji", "SpeedBar", "OnDragButtonClick"),
        upgrade_card("Bounce", 85, "MenuForm.BounceTitle", "Icon_Fuel.png", "BouNeedGold", "BounceText",
                     "BounceText2", "BounceAds", "BounceG", "BounceShengji", "BounceBar", "OnAddOilButtonClick"),
        upgrade_card("Time", 255, "MenuForm.TimeTitle", "Icon_Clock.png", "TimNeedGold", "TimeText", "TimeText2",
                     "TimeAds", "TimeG", "TimeShengji", "TimeBar", "OnAddOffLineButtonClick"),
    ]
    return obj("ReadyUI", stretch(), [{"type": "CanvasGroup"}], flatten([
        obj("BottomShade", rect((0, 0), (720, 460), (0.5, 0), pivot=(0.5, 0)), [image("UI_Fade.png", [1, 1, 1, 1])]),
        label("TitleText", "MenuForm.TitleText", (0, -300), (600, 90), 76, GOLD, anchor=(0.5, 1), shadow=True),
        label("Point", "", (0, PROGRESS_Y - 48), (400, 32), 26, [1, 1, 1, 0.9], anchor=(0.5, 1)),
        obj("Huodong", rect((0, -380), (460, 86), (0.5, 1)), [
            panel([1.0, 0.55, 0.12, 0.95], 43),
            {"type": "TweenAnimation", "animationType": "Scale", "endValue": 1.05, "duration": 0.7,
             "ease": "InOutSine", "loops": -1, "loopType": "Yoyo"},
        ], [
            obj("HuodongStar", rect((-196, 4), (56, 56)), [image("Icon_Star.png", [1, 0.95, 0.5, 1])]),
            obj("HuodongText", rect((16, 14), (380, 32)), [text("MenuForm.HuodongText", 22, WHITE)]),
            obj("HuoDongCiShu", rect((16, -18), (380, 30)), [text("", 24, [1, 0.95, 0.6, 1])]),
        ], active=False),
        obj("HuodongParticle", rect((0, -380), (10, 10), (0.5, 1)),
            [particles([1, 0.8, 0.3, 1], burst=30)], active=False),
        obj("StartTip", rect((0, 330), (600, 80), (0.5, 0)), [
            {"type": "TweenAnimation", "animationType": "Scale", "endValue": 1.1, "duration": 0.6,
             "ease": "InOutSine", "loops": -1, "loopType": "Yoyo"},
        ], [
            obj("StartTipBack", rect((0, 0), (470, 80)), [pill([0.05, 0.09, 0.2, 0.45], 80)]),
            obj("StartTipShadow", rect((2, -4), (600, 80)), [text("MenuForm.StartText", 44, [0, 0, 0, 0.4])]),
            obj("StartTipText", rect((0, 0), (600, 80)), [text("MenuForm.StartText", 44, WHITE)]),
        ], active=False),
        obj("Disk", rect((0, 560), (180, 180), (0.5, 0)), [image("UI_PanelBorder.png", [1, 1, 1, 0.6])],
            active=False),
        nav_button("CarButton", "Icon_Car.png", "MenuForm.CarButtonText", "CarG", (78, 120),
                   [1.0, 0.62, 0.16, 1], "OnCarButtonClick"),
        nav_button("ShopButton", "Icon_Shop.png", "MenuForm.ShopButtonText", "ClaimG", (78, -10),
                   [0.95, 0.3, 0.55, 1], "OnShopClick"),
        nav_button("ChallengeButton", "Icon_Task.png", "MenuForm.ChallengeButtonText", "ChallengeG", (78, -140),
                   [0.2, 0.72, 0.9, 1], "OnChallengeClick"),
        nav_button("SettingButton", "Icon_Setting.png", "MenuForm.SettingButtonText", None, (-78, -10),
                   [0.45, 0.5, 0.62, 1], "OnSettingClick", anchor=(1, 0.5)),
        lines(),
    ] + cards))


def run_ui():
    return obj("RunUI", stretch(), [{"type": "CanvasGroup"}], [
        obj("CurrentText", rect((0, -268), (400, 80), (0.5, 1)), [text("", 64, WHITE)]),
        obj("OilPanel", rect((0, -340), (420, 44), (0.5, 1)), [pill(DARK, 44)], [
            obj("OilIcon", rect((-186, 0), (40, 40)), [image("Icon_Fuel.png", [0.55, 1, 0.45, 1])]),
            obj("OilBack", rect((22, 0), (340, 22)), [pill([0, 0, 0, 0.35], 22)], [
                obj("OilUi2", stretch(), [
                    image("UI_FuelFill.png", [0, 1, 0, 1], fillMethod="Horizontal", fillOrigin=0, fillAmount=1),
                    {"type": "TweenAnimation", "animationType": "Fade", "endValue": 0.25, "duration": 0.25,
                     "ease": "InOutSine", "loops": -1, "loopType": "Yoyo", "autoPlay": False},
                ]),
            ]),
        ]),
        obj("Noun", rect((0, 150), (190, 190), (0.5, 0)), [image("Icon_Wheel.png", [1, 1, 1, 0.85])],
            active=False),
        obj("SteerText", rect((0, 40), (500, 40), (0.5, 0)), [text("MenuForm.SteerText", 28, [1, 1, 1, 0.85])]),
    ])


def effects():
    slots = []
    for i, x in ((1, -150), (2, 0), (3, 150)):
        slots.append(obj("Texiao%d" % i, rect((x, 120), (200, 60)), [
            {"type": "CanvasGroup"},
            animator([state("GoldMove", "MenuGoldMove.anim"), state("DiamondMove", "MenuDiamondMove.anim")]),
        ], [
            obj("Coin", rect((-60, 0), (50, 50)), [image("Icon_Coin.png", WHITE)]),
            obj("Gem", rect((0, 0), (56, 56)), [image("Icon_Diamond.png", WHITE)], active=False),
            # The amount's drop shadow (the code copies the amount into it): gold alone is lost on the pale sky.
            obj("GoldmoveShadow%d" % i, rect((26, -3), (130, 56)), [text("", 40, GOLD_SHADE, "MiddleLeft")]),
            obj("GoldmoveText%d" % i, rect((24, 0), (130, 56)), [text("", 40, GOLD, "MiddleLeft")]),
        ], active=False))
    return obj("Effects", stretch(), [], slots + [
        obj("Perfect", rect((0, 250), (600, 140)), [
            {"type": "CanvasGroup"}, animator([state("Perfect", "MenuPerfect.anim")])], [
            obj("PerfectStarL", rect((-250, 0), (80, 80)), [image("Icon_Star.png", GOLD)]),
            obj("PerfectStarR", rect((250, 0), (80, 80)), [image("Icon_Star.png", GOLD)]),
            obj("PerfectShadow", rect((3, -5), (460, 110)), [text("MenuForm.PerfectText", 84, [0.55, 0.2, 0, 0.6])]),
            obj("PerfectText", rect((0, 0), (460, 110)), [text("MenuForm.PerfectText", 84, GOLD)]),
        ], active=False),
        obj("BoostText", rect((0, 140), (500, 90)), [
            {"type": "CanvasGroup"}, animator([state("BoostText", "MenuBoostText.anim")])], [
            obj("BoostShadow", rect((3, -4), (500, 90)), [text("MenuForm.BoostText", 64, [0.4, 0, 0.2, 0.6])]),
            obj("BoostLabel", rect((0, 0), (500, 90)), [text("MenuForm.BoostText", 64, [1, 0.5, 0.2, 1])]),
        ], active=False),
        obj("Juli", rect((0, 330), (360, 80)), [
            {"type": "CanvasGroup"}, animator([state("Juli", "MenuJuli.anim")])], [
            obj("JuliBack", stretch(), [pill([0.1, 0.55, 1.0, 0.9], 80)]),
            obj("JuliText", rect((0, 0), (340, 70)), [text("", 44, WHITE)]),
        ], active=False),
        obj("Shengli_2", rect((0, 330), (10, 10)), [particles([0.5, 0.8, 1, 1], burst=40, speed=(100, 220))]),
        obj("MoneySupParticleSystem", rect((140, -40), (10, 10), (0, 1)), [particles(GOLD, burst=30)]),
    ])


def road_sign():
    # At rest the board hangs below the distance, its bar and the fuel gauge (the top 370 units of the
    # screen stay clear), its post standing on the car; the clip drops it from a short way above, fading in.
    return obj("Lupai", rect((0, 76), (480, 420)), [
        {"type": "CanvasGroup"},
        animator([state("Lupai1", "MenuLupai1.anim"), state("Lupai2", "MenuLupai2.anim")]),
        {"type": "Quellar.UIHelper"},
    ], [
        obj("LupaiPost", rect((0, -68), (34, 136)), [pill([0.55, 0.58, 0.64, 1], 34)]),
        obj("LupaiBoard", rect((0, 70), (460, 220)), [image("UI_Sign.png", WHITE, sliced=24, ppu=1.0)], [
            obj("LupaiTitle", rect((0, 56), (420, 50)), [text("MenuForm.LupaiTitle", 34, [1, 1, 1, 0.9])]),
            obj("NpcPoint", rect((0, -20), (420, 80)), [text("", 50, GOLD)]),
            obj("NpcPoint2", rect((0, -20), (420, 80)), [text("", 56, WHITE)]),
            obj("LupaiStar", rect((190, 88), (80, 80)), [image("Icon_Star.png", GOLD)]),
        ]),
    ], active=False)


WIDGETS = [
    # Display (main form).
    "Money", "Zuanshinum", "FurthessText", "FurtheseS", "CurrentText", "CurrentS", "Progress2", "Max", "Point",
    "Huodong", "HuodongParticle", "HuoDongCiShu", "CarG", "ClaimG", "ChallengeG",
    "Texiao1", "Texiao2", "Texiao3", "GoldmoveText1", "GoldmoveText2", "GoldmoveText3",
    "Perfect", "Noun", "Disk", "Lupai", "OilUi2",
    # Used by the run.
    "BoostText", "Juli", "JuliText", "NpcPoint", "NpcPoint2", "Shengli_2", "MoneySupParticleSystem",
    # Upgrades.
    "StrengthAds", "StrengthG", "StrNeedGold", "StrengthText", "StrengthText2", "StrengthShengji", "StrengthBar",
    "StrengthLine",
    "SpeedAds", "SpeedG", "SpeNeedGold", "SpeedText", "SpeedText2", "SpeedShengji", "SpeedBar", "SpeedLine",
    "BounceAds", "BounceG", "BouNeedGold", "BounceText", "BounceText2", "BounceShengji", "BounceBar", "BounceLine",
    "TimeAds", "TimeG", "TimNeedGold", "TimeText", "TimeText2", "TimeShengji", "TimeBar", "TimeLine", "Lines",
    # The form's own: the start/steer area and the two screens.
    "RectButton", "ReadyUI", "RunUI", "StartTip", "SteerText",
]


def layout():
    root = obj("MenuForm", stretch(), [
        {"type": "Canvas", "sortingOrder": 0},
        {"type": "CanvasGroup"},
        animator([state("FormIn", "MenuFormIn.anim")], default="FormIn"),
    ], [
        # Behind every control: presses start the run on the ready screen and steer during it.
        obj("RectButton", stretch(), [image(None, [0, 0, 0, 0], raycast=True), {"type": "EventTrigger"}]),
        obj("TopShade", rect((0, 0), (720, 320), (0.5, 1), pivot=(0.5, 0.5)),
            [image("UI_Fade.png", [1, 1, 1, 0.75])], rotation=(0, 0, 180)),
        ready_ui(),
        run_ui(),
        obj("TopBar", rect((0, 0), (720, 120), (0.5, 1), pivot=(0.5, 1)), [], [
            counter("MoneyPanel", "Icon_Coin.png", "Money", (0, 0.5), 164, (0.5, 0.5)),
            counter("DiamondPanel", "Icon_Diamond.png", "Zuanshinum", (1, 0.5), -150, (0.5, 0.5)),
        ]),
        obj("FurthessText", rect((0, -132), (400, 34), (0.5, 1)), [
            text("", 28, WHITE), {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}]),
        progress_bar(),
        effects(),
        road_sign(),
    ])
    root["logic"] = "Quellar.MenuForm"
    root["gameObjects"] = WIDGETS
    return root


# --------------------------------------------------------------------------------------------- clips

def clip(name, length, tracks, events=()):
    c = {"name": name, "length": length, "loop": False, "tracks": tracks}
    if events:
        c["events"] = list(events)
    return c


def track(path, prop, keys, interpolation="smooth"):
    return {"path": path, "property": prop, "interpolation": interpolation, "keys": keys}


def pop_clip(name, hold, end):
    """Scale pop in, hold, fade out, then hide itself (its slot counts as free afterwards)."""
    return clip(name, end, [
        track("", "localScale", [[0, 0.2, 0.2, 1], [0.18, 1.25, 1.25, 1], [0.3, 1, 1, 1], [hold, 1, 1, 1],
                                 [end, 1.1, 1.1, 1]]),
        track("", "alpha", [[0, 0], [0.12, 1], [hold, 1], [end, 0]]),
        track("", "active", [[0, 1], [end, 0]]),
    ])


def sign_clip(name, record):
    return clip(name, 1.8, [
        track("", "localPosition", [[0, 0, 90, 0], [0.3, 0, -16, 0], [0.45, 0, 8, 0], [0.58, 0, 0, 0]]),
        track("", "localEuler", [[0, 0, 0, 6], [0.3, 0, 0, -3], [0.5, 0, 0, 1.5], [0.65, 0, 0, 0]]),
        track("", "alpha", [[0, 0], [0.2, 1]]),
        track("LupaiBoard/NpcPoint", "active", [[0, 1 if record else 0]]),
        track("LupaiBoard/NpcPoint2", "active", [[0, 0 if record else 1]]),
        track("LupaiBoard/LupaiStar", "active", [[0, 1 if record else 0]]),
        track("LupaiBoard/LupaiStar", "localEuler", [[0, 0, 0, 0], [1.8, 0, 0, -180]], "linear"),
    ], [{"time": 1.8, "function": "AnimationFrameEvnet", "argument": "Jieshu"}])


def clips():
    out = {}
    out["MenuFormIn.anim"] = clip("FormIn", 0.5, [
        track("", "alpha", [[0, 0], [0.35, 1]]),
        track("TopBar", "localPosition", [[0, 0, 140, 0], [0.4, 0, 0, 0]]),
        track("ReadyUI/StrengthCard", "localPosition", [[0, 0, -320, 0], [0.3, 0, -320, 0], [0.5, 0, 0, 0]]),
        track("ReadyUI/SpeedCard", "localPosition", [[0, 0, -320, 0], [0.25, 0, -320, 0], [0.45, 0, 0, 0]]),
        track("ReadyUI/BounceCard", "localPosition", [[0, 0, -320, 0], [0.2, 0, -320, 0], [0.4, 0, 0, 0]]),
        track("ReadyUI/TimeCard", "localPosition", [[0, 0, -320, 0], [0.15, 0, -320, 0], [0.35, 0, 0, 0]]),
    ])
    out["MenuNotGold.anim"] = clip("NotGold", 0.4, [
        track("", "localPosition", [[0, 0, 0, 0], [0.05, -12, 0, 0], [0.1, 12, 0, 0], [0.15, -9, 0, 0],
                                    [0.2, 9, 0, 0], [0.27, -4, 0, 0], [0.34, 4, 0, 0], [0.4, 0, 0, 0]], "linear"),
        track("", "color", [[0, 1, 1, 1, 1], [0.08, 1, 0.55, 0.55, 1], [0.4, 1, 1, 1, 1]]),
    ])
    out["MenuPerfect.anim"] = pop_clip("Perfect", 1.3, 1.7)
    out["MenuBoostText.anim"] = pop_clip("BoostText", 1.0, 1.4)
    out["MenuJuli.anim"] = pop_clip("Juli", 1.2, 1.6)
    out["MenuGoldMove.anim"] = clip("GoldMove", 1.0, [
        track("", "localPosition", [[0, 0, 0, 0], [1.0, 0, 150, 0]]),
        track("", "localScale", [[0, 0.6, 0.6, 1], [0.15, 1.15, 1.15, 1], [0.3, 1, 1, 1]]),
        track("", "alpha", [[0, 0], [0.1, 1], [0.65, 1], [1.0, 0]]),
        track("Coin", "active", [[0, 1]]),
        track("Gem", "active", [[0, 0]]),
        track("", "active", [[0, 1], [1.0, 0]]),
    ])
    out["MenuDiamondMove.anim"] = clip("DiamondMove", 1.0, [
        track("", "localPosition", [[0, 0, 0, 0], [1.0, 0, 150, 0]]),
        track("", "localScale", [[0, 0.6, 0.6, 1], [0.15, 1.3, 1.3, 1], [0.3, 1.1, 1.1, 1]]),
        track("", "alpha", [[0, 0], [0.1, 1], [0.65, 1], [1.0, 0]]),
        track("Coin", "active", [[0, 0]]),
        track("Gem", "active", [[0, 1]]),
        track("", "active", [[0, 1], [1.0, 0]]),
    ])
    for i in (1, 2, 3):
        # The diamond effect carries no amount.
        for part in ("GoldmoveText%d" % i, "GoldmoveShadow%d" % i):
            out["MenuDiamondMove.anim"]["tracks"].append(track(part, "active", [[0, 0]]))
            out["MenuGoldMove.anim"]["tracks"].append(track(part, "active", [[0, 1]]))
    out["MenuLupai1.anim"] = sign_clip("Lupai1", True)
    out["MenuLupai2.anim"] = sign_clip("Lupai2", False)
    return out


# --------------------------------------------------------------------------------------------- main

def dump(doc):
    return dumps(doc, __file__)


def files():
    out = {os.path.join("UI", "UIForms", "MenuForm.object"): dump({"object": layout()})}
    for name, c in clips().items():
        out[os.path.join("Animations", name)] = dump(c)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    stale = []
    for rel, data in sorted(files().items()):
        path = os.path.join(GAME_MAIN, rel)
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if old == data:
            continue
        if args.check:
            stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(data)
    if stale:
        print("out of date: " + ", ".join(stale))
        print("edited by hand or stale: change tools/ui/gen_menu_form.py (not the files) and run: python3 tools/ui/gen_menu_form.py")
        sys.exit(1)


if __name__ == "__main__":
    main()
