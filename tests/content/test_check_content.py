#!/usr/bin/env python3
"""The content checker must catch the faults that would stall or break the game: each case takes the
real content, breaks one thing and expects the matching complaint."""
import json
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
GAME = os.path.join(ROOT, "content", "Assets", "GameMain")
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "content"))
import check_content as cc  # noqa: E402
import formula  # noqa: E402  (the content generator's own evaluator; the check uses the game's)
from game_calc import GameCalc  # noqa: E402

CALC = os.environ.get("QUELLAR_CALC", os.path.join(ROOT, "build", "quellar-calc"))


def read(rel):
    with open(os.path.join(GAME, rel), encoding="utf-8", newline="") as f:
        return f.read()


def tables_with(name=None, edit=None):
    """All tables parsed, with `edit(text)` applied to table `name` first."""
    out, errors = {}, []
    for t in cc.LAYOUTS:
        text = read(f"DataTables/{t}.txt")
        if t == name:
            text = edit(text)
        rows, errs = cc.parse_table(t, text)
        out[t] = rows
        errors += errs
    return out, errors


def replace_line(prefix, new):
    def edit(text):
        lines = text.split("\n")
        idx = next(i for i, l in enumerate(lines) if l.startswith(prefix))
        lines[idx] = new(lines[idx])
        return "\n".join(lines)
    return edit


def set_col(col, value):
    return lambda line: "\t".join(value if i == col else c for i, c in enumerate(line.split("\t")))


class TableFormat(unittest.TestCase):
    def test_rows_that_reject_their_table(self):
        cases = [
            ("Car line with 13 fields", "Car", "\t10002\t", lambda l: "\t".join(l.split("\t")[:13]), "columns"),
            ("bool written as 1", "Sound", "\t10009\t", set_col(5, "1"), "not a bool"),
            ("float that does not parse", "Sound", "\t10001\t", set_col(6, "loud"), "float"),
            ("repeated id", "Level", "\t3\t", set_col(1, "2"), "repeated id"),
            ("int with a fraction", "Challenge", "\t101\t", set_col(3, "2.5"), "not an int"),
        ]
        for what, table, prefix, change, complaint in cases:
            with self.subTest(what):
                _, errors = tables_with(table, replace_line(prefix, change))
                self.assertTrue(any(complaint in e for e in errors), errors)

    def test_bool_accepts_any_letter_case(self):
        for text in ("True", "TRUE", "true", "fAlSe"):
            with self.subTest(text):
                _, errors = tables_with("Sound", replace_line("\t10009\t", set_col(5, text)))
                self.assertEqual([e for e in errors if "bool" in e], [])

    def test_comment_lines_and_crlf_are_skipped(self):
        rows, errors = cc.parse_table("Entity", "#\tanything\r\n\t10\tcomment\tCars/X\r\n\r#\t11\n")
        self.assertEqual(errors, [])
        self.assertEqual([(r[1], r[3]) for r in rows], [(10, "Cars/X")])


class TableRules(unittest.TestCase):
    def test_the_real_tables_pass(self):
        tables, errors = tables_with()
        self.assertEqual(errors + cc.check_tables(tables), [])

    def test_broken_rules(self):
        cases = [
            ("login gift on the wrong day", "Car", "\t10091\t", set_col(3, "3"), "login gift of day 4"),
            ("a car that no login day gives", "Car", "\t10002\t", set_col(10, "0"), "no login day"),
            ("rating above five", "Car", "\t10010\t", set_col(7, "6"), "SpeLevel 6"),
            ("LevelName with a space", "Car", "\t10011\t", set_col(5, "Top Gun"), "widget name"),
            ("entity pointing at the wrong paint", "Entity", "\t10007\t", set_col(3, "Cars/Car_02_1"), "Car_02_2"),
            ("slot 4 is never drawn", "Challenge", "\t101\t", set_col(7, "4"), "never drawn"),
            ("level targets falling", "Level", "\t5\t", set_col(2, "10"), "must rise"),
            ("no sentinel level", "Level", "\t301\t", set_col(2, "5000000"), "2147483647"),
            ("run-up engine not looping", "Sound", "\t10010\t", set_col(5, "False"), "Sound 10010"),
            ("perfect sound looping for ever", "Sound", "\t10000\t", set_col(5, "True"), "nothing ever stops"),
            ("garage in another group", "UIForm", "\t103\t", set_col(4, "Dialog"), "garage"),
            ("reward dialog pausing the HUD", "UIForm", "\t101\t",
             lambda l: set_col(6, "True")(set_col(4, "Default")(l)), "UIForm 101"),
            ("scene music without a row", "Scene", "\t2\t", set_col(4, "7"), "background music 7"),
        ]
        for what, table, prefix, change, complaint in cases:
            with self.subTest(what):
                tables, errors = tables_with(table, replace_line(prefix, change))
                self.assertEqual(errors, [])
                found = cc.check_tables(tables)
                self.assertTrue(any(complaint in e for e in found), found)

    def test_a_slot_must_cover_every_task_kind(self):
        def no_perfect_tasks_in_slot_3(text):
            return "\n".join(set_col(2, "1")(l) if l.split("\t")[2:3] == ["4"] and l.endswith("\t3") else l
                             for l in text.split("\n"))
        tables, _ = tables_with("Challenge", no_perfect_tasks_in_slot_3)
        self.assertTrue(any("slot 3 covers the kinds [1, 2, 3, 5]" in e for e in cc.check_tables(tables)))

    def test_every_skill_must_be_present(self):
        def drop_skill_nine(text):
            return "\n".join(set_col(11, "0")(l) if l.split("\t")[11:12] == ["9"] else l
                             for l in text.split("\n"))
        tables, _ = tables_with("Car", drop_skill_nine)
        self.assertTrue(any("skills [9]" in e for e in cc.check_tables(tables)))


