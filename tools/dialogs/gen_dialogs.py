#!/usr/bin/env python3
"""Writes the layouts of the garage and the dialogs (content/Assets/GameMain/UI/UIForms/<AssetName>.object)
and their animation clips (content/Assets/GameMain/Animations/<FormName>_<State>.anim). Portrait 720 x 1280
reference canvas. Every text is a localization key (tools/content/strings.tsv); the widget tables list
the names the forms' code looks up.

    python3 tools/dialogs/gen_dialogs.py [--check]
"""
import argparse
import json
import os
import sys

from layout_kit import (ANIMS, CONTENT, GAME, SHOWROOM_LAYER, WHITE, animator, button, clip, event, form_in_out,
                        image, label, node, particles, rect, rgba, state, text, track, widget_names, write_json)

FORMS = GAME + "/UI/UIForms/"
GOLD = rgba("#ffd34d")
AMBER = rgba("#b45309")  # money amounts on the cream card (the pale gold does not read there)
DARK = rgba("#3a2a1a")
BROWN = rgba("#7a4a1c")
INK = rgba("#2b2f66")
SHADE = [0, 0, 0, 0.62]
PAINTS = [rgba("#e62b03"), rgba("#1d48eb"), rgba("#f2df04"), rgba("#10b658"), rgba("#f0eff5")]
LEVELS = ["Rookie", "Pro", "Elite", "Master", "Legend"]

OUT = {}


def clip_file(form, name, doc):
    write_json(ANIMS + form + "_" + name + ".anim", doc, OUT)
    return form + "_" + name + ".anim"


def root(form, children, widgets, states, default=None, sorting=0):
    comps = [rect(stretch=True), {"type": "Canvas", "sortingOrder": sorting, "overrideSorting": True},
             {"type": "CanvasGroup"}, {"type": "Quellar.UIHelper"}]
    if states:
        comps.append(animator(states, default))
    tree = node(form, comps, children)
    tree["logic"] = "Quellar." + form
    tree["gameObjects"] = widget_names(tree, widgets)
    write_json(FORMS + form + ".object", {"object": tree}, OUT)


def mask(name="Mask", alpha=0.62):
    return node(name, [rect(stretch=True), image(color=[0, 0, 0, alpha], raycast=True)])


def card(size, pos=(0, 0)):
    return [rect(pos, size), image("Dialogs/Card.png", border=40, raycast=True)]


def header(form, key, y, width=520):
    return node("Header", [rect((0, y), (width, 96)), image("Dialogs/Header.png", border=(28, 28, 28, 28))], [
        label("Title", key, (0, 4), (width - 40, 80), 40, WHITE, form=form)])


def close_button(x, y):
    return node("CloseButton", [rect((x, y), (84, 84)), image("Dialogs/Close.png", raycast=True),
                                button("Close")])


def big_button(name, spr, pos, size, method, children, argument=None, interactable=True):
    return node(name, [rect(pos, size), image(spr, border=(28, 28, 28, 28), raycast=True),
                       button(method, argument, interactable)], children)


def icon(name, spr, pos, size, color=WHITE, active=True):
    return node(name, [rect(pos, size), image(spr, color, preserve=True)], active=active)


def spin_clip(form, name, seconds=12.0, path=""):
    return clip_file(form, name, clip(name, seconds, [
        track(path, "localEuler", [(0, 0, 0, 0), (seconds / 2, 0, 0, -180), (seconds, 0, 0, -360)], "linear")],
        loop=True))


def pulse_clip(form, name, path="", amount=1.08, seconds=0.9):
    return clip_file(form, name, clip(name, seconds, [
        track(path, "localScale", [(0, 1, 1, 1), (seconds / 2, amount, amount, 1), (seconds, 1, 1, 1)])], loop=True))


def rays(name, pos, size, form):
    return node(name, [rect(pos, size), image("Dialogs/Rays.png", [1, 1, 1, 0.85]),
                       animator([state("Spin", spin_clip(form, name + "Spin"), loop=True)], "Spin")])


def dialog_in_out(form):
    fin, fout = form_in_out()
    return [state("FormIn", clip_file(form, "FormIn", fin)), state("FormOut", clip_file(form, "FormOut", fout))]


# ----------------------------------------------------------------------------------------------- reward

