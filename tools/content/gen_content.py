#!/usr/bin/env python3
"""Writes the game's static content: the nine data tables, the configuration (Config.json with its
build info and built-in dictionary), the balance notes (Config.md) and the four language
dictionaries. Standard library only; the output is byte-for-byte reproducible.

    python3 tools/content/gen_content.py            # write into content/Assets/GameMain
    python3 tools/content/gen_content.py --check    # exit 1 if the committed files are out of date
    python3 tools/content/gen_content.py --out DIR  # write somewhere else

Texts live in strings.tsv beside this file (one key per line, four languages); everything else is
defined below.
"""
import argparse
import difflib
import math
import os
import sys
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import formula  # noqa: E402
from generated import dumps  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
GAME_MAIN = os.path.join(ROOT, "content", "Assets", "GameMain")
LANGUAGES = ["English", "ChineseSimplified", "ChineseTraditional", "Korean"]

# ---------------------------------------------------------------------------------------------------
# Configuration: every field of ConfigComponent in declaration order.

UPGRADES = [  # (name, level key, effect field, price field)
    ("Force", "ForceLevel", "forceCalculator", "forceMoneyCalculator"),
    ("Drag", "DragLevel", "dragAirCalculator", "dragMoneyCalculator"),
    ("Oil", "OilLevel", "oilCalculator", "oilMoneyCalculator"),
    ("OffLine", "OffLineLevel", "offLineCalculator", "offLineMoneyCalculator"),
]

CONFIG = {
    "nowForce": 5000,
    "cameraDis": 30,
    "cameraAngle": 30,
    "maxHight": 100,
    "defZYAngle": 45,
    "loopMapSize": 8,
    # Launch speed in units per second. Tuned with quellar-sim for a new player (docs/balance.md):
    # a low base and a large step, so that the first upgrades carry the car visibly further, and
    # cheap first levels whose prices then grow by 12% a level (a run keeps paying for about one
    # level up to run 100).
    "forceCalculator": "36+6*[ForceLevel]",
    "forceMoneyCalculator": "Min(Round(60*Pow(1.12,[ForceLevel]),0)*10,2000000000)",
    # Rigid-body drag for the whole run; each level makes the car 10% "faster" (drag / 1.1^n would
    # be steeper; this keeps the displayed percent honest: top speed grows with 1 + 0.1 x level).
    "dragAirCalculator": "0.15/(1+0.1*[DragLevel])",
    "dragBrakerCalculator": "1.5",
    "dragMoneyCalculator": "Min(Round(90*Pow(1.12,[DragLevel]),0)*10,2000000000)",
    # Seconds of throttle on the road past z = 200.
    "oilCalculator": "2.5+0.4*[OilLevel]",
    # Forward push of the perfect-start / ExtraBoost boost (small: the forced-perfect first run
    # should not stand far above the runs after it).
    "bouncinessCalculator": "8+2*[ForceLevel]",
    "oilMoneyCalculator": "Min(Round(70*Pow(1.12,[OilLevel]),0)*10,2000000000)",
    # Money per minute away (at most 120 minutes count): an hour away buys an early upgrade.
    "offLineCalculator": "20+4*[OffLineLevel]",
    "offLineMoneyCalculator": "Min(Round(150*Pow(1.12,[OffLineLevel]),0)*10,2000000000)",
    # Money of a run from its distance in metres. Prices and rewards stop below the int range of
    # the saved money. The reward carries most of a run's income (fewer coins on the road, see
    # gen_scenes.py): it follows the distance, where the coins a player happens to pick up swing
    # from run to run.
    "runGetMoneyCalculator": "Min(Round([Args0]*3.5,0),2000000000)",
    "defCarPosition": [0, 0.04, 70],  # the height at which the car rests on its wheels
    "defCameraPosition": [0, 5.5, 58],
    "defCameraEulerAngles": [14, 0, 0],
    # Speed pads 200..209, gentle to wild. The road uses 200..203: pushes small enough that pads met
    # one after another at high speed no longer carry the car on for tens of kilometres (with 60..120
    # single runs went 10-35 km against 3-7 km, earning up to 13x the runs before them).
    "speedUpV": [45, 50, 55, 60, 150, 180, 220, 260, 300, 350],
    # The blur and air trail last longer the faster the boost leaves the car ([Args0] is its forward
    # speed; the lower-case [args0] of the built-in default would never read the argument).
    "glimoRadialBlurTime": "0.0025*[Args0]+0.375",
    "airParticleTime": "0.0025*[Args0]+1.375",
    "deviceModels": [
        {"deviceName": "Desktop PC", "modelName": "PC", "qualityLevel": 3},
        {"deviceName": "Virtual machine", "modelName": "Standard PC (i440FX + PIIX, 1996)", "qualityLevel": 1},
        {"deviceName": "Virtual machine (Q35)", "modelName": "Standard PC (Q35 + ICH9, 2009)", "qualityLevel": 1},
        {"deviceName": "VirtualBox", "modelName": "VirtualBox", "qualityLevel": 1},
        {"deviceName": "Samsung Galaxy S21", "modelName": "samsung SM-G991B", "qualityLevel": 4},
        {"deviceName": "Samsung Galaxy S10", "modelName": "samsung SM-G973F", "qualityLevel": 3},
        {"deviceName": "Samsung Galaxy A12", "modelName": "samsung SM-A125F", "qualityLevel": 1},
        {"deviceName": "Google Pixel 7", "modelName": "Google Pixel 7", "qualityLevel": 5},
        {"deviceName": "Google Pixel 4a", "modelName": "Google Pixel 4a", "qualityLevel": 3},
        {"deviceName": "Xiaomi Redmi Note 8", "modelName": "Xiaomi Redmi Note 8", "qualityLevel": 2},
        {"deviceName": "Huawei P30", "modelName": "HUAWEI ELE-L29", "qualityLevel": 3},
    ],
    "buildInfo": "BuildInfo.json",
    "defaultDictionary": "DefaultDictionary.xml",
}

