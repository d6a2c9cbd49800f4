#!/usr/bin/env python3
"""Writes the showroom models of the garage and the unlock dialog,
content/Assets/GameMain/Entities/Color/Color<page>_<position>.object, from the car templates
(Entities/Cars/Car_<shape>_<paint>.object: page = shape, position = paint). A showroom model keeps only
what is drawn (body and wheels), on the showroom layer, with no physics, sound or particles.

The code places a model at rotation (90, 0, 0) under its holder; the model's "Body" turns it upright for
the holder's rest rotation (230, 0, 135) and lowers it to the holder's height. Models are authored inactive:
the garage shows the one chosen and keeps the neighbours it loads ahead hidden.

    python3 tools/dialogs/gen_showroom_models.py [--check]
"""
import argparse
import copy
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
from generated import dumps  # noqa: E402

from layout_kit import CONTENT, SHOWROOM_LAYER

CARS = os.path.join(CONTENT, "Assets", "GameMain", "Entities", "Cars")
OUT = os.path.join(CONTENT, "Assets", "GameMain", "Entities", "Color")
DRAWN = ("Model", "WheelFL", "WheelFR", "WheelRL", "WheelRR")
# A holder at rest has the rotation (230, 0, 135) and turns the model about the vertical from there
# (Euler (230, t, 135) is that rest turned by t about the vertical); the code places the model at
# (90, 0, 0) inside it. This rotation undoes both, so the car stands upright and faces forward at rest,
# and this position lowers it by 0.7 so that the holder sits at the middle of the car.
BODY_ROTATION = [40, 225, 0]
BODY_POSITION = [0.3182, -0.5362, 0.3182]


def on_layer(node):
    node = copy.deepcopy(node)
    node["layer"] = SHOWROOM_LAYER
    for c in node.get("components", []):
        if c.get("type") == "MeshRenderer":
            c["castShadows"] = False
    node["children"] = [on_layer(c) for c in node.get("children", [])]
    if not node["children"]:
        del node["children"]
    return node


def model(page, position):
    src = json.load(open(os.path.join(CARS, "Car_%02d_%d.object" % (page, position))))["object"]
    parts = []
    for c in src.get("children", []):
        if c["name"] == "Model":
            parts += [on_layer(p) for p in c.get("children", [])]  # the body's parts, one level up
        elif c["name"] in DRAWN:
            parts.append(on_layer(c))
    # One node turns the model upright and lowers it: a shallow tree keeps its world placement cheap.
    body = {"name": "Body", "layer": SHOWROOM_LAYER, "rotation": BODY_ROTATION, "position": BODY_POSITION,
            "children": parts}
    return {"object": {"name": "Color%d_%d" % (page, position), "layer": SHOWROOM_LAYER, "active": False,
                       "children": [body]}}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    stale = []
    os.makedirs(OUT, exist_ok=True)
    for page in range(1, 21):
        for position in range(1, 6):
            path = os.path.join(OUT, "Color%d_%d.object" % (page, position))
            data = dumps(model(page, position), __file__)
            old = open(path).read() if os.path.exists(path) else None
            if old == data:
                continue
            if args.check:
                stale.append(os.path.basename(path))
            else:
                open(path, "w").write(data)
    if stale:
        print("out of date: " + ", ".join(stale))
        print("edited by hand or stale: change tools/dialogs/gen_showroom_models.py (not the files) and run: python3 tools/dialogs/gen_showroom_models.py")
        sys.exit(1)


if __name__ == "__main__":
    main()
