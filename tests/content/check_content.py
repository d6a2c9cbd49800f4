#!/usr/bin/env python3
"""Checks the game's static content the way the game will read it: the nine tables (column layouts,
ids, the rules the game relies on), the configuration and its formulas, the dictionaries (XML shape,
same keys in every language, no clash with the built-in dictionary), the main fonts (licence
beside them, a glyph for every character of their language's texts), that the table texts a
player reads (task descriptions, car skills) have their entry in every dictionary, and the sound
effects (every Sound and UISound row names a readable wav that is neither silent nor clipping).
Formulas are evaluated by the game's own evaluator (quellar-calc --batch). Standard library only.

    python3 tests/content/check_content.py [--root REPO] [--calc build/quellar-calc]

Prints one line per problem and exits 1 when there is any.
"""
import argparse
import json
import math
import os
import re
import struct
import subprocess
import sys
import wave
import xml.etree.ElementTree as ET

LANGUAGES = ["ChineseSimplified", "ChineseTraditional", "English", "Korean"]
INT_MAX = 2**31 - 1

# Column layouts: index -> type; column 0 is never read.
LAYOUTS = {
    "Entity": {1: "int", 3: "string"},
    "Music": {1: "int", 3: "string"},
    "Scene": {1: "int", 3: "string", 4: "int"},
    "Sound": {1: "int", 3: "string", 4: "int", 5: "bool", 6: "float", 7: "float", 8: "float"},
    "UIForm": {1: "int", 3: "string", 4: "string", 5: "bool", 6: "bool"},
    "UISound": {1: "int", 3: "string", 4: "int", 5: "float"},
    "Level": {1: "int", 2: "int"},
    "Car": {1: "int", 2: "bool", 3: "int", 4: "string", 5: "string", 6: "int", 7: "int", 8: "int",
            10: "int", 11: "int", 12: "string", 13: "string"},
    "Challenge": {1: "int", 2: "int", 3: "int", 4: "int", 5: "int", 6: "string", 7: "int"},
}

CONFIG_FIELDS = {  # ConfigComponent fields and the JSON kind each must have
    "nowForce": "number", "cameraDis": "number", "cameraAngle": "number", "maxHight": "number",
    "defZYAngle": "number", "loopMapSize": "int", "forceCalculator": "formula",
    "forceMoneyCalculator": "formula", "dragAirCalculator": "formula", "dragBrakerCalculator": "formula",
    "dragMoneyCalculator": "formula", "oilCalculator": "formula", "bouncinessCalculator": "formula",
    "oilMoneyCalculator": "formula", "offLineCalculator": "formula", "offLineMoneyCalculator": "formula",
    "runGetMoneyCalculator": "formula", "defCarPosition": "vec3", "defCameraPosition": "vec3",
    "defCameraEulerAngles": "vec3", "speedUpV": "numbers", "glimoRadialBlurTime": "formula",
    "airParticleTime": "formula", "deviceModels": "devices", "buildInfo": "file", "defaultDictionary": "file",
}
PRICE_FORMULAS = {"forceMoneyCalculator": "ForceLevel", "dragMoneyCalculator": "DragLevel",
                  "oilMoneyCalculator": "OilLevel", "offLineMoneyCalculator": "OffLineLevel"}
EFFECT_FORMULAS = ["forceCalculator", "dragAirCalculator", "oilCalculator", "bouncinessCalculator",
                   "offLineCalculator", "dragBrakerCalculator"]
ARG_FORMULAS = {"runGetMoneyCalculator": [0, 1, 375, 10000, 1000000],
                "glimoRadialBlurTime": [0.0, 150.5, 400.0], "airParticleTime": [0.0, 150.5, 400.0]}


# --------------------------------------------------------------------------------------------------
# Tables

def split_lines(text):
    return re.split(r"\r\n|\r|\n", text)