BUILD_INFO = {"GameVersion": "0.1.0", "InternalVersion": 1, "CheckVersionUrl": ""}

# ---------------------------------------------------------------------------------------------------
# Run model, used only to document and check the balance. It follows the run controller: the car is
# released at defCarPosition, pushed 160 u/s^2 forward until z = 80, kicked to nowForce along
# (0, sin a, cos a) with a = defZYAngle (y capped at 250), then flies under gravity and the
# rigid-body drag (v *= 1 - drag*dt every 0.02 s step), lands, drives with full throttle while fuel
# lasts (fuel burns only on the road past z = 200) and rolls out until it is nearly still.
# The vehicle numbers are assumptions about the vehicle kit's tuning, kept here in one place.

MODEL = {
    "gravity": 9.81,          # u/s^2, the physics world's gravity
    "engineAccel": 20.0,      # u/s^2 that full throttle adds on the road
    "rollingDecel": 4.0,      # u/s^2 of rolling resistance and engine braking on the road
    "landingKeep": 0.8,       # share of the forward speed kept through a landing
    "fixedStep": 0.02,
}


def simulate_run(force, drag, oil, boost=0.0, perfect=False, start_z=None, model=MODEL):
    g, a_eng, roll, keep, dt = (model[k] for k in ("gravity", "engineAccel", "rollingDecel", "landingKeep", "fixedStep"))
    z = CONFIG["defCarPosition"][2] if start_z is None else start_z
    damp = max(0.0, 1.0 - drag * dt)
    vz = 0.0
    while z < 80:
        vz = (vz + (160 + a_eng) * dt) * damp
        z += vz * dt
    runup_speed = vz
    if perfect:
        force *= 1.1
    angle = math.radians(CONFIG["defZYAngle"])
    vy = min(force * math.sin(angle), 250.0)
    vz = force * math.cos(angle)
    launch = (vy, vz)
    y = t = apex = 0.0
    while True:
        vy = (vy - g * dt) * damp
        vz *= damp
        y += vy * dt
        z += vz * dt
        t += dt
        apex = max(apex, y)
        if y <= 0.0 and vy < 0.0:
            break
    flight_time, flight_end = t, z
    vz *= keep
    fuel, ground_time, boost_wait = oil, 0.0, None
    while ground_time < 600:
        acc = -roll
        if z <= 200:
            acc += a_eng
        elif fuel > 0:
            fuel -= dt
            acc += a_eng
        if boost > 0 and boost_wait is None and z > 100:
            boost_wait = 0.0
        if boost_wait is not None and boost_wait >= 0:
            boost_wait += dt
            if boost_wait >= 0.8:
                vz += boost
                boost_wait = -1.0
        vz = max(0.0, (vz + acc * dt) * damp)
        ground_time += dt
        if vz * vz < 5 and fuel <= 0 and z > 200 and not (boost_wait is not None and boost_wait >= 0):
            break
        z += vz * dt
    return {"runup": runup_speed, "launch": launch, "flightTime": flight_time, "flightEnd": flight_end,
            "apex": apex, "groundTime": ground_time, "distance": int(z)}