def get_money():
    f = "GetMoneyDialogFrom"
    fin, fout = form_in_out()

    def with_title(c, well):
        c = json.loads(json.dumps(c))
        c["tracks"].append(track("Panel/WellTitle", "active", [(0, 1 if well else 0)], "step"))
        c["tracks"].append(track("Panel/OfflineTitle", "active", [(0, 0 if well else 1)], "step"))
        return c
    well = with_title(fin, True)
    well["name"] = "Well"
    offline = with_title(fin, False)
    offline["name"] = "Offline"
    out_a = json.loads(json.dumps(fout))
    out_a["name"] = "WellOut"
    out_b = json.loads(json.dumps(fout))
    out_b["name"] = "OfflineOut"
    states = [state("Well", clip_file(f, "Well", well)), state("Offline", clip_file(f, "Offline", offline)),
              state("WellOut", clip_file(f, "WellOut", out_a)), state("OfflineOut", clip_file(f, "OfflineOut", out_b)),
              state("FormOut", clip_file(f, "FormOut", fout))]
    x3 = clip_file(f, "X3", clip("X3", 0.8, [
        track("", "localScale", [(0, 1, 1, 1), (0.4, 1.18, 1.18, 1), (0.8, 1, 1, 1)]),
        track("", "localEuler", [(0, 0, 0, -8), (0.4, 0, 0, 8), (0.8, 0, 0, -8)])], loop=True))
    panel = node("Panel", card((620, 780), (0, 30)), [
        # A run's reward says whether the run set a new record.
        node("WellTitle", [rect((0, 372), (540, 96)), image("Dialogs/Header.png", border=28)], [
            label("RunTitle", "GetMoneyDialogFrom.Title", (0, 4), (500, 80), 42, form=f),
            label("RecordTitle", "GetMoneyDialogFrom.RecordTitle", (0, 4), (500, 80), 42, form=f, active=False)]),
        node("OfflineTitle", [rect((0, 372), (540, 96)), image("Dialogs/Header.png", border=28)], [
            label("Title", "GetMoneyDialogFrom.OfflineTitle", (0, 4), (500, 80), 38, form=f)], active=False),
        rays("Rays", (0, 130), (460, 460), f),
        icon("Coin", "Icon_Coin.png", (0, 150), (190, 190)),
        label("GetMoney", "GetMoneyDialogFrom.GetMoney", (0, -20), (560, 100), 76, AMBER, form=f),
        node("Firex3", [rect((200, 230), (150, 100)), image("Dialogs/X3.png"),
                        animator([state("X3", x3, loop=True)])], [
            label("X3Text", "GetMoneyDialogFrom.X3", (0, 4), (140, 90), 50, WHITE, form=f)], active=False),
        big_button("Ads", "Dialogs/ButtonPurple.png", (0, -150), (480, 112), "OnDoubleButtonClick", [
            icon("VideoIcon", "Icon_Video.png", (-180, 4), (76, 58)),
            label("DoubleText", "GetMoneyDialogFrom.DoubleText", (34, 4), (360, 90), 40, form=f)]),
        big_button("Collect", "Other/BuyGreen.png", (0, -280), (400, 96), "OnSuerButtonClick", [
            label("CollectText", "GetMoneyDialogFrom.CollectText", (0, 4), (360, 80), 36, form=f)]),
        particles("UIGold", [GOLD, rgba("#ff9a1f")], 50),
    ])
    widgets = ["GetMoney", "CollectText", "DoubleText", "Firex3", "Ads", "Collect", "UIGold", "RunTitle", "RecordTitle"]
    root(f, [mask(), panel], widgets, states)


# ----------------------------------------------------------------------------------------------- daily login

def day_login():
    f = "DayLoginDialogFrom"
    base = dialog_in_out(f)
    day_states = []
    for d in range(1, 6):
        tracks = []
        for k in range(1, 6):
            tracks.append(track("Panel/Days/Day%d/Done" % k, "active", [(0, 1 if k < d else 0)], "step"))
            tracks.append(track("Panel/Days/Day%d/Glow" % k, "active", [(0, 1 if k == d else 0)], "step"))
        tracks.append(track("Panel/Days/Day%d" % d, "localScale",
                            [(0, 1, 1, 1), (0.5, 1.08, 1.08, 1), (1.0, 1, 1, 1)]))
        day_states.append(state("Day%d" % d, clip_file(f, "Day%d" % d, clip("Day%d" % d, 1.0, tracks, loop=True)),
                                loop=True))
    cars = {2: "CarMod1", 4: "CarMod2", 5: "CarMod3"}
    gifts = {1: ("Icon_Diamond.png", None), 3: ("Icon_Diamond.png", None)}
    places = {1: (-205, 150), 2: (0, 150), 3: (205, 150), 4: (-105, -110), 5: (105, -110)}
    days = []
    for d in range(1, 6):
        size = (190, 240)
        # Today's highlight: a gold frame drawn over the slot's edge (under the slot it hardly showed).
        kids = [node("Bg", [rect(stretch=True), image("Dialogs/Slot.png", border=24)]),
                node("Glow", [rect((0, 0), (size[0] + 16, size[1] + 16)), image("Dialogs/Frame.png", border=40)],
                     active=False),
                label("DayText", "%s.Day%d" % (f, d), (0, 90), (180, 44), 28, BROWN, form=f)]
        if d in cars:
            tint = GOLD if d == 5 else PAINTS[0]
            kids.append(icon(cars[d], "Icon_Car.png", (0, 4), (130, 110), tint))
        else:
            kids.append(icon("Gift", gifts[d][0], (0, 4), (110, 110)))
        kids.append(label("GiftText", "%s.Gift%dText" % (f, d), (0, -82), (180, 44), 30, DARK, form=f))
        kids.append(node("Done", [rect(stretch=True), image("Dialogs/Slot.png", [0.2, 0.2, 0.2, 0.45], border=24)], [
            icon("Check", "Dialogs/Check.png", (0, 0), (96, 96), rgba("#39d353"))], active=False))
        kids.append(particles("qiandao%d" % d, [GOLD, rgba("#ff6b9a")], 40))
        days.append(node("Day%d" % d, [rect(places[d], size)], kids))
    panel = node("Panel", card((660, 860), (0, 20)), [
        header(f, "DayLoginDialogFrom.Title", 410, 520),
        node("Days", [rect((0, 20), (640, 560))], days),
        big_button("Confirm", "Other/BuyGreen.png", (0, -330), (380, 104), "OnSuerButtonClick", [
            label("SuerText", "DayLoginDialogFrom.SuerText", (0, 4), (340, 80), 40, form=f)]),
    ])
    widgets = ["CarMod1", "CarMod2", "CarMod3"] + ["qiandao%d" % d for d in range(1, 6)]
    root(f, [mask(), panel], widgets, base + day_states)


# ----------------------------------------------------------------------------------------------- tasks

