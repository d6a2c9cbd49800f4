#!/usr/bin/env python3
"""Writes the prop templates of the road (content/Assets/GameMain/Entities/Props/<Name>.object), one per
prop row of the Entity table: money coin, diamond, shield orb, cash carrier, obstacle car, crate stack
and the ten speed pads. Built from primitives; deterministic.

Every prop: tag "MapObject" (reset at the end of a run), layer 12 (culled 200 units from the camera,
so only the props near the car are awake), a renderer on its root (its visibility wakes the prop), a
"Prop" component with its kind, and a trigger that is long along the road so that a fast car cannot
pass through it between two physics steps. Pickups and speed pads leave the picture once the car has
passed them (PickupFade: the drawing only).

    python3 tools/props/gen_props.py [--check]     --check: only compare with the files (exit 1 on a difference)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
from generated import Output, dumps  # noqa: E402

OUT = Output(__file__)

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "Assets", "GameMain", "Entities", "Props")
LAYER = 12

GOLD = {"shader": "Standard", "color": [1.0, 0.78, 0.15, 1], "floats": {"_Glossiness": 0.8}}
GOLD_DARK = {"shader": "Standard", "color": [0.85, 0.6, 0.08, 1], "floats": {"_Glossiness": 0.6}}
DIAMOND = {"shader": "Transparent/Diffuse", "color": [0.45, 0.9, 1.0, 0.85], "floats": {"_Glossiness": 1.0}}
SHIELD = {"shader": "Transparent/Diffuse", "color": [0.35, 0.6, 1.0, 0.45]}
SHIELD_CORE = {"shader": "Unlit/Color", "color": [0.7, 0.9, 1.0, 1]}
TYRE = {"shader": "Standard", "color": [0.08, 0.08, 0.09, 1], "floats": {"_Glossiness": 0.1}}
GLASS = {"shader": "Standard", "color": [0.2, 0.3, 0.4, 1], "floats": {"_Glossiness": 0.9}}
WOOD = {"shader": "Standard", "color": [0.62, 0.43, 0.22, 1], "floats": {"_Glossiness": 0.1}}
WOOD_DARK = {"shader": "Standard", "color": [0.45, 0.3, 0.15, 1], "floats": {"_Glossiness": 0.1}}
STRIPE_RED = {"shader": "Standard", "color": [0.9, 0.2, 0.15, 1]}
STRIPE_WHITE = {"shader": "Standard", "color": [0.95, 0.95, 0.95, 1]}

# Speed pads from the gentlest (green) to the strongest (violet).
PAD_COLOURS = [[0.3, 0.85, 0.3], [0.45, 0.85, 0.25], [0.65, 0.85, 0.2], [0.9, 0.85, 0.2], [1.0, 0.7, 0.15],
               [1.0, 0.5, 0.15], [1.0, 0.3, 0.2], [0.95, 0.2, 0.45], [0.75, 0.25, 0.8], [0.55, 0.3, 1.0]]


def material(color, shader="Standard", gloss=None):
    m = {"shader": shader, "color": color}
    if gloss is not None:
        m["floats"] = {"_Glossiness": gloss}
    return m


def renderer(primitive, mat, **shape):
    mesh = {"primitive": primitive}
    mesh.update(shape)
    return {"type": "MeshRenderer", "mesh": mesh, "material": mat}


def part(name, primitive, position, mat, rotation=None, scale=None, **shape):
    o = {"name": name, "layer": LAYER, "position": position, "components": [renderer(primitive, mat, **shape)]}
    if rotation:
        o["rotation"] = rotation
    if scale:
        o["scale"] = scale
    return o


def trigger(size, center):
    return {"type": "BoxCollider", "isTrigger": True, "size": size, "center": center}


def sparkle(name, colour, rate=6, size=(0.3, 0.6), radius=1.2):
    return {"name": name, "layer": LAYER, "components": [{
        "type": "ParticleSystem", "playOnAwake": False, "looping": True, "duration": 1.0,
        "startLifetime": [0.5, 0.9], "startSpeed": [0.3, 0.8], "startSize": list(size),
        "startColor": colour, "rateOverTime": rate, "shape": "Sphere", "shapeRadius": radius,
        "maxParticles": 24, "material": {"shader": "Particles/Additive", "color": [1, 1, 1, 1]}}]}


def prop(name, type_id, root_renderer, trigger_size, trigger_center, children, extra=None):
    components = [root_renderer, {"type": "Prop", "propData": {"id": type_id, "typeId": type_id}},
                  trigger(trigger_size, trigger_center)]
    components += extra or []
    return {"object": {"name": name, "tag": "MapObject", "layer": LAYER, "components": components,
                       "children": children}}


# Pickups leave the picture once the car has passed them (the camera rides behind it).
FADE = {"type": "PickupFade"}
PAD_LENGTH = 7.0
# So do the speed pads, from when the car has left one (their centre half a pad behind its centre).
PAD_FADE = {"type": "PickupFade", "passLength": PAD_LENGTH / 2}


def money():
    # A gold coin standing on its rim (its axis rolled onto x), spinning about the vertical.
    coin = prop("Money", 3, renderer("cylinder", GOLD, radius=0.9, height=0.18, slices=28),
                [3.5, 3.5, 9.0], [0, 0, 0],
                [part("Rim", "torus", [0, 0, 0], GOLD_DARK, radius=0.9, tube=0.09, segments=28, sides=8),
                 part("Mark", "cylinder", [0, 0, 0], GOLD_DARK, radius=0.5, height=0.24, slices=20)],
                extra=[{"type": "GlimoRotate", "isLocal": True, "rotateSpeed": [180, 0, 0]}, FADE])
    coin["object"]["rotation"] = [0, 0, 90]
    return coin


def diamond():
    # Four slices and two stacks of a sphere make an octahedron: a cut gem, stretched upwards.
    return prop("Diamond", 30000, renderer("sphere", DIAMOND, radius=1.1, slices=4, stacks=2),
                [4.0, 4.0, 10.0], [0, 0, 0],
                [part("Crown", "sphere", [0, 0.25, 0], material([0.75, 0.97, 1.0, 0.6], "Transparent/Diffuse"),
                      scale=[0.6, 0.4, 0.6], radius=1.1, slices=8, stacks=2),
                 sparkle("Sparkle", [0.6, 0.95, 1.0, 1.0], rate=8)],
                extra=[{"type": "GlimoRotate", "isLocal": True, "rotateSpeed": [0, 90, 0]}, FADE])


def invincible():
    return prop("Invincible", 2, renderer("sphere", SHIELD, radius=1.4, slices=20, stacks=14),
                [4.0, 4.0, 10.0], [0, 0, 0],
                [part("Core", "sphere", [0, 0, 0], SHIELD_CORE, radius=0.5, slices=12, stacks=8),
                 part("Ring", "torus", [0, 0, 0], material([0.5, 0.8, 1.0, 1], "Unlit/Color"), rotation=[90, 0, 0],
                      radius=1.15, tube=0.07, segments=32, sides=6),
                 sparkle("Glow", [0.5, 0.75, 1.0, 0.9], rate=10, radius=1.5)],
                extra=[{"type": "GlimoRotate", "isLocal": True, "rotateSpeed": [0, 120, 0]}, FADE])


def wheels(track, base_z, wheelbase, radius, y):
    out = []
    for i, z in enumerate((base_z + wheelbase / 2, base_z - wheelbase / 2)):
        for j, x in enumerate((-track / 2, track / 2)):
            out.append(part("Wheel%d%d" % (i, j), "cylinder", [x, y, z], TYRE, rotation=[0, 0, 90],
                            radius=radius, height=0.35, slices=16))
    return out


def cash_carrier():
    # An armoured van: only an invincible car (or one built for it) breaks it open.
    body = material([0.28, 0.42, 0.3, 1], gloss=0.3)
    return prop("CashCarrier", 4, renderer("box", body, size=[2.6, 2.4, 6.2]), [3.4, 3.4, 10.0], [0, 0, 0],
                [part("Cabin", "box", [0, 0.3, 3.5], body, size=[2.5, 1.7, 1.6]),
                 part("Windscreen", "box", [0, 0.7, 4.31], GLASS, size=[2.2, 0.8, 0.05]),
                 part("Band", "box", [0, 0.2, 0], GOLD, size=[2.65, 0.35, 6.25]),
                 part("Sign", "cylinder", [1.33, 0.6, -0.8], GOLD, rotation=[0, 0, 90], radius=0.55, height=0.05),
                 part("Lamp", "sphere", [0, 1.3, 3.6], material([1, 0.6, 0.1, 1], "Unlit/Color"), radius=0.18)]
                + wheels(2.5, 0.6, 4.6, 0.55, -1.0) + [sparkle("Shine", [1.0, 0.85, 0.3, 0.9], rate=5, radius=2.5)],
                extra=[])


def obstacle_car():
    paint = material([0.85, 0.22, 0.2, 1], gloss=0.6)
    return prop("ObstacleCar", 100, renderer("box", paint, size=[1.9, 0.8, 4.2]), [3.0, 3.0, 8.0], [0, 0.6, 0],
                [part("Cabin", "box", [0, 0.7, -0.3], paint, size=[1.7, 0.65, 2.1]),
                 part("Glass", "box", [0, 0.72, -0.3], GLASS, size=[1.72, 0.45, 2.0]),
                 part("LightL", "box", [-0.6, 0.05, 2.11], material([1, 0.95, 0.7, 1], "Unlit/Color"), size=[0.35, 0.15, 0.02]),
                 part("LightR", "box", [0.6, 0.05, 2.11], material([1, 0.95, 0.7, 1], "Unlit/Color"), size=[0.35, 0.15, 0.02])]
                + wheels(1.8, 0.0, 2.8, 0.38, -0.4))


def obstacle():
    # A stack of crates behind a striped barrier.
    return prop("Obstacle", 101, renderer("box", WOOD, size=[1.6, 1.6, 1.6]), [4.0, 3.0, 8.0], [0.4, 0.8, 0],
                [part("Crate2", "box", [1.75, 0, 0.3], WOOD_DARK, rotation=[0, 12, 0], size=[1.6, 1.6, 1.6]),
                 part("Crate3", "box", [0.9, 1.6, 0.1], WOOD, rotation=[0, -8, 0], size=[1.5, 1.5, 1.5]),
                 part("Barrier", "box", [0.8, -0.3, -1.6], STRIPE_WHITE, size=[3.6, 0.5, 0.2]),
                 part("BarStripe", "box", [0.8, -0.3, -1.71], STRIPE_RED, size=[1.2, 0.5, 0.02]),
                 part("PostL", "cylinder", [-0.9, -0.4, -1.6], STRIPE_WHITE, radius=0.08, height=0.8),
                 part("PostR", "cylinder", [2.5, -0.4, -1.6], STRIPE_WHITE, radius=0.08, height=0.8)])


def speed_pad(k):
    c = PAD_COLOURS[k]
    base = material(c + [1], gloss=0.4)
    glow = material([min(1, c[0] + 0.3), min(1, c[1] + 0.3), min(1, c[2] + 0.3), 1], "Unlit/Color")
    arrows = []
    # One more arrow for every two steps of strength.
    for i in range(2 + k // 2):
        z = -2.4 + i * (4.8 / max(1, 1 + k // 2))
        arrows.append(part("Arrow%d" % i, "wedge", [0, 0.09, z], glow, rotation=[0, 0, 0],
                           size=[2.6, 0.04, 1.2]))
    return prop("SpeedPad%d" % k, 200 + k, renderer("box", base, size=[5.0, 0.12, PAD_LENGTH]), [5.5, 3.0, 10.0],
                [0, 1.2, 0],
                [part("EdgeL", "box", [-2.6, 0.05, 0], glow, size=[0.2, 0.16, PAD_LENGTH]),
                 part("EdgeR", "box", [2.6, 0.05, 0], glow, size=[0.2, 0.16, PAD_LENGTH])] + arrows
                + [sparkle("Lift", c + [0.8], rate=10, size=(0.2, 0.4), radius=2.0)], extra=[PAD_FADE])


def write(name, doc):
    OUT.emit(os.path.join(ROOT, name + ".object"), dumps(doc, __file__))


def main():
    os.makedirs(ROOT, exist_ok=True)
    write("Money", money())
    write("Diamond", diamond())
    write("Invincible", invincible())
    write("CashCarrier", cash_carrier())
    write("ObstacleCar", obstacle_car())
    write("Obstacle", obstacle())
    for k in range(10):
        write("SpeedPad%d" % k, speed_pad(k))


if __name__ == "__main__":
    main()
    sys.exit(OUT.finish())
