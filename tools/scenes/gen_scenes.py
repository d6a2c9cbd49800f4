#!/usr/bin/env python3
"""Writes the ground scenes: the start area ("Ground", which also holds the run's shared objects: the
side walls, the road's catch floor, the speed lines, the effect particles, the flying character and the
ground materials), the first stretch ("Ground0") and the recycled road segments ("Ground1".."Ground8")
with the props on their road. The main scene has its own generator (gen_main_scene.py).
Deterministic: the same files every run.

    python3 tools/scenes/gen_scenes.py [--check]     --check: only compare with the files (exit 1 on a difference)
"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
from generated import Output, dumps  # noqa: E402

OUT = Output(__file__)

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "Assets", "GameMain", "Scenes")
SEGMENTS = 8
TILE = 500.0
ROAD_WIDTH = 22.0
# A strip of grass (or sand) beside the road before the invisible side walls: a car that drifts off
# the tarmac rolls along it and is turned back at the wall, instead of ending on bare grass.
SHOULDER = 3.5
KERB_WIDTH = 0.8

GRASS = {"shader": "Standard", "color": [0.42, 0.68, 0.33, 1], "floats": {"_Glossiness": 0.05}}
SAND = {"shader": "Standard", "color": [0.86, 0.76, 0.52, 1], "floats": {"_Glossiness": 0.05}}
ROAD = {"shader": "Standard", "color": [0.27, 0.28, 0.31, 1], "floats": {"_Glossiness": 0.2}}
STRIPE = {"shader": "Standard", "color": [0.97, 0.93, 0.78, 1]}
TRUNK = {"shader": "Standard", "color": [0.45, 0.31, 0.2, 1]}
LEAVES = [{"shader": "Standard", "color": c} for c in ([0.2, 0.55, 0.25, 1], [0.3, 0.62, 0.2, 1], [0.16, 0.46, 0.3, 1])]
KERB_RED = {"shader": "Standard", "color": [0.85, 0.22, 0.18, 1]}
ROCK = {"shader": "Standard", "color": [0.55, 0.55, 0.58, 1], "floats": {"_Glossiness": 0.1}}


def shared_materials():
    """The world's materials become shared files (Materials/World/*.mat) that every tile points at:
    the level look (Quellar.LevelLook in the main scene) recolours them all at once."""
    global GRASS, SAND, ROAD, STRIPE, TRUNK, LEAVES, ROCK
    files = {}

    def share(name, desc):
        files[name] = desc
        return WORLD_MATERIALS + name + ".mat"
    GRASS, SAND, ROAD, STRIPE, TRUNK, ROCK = (share(n, d) for n, d in (
        ("Grass", GRASS), ("Sand", SAND), ("Road", ROAD), ("Stripe", STRIPE), ("Trunk", TRUNK), ("Rock", ROCK)))
    LEAVES = [share("Leaves%d" % i, d) for i, d in enumerate(LEAVES)]
    folder = os.path.join(ROOT, "..", "Materials", "World")
    os.makedirs(folder, exist_ok=True)
    for name, desc in files.items():
        # Materials keep the layout they had; checked with --check like the scenes.
        OUT.emit(os.path.join(folder, name + ".mat"), json.dumps(desc, indent=1) + "\n")


WORLD_MATERIALS = "Assets/GameMain/Materials/World/"


def mesh(name, primitive, position, material, rotation=None, **shape):
    m = {"primitive": primitive}
    m.update(shape)
    o = {"name": name, "position": position,
         "components": [{"type": "MeshRenderer", "mesh": m, "material": material}]}
    if rotation:
        o["rotation"] = rotation
    return o


def ground_collider(name, position, size, material_name="Grass"):
    # A tessellated grid: one huge box or huge triangles make the wheel rays miss.
    cells = [max(1, int(round(size[0] / 50.0))), max(1, int(round(size[1] / 50.0)))]
    return {"name": name, "position": position,
            "components": [{"type": "MeshCollider", "mesh": "grid", "size": size, "cells": cells,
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


def road_kerbs():
    """Low striped kerbs along both road edges: they show where the road ends (no collider: the side
    walls hold the car)."""
    out = []
    for side in (-1, 1):
        x = side * (ROAD_WIDTH / 2 + KERB_WIDTH / 2)
        out.append(mesh("Kerb%d" % side, "box", [x, 0.07, 0], STRIPE, size=[KERB_WIDTH, 0.14, TILE]))
        for k in range(25):
            out.append(mesh("Kerb%d_%d" % (side, k), "box", [x, 0.08, -TILE / 2 + 10 + k * 20], KERB_RED,
                            size=[KERB_WIDTH + 0.02, 0.15, 10]))
    return out


def tile(name, x, rng, with_road, props=(), sand=False):
    children = [mesh("Grass", "plane", [0, 0, 0], GRASS, size=[TILE, TILE])]
    children.append(ground_collider("Floor", [0, 0, 0], [TILE, TILE]))
    if with_road:
        children.append(mesh("Road", "box", [0, 0.02, 0], ROAD, size=[ROAD_WIDTH, 0.04, TILE]))
        children.append(ground_collider("RoadSurface", [0, 0.04, 0], [ROAD_WIDTH, TILE], "Road"))
        children += road_kerbs()
        for k in range(10):
            children.append(mesh("Stripe%d" % k, "box", [0, 0.05, -TILE / 2 + 25 + k * 50], STRIPE,
                                 size=[0.4, 0.02, 12]))
        if sand:
            # Sand shoulders: they slow a car that leaves the road, unless it is built for sand.
            for side in (-1, 1):
                sx = side * (ROAD_WIDTH / 2 + 9)
                children.append(mesh("Sand%d" % side, "plane", [sx, 0.015, 0], SAND, size=[18, TILE]))
                children.append(ground_collider("SandSurface%d" % side, [sx, 0.02, 0], [18, TILE], "Sand"))
        children += list(props)
    children += scenery(rng, 14, TILE / 2 - 10, TILE / 2 - 10, ROAD_WIDTH + (20 if sand else 0) if with_road else 0)
    return {"name": name, "position": [x, 0, 0], "children": children}


# ---------------------------------------------------------------- props on the road

PROPS = "Assets/GameMain/Entities/Props/"
# Height of each prop's origin above the road.
PROP_Y = {"Money": 1.3, "Diamond": 1.7, "Invincible": 1.7, "CashCarrier": 1.6, "ObstacleCar": 0.8,
          "Obstacle": 0.8}
LANES = [-6.0, 0.0, 6.0]


def place(kind, x, z, serial):
    y = PROP_Y.get(kind, 0.06)
    return {"template": PROPS + kind + ".object", "name": "%s_%d" % (kind, serial),
            "position": [round(x, 2), y, round(z, 2)]}


def road_props(rng, k, z_from, z_to):
    """Props along one stretch of road (tile-local z from z_from to z_to): lines and arcs of coins,
    obstacles to smash, a speed pad now and then, rarely a diamond, and a shield before a cash carrier."""
    out = []
    serial = [0]

    def add(kind, x, z):
        serial[0] += 1
        out.append(place(kind, x, z, serial[0]))

    # Every stretch gets two obstacle groups; coins fill part of the rest (the run reward carries most
    # of the income: coins picked up swing a lot from run to run). Every other stretch gets a pad (on
    # every one, pads met one after another at high speed kept the car going for tens of kilometres)
    # and, past Ground1 where the first runs end, a shield and a cash carrier.
    deck = (["pad" if k % 2 == 1 else "gap", "obstacles", "obstacles", "line", "arc", "gap", "gap"]
            + (["shield"] if k % 2 == 1 and k > 1 else ["arc"]))
    rng.shuffle(deck)
    z = z_from
    while z < z_to - 20:
        pattern = deck.pop() if deck else rng.choice(["line", "arc", "gap", "gap", "gap"])
        if pattern == "line":
            lane = rng.choice(LANES)
            n = rng.randint(2, 3)
            for i in range(n):
                add("Money", lane, z + i * 10)
            z += n * 10 + 15
        elif pattern == "arc":
            # A wave across the road: the player steers along it.
            n = 5
            start = rng.choice((-1, 1))
            for i in range(n):
                add("Money", start * 7.0 * math.cos(math.pi * i / (n - 1)), z + i * 9)
            if rng.random() < 0.35 and k % 2 == 0:
                add("Diamond", 0.0, z + (n // 2) * 9 + 4)
            z += n * 9 + 15
        elif pattern == "obstacles":
            lanes = rng.sample(LANES, rng.randint(1, 2))
            for lane in lanes:
                add(rng.choice(["ObstacleCar", "Obstacle"]), lane, z)
            free = [lane for lane in LANES if lane not in lanes]
            add("Money", rng.choice(free), z)
            z += 40
        elif pattern == "pad":
            # Gentle pads on the recycled road: strong ones (150 and up) chain into endless flights.
            strength = min(3, max(0, (k - 1) // 2 + rng.randint(-1, 1)))
            lane = rng.choice(LANES)
            add("SpeedPad%d" % strength, lane, z)
            add("Money", lane, z + 14)
            z += 65
        elif pattern == "shield":
            add("Invincible", rng.choice(LANES), z)
            add("CashCarrier", rng.choice(LANES), z + 45)
            add("ObstacleCar", rng.choice(LANES), z + 70)
            z += 95
        else:
            z += 45
    return out


def segment_scene(k):
    rng = random.Random(1000 + k)
    prng = random.Random(5000 + k)
    props = road_props(prng, k, -TILE / 2 + 10, TILE / 2 - 10)
    tiles = [tile("Tile%d" % i, (i - 1) * TILE, rng, i == 1, props if i == 1 else (), sand=(k % 3 == 0))
             for i in range(3)]
    segment = {"name": "Ground%d" % k, "position": [0, 0, k * TILE], "children": tiles}
    return {"name": "Ground%d" % k, "objects": [segment]}


def particles(name, colour, burst, speed, size, lifetime, shape="Sphere", radius=0.5, gravity=0.0, looping=False,
              rate=0, position=(0, 0, 0), additive=True, extra=None):
    ps = {"type": "ParticleSystem", "playOnAwake": False, "looping": looping, "duration": 1.0,
          "startLifetime": lifetime, "startSpeed": speed, "startSize": size, "startColor": colour,
          "rateOverTime": rate, "shape": shape, "shapeRadius": radius, "gravityModifier": gravity,
          "maxParticles": 120, "simulationSpace": "World",
          "material": {"shader": "Particles/Additive" if additive else "Particles/Alpha", "color": [1, 1, 1, 1]}}
    if burst:
        ps["bursts"] = [{"time": 0, "count": burst}]
    if extra:
        ps.update(extra)
    return {"name": name, "position": list(position), "components": [ps]}


FLYMAN_STATES = {
    # State name (the Flyman column of the Car table) -> the path of the little flying figure.
    "FlyFlip": [([0, 0, 0], [0, 0, 0]), ([0, 6, 10], [180, 0, 0]), ([0, 10, 20], [360, 0, 0])],
    "FlyGlide": [([-12, 0, 0], [0, 0, -15]), ([0, 3, 10], [0, 0, 0]), ([12, 6, 20], [0, 0, 15])],
    "FlySpin": [([0, 0, 0], [0, 0, 0]), ([0, 5, 10], [0, 180, 0]), ([0, 10, 20], [0, 360, 0])],
    "FlyCheer": [([0, 0, 0], [0, 0, 0]), ([0, 8, 8], [0, 0, 20]), ([0, 12, 16], [0, 0, -20])],
    "FlyWave": [([8, 0, 0], [0, 0, 0]), ([-8, 5, 10], [0, 0, 30]), ([8, 10, 20], [0, 0, -30])],
}


def flying_character():
    """The figure that leaves the car after a perfect start's flight; its clip pays the bonus through
    the frame event "SpmEvnet" at its end."""
    states = []
    for name, keys in FLYMAN_STATES.items():
        length = 2.0
        times = [0.0, length / 2, length]
        states.append({"name": name, "loop": False, "clip": {
            "name": name, "length": length,
            "tracks": [
                {"path": "Figure", "property": "active", "keys": [[0, 1], [length - 0.05, 1], [length, 0]],
                 "interpolation": "step"},
                {"path": "Figure", "property": "localPosition", "interpolation": "smooth",
                 "keys": [{"time": t, "value": p} for t, (p, _) in zip(times, keys)]},
                {"path": "Figure", "property": "localEuler",
                 "keys": [{"time": t, "value": e} for t, (_, e) in zip(times, keys)]}],
            "events": [{"time": length, "function": "AnimationFrameEvnet", "argument": "SpmEvnet"}]}})
    skin = {"shader": "Standard", "color": [1.0, 0.82, 0.65, 1]}
    suit = {"shader": "Standard", "color": [0.95, 0.3, 0.25, 1]}
    figure = {"name": "Figure", "active": False, "children": [
        mesh("Body", "cylinder", [0, 0, 0], suit, radius=0.45, height=1.3),
        mesh("Head", "sphere", [0, 1.0, 0], skin, radius=0.4),
        mesh("Cape", "box", [0, 0.2, -0.5], {"shader": "Standard", "color": [0.2, 0.4, 0.95, 1]},
             rotation=[20, 0, 0], size=[0.9, 1.2, 0.05]),
        mesh("ArmL", "cylinder", [-0.6, 0.35, 0], suit, rotation=[0, 0, 60], radius=0.13, height=0.8),
        mesh("ArmR", "cylinder", [0.6, 0.35, 0], suit, rotation=[0, 0, -60], radius=0.13, height=0.8)]}
    return {"name": "SPMObj", "position": [0, 40, 150], "children": [figure], "components": [
        {"type": "Animator", "states": states},
        {"type": "Quellar.UIHelper"}]}


def run_objects():
    """The objects the run controller looks up by name or tag; they follow the car (walls, catch floor,
    speed lines) or are moved to where something happens (the effect particles)."""
    objs = []
    # Invisible side walls beside the road; they move along with the car.
    for side, name in ((-1, "WallLeft"), (1, "WallRight")):
        objs.append({"name": name, "tag": "Wall", "position": [side * (ROAD_WIDTH / 2 + SHOULDER + 2), 1500, 0],
                     "components": [
            {"type": "BoxCollider", "size": [4, 3000, 800], "material": {"name": "Wall", "friction": 0.1}},
            {"type": "AirWallHelper"}]})
    # A catch floor under the tiles: it follows the car along the road and snaps to its tile column.
    objs.append({"name": "RoadBoxCollider", "position": [0, -5.5, 0], "components": [
        {"type": "BoxCollider", "size": [500, 10, 800], "material": {"name": "Grass", "friction": 0.9}}]})
    objs.append(particles("AirWallParticleSystem", [0.5, 0.8, 1.0, 0.9], 30, [4, 9], [0.4, 1.0], [0.3, 0.6]))
    objs.append(particles("Velocityline", [1.0, 1.0, 1.0, 0.5], 0, [-160, -120], [0.08, 0.16], [0.25, 0.4],
                          shape="Box", looping=True, rate=90,
                          extra={"shapeBox": [30, 18, 4], "simulationSpace": "Local"}))
    holder = {"name": "ParticleSystem", "position": [0, 0, 0], "children": [
        particles("MoneyParticleSystem", [1.0, 0.82, 0.2, 1.0], 24, [5, 10], [0.3, 0.6], [0.4, 0.8], gravity=1.0)]}
    objs.append(holder)
    objs.append(particles("BreakParticleSystem", [0.9, 0.4, 0.2, 1.0], 40, [8, 16], [0.4, 1.1], [0.6, 1.2],
                          gravity=2.0, additive=False))
    objs.append(particles("Break2ParticleSystem", [0.65, 0.45, 0.25, 1.0], 30, [6, 12], [0.5, 1.2], [0.6, 1.2],
                          gravity=2.0, additive=False))
    objs.append(particles("DiamondParticleSystem", [0.5, 0.95, 1.0, 1.0], 30, [4, 9], [0.3, 0.7], [0.5, 1.0]))
    objs.append(flying_character())
    objs.append({"name": "GroundMaterials", "components": [{"type": "GroundMaterialManager", "materials": [
        {"physicMaterial": "Road", "drag": 0.0, "grip": 1.0},
        {"physicMaterial": "Grass", "drag": 0.08, "grip": 0.9},
        {"physicMaterial": "Sand", "drag": 0.3, "grip": 0.8}]}]})
    return objs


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
    ] + run_objects()
    return {"name": "Ground", "objects": objects}


def first_stretch():
    rng = random.Random(11)
    # Where the first runs land: a welcoming line of coins and a gentle pad past the run-up.
    props = [place("Money", 0.0, 140 + i * 12, i + 1) for i in range(3)]
    props += [place("SpeedPad0", 0.0, 205, 4)] + [place("Money", 4.0, 220 + i * 10, 5 + i) for i in range(2)]
    return {"name": "Ground0", "objects": [
        {"name": "Ground0", "position": [0, 0, 0],
         "children": [tile("Tile%d" % i, (i - 1) * TILE, rng, i == 1, props if i == 1 else ()) for i in range(3)]}]}


def write(name, doc):
    path = os.path.join(ROOT, name + ".scene")
    OUT.emit(path, dumps(doc, __file__))


def main():
    os.makedirs(ROOT, exist_ok=True)
    shared_materials()
    write("Ground", start_area())
    write("Ground0", first_stretch())
    for k in range(1, SEGMENTS + 1):
        write("Ground%d" % k, segment_scene(k))


if __name__ == "__main__":
    main()
    sys.exit(OUT.finish())
