#!/usr/bin/python3
"""Builds Localization/<Lang>/Fonts/MainFont.ttf for the four languages of the game.

Each font is cut down to the characters the game can show in that language (its dictionary, the
built-in loading texts, the car names, skill and task texts of the tables) plus ASCII and common
punctuation, given TrueType outlines, renamed (the fonts' licence reserves the original names for
unmodified copies) and written with its licence beside it as LICENSE-MainFont.txt.

Needs the Debian packages python3-fonttools, fonts-quicksand, fonts-noto-cjk, fonts-nanum and
fonts-comfortaa (only for its copy of the plain licence text):

    apt-get install python3-fonttools fonts-quicksand fonts-noto-cjk fonts-nanum fonts-comfortaa
    /usr/bin/python3 tools/fonts/subset_fonts.py

Run it again after texts were added (tools/content/gen_content.py first). The output is reproducible:
timestamps are not touched.
"""
import gzip
import io
import os
import re
import sys
import xml.etree.ElementTree as ET

from fontTools import subset
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont, newTable

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GAME_MAIN = os.path.join(ROOT, "content", "Assets", "GameMain")

FONTS = {
    # language: (source file, face name inside a collection or None, new family, Debian package)
    "English": ("/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf", None,
                "Quellar Main Latin", "fonts-quicksand"),
    "ChineseSimplified": ("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "Noto Sans CJK SC",
                          "Quellar Main SC", "fonts-noto-cjk"),
    "ChineseTraditional": ("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "Noto Sans CJK TC",
                           "Quellar Main TC", "fonts-noto-cjk"),
    "Korean": ("/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf", None,
               "Quellar Main KR", "fonts-nanum"),
}
OFL_TEXT = "/usr/share/doc/fonts-comfortaa/OFL.txt.gz"  # the plain licence text, any OFL font's copy

ASCII = "".join(chr(c) for c in range(0x20, 0x7F))
LATIN_EXTRA = "\u00a0©®°±·×÷–—‘’‚“”„…‰€™•"
CJK_PUNCT = "，。、！？：；“”‘’（）《》〈〉【】「」『』…—～·％＋－×÷￥　" + "".join(chr(c) for c in range(0xFF01, 0xFF5F))
KOREAN_PUNCT = "·…“”‘’「」『』《》〈〉～"


def dictionary_values(path, language):
    root = ET.parse(path).getroot()
    out = []
    for d in root.findall("Dictionary"):
        if d.get("Language") == language:
            out += [s.get("Value", "") for s in d.findall("String")]
    return out


def table_texts():
    """The strings of the tables that the game shows as they are (names, skills, tasks)."""
    out = []
    for name, columns in (("Car", (4, 5, 13)), ("Challenge", (6,))):
        with open(os.path.join(GAME_MAIN, "DataTables", name + ".txt"), encoding="utf-8") as f:
            for line in f:
                if line.startswith("#") or not line.strip():
                    continue
                cols = line.rstrip("\n").split("\t")
                out += [cols[c] for c in columns if c < len(cols)]
    return out


def characters(language):
    """The characters the font must have, and the ones it should keep where it has them."""
    texts = dictionary_values(os.path.join(GAME_MAIN, "Localization", language, "Dictionaries", "Default.xml"), language)
    texts += dictionary_values(os.path.join(GAME_MAIN, "Configs", "DefaultDictionary.xml"), language)
    texts += table_texts()
    required = set("".join(texts)) | set(ASCII)
    optional = set(LATIN_EXTRA)
    if language.startswith("Chinese"):
        optional |= set(CJK_PUNCT)
    elif language == "Korean":
        optional |= set(KOREAN_PUNCT)
    else:
        optional |= {chr(c) for c in range(0xA0, 0x180)}  # Latin-1 and Latin Extended-A
    required.discard("\n")
    return required, optional


def open_source(path, face):
    if face is None:
        return TTFont(path, recalcTimestamp=False)
    for i, f in enumerate(TTCollection(path).fonts):
        if f["name"].getDebugName(1) == face:
            return TTFont(path, fontNumber=i, recalcTimestamp=False)
    raise SystemExit(f"{face} not found in {path}")


