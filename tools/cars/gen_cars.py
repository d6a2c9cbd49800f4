#!/usr/bin/env python3
"""Writes the car entity templates: twenty model shapes, five paints each.

    content/Assets/GameMain/Entities/Cars/Car_<shape 01..20>_<paint 1..5>.object

Car id 10001 + i uses shape i // 5 + 1 and paint i % 5 + 1 (the Entity table points there).

Every car shares one physics layout, scaled to its shape, so that all cars drive alike and the
run's balance lives in the tables, not in the models:
  * root (layer 8): rigid body, chassis box collider, vehicle controller, engine audio, contact shadow
    (its ground is every layer but the ghost car's);
  * child "Body" (layer 13): the cabin as a convex hull collider, which also touches props;
  * the wheels' suspension tops lie inside the chassis box, so that wheel rays never hit the car;
  * at rest the car's origin sits on the road (y = 0);
  * child "Model": the visible parts (primitive meshes); children "WheelFL", "WheelFR", "WheelRL",
    "WheelRR": the wheels, moved by the vehicle controller;
  * child "Particles" with "chedeng", "SpeedUpParticle", "PerfectParticle_new", "AirParticle",
    "wudihd" and "luodi".

Run from anywhere: python3 tools/cars/gen_cars.py [--check]
--check only compares the generated text with the files on disk (exit 1 on a difference).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
from generated import dumps  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT_DIR = os.path.join(ROOT, "content", "Assets", "GameMain", "Entities", "Cars")

# Shared tuning (see engine/vehicle/vehicle_controller.h for the meaning of each value).
MASS = 1000.0
REST_LENGTH = 0.3
TRAVEL = 0.25
STIFFNESS = 40.0
STATIC_SAG = 9.81 / (4 * STIFFNESS)   # compression at rest with four wheels
HARDPOINT_ABOVE_BOX_BOTTOM = 0.15
# The best run's ghost car has a layer of its own (game/replay/ghost_car.h); the contact shadow does not
# take it for ground, or the shadow would lie on the ghost's roof when the car drives over it.
GHOST_LAYER = 9
SHADOW_GROUND_LAYERS = 0xFFFFFFFF & ~(1 << GHOST_LAYER)
# Steering: gentle enough that a late, too-large slide of the finger turns the car towards the middle
# of the road instead of across it into a spin (the sideways acceleration the steering aims for, and
# the wheels' largest angle at walking pace).
LATERAL_GRIP = 14
MAX_STEER_ANGLE = 20
# The steering holds a heading of at most this many degrees off the road's direction; letting go
# straightens the car along the road.
HEADING_LIMIT = 20
# Righting: a car left on its side or roof near the road rolls back onto its wheels, pushed at this
# angular acceleration per radian of tilt (the run's spin limit keeps the roll to about a second).
RIGHTING_STRENGTH = 10

# Twenty model shapes. Sizes in units: length, width, chassis height; wheel radius; wheelbase as
# a share of the length; cabin: length share, height, offset along z (share of length), taper;
# style picks the decorations.
SHAPES = [
    dict(name="Racer",     length=4.2, width=1.9, height=0.45, wheel=0.36, base=0.66, cab=(0.36, 0.42, -0.06, 0.70), style="spoiler"),
    dict(name="Coupe",     length=4.0, width=1.8, height=0.50, wheel=0.35, base=0.64, cab=(0.44, 0.50, -0.04, 0.80), style="plain"),
    dict(name="Buggy",     length=3.5, width=1.9, height=0.40, wheel=0.46, base=0.66, cab=(0.34, 0.55, -0.08, 0.60), style="rollbar"),
    dict(name="Pickup",    length=4.5, width=1.95, height=0.60, wheel=0.42, base=0.66, cab=(0.30, 0.62, 0.10, 0.90), style="bed"),
    dict(name="Van",       length=4.3, width=1.9, height=0.60, wheel=0.36, base=0.64, cab=(0.76, 0.85, -0.06, 0.95), style="plain"),
    dict(name="Formula",   length=4.4, width=1.6, height=0.40, wheel=0.40, base=0.70, cab=(0.18, 0.32, -0.10, 0.60), style="wings"),
    dict(name="Beetle",    length=3.6, width=1.75, height=0.50, wheel=0.34, base=0.62, cab=(0.50, 0.60, -0.02, 0.70), style="dome"),
    dict(name="Muscle",    length=4.5, width=1.95, height=0.55, wheel=0.38, base=0.64, cab=(0.36, 0.45, -0.10, 0.80), style="scoop"),
    dict(name="Jeep",      length=3.8, width=1.9, height=0.60, wheel=0.45, base=0.62, cab=(0.46, 0.70, -0.10, 0.95), style="spare"),
    dict(name="Rally",     length=4.0, width=1.85, height=0.50, wheel=0.38, base=0.64, cab=(0.42, 0.52, -0.04, 0.80), style="lamps"),
    dict(name="Hatch",     length=3.6, width=1.75, height=0.52, wheel=0.34, base=0.66, cab=(0.52, 0.58, -0.10, 0.85), style="plain"),
    dict(name="Limo",      length=4.6, width=1.9, height=0.50, wheel=0.35, base=0.72, cab=(0.62, 0.48, -0.04, 0.90), style="plain"),
    dict(name="Monster",   length=4.0, width=2.1, height=0.60, wheel=0.50, base=0.62, cab=(0.40, 0.60, -0.06, 0.85), style="rollbar"),
    dict(name="Kart",      length=3.4, width=1.7, height=0.40, wheel=0.32, base=0.70, cab=(0.20, 0.30, -0.12, 0.60), style="seat"),
    dict(name="Taxi",      length=4.2, width=1.85, height=0.52, wheel=0.35, base=0.64, cab=(0.46, 0.52, -0.04, 0.85), style="sign"),
    dict(name="Police",    length=4.3, width=1.9, height=0.52, wheel=0.36, base=0.64, cab=(0.46, 0.52, -0.04, 0.85), style="lightbar"),
    dict(name="Rocket",    length=4.4, width=1.8, height=0.48, wheel=0.36, base=0.66, cab=(0.28, 0.40, 0.00, 0.60), style="fins"),
    dict(name="Dragster",  length=4.6, width=1.8, height=0.42, wheel=0.40, base=0.74, cab=(0.20, 0.36, -0.20, 0.60), style="blower"),
    dict(name="Camper",    length=4.5, width=2.0, height=0.60, wheel=0.38, base=0.62, cab=(0.70, 0.95, -0.08, 0.95), style="roofbox"),
    dict(name="Supercar",  length=4.3, width=2.05, height=0.42, wheel=0.37, base=0.66, cab=(0.34, 0.38, -0.02, 0.65), style="spoiler"),
]

# Five paints: body colour, accent colour. Each shape turns the wheel a little so that the hundred
# cars do not repeat.
PAINTS = [
    ((0.86, 0.12, 0.10), (0.98, 0.92, 0.90)),   # red / white
    ((0.10, 0.36, 0.86), (0.98, 0.80, 0.10)),   # blue / yellow
    ((0.98, 0.78, 0.08), (0.10, 0.10, 0.12)),   # yellow / black
    ((0.12, 0.70, 0.30), (0.95, 0.95, 0.95)),   # green / white
    ((0.94, 0.94, 0.96), (0.90, 0.16, 0.40)),   # white / pink
]

GLASS = (0.12, 0.18, 0.28, 1.0)
TYRE = (0.08, 0.08, 0.09, 1.0)
RIM = (0.75, 0.76, 0.80, 1.0)
LIGHT_FRONT = (1.0, 0.95, 0.70, 1.0)
LIGHT_BACK = (0.90, 0.10, 0.08, 1.0)
DARK = (0.15, 0.15, 0.17, 1.0)


def r3(v):
    return [round(float(x), 4) for x in v]


def shade(rgb, hue_turn):
    """Rotates a colour around the grey axis a little (hue_turn in -1..1 of a small angle)."""
    r, g, b = rgb
    m = (r + g + b) / 3.0
    k = 0.18 * hue_turn
    r2, g2, b2 = r + k * (g - m), g + k * (b - m), b + k * (r - m)
    return tuple(max(0.0, min(1.0, c)) for c in (r2, g2, b2))


def color(rgb, a=1.0):
    return r3(list(rgb[:3]) + [a])


def part(name, mesh, position, color_rgba, rotation=None, shader="Standard"):
    node = {"name": name, "position": r3(position)}
    if rotation:
        node["rotation"] = r3(rotation)
    node["components"] = [{"type": "MeshRenderer", "mesh": mesh, "material": {"shader": shader, "color": color_rgba}}]
    return node


def box(size):
    return {"primitive": "box", "size": r3(size)}


def geometry(s):
    """Physics layout shared by the collider, the wheels and the model."""
    L, W, H, R = s["length"], s["width"], s["height"], s["wheel"]
    hard_y = REST_LENGTH - STATIC_SAG + R          # so that the origin rests on the road
    bottom = hard_y - HARDPOINT_ABOVE_BOX_BOTTOM
    top = bottom + H
    base = s["base"] * L
    track = W / 2 - 0.12
    cab_len, cab_h, cab_off, taper = s["cab"]
    return dict(L=L, W=W, H=H, R=R, hard_y=hard_y, bottom=bottom, top=top, base=base, track=track,
                cab_len=cab_len * L, cab_h=cab_h, cab_z=cab_off * L, taper=taper)


def hull_vertices(g):
    """Cabin hull: a box from the chassis top, narrower at its roof."""
    hw, hl = g["W"] / 2 - 0.05, g["cab_len"] / 2
    tw, tl = hw * g["taper"], hl * g["taper"]
    y0, y1, z = g["top"] - 0.02, g["top"] + g["cab_h"], g["cab_z"]
    v = []
    for y, w, l in ((y0, hw, hl), (y1, tw, tl)):
        for sx in (-1, 1):
            for sz in (-1, 1):
                v.append(r3([sx * w, y, z + sz * l]))
    return v


def model_parts(s, g, body, accent):
    L, W, H, top, bottom = g["L"], g["W"], g["H"], g["top"], g["bottom"]
    parts = [
        part("Chassis", box([W, H, L]), [0, bottom + H / 2, 0], color(body)),
        part("Skirt", box([W + 0.04, 0.12, L * 0.96]), [0, bottom + 0.06, 0], color(DARK)),
        part("Cabin", box([W * (0.5 + g["taper"] / 2) - 0.1, g["cab_h"], g["cab_len"] * (0.5 + g["taper"] / 2)]),
             [0, top + g["cab_h"] / 2, g["cab_z"]], color(GLASS)),
        part("Roof", box([W * g["taper"] - 0.1, 0.06, g["cab_len"] * g["taper"]]),
             [0, top + g["cab_h"] + 0.03, g["cab_z"]], color(body)),
        part("Stripe", box([0.3, 0.02, L * 0.98]), [0, top + 0.01, 0], color(accent)),
    ]
    for side in (-1, 1):
        x = side * (W / 2 - 0.3)
        parts.append(part("HeadLight" + ("L" if side < 0 else "R"), box([0.35, 0.14, 0.05]),
                          [x, top - 0.12, L / 2 + 0.01], color(LIGHT_FRONT), shader="Unlit/Color"))
        parts.append(part("TailLight" + ("L" if side < 0 else "R"), box([0.35, 0.12, 0.05]),
                          [x, top - 0.12, -L / 2 - 0.01], color(LIGHT_BACK), shader="Unlit/Color"))
    style = s["style"]
    if style == "spoiler":
        parts.append(part("Spoiler", box([W * 0.9, 0.06, 0.4]), [0, top + 0.32, -L / 2 + 0.25], color(accent)))
        for side in (-1, 1):
            parts.append(part("SpoilerPost", box([0.06, 0.3, 0.08]), [side * W * 0.3, top + 0.15, -L / 2 + 0.25], color(DARK)))
    elif style == "wings":
        parts.append(part("FrontWing", box([W * 1.05, 0.05, 0.45]), [0, bottom + 0.1, L / 2 - 0.1], color(accent)))
        parts.append(part("RearWing", box([W * 0.9, 0.08, 0.45]), [0, top + 0.45, -L / 2 + 0.2], color(accent)))
        parts.append(part("Nose", {"primitive": "wedge", "size": r3([W * 0.5, 0.2, L * 0.3])},
                          [0, top, L * 0.32], color(body), rotation=[0, 180, 0]))
    elif style == "rollbar":
        for z in (-0.15, 0.15):
            parts.append(part("RollBar", box([W * 0.8, 0.08, 0.08]), [0, top + g["cab_h"] + 0.1, g["cab_z"] + z * L], color(DARK)))
    elif style == "bed":
        parts.append(part("Bed", box([W * 0.92, 0.3, L * 0.36]), [0, top + 0.15, -L * 0.28], color(accent)))
    elif style == "dome":
        parts.append(part("Dome", {"primitive": "sphere", "radius": round(W * 0.42, 3)}, [0, top + 0.05, g["cab_z"]], color(body)))
    elif style == "scoop":
        parts.append(part("Scoop", {"primitive": "wedge", "size": r3([0.6, 0.18, 0.7])}, [0, top, L * 0.25], color(DARK)))
    elif style == "spare":
        parts.append(part("Spare", {"primitive": "cylinder", "radius": g["R"] * 0.9, "height": 0.25},
                          [0, top, -L / 2 - 0.12], color(TYRE), rotation=[90, 0, 0]))
    elif style == "lamps":
        for x in (-0.45, -0.15, 0.15, 0.45):
            parts.append(part("RoofLamp", {"primitive": "sphere", "radius": 0.1},
                              [x * W, top + g["cab_h"] + 0.1, g["cab_z"] + g["cab_len"] * 0.3], color(LIGHT_FRONT), shader="Unlit/Color"))
    elif style == "seat":
        parts.append(part("Seat", box([0.6, 0.5, 0.5]), [0, top + 0.25, -L * 0.1], color(accent)))
        parts.append(part("SteeringWheel", {"primitive": "torus", "radius": 0.18, "tube": 0.03},
                          [0, top + 0.35, L * 0.06], color(DARK), rotation=[70, 0, 0]))
    elif style == "sign":
        parts.append(part("TaxiSign", box([0.6, 0.2, 0.25]), [0, top + g["cab_h"] + 0.16, g["cab_z"]], color(accent), shader="Unlit/Color"))
    elif style == "lightbar":
        parts.append(part("LightRed", box([0.45, 0.14, 0.25]), [-0.25, top + g["cab_h"] + 0.12, g["cab_z"]], color((0.95, 0.1, 0.1)), shader="Unlit/Color"))
        parts.append(part("LightBlue", box([0.45, 0.14, 0.25]), [0.25, top + g["cab_h"] + 0.12, g["cab_z"]], color((0.1, 0.3, 0.95)), shader="Unlit/Color"))
    elif style == "fins":
        for side in (-1, 1):
            parts.append(part("Fin", {"primitive": "wedge", "size": r3([0.08, 0.6, 0.9])},
                              [side * (W / 2 - 0.1), top, -L / 2 + 0.45], color(accent), rotation=[0, 180, 0]))
        parts.append(part("Booster", {"primitive": "cylinder", "radius": 0.25, "height": 0.5},
                          [0, top - 0.1, -L / 2 - 0.15], color(DARK), rotation=[90, 0, 0]))
    elif style == "blower":
        parts.append(part("Blower", box([0.5, 0.4, 0.6]), [0, top + 0.2, L * 0.18], color(RIM)))
    elif style == "roofbox":
        parts.append(part("RoofBox", box([W * 0.7, 0.3, g["cab_len"] * 0.7]), [0, top + g["cab_h"] + 0.15, g["cab_z"]], color(accent)))
    return parts


def wheel_nodes(g, accent):
    nodes = []
    R = g["R"]
    for name, x, z, steer in (("WheelFL", -g["track"], g["base"] / 2, True), ("WheelFR", g["track"], g["base"] / 2, True),
                              ("WheelRL", -g["track"], -g["base"] / 2, False), ("WheelRR", g["track"], -g["base"] / 2, False)):
        y = g["hard_y"] - (REST_LENGTH - STATIC_SAG)
        tyre = part("Tyre", {"primitive": "cylinder", "radius": round(R, 4), "height": 0.32}, [0, 0, 0], color(TYRE), rotation=[0, 0, 90])
        rim = part("Rim", {"primitive": "cylinder", "radius": round(R * 0.6, 4), "height": 0.34}, [0, 0, 0], color(RIM), rotation=[0, 0, 90])
        cap = part("Cap", {"primitive": "cylinder", "radius": round(R * 0.25, 4), "height": 0.36}, [0, 0, 0], color(accent), rotation=[0, 0, 90])
        nodes.append({"name": name, "position": r3([x, y, z]), "children": [tyre, rim, cap]})
    return nodes


def wheel_settings(g):
    wheels = []
    for name, x, z, steer in (("WheelFL", -g["track"], g["base"] / 2, True), ("WheelFR", g["track"], g["base"] / 2, True),
                              ("WheelRL", -g["track"], -g["base"] / 2, False), ("WheelRR", g["track"], -g["base"] / 2, False)):
        wheels.append({"name": name, "position": r3([x, g["hard_y"], z]), "radius": round(g["R"], 4),
                       "steer": steer, "drive": True})
    return wheels


def particles(g):
    L, top = g["L"], g["top"]
    additive = lambda c: {"shader": "Particles/Additive", "color": color(c)}
    alpha = lambda c: {"shader": "Particles/Alpha", "color": color(c)}
    return {
        "name": "Particles",
        "children": [
            {"name": "chedeng", "position": r3([0, top - 0.12, L / 2 + 0.1]), "components": [{
                "type": "ParticleSystem", "playOnAwake": False, "looping": True, "duration": 1.0,
                "startLifetime": 0.2, "startSpeed": 0.0, "startSize": [0.5, 0.7], "startColor": color((1.0, 0.92, 0.6), 0.8),
                "rateOverTime": 30, "shape": "Box", "shapeBox": r3([g["W"] - 0.5, 0.05, 0.05]), "maxParticles": 20,
                "material": additive((1.0, 0.95, 0.7))}]},
            {"name": "SpeedUpParticle", "position": r3([0, top - 0.2, -L / 2 - 0.1]), "rotation": [0, 180, 0], "components": [{
                "type": "ParticleSystem", "playOnAwake": False, "looping": True, "duration": 1.0,
                "startLifetime": [0.2, 0.4], "startSpeed": [6, 10], "startSize": [0.4, 0.8],
                "startColor": color((1.0, 0.55, 0.1)), "startColor2": color((1.0, 0.9, 0.3)),
                "rateOverTime": 80, "shape": "Cone", "shapeAngle": 12, "shapeRadius": 0.3, "simulationSpace": "World",
                "sizeOverLifetime": [[0, 1], [1, 0.2]], "colorOverLifetime": [[0, 1, 1, 1, 1], [1, 1, 1, 1, 0]],
                "material": additive((1.0, 0.7, 0.3))}]},
            {"name": "PerfectParticle_new", "position": r3([0, top, 0]), "components": [{
                "type": "ParticleSystem", "playOnAwake": False, "looping": True, "duration": 1.0,
                "startLifetime": [0.4, 0.8], "startSpeed": [0.5, 2], "startSize": [0.2, 0.45],
                "startColor": color((1.0, 0.85, 0.2)), "startColor2": color((1.0, 1.0, 0.8)),
                "rateOverTime": 40, "shape": "Sphere", "shapeRadius": 1.6, "simulationSpace": "World",
                "colorOverLifetime": [[0, 1, 1, 1, 1], [1, 1, 1, 1, 0]], "material": additive((1.0, 0.9, 0.4))}]},
            {"name": "AirParticle", "position": r3([0, top, -L / 2]), "rotation": [0, 180, 0], "components": [{
                "type": "ParticleSystem", "playOnAwake": False, "looping": True, "duration": 1.0,
                "startLifetime": [0.4, 0.7], "startSpeed": [1, 3], "startSize": [0.3, 0.6],
                "startColor": color((0.85, 0.95, 1.0), 0.7), "rateOverTime": 50, "shape": "Cone",
                "shapeAngle": 20, "shapeRadius": 0.6, "simulationSpace": "World",
                "sizeOverLifetime": [[0, 0.6], [1, 1.4]], "colorOverLifetime": [[0, 1, 1, 1, 0.8], [1, 1, 1, 1, 0]],
                "material": alpha((0.9, 0.97, 1.0))}]},
            {"name": "wudihd", "position": r3([0, top, 0]), "components": [{
                "type": "ParticleSystem", "playOnAwake": False, "looping": True, "duration": 1.0,
                "startLifetime": [0.3, 0.6], "startSpeed": [0.2, 0.8], "startSize": [0.5, 0.9],
                "startColor": color((0.3, 0.7, 1.0), 0.6), "startColor2": color((0.7, 0.4, 1.0), 0.6),
                "rateOverTime": 60, "shape": "Sphere", "shapeRadius": round(g["L"] * 0.55, 3),
                "colorOverLifetime": [[0, 1, 1, 1, 1], [1, 1, 1, 1, 0]], "material": additive((0.5, 0.8, 1.0))}]},
            {"name": "luodi", "position": [0, 0.05, 0], "rotation": [-90, 0, 0], "components": [{
                "type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 1.0,
                "startLifetime": [0.5, 0.9], "startSpeed": [3, 6], "startSize": [0.6, 1.2],
                "startColor": color((0.72, 0.64, 0.52), 0.8), "rateOverTime": 0,
                "bursts": [{"time": 0, "count": 40}], "shape": "Cone", "shapeAngle": 80,
                "shapeRadius": round(g["W"] * 0.6, 3), "gravityModifier": 0.4, "drag": 1.5, "simulationSpace": "World",
                "sizeOverLifetime": [[0, 0.6], [1, 1.6]], "colorOverLifetime": [[0, 1, 1, 1, 0.9], [1, 1, 1, 1, 0]],
                "material": alpha((0.75, 0.68, 0.55))}]},
        ],
    }


def car(shape_index, paint_index):
    s = SHAPES[shape_index]
    g = geometry(s)
    body, accent = PAINTS[paint_index]
    turn = (shape_index % 5 - 2) / 2.0
    body, accent = shade(body, turn), shade(accent, -turn)
    name = "Car_%02d_%d" % (shape_index + 1, paint_index + 1)
    chassis_center = [0, g["bottom"] + g["H"] / 2, 0]
    return {
        "name": name,
        "tag": "Player",
        "layer": 8,
        "components": [
            {"type": "Rigidbody", "mass": MASS, "drag": 0.0, "angularDrag": 0.5, "useGravity": True,
             "isKinematic": False, "collisionDetection": "Continuous", "maxAngularVelocity": 7,
             "centerOfMass": r3([0, g["bottom"] + 0.1, 0])},
            {"type": "BoxCollider", "center": r3(chassis_center), "size": r3([g["W"], g["H"], g["L"]]),
             "material": {"name": "CarBody", "friction": 0.3, "bounciness": 0.0}},
            {"type": "VehicleController", "wheels": wheel_settings(g),
             "suspensionRestLength": REST_LENGTH, "suspensionTravel": TRAVEL, "suspensionStiffness": STIFFNESS,
             "dampingCompression": 4.0, "dampingRelaxation": 5.0, "frictionSlip": 6.0, "rollInfluence": 0.05,
             "maxSteerAngle": MAX_STEER_ANGLE, "lateralGrip": LATERAL_GRIP,
             "headingLimit": HEADING_LIMIT, "headingResponse": 2.5, "steerSpeed": 240, "motorAcceleration": 30, "maxSpeed": 90,
             "brakeDeceleration": 40, "coastDeceleration": 4.0, "uprightStiffness": 12, "uprightDamping": 3,
             # Left on its side or roof, it rolls back onto its wheels after a moment.
             "rightingStrength": RIGHTING_STRENGTH, "rightingDamping": 2.0, "rightingTilt": 60, "rightingDelay": 0.4,
             "rightingReach": 2.5},
            {"type": "EngineAudio", "clip": "engine_loop", "minPitch": 0.7, "maxPitch": 2.2, "topSpeed": 120,
             "idleVolume": 0.15, "fullVolume": 0.4},
            {"type": "ContactShadow", "size": r3([g["W"] + 0.5, g["L"] + 0.6]), "opacity": 0.55, "fadeHeight": 12,
             "groundLayers": SHADOW_GROUND_LAYERS},
        ],
        "children": [
            {"name": "Body", "layer": 13, "components": [
                {"type": "MeshCollider", "convex": True, "vertices": hull_vertices(g),
                 "material": {"name": "CarBody", "friction": 0.3, "bounciness": 0.0}}]},
            {"name": "Model", "children": model_parts(s, g, body, accent)},
        ] + wheel_nodes(g, accent) + [particles(g)],
    }


def names():
    return ["Car_%02d_%d" % (s + 1, p + 1) for s in range(len(SHAPES)) for p in range(len(PAINTS))]


def main():
    check = "--check" in sys.argv[1:]
    os.makedirs(OUT_DIR, exist_ok=True)
    stale = []
    for si in range(len(SHAPES)):
        for pi in range(len(PAINTS)):
            doc = {"object": car(si, pi)}
            text = dumps(doc, __file__)
            path = os.path.join(OUT_DIR, doc["object"]["name"] + ".object")
            if check:
                try:
                    with open(path, encoding="utf-8") as f:
                        if f.read() != text:
                            stale.append(path)
                except OSError:
                    stale.append(path)
            else:
                with open(path, "w", encoding="utf-8", newline="\n") as f:
                    f.write(text)
    if check:
        for p in stale:
            print("out of date:", os.path.relpath(p, ROOT))
        if stale:
            print("edited by hand or stale: change tools/cars/gen_cars.py (not the files) and run: python3 tools/cars/gen_cars.py")
        return 1 if stale else 0
    print("wrote %d car templates to %s" % (len(SHAPES) * len(PAINTS), os.path.relpath(OUT_DIR, ROOT)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