# A filled image crops its sprite (it is not sliced): each bar's fill sprite has the bar's proportions
# (make_dialog_sprites.py draws them at these sizes), so a full bar keeps its round ends.
TASK_BAR = (412, 26)
STAT_BAR = (352, 20)


def challenge():
    f = "ChallengeDialogFrom"
    rows = []
    for i in range(1, 4):
        y = 230 - (i - 1) * 240
        rows.append(node("TaskRow%d" % i, [rect((0, y), (600, 220)), image("Dialogs/Slot.png", border=24)], [
            label("Task%dText" % i, "%s.Task%dText" % (f, i), (-70, 62), (420, 70), 32, DARK, "MiddleLeft", form=f),
            icon("DiamondIcon", "Icon_Diamond.png", (-250, 0), (44, 44)),
            label("Diamond%dText" % i, "%s.Diamond%dText" % (f, i), (-175, 0), (100, 44), 30, INK, "MiddleLeft",
                  form=f),
            icon("GoldIcon", "Icon_Coin.png", (-90, 0), (44, 44)),
            label("Gold%dText" % i, "%s.Gold%dText" % (f, i), (0, 0), (140, 44), 30, BROWN, "MiddleLeft", form=f),
            node("BarBg", [rect((-70, -62), (420, 34)), image("Dialogs/Bar.png", rgba("#d9bf94"), border=12)], [
                node("TaskJinDuTiao%d%d" % (i, i), [rect((0, 0), TASK_BAR),
                                                    image("Dialogs/TaskBarFill.png", rgba("#4cd964"),
                                                          fill="Horizontal")]),
                label("JinDuTiao%dText" % i, "%s.JinDuTiao%dText" % (f, i), (0, 0), (400, 34), 24, WHITE,
                      form=f)]),
            big_button("ReceiveButton%d" % i, "Other/BuyGreen.png", (212, -20), (150, 96), "OnReceiveButtonClick", [
                label("Receive%d" % i, "%s.Receive%d" % (f, i), (0, 4), (140, 70), 30, form=f)], argument=i),
            particles("huodeche%d" % i, [GOLD, rgba("#4cd964")], 36),
        ]))
    panel = node("Panel", card((660, 960), (0, 0)), [
        header(f, "ChallengeDialogFrom.Title", 460, 520),
        close_button(300, 440),
        node("Tasks", [rect((0, 10), (620, 760))], rows),
        label("ResetText", "ChallengeDialogFrom.ResetText", (0, -420), (600, 50), 28, BROWN, form=f),
        particles("UIDiamond", [rgba("#6fe3ff"), rgba("#2f7cf0")], 50),
    ])
    widgets = []
    for i in range(1, 4):
        widgets += ["Task%dText" % i, "Diamond%dText" % i, "Gold%dText" % i, "JinDuTiao%dText" % i,
                    "TaskJinDuTiao%d%d" % (i, i), "ReceiveButton%d" % i, "Receive%d" % i, "huodeche%d" % i]
    widgets.append("UIDiamond")
    root(f, [mask(), panel], widgets, dialog_in_out(f))


# ----------------------------------------------------------------------------------------------- shop

def shop():
    f = "ShopDialogFrom"
    claim_mark = pulse_clip(f, "ClaimGPulse", amount=1.2, seconds=0.8)
    panel = node("Panel", card((620, 800), (0, 20)), [
        header(f, "ShopDialogFrom.Title", 380, 500),
        close_button(280, 360),
        rays("Rays", (0, 140), (460, 460), f),
        icon("DiamondPile", "Icon_Diamond.png", (0, 150), (200, 200)),
        label("Amount", "ShopDialogFrom.Amount", (120, 60), (200, 80), 56, rgba("#2f7cf0"), form=f),
        label("GiftText", "ShopDialogFrom.GiftText", (0, -40), (560, 80), 32, DARK, form=f),
        label("FreeGiftText", "ShopDialogFrom.FreeGiftText", (0, -112), (560, 50), 28, BROWN, form=f),
        label("GiftTime", "ShopDialogFrom.GiftTime", (0, -168), (400, 70), 54, INK, form=f),
        big_button("Claim", "Other/BuyGreen.png", (0, -290), (400, 110), "OnFreeButtonClick", [
            icon("ClaimIcon", "Icon_Diamond.png", (-130, 4), (60, 60)),
            label("ClaimText", "ShopDialogFrom.ClaimText", (30, 4), (280, 80), 40, form=f),
            label("ClaimWaitText", "ShopDialogFrom.ClaimWaitText", (30, 4), (280, 80), 32, form=f, active=False),
            node("ClaimG", [rect((180, 44), (56, 56)), image("Dialogs/Mark.png"),
                            animator([state("Pulse", claim_mark, loop=True)], "Pulse")])]),
        particles("UIDiamond", [rgba("#6fe3ff"), rgba("#2f7cf0")], 60),
    ])
    widgets = ["GiftTime", "FreeGiftText", "Claim", "ClaimText", "ClaimWaitText", "ClaimG", "UIDiamond"]
    root(f, [mask(), panel], widgets, dialog_in_out(f))


# ----------------------------------------------------------------------------------------------- unlock

def showroom_camera(name, depth, background, solid=True):
    cam = {"type": "Camera", "fieldOfView": 30, "near": 1, "far": 80, "depth": depth,
           "clearFlags": "SolidColor" if solid else "Depth", "backgroundColor": background,
           "cullingMask": [SHOWROOM_LAYER]}
    light = node("ShowroomLight", [{"type": "Light", "lightType": "Directional", "color": [1, 0.97, 0.92, 1],
                                    "intensity": 1.15}], rotation=(40, -30, 0))
    return node(name, [cam], [light], position=(0, -20000, 0), rotation=(10, 0, 0))