def parse_value(text, kind):
    if kind == "int":
        if not re.fullmatch(r"[+-]?\d+", text.strip()) or not -2**31 <= int(text) <= INT_MAX:
            raise ValueError(f"{text!r} is not an int")
        return int(text)
    if kind == "float":
        v = float(text)
        if not math.isfinite(v):
            raise ValueError(f"{text!r} is not a finite float")
        return v
    if kind == "bool":
        if text.lower() not in ("true", "false"):
            raise ValueError(f"{text!r} is not a bool")
        return text.lower() == "true"
    return text


def parse_table(name, text):
    """Rows as dicts index -> value, and a list of problems (a bad row rejects the whole table)."""
    layout, rows, errors, ids = LAYOUTS[name], [], [], set()
    for n, line in enumerate(split_lines(text), 1):
        if not line or line.startswith("#"):
            continue
        cols = line.split("\t")
        need = max(layout) + 1
        if len(cols) < need:
            errors.append(f"{name}.txt:{n}: {len(cols)} columns, the row needs {need}")
            continue
        try:
            row = {i: parse_value(cols[i], kind) for i, kind in layout.items()}
        except ValueError as e:
            errors.append(f"{name}.txt:{n}: {e}")
            continue
        if row[1] in ids:
            errors.append(f"{name}.txt:{n}: repeated id {row[1]}")
        ids.add(row[1])
        rows.append(row)
    if not rows and not errors:
        errors.append(f"{name}.txt: no rows")
    return rows, errors


