#!/usr/bin/env python3
"""Draws the sprites of the garage and the dialogs (cards, buttons, emblems, icons) with the shape and
PNG helpers of tools/ui/make_sprites.py, and writes them under content/Assets/GameMain/UI/UISprites/
(Dialogs/ and Other/). Standard library only; the output is byte-for-byte reproducible.

    python3 tools/dialogs/make_dialog_sprites.py            # write the sprites
    python3 tools/dialogs/make_dialog_sprites.py --check    # exit 1 if the committed files are out of date
"""
import argparse
import importlib.util
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "content", "Assets", "GameMain", "UI", "UISprites"))

_spec = importlib.util.spec_from_file_location("make_sprites", os.path.join(HERE, "..", "ui", "make_sprites.py"))
ms = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(ms)
circle, ring, round_rect, polygon, capsule = ms.circle, ms.ring, ms.round_rect, ms.polygon, ms.capsule
union, minus, rotated, star, paint, vgrad, radial = ms.union, ms.minus, ms.rotated, ms.star, ms.paint, ms.vgrad, ms.radial
WHITE = (1, 1, 1, 1)


def rgb(hexcode, a=1.0):
    hexcode = hexcode.lstrip("#")
    return tuple(int(hexcode[i:i + 2], 16) / 255.0 for i in (0, 2, 4)) + (a,)


def everywhere(x, y):
    return True


def button(top, bottom, edge):
    """A glossy pill button 128 x 64 (nine-slice border 28)."""
    return paint((128, 64), [
        (round_rect(0, 4, 128, 64, 26), edge),
        (round_rect(0, 0, 128, 58, 26), vgrad(top, bottom, 0, 58)),
        (round_rect(8, 4, 120, 24, 10), (1, 1, 1, 0.22)),
    ])


def shield(cx, cy, w, h):
    top = cy - h / 2
    return polygon([(cx - w / 2, top), (cx + w / 2, top), (cx + w / 2, top + h * 0.45), (cx, top + h),
                    (cx - w / 2, top + h * 0.45)])


def emblem(fill_top, fill_bottom, edge, stars):
    layers = [
        (shield(64, 64, 112, 120), edge),
        (shield(64, 62, 96, 104), vgrad(fill_top, fill_bottom, 10, 114)),
        (shield(64, 46, 80, 40), (1, 1, 1, 0.18)),
    ]
    # Stars in an arc.
    for i in range(stars):
        t = 0 if stars == 1 else (i / (stars - 1) - 0.5)
        x = 64 + t * (16 * (stars - 1))
        y = 60 + abs(t) * 12
        layers.append((star(x, y, 10 if stars > 3 else 12, 4.5), WHITE))
    return paint((128, 128), layers)


