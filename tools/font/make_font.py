#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the clock font "dig.TTF" (family "Digital Readout Upright").

The timer shows its time in a seven-segment face.  Rather than ship a binary
font, the build draws it here from straight-edged polygons, so the outlines
and the metrics the window layout relies on live in reviewable code.

The layout depends on these numbers exactly (at 96 px: digit advance 42 px,
colon advance 12 px, line height 83 px; at 29 px: line height 25 px), so
change the metrics below only together with the window layout.

The output is byte-for-byte the same on every run: the head timestamps are
fixed and fontTools is told not to stamp the save time.

Usage: make_font.py OUTPUT_PATH
"""

import math
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

FAMILY = "Digital Readout Upright"
STYLE = "Regular"
PS_NAME = "DigitalReadoutUpright"
VERSION = "Version 1.000"

UPEM = 1000
# Qt sizes a label from usWinAscent + usWinDescent while fsSelection bit 7
# (USE_TYPO_METRICS) is clear; the same numbers go everywhere so that no
# platform sees a different line height.
ASCENT = 750
DESCENT = 114

# 2020-01-01 00:00:00 UTC in seconds since 1904-01-01, the epoch of the head
# table.  Any constant will do; it only has to stay the same.
FIXED_TIMESTAMP = 3660681600

DIGIT_ADVANCE = 438
COLON_ADVANCE = 125
POINT_ADVANCE = 125
SPACE_ADVANCE = DIGIT_ADVANCE  # a blank is as wide as a digit cell, as on a display panel

# The digit cell: a 348 x 700 box on the baseline with 45-unit side bearings.
LEFT = 45
RIGHT = DIGIT_ADVANCE - 45
BOTTOM = 0
TOP = 700
MIDDLE = (BOTTOM + TOP) // 2
THICK = 86
HALF = THICK // 2
# Pulls each segment tip back from the joint.  The tips are cut at 45 degrees,
# so neighbouring segments end up GAP * sqrt(2) apart: about 1.3 px at 96 px.
GAP = 10

# The colon label sits 19 px above the digits, so its dots are centred low
# (y = 30 and y = 270) to look centred between the digits on screen.
DOT = 81
DOT_CHAMFER = 12
COLON_DOT_CENTRES = (30, 270)


def horizontal_segment(y):
    """A bar along y with 45-degree pointed ends, clear of the vertical bars."""
    xl = LEFT + HALF + GAP
    xr = RIGHT - HALF - GAP
    return [
        (xl, y),
        (xl + HALF, y + HALF),
        (xr - HALF, y + HALF),
        (xr, y),
        (xr - HALF, y - HALF),
        (xl + HALF, y - HALF),
    ]


def vertical_segment(x, y_low, y_high):
    """A bar along x between two joints, with pointed ends like the others."""
    yb = y_low + GAP
    yt = y_high - GAP
    return [
        (x, yb),
        (x - HALF, yb + HALF),
        (x - HALF, yt - HALF),
        (x, yt),
        (x + HALF, yt - HALF),
        (x + HALF, yb + HALF),
    ]


# The joints lie on the centre lines of the outer bars, so the outer bars end
# flush with the digit cell.
_X_LEFT = LEFT + HALF
_X_RIGHT = RIGHT - HALF
_Y_TOP = TOP - HALF
_Y_BOTTOM = BOTTOM + HALF

SEGMENTS = {
    "a": horizontal_segment(_Y_TOP),
    "b": vertical_segment(_X_RIGHT, MIDDLE, _Y_TOP),
    "c": vertical_segment(_X_RIGHT, _Y_BOTTOM, MIDDLE),
    "d": horizontal_segment(_Y_BOTTOM),
    "e": vertical_segment(_X_LEFT, _Y_BOTTOM, MIDDLE),
    "f": vertical_segment(_X_LEFT, MIDDLE, _Y_TOP),
    "g": horizontal_segment(MIDDLE),
}

# The usual lit segments: a top, b/c right, d bottom, e/f left, g middle.
DIGIT_SEGMENTS = {
    "0": "abcdef",
    "1": "bc",
    "2": "abdeg",
    "3": "abcdg",
    "4": "bcfg",
    "5": "acdfg",
    "6": "acdefg",
    "7": "abc",
    "8": "abcdefg",
    "9": "abcdfg",
}

DIGIT_NAMES = {
    "0": "zero",
    "1": "one",
    "2": "two",
    "3": "three",
    "4": "four",
    "5": "five",
    "6": "six",
    "7": "seven",
    "8": "eight",
    "9": "nine",
}


def signed_area(points):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1])) / 2


def clockwise(points):
    """TrueType fills clockwise contours; holes run the other way."""
    return points if signed_area(points) < 0 else list(reversed(points))


def counter_clockwise(points):
    return list(reversed(clockwise(points)))


def chamfered_square(cx, cy, size, cut):
    """A square dot with its corners clipped, to echo the segment tips."""
    x0 = cx - size / 2
    y0 = cy - size / 2
    x1 = x0 + size
    y1 = y0 + size
    return [
        (x0 + cut, y0),
        (x0, y0 + cut),
        (x0, y1 - cut),
        (x0 + cut, y1),
        (x1 - cut, y1),
        (x1, y1 - cut),
        (x1, y0 + cut),
        (x1 - cut, y0),
    ]


def asterisk(cx, cy, reach, half_width):
    """Three crossed bars with pointed ends, drawn as one outline.

    Neighbouring arms 60 degrees apart meet on their bisector at twice the
    half width from the centre, so the union needs no overlap removal.
    """
    points = []
    for k in range(6):
        theta = math.radians(90 + 60 * k)
        ux, uy = math.cos(theta), math.sin(theta)
        vx, vy = -uy, ux
        inner = theta - math.radians(30)
        points.append((cx + 2 * half_width * math.cos(inner), cy + 2 * half_width * math.sin(inner)))
        points.append((cx + reach * ux - half_width * vx, cy + reach * uy - half_width * vy))
        points.append((cx + (reach + half_width) * ux, cy + (reach + half_width) * uy))
        points.append((cx + reach * ux + half_width * vx, cy + reach * uy + half_width * vy))
    return points


def draw(contours):
    """Builds a glyph from polygons, snapping every point to the unit grid."""
    pen = TTGlyphPen(None)
    for points in contours:
        points = [(round(x), round(y)) for x, y in points]
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()
    return pen.glyph()


def build_glyphs():
    """Returns (glyph order, glyphs, advances, cmap)."""
    glyphs = {}
    advances = {}
    cmap = {}

    # An empty frame, so a missing character is visible but not mistaken for a digit.
    frame = 40
    glyphs[".notdef"] = draw(
        [
            clockwise([(LEFT, BOTTOM), (LEFT, TOP), (RIGHT, TOP), (RIGHT, BOTTOM)]),
            counter_clockwise(
                [
                    (LEFT + frame, BOTTOM + frame),
                    (LEFT + frame, TOP - frame),
                    (RIGHT - frame, TOP - frame),
                    (RIGHT - frame, BOTTOM + frame),
                ]
            ),
        ]
    )
    advances[".notdef"] = DIGIT_ADVANCE

    glyphs["space"] = draw([])
    advances["space"] = SPACE_ADVANCE
    cmap[ord(" ")] = "space"

    for char, lit in DIGIT_SEGMENTS.items():
        name = DIGIT_NAMES[char]
        glyphs[name] = draw([clockwise(SEGMENTS[s]) for s in lit])
        advances[name] = DIGIT_ADVANCE
        cmap[ord(char)] = name

    centre_x = COLON_ADVANCE / 2
    glyphs["colon"] = draw([clockwise(chamfered_square(centre_x, y, DOT, DOT_CHAMFER)) for y in COLON_DOT_CENTRES])
    advances["colon"] = COLON_ADVANCE
    cmap[ord(":")] = "colon"

    # The decimal point sits on the baseline, as thick as a segment.
    glyphs["period"] = draw([clockwise(chamfered_square(POINT_ADVANCE / 2, HALF, THICK, DOT_CHAMFER))])
    advances["period"] = POINT_ADVANCE
    cmap[ord(".")] = "period"

    # The minus is the middle segment alone, in a digit-wide cell so signed
    # times keep their columns.
    glyphs["hyphen"] = draw([clockwise(SEGMENTS["g"])])
    advances["hyphen"] = DIGIT_ADVANCE
    cmap[ord("-")] = "hyphen"

    glyphs["asterisk"] = draw([clockwise(asterisk(DIGIT_ADVANCE / 2, MIDDLE, 170, 36))])
    advances["asterisk"] = DIGIT_ADVANCE
    cmap[ord("*")] = "asterisk"

    order = [".notdef", "space"] + [DIGIT_NAMES[c] for c in "0123456789"] + ["colon", "period", "hyphen", "asterisk"]
    return order, glyphs, advances, cmap


def build_font():
    order, glyphs, advances, cmap = build_glyphs()

    fb = FontBuilder(UPEM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    # Left side bearings follow the outlines; an empty glyph has none.
    metrics = {}
    for name in order:
        glyph = glyf[name]
        lsb = glyph.xMin if glyph.numberOfContours else 0
        metrics[name] = (advances[name], lsb)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT, lineGap=0)
    fb.setupNameTable(
        {
            "familyName": FAMILY,
            "styleName": STYLE,
            "uniqueFontIdentifier": f"{VERSION};{PS_NAME}",
            "fullName": FAMILY,
            "version": VERSION,
            "psName": PS_NAME,
            "typographicFamily": FAMILY,
            "typographicSubfamily": STYLE,
        }
    )
    fb.setupOS2(
        version=4,
        achVendID="KRNX",
        usWeightClass=400,
        usWidthClass=5,
        fsType=0,
        # Only REGULAR (bit 6); USE_TYPO_METRICS (bit 7) must stay clear.
        fsSelection=0x0040,
        sTypoAscender=ASCENT,
        sTypoDescender=-DESCENT,
        sTypoLineGap=0,
        usWinAscent=ASCENT,
        usWinDescent=DESCENT,
        sxHeight=MIDDLE,
        sCapHeight=TOP,
        usDefaultChar=0,
        usBreakChar=ord(" "),
        usMaxContext=0,
    )
    fb.setupPost(isFixedPitch=0)
    fb.setupHead(unitsPerEm=UPEM, created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP, fontRevision=1.0)
    fb.setupMaxp()
    fb.font.recalcTimestamp = False
    return fb.font


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(f"usage: {os.path.basename(argv[0])} OUTPUT_PATH\n")
        return 2
    out = argv[1]
    font = build_font()
    # Write beside the target and rename, so an interrupted build never
    # leaves a truncated font that looks up to date.
    tmp = out + ".tmp"
    font.save(tmp)
    os.replace(tmp, out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