def check_tables(tables):
    """Rules the game relies on; `tables` maps name -> parsed rows."""
    e = []
    cars = {r[1]: r for r in tables["Car"]}
    if sorted(cars) != list(range(10001, 10101)):
        e.append("Car: the ids must be exactly 10001..10100")
    for cid, day in ((10086, 2), (10091, 4), (10096, 5)):
        if cid in cars and (cars[cid][10], cars[cid][3]) != (0, day):
            e.append(f"Car {cid}: the login gift of day {day} needs BuyType 0 and Diamond {day}")
    for cid, r in cars.items():
        if r[10] == 0 and cid not in (10086, 10091, 10096):
            e.append(f"Car {cid}: BuyType 0 (login gift) but no login day gives it")
        if r[10] not in (0, 1, 2, 3):
            e.append(f"Car {cid}: BuyType {r[10]} shows as locked for ever")
        if r[10] == 2 and r[3] <= 0:
            e.append(f"Car {cid}: a distance car needs a positive distance")
        if r[10] in (1, 3) and r[3] < 0:
            e.append(f"Car {cid}: negative price")
        for col, what in ((6, "StrLevel"), (7, "SpeLevel"), (8, "BouLevel")):
            if not 1 <= r[col] <= 5:
                e.append(f"Car {cid}: {what} {r[col]} outside 1..5")
        if not 0 <= r[11] <= 9:
            e.append(f"Car {cid}: Skill {r[11]} is no CarSkill")
        if not r[4].strip() or not r[13].strip() or not r[12].strip():
            e.append(f"Car {cid}: empty name, skill text or Flyman state")
        if not re.fullmatch(r"[A-Za-z][A-Za-z0-9_]*", r[5]):
            e.append(f"Car {cid}: LevelName {r[5]!r} must be a widget name")
    missing_skills = set(range(1, 10)) - {r[11] for r in cars.values()}
    if missing_skills:
        e.append(f"Car: no car has the skills {sorted(missing_skills)}")
    distances = [r[3] for r in tables["Car"] if r[10] == 2]
    if distances != sorted(distances):
        e.append("Car: distance cars should come in rising order (the unlock dialogs follow table order)")

    entities = {r[1]: r[3] for r in tables["Entity"]}
    for cid in range(10001, 10101):
        i = cid - 10001
        want = "Cars/Car_%02d_%d" % (i // 5 + 1, i % 5 + 1)
        if entities.get(cid) != want:
            e.append(f"Entity {cid}: asset {entities.get(cid)!r}, expected {want!r}")

    by_slot = {}
    for r in tables["Challenge"]:
        by_slot.setdefault(r[7], set()).add(r[2])
        if r[3] <= 0 or r[4] < 0 or r[5] < 0 or not r[6].strip():
            e.append(f"Challenge {r[1]}: needs a positive count, rewards >= 0 and a description")
        if not 1 <= r[2] <= 5:
            e.append(f"Challenge {r[1]}: ChallengeType {r[2]} has no counter")
    for slot in (1, 2, 3):
        if by_slot.get(slot, set()) != {1, 2, 3, 4, 5}:
            e.append(f"Challenge: slot {slot} covers the kinds {sorted(by_slot.get(slot, []))}, not 1..5")
    if set(by_slot) - {1, 2, 3}:
        e.append(f"Challenge: rows for slots {sorted(set(by_slot) - {1, 2, 3})} are never drawn")

    levels = sorted((r[1], r[2]) for r in tables["Level"])
    if not levels or levels[0] != (1, 0):
        e.append("Level: level 1 must be reached at 0 m")
    if [i for i, _ in levels] != list(range(1, len(levels) + 1)):
        e.append("Level: ids must run 1, 2, 3 ... without gaps")
    if any(b[1] <= a[1] for a, b in zip(levels, levels[1:])):
        e.append("Level: Exp must rise from level to level")
    if levels and levels[-1][1] != INT_MAX:
        e.append("Level: the last row needs Exp 2147483647 so that every distance has a next level")
    if len(levels) < 3 or levels[-2][1] < 100000:
        e.append("Level: the levels should reach 100000 m and beyond")

    sounds = {r[1]: r for r in tables["Sound"]}
    if sorted(sounds) != list(range(10000, 10011)):
        e.append("Sound: the ids must be exactly 10000..10010")
    for sid, loop in ((10009, True), (10010, True), (10000, False), (10001, False), (10003, False),
                      (10004, False), (10005, False), (10008, False)):
        if sid in sounds and sounds[sid][5] != loop:
            e.append(f"Sound {sid}: Loop must be {loop} (" + ("it is stopped by the game" if loop else
                                                                "nothing ever stops it") + ")")
    for r in list(tables["Sound"]) + list(tables["UISound"]):
        vol = r[6] if 6 in r else r[5]
        if not 0 < vol <= 1:
            e.append(f"Sound {r[1]}: volume {vol} outside (0, 1]")
    if sorted(r[1] for r in tables["UISound"]) != list(range(20001, 20007)):
        e.append("UISound: the ids must be exactly 20001..20006")
    forms = {r[1]: r for r in tables["UIForm"]}
    if sorted(forms) != [1] + list(range(100, 110)):
        e.append("UIForm: the ids must be 1 and 100..109 (106 is the guide)")
    if 103 in forms and 100 in forms and forms[103][4] != forms[100][4]:
        e.append("UIForm: the garage must share the main form's group (the main form swaps the car on resume)")
    for fid in (101, 104, 105, 106, 107, 108, 109):
        if fid in forms and 100 in forms and forms[fid][4] == forms[100][4] and forms[fid][6]:
            e.append(f"UIForm {fid}: pausing the main form's group would hide the run's display")
    music = {r[1] for r in tables["Music"]}
    if not {1, 2} <= music:
        e.append("Music: ids 1 (garage) and 2 (main scene) are needed")
    scenes = {r[1]: r for r in tables["Scene"]}
    if 2 not in scenes or scenes[2][3] != "Main":
        e.append("Scene: row 2 must load the scene Main")
    for r in tables["Scene"]:
        if r[4] > 0 and r[4] not in music:
            e.append(f"Scene {r[1]}: background music {r[4]} has no Music row")
    return e


# --------------------------------------------------------------------------------------------------
# Configuration

def check_config(config_dir, formula):
    e = []
    path = os.path.join(config_dir, "Config.json")
    try:
        with open(path, encoding="utf-8") as f:
            cfg = json.load(f)
    except (OSError, ValueError) as ex:
        return [f"Config.json: {ex}"]
    for key in cfg:
        if key not in CONFIG_FIELDS and key != "generator":  # the generator that wrote the file
            e.append(f"Config.json: unknown key {key!r} (a typo is silently ignored by the game)")
    for key, kind in CONFIG_FIELDS.items():
        if key not in cfg:
            e.append(f"Config.json: {key} is missing")
            continue
        v = cfg[key]
        num = lambda x: isinstance(x, (int, float)) and not isinstance(x, bool)  # noqa: E731
        ok = {"number": lambda: num(v), "int": lambda: isinstance(v, int) and not isinstance(v, bool) and v > 0,
              "formula": lambda: isinstance(v, str) and v.strip() != "",
              "vec3": lambda: isinstance(v, list) and len(v) == 3 and all(num(x) for x in v),
              "numbers": lambda: isinstance(v, list) and len(v) >= 10 and all(num(x) and x > 0 for x in v),
              "devices": lambda: isinstance(v, list) and all(
                  isinstance(d, dict) and isinstance(d.get("modelName"), str) and isinstance(d.get("deviceName"), str)
                  and isinstance(d.get("qualityLevel"), int) and 0 <= d["qualityLevel"] <= 5 for d in v),
              "file": lambda: isinstance(v, str) and os.path.isfile(os.path.join(config_dir, v))}[kind]()
        if not ok:
            e.append(f"Config.json: {key} = {v!r} is not a valid {kind}"
                     + (" (speed pads 200..209 need ten positive values)" if kind == "numbers" else ""))
    if e:
        return e
    for key in CONFIG_FIELDS:
        if CONFIG_FIELDS[key] != "formula":
            continue
        try:
            formula.parse(cfg[key])
        except formula.FormulaError as ex:
            e.append(f"Config.json: {key} does not parse: {ex}")
            continue
        params = formula.parameters(cfg[key])
        if key in ARG_FORMULAS and "Args0" not in params:
            e.append(f"Config.json: {key} never reads its argument [Args0]")
        for p in params:
            if p.lower().startswith("args") and not p.startswith("Args"):
                e.append(f"Config.json: {key} names [{p}], which only a saved setting could answer")
    if e:
        return e
    for lvl in range(0, 201):
        s = {k: lvl for k in ("ForceLevel", "DragLevel", "OilLevel", "OffLineLevel")}
        try:
            for key in EFFECT_FORMULAS:
                if formula.calculate(cfg[key], s) <= 0:
                    e.append(f"Config.json: {key} is not positive at level {lvl}")
            for key, lk in PRICE_FORMULAS.items():
                now = formula.calculate(cfg[key], {lk: lvl})
                nxt = formula.calculate(cfg[key], {lk: lvl + 1})
                if not (1 <= now <= INT_MAX) or nxt < now:
                    e.append(f"Config.json: {key} at level {lvl} = {now}: prices must be >= 1, fit an int and not fall")
        except formula.FormulaError as ex:
            e.append(f"Config.json: evaluation failed at level {lvl}: {ex}")
        if e:
            return e
    for key, samples in ARG_FORMULAS.items():
        for a in samples:
            v = formula.calculate(cfg[key], {}, [a])
            if not (0 <= v <= INT_MAX):
                e.append(f"Config.json: {key}({a}) = {v} out of range")
    if formula.calculate(cfg["runGetMoneyCalculator"], {}, [375]) < 1:
        e.append("Config.json: a run of a few hundred metres must earn money")
    try:
        with open(os.path.join(config_dir, cfg["buildInfo"]), encoding="utf-8") as f:
            info = json.load(f)
        if not (isinstance(info.get("GameVersion"), str) and isinstance(info.get("InternalVersion"), int)
                and isinstance(info.get("CheckVersionUrl"), str)):
            e.append("BuildInfo.json: needs GameVersion (string), InternalVersion (int), CheckVersionUrl (string)")
    except (OSError, ValueError) as ex:
        e.append(f"BuildInfo.json: {ex}")
    return e


# --------------------------------------------------------------------------------------------------
# Dictionaries

PLACEHOLDER = re.compile(r"\{(\d+)(?::[^{}]*)?\}")


def placeholders(value):
    """Indices of {n} placeholders, or None when the braces do not form a valid format string."""
    stripped = PLACEHOLDER.sub("", value.replace("{{", "").replace("}}", ""))
    if "{" in stripped or "}" in stripped:
        return None
    return {int(m.group(1)) for m in PLACEHOLDER.finditer(value.replace("{{", "").replace("}}", ""))}


def read_dictionary(text, name):
    """Language -> {key: value} and problems, as the game's parser reads the text."""
    e, out = [], {}
    try:
        root = ET.fromstring(text)
    except ET.ParseError as ex:
        return {}, [f"{name}: not XML: {ex}"]
    if root.tag != "Dictionaries":
        return {}, [f"{name}: the root element is {root.tag!r}, not 'Dictionaries'"]
    for d in root:
        if d.tag != "Dictionary":
            continue
        lang = d.get("Language")
        strings = out.setdefault(lang, {})
        for s in d:
            if s.tag != "String":
                continue
            key, value = s.get("Key"), s.get("Value")
            if not key or value is None:
                e.append(f"{name}: a String without Key or Value")
            elif key in strings:
                e.append(f"{name}: duplicate key {key!r} stops the parse of the dictionary there")
            else:
                strings[key] = value
            if value is not None and placeholders(value) is None:
                e.append(f"{name}: {key!r} has unbalanced braces: {value!r}")
    return out, e


def check_dictionaries(lang_texts, default_text):
    """lang_texts: language -> text of its Default.xml."""
    e, dicts = [], {}
    for lang, text in lang_texts.items():
        parsed, errs = read_dictionary(text, f"{lang}/Default.xml")
        e += errs
        if set(parsed) != {lang}:
            e.append(f"{lang}/Default.xml: holds the languages {sorted(k or '' for k in parsed)}, not {lang}")
        dicts[lang] = parsed.get(lang, {})
    default, errs = read_dictionary(default_text, "DefaultDictionary.xml")
    e += errs
    ref = dicts.get("English", {})
    for lang, strings in dicts.items():
        missing, extra = set(ref) - set(strings), set(strings) - set(ref)
        if missing or extra:
            e.append(f"{lang}: keys missing {sorted(missing)[:5]} extra {sorted(extra)[:5]}")
        for key, value in strings.items():
            if key in ref and (placeholders(value) or set()) - (placeholders(ref[key]) or set()):
                e.append(f"{lang}: {key!r} uses an argument the English text does not ({value!r})")
            if not value.strip() and ref.get(key, "").strip():
                e.append(f"{lang}: {key!r} is empty")
    dref = default.get("English", {})
    if not dref:
        e.append("DefaultDictionary.xml: no English strings")
    for lang in lang_texts:
        if set(default.get(lang, {})) != set(dref):
            e.append(f"DefaultDictionary.xml: {lang} does not hold the same keys as English")
        clash = set(default.get(lang, {})) & set(dicts.get(lang, {}))
        if clash:
            e.append(f"{lang}: keys {sorted(clash)[:5]} are also in the built-in dictionary: the duplicate stops the parse")
    return e, dicts, default


def check_shown_texts(tables, dicts):
    """Table texts a player reads come from the dictionaries: each task description and car skill has
    its entry in every language, and the table's own text is the English one."""
    e = []
    english = dicts.get("English", {})
    wanted = [(f"Challenge.{r[1]}", r[6], f"Challenge {r[1]}") for r in tables.get("Challenge", [])]
    wanted += [(f"CarSkill.{r[11]}", r[13], f"Car {r[1]}") for r in tables.get("Car", [])]
    for key, shown, where in wanted:
        missing = [lang for lang in LANGUAGES if not dicts.get(lang, {}).get(key, "").strip()]
        if missing:
            e.append(f"{where}: no text {key} in {', '.join(missing)}: it would show in English there")
        elif english.get(key) != shown:
            e.append(f"{where}: the table says {shown!r} but {key} in English says {english.get(key)!r}")
    return sorted(set(e))


# --------------------------------------------------------------------------------------------------
# Fonts

def font_cmap(data):
    """Code points a TrueType/OpenType font maps (cmap formats 4 and 12), and its table tags."""
    num_tables = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(num_tables):
        tag, _, off, length = struct.unpack(">4sIII", data[12 + 16 * i: 28 + 16 * i])
        tables[tag.decode("latin-1")] = (off, length)
    off = tables["cmap"][0]
    n = struct.unpack(">H", data[off + 2: off + 4])[0]
    codes = set()
    for i in range(n):
        _, _, sub = struct.unpack(">HHI", data[off + 4 + 8 * i: off + 12 + 8 * i])
        p = off + sub
        fmt = struct.unpack(">H", data[p: p + 2])[0]
        if fmt == 4:
            segx2 = struct.unpack(">H", data[p + 6: p + 8])[0]
            seg = segx2 // 2
            ends = struct.unpack(f">{seg}H", data[p + 14: p + 14 + segx2])
            starts = struct.unpack(f">{seg}H", data[p + 16 + segx2: p + 16 + 2 * segx2])
            deltas = struct.unpack(f">{seg}h", data[p + 16 + 2 * segx2: p + 16 + 3 * segx2])
            ro_pos = p + 16 + 3 * segx2
            ranges = struct.unpack(f">{seg}H", data[ro_pos: ro_pos + segx2])
            for k in range(seg):
                for c in range(starts[k], ends[k] + 1):
                    if c == 0xFFFF:
                        continue
                    if ranges[k] == 0:
                        gid = (c + deltas[k]) & 0xFFFF
                    else:
                        addr = ro_pos + 2 * k + ranges[k] + 2 * (c - starts[k])
                        gid = struct.unpack(">H", data[addr: addr + 2])[0]
                        gid = (gid + deltas[k]) & 0xFFFF if gid else 0
                    if gid:
                        codes.add(c)
        elif fmt == 12:
            groups = struct.unpack(">I", data[p + 12: p + 16])[0]
            for g in range(groups):
                s, t, gid = struct.unpack(">III", data[p + 16 + 12 * g: p + 28 + 12 * g])
                for c in range(s, t + 1):
                    if gid + (c - s):
                        codes.add(c)
    return codes, set(tables)


def check_font(path, texts, max_bytes=2 * 1024 * 1024):
    e = []
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as ex:
        return [f"{path}: {ex}"]
    if len(data) > max_bytes:
        e.append(f"{path}: {len(data)} bytes, more than {max_bytes}")
    if data[:4] != b"\x00\x01\x00\x00":
        e.append(f"{path}: not a TrueType-outline font")
    try:
        codes, tables = font_cmap(data)
    except (KeyError, struct.error) as ex:
        return e + [f"{path}: unreadable font: {ex}"]
    if "glyf" not in tables:
        e.append(f"{path}: no glyf table")
    missing = sorted({c for t in texts for c in t if not c.isspace() and ord(c) not in codes})
    if missing:
        e.append(f"{path}: no glyph for {''.join(missing[:40])!r}" + (" ..." if len(missing) > 40 else ""))
    if not os.path.isfile(os.path.join(os.path.dirname(path), "LICENSE-MainFont.txt")):
        e.append(f"{path}: LICENSE-MainFont.txt is missing beside it")
    return e


# --------------------------------------------------------------------------------------------------
# Sounds

SILENT_PEAK = 0.05      # below about -26 dBFS a one-shot is lost under the music
FULL_SCALE = 0.98       # samples at or above this sit on the limit
CLIP_SHARE = 0.001      # more than this share of samples at the limit is audible distortion


def read_wav(path):
    """Samples of a PCM wav as floats in -1..1 (all channels interleaved)."""
    with wave.open(path, "rb") as w:
        width, frames = w.getsampwidth(), w.getnframes()
        if w.getcomptype() != "NONE" or width not in (1, 2):
            raise ValueError(f"{width * 8}-bit {w.getcomptype()} is not 8- or 16-bit PCM")
        data = w.readframes(frames)
    if width == 1:
        return [(b - 128) / 128.0 for b in data]
    return [v / 32768.0 for (v,) in struct.iter_unpack("<h", data[: len(data) // 2 * 2])]


def check_sound_file(path):
    """Problems of one effect file: missing, unreadable, empty, silent or clipping."""
    if not os.path.isfile(path):
        return [f"{path}: missing"]
    try:
        samples = read_wav(path)
    except (OSError, EOFError, ValueError, struct.error, wave.Error) as ex:
        return [f"{path}: not a readable wav ({ex})"]
    if not samples:
        return [f"{path}: has no samples"]
    peak = max(abs(v) for v in samples)
    if peak < SILENT_PEAK:
        return [f"{path}: silent (peak {peak:.3f})"]
    loud = sum(1 for v in samples if abs(v) >= FULL_SCALE)
    if loud > CLIP_SHARE * len(samples):
        return [f"{path}: clips ({loud} of {len(samples)} samples at full scale)"]
    return []


def check_sounds(game, tables):
    e = []
    for table, folder in (("Sound", "Sounds"), ("UISound", os.path.join("UI", "UISounds"))):
        for r in tables.get(table, []):
            e += [f"{table} {r[1]}: " + p for p in check_sound_file(os.path.join(game, folder, r[3] + ".wav"))]
    return e


# --------------------------------------------------------------------------------------------------

def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    ap.add_argument("--calc", help="the game's quellar-calc (default: build/quellar-calc under the root)")
    a = ap.parse_args(argv)
    game = os.path.join(a.root, "content", "Assets", "GameMain")
    from game_calc import GameCalc  # noqa: E402
    calc = GameCalc(a.calc or os.path.join(a.root, "build", "quellar-calc"))

    errors = []
    gen = subprocess.run([sys.executable, os.path.join(a.root, "tools", "content", "gen_content.py"), "--check"],
                         capture_output=True, text=True)
    if gen.returncode != 0:
        errors.append("generated content is out of date:\n" + gen.stdout + gen.stderr)

    tables = {}
    for name in LAYOUTS:
        try:
            with open(os.path.join(game, "DataTables", name + ".txt"), encoding="utf-8", newline="") as f:
                rows, errs = parse_table(name, f.read())
        except OSError as ex:
            rows, errs = [], [str(ex)]
        tables[name] = rows
        errors += errs
    if not errors:
        errors += check_tables(tables)
    with calc:
        errors += check_config(os.path.join(game, "Configs"), calc)
    errors += check_sounds(game, tables)

    texts = {}
    for lang in LANGUAGES:
        with open(os.path.join(game, "Localization", lang, "Dictionaries", "Default.xml"), encoding="utf-8") as f:
            texts[lang] = f.read()
    with open(os.path.join(game, "Configs", "DefaultDictionary.xml"), encoding="utf-8") as f:
        default_text = f.read()
    errs, dicts, default = check_dictionaries(texts, default_text)
    errors += errs
    errors += check_shown_texts(tables, dicts)

    shown = [r[4] for r in tables.get("Car", [])] + [r[13] for r in tables.get("Car", [])] + \
        [r[6] for r in tables.get("Challenge", [])]
    for lang in LANGUAGES:
        lang_texts = list(dicts.get(lang, {}).values()) + list(default.get(lang, {}).values()) + shown
        errors += check_font(os.path.join(game, "Localization", lang, "Fonts", "MainFont.ttf"), lang_texts)

    for err in errors:
        print("ERROR:", err)
    print(f"content check: {len(errors)} problem(s)")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
