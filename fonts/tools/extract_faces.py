#!/usr/bin/env python3
"""Tabulates the metrics of installed TrueType faces for the font-resource module.

The printer's resident fonts are measured on the metric-compatible faces of this machine
(Liberation Mono for Courier, Liberation Serif for Times New and CG Times, Liberation Sans for
Arial and Univers, DejaVu for the symbol faces). This script reads each face once and writes
fonts/data/faces/<face>.txt: the vertical metrics in font units and one advance width per
character the symbol sets name. The tables are kept in the source tree, so the build needs
no font files; run it again only to re-measure:

    python3 fonts/tools/extract_faces.py /usr/share/fonts/truetype fonts/data
"""
import os
import re
import struct
import sys


def tables(data):
    count = struct.unpack_from(">H", data, 4)[0]
    out = {}
    for i in range(count):
        tag, _, off, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        out[tag.decode("latin-1")] = data[off:off + length]
    return out


def cmap_unicode(cmap):
    """Character -> glyph from the Windows Unicode (3,1) subtable of format 4."""
    n = struct.unpack_from(">H", cmap, 2)[0]
    for i in range(n):
        pid, eid, off = struct.unpack_from(">HHI", cmap, 4 + 8 * i)
        if (pid, eid) != (3, 1) or struct.unpack_from(">H", cmap, off)[0] != 4:
            continue
        segx2 = struct.unpack_from(">H", cmap, off + 6)[0]
        seg = segx2 // 2
        ends = struct.unpack_from(">%dH" % seg, cmap, off + 14)
        starts = struct.unpack_from(">%dH" % seg, cmap, off + 16 + segx2)
        deltas = struct.unpack_from(">%dh" % seg, cmap, off + 16 + 2 * segx2)
        ro_at = off + 16 + 3 * segx2
        ranges = struct.unpack_from(">%dH" % seg, cmap, ro_at)
        out = {}
        for k in range(seg):
            for c in range(starts[k], ends[k] + 1):
                if c == 0xFFFF:
                    continue
                if ranges[k] == 0:
                    g = (c + deltas[k]) & 0xFFFF
                else:
                    at = ro_at + 2 * k + ranges[k] + 2 * (c - starts[k])
                    g = struct.unpack_from(">H", cmap, at)[0]
                    if g:
                        g = (g + deltas[k]) & 0xFFFF
                if g:
                    out[c] = g
        return out
    return {}


def measure(path):
    data = open(path, "rb").read()
    t = tables(data)
    head, hhea, os2, post = t["head"], t["hhea"], t["OS/2"], t["post"]
    upem = struct.unpack_from(">H", head, 18)[0]
    xmin, ymin, xmax, ymax = struct.unpack_from(">hhhh", head, 36)
    asc, desc, gap, _ = struct.unpack_from(">hhhH", hhea, 4)
    nmetrics = struct.unpack_from(">H", hhea, 34)[0]
    hmtx = t["hmtx"]
    adv = [struct.unpack_from(">H", hmtx, 4 * i)[0] for i in range(nmetrics)]
    v = {}
    (v["avgwidth"], v["weight"], v["widthclass"]) = struct.unpack_from(">hHH", os2, 2)
    (v["subxsize"], v["subysize"], v["subxoffset"], v["subyoffset"], v["supxsize"], v["supysize"],
     v["supxoffset"], v["supyoffset"], v["strikesize"], v["strikepos"]) = struct.unpack_from(">10h", os2, 10)
    v["panose"] = " ".join(str(b) for b in os2[32:42])
    v["fsselection"] = struct.unpack_from(">H", os2, 62)[0]
    (v["typoascender"], v["typodescender"], v["typolinegap"], v["winascent"], v["windescent"]) = \
        struct.unpack_from(">hhhHH", os2, 68)
    version = struct.unpack_from(">H", os2, 0)[0]
    if version >= 2:
        v["xheight"], v["capheight"] = struct.unpack_from(">hh", os2, 86)
    else:
        v["xheight"], v["capheight"] = 0, 0
    italic = struct.unpack_from(">i", post, 4)[0] / 65536.0
    v["italicangle"] = int(round(italic * 10))
    v["underlinepos"], v["underlinesize"] = struct.unpack_from(">hh", post, 8)
    v.update(upem=upem, ascender=asc, descender=desc, linegap=gap,
             fontbox="%d %d %d %d" % (xmin, ymax, xmax, ymin))
    cmap = cmap_unicode(t["cmap"])
    widths = {c: adv[min(g, nmetrics - 1)] for c, g in cmap.items()}
    return v, widths


def wanted_characters(data_dir):
    chars = set()
    for name in os.listdir(os.path.join(data_dir, "sets")):
        for line in open(os.path.join(data_dir, "sets", name), encoding="utf-8"):
            m = re.match(r"\s*0x[0-9A-Fa-f]{2}\s+U\+([0-9A-Fa-f]{4})", line)
            if m:
                chars.add(int(m.group(1), 16))
    return sorted(chars)


FACES = [
    ("LiberationMono-Regular", "liberation"), ("LiberationMono-Bold", "liberation"),
    ("LiberationMono-Italic", "liberation"), ("LiberationMono-BoldItalic", "liberation"),
    ("LiberationSerif-Regular", "liberation"), ("LiberationSerif-Bold", "liberation"),
    ("LiberationSerif-Italic", "liberation"), ("LiberationSerif-BoldItalic", "liberation"),
    ("LiberationSans-Regular", "liberation"), ("LiberationSans-Bold", "liberation"),
    ("LiberationSans-Italic", "liberation"), ("LiberationSans-BoldItalic", "liberation"),
    ("DejaVuSans", "dejavu"), ("DejaVuSerif", "dejavu"),
]


def main():
    font_root, data_dir = sys.argv[1], sys.argv[2]
    chars = wanted_characters(data_dir)
    for face, folder in FACES:
        v, widths = measure(os.path.join(font_root, folder, face + ".ttf"))
        with open(os.path.join(data_dir, "faces", face + ".txt"), "w", encoding="utf-8") as out:
            out.write("# Metrics of the face %s in font units, measured with tools/extract_faces.py.\n" % face)
            out.write("# Vertical metrics, then 'U+XXXX advance' for every character of the symbol sets\n")
            out.write("# that the face has (characters it lacks are not listed).\n")
            for key in ("upem", "ascender", "descender", "linegap", "winascent", "windescent",
                        "typoascender", "typodescender", "typolinegap", "avgwidth", "weight",
                        "widthclass", "capheight", "xheight", "subxsize", "subysize", "subxoffset",
                        "subyoffset", "supxsize", "supysize", "supxoffset", "supyoffset",
                        "strikesize", "strikepos", "underlinepos", "underlinesize", "italicangle",
                        "fsselection", "fontbox", "panose"):
                out.write("%s %s\n" % (key, v[key]))
            for c in chars:
                if c in widths:
                    out.write("U+%04X %d\n" % (c, widths[c]))


if __name__ == "__main__":
    main()