def unlock():
    f = "UnlockCarDialogFrom"
    spin = clip_file(f, "CarSpin", clip("Spin", 8.0, [
        track("", "localEuler", [(0, 230, 0, 135), (4, 230, 180, 135), (8, 230, 360, 135)], "linear")], loop=True))
    # The model shows through the window in the middle; the rest of the screen is shaded.
    # The window stays clear of the main form's side buttons, title and evening banner, which would
    # show through it over the model.
    top, bottom, half_w = 200, -100, 212
    shade = [0, 0, 0, 0.78]
    masks = [
        node("MaskTop", [rect((0, top), (0, -top), (0, 0.5), (1, 1), (0.5, 0)), image(color=shade, raycast=True)]),
        node("MaskBottom", [rect((0, bottom), (0, bottom), (0, 0), (1, 0.5), (0.5, 1)),
                            image(color=shade, raycast=True)]),
        node("MaskLeft", [rect((-half_w, (top + bottom) / 2), (-half_w, top - bottom), (0, 0.5), (0.5, 0.5), (1, 0.5)),
                          image(color=shade, raycast=True)]),
        node("MaskRight", [rect((half_w, (top + bottom) / 2), (-half_w, top - bottom), (0.5, 0.5), (1, 0.5), (0, 0.5)),
                           image(color=shade, raycast=True)]),
    ]
    # The showroom camera clears only depth, so the dialog fades in and out over the game's picture; the
    # window's own ground is a quad far behind the car that covers the window and fades with the form.
    # (The garage keeps its solid clear: it turns the world's camera off and fills the screen.)
    backdrop = node("Backdrop", [
        {"type": "Quellar.UIModelAnchor", "camera": "UnlockCamera", "distance": 70, "fit": True, "fade": True},
        {"type": "MeshRenderer", "mesh": {"primitive": "quad"}, "castShadows": False,
         "material": {"shader": "Unlit/Transparent", "color": rgba("#1b1f4a"), "_TwoSided": 1}}],
        layer=SHOWROOM_LAYER)
    panel = node("Panel", [rect((0, 0), (720, 1280))], [
        node("Window", [rect((0, (top + bottom) / 2), (2 * half_w + 24, top - bottom + 24)),
                        image("Dialogs/Frame.png", border=40)], [backdrop]),
        node("Stage", [rect((0, (top + bottom) / 2 - 10), (2 * half_w, top - bottom))], [
            icon("Floor", "Dialogs/Stage.png", (0, -92), (380, 100), [1, 0.85, 0.45, 0.9]),
            # The car grows in with the dialog's fade: drawn whole, it would stand out of a window
            # that is still nearly transparent.
            node("CarMod", [{"type": "Quellar.UIModelAnchor", "camera": "UnlockCamera", "distance": 31,
                             "offset": [0, -10], "scaleIn": True}, animator([state("Spin", spin, loop=True)], "Spin")],
                 layer=SHOWROOM_LAYER, rotation=(230, 0, 135))]),
        node("Header", [rect((0, 420), (560, 110)), image("Dialogs/Header.png", border=28)], [
            label("Title", "UnlockCarDialogFrom.Title", (0, 4), (520, 90), 42, form=f)]),
        node("NameCard", [rect((0, -220), (560, 130)), image("Dialogs/Card.png", border=40)], [
            label("CarUnlockName", "UnlockCarDialogFrom.CarUnlockName", (0, 0), (520, 100), 50, INK, form=f)]),
        big_button("Confirm", "Other/BuyGreen.png", (0, -390), (420, 112), "OnSuerButtonClick", [
            label("SuerText", "UnlockCarDialogFrom.SuerText", (0, 4), (380, 86), 42, form=f)]),
    ])
    camera = showroom_camera("UnlockCamera", 50, rgba("#1b1f4a"), solid=False)
    root(f, [camera] + masks + [panel], ["CarUnlockName", "CarMod"], dialog_in_out(f))


# ----------------------------------------------------------------------------------------------- guide

# Where the guides point: the main form's start area, the Force upgrade, the reward dialog's video button.
START_AREA = (0, -60)
FORCE_BUTTON = (-255, -480)
FORCE_SIZE = (172, 250)
ADS_BUTTON = (0, -120)
ADS_SIZE = (480, 112)


def hole_masks(centre, size, alpha=0.6, blocking=True):
    """Four shades around a rectangle (canvas units from the screen centre). Non-blocking shades only
    dim: touches go through them to what lies below."""
    cx, cy = centre
    w, h = size
    top, bottom, left, right = cy + h / 2, cy - h / 2, cx - w / 2, cx + w / 2
    shade = [0, 0, 0, alpha]
    return [
        node("MaskTop", [rect((0, top), (0, -top), (0, 0.5), (1, 1), (0.5, 0)), image(color=shade, raycast=blocking)]),
        node("MaskBottom", [rect((0, bottom), (0, bottom), (0, 0), (1, 0.5), (0.5, 1)),
                            image(color=shade, raycast=blocking)]),
        node("MaskLeft", [rect((left, cy), (left, h), (0, 0.5), (0.5, 0.5), (1, 0.5)),
                          image(color=shade, raycast=blocking)]),
        node("MaskRight", [rect((right, cy), (-right, h), (0.5, 0.5), (1, 0.5), (0, 0.5)),
                           image(color=shade, raycast=blocking)]),
        node("Ring", [rect(centre, (w + 24, h + 24)), image("Dialogs/Frame.png", border=40)]),
    ]