def levels_of(force=0, drag=0, oil=0, offline=0):
    return {"ForceLevel": force, "DragLevel": drag, "OilLevel": oil, "OffLineLevel": offline}


def run_at(levels, perfect=False):
    c = CONFIG
    force = formula.calculate(c["forceCalculator"], levels)
    drag = formula.calculate(c["dragAirCalculator"], levels)
    oil = formula.calculate(c["oilCalculator"], levels)
    boost = formula.calculate(c["bouncinessCalculator"], levels) if perfect else 0.0
    return simulate_run(force, drag, oil, boost, perfect)


def run_money(distance):
    return int(formula.calculate(CONFIG["runGetMoneyCalculator"], {}, [distance]))


def progression(runs=300, pickups_per_run=2000, perfect_every=4):
    """A player who buys the cheapest of Force, Drag and Oil whenever it is affordable."""
    lv = levels_of()
    money, best, out = 0, 0, []
    for n in range(1, runs + 1):
        perfect = n == 1 or n % perfect_every == 0  # the first run is always perfect
        r = run_at(lv, perfect)
        earned = run_money(r["distance"]) + pickups_per_run + (100 if perfect else 0)
        money += earned
        best = max(best, r["distance"])
        bought = []
        while True:
            prices = {name: formula.calculate(CONFIG[price], lv) for name, key, _, price in UPGRADES[:3]}
            name = min(prices, key=prices.get)
            if prices[name] > money:
                break
            money -= int(prices[name])
            lv[dict((u[0], u[1]) for u in UPGRADES)[name]] += 1
            bought.append(name)
        out.append({"run": n, "distance": r["distance"], "best": best, "earned": earned, "bought": bought,
                    "levels": dict(lv), "flightTime": r["flightTime"], "apex": r["apex"]})
    return out


# ---------------------------------------------------------------------------------------------------
# Tables.

SHAPES = ["Pebble", "Jellybean", "Beetle", "Scout", "Comet", "Badger", "Hornet", "Tornado", "Falcon",
          "Mammoth", "Vortex", "Phantom", "Cyclone", "Titan", "Nebula", "Thunder", "Aurora", "Dragon",
          "Zenith", "Supernova"]
EDITIONS = ["", " Turbo", " Sport", " GT", " X"]
TIERS = ["Rookie", "Pro", "Elite", "Master", "Legend"]  # LevelName: four pages each
FLYMAN = ["FlyWave", "FlySpin", "FlyFlip", "FlyGlide", "FlyCheer"]
# CarSkill per page (positions 1..5).
SKILLS = [
    (0, 1, 0, 3, 5), (0, 3, 1, 5, 9), (1, 0, 3, 6, 5), (3, 5, 0, 1, 8), (0, 3, 5, 4, 9),
    (1, 6, 3, 5, 2), (5, 0, 4, 3, 8), (3, 1, 9, 5, 7), (4, 5, 3, 6, 2), (8, 3, 1, 5, 4),
    (5, 9, 3, 7, 2), (3, 4, 6, 8, 5), (2, 5, 1, 9, 8), (4, 3, 7, 5, 2), (8, 6, 3, 2, 9),
    (5, 2, 4, 8, 7), (3, 8, 2, 5, 9), (2, 5, 4, 8, 7), (8, 3, 2, 7, 9), (5, 2, 8, 4, 6),
]
MONEY_SKILLS = {2, 3, 4, 7}
LOGIN_GIFT_CARS = {10086: 2, 10091: 4, 10096: 5}  # car id -> login day
# Distances (metres) of the cars won by distance, in table order.
DISTANCE_CARS = [800, 1500, 2000, 3000, 4000, 5000, 6500, 8000, 10000, 12000, 15000, 18000, 22000,
                 26000, 30000, 35000, 40000, 46000, 53000, 60000, 68000, 77000, 86000, 95000, 105000,
                 115000, 125000, 140000]