def to_truetype_outlines(font):
    """Quadratic (glyf) outlines in place of CFF, which every TrueType rasteriser reads."""
    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, max_err=1.0, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    font["loca"] = newTable("loca")
    font["glyf"] = glyf
    for tag in ("CFF ", "VORG"):
        if tag in font:
            del font[tag]
    maxp = newTable("maxp")
    maxp.tableVersion = 0x00010000
    for field in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions", "maxComponentElements", "maxComponentDepth"):
        setattr(maxp, field, 0)
    maxp.maxZones = 1
    font["maxp"] = maxp
    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = order
    font["head"].glyphDataFormat = 0
    font.sfntVersion = "\x00\x01\x00\x00"


def rename(font, family):
    name = font["name"]
    keep = {0, 7, 8, 9, 11, 12, 13, 14}
    name.names = [n for n in name.names if n.nameID in keep]
    ps = re.sub(r"[^A-Za-z0-9-]", "", family.replace(" ", "")) + "-Bold"
    for nid, text in ((1, family), (2, "Bold"), (4, family + " Bold"), (6, ps),
                      (3, ps + ";subset for Quellar"), (5, "Version 1.000; subset for Quellar"),
                      (10, "Subset of a font under the SIL Open Font License 1.1, renamed as the licence asks.")):
        name.setName(text, nid, 3, 1, 0x409)
        name.setName(text, nid, 1, 0, 0)
    if "CFF " in font:
        font["CFF "].cff.fontNames = [ps]


def build(language):
    src, face, family, package = FONTS[language]
    font = open_source(src, face)
    original = font["name"].getDebugName(4)
    record = font["name"].getName(0, 3, 1, 0x409) or font["name"].getName(0, 1, 0, 0)
    copyright_text = record.toUnicode() if record else ""
    chars, optional = characters(language)
    opts = subset.Options()
    opts.layout_features = ["*"]
    opts.name_IDs = ["*"]
    opts.name_languages = ["*"]
    opts.notdef_outline = True
    opts.hinting = False
    opts.desubroutinize = True
    opts.drop_tables += ["DSIG", "VORG"]
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=[ord(c) for c in chars | optional])
    sub.subset(font)
    if "CFF " in font:
        to_truetype_outlines(font)
    rename(font, family)
    missing = sorted(c for c in chars if ord(c) not in font.getBestCmap() and not c.isspace())
    out_dir = os.path.join(GAME_MAIN, "Localization", language, "Fonts")
    os.makedirs(out_dir, exist_ok=True)
    buf = io.BytesIO()
    font.save(buf)
    path = os.path.join(out_dir, "MainFont.ttf")
    with open(path, "wb") as f:
        f.write(buf.getvalue())
    with gzip.open(OFL_TEXT, "rt", encoding="utf-8") as f:
        ofl = f.read().replace("\r\n", "\n")
    ofl = ofl.split("\n", 4)[4] if ofl.startswith("Copyright") else ofl  # drop the other font's header
    with open(os.path.join(out_dir, "LICENSE-MainFont.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(f"MainFont.ttf: \"{family} Bold\", a modified version of \"{original}\" (Debian package {package}).\n")
        f.write("Modified by cutting it down to the characters of the game's texts, converting its outlines\n")
        f.write("to TrueType and renaming it, as the licence requires of modified versions.\n\n")
        f.write(copyright_text.strip() + "\n")
        f.write("This Font Software is licensed under the SIL Open Font License, Version 1.1.\n")
        f.write("This license is copied below, and is also available with a FAQ at:\n")
        f.write("http://scripts.sil.org/OFL\n")
        f.write(ofl if ofl.startswith("\n") else "\n" + ofl)
    print(f"{language}: {len(font.getGlyphOrder())} glyphs, {len(buf.getvalue())} bytes, "
          f"{len(missing)} characters without a glyph {''.join(missing)!r}")
    return not missing


def main():
    ok = all([build(lang) for lang in FONTS])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
