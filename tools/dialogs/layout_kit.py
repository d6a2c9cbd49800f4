"""Small builders for form layouts (.object JSON) and animation clips (.anim JSON)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
from generated import dumps  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CONTENT = os.path.join(ROOT, "content")
GAME = "Assets/GameMain"
SPRITES = GAME + "/UI/UISprites/"
ANIMS = GAME + "/Animations/"
SHOWROOM_LAYER = 21  # the layer only the showroom cameras draw

WHITE = [1, 1, 1, 1]


def rgba(hexcode, a=1.0):
    hexcode = hexcode.lstrip("#")
    return [round(int(hexcode[i:i + 2], 16) / 255.0, 4) for i in (0, 2, 4)] + [a]


def sprite(name):
    return SPRITES + name


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=None, stretch=False):
    if stretch:
        return {"type": "RectTransform", "stretch": True}
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def image(spr=None, color=WHITE, border=None, raycast=False, fill=None, preserve=False):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if spr:
        c["sprite"] = sprite(spr)
    if border:
        c["imageType"] = "Sliced"
        c["border"] = [border] * 4 if isinstance(border, (int, float)) else list(border)
    if fill:
        c["imageType"] = "Filled"
        c["fillMethod"] = fill
        c["fillOrigin"] = 0
        c["fillAmount"] = 1.0
    if preserve:
        c["preserveAspect"] = True
    return c


def text(key, size=32, color=WHITE, align="MiddleCenter", bold=True, best_fit=False):
    c = {"type": "Text", "text": key, "fontSize": size, "color": color, "alignment": align,
         "horizontalOverflow": "Wrap", "verticalOverflow": "Overflow", "raycastTarget": False}
    if bold:
        c["fontStyle"] = "Bold"
    if best_fit:
        c["bestFit"] = True
        c["minSize"] = max(10, size // 2)
        c["maxSize"] = size
    return c


def button(method, argument=None, interactable=True):
    call = {"method": method}
    if argument is not None:
        call["argument"] = str(argument)
    return {"type": "Button", "interactable": interactable, "transition": "ColorTint",
            "colors": {"normal": WHITE, "highlighted": [1, 1, 1, 1], "pressed": [0.8, 0.8, 0.8, 1],
                       "disabled": [0.62, 0.62, 0.66, 0.85]},
            "onClick": [call]}


def node(name, comps=(), children=(), active=True, tag=None, position=None, rotation=None, scale=None, layer=None):
    n = {"name": name}
    if tag:
        n["tag"] = tag
    if layer is not None:
        n["layer"] = layer
    if not active:
        n["active"] = False
    if position is not None:
        n["position"] = list(position)
    if rotation is not None:
        n["rotation"] = list(rotation)
    if scale is not None:
        n["scale"] = list(scale)
    if comps:
        n["components"] = list(comps)
    if children:
        n["children"] = list(children)
    return n


def label(name, key, pos, size, font=32, color=WHITE, align="MiddleCenter", form=None, bold=True, anchor=(0.5, 0.5),
          active=True):
    return node(name, [rect(pos, size, anchor), text(key, font, color, align, bold)], tag=form, active=active)


def particles(name, colors, count=40, speed=(2.5, 5.0), size=(0.12, 0.28), lifetime=(0.6, 1.2), gravity=0.6,
              anchor_camera=None, distance=14.0, offset=(0, 0)):
    """A one-shot burst. With `anchor_camera` it is shown in that showroom camera at its widget; without one
    it is kept out of every camera's sight (the play still happens and can be checked)."""
    ps = {"type": "ParticleSystem", "looping": False, "playOnAwake": False, "duration": 1.0,
          "startLifetime": list(lifetime), "startSpeed": list(speed), "startSize": list(size),
          "startColor": colors[0], "startColor2": colors[-1], "randomColor": len(colors) > 1,
          "gravityModifier": gravity, "rateOverTime": 0, "bursts": [{"time": 0, "count": count}],
          "shape": "Sphere", "shapeRadius": 0.3, "simulationSpace": "World",
          "sizeOverLifetime": [[0, 1], [1, 0]], "maxParticles": count * 2}
    comps = [ps]
    if anchor_camera:
        comps.append({"type": "Quellar.UIModelAnchor", "camera": anchor_camera, "distance": distance,
                      "offset": list(offset)})
        return node(name, comps, layer=SHOWROOM_LAYER)
    return node(name, comps, position=(0, -40000, 0), layer=SHOWROOM_LAYER)


def animator(states, default=None):
    a = {"type": "Animator", "states": states}
    if default:
        a["defaultState"] = default
    return a


def state(name, clip_file, loop=False, next_state=None):
    s = {"name": name, "clip": ANIMS + clip_file, "loop": loop}
    if next_state:
        s["next"] = next_state
    return s


def clip(name, length, tracks, events=(), loop=False):
    return {"name": name, "length": length, "loop": loop, "tracks": tracks, "events": list(events)}


def track(path, prop, keys, interpolation="smooth"):
    return {"path": path, "property": prop, "interpolation": interpolation, "keys": [list(k) for k in keys]}


def event(time, function, argument=""):
    return {"time": time, "function": function, "argument": argument}


def form_in_out(panel="Panel"):
    """The pop-in and fade-out every dialog uses."""
    fin = clip("FormIn", 0.35, [
        track("", "alpha", [(0, 0), (0.15, 1)], "linear"),
        track(panel, "localScale", [(0, 0.7, 0.7, 1), (0.22, 1.06, 1.06, 1), (0.35, 1, 1, 1)]),
    ])
    fout = clip("FormOut", 0.3, [
        track("", "alpha", [(0, 1), (0.25, 0)], "linear"),
        track(panel, "localScale", [(0, 1, 1, 1), (0.25, 0.85, 0.85, 1)]),
    ])
    return fin, fout


def write_json(rel_path, doc, out):
    path = os.path.join(CONTENT, rel_path)
    data = dumps(doc, "tools/dialogs/gen_dialogs.py")
    out[path] = data


def widget_names(tree, wanted):
    """Checks that every wanted widget name is in the tree exactly once; returns the list."""
    counts = {}

    def walk(n):
        counts[n["name"]] = counts.get(n["name"], 0) + 1
        for c in n.get("children", []):
            walk(c)
    walk(tree)
    for w in wanted:
        if counts.get(w, 0) != 1:
            raise SystemExit("widget '%s' appears %d times in '%s'" % (w, counts.get(w, 0), tree["name"]))
    return list(wanted)