def car_rows(skill_texts):
    rows, distances = [], iter(DISTANCE_CARS)
    for i in range(100):
        cid = 10001 + i
        page, pos = i // 5 + 1, i % 5 + 1
        tier = (page - 1) // 4
        skill = SKILLS[page - 1][pos - 1]
        if cid in LOGIN_GIFT_CARS:
            buy, price = 0, LOGIN_GIFT_CARS[cid]
        elif cid == 10001:
            buy, price = 1, 0  # always owned
        elif pos == 1:  # page opener: won by distance on even pages, bought on odd pages
            buy, price = (2, next(distances)) if page % 2 == 0 else (1, 50 + 20 * (page - 1))
        elif pos == 2:
            buy, price = 1, 30 + 15 * (page - 1)
        elif pos == 3:
            buy, price = 3, 0  # a reward video unlocks it; nothing is taken
        elif pos == 4:
            buy, price = 2, next(distances)
        else:
            buy, price = 1, 60 + 25 * (page - 1)
        base = 1 + tier  # 1..5
        spread = [(0, 0, 0), (1, -1, 0), (-1, 1, 0), (0, 1, -1), (1, 0, 1)][pos - 1]
        ratings = [max(1, min(5, base + s)) for s in spread]
        if page % 3 == 0:  # some pages favour bounce over strength
            ratings[0], ratings[2] = ratings[2], ratings[0]
        name = SHAPES[page - 1] + EDITIONS[pos - 1]
        rows.append(["", cid, skill in MONEY_SKILLS, price, name, TIERS[tier], *ratings, "",
                     buy, skill, FLYMAN[(page + pos) % 5], skill_texts[skill]])
    assert next(distances, None) is None
    return rows


# Task kinds 1..5: speed pads hit, cars smashed in one run, speed pads in one run, perfect launches, cars
# smashed. The descriptions are the "Challenge.<Id>" texts of strings.tsv (Desc holds the English one).
CHALLENGE_COUNTS = {  # slot -> kind -> two variants
    1: {1: (2, 3), 2: (1, 2), 3: (1, 2), 4: (1, 2), 5: (2, 4)},
    2: {1: (5, 7), 2: (3, 4), 3: (3, 4), 4: (3, 4), 5: (6, 9)},
    3: {1: (10, 14), 2: (5, 6), 3: (5, 6), 4: (5, 6), 5: (12, 18)},
}
CHALLENGE_REWARDS = {1: (5, 300), 2: (10, 800), 3: (20, 2000)}  # diamonds, money of the first variant


def challenge_rows(strings):
    rows = []
    for slot, kinds in CHALLENGE_COUNTS.items():
        n = 0
        for variant in range(2):
            for kind, counts in kinds.items():
                n += 1
                count = counts[variant]
                dia, money = CHALLENGE_REWARDS[slot]
                if variant:
                    dia, money = dia + dia // 2, money + money // 2
                cid = slot * 100 + n
                key = f"Challenge.{cid}"
                if key not in strings:
                    raise SystemExit(f"strings.tsv: no description {key} for the task of kind {kind}, count {count}")
                rows.append(["", cid, kind, count, dia, money, strings[key]["English"], slot])
    return rows


def level_exp(level):
    """Best distance in metres at which a level is reached."""
    if level == 1:
        return 0
    return int(round(400 * (level - 1) ** 1.4 / 50.0)) * 50


LAST_LEVEL = 300


def level_rows():
    rows = [["", n, level_exp(n)] for n in range(1, LAST_LEVEL + 1)]
    # A target no int distance can pass, so the level search always ends on a row.
    rows.append(["", LAST_LEVEL + 1, 2**31 - 1])
    return rows