def bubble(f, key, pos, width=560, height=130, font=32, anchor=(0.5, 0.5), pivot=None):
    return node("Bubble", [rect(pos, (width, height), anchor, pivot=pivot), image("Dialogs/Card.png", border=40)], [
        label("Text", key, (0, 0), (width - 50, height - 20), font, DARK, form=f)])


def guide():
    f = "GuideDialogFrom"
    panels = ["Guide1", "Guide2", "Guide3", "Guide4"]
    states = []
    for i, p in enumerate(panels, start=1):
        tracks = [track(q, "active", [(0, 1 if q == p else 0)], "step") for q in panels]
        if i == 2:  # a finger dragging left and right
            tracks.append(track(p + "/Hand", "anchoredPosition", [(0, -160, -360), (0.8, 160, -360), (1.6, -160, -360)]))
        else:
            tracks.append(track(p + "/Hand", "localScale", [(0, 1, 1, 1), (0.4, 0.82, 0.82, 1), (0.8, 1, 1, 1)]))
        states.append(state("Guide%d" % i, clip_file(f, "Guide%d" % i, clip("Guide%d" % i, 1.6 if i == 2 else 0.8,
                                                                            tracks, loop=True)), loop=True))
    fout = form_in_out()[1]
    fout["tracks"] = fout["tracks"][:1]
    states.append(state("FormOut", clip_file(f, "FormOut", fout)))
    passthrough = {"type": "CanvasGroup", "blocksRaycasts": False}
    g1 = node("Guide1", [rect(stretch=True), passthrough], [
        # Hung from the top just under the main form's title (which ends 345 below the top), above the
        # side buttons: the title stays whole and the arrow's lower half shows below.
        bubble(f, "GuideDialogFrom.Guide1Text", (0, -353), height=104, font=28, anchor=(0.5, 1), pivot=(0.5, 1)),
        node("Hand", [rect((START_AREA[0] + 40, START_AREA[1] - 40), (150, 150), pivot=(0.3, 0.9)),
                      image("Dialogs/Hand.png")])], active=False)
    g2 = node("Guide2", [rect(stretch=True), passthrough], [
        # Below the car, above the dragging hand: the landing's BOOST! and PERFECT banners stay clear.
        bubble(f, "GuideDialogFrom.Guide2Text", (0, -160)),
        node("Hand", [rect((-160, -360), (150, 150), pivot=(0.3, 0.9)), image("Dialogs/Hand.png")])], active=False)
    g3 = node("Guide3", [rect(stretch=True)], hole_masks(FORCE_BUTTON, FORCE_SIZE) + [
        bubble(f, "GuideDialogFrom.Guide3Text", (0, -180)),
        node("UpButton", [rect(FORCE_BUTTON, FORCE_SIZE), image(color=[1, 1, 1, 0], raycast=True), button("OnUpGuide")]),
        node("Hand", [rect((FORCE_BUTTON[0] + 60, FORCE_BUTTON[1] - 40), (150, 150), pivot=(0.3, 0.9)),
                      image("Dialogs/Hand.png")])], active=False)
    # The double-reward step points at the video button but leaves the collect button usable: nobody is
    # made to watch a video.
    g4 = node("Guide4", [rect(stretch=True)], hole_masks(ADS_BUTTON, ADS_SIZE, blocking=False) + [
        bubble(f, "GuideDialogFrom.GuideDoubleText", (0, 150)),
        node("AdButton", [rect(ADS_BUTTON, ADS_SIZE), image(color=[1, 1, 1, 0], raycast=True),
                          button("OnDoubleAdGuide")]),
        node("Hand", [rect((ADS_BUTTON[0] + 150, ADS_BUTTON[1] - 40), (150, 150), pivot=(0.3, 0.9)),
                      image("Dialogs/Hand.png")])], active=False)
    root(f, [g1, g2, g3, g4], [], states)


# ----------------------------------------------------------------------------------------------- settings