def sprites():
    s = {}
    # Cards and frames (nine-slice borders: 40 for the 128 px card, 28 for buttons).
    s["Dialogs/Card.png"] = paint((128, 128), [
        (round_rect(0, 0, 128, 128, 36), rgb("#2b2f66")),
        (round_rect(6, 6, 122, 122, 30), vgrad(rgb("#fffaf0"), rgb("#ffe9c4"), 6, 122)),
    ])
    s["Dialogs/Header.png"] = paint((128, 64), [
        (round_rect(0, 6, 128, 64, 24), rgb("#b8370f")),
        (round_rect(0, 0, 128, 58, 24), vgrad(rgb("#ff9a3d"), rgb("#ff5a1f"), 0, 58)),
        (round_rect(10, 4, 118, 22, 9), (1, 1, 1, 0.25)),
    ])
    s["Dialogs/Slot.png"] = paint((96, 96), [
        (round_rect(0, 0, 96, 96, 22), rgb("#e7c99a")),
        (round_rect(4, 4, 92, 92, 18), vgrad(rgb("#fff6e6"), rgb("#fbe3bd"), 4, 92)),
    ])
    s["Dialogs/Stage.png"] = paint((256, 128), [
        (lambda x, y: ((x - 128) / 128.0) ** 2 + ((y - 64) / 40.0) ** 2 <= 1.0,
         radial(128, 64, 128, (1, 1, 1, 0.55), (1, 1, 1, 0.0))),
        (lambda x, y: 0.86 <= ((x - 128) / 112.0) ** 2 + ((y - 64) / 34.0) ** 2 <= 1.0, (1, 1, 1, 0.75)),
    ])
    s["Dialogs/Rays.png"] = paint((256, 256), [
        (lambda x, y: (int((math.degrees(math.atan2(y - 128, x - 128)) + 360) / 15) % 2 == 0) and
         math.hypot(x - 128, y - 128) < 128, radial(128, 128, 128, (1, 0.95, 0.6, 0.75), (1, 0.9, 0.4, 0.0))),
    ])
    s["Dialogs/Bar.png"] = paint((64, 24), [(round_rect(0, 0, 64, 24, 12), WHITE)])
    # Fill sprites at the size of their bars (gen_dialogs.py TASK_BAR, STAT_BAR): a filled image is
    # cropped, not sliced, so a small pill stretched along a long bar would taper to points.
    for name, (w, h) in (("Dialogs/TaskBarFill.png", (412, 26)), ("Dialogs/StatBarFill.png", (352, 20))):
        s[name] = paint((w, h), [(round_rect(0, 0, w, h, h / 2), WHITE)])
    s["Dialogs/BarFill.png"] = paint((64, 24), [
        (round_rect(0, 0, 64, 24, 12), WHITE),
        (round_rect(4, 3, 60, 10, 4), (1, 1, 1, 0.0)),
    ])
    # Buttons: the reward dialog swaps its collect button between these two.
    s["Other/BuyGreen.png"] = button(rgb("#7be05a"), rgb("#2fae3a"), rgb("#1c7a28"))
    s["Other/gray.png"] = button(rgb("#c9cdd6"), rgb("#9399a6"), rgb("#6b7180"))
    s["Dialogs/ButtonOrange.png"] = button(rgb("#ffc34d"), rgb("#ff8a1f"), rgb("#c25a0a"))
    s["Dialogs/ButtonBlue.png"] = button(rgb("#6fc8ff"), rgb("#2f7cf0"), rgb("#1d4fa8"))
    s["Dialogs/ButtonPurple.png"] = button(rgb("#d48cff"), rgb("#8f3ff0"), rgb("#5a1fa8"))
    # Emblems of the car classes.
    s["Dialogs/Emblem_Rookie.png"] = emblem(rgb("#e3a46a"), rgb("#a8632e"), rgb("#6e3a14"), 1)
    s["Dialogs/Emblem_Pro.png"] = emblem(rgb("#e8eef5"), rgb("#9aa8b8"), rgb("#56626f"), 2)
    s["Dialogs/Emblem_Elite.png"] = emblem(rgb("#ffe27a"), rgb("#e0a51f"), rgb("#8f6106"), 3)
    s["Dialogs/Emblem_Master.png"] = emblem(rgb("#c99bff"), rgb("#7b3fe0"), rgb("#431a8a"), 4)
    s["Dialogs/Emblem_Legend.png"] = emblem(rgb("#ff8a8a"), rgb("#e0222f"), rgb("#7a0a14"), 5)
    # Icons (white unless they carry their own colours).
    s["Dialogs/Gift.png"] = paint((96, 96), [
        (round_rect(12, 40, 84, 88, 8), rgb("#ff5d7a")),
        (round_rect(6, 28, 90, 46, 8), rgb("#ff7f96")),
        (round_rect(42, 28, 54, 88, 2), rgb("#ffd34d")),
        (rotated(capsule(48, 26, 28, 10, 8), 48, 26, 0), rgb("#ffd34d")),
        (capsule(48, 26, 68, 10, 8), rgb("#ffd34d")),
    ])
    s["Dialogs/Hand.png"] = paint((96, 96), [
        (union(capsule(40, 18, 40, 60, 10), round_rect(30, 46, 82, 92, 18), capsule(54, 44, 54, 60, 9),
               capsule(66, 46, 66, 62, 9), capsule(78, 50, 78, 64, 8)), rgb("#40302a")),
        (union(capsule(40, 18, 40, 60, 7), round_rect(33, 49, 79, 89, 15), capsule(54, 44, 54, 60, 6),
               capsule(66, 46, 66, 62, 6), capsule(78, 50, 78, 64, 5)), rgb("#ffe0c2")),
    ])
    s["Dialogs/Speaker.png"] = paint((64, 64), [
        (union(round_rect(6, 22, 22, 42, 3), polygon([(18, 24), (36, 8), (36, 56), (18, 40)])), WHITE),
        (ring(36, 32, 18, 13), WHITE) if False else (minus(ring(34, 32, 22, 17), lambda x, y: x < 40), WHITE),
    ])
    s["Dialogs/Mute.png"] = paint((64, 64), [
        (union(capsule(12, 12, 52, 52, 4), capsule(52, 12, 12, 52, 4)), rgb("#ff4d4d")),
    ])
    s["Dialogs/Share.png"] = paint((64, 64), [
        (union(circle(46, 14, 9), circle(16, 32, 9), circle(46, 50, 9), capsule(46, 14, 16, 32, 3),
               capsule(16, 32, 46, 50, 3)), WHITE),
    ])
    s["Dialogs/Check.png"] = paint((64, 64), [(union(capsule(12, 34, 26, 48, 6), capsule(26, 48, 54, 16, 6)), WHITE)])
    s["Dialogs/Close.png"] = paint((64, 64), [
        (circle(32, 32, 31), rgb("#e0483a")),
        (circle(32, 30, 27), rgb("#ff6b5a")),
        (union(capsule(21, 21, 43, 43, 5), capsule(43, 21, 21, 43, 5)), WHITE),
    ])
    s["Dialogs/Chevron.png"] = paint((64, 64), [(union(capsule(40, 10, 20, 32, 7), capsule(20, 32, 40, 54, 7)), WHITE)])
    s["Dialogs/Mark.png"] = paint((48, 48), [
        (circle(24, 24, 23), rgb("#c4161c")),
        (circle(24, 23, 20), rgb("#ff3b30")),
        (union(capsule(24, 11, 24, 28, 4), circle(24, 36, 4)), WHITE),
    ])
    s["Dialogs/X3.png"] = paint((96, 64), [
        (round_rect(0, 4, 96, 64, 22), rgb("#8a1f00")),
        (round_rect(0, 0, 96, 58, 22), vgrad(rgb("#ffdf4d"), rgb("#ff7a1f"), 0, 58)),
    ])
    s["Dialogs/Frame.png"] = paint((128, 128), [
        (minus(round_rect(0, 0, 128, 128, 36), round_rect(10, 10, 118, 118, 28)), rgb("#ffd36b")),
        (minus(round_rect(4, 4, 124, 124, 32), round_rect(10, 10, 118, 118, 28)), rgb("#ffb030")),
    ])
    s["Dialogs/Dot.png"] = paint((32, 32), [(circle(16, 16, 15.5), WHITE)])
    return s


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    stale = []
    for name, data in sorted(sprites().items()):
        path = os.path.join(OUT, name)
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        if args.check:
            stale.append(name)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if stale:
        print("out of date: " + ", ".join(stale))
        print("edited by hand or stale: change tools/dialogs/make_dialog_sprites.py (not the files) and run: python3 tools/dialogs/make_dialog_sprites.py")
        sys.exit(1)


if __name__ == "__main__":
    main()
