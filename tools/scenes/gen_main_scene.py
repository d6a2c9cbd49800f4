#!/usr/bin/env python3
"""Writes the main scene: sky and light, the camera rig with the ready-screen camera moves, the aim
indicator and the clouds. Deterministic.

    python3 tools/scenes/gen_main_scene.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "Assets", "GameMain", "Scenes")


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
        # The camera's parent carries the camera moves of the ready screen.
        {"name": "CameraRig", "position": [0, 0, 0], "children": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5.5, 58], "rotation": [14, 0, 0],
             "components": [{"type": "Camera", "fieldOfView": 60, "near": 0.3, "far": 1500,
                             "clearFlags": "Skybox", "layerCullSpherical": True}]}]},
        # The aim indicator: swings from side to side on the ready screen.
        {"name": "ArrowObj", "position": [0, 0.3, 74], "children": [
            mesh("Arrow", "wedge", [0, 0, 4], {"shader": "Standard", "color": [1, 0.8, 0.15, 1]},
                 size=[1.6, 0.3, 6])]},
        {"name": "Clouds", "position": [0, 120, 400], "children": [
            dict(mesh("Cloud%d" % i, "sphere", [x, y, z], {"shader": "Standard", "color": [1, 1, 1, 1]}, radius=r),
                 scale=[2.6, 0.7, 1.6])
            for i, (x, y, z, r) in enumerate([(-160, 10, 0, 18), (-130, 14, 30, 14), (140, 0, 120, 20),
                                               (170, 6, 140, 15), (-40, 25, 320, 22)])]},
    ]}



def main():
    path = os.path.join(ROOT, "Main.scene")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(main_scene(), f, indent=1, separators=(",", ": "))
        f.write("\n")


if __name__ == "__main__":
    main()