def setting():
    f = "SettingForm"
    share_in = clip_file(f, "Share", clip("Share", 0.4, [
        track("", "localScale", [(0, 0.4, 0.4, 1), (0.25, 1.15, 1.15, 1), (0.4, 1, 1, 1)])]))
    switch = node("SoundToggle", [rect((170, 150), (150, 70)), image("UI_Pill.png", rgba("#4cd964"), border=16,
                                                                     raycast=True),
                                  {"type": "Toggle", "isOn": False, "graphic": "Muted",
                                   "onValueChanged": [{"method": "OnMusicMuteChanged"}]}], [
        node("Knob", [rect((40, 0), (58, 58)), image("UI_Circle.png")]),
        node("Muted", [rect(stretch=True), image("UI_Pill.png", rgba("#a0a4ae"), border=16)], [
            node("KnobOff", [rect((-40, 0), (58, 58)), image("UI_Circle.png")])], active=False)])
    # The ghost's switch reads the other way round: on (green, knob right) shows the ghost.
    ghost_switch = node("GhostToggle", [rect((170, 20), (150, 70)), image("UI_Pill.png", rgba("#a0a4ae"), border=16,
                                                                          raycast=True),
                                        {"type": "Toggle", "isOn": True, "graphic": "GhostShown",
                                         "onValueChanged": [{"method": "OnGhostChanged"}]}], [
        node("GhostKnobOff", [rect((-40, 0), (58, 58)), image("UI_Circle.png")]),
        node("GhostShown", [rect(stretch=True), image("UI_Pill.png", rgba("#4cd964"), border=16)], [
            node("GhostKnob", [rect((40, 0), (58, 58)), image("UI_Circle.png")])])])
    panel = node("Panel", card((600, 700), (0, 20)), [
        header(f, "SettingForm.Title", 330, 480),
        close_button(270, 310),
        node("SoundRow", [rect((0, 150), (520, 120)), image("Dialogs/Slot.png", border=24)]),
        icon("Speaker", "Dialogs/Speaker.png", (-200, 150), (80, 80), INK),
        node("SoundOn", [rect((-200, 150), (70, 70))], [
            icon("MuteMark", "Dialogs/Mute.png", (0, 0), (70, 70))], active=False),
        label("SoundText", "SettingForm.SoundText", (-40, 150), (220, 60), 36, DARK, "MiddleLeft", form=f),
        switch,
        node("GhostRow", [rect((0, 20), (520, 120)), image("Dialogs/Slot.png", border=24)]),
        icon("GhostIcon", "Icon_Car.png", (-200, 20), (80, 80), [0.55, 0.75, 1.0, 0.6]),
        label("GhostText", "SettingForm.GhostText", (-40, 20), (220, 60), 36, DARK, "MiddleLeft", form=f),
        ghost_switch,
        big_button("ShareButton", "Dialogs/ButtonBlue.png", (0, -110), (440, 110), "OnShare", [
            icon("ShareIcon", "Dialogs/Share.png", (-150, 4), (64, 64)),
            label("ShareText", "SettingForm.ShareText", (30, 4), (300, 80), 40, form=f)]),
        label("ShareRewardText", "SettingForm.ShareRewardText", (0, -200), (540, 50), 28, BROWN, form=f),
        node("Share", [rect((0, -262), (420, 70)), image("UI_Pill.png", rgba("#39d353"), border=16),
                       animator([state("Share", share_in)])], [
            icon("Check", "Dialogs/Check.png", (-160, 0), (48, 48)),
            label("ShareDoneText", "SettingForm.ShareDoneText", (30, 0), (320, 60), 30, form=f)], active=False),
        particles("UIDiamond", [rgba("#6fe3ff"), rgba("#2f7cf0")], 60),
    ])
    root(f, [mask(), panel], ["SoundOn", "Share", "UIDiamond", "SoundToggle", "GhostToggle"], dialog_in_out(f))


# ----------------------------------------------------------------------------------------------- garage

