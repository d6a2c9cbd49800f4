#!/usr/bin/env python3
"""Writes the main scene: sky and light, the camera rig with the ready-screen camera moves, the aim
indicator and the clouds, and the clips of the two animated objects (Animations/Camera*.anim and
Animations/Arrow*.anim). Deterministic.

    python3 tools/scenes/gen_main_scene.py [--check]     --check: only compare with the files (exit 1 on a difference)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
from generated import Output, dumps  # noqa: E402

OUT = Output(__file__)

GAME_MAIN = os.path.join(os.path.dirname(__file__), "..", "..", "content", "Assets", "GameMain")
ROOT = os.path.join(GAME_MAIN, "Scenes")
ANIMS = "Assets/GameMain/Animations/"
UI_LAYER = 5  # form layouts live here; the 3D camera does not draw it
CLOUDS = [(-160, 10, 0, 18), (-130, 14, 30, 14), (140, 0, 120, 20), (170, 6, 140, 15), (-40, 25, 320, 22)]


def mesh(name, primitive, position, material, rotation=None, **shape):
    m = {"primitive": primitive}
    m.update(shape)
    o = {"name": name, "position": position,
         "components": [{"type": "MeshRenderer", "mesh": m, "material": material}]}
    if rotation:
        o["rotation"] = rotation
    return o


WORLD = "Assets/GameMain/Materials/World/"


def level_looks():
    """The world's look by player level, two levels each, over again every ten levels: the sky, the
    fog (the horizon's colour, so the far ground melts into the sky), the light and the shared world
    materials the ground scenes point at (tools/scenes/gen_scenes.py)."""
    def look(level, name, sky, ambient, sun, grass, sand, road, stripe, trunk, leaves, rock):
        # Below the horizon the sky shows only past the end of the world, seen from high up: it is
        # the fog's colour there, so the fogged ground runs on into it.
        top, horizon, _ = sky
        bottom = horizon
        mats = {"Grass": grass, "Sand": sand, "Road": road, "Stripe": stripe, "Trunk": trunk, "Rock": rock}
        mats.update({"Leaves%d" % i: c for i, c in enumerate(leaves)})
        return {"fromLevel": level, "name": name, "skyTop": top, "skyHorizon": horizon, "skyBottom": bottom,
                "fogColor": horizon, "ambient": ambient, "sunColor": sun,
                "materials": {WORLD + k + ".mat": v + [1] for k, v in mats.items()}}
    return {"type": "Quellar.LevelLook", "sun": "Sun", "cycle": 10, "looks": [
        look(1, "Meadow", ([0.2, 0.45, 0.88, 1], [0.8, 0.87, 0.95, 1], [0.55, 0.6, 0.65, 1]),
             [0.45, 0.47, 0.55, 1], [1, 0.96, 0.88, 1], [0.42, 0.68, 0.33], [0.86, 0.76, 0.52],
             [0.27, 0.28, 0.31], [0.97, 0.93, 0.78], [0.45, 0.31, 0.2],
             [[0.2, 0.55, 0.25], [0.3, 0.62, 0.2], [0.16, 0.46, 0.3]], [0.55, 0.55, 0.58]),
        # Crisp blue sky over a grey-blue autumn haze, not a warm desert glare; fields of fallen
        # leaves in deep russet and brown, orange verges and orange, red and gold trees.
        look(3, "Autumn", ([0.3, 0.52, 0.86, 1], [0.8, 0.8, 0.8, 1], [0.5, 0.42, 0.38, 1]),
             [0.5, 0.46, 0.46, 1], [1, 0.86, 0.62, 1], [0.5, 0.24, 0.1], [0.84, 0.4, 0.1],
             [0.25, 0.24, 0.27], [1, 0.88, 0.58], [0.3, 0.17, 0.1],
             [[0.96, 0.4, 0.06], [0.8, 0.12, 0.06], [0.98, 0.68, 0.1]], [0.48, 0.4, 0.36]),
        look(5, "Desert", ([0.18, 0.5, 0.95, 1], [0.98, 0.9, 0.74, 1], [0.75, 0.6, 0.45, 1]),
             [0.55, 0.5, 0.45, 1], [1, 0.95, 0.8, 1], [0.88, 0.68, 0.42], [0.95, 0.84, 0.6],
             [0.33, 0.3, 0.3], [1, 1, 1], [0.36, 0.52, 0.28],
             [[0.3, 0.56, 0.3], [0.45, 0.62, 0.3], [0.24, 0.48, 0.34]], [0.72, 0.42, 0.28]),
        look(7, "Snow", ([0.35, 0.56, 0.82, 1], [0.88, 0.92, 0.98, 1], [0.7, 0.74, 0.8, 1]),
             [0.56, 0.6, 0.68, 1], [0.95, 0.97, 1, 1], [0.78, 0.84, 0.9], [0.66, 0.72, 0.8],
             [0.3, 0.32, 0.38], [0.95, 0.55, 0.2], [0.35, 0.25, 0.2],
             [[0.1, 0.32, 0.26], [0.9, 0.94, 0.98], [0.14, 0.38, 0.3]], [0.6, 0.66, 0.74]),
        look(9, "Dusk", ([0.2, 0.14, 0.42, 1], [0.96, 0.58, 0.42, 1], [0.42, 0.3, 0.4, 1]),
             [0.46, 0.38, 0.5, 1], [1, 0.62, 0.42, 1], [0.3, 0.44, 0.34], [0.62, 0.5, 0.44],
             [0.2, 0.2, 0.26], [1, 0.82, 0.45], [0.3, 0.2, 0.18],
             [[0.18, 0.32, 0.34], [0.42, 0.26, 0.42], [0.2, 0.4, 0.3]], [0.48, 0.42, 0.5]),
    ]}


def main_scene():
    return {"name": "Main", "objects": [
        {"name": "Environment", "components": [
            {"type": "RenderSettings", "ambient": [0.45, 0.47, 0.55, 1], "fog": True, "fogMode": "Linear",
             "fogColor": [0.8, 0.87, 0.95, 1], "fogStart": 150, "fogEnd": 900,
             "skyTop": [0.2, 0.45, 0.88, 1], "skyHorizon": [0.8, 0.87, 0.95, 1], "skyBottom": [0.8, 0.87, 0.95, 1]},
            level_looks()]},
        {"name": "Sun", "rotation": [50, -30, 0], "components": [
            {"type": "Light", "lightType": "Directional", "color": [1, 0.96, 0.88, 1], "intensity": 0.9}]},
        # The camera's parent: its Animator plays the ready screen's camera moves; their last frames raise
        # "FirstCameraMoveEnd" / "CameraMoveEnd" through the rig's UIHelper. Both end at the rest pose.
        {"name": "CameraRig", "position": [0, 0, 0], "components": [
            {"type": "Animator", "defaultState": "Idle", "states": [
                {"name": "Idle"},
                {"name": "FirstMove", "clip": ANIMS + "CameraFirstMove.anim"},
                {"name": "MoveCamera", "clip": ANIMS + "CameraMoveCamera.anim"}]},
            {"type": "Quellar.UIHelper"}], "children": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5.5, 58], "rotation": [14, 0, 0],
             "components": [{"type": "Camera", "fieldOfView": 60, "near": 0.3, "far": 1500,
                             "clearFlags": "Skybox", "layerCullSpherical": True,
                             "cullingMask": 0xFFFFFFFF & ~(1 << UI_LAYER)},
                            # The run's follow camera, and the blur of the launch and the boosts: a
                            # short streak towards the edges; the middle of the picture, where the car
                            # is, stays sharp.
                            {"type": "CameraScript"},
                            {"type": "GlimoRadialBlur", "enabled": False, "blurStrength": 1.3, "blurWidth": 0.4}]}]},
        # The aim indicator: an upright needle in front of the car swinging about z between -45 and +45
        # degrees; the ready procedure takes minus its z angle as the launch aim.
        {"name": "ArrowObj", "position": [0, 1.6, 76], "components": [
            {"type": "Animator", "states": [{"name": "Swing", "clip": ANIMS + "ArrowSwing.anim"}]}],
         "children": [
            mesh("Arrow", "wedge", [0, 2.2, 0], {"shader": "Standard", "color": [1, 0.8, 0.15, 1]},
                 rotation=[-90, 0, 0], size=[1.2, 0.25, 4.2]),
            mesh("ArrowBase", "sphere", [0, 0, 0], {"shader": "Standard", "color": [1, 0.55, 0.1, 1]},
                 radius=0.35)]},
        {"name": "Clouds", "position": [0, 120, 400], "children": [
            dict(mesh("Cloud%d" % i, "sphere", [x, y, z], {"shader": "Standard", "color": [1, 1, 1, 1]}, radius=r),
                 scale=[2.6, 0.7, 1.6])
            for i, (x, y, z, r) in enumerate(CLOUDS)]},
    ]}


def clips():
    smooth = "smooth"
    return {
        # From high above the road behind the start down to the car.
        "CameraFirstMove.anim": {"name": "FirstMove", "length": 2.2, "tracks": [
            {"path": "", "property": "localPosition", "interpolation": smooth,
             "keys": [[0, 0, 26, -60], [2.2, 0, 0, 0]]}],
            "events": [{"time": 2.2, "function": "AnimationFrameEvnet", "argument": "FirstCameraMoveEnd"}]},
        # Back from a run: a short swoop from above onto the car.
        "CameraMoveCamera.anim": {"name": "MoveCamera", "length": 1.2, "tracks": [
            {"path": "", "property": "localPosition", "interpolation": smooth,
             "keys": [[0, 0, 9, -22], [1.2, 0, 0, 0]]}],
            "events": [{"time": 1.2, "function": "AnimationFrameEvnet", "argument": "CameraMoveEnd"}]},
        # Side to side, pausing a little at each end; linear through the centre so that a perfect
        # (nearly centred) stop needs good timing.
        "ArrowSwing.anim": {"name": "Swing", "length": 3.2, "loop": True, "tracks": [
            {"path": "", "property": "localEuler", "interpolation": "linear",
             "keys": [[0, 0, 0, 0], [0.75, 0, 0, 45], [0.85, 0, 0, 45], [1.6, 0, 0, 0], [2.35, 0, 0, -45],
                      [2.45, 0, 0, -45], [3.2, 0, 0, 0]]}]},
    }


def write_json(path, doc):
    OUT.emit(path, dumps(doc, __file__))


def main():
    write_json(os.path.join(ROOT, "Main.scene"), main_scene())
    anims = os.path.join(GAME_MAIN, "Animations")
    os.makedirs(anims, exist_ok=True)
    for name, clip in clips().items():
        write_json(os.path.join(anims, name), clip)


if __name__ == "__main__":
    main()
    sys.exit(OUT.finish())