def car_asset(cid):
    i = cid - 10001
    return "Cars/Car_%02d_%d" % (i // 5 + 1, i % 5 + 1)


PROP_ENTITIES = [(2, "Invincible"), (3, "Money"), (4, "CashCarrier"), (100, "ObstacleCar"),
                 (101, "Obstacle")] + [(200 + k, "SpeedPad%d" % k) for k in range(10)] + [(30000, "Diamond")]


def entity_rows():
    rows = [["", cid, "Car %d" % cid, car_asset(cid)] for cid in range(10001, 10101)]
    rows += [["", pid, "Prop " + name, "Props/" + name] for pid, name in PROP_ENTITIES]
    return rows


MUSIC = [(1, "Garage and menu", "menu_theme"), (2, "Main scene", "main_theme")]
SCENES = [(1, "Menu", "Menu", 1), (2, "Main", "Main", 2)]
# id, use, asset, priority, loop, volume, spatial blend, max distance
SOUNDS = [
    # Volumes leave headroom: the loops, the kick, a pickup and the music can sound together and
    # their sum must stay below full scale. The coin is the loudest clip and comes in bursts (the
    # Sound group lets two copies of a clip play at once): its peak sits under the music's.
    (10000, "Perfect launch", "perfect", 10, False, 0.45),
    (10001, "Money pickup", "coin", 20, False, 0.22),
    (10002, "Diamond pickup", "diamond", 10, False, 0.5),
    (10003, "Obstacle smashed", "crash", 10, False, 0.5),
    (10004, "Invincibility pickup", "shield", 10, False, 0.5),
    (10005, "Launch kick and speed pad", "boost", 5, False, 0.45),
    (10006, "Landing after the flight", "land", 20, False, 0.55),
    (10007, "Launch whoosh (spare)", "launch", 20, False, 0.45),
    (10008, "Camera returns to the start", "ready_whoosh", 30, False, 0.45),
    (10009, "Ready screen idle loop", "ready_idle", 40, True, 0.3),
    (10010, "Run-up engine", "engine_loop", 0, True, 0.35),
]
# id, use, asset, group, allow multi instance, pause covered forms
UIFORMS = [
    (1, "Message dialog", "DialogForm", "Dialog", True, False),
    (100, "Main form", "MenuForm", "Default", False, False),
    (101, "Run reward and offline earnings", "GetMoneyDialogFrom", "Dialog", False, False),
    (102, "About", "AboutForm", "Dialog", False, False),
    (103, "Garage", "BuyForm", "Default", False, True),
    (104, "Unlock car", "UnlockCarDialogFrom", "Dialog", False, False),
    (105, "Daily login", "DayLoginDialogFrom", "Dialog", False, False),
    (106, "Guide", "GuideDialogFrom", "Guide", False, False),
    (107, "Settings", "SettingForm", "Dialog", False, False),
    (108, "Shop", "ShopDialogFrom", "Dialog", False, False),
    (109, "Daily tasks", "ChallengeDialogFrom", "Dialog", False, False),
]
UISOUNDS = [
    (20001, "Upgrade bought", "upgrade", 10, 0.45),
    (20002, "Car bought or won", "unlock", 10, 0.55),
    (20003, "New record", "record", 10, 0.55),
    (20004, "Button, car in use, run over", "click", 20, 0.45),
    (20005, "Reward collected", "reward", 10, 0.55),
    (20006, "Not enough money or diamonds", "error", 20, 0.45),
]


def fmt(v):
    if isinstance(v, bool):
        return "True" if v else "False"
    if isinstance(v, float):
        return repr(v)
    return str(v)


def table_text(title, columns, types, rows):
    lines = ["#\t" + title, "#\t" + "\t".join(columns), "#\t" + "\t".join(types)]
    for r in rows:
        lines.append("\t".join(fmt(v) for v in r))
    return "\n".join(lines) + "\n"


def tables(strings):
    skill_texts = {int(k.split(".")[1]): v["English"] for k, v in strings.items() if k.startswith("CarSkill.")}
    t = {}
    t["Car"] = table_text(
        "Car: the hundred cars of the garage (twenty pages of five)",
        ["Id", "CanGetMoneyCar", "Diamond", "CarName", "LevelName", "StrLevel", "SpeLevel", "BouLevel",
         "(unused)", "BuyType", "Skill", "Flyman", "SkillTex"],
        ["int", "bool", "int", "string", "string", "int", "int", "int", "", "int", "int", "string", "string"],
        car_rows(skill_texts))
    t["Challenge"] = table_text(
        "Challenge: daily tasks; Level is the slot (1..3) a task can be drawn for",
        ["Id", "ChallengeType", "Count", "Diamond", "Money", "Desc", "Level"],
        ["int", "int", "int", "int", "int", "string", "int"], challenge_rows(strings))
    t["Level"] = table_text("Level: best distance in metres at which each player level is reached",
                            ["Id", "Exp"], ["int", "int"], level_rows())
    t["Entity"] = table_text("Entity: object templates the entity manager shows",
                             ["Id", "(comment)", "AssetName"], ["int", "", "string"], entity_rows())
    t["Music"] = table_text("Music", ["Id", "(comment)", "AssetName"], ["int", "", "string"],
                            [["", i, c, a] for i, c, a in MUSIC])
    t["Scene"] = table_text("Scene", ["Id", "(comment)", "AssetName", "BackgroundMusicId"],
                            ["int", "", "string", "int"], [["", i, c, a, m] for i, c, a, m in SCENES])
    t["Sound"] = table_text(
        "Sound: sounds of the run and the ready screen",
        ["Id", "(comment)", "AssetName", "Priority", "Loop", "Volume", "SpatialBlend", "MaxDistance"],
        ["int", "", "string", "int", "bool", "float", "float", "float"],
        [["", i, c, a, p, lp, v, 0.0, 100.0] for i, c, a, p, lp, v in SOUNDS])
    t["UIForm"] = table_text(
        "UIForm: forms by UIFormId",
        ["Id", "(comment)", "AssetName", "UIGroupName", "AllowMultiInstance", "PauseCoveredUIForm"],
        ["int", "", "string", "string", "bool", "bool"], [["", *r] for r in UIFORMS])
    t["UISound"] = table_text("UISound: sounds of the forms",
                              ["Id", "(comment)", "AssetName", "Priority", "Volume"],
                              ["int", "", "string", "int", "float"], [["", *r] for r in UISOUNDS])
    return t


# ---------------------------------------------------------------------------------------------------
# Texts.

def read_strings(path=os.path.join(HERE, "strings.tsv")):
    strings = {}
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) != 1 + len(LANGUAGES):
                raise SystemExit(f"strings.tsv:{n}: expected {1 + len(LANGUAGES)} columns, got {len(cols)}")
            if cols[0] in strings:
                raise SystemExit(f"strings.tsv:{n}: duplicate key {cols[0]}")
            strings[cols[0]] = dict(zip(LANGUAGES, cols[1:]))
    return strings


