#!/usr/bin/env python3
"""Draws the main form's sprites procedurally (rounded panels, bars, badges and icons) and writes them as
PNG files under content/Assets/GameMain/UI/UISprites/. Standard library only; the output is
byte-for-byte reproducible.

    python3 tools/ui/make_sprites.py            # write the sprites
    python3 tools/ui/make_sprites.py --check    # exit 1 if the committed files are out of date

Panels and glyphs are white so that layouts tint them; coins, diamonds and badges carry their own colours.
Shapes are boolean tests sampled 4 x 4 times per pixel, which gives smooth edges.
"""
import argparse
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "content", "Assets", "GameMain", "UI", "UISprites"))
SS = 4  # samples per pixel per axis


# --------------------------------------------------------------------------------------------- PNG

def png_bytes(width, height, rgba):
    """rgba: list of rows, each a list of (r, g, b, a) 0..255."""
    raw = bytearray()
    for row in rgba:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


# --------------------------------------------------------------------------------------------- shapes
# A shape is a function (x, y) -> bool in pixel units, y downwards.

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[i - 1]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
        return c
    return inside


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1.0

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= r * r
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, *bs):
    return lambda x, y: a(x, y) and not any(b(x, y) for b in bs)


def rotated(shape, cx, cy, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return lambda x, y: shape(cx + (x - cx) * c + (y - cy) * s, cy - (x - cx) * s + (y - cy) * c)


def star(cx, cy, r_out, r_in, points=5, rot=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


# --------------------------------------------------------------------------------------------- painting

def paint(size, layers):
    """layers: list of (shape, colour or colour function (x, y) -> rgba floats). Composited in order."""
    w, h = size
    rows = []
    offs = [(i + 0.5) / SS for i in range(SS)]
    n = SS * SS
    for py in range(h):
        row = []
        for px in range(w):
            r = g = b = a = 0.0
            for shape, colour in layers:
                hits = 0
                for oy in offs:
                    for ox in offs:
                        if shape(px + ox, py + oy):
                            hits += 1
                if not hits:
                    continue
                cov = hits / n
                cr, cg, cb, ca = colour(px + 0.5, py + 0.5) if callable(colour) else colour
                sa = ca * cov
                na = sa + a * (1 - sa)
                if na > 0:
                    r = (cr * sa + r * a * (1 - sa)) / na
                    g = (cg * sa + g * a * (1 - sa)) / na
                    b = (cb * sa + b * a * (1 - sa)) / na
                a = na
            row.append(tuple(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a)))
        rows.append(row)
    return png_bytes(w, h, rows)


def vgrad(top, bottom, y0, y1):
    def colour(x, y):
        t = max(0.0, min(1.0, (y - y0) / max(1e-6, y1 - y0)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(4))
    return colour


def radial(cx, cy, r, inner, outer):
    def colour(x, y):
        t = max(0.0, min(1.0, math.hypot(x - cx, y - cy) / r))
        return tuple(inner[i] + (outer[i] - inner[i]) * t for i in range(4))
    return colour


WHITE = (1, 1, 1, 1)


def shade(v, a=1.0):
    return (v, v, v, a)


# --------------------------------------------------------------------------------------------- sprites

def sprites():
    s = {}
    # Panels (nine-slice borders in the layout: 24 for the 64 px panels, 16 for the pill).
    s["UI_Button.png"] = paint((64, 64), [
        (round_rect(0, 2, 64, 64, 22), shade(0.62)),                      # bottom lip
        (round_rect(0, 0, 64, 58, 22), vgrad(shade(1.0), shade(0.86), 0, 58)),
        (round_rect(5, 3, 59, 20, 10), (1, 1, 1, 0.35)),                  # gloss
    ])
    s["UI_Panel.png"] = paint((64, 64), [(round_rect(0, 0, 64, 64, 22), WHITE)])
    s["UI_PanelBorder.png"] = paint((64, 64), [
        (minus(round_rect(0, 0, 64, 64, 22), round_rect(5, 5, 59, 59, 17)), WHITE)])
    s["UI_Pill.png"] = paint((64, 32), [(round_rect(0, 0, 64, 32, 16), WHITE)])
    s["UI_PillGloss.png"] = paint((64, 32), [
        (round_rect(0, 0, 64, 32, 16), vgrad(shade(1.0), shade(0.8), 0, 32)),
        (round_rect(6, 3, 58, 11, 4), (1, 1, 1, 0.45)),
    ])
    # Fill sprites of the main form's bars, drawn at the bars' own size (a filled image is not sliced).
    for name, (w, h) in (("UI_ProgressFill.png", (560, 30)), ("UI_FuelFill.png", (340, 22))):
        s[name] = paint((w, h), [
            (round_rect(0, 0, w, h, h / 2), vgrad(shade(1.0), shade(0.8), 0, h)),
            (round_rect(h * 0.35, h * 0.1, w - h * 0.35, h * 0.35, h * 0.12), (1, 1, 1, 0.45)),
        ])
    s["UI_Circle.png"] = paint((64, 64), [(circle(32, 32, 31.5), WHITE)])
    s["UI_Glow.png"] = paint((64, 64), [(circle(32, 32, 32), radial(32, 32, 32, (1, 1, 1, 0.9), (1, 1, 1, 0)))])
    s["UI_Fade.png"] = paint((8, 64), [(lambda x, y: True, vgrad((0, 0, 0, 0), (0, 0, 0, 0.55), 0, 64))])

    # Counters and badges in their own colours.
    gold, gold_dark, gold_light = (1.0, 0.78, 0.16, 1), (0.85, 0.52, 0.05, 1), (1.0, 0.93, 0.55, 1)
    s["Icon_Coin.png"] = paint((64, 64), [
        (circle(32, 34, 29), gold_dark),
        (circle(32, 31, 29), radial(26, 24, 36, gold_light, gold)),
        (ring(32, 31, 21, 17.5), gold_dark),
        (union(round_rect(28, 19, 36, 43, 3)), (0.93, 0.62, 0.08, 1)),
        (round_rect(14, 12, 30, 18, 3), (1, 1, 1, 0.5)),
    ])
    cyan, cyan_dark, cyan_light = (0.25, 0.82, 1.0, 1), (0.1, 0.45, 0.85, 1), (0.75, 0.97, 1.0, 1)
    gem_top = polygon([(14, 22), (22, 10), (42, 10), (50, 22)])
    gem_bottom = polygon([(14, 22), (50, 22), (32, 56)])
    s["Icon_Diamond.png"] = paint((64, 64), [
        (polygon([(12, 23), (21, 9), (43, 9), (52, 23), (32, 58)]), cyan_dark),
        (gem_bottom, cyan),
        (gem_top, cyan_light),
        (polygon([(24, 22), (32, 10), (40, 22)]), (1, 1, 1, 0.8)),
        (polygon([(24, 22), (40, 22), (32, 52)]), (0.45, 0.9, 1.0, 1)),
    ])
    s["UI_Badge.png"] = paint((32, 32), [
        (circle(16, 16, 15.5), WHITE),
        (circle(16, 16, 12.5), radial(13, 12, 16, (1, 0.45, 0.4, 1), (0.9, 0.1, 0.12, 1))),
    ])

    # White glyphs (tinted or shown on coloured buttons).
    s["Icon_Force.png"] = paint((64, 64), [
        (polygon([(36, 4), (14, 36), (29, 36), (24, 60), (50, 24), (34, 24), (40, 4)]), WHITE)])
    s["Icon_Speed.png"] = paint((64, 64), [(union(
        polygon([(8, 10), (22, 10), (40, 32), (22, 54), (8, 54), (26, 32)]),
        polygon([(28, 10), (42, 10), (60, 32), (42, 54), (28, 54), (46, 32)])), WHITE)])
    s["Icon_Fuel.png"] = paint((64, 64), [
        (minus(union(circle(32, 40, 18), polygon([(32, 4), (15.5, 33), (48.5, 33)])),
               capsule(24, 36, 27, 48, 3)), WHITE)])
    s["Icon_Clock.png"] = paint((64, 64), [
        (ring(32, 32, 28, 22), WHITE),
        (capsule(32, 32, 32, 14, 3.2), WHITE),
        (capsule(32, 32, 44, 38, 3.2), WHITE),
        (circle(32, 32, 4.5), WHITE),
    ])
    s["Icon_Car.png"] = paint((64, 64), [
        (minus(union(round_rect(4, 28, 60, 46, 7), polygon([(16, 30), (22, 16), (44, 16), (52, 30)])),
               polygon([(22, 28), (26, 20), (31, 20), (31, 28)]), polygon([(35, 28), (35, 20), (42, 20), (46, 28)]),
               circle(18, 46, 9), circle(46, 46, 9)), WHITE),
        (circle(18, 46, 7), WHITE), (circle(46, 46, 7), WHITE),
    ])
    s["Icon_Shop.png"] = paint((64, 64), [
        (minus(round_rect(10, 22, 54, 60, 6), circle(24, 32, 3), circle(40, 32, 3)), WHITE),
        (minus(ring(32, 24, 13, 8.5), lambda x, y: y > 24), WHITE),
        (capsule(19, 24, 19, 30, 2.2), WHITE), (capsule(45, 24, 45, 30, 2.2), WHITE),
    ])
    s["Icon_Task.png"] = paint((64, 64), [
        (minus(round_rect(10, 8, 54, 60, 7), round_rect(16, 16, 48, 54, 3)), WHITE),
        (round_rect(22, 4, 42, 14, 4), WHITE),
        (union(capsule(21, 35, 29, 43, 3.5), capsule(29, 43, 43, 26, 3.5)), WHITE),
    ])
    gear_teeth = union(*[rotated(round_rect(27, 2, 37, 14, 2), 32, 32, a) for a in range(0, 360, 45)])
    s["Icon_Setting.png"] = paint((64, 64), [(minus(union(circle(32, 32, 21), gear_teeth), circle(32, 32, 9)), WHITE)])
    s["Icon_Video.png"] = paint((64, 48), [
        (minus(round_rect(2, 4, 62, 44, 10), polygon([(25, 13), (25, 35), (43, 24)])), WHITE)])
    s["Icon_Flag.png"] = paint((48, 64), [
        (capsule(10, 6, 10, 60, 3), WHITE),
        (polygon([(12, 6), (44, 14), (12, 26)]), WHITE),
    ])
    s["Icon_Star.png"] = paint((64, 64), [(star(32, 33, 30, 13), WHITE)])
    s["Icon_Sparkle.png"] = paint((64, 64), [(star(32, 32, 31, 6, points=4), WHITE)])
    s["Icon_Arrow.png"] = paint((64, 64), [
        (union(polygon([(32, 4), (58, 32), (42, 32), (42, 60), (22, 60), (22, 32), (6, 32)])), WHITE)])
    s["Icon_Wheel.png"] = paint((128, 128), [
        (ring(64, 64, 60, 48), WHITE),
        (circle(64, 64, 13), WHITE),
        (capsule(64, 64, 14, 64, 6.5), WHITE), (capsule(64, 64, 114, 64, 6.5), WHITE),
        (capsule(64, 64, 64, 114, 6.5), WHITE),
        (round_rect(58, 4, 70, 18, 4), (1.0, 0.35, 0.25, 1)),  # top mark
    ])
    s["Icon_Lock.png"] = paint((64, 64), [
        (minus(ring(32, 26, 16, 10), lambda x, y: y > 27), WHITE),
        (minus(round_rect(12, 26, 52, 58, 6), circle(32, 40, 4.5), round_rect(30, 40, 34, 50, 1.5)), WHITE),
    ])
    # The road sign board at the end of a run: a green board with a white rim (nine-slice 24).
    s["UI_Sign.png"] = paint((64, 64), [
        (round_rect(0, 0, 64, 64, 14), WHITE),
        (round_rect(5, 5, 59, 59, 10), vgrad((0.12, 0.62, 0.32, 1), (0.05, 0.45, 0.22, 1), 5, 59)),
    ])
    return s


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    files = sprites()
    stale = []
    os.makedirs(OUT, exist_ok=True)
    for name, data in sorted(files.items()):
        path = os.path.join(OUT, name)
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        if args.check:
            stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("out of date: " + ", ".join(stale))
        print("edited by hand or stale: change tools/ui/make_sprites.py (not the files) and run: python3 tools/ui/make_sprites.py")
        sys.exit(1)


if __name__ == "__main__":
    main()