def garage():
    f = "BuyForm"
    fin = clip("FormIn", 0.4, [
        track("", "alpha", [(0, 0), (0.2, 1)], "linear"),
        track("Bottom", "anchoredPosition", [(0, 0, -520), (0.35, 0, 0)]),
        track("Top", "anchoredPosition", [(0, 0, 200), (0.3, 0, 0)])])
    fout = clip("FormOut", 0.3, [track("", "alpha", [(0, 1), (0.25, 0)], "linear")])
    states = [state("FormIn", clip_file(f, "FormIn", fin)), state("FormOut", clip_file(f, "FormOut", fout))]
    # The rest rotation turned about the vertical (see tools/dialogs/gen_showroom_models.py).
    car_rotate = clip_file(f, "CarRotate", clip("CarRotate", 10.0, [
        track("", "localEuler", [(0, 230, 0, 135), (5, 230, 180, 135), (10, 230, 360, 135)], "linear")], loop=True))
    level_idle = clip_file(f, "LevelIdle", clip("LevelIdle", 0.1, [
        track("LevelText", "active", [(0, 1)], "step"), track("LevelText2", "active", [(0, 0)], "step"),
        track("LevelArrow", "active", [(0, 0)], "step"), track("Burst", "active", [(0, 0)], "step"),
        track("LevelUpTitle", "active", [(0, 0)], "step")]))
    level_in = clip_file(f, "LevelupIn", clip("LevelupIn", 3.2, [
        track("Burst", "active", [(0, 1), (2.6, 0)], "step"),
        track("LevelUpTitle", "active", [(0, 1), (2.6, 0)], "step"),
        track("LevelArrow", "active", [(0, 1), (2.2, 0)], "step"),
        track("LevelText2", "active", [(0, 1)], "step"),
        track("LevelText", "active", [(0, 1), (2.2, 0)], "step"),
        track("LevelText2", "anchoredPosition", [(0, -60, 0), (2.2, -60, 0), (2.6, -230, 0)]),
        track("", "localScale", [(0, 1, 1, 1), (0.25, 1.2, 1.2, 1), (0.5, 1, 1, 1), (1.0, 1, 1, 1),
                                 (1.2, 1.15, 1.15, 1), (1.45, 1, 1, 1)]),
        track("Burst", "localEuler", [(0, 0, 0, 0), (2.6, 0, 0, -120)], "linear")],
        events=[event(1.0, "AnimationFrameEvnet", "LevelUpNum")]))

    pages = []
    for p in range(1, 21):
        pages.append(node("Page%d" % p, [rect((0, 0), (720, 560))], [
            icon("Floor", "Dialogs/Stage.png", (0, -150), (540, 170), [0.55, 0.75, 1, 0.9]),
            # Grows in with the garage's fade, like the unlock dialog's car.
            node("CarMod", [{"type": "Quellar.UIModelAnchor", "camera": "GarageCamera", "distance": 25,
                             "offset": [0, -20], "scaleIn": True}, animator([state("CarRotate", car_rotate, loop=True)])],
                 layer=SHOWROOM_LAYER, rotation=(230, 0, 135)),
            node("Suo", [rect((0, -10), (300, 300))], [
                node("LockBg", [rect((0, 0), (150, 150)), image("UI_Circle.png", [0.08, 0.1, 0.2, 0.78])]),
                icon("LockIcon", "Icon_Lock.png", (0, 6), (90, 90), rgba("#ffd34d"))])]))
    view = node("PagePreviews", [rect((0, 150), (720, 560)),
                                 {"type": "PagedView", "content": "Content", "defaultPage": 1, "snapTime": 0.3,
                                  "onPageChanged": [{"method": "OnChangeCar"}]},
                                 image(color=[1, 1, 1, 0], raycast=True), {"type": "RectMask"}], [
        node("Content", [rect(stretch=True)], pages)])

    emblems = []
    for lv in LEVELS:
        emblems.append(node(lv, [rect((0, 0), (120, 120)), image("Dialogs/Emblem_%s.png" % lv, preserve=True)], [
            label("CarName" + lv, "BuyForm.CarName" + lv, (330, 10), (480, 70), 46, WHITE, "MiddleLeft", form=f)],
            active=lv == "Rookie"))
    banners = [node(lv + "UI", [rect((0, 0), (240, 54)), image("UI_Pill.png", c, border=16)], [
        label("Text", "BuyForm.%sUI" % lv, (0, 0), (220, 50), 30, WHITE, form=f)])
        for lv, c in zip(LEVELS, [rgba("#a8632e"), rgba("#7d8b9c"), rgba("#d99a12"), rgba("#7b3fe0"), rgba("#e0222f")])]

    toggles = []
    for q in range(1, 6):
        x = -248 + (q - 1) * 124
        toggles.append(node(str(q), [rect((x, 0), (104, 104)), image("Dialogs/Slot.png", border=24, raycast=True),
                                     {"type": "Toggle", "isOn": q == 1, "group": "Xuanze", "graphic": "On",
                                      "onValueChanged": [{"method": "OnToggleChange"}]}], [
            node("On", [rect((0, 0), (120, 120)), image("Dialogs/Frame.png", border=40)], active=q == 1),
            icon("Swatch", "Dialogs/Dot.png", (0, 0), (60, 60), PAINTS[q - 1]),
            node("SmallGanTanHao%d" % q, [rect((40, 40), (40, 40)), image("Dialogs/Mark.png")], active=False)]))

    def stat(name, bar, title_key, y, colour):
        return [label(name + "Title", title_key, (-250, y), (160, 40), 28, WHITE, "MiddleLeft", form=f),
                node(name + "BarBg", [rect((30, y), (360, 26)), image("Dialogs/Bar.png", [0, 0, 0, 0.35], border=12)], [
                    node(bar, [rect((0, 0), STAT_BAR), image("Dialogs/StatBarFill.png", colour, fill="Horizontal")])]),
                label(name, "BuyForm." + name, (250, y), (80, 40), 30, WHITE, form=f)]

    top = node("Top", [rect((0, 0), (720, 1280))], [
        node("TopBar", [rect((0, -60), (720, 120), (0.5, 1), (0.5, 1)), image("UI_Fade.png", [0.1, 0.12, 0.3, 1])]),
        node("Back", [rect((70, -62), (96, 96), (0, 1)), image("Dialogs/ButtonOrange.png", border=28, raycast=True),
                      button("OnSuerButtonClick")], [icon("Chevron", "Dialogs/Chevron.png", (-4, 3), (50, 50))]),
        label("Title", "BuyForm.Title", (0, -60), (300, 80), 46, WHITE, anchor=(0.5, 1), form=f),
        node("DiamondBox", [rect((-120, -62), (200, 64), (1, 1)), image("UI_Pill.png", [0, 0, 0, 0.45], border=16)], [
            icon("DiamondIcon", "Icon_Diamond.png", (-80, 0), (56, 56)),
            label("Zuanshinum", "BuyForm.Zuanshinum", (20, 0), (140, 56), 34, WHITE, form=f)]),
        # The burst rays spread around the new level behind the panel's backing, which keeps the level
        # figures on a dark ground; "Level up!" stands clear of the rays.
        node("LevelUp", [rect((0, -170), (660, 84), (0.5, 1)), {"type": "Quellar.UIHelper"},
                         animator([state("LevelIdle", level_idle), state("LevelupIn", level_in)], "LevelIdle")], [
            node("Burst", [rect((-60, 0), (180, 180)), image("Dialogs/Rays.png", [1, 0.9, 0.4, 0.8])], active=False),
            node("Backing", [rect(stretch=True), image("UI_Pill.png", [0.04, 0.05, 0.16, 0.9], border=16)]),
            label("LevelText", "BuyForm.LevelText", (-230, 0), (150, 60), 38, GOLD, form=f),
            icon("LevelArrow", "Icon_Arrow.png", (-145, 0), (44, 44), GOLD, active=False),
            label("LevelText2", "BuyForm.LevelText2", (-60, 0), (150, 60), 38, GOLD, form=f, active=False),
            label("LevelUpTitle", "BuyForm.LevelUpTitle", (200, -60), (240, 44), 30, GOLD, form=f, active=False),
            icon("EngineIcon", "Icon_Speed.png", (90, 0), (44, 44)),
            label("EngineSpeed", "BuyForm.EngineSpeed", (150, 0), (80, 50), 32, WHITE, form=f),
            icon("CurrencyIcon", "Icon_Coin.png", (220, 0), (44, 44)),
            label("Currency", "BuyForm.Currency", (280, 0), (80, 50), 32, WHITE, form=f),
            particles("Shengli_LevelUp", [GOLD, WHITE], 60, anchor_camera="GarageCamera", distance=14),
            particles("LevelUpCaiDai", [rgba("#ff5d7a"), rgba("#4cd9ff")], 70, anchor_camera="GarageCamera",
                      distance=14, gravity=1.2)]),
        node("HuiZhang", [rect((-250, -290), (120, 120), (0.5, 1))], emblems),
        node("LevelBanners", [rect((-170, -370), (240, 54), (0.5, 1))], banners),
    ])

    bottom = node("Bottom", [rect((0, 0), (720, 1280))], [
        node("Arrows", [rect((0, 150), (720, 100))], [
            node("Prev", [rect((-310, 0), (80, 110)), image("UI_Pill.png", [0, 0, 0, 0.35], border=16, raycast=True),
                          button("OnPrevPage")], [icon("Chevron", "Dialogs/Chevron.png", (0, 0), (44, 44))]),
            node("Next", [rect((310, 0), (80, 110)), image("UI_Pill.png", [0, 0, 0, 0.35], border=16, raycast=True),
                          button("OnNextPage")], [node("Chevron", [rect((0, 0), (44, 44)),
                                                                    image("Dialogs/Chevron.png", preserve=True)],
                                                       rotation=(0, 0, 180))])]),
        label("CarNum", "BuyForm.CarNum", (0, -140), (200, 44), 30, WHITE, form=f),
        node("Xuanze", [rect((0, -215), (640, 120)), {"type": "ToggleGroup", "allowSwitchOff": False}], toggles),
        node("Stats", [rect((0, -395), (680, 220)), image("Dialogs/Card.png", [0.12, 0.14, 0.32, 0.85], border=40)],
             stat("StrLevel", "Redjindutiao", "BuyForm.StrTitle", 70, rgba("#ff5a4d")) +
             stat("SpeLevel", "Greenjindutiao", "BuyForm.SpeTitle", 22, rgba("#4cd964")) +
             stat("BouLevel", "Bluejindutiao", "BuyForm.BouTitle", -26, rgba("#4cb4ff")) +
             [label("EwaiText", "BuyForm.EwaiText", (0, -78), (620, 56), 26, GOLD, form=f)]),
        node("Action", [rect((0, -572), (460, 112))], [
            big_button("Buy", "Other/BuyGreen.png", (0, 0), (420, 112), "OnBuyCar", [
                icon("DiamondIcon", "Icon_Diamond.png", (-140, 4), (60, 60)),
                label("BuyNum", "BuyForm.BuyNum", (-60, 4), (120, 70), 40, form=f),
                label("BuyText", "BuyForm.BuyText", (90, 4), (180, 70), 40, form=f)]),
            big_button("Shipin", "Dialogs/ButtonPurple.png", (0, 0), (420, 112), "OnPlayADClick", [
                icon("VideoIcon", "Icon_Video.png", (-140, 4), (70, 54)),
                label("ShipinText", "BuyForm.ShipinText", (40, 4), (280, 70), 36, form=f)]),
            big_button("Zhuangbei", "Dialogs/ButtonOrange.png", (0, 0), (420, 112), "OnUseCar", [
                label("ZhuangbeiText", "BuyForm.ZhuangbeiText", (0, 4), (360, 70), 42, form=f)]),
            node("Zhuangbeihou", [rect((0, 0), (420, 112)), image("Other/gray.png", border=28)], [
                icon("Check", "Dialogs/Check.png", (-110, 4), (54, 54), rgba("#39d353")),
                label("ZhuangbeihouText", "BuyForm.ZhuangbeihouText", (30, 4), (260, 70), 40, form=f)]),
            node("Weijiesuo", [rect((0, 0), (420, 112)), image("UI_Pill.png", [0.1, 0.1, 0.16, 0.85], border=16)], [
                icon("Lock", "Icon_Lock.png", (-160, 0), (56, 56), GOLD),
                label("WeijiesuoText", "BuyForm.WeijiesuoText", (30, 0), (320, 80), 32, WHITE, form=f)]),
            node("ShipinGanTanHao", [rect((196, 46), (52, 52)), image("Dialogs/Mark.png")], active=False),
            particles("huodeche", [GOLD, rgba("#ff5d7a")], 80, anchor_camera="GarageCamera", distance=16,
                      offset=(0, 560), gravity=1.0)]),
    ])
    camera = showroom_camera("GarageCamera", 20, rgba("#22285e"))
    widgets = (["PagePreviews", "Xuanze", "Zuanshinum", "CarNum", "BuyNum", "StrLevel", "SpeLevel", "BouLevel",
                "Redjindutiao", "Greenjindutiao", "Bluejindutiao", "EwaiText", "HuiZhang"] + LEVELS +
               ["CarName" + lv for lv in LEVELS] + [lv + "UI" for lv in LEVELS] +
               ["Buy", "Shipin", "Zhuangbei", "Zhuangbeihou", "Weijiesuo", "WeijiesuoText", "ShipinGanTanHao"] +
               ["SmallGanTanHao%d" % q for q in range(1, 6)] +
               ["huodeche", "LevelUp", "LevelText", "LevelText2", "EngineSpeed", "Currency", "Shengli_LevelUp",
                "LevelUpCaiDai"])
    root(f, [camera, view, top, bottom], widgets, states)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    for build in (get_money, day_login, challenge, shop, unlock, guide, setting, garage):
        build()
    stale = []
    for path, data in sorted(OUT.items()):
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if old == data:
            continue
        if args.check:
            stale.append(os.path.relpath(path, CONTENT))
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(data)
    if stale:
        print("out of date: " + ", ".join(stale))
        print("edited by hand or stale: change tools/dialogs/gen_dialogs.py (not the files) and run: python3 tools/dialogs/gen_dialogs.py")
        sys.exit(1)


if __name__ == "__main__":
    main()
