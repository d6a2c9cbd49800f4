#!/usr/bin/env python3
"""Writes the ground scenes: the start area ("Ground"), the first stretch ("Ground0") and the recycled
road segments ("Ground1".."Ground8"). The main scene has its own generator (gen_main_scene.py).
Deterministic: the same files every run.

    python3 tools/scenes/gen_scenes.py
"""
import json
import os
import random

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "Assets", "GameMain", "Scenes")
SEGMENTS = 8
TILE = 500.0
ROAD_WIDTH = 14.0

GRASS = {"shader": "Standard", "color": [0.42, 0.68, 0.33, 1], "floats": {"_Glossiness": 0.05}}
SAND = {"shader": "Standard", "color": [0.86, 0.76, 0.52, 1], "floats": {"_Glossiness": 0.05}}
ROAD = {"shader": "Standard", "color": [0.27, 0.28, 0.31, 1], "floats": {"_Glossiness": 0.2}}
STRIPE = {"shader": "Standard", "color": [0.97, 0.93, 0.78, 1]}
TRUNK = {"shader": "Standard", "color": [0.45, 0.31, 0.2, 1]}
LEAVES = [{"shader": "Standard", "color": c} for c in ([0.2, 0.55, 0.25, 1], [0.3, 0.62, 0.2, 1], [0.16, 0.46, 0.3, 1])]
ROCK = {"shader": "Standard", "color": [0.55, 0.55, 0.58, 1], "floats": {"_Glossiness": 0.1}}


def mesh(name, primitive, position, material, rotation=None, **shape):
    m = {"primitive": primitive}
    m.update(shape)
    o = {"name": name, "position": position,
         "components": [{"type": "MeshRenderer", "mesh": m, "material": material}]}
    if rotation:
        o["rotation"] = rotation
    return o


def ground_collider(name, position, size, material_name="Grass"):
    # Thick boxes: very thin, very large boxes make the wheel rays miss.
    return {"name": name, "position": [position[0], position[1] - size[1] / 2, position[2]],
            "components": [{"type": "BoxCollider", "size": size,
                            "material": {"name": material_name, "friction": 0.9, "bounciness": 0.05}}]}


def scenery(rng, count, half_x, half_z, keep_clear):
    out = []
    for i in range(count):
        x = rng.uniform(-half_x, half_x)
        if abs(x) < keep_clear:
            x = keep_clear + abs(x) if x >= 0 else -keep_clear - abs(x)
        z = rng.uniform(-half_z, half_z)
        if rng.random() < 0.75:
            h = rng.uniform(5, 11)
            out.append({"name": "Tree%d" % i, "position": [round(x, 2), 0, round(z, 2)], "children": [
                mesh("Trunk", "cylinder", [0, h * 0.25, 0], TRUNK, radius=0.35, height=h * 0.5),
                mesh("Crown", "sphere", [0, h * 0.62, 0], rng.choice(LEAVES), radius=round(h * 0.28, 2)),
            ]})
        else:
            s = rng.uniform(1.2, 3.5)
            out.append(mesh("Rock%d" % i, "sphere", [round(x, 2), s * 0.3, round(z, 2)], ROCK,
                            radius=round(s, 2)))
    return out


def tile(name, x, rng, with_road):
    children = [mesh("Grass", "plane", [0, 0, 0], GRASS, size=[TILE, TILE])]
    if with_road:
        children.append(mesh("Road", "box", [0, 0.02, 0], ROAD, size=[ROAD_WIDTH, 0.04, TILE]))
        for k in range(10):
            children.append(mesh("Stripe%d" % k, "box", [0, 0.05, -TILE / 2 + 25 + k * 50], STRIPE,
                                 size=[0.4, 0.02, 12]))
    children.append(ground_collider("Floor", [0, 0, 0], [TILE, 20, TILE]))
    children += scenery(rng, 14, TILE / 2 - 10, TILE / 2 - 10, ROAD_WIDTH if with_road else 0)
    return {"name": name, "position": [x, 0, 0], "children": children}


def segment_scene(k):
    rng = random.Random(1000 + k)
    segment = {"name": "Ground%d" % k, "position": [0, 0, k * TILE],
               "children": [tile("Tile%d" % i, (i - 1) * TILE, rng, i == 1) for i in range(3)]}
    return {"name": "Ground%d" % k, "objects": [segment]}


def start_area():
    """The run-up: the car is pushed along it and kicked into the air at z = 80. The floor under it
    belongs to the first stretch ("Ground0")."""
    rng = random.Random(7)
    objects = [
        {"name": "StartArea", "position": [0, 0, 0], "children": [
            mesh("RunUp", "box", [0, 0.06, 40], ROAD, size=[ROAD_WIDTH + 2, 0.12, 120]),
            mesh("StartLine", "box", [0, 0.13, 62], STRIPE, size=[ROAD_WIDTH + 2, 0.02, 0.8]),
            mesh("KickLine", "box", [0, 0.13, 80], {"shader": "Standard", "color": [0.95, 0.35, 0.2, 1]},
                 size=[ROAD_WIDTH + 2, 0.02, 1.2]),
            mesh("CurbLeft", "box", [-(ROAD_WIDTH / 2 + 1.4), 0.25, 40], STRIPE, size=[0.8, 0.5, 120]),
            mesh("CurbRight", "box", [ROAD_WIDTH / 2 + 1.4, 0.25, 40], STRIPE, size=[0.8, 0.5, 120]),
        ] + scenery(rng, 10, 200, 100, 24)},
    ]
    return {"name": "Ground", "objects": objects}


def first_stretch():
    rng = random.Random(11)
    return {"name": "Ground0", "objects": [
        {"name": "Ground0", "position": [0, 0, 0],
         "children": [tile("Tile%d" % i, (i - 1) * TILE, rng, i == 1) for i in range(3)]}]}


def write(name, doc):
    path = os.path.join(ROOT, name + ".scene")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, separators=(",", ": "))
        f.write("\n")


def main():
    os.makedirs(ROOT, exist_ok=True)
    write("Ground", start_area())
    write("Ground0", first_stretch())
    for k in range(1, SEGMENTS + 1):
        write("Ground%d" % k, segment_scene(k))


if __name__ == "__main__":
    main()
