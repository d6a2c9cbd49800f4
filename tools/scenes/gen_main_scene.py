#!/usr/bin/env python3
"""Writes the main scene: sky and light, the camera rig with the ready-screen camera moves, the aim
indicator and the clouds, and the clips of the two animated objects (Animations/Camera*.anim and
Animations/Arrow*.anim). Deterministic.

    python3 tools/scenes/gen_main_scene.py
"""
import json
import os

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


def main_scene():
    return {"name": "Main", "objects": [
        {"name": "Environment", "components": [
            {"type": "RenderSettings", "ambient": [0.45, 0.47, 0.55, 1], "fog": True, "fogMode": "Linear",
             "fogColor": [0.8, 0.87, 0.95, 1], "fogStart": 150, "fogEnd": 900,
             "skyTop": [0.2, 0.45, 0.88, 1], "skyHorizon": [0.8, 0.87, 0.95, 1], "skyBottom": [0.55, 0.6, 0.65, 1]}]},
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
                            # The run's follow camera, and the blur of the launch and the boosts.
                            {"type": "CameraScript"},
                            {"type": "GlimoRadialBlur", "enabled": False}]}]},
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
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, separators=(",", ": "))
        f.write("\n")


def main():
    write_json(os.path.join(ROOT, "Main.scene"), main_scene())
    anims = os.path.join(GAME_MAIN, "Animations")
    os.makedirs(anims, exist_ok=True)
    for name, clip in clips().items():
        write_json(os.path.join(anims, name), clip)


if __name__ == "__main__":
    main()