class Config(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        for f in ("Config.json", "BuildInfo.json", "DefaultDictionary.xml"):
            shutil.copy(os.path.join(GAME, "Configs", f), self.dir)
        with open(os.path.join(self.dir, "Config.json"), encoding="utf-8") as f:
            self.cfg = json.load(f)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def check(self, **changes):
        cfg = dict(self.cfg, **changes)
        for k, v in list(cfg.items()):
            if v is None:
                del cfg[k]
        with open(os.path.join(self.dir, "Config.json"), "w", encoding="utf-8") as f:
            json.dump(cfg, f)
        with GameCalc(CALC) as calc:
            return cc.check_config(self.dir, calc)

    def test_the_real_config_passes(self):
        self.assertEqual(self.check(), [])

    def test_broken_configs(self):
        cases = [
            ("lower-case args0 never reads the speed", {"glimoRadialBlurTime": "0.0025*[args0]+0.375"}, "[Args0]"),
            ("three speed pads only", {"speedUpV": [200, 200, 200]}, "ten positive"),
            ("misspelt key", {"forceCalculater": "1"}, "unknown key"),
            ("missing field", {"oilCalculator": None}, "oilCalculator is missing"),
            ("loopMapSize as a float", {"loopMapSize": 8.5}, "loopMapSize"),
            ("vector of two", {"defCarPosition": [0, 1]}, "defCarPosition"),
            ("syntax error", {"forceCalculator": "45+*[ForceLevel]"}, "does not parse"),
            ("double unary minus", {"forceCalculator": "--45"}, "does not parse"),
            ("lower-case function", {"forceCalculator": "max(1,[ForceLevel])"}, "Function not found"),
            ("price beyond the int range", {"forceMoneyCalculator": "Pow(2,[ForceLevel])"}, "fit an int"),
            ("falling price", {"dragMoneyCalculator": "1000-[DragLevel]"}, "not fall"),
            ("drag reaching zero", {"dragAirCalculator": "0.2-0.001*[DragLevel]"}, "not positive"),
            ("division by zero", {"oilCalculator": "1/(3-[OilLevel])"}, "evaluation failed"),
            ("missing build info file", {"buildInfo": "Nope.json"}, "buildInfo"),
            ("quality level out of range", {"deviceModels": [{"deviceName": "a", "modelName": "b", "qualityLevel": 9}]},
             "deviceModels"),
        ]
        for what, change, complaint in cases:
            with self.subTest(what):
                found = self.check(**change)
                self.assertTrue(any(complaint in e for e in found), found)


def dictionary(lang, pairs):
    body = "".join(f'<String Key="{k}" Value="{v}" />' for k, v in pairs)
    return f'<Dictionaries><Dictionary Language="{lang}">{body}</Dictionary></Dictionaries>'


class Dictionaries(unittest.TestCase):
    LANGS = cc.LANGUAGES

    def texts(self, per_lang=None):
        base = [("A.B", "x {0}"), ("A.C", "y")]
        return {lang: dictionary(lang, (per_lang or {}).get(lang, base)) for lang in self.LANGS}

    def default(self, key="Loading.Text"):
        return "<Dictionaries>" + "".join(
            f'<Dictionary Language="{lang}"><String Key="{key}" Value="..." /></Dictionary>'
            for lang in self.LANGS) + "</Dictionaries>"

    def test_the_real_dictionaries_pass(self):
        texts = {lang: read(f"Localization/{lang}/Dictionaries/Default.xml") for lang in self.LANGS}
        errors, dicts, _ = cc.check_dictionaries(texts, read("Configs/DefaultDictionary.xml"))
        self.assertEqual(errors, [])
        self.assertGreater(len(dicts["Korean"]), 100)

    def test_faults(self):
        ok = [("A.B", "x {0}"), ("A.C", "y")]
        cases = [
            ("a key missing in Korean", {"Korean": [("A.B", "x {0}")]}, None, "keys missing"),
            ("duplicate key", {"English": ok + [("A.C", "z")]}, None, "duplicate key"),
            ("unbalanced brace", {"ChineseSimplified": [("A.B", "x {0"), ("A.C", "y")]}, None, "braces"),
            ("argument the code never passes", {"Korean": [("A.B", "{0} {1}"), ("A.C", "y")]}, None,
             "argument the English"),
            ("empty translation", {"ChineseTraditional": [("A.B", "x {0}"), ("A.C", " ")]}, None, "empty"),
            ("built-in key again in a language dictionary", None, "A.C", "built-in dictionary"),
        ]
        for what, per_lang, default_key, complaint in cases:
            with self.subTest(what):
                errors, _, _ = cc.check_dictionaries(self.texts(per_lang), self.default(default_key or "Loading.Text"))
                self.assertTrue(any(complaint in e for e in errors), errors)

    def test_wrong_language_and_bad_xml(self):
        texts = self.texts()
        texts["Korean"] = dictionary("English", [("A.B", "x {0}"), ("A.C", "y")])
        errors, _, _ = cc.check_dictionaries(texts, self.default())
        self.assertTrue(any("Korean/Default.xml: holds the languages ['English']" in e for e in errors), errors)
        texts["Korean"] = "<Dictionaries><Dictionary"
        errors, _, _ = cc.check_dictionaries(texts, self.default())
        self.assertTrue(any("not XML" in e for e in errors), errors)


class ShownTexts(unittest.TestCase):
    """Task descriptions and car skills are read from the dictionaries in every language."""

    def real(self):
        texts = {lang: read(f"Localization/{lang}/Dictionaries/Default.xml") for lang in cc.LANGUAGES}
        _, dicts, _ = cc.check_dictionaries(texts, read("Configs/DefaultDictionary.xml"))
        return dicts

    def test_the_real_content_passes(self):
        tables, errors = tables_with()
        self.assertEqual(errors + cc.check_shown_texts(tables, self.real()), [])

    def test_faults(self):
        def without(key, langs):
            def edit(dicts):
                for lang in langs:
                    dicts[lang].pop(key, None)
            return edit

        def blank(key, lang):
            def edit(dicts):
                dicts[lang][key] = " "
            return edit
        cases = [
            ("a task text only in English", None, None,
             without("Challenge.205", ["ChineseSimplified", "ChineseTraditional", "Korean"]),
             "Challenge 205: no text Challenge.205 in ChineseSimplified, ChineseTraditional, Korean"),
            ("a task with no text anywhere", None, None, without("Challenge.101", cc.LANGUAGES), "Challenge.101"),
            ("an empty Korean task text", None, None, blank("Challenge.310", "Korean"), "Challenge.310 in Korean"),
            ("table and dictionary disagree", "Challenge", replace_line("\t102\t", set_col(6, "Smash a bus")), None,
             "the table says 'Smash a bus'"),
            ("a skill with no text", None, None, without("CarSkill.4", ["Korean"]), "CarSkill.4 in Korean"),
        ]
        for what, table, edit_table, edit_dicts, complaint in cases:
            with self.subTest(what):
                tables, errors = tables_with(table, edit_table) if table else tables_with()
                self.assertEqual(errors, [])
                dicts = self.real()
                if edit_dicts:
                    edit_dicts(dicts)
                found = cc.check_shown_texts(tables, dicts)
                self.assertTrue(any(complaint in e for e in found), found)


class Fonts(unittest.TestCase):
    def test_cmap_reader_matches_the_fonts(self):
        path = os.path.join(GAME, "Localization", "Korean", "Fonts", "MainFont.ttf")
        with open(path, "rb") as f:
            codes, tables = cc.font_cmap(f.read())
        self.assertIn(ord("발"), codes)
        self.assertIn(ord("A"), codes)
        self.assertNotIn(ord("鬱"), codes)
        self.assertIn("glyf", tables)

    def test_missing_glyphs_size_and_licence(self):
        english = os.path.join(GAME, "Localization", "English", "Fonts", "MainFont.ttf")
        self.assertEqual(cc.check_font(english, ["TAP TO LAUNCH 0123456789 {0}m!"]), [])
        found = cc.check_font(english, ["点击发射"])
        self.assertTrue(any("no glyph" in e and "点" in e for e in found), found)
        self.assertTrue(any("more than" in e for e in cc.check_font(english, [], max_bytes=1000)))
        with tempfile.TemporaryDirectory() as d:
            shutil.copy(english, d)
            found = cc.check_font(os.path.join(d, "MainFont.ttf"), [])
            self.assertTrue(any("LICENSE" in e for e in found), found)


def write_wav(path, samples, width=2):
    import struct
    import wave
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(width)
        w.setframerate(22050)
        if width == 2:
            w.writeframes(b"".join(struct.pack("<h", max(-32768, min(32767, round(v * 32767)))) for v in samples))
        else:
            w.writeframes(bytes(max(0, min(255, round(128 + v * 127))) for v in samples))


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


def tone(peak, n=2205, hz=440.0):
    import math
    return [peak * math.sin(2 * math.pi * hz * i / 22050) for i in range(n)]


class Sounds(unittest.TestCase):
    def test_the_real_sounds_pass(self):
        tables, errors = tables_with()
        self.assertEqual(errors, [])
        self.assertEqual(cc.check_sounds(GAME, tables), [])

    def test_faulty_files(self):
        clipped = [max(-1.0, min(1.0, v)) for v in tone(1.6)]
        cases = [
            ("all zeros", lambda p: write_wav(p, [0.0] * 4000), "silent"),
            ("a whisper", lambda p: write_wav(p, tone(0.02)), "silent"),
            ("a tone driven past full scale", lambda p: write_wav(p, clipped), "clips"),
            ("8-bit, clipped", lambda p: write_wav(p, clipped, width=1), "clips"),
            ("no samples", lambda p: write_wav(p, []), "no samples"),
            ("not a wav", lambda p: write_bytes(p, b"ID3\x03junk" * 50), "not a readable wav"),
            ("missing", lambda p: None, "missing"),
        ]
        with tempfile.TemporaryDirectory() as d:
            for what, make, complaint in cases:
                path = os.path.join(d, what.replace(" ", "_") + ".wav")
                make(path)
                found = cc.check_sound_file(path)
                self.assertTrue(any(complaint in e for e in found), f"{what}: {found}")
            fine = os.path.join(d, "fine.wav")
            write_wav(fine, tone(0.85))
            self.assertEqual(cc.check_sound_file(fine), [])

    def test_every_row_is_checked(self):
        tables, _ = tables_with("UISound", replace_line("\t20005\t", set_col(3, "no_such_sound")))
        found = cc.check_sounds(GAME, tables)
        self.assertTrue(any(e.startswith("UISound 20005:") and "missing" in e for e in found), found)


class Generator(unittest.TestCase):
    def test_check_notices_a_hand_edit(self):
        import gen_content
        with tempfile.TemporaryDirectory() as d:
            self.assertEqual(gen_content.main(["--out", d]), 0)
            self.assertEqual(gen_content.main(["--out", d, "--check"]), 0)
            path = os.path.join(d, "DataTables", "Car.txt")
            with open(path, "a", encoding="utf-8") as f:
                f.write("\t10101\tFalse\t1\tX\tRookie\t1\t1\t1\t\t1\t0\tFlyWave\tx\n")
            self.assertEqual(gen_content.main(["--out", d, "--check"]), 1)

    def test_first_run_and_first_upgrade(self):
        import gen_content
        first = gen_content.run_at(gen_content.levels_of(), perfect=True)
        ordinary = gen_content.run_at(gen_content.levels_of())
        self.assertTrue(200 <= ordinary["distance"] <= 900, ordinary)
        self.assertGreater(first["distance"], ordinary["distance"])
        cheapest = min(formula.calculate(gen_content.CONFIG[u[3]], gen_content.levels_of())
                       for u in gen_content.UPGRADES)
        two_runs = gen_content.run_money(first["distance"]) + gen_content.run_money(ordinary["distance"])
        self.assertLessEqual(cheapest, two_runs)


if __name__ == "__main__":
    unittest.main()