def dictionary_xml(strings, languages):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<Dictionaries>"]
    for lang in languages:
        out.append(f"  <Dictionary Language={quoteattr(lang)}>")
        for key in sorted(strings):
            out.append(f"    <String Key={quoteattr(key)} Value={quoteattr(strings[key][lang])} />")
        out.append("  </Dictionary>")
    out.append("</Dictionaries>")
    return "\n".join(out) + "\n"


def is_default_key(key):
    return key.startswith("Loading.")


# ---------------------------------------------------------------------------------------------------
# Balance notes.

def config_md():
    c = CONFIG
    L = []
    w = L.append
    w("# Configuration and first balance")
    w("")
    w("Written by `tools/content/gen_content.py` (edit the numbers there, not here). `Config.json` holds")
    w("every field of `ConfigComponent` by name; its formulas are in the game's formula language, where")
    w("`[ForceLevel]` reads the saved upgrade level and `[Args0]` the first argument.")
    w("")
    w("## Formulas")
    w("")
    w("| Field | Formula | Meaning |")
    w("|---|---|---|")
    meaning = {
        "forceCalculator": "launch speed (u/s); x1.1 on a perfect start",
        "forceMoneyCalculator": "price of the next Force level",
        "dragAirCalculator": "rigid-body drag of the car for the whole run",
        "dragBrakerCalculator": "held, never evaluated",
        "dragMoneyCalculator": "price of the next Drag level",
        "oilCalculator": "fuel: seconds of throttle on the road past z = 200",
        "bouncinessCalculator": "forward push of the one boost of a perfect start or an ExtraBoost car",
        "oilMoneyCalculator": "price of the next Oil level",
        "offLineCalculator": "money per minute away (at most 120 minutes)",
        "offLineMoneyCalculator": "price of the next OffLine level",
        "runGetMoneyCalculator": "money of a run; [Args0] = distance in metres",
        "glimoRadialBlurTime": "seconds of radial blur after a boost; [Args0] = forward speed",
        "airParticleTime": "seconds of air trail after a boost; [Args0] = forward speed",
    }
    for k, v in meaning.items():
        w(f"| `{k}` | `{c[k]}` | {v} |")
    w("")
    w("Speed pads 200..209 push by `speedUpV` = " + ", ".join(str(v) for v in c["speedUpV"]) + ".")
    w("")
    w("## The launch, worked through")
    w("")
    w("The car stands at `defCarPosition` z = %g and is pushed 160 u/s² forward (plus the throttle) until" % c["defCarPosition"][2])
    w("z = 80. There the run sets its velocity to nowForce × (sin y · cos a, sin a, cos y · cos a) with")
    w("a = `defZYAngle` = %g° and y the yaw (0 on a perfect start), x capped at 130 and y at 250." % c["defZYAngle"])
    w("So at 45° the kick is 0.7071 × nowForce up and forward, and the y cap binds from nowForce 353.6")
    w("(Force level %d)." % math.ceil((250 / math.sin(math.radians(c["defZYAngle"])) - 45) / 4.5))
    w("The car starts only 10 u before the kick so that the run-up speed (about 60 u/s) stays close to")
    w("the kick's forward part; a longer run-up would make the kick brake the car at the first Force")
    w("levels (the kick sets the velocity, it does not add to it). From Force level %d on, the kick's" % next(
        n for n in range(100) if 0.7071 * formula.calculate(c["forceCalculator"], levels_of(force=n)) >= 60))
    w("forward part is faster than the run-up.")
    w("The drag formula is the car's rigid-body drag for the whole run (v × (1 − drag × 0.02) per physics")
    w("step), so it shortens the flight and caps the speed on the road as well.")
    w("")
    w("Run model (assumptions about the physics world and the vehicle kit, in `MODEL` of the generator):")
    w("gravity %g u/s², full throttle +%g u/s², rolling resistance %g u/s², %d%% of the forward speed" % (
        MODEL["gravity"], MODEL["engineAccel"], MODEL["rollingDecel"], round(MODEL["landingKeep"] * 100)))
    w("kept through the landing, end when the speed² drops below 5 with the fuel out. Retune `MODEL` to the")
    w("measured car and run the generator again; the tables below follow.")
    w("")
    for perfect, label in ((True, "First run (always a perfect start: force × 1.1 and the boost)"),
                           (False, "An ordinary run of a new player")):
        r = run_at(levels_of(), perfect)
        w(f"- {label}: nowForce {formula.calculate(c['forceCalculator'], levels_of()) * (1.1 if perfect else 1):.1f}, "
          f"run-up ends at {r['runup']:.0f} u/s, kick ({r['launch'][0]:.1f} up, {r['launch'][1]:.1f} forward), "
          f"flight {r['flightTime']:.1f} s up to {r['apex']:.0f} u, lands at z = {r['flightEnd']:.0f}, "
          f"stops at **{r['distance']} m** after {r['groundTime']:.1f} s on the road; "
          f"earns {run_money(r['distance'])} money.")
    w("")
    w("## Upgrades, first ten levels")
    w("")
    w("Price = the cost formula at the current level (what the button shows); the effect is the value at")
    w("that level; the run columns are the model's ordinary run with only that upgrade raised.")
    w("")
    for name, key, effect, price in UPGRADES:
        w(f"### {name} (`{key}`)")
        w("")
        if name == "OffLine":
            w("| Level | Percent | Price of next | Money / minute | Money for 120 min |")
            w("|---|---|---|---|---|")
        else:
            w("| Level | Percent | Price of next | Effect | Ordinary run (m) | Run money |")
            w("|---|---|---|---|---|---|")
        for lvl in range(10):
            s = levels_of(**{{"Force": "force", "Drag": "drag", "Oil": "oil", "OffLine": "offline"}[name]: lvl})
            p = int(formula.calculate(c[price], s))
            e = formula.calculate(c[effect], s)
            if name == "OffLine":
                w(f"| {lvl} | {lvl * 10 + 100}% | {p} | {e:g} | {int(120 * e)} |")
            else:
                r = run_at(s)
                w(f"| {lvl} | {lvl * 10 + 100}% | {p} | {e:.4g} | {r['distance']} | {run_money(r['distance'])} |")
        w("")
    w("## A player's first runs")
    w("")
    w("Model player: buys the cheapest of Force, Drag and Oil whenever it can, collects 2000 money of")
    w("pickups per run, and makes a perfect start in one run of four (the first run always is).")
    w("")
    w("| Run | Distance (m) | Best (m) | Earned | Bought | Force / Drag / Oil | Flight (s) | Apex |")
    w("|---|---|---|---|---|---|---|---|")
    prog = progression()
    for p in prog:
        if p["run"] in (1, 2, 3, 4, 5, 6, 8, 10, 15, 20, 30, 50, 75, 100, 150, 200, 300):
            lv = p["levels"]
            w(f"| {p['run']} | {p['distance']} | {p['best']} | {p['earned']} | {', '.join(p['bought']) or '-'} | "
              f"{lv['ForceLevel']} / {lv['DragLevel']} / {lv['OilLevel']} | {p['flightTime']:.1f} | {p['apex']:.0f} |")
    w("")
    w("## Levels and cars won by distance")
    w("")
    w("Level n is reached at 400 × (n − 1)^1.4 metres, rounded to 50; the table runs to level %d" % LAST_LEVEL)
    w("(%d m) and ends with a row at 2147483647 so that every distance has a next target." % level_exp(LAST_LEVEL))
    w("")
    w("| Level | 2 | 3 | 4 | 5 | 6 | 8 | 10 | 15 | 20 | 30 | 50 | 100 | 200 |")
    w("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    w("| Metres | " + " | ".join(str(level_exp(n)) for n in (2, 3, 4, 5, 6, 8, 10, 15, 20, 30, 50, 100, 200)) + " |")
    w("")
    w("Cars won by distance (BuyType 2), in table order: " + ", ".join(str(d) for d in DISTANCE_CARS) + " m.")
    w("Diamond cars cost 30 + 15 × (page − 1) (second car of a page), 60 + 25 × (page − 1) (fifth) and")
    w("50 + 20 × (page − 1) (the first car of an odd page); the third car of every page is unlocked by a")
    w("reward video for nothing. Cars 10086, 10091 and 10096 are the gifts of login days 2, 4 and 5.")
    w("")
    return "\n".join(L)


# ---------------------------------------------------------------------------------------------------

GENERATOR = "tools/content/gen_content.py"


def outputs():
    strings = read_strings()
    files = {}
    for name, text in tables(strings).items():
        files[f"DataTables/{name}.txt"] = text
    files["Configs/Config.json"] = dumps(CONFIG, GENERATOR)
    files["Configs/BuildInfo.json"] = dumps(BUILD_INFO, GENERATOR)
    default = {k: v for k, v in strings.items() if is_default_key(k)}
    files["Configs/DefaultDictionary.xml"] = dictionary_xml(default, LANGUAGES)
    files["Configs/Config.md"] = config_md()
    lang_strings = {k: v for k, v in strings.items() if not is_default_key(k)}
    for lang in LANGUAGES:
        files[f"Localization/{lang}/Dictionaries/Default.xml"] = dictionary_xml(lang_strings, [lang])
    return files


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=GAME_MAIN, help="folder that receives the files (default: the game's)")
    ap.add_argument("--check", action="store_true", help="compare with the files in --out instead of writing")
    a = ap.parse_args(argv)
    files = outputs()
    if a.check:
        stale = []
        for rel, text in sorted(files.items()):
            path = os.path.join(a.out, rel)
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    old = f.read()
            except OSError:
                old = None
            if old != text:
                stale.append(rel)
                if old is not None:
                    sys.stdout.writelines(list(difflib.unified_diff(
                        old.splitlines(True), text.splitlines(True), rel + " (committed)", rel + " (generated)"))[:40])
        for rel in stale:
            print(f"out of date: {rel}")
        if stale:
            print("run: python3 tools/content/gen_content.py")
            return 1
        print(f"{len(files)} content files are up to date")
        return 0
    for rel, text in sorted(files.items()):
        path = os.path.join(a.out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    print(f"wrote {len(files)} files under {a.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
