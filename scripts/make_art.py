#!/usr/bin/env python3
"""Draws Encore's pictures as flat SVG files in assets/art/.

Run by developers after changing a drawing: `scripts/make_art.py` writes
into assets/art/ of this repository, `scripts/make_art.py DIR` into DIR/art/.
The output is deterministic, so the files only change when a drawing does; a
test regenerates them and fails when the committed files differ. The SVGs keep
to what SDL2_image's loader draws: rectangles, circles, ellipses, polygons and
paths with solid fills, strokes and a few linear gradients; no text, no CSS.
A picture named `x` in the scene is the file `assets/art/x.svg`.
"""

import argparse
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")


def assets_folder(what):
    """The assets folder named on the command line, else the repository's."""
    parser = argparse.ArgumentParser(description="Writes %s into an assets folder." % what)
    parser.add_argument("assets", nargs="?", default=ASSETS,
                        help="the folder to write into (default: assets/ of this repository)")
    return parser.parse_args().assets

# --- the palette: every colour of the game comes from here -------------------

INK = "#1a1233"
NIGHT = "#2a1f4d"
DUSK = "#3f2f73"
VIOLET = "#6b4fbb"
LILAC = "#a98ee6"
LILAC_TEXT = "#cbbcf5"  # lilac light enough for small text on the panels (5:1)
PINK = "#ff4f8b"
CORAL = "#ff7a59"
ORANGE = "#ffa23a"
GOLD = "#ffd23f"
CREAM = "#fff3d6"
WHITE = "#ffffff"
MINT = "#3ddc97"
TEAL = "#22b8b0"
SKY = "#4cc9f0"
BLUE = "#3a6fd8"
RED = "#e63946"
GREY = "#8e88a8"
STEEL = "#c9c6d9"
CHARCOAL = "#3b3650"
BROWN = "#8a5a3b"
WOOD = "#c98b55"
CONCRETE = "#6f6a80"
DENIM = "#3d5a99"
SKIN = ["#f6d2b3", "#e8b48a", "#c98e62", "#9a6440", "#6e4429"]
HAIR_DARK = "#2b1d16"
HAIR_BROWN = "#5a3a22"
HAIR_GINGER = "#c2762f"
HAIR_BLOND = "#f2cf6b"
HAIR_SILVER = "#e6e0f0"

# Colours that rise with a level, 1 to 6.
LEVEL_BACK = [DUSK, BLUE, TEAL, CORAL, PINK, GOLD]
OUTFIT = [GREY, TEAL, BLUE, CHARCOAL, VIOLET, GOLD]


def f(v):
    """A number as short SVG text."""
    if abs(v - round(v)) < 1e-6:
        return str(int(round(v)))
    return ("%.2f" % v).rstrip("0").rstrip(".")


class Svg:
    """Collects shapes and writes one SVG document."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self.gradients = 0

    def _attrs(self, fill, opacity=None, stroke=None, sw=None, extra=""):
        a = ' fill="%s"' % (fill if fill else "none")
        if opacity is not None:
            a += ' fill-opacity="%s"' % f(opacity)
        if stroke:
            a += ' stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"' % (stroke, f(sw or 1))
        return a + extra

    def rect(self, x, y, w, h, fill, rx=0, opacity=None, stroke=None, sw=None):
        r = ' rx="%s"' % f(rx) if rx else ""
        self.body.append('<rect x="%s" y="%s" width="%s" height="%s"%s%s/>'
                         % (f(x), f(y), f(w), f(h), r, self._attrs(fill, opacity, stroke, sw)))

    def circle(self, cx, cy, r, fill, opacity=None, stroke=None, sw=None):
        self.body.append('<circle cx="%s" cy="%s" r="%s"%s/>' % (f(cx), f(cy), f(r), self._attrs(fill, opacity, stroke, sw)))

    def ellipse(self, cx, cy, rx, ry, fill, opacity=None, stroke=None, sw=None):
        self.body.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s"%s/>'
                         % (f(cx), f(cy), f(rx), f(ry), self._attrs(fill, opacity, stroke, sw)))

    def poly(self, pts, fill, opacity=None, stroke=None, sw=None):
        p = " ".join("%s,%s" % (f(x), f(y)) for x, y in pts)
        self.body.append('<polygon points="%s"%s/>' % (p, self._attrs(fill, opacity, stroke, sw)))

    def line(self, pts, stroke, sw, opacity=None):
        p = " ".join("%s,%s" % (f(x), f(y)) for x, y in pts)
        o = ' stroke-opacity="%s"' % f(opacity) if opacity is not None else ""
        self.body.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
                         'stroke-linejoin="round"%s/>' % (p, stroke, f(sw), o))

    def path(self, d, fill, opacity=None, stroke=None, sw=None, evenodd=False):
        extra = ' fill-rule="evenodd"' if evenodd else ""
        self.body.append('<path d="%s"%s/>' % (d, self._attrs(fill, opacity, stroke, sw, extra)))

    def gradient(self, stops, x1=0, y1=0, x2=0, y2=1):
        """A linear gradient across the shape's box; returns the fill value.
        The vector is written in percentages: the window's SVG loader reads
        a plain number there as pixels, not as a fraction of the box."""
        self.gradients += 1
        gid = "g%d" % self.gradients
        s = "".join('<stop offset="%s" stop-color="%s"/>' % (f(o), c) for o, c in stops)
        pct = lambda v: f(v * 100) + "%"  # noqa: E731
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
                         % (gid, pct(x1), pct(y1), pct(x2), pct(y2), s))
        return "url(#%s)" % gid

    def text(self):
        # Stretched to the rectangle it is drawn on, as the desktop draws it:
        # without this, Firefox keeps a picture's shape and leaves clear
        # edges where the rectangle has another (a seam in a sliding strip).
        head = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
                'preserveAspectRatio="none">' % (self.w, self.h, self.w, self.h))
        defs = "<defs>%s</defs>" % "".join(self.defs) if self.defs else ""
        return head + defs + "".join(self.body) + "</svg>\n"


PICTURES = {}


def picture(name, svg):
    if name in PICTURES:
        raise SystemExit("picture drawn twice: " + name)
    PICTURES[name] = svg.text()


# --- shape helpers -------------------------------------------------------------

def star_points(cx, cy, r_out, r_in, n=5, turn=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(turn + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(s, cx, cy, r, fill, inner=0.45, n=5, opacity=None):
    s.poly(star_points(cx, cy, r, r * inner, n), fill, opacity)


def sparkle(s, cx, cy, r, fill, opacity=None):
    s.poly(star_points(cx, cy, r, r * 0.28, 4, -90), fill, opacity)


def heart(s, cx, cy, r, fill, opacity=None, stroke=None, sw=None):
    d = ("M %s %s C %s %s %s %s %s %s C %s %s %s %s %s %s Z"
         % (f(cx), f(cy + r * 0.9),
            f(cx - r * 1.5), f(cy - r * 0.1), f(cx - r * 0.7), f(cy - r * 1.2), f(cx), f(cy - r * 0.45),
            f(cx + r * 0.7), f(cy - r * 1.2), f(cx + r * 1.5), f(cy - r * 0.1), f(cx), f(cy + r * 0.9)))
    s.path(d, fill, opacity, stroke, sw)


def note(s, cx, cy, r, fill):
    """An eighth note: head at (cx, cy)."""
    s.ellipse(cx, cy, r * 1.05, r * 0.78, fill)
    s.rect(cx + r * 0.7, cy - r * 3.2, r * 0.36, r * 3.2, fill)
    x = cx + r * 0.7
    s.poly([(x, cy - r * 3.2), (x + r * 0.36, cy - r * 3.2), (x + r * 1.5, cy - r * 2.1), (x + r * 1.3, cy - r * 1.7),
            (x + r * 0.36, cy - r * 2.4), (x, cy - r * 2.4)], fill)


def double_note(s, cx, cy, r, fill):
    s.ellipse(cx - r * 1.6, cy + r * 0.4, r, r * 0.75, fill)
    s.ellipse(cx + r * 1.6, cy, r, r * 0.75, fill)
    s.rect(cx - r * 0.95, cy - r * 2.8, r * 0.34, r * 3.2, fill)
    s.rect(cx + r * 2.25, cy - r * 3.2, r * 0.34, r * 3.2, fill)
    s.poly([(cx - r * 0.95, cy - r * 2.8), (cx + r * 2.59, cy - r * 3.2), (cx + r * 2.59, cy - r * 2.4),
            (cx - r * 0.95, cy - r * 2.0)], fill)


def bolt(s, cx, cy, r, fill):
    s.poly([(cx + r * 0.2, cy - r), (cx - r * 0.55, cy + r * 0.12), (cx - r * 0.02, cy + r * 0.12),
            (cx - r * 0.25, cy + r), (cx + r * 0.55, cy - r * 0.15), (cx + r * 0.02, cy - r * 0.15)], fill)


def coin(s, cx, cy, r):
    s.circle(cx, cy + r * 0.08, r, ORANGE)
    s.circle(cx, cy, r, GOLD)
    s.circle(cx, cy, r * 0.74, ORANGE, opacity=0.55)
    s.circle(cx, cy, r * 0.66, GOLD)
    note(s, cx - r * 0.12, cy + r * 0.28, r * 0.18, ORANGE)
    s.ellipse(cx - r * 0.4, cy - r * 0.45, r * 0.16, r * 0.1, WHITE, opacity=0.7)


def sunburst(s, cx, cy, r, a, b, rays=16):
    s.circle(cx, cy, r, a)
    for i in range(rays):
        a0 = 2 * math.pi * i / rays
        a1 = a0 + math.pi / rays
        s.poly([(cx, cy), (cx + r * math.cos(a0), cy + r * math.sin(a0)), (cx + r * math.cos(a1), cy + r * math.sin(a1))], b)


def rounded_box(s, x, y, w, h, fill, rx, shade=None):
    """A pill or card with a darker lip at the bottom."""
    if shade:
        s.rect(x, y + h * 0.08, w, h * 0.92, shade, rx)
    s.rect(x, y, w, h * 0.92 if shade else h, fill, rx)


def shade(color, k):
    """Mixes a palette colour towards INK (k < 0) or WHITE (k > 0); used only
    to derive shading from palette colours."""
    c = [int(color[i:i + 2], 16) for i in (1, 3, 5)]
    t = [0x1a, 0x12, 0x33] if k < 0 else [255, 255, 255]
    k = abs(k)
    return "#%02x%02x%02x" % tuple(int(round(a + (b - a) * k)) for a, b in zip(c, t))


# --- faces, used by members, donors and fans ----------------------------------

def hair_back(s, cx, cy, r, style, color):
    if style == "long":
        # falls past the shoulders in two curtains, ends curling out
        for side in (-1, 1):
            s.path("M %s %s Q %s %s %s %s Q %s %s %s %s Q %s %s %s %s Z"
                   % (f(cx), f(cy - r * 1.12), f(cx + side * r * 1.3), f(cy - r * 1.0),
                      f(cx + side * r * 1.2), f(cy + r * 0.4),
                      f(cx + side * r * 1.15), f(cy + r * 1.25), f(cx + side * r * 1.45), f(cy + r * 1.55),
                      f(cx + side * r * 0.55), f(cy + r * 1.4), f(cx), f(cy + r * 0.2)), color)
    elif style == "bob":
        s.rect(cx - r * 1.12, cy - r * 0.9, r * 2.24, r * 1.9, color, r * 0.6)
    elif style == "curly":
        for i in range(9):
            a = math.radians(180 + i * 22.5)
            s.circle(cx + r * 0.98 * math.cos(a), cy + r * 0.9 * math.sin(a) - r * 0.1, r * 0.42, color)
        s.circle(cx - r * 1.0, cy + r * 0.25, r * 0.38, color)
        s.circle(cx + r * 1.0, cy + r * 0.25, r * 0.38, color)
    elif style == "bun":
        s.circle(cx, cy - r * 1.15, r * 0.48, color)


def hair_front(s, cx, cy, r, style, color):
    if style == "long":
        # a fringe swept to the side from a parting, leaving the forehead open
        s.path("M %s %s Q %s %s %s %s Q %s %s %s %s Q %s %s %s %s Z"
               % (f(cx + r * 0.25), f(cy - r * 1.02), f(cx - r * 0.75), f(cy - r * 1.05),
                  f(cx - r * 1.04), f(cy - r * 0.05), f(cx - r * 0.85), f(cy - r * 0.55),
                  f(cx - r * 0.35), f(cy - r * 0.62), f(cx + r * 0.05), f(cy - r * 0.75),
                  f(cx + r * 0.25), f(cy - r * 1.02)), color)
        s.path("M %s %s Q %s %s %s %s Q %s %s %s %s Z"
               % (f(cx + r * 0.25), f(cy - r * 1.02), f(cx + r * 0.95), f(cy - r * 0.95),
                  f(cx + r * 1.04), f(cy - r * 0.1), f(cx + r * 0.7), f(cy - r * 0.65),
                  f(cx + r * 0.25), f(cy - r * 1.02)), color)
        s.path("M %s %s Q %s %s %s %s" % (f(cx - r * 0.2), f(cy - r * 0.98), f(cx - r * 0.7), f(cy - r * 0.8),
                                           f(cx - r * 0.9), f(cy - r * 0.3)), None, stroke=shade(color, -0.25), sw=r * 0.06)
    elif style == "bob":
        s.path("M %s %s Q %s %s %s %s Q %s %s %s %s Q %s %s %s %s Z"
               % (f(cx - r * 1.02), f(cy + r * 0.1), f(cx - r * 1.1), f(cy - r * 1.25), f(cx + r * 0.1), f(cy - r * 1.08),
                  f(cx + r * 1.15), f(cy - r * 0.95), f(cx + r * 1.02), f(cy + r * 0.15),
                  f(cx + r * 0.3), f(cy - r * 0.75), f(cx - r * 1.02), f(cy + r * 0.1)), color)
    elif style == "spiky":
        pts = [(cx - r * 1.02, cy - r * 0.05)]
        for i in range(7):
            t = i / 6.0
            x = cx - r * 1.0 + 2 * r * t
            pts.append((x - r * 0.12, cy - r * 0.85 - math.sin(math.pi * t) * r * 0.2))
            pts.append((x + r * 0.05 - r * 0.25, cy - r * 1.45 - math.sin(math.pi * t) * r * 0.3))
        pts.append((cx + r * 1.02, cy - r * 0.05))
        pts.append((cx + r * 0.6, cy - r * 0.55))
        pts.append((cx - r * 0.6, cy - r * 0.55))
        s.poly(pts, color)
    elif style == "curly":
        for i in range(7):
            a = math.radians(195 + i * 25)
            s.circle(cx + r * 0.8 * math.cos(a), cy + r * 0.72 * math.sin(a) - r * 0.18, r * 0.36, color)
    elif style == "mohawk":
        s.path("M %s %s L %s %s Q %s %s %s %s L %s %s Q %s %s %s %s Z"
               % (f(cx - r * 0.22), f(cy - r * 0.7), f(cx - r * 0.3), f(cy - r * 1.3), f(cx), f(cy - r * 2.0),
                  f(cx + r * 0.3), f(cy - r * 1.3), f(cx + r * 0.22), f(cy - r * 0.7), f(cx), f(cy - r * 0.85),
                  f(cx - r * 0.22), f(cy - r * 0.7)), color)
        s.rect(cx - r * 0.95, cy - r * 0.45, r * 0.2, r * 0.5, color, r * 0.1, opacity=0.5)
        s.rect(cx + r * 0.75, cy - r * 0.45, r * 0.2, r * 0.5, color, r * 0.1, opacity=0.5)
    elif style == "bun":
        s.path("M %s %s Q %s %s %s %s Q %s %s %s %s Q %s %s %s %s Z"
               % (f(cx - r * 1.0), f(cy - r * 0.05), f(cx - r * 1.0), f(cy - r * 1.15), f(cx), f(cy - r * 1.05),
                  f(cx + r * 1.0), f(cy - r * 1.15), f(cx + r * 1.0), f(cy - r * 0.05),
                  f(cx), f(cy - r * 0.65), f(cx - r * 1.0), f(cy - r * 0.05)), color)
    elif style == "short":
        s.path("M %s %s Q %s %s %s %s Q %s %s %s %s Q %s %s %s %s Z"
               % (f(cx - r * 1.0), f(cy - r * 0.1), f(cx - r * 1.05), f(cy - r * 1.2), f(cx), f(cy - r * 1.1),
                  f(cx + r * 1.05), f(cy - r * 1.2), f(cx + r * 1.0), f(cy - r * 0.1),
                  f(cx + r * 0.2), f(cy - r * 0.6), f(cx - r * 1.0), f(cy - r * 0.1)), color)
    elif style == "cap":
        s.path("M %s %s Q %s %s %s %s Z" % (f(cx - r * 1.02), f(cy - r * 0.35), f(cx), f(cy - r * 1.65),
                                             f(cx + r * 1.02), f(cy - r * 0.35)), color)
        s.rect(cx - r * 1.05, cy - r * 0.48, r * 2.6, r * 0.26, color, r * 0.12)
        s.circle(cx, cy - r * 1.02, r * 0.1, WHITE, opacity=0.6)
    elif style == "beanie":
        s.path("M %s %s Q %s %s %s %s Z" % (f(cx - r * 1.05), f(cy - r * 0.3), f(cx), f(cy - r * 1.8),
                                             f(cx + r * 1.05), f(cy - r * 0.3)), color)
        s.rect(cx - r * 1.1, cy - r * 0.55, r * 2.2, r * 0.38, shade(color, -0.25), r * 0.15)
        s.circle(cx, cy - r * 1.3, r * 0.2, CREAM)


def face(s, cx, cy, r, skin, hair, hair_color, glasses=False, smile="open", blush=True, earrings=None):
    """A round cartoon head centred at (cx, cy)."""
    hair_back(s, cx, cy, r, hair, hair_color)
    s.circle(cx - r * 0.98, cy + r * 0.12, r * 0.2, skin)
    s.circle(cx + r * 0.98, cy + r * 0.12, r * 0.2, skin)
    s.circle(cx, cy, r, skin)
    s.ellipse(cx, cy + r * 0.55, r * 0.7, r * 0.4, shade(skin, -0.06), opacity=0.35)
    if earrings:
        s.circle(cx - r * 1.0, cy + r * 0.38, r * 0.1, earrings)
        s.circle(cx + r * 1.0, cy + r * 0.38, r * 0.1, earrings)
    ey = cy + r * 0.02
    for side in (-1, 1):
        ex = cx + side * r * 0.38
        s.ellipse(ex, ey, r * 0.11, r * 0.15, INK)
        s.circle(ex + r * 0.035, ey - r * 0.05, r * 0.04, WHITE)
        if blush:
            s.ellipse(cx + side * r * 0.62, cy + r * 0.33, r * 0.16, r * 0.1, PINK, opacity=0.35)
    if glasses:
        for side in (-1, 1):
            s.circle(cx + side * r * 0.38, ey, r * 0.25, None, stroke=INK, sw=r * 0.07)
        s.line([(cx - r * 0.13, ey), (cx + r * 0.13, ey)], INK, r * 0.07)
    if smile == "open":
        s.path("M %s %s Q %s %s %s %s Z" % (f(cx - r * 0.28), f(cy + r * 0.36), f(cx), f(cy + r * 0.78),
                                             f(cx + r * 0.28), f(cy + r * 0.36)), INK)
        s.path("M %s %s Q %s %s %s %s Z" % (f(cx - r * 0.15), f(cy + r * 0.56), f(cx), f(cy + r * 0.72),
                                             f(cx + r * 0.15), f(cy + r * 0.56)), PINK)
    else:
        s.path("M %s %s Q %s %s %s %s" % (f(cx - r * 0.25), f(cy + r * 0.4), f(cx), f(cy + r * 0.6),
                                           f(cx + r * 0.25), f(cy + r * 0.4)), None, stroke=INK, sw=r * 0.07)
    hair_front(s, cx, cy, r, hair, hair_color)


def shoulders(s, cx, top, w, h, color, collar=CREAM):
    s.path("M %s %s Q %s %s %s %s L %s %s Q %s %s %s %s Z"
           % (f(cx - w / 2), f(top + h), f(cx - w / 2), f(top), f(cx - w * 0.18), f(top),
              f(cx + w * 0.18), f(top), f(cx + w / 2), f(top), f(cx + w / 2), f(top + h)), color)
    s.path("M %s %s L %s %s L %s %s Z" % (f(cx - w * 0.16), f(top), f(cx), f(top + h * 0.28), f(cx + w * 0.16), f(top)), collar)


# --- band members --------------------------------------------------------------

MEMBERS = [
    # key, skin, hair style, hair colour, glasses, accent
    ("vocalist", SKIN[1], "long", PINK, False, GOLD),
    ("guitarist", SKIN[3], "spiky", HAIR_DARK, False, RED),
    ("bassist", SKIN[4], "curly", HAIR_DARK, False, MINT),
    ("drummer", SKIN[0], "mohawk", SKY, False, ORANGE),
    ("keys", SKIN[2], "bun", VIOLET, True, SKY),
]


def outfit_torso(s, cx, top, w, h, level, accent):
    """Upper body clothes for a level: plain tee, tee with a stripe, jacket,
    studded leather, sparkly suit, gold suit."""
    body = OUTFIT[level - 1]
    shoulders(s, cx, top, w, h, body, collar=CREAM if level < 4 else accent)
    if level == 2:
        s.rect(cx - w / 2 + w * 0.03, top + h * 0.45, w * 0.94, h * 0.12, WHITE, opacity=0.8)
    if level >= 3:
        s.poly([(cx - w * 0.16, top), (cx, top + h * 0.75), (cx + w * 0.16, top), (cx + w * 0.08, top + h),
                (cx - w * 0.08, top + h)], CREAM if level != 4 else shade(CHARCOAL, 0.25))
        s.poly([(cx - w * 0.16, top), (cx - w * 0.02, top + h * 0.8), (cx - w * 0.28, top + h * 0.3)], shade(body, -0.25))
        s.poly([(cx + w * 0.16, top), (cx + w * 0.02, top + h * 0.8), (cx + w * 0.28, top + h * 0.3)], shade(body, -0.25))
    if level == 4:
        for i in range(4):
            s.circle(cx - w * 0.36 + i * w * 0.05, top + h * 0.2 + i * h * 0.05, w * 0.018, GOLD)
            s.circle(cx + w * 0.36 - i * w * 0.05, top + h * 0.2 + i * h * 0.05, w * 0.018, GOLD)
    if level == 5:
        for i, (dx, dy) in enumerate([(-0.35, 0.4), (0.3, 0.55), (-0.25, 0.8), (0.4, 0.25), (0.22, 0.85)]):
            sparkle(s, cx + dx * w, top + dy * h, w * (0.04 + 0.01 * (i % 2)), WHITE)
    if level == 6:
        for i in range(5):
            s.circle(cx - w * 0.08, top + h * (0.3 + i * 0.14), w * 0.015, PINK)
        s.rect(cx - w / 2, top + h * 0.9, w, h * 0.1, ORANGE)


def member_portrait(name, key, skin, hair, hair_color, glasses, accent, level, size, big):
    s = Svg(size, size)
    k = size / 256.0
    if big:
        sunburst(s, 128 * k, 128 * k, 128 * k, LEVEL_BACK[level - 1], shade(LEVEL_BACK[level - 1], 0.18), rays=18)
        for i, (x, y, c) in enumerate([(30, 40, GOLD), (220, 60, PINK), (40, 200, SKY), (215, 205, MINT),
                                       (70, 20, CREAM), (190, 25, ORANGE)]):
            s.rect(x * k, y * k, 10 * k, 6 * k, c)
    else:
        s.rect(6 * k, 6 * k, 244 * k, 244 * k, LEVEL_BACK[level - 1], 36 * k)
        s.rect(6 * k, 150 * k, 244 * k, 100 * k, shade(LEVEL_BACK[level - 1], -0.2), 36 * k)
        s.rect(6 * k, 150 * k, 244 * k, 40 * k, shade(LEVEL_BACK[level - 1], -0.2))
    outfit_torso(s, 128 * k, 178 * k, 170 * k, 80 * k, level, accent)
    s.rect(116 * k, 150 * k, 24 * k, 32 * k, skin)
    face(s, 128 * k, 112 * k, 58 * k, skin, hair, hair_color, glasses=glasses, earrings=accent if key == "vocalist" else None)
    if key == "drummer":
        s.rect(72 * k, 84 * k, 112 * k, 12 * k, ORANGE, 6 * k)
    if key == "guitarist":
        s.rect(70 * k, 70 * k, 116 * k, 14 * k, RED, 7 * k)
    if level == 6:
        s.poly([(92 * k, 50 * k), (100 * k, 22 * k), (114 * k, 40 * k), (128 * k, 14 * k), (142 * k, 40 * k),
                (156 * k, 22 * k), (164 * k, 50 * k)], GOLD)
    # One star per level along the bottom.
    n = level
    for i in range(n):
        x = 128 * k + (i - (n - 1) / 2.0) * 30 * k
        star(s, x, 228 * k, 13 * k, GOLD if not big else CREAM)
        if not big:
            star(s, x, 228 * k, 13 * k, GOLD)
    picture(name, s)


def figure_body(s, cx, k, skin, level, accent, legs=DENIM):
    """A standing performer seen from the audience, without the head."""
    body = OUTFIT[level - 1]
    if level == 6:
        s.path("M %s %s L %s %s L %s %s Z" % (f(cx - 52 * k), f(120 * k), f(cx - 66 * k), f(300 * k), f(cx + 66 * k), f(300 * k)), PINK)
        s.path("M %s %s L %s %s L %s %s Z" % (f(cx + 52 * k), f(120 * k), f(cx - 66 * k), f(300 * k), f(cx + 66 * k), f(300 * k)), PINK)
    # legs and shoes
    trousers = legs if level < 5 else shade(body, -0.3)
    s.rect(cx - 30 * k, 228 * k, 26 * k, 100 * k, trousers, 8 * k)
    s.rect(cx + 4 * k, 228 * k, 26 * k, 100 * k, trousers, 8 * k)
    s.ellipse(cx - 20 * k, 330 * k, 22 * k, 11 * k, INK if level < 6 else GOLD)
    s.ellipse(cx + 20 * k, 330 * k, 22 * k, 11 * k, INK if level < 6 else GOLD)
    # arms (behind the torso's edges), bent towards the middle
    for side in (-1, 1):
        s.poly([(cx + side * 40 * k, 130 * k), (cx + side * 62 * k, 140 * k), (cx + side * 54 * k, 200 * k),
                (cx + side * 20 * k, 214 * k), (cx + side * 14 * k, 196 * k), (cx + side * 36 * k, 186 * k)], body)
        s.circle(cx + side * 16 * k, 206 * k, 10 * k, skin)
    # torso
    s.path("M %s %s Q %s %s %s %s L %s %s Q %s %s %s %s L %s %s L %s %s Z"
           % (f(cx - 46 * k), f(240 * k), f(cx - 52 * k), f(128 * k), f(cx - 18 * k), f(120 * k),
              f(cx + 18 * k), f(120 * k), f(cx + 52 * k), f(128 * k), f(cx + 46 * k), f(240 * k),
              f(cx + 46 * k), f(240 * k), f(cx - 46 * k), f(240 * k)), body)
    s.rect(cx - 46 * k, 226 * k, 92 * k, 14 * k, shade(body, -0.3), 4 * k)
    s.circle(cx, 233 * k, 6 * k, GOLD if level >= 4 else STEEL)
    s.path("M %s %s L %s %s L %s %s Z" % (f(cx - 14 * k), f(120 * k), f(cx), f(142 * k), f(cx + 14 * k), f(120 * k)),
           skin if level < 3 else CREAM)
    if level == 2:
        s.rect(cx - 47 * k, 170 * k, 94 * k, 10 * k, WHITE, opacity=0.8)
    if level >= 3:
        s.poly([(cx - 14 * k, 120 * k), (cx - 4 * k, 200 * k), (cx - 30 * k, 150 * k)], shade(body, -0.25))
        s.poly([(cx + 14 * k, 120 * k), (cx + 4 * k, 200 * k), (cx + 30 * k, 150 * k)], shade(body, -0.25))
    if level == 4:
        for i in range(4):
            s.circle(cx - 38 * k, (140 + i * 16) * k, 3 * k, GOLD)
            s.circle(cx + 38 * k, (140 + i * 16) * k, 3 * k, GOLD)
    if level == 5:
        for dx, dy in [(-30, 160), (26, 150), (-20, 205), (32, 200), (4, 180)]:
            sparkle(s, cx + dx * k, dy * k, 7 * k, WHITE)
    if level == 6:
        for i in range(4):
            s.circle(cx - 8 * k, (150 + i * 18) * k, 3 * k, PINK)
    s.rect(cx - 8 * k, 104 * k, 16 * k, 20 * k, skin)


def member_figure(name, key, skin, hair, hair_color, glasses, accent, level):
    k = 1.0
    s = Svg(200, 350)
    cx = 100
    s.ellipse(cx, 338, 70, 10, INK, opacity=0.35)
    figure_body(s, cx, k, skin, level, accent)
    face(s, cx, 72, 40, skin, hair, hair_color, glasses=glasses, earrings=accent if key == "vocalist" else None)
    if key == "drummer":
        s.rect(cx - 40, 52, 80, 9, ORANGE, 4)
    if key == "guitarist":
        s.rect(cx - 42, 42, 84, 10, RED, 5)
    if level == 6:
        s.poly([(cx - 26, 26), (cx - 20, 4), (cx - 9, 18), (cx, -2 + 6), (cx + 9, 18), (cx + 20, 4), (cx + 26, 26)], GOLD)
    picture(name, s)


# --- instruments ---------------------------------------------------------------

INSTRUMENT_FINISH = [WOOD, RED, SKY, CHARCOAL, PINK, GOLD]


def inst_mic(s, k, level):
    metal = STEEL if level < 6 else GOLD
    s.ellipse(128 * k, 236 * k, 52 * k, 12 * k, CHARCOAL)
    s.rect(122 * k, 92 * k, 12 * k, 146 * k, metal)
    s.rect(116 * k, 150 * k, 24 * k, 10 * k, shade(metal, -0.3), 4 * k)
    # the mic on its clip, tilted towards the singer
    s.poly([(120 * k, 96 * k), (150 * k, 60 * k), (160 * k, 68 * k), (132 * k, 102 * k)], INK)
    s.rect(140 * k, 40 * k, 26 * k, 44 * k, INSTRUMENT_FINISH[level - 1] if level > 1 else CHARCOAL, 12 * k)
    s.circle(153 * k, 36 * k, 20 * k, metal)
    for i in range(3):
        s.line([(138 * k, (28 + i * 8) * k), (168 * k, (28 + i * 8) * k)], shade(metal, -0.25), 2 * k)
    if level >= 4:
        sparkle(s, 186 * k, 24 * k, 12 * k, GOLD)
    if level >= 5:
        star(s, 153 * k, 62 * k, 8 * k, CREAM)
    if level == 6:
        sparkle(s, 110 * k, 30 * k, 10 * k, CREAM)


# Guitars are drawn upright in their own coordinates (x across the body, the
# neck pointing up to -y, the middle of the body at 0, 0), then laid across
# the picture: body low left, head up right, as a player holds them.
GUITAR_TILT = math.radians(52)


class Upright:
    """Maps a guitar's upright coordinates onto the picture."""

    def __init__(self, cx, cy, scale):
        self.cx, self.cy, self.scale = cx, cy, scale
        self.cos, self.sin = math.cos(GUITAR_TILT), math.sin(GUITAR_TILT)

    def at(self, x, y):
        return (self.cx + (x * self.cos - y * self.sin) * self.scale,
                self.cy + (x * self.sin + y * self.cos) * self.scale)

    def points(self, pts):
        return [self.at(p[0], p[1]) for p in pts]

    def box(self, x, y, w, h):
        """An upright rectangle centred on (x, y), as picture points."""
        return self.points([(x - w / 2, y - h / 2), (x + w / 2, y - h / 2), (x + w / 2, y + h / 2),
                            (x - w / 2, y + h / 2)])


def smooth_outline(pts):
    """A closed curve through the points; a point marked "c" is a sharp corner."""
    n = len(pts)

    def tangent(i):
        if len(pts[i]) > 2:
            return (0.0, 0.0)
        a, b = pts[i - 1], pts[(i + 1) % n]
        return ((b[0] - a[0]) / 6.0, (b[1] - a[1]) / 6.0)

    d = "M %s %s" % (f(pts[0][0]), f(pts[0][1]))
    for i in range(n):
        p1, p2 = pts[i], pts[(i + 1) % n]
        t1, t2 = tangent(i), tangent((i + 1) % n)
        d += " C %s %s %s %s %s %s" % (f(p1[0] + t1[0]), f(p1[1] + t1[1]), f(p2[0] - t2[0]), f(p2[1] - t2[1]),
                                       f(p2[0]), f(p2[1]))
    return d + " Z"


def mapped(up, pts):
    """Outline points mapped onto the picture, corner marks kept."""
    return [up.at(p[0], p[1]) + tuple(p[2:]) for p in pts]


def scaled(pts, k):
    return [(p[0] * k, p[1] * k) + tuple(p[2:]) for p in pts]


# Body outlines, upright (see above). Each model has its own silhouette so
# that every level reads as a new instrument.
BODY_TELE = [(-9, -40), (-24, -44), (-38, -36), (-42, -18), (-39, 2), (-45, 24), (-42, 46), (-28, 58), (0, 61),
             (28, 58), (42, 46), (45, 24), (42, 4), (40, -8, "c"), (30, -14), (18, -22), (11, -34)]
BODY_STRAT = [(-9, -34), (-16, -46), (-26, -62), (-36, -60), (-40, -44), (-36, -22), (-36, -8), (-46, 14),
              (-46, 38), (-34, 54), (-10, 60), (16, 58), (38, 48), (46, 28), (42, 8), (34, -6), (36, -26),
              (32, -46), (24, -50), (16, -40)]
BODY_SINGLE_CUT = [(-9, -40), (-28, -48), (-42, -36), (-42, -16), (-38, -2), (-48, 20), (-46, 44), (-28, 60),
                   (0, 64), (28, 60), (46, 44), (48, 20), (42, 2), (40, -14), (36, -30), (30, -46, "c"), (22, -36),
                   (12, -30)]
BODY_HORNS = [(-9, -30), (-18, -40), (-30, -58, "c"), (-38, -44), (-38, -26), (-34, -12), (-44, 8), (-44, 36),
              (-32, 52), (0, 56), (32, 52), (44, 36), (44, 8), (34, -12), (38, -26), (38, -44), (30, -58, "c"),
              (18, -40)]
BODY_V = [(-10, -42), (-20, -34), (-54, 54, "c"), (-40, 64, "c"), (0, 24, "c"), (40, 64, "c"), (54, 54, "c"),
          (20, -34), (10, -42)]
BODY_STAR = [p + ("c",) for p in star_points(0, 4, 64, 30)]
BODY_P_BASS = [(-9, -34), (-16, -48), (-26, -68), (-38, -66), (-42, -48), (-36, -24), (-36, -8), (-48, 14),
               (-48, 40), (-34, 56), (-8, 62), (18, 60), (40, 50), (48, 28), (42, 8), (34, -6), (36, -26),
               (30, -44), (22, -46), (15, -38)]
BODY_BIRD = [(-9, -28), (-22, -40), (-44, -72, "c"), (-54, -60), (-46, -30), (-40, -6), (-52, 20), (-48, 46),
             (-30, 60), (0, 62), (26, 58), (44, 44), (50, 22), (40, 4), (28, -8), (24, -20), (14, -26)]
BODY_WAVE = [(-9, -34), (-18, -50), (-34, -64), (-48, -58), (-50, -34), (-40, -12), (-50, 12), (-48, 40),
             (-30, 58), (0, 62), (28, 58), (46, 42), (48, 18), (40, 2), (40, -20), (34, -34), (24, -38, "c"),
             (20, -28), (12, -30)]
BODY_ARROW = [(-9, -30, "c"), (-30, -20, "c"), (-54, 34, "c"), (-40, 50, "c"), (-10, 46, "c"), (20, 66, "c"),
              (46, 56, "c"), (36, 20, "c"), (50, -34, "c"), (30, -44, "c"), (9, -30, "c")]
BODY_HEADLESS = [(-9, -40), (-34, -44), (-40, -30), (-33, 0), (-40, 30), (-38, 50), (-24, 58), (24, 58),
                 (38, 50), (40, 30), (33, 0), (40, -30), (34, -44), (9, -40)]
BODY_HEART = [(0, -30, "c"), (14, -48), (36, -52), (52, -34), (50, -6), (30, 30), (0, 62, "c"), (-30, 30),
              (-50, -6), (-52, -34), (-36, -52), (-14, -48)]

# Volume and tone knobs, below the bridge on the treble side; bodies that are
# narrow there take them higher up.
KNOBS = [(24, 30), (30, 40), (18, 44)]
KNOBS_HIGH = [(14, 16), (20, 26), (8, 30)]

# One model per level: body, finish (and a darker rim for a burst),
# pickguard (outline and colour, or None), pickups (kind and height),
# headstock ("inline", "book": tuners on both sides, "point", "none"),
# fretboard, and optionally the rim's colour, the bridge's height, the
# knobs and a badge.
GUITAR_MODELS = [
    dict(body=BODY_TELE, finish=WOOD, guard=([(10, -28), (32, -8), (30, 12), (12, 14), (-4, -14)], INK),
         pickups=[("single", -10), ("single", 26)], head="inline", board=WOOD),
    dict(body=BODY_STRAT, finish=RED, guard=([(-9, -30), (-24, -18), (-26, 18), (-12, 36), (20, 32), (26, 8),
                                              (12, -28)], CREAM),
         pickups=[("single", -12), ("single", 6), ("single", 24)], head="inline", board=WOOD),
    dict(body=BODY_SINGLE_CUT, finish=ORANGE, burst=shade(BROWN, -0.3), guard=None,
         pickups=[("hum", -12), ("hum", 18)], head="book", board=BROWN),
    dict(body=BODY_HORNS, finish=shade(RED, -0.3), guard=([(-10, -22), (-24, -8), (-22, 8), (8, 20), (16, 4)], INK),
         pickups=[("hum", -10), ("hum", 16)], head="book", board=BROWN, badge="bolt"),
    dict(body=BODY_V, finish=PINK, guard=([(-10, -34), (-18, -10), (0, 4), (18, -10), (10, -34)], WHITE),
         pickups=[("hum", -16), ("hum", 6)], head="point", board=BROWN, bridge=14, knobs=KNOBS_HIGH),
    dict(body=BODY_STAR, finish=GOLD, guard=None, pickups=[("hum", -10), ("hum", 16)], head="point", board=INK,
         knobs=KNOBS_HIGH, badge="sparkle"),
]
BASS_MODELS = [
    dict(body=BODY_P_BASS, finish=BROWN, guard=([(-9, -32), (-26, -20), (-28, 16), (-14, 34), (22, 32), (28, 8),
                                                 (12, -30)], CREAM),
         pickups=[("split", 0)], head="inline", board=WOOD),
    dict(body=BODY_BIRD, finish=BLUE, guard=([(-12, -22), (-26, -4), (-24, 24), (10, 28), (18, 2)], WHITE),
         pickups=[("hum", -8), ("hum", 20)], head="inline", board=BROWN),
    dict(body=BODY_WAVE, finish=MINT, trim=CREAM, guard=([(-10, -26), (-28, 2), (-8, 28), (20, 18), (20, -16)],
                                                         WHITE),
         pickups=[("single", -10), ("single", 22)], head="book", board=BROWN),
    dict(body=BODY_ARROW, finish=INK, trim=STEEL, guard=None, pickups=[("hum", -6), ("hum", 22)], head="point",
         board=INK, badge="star"),
    dict(body=BODY_HEADLESS, finish=CORAL, guard=None, pickups=[("hum", -8), ("hum", 18)], head="none",
         board=INK),
    dict(body=BODY_HEART, finish=GOLD, trim=ORANGE, guard=None, pickups=[("hum", -4), ("hum", 22)], head="book",
         board=INK, knobs=KNOBS_HIGH, badge="sparkle"),
]


def draw_guitar(s, up, model, bass):
    """One electric guitar or bass: body, neck and head, pickups, strings."""
    strings = 4 if bass else 6
    nut = -176 if bass else -146          # where the neck meets the head
    heel = -26                            # where the neck ends on the body
    head = 34 if bass else 30             # length of the head
    half_nut, half_heel = (9.5, 11.0) if bass else (7.5, 9.0)
    finish = model["finish"]
    trim = model.get("trim", GREY if finish in (INK, CHARCOAL) else shade(finish, -0.35))
    body = mapped(up, model["body"])

    # the body, with a darker rim for a burst finish
    s.path(smooth_outline(body), model.get("burst", finish), stroke=trim, sw=2.5 * up.scale)
    if "burst" in model:
        s.path(smooth_outline(mapped(up, scaled(model["body"], 0.78))), finish)
    if model["guard"]:
        outline, colour = model["guard"]
        s.path(smooth_outline(mapped(up, outline)), colour, opacity=0.9)
    if model.get("badge") == "bolt":
        bolt(s, *up.at(-22, 34), 12 * up.scale, GOLD)
    elif model.get("badge") == "star":
        star(s, *up.at(-24, 30), 10 * up.scale, GOLD)

    # the neck over the body, with frets and dots
    s.poly(up.points([(-half_heel, heel), (-half_nut, nut), (half_nut, nut), (half_heel, heel)]), model["board"])
    for i in range(1, 15):
        y = nut + (heel - nut) * (1 - 0.87 ** i) / (1 - 0.87 ** 15)
        w = half_nut + (half_heel - half_nut) * (y - nut) / (heel - nut)
        s.line(up.points([(-w, y), (w, y)]), STEEL, 0.9 * up.scale)
        if i in (3, 5, 7, 9, 12):
            s.circle(*up.at(0, y - 4), 1.8 * up.scale, CREAM)

    # the head, and its tuners: six or four, in line or three (two) a side
    tuners = []
    if model["head"] == "inline":
        s.path(smooth_outline(mapped(up, [(-half_nut, nut + 2), (-half_nut - 10, nut - head * 0.45),
                                          (-half_nut - 9, nut - head), (-half_nut + 2, nut - head - 5),
                                          (half_nut + 4, nut - head + 6), (half_nut + 2, nut - 6, "c"),
                                          (half_nut, nut + 2, "c")])), model["board"], stroke=trim,
               sw=1.5 * up.scale)
        tuners = [(-half_nut - 11, nut - 4 - i * (head - 2) / (strings - 1), -1) for i in range(strings)]
    elif model["head"] == "book":
        s.path(smooth_outline(mapped(up, [(-half_nut, nut + 2, "c"), (-half_nut - 6, nut - head * 0.5),
                                          (-half_nut - 5, nut - head, "c"), (0, nut - head - 6),
                                          (half_nut + 5, nut - head, "c"), (half_nut + 6, nut - head * 0.5),
                                          (half_nut, nut + 2, "c")])), INK, stroke=trim, sw=1.5 * up.scale)
        side = strings // 2
        for i in range(side):
            y = nut - 6 - i * (head - 10) / max(1, side - 1)
            tuners += [(-half_nut - 8, y, -1), (half_nut + 8, y, 1)]
    elif model["head"] == "point":
        s.path(smooth_outline(mapped(up, [(-half_nut, nut + 2, "c"), (-half_nut - 3, nut - head - 8, "c"),
                                          (half_nut + 7, nut - head * 0.4, "c"), (half_nut, nut + 2, "c")])),
               INK, stroke=trim, sw=1.5 * up.scale)
        tuners = [(-half_nut - 4, nut - 4 - i * (head - 4) / (strings - 1), -1) for i in range(strings)]
    else:  # headless: a small cap on the neck, the tuners at the body's tail
        s.poly(up.box(0, nut - 3, 2 * half_nut + 2, 8), INK)
        tuners = []
        for i in range(strings):
            s.circle(*up.at(-9 + i * 6, 56), 3 * up.scale, STEEL)
    key = (5 if bass else 3.5) * up.scale
    for x, y, side in tuners:
        s.circle(*up.at(x, y), key * 0.6, STEEL)
        s.ellipse(*up.at(x + side * 4, y), key, key * 0.7, shade(STEEL, -0.2))

    # pickups, bridge and knobs
    width = 2 * half_heel + 10
    for kind, y in model["pickups"]:
        if kind == "single":
            s.poly(up.box(0, y, width, 6), CREAM if finish != WOOD else INK)
        elif kind == "hum":
            s.poly(up.box(0, y, width + 2, 12), INK, stroke=STEEL, sw=1 * up.scale)
            for row in (-3, 3):
                for i in range(strings):
                    s.circle(*up.at(-width / 2 + 5 + i * (width - 10) / (strings - 1), y + row), 0.9 * up.scale,
                             STEEL)
        else:  # split: the two halves offset
            s.poly(up.box(-7, y - 3, 14, 8), INK)
            s.poly(up.box(7, y + 5, 14, 8), INK)
    bridge = model.get("bridge", 38)
    s.poly(up.box(0, bridge, width, 7), STEEL)
    for x, y in model.get("knobs", KNOBS)[:2 if bass else 3]:
        s.circle(*up.at(x, y), 3.4 * up.scale, GOLD if finish != GOLD else INK)

    # the strings, from the bridge to the nut
    for i in range(strings):
        t = i / (strings - 1.0) - 0.5
        s.line(up.points([(t * (width - 8), bridge), (t * 2 * (half_nut - 2), nut)]), CREAM,
               (1.2 if bass else 0.7) * up.scale, opacity=0.85)
    if model.get("badge") == "sparkle":
        sparkle(s, *up.at(40, -70), 12 * up.scale, CREAM)
        sparkle(s, *up.at(-46, 72), 9 * up.scale, WHITE)


def inst_guitar(s, k, level):
    draw_guitar(s, Upright(86 * k, 172 * k, 0.95 * k), GUITAR_MODELS[level - 1], bass=False)


def inst_bass(s, k, level):
    draw_guitar(s, Upright(84 * k, 170 * k, 0.9 * k), BASS_MODELS[level - 1], bass=True)


def inst_drums(s, k, level):
    shell = [RED, BLUE, TEAL, CHARCOAL, PINK, GOLD][level - 1]
    metal = GOLD if level >= 5 else STEEL
    # cymbals on stands
    for x, y in [(40, 70), (216, 84)]:
        s.rect((x - 2) * k, y * k, 4 * k, (200 - y) * k, metal)
        s.ellipse(x * k, y * k, 34 * k, 7 * k, GOLD if level < 5 else ORANGE)
    # toms
    for x, y in [(92, 112), (162, 112)]:
        s.rect((x - 26) * k, y * k, 52 * k, 36 * k, shell, 6 * k)
        s.ellipse(x * k, y * k, 26 * k, 7 * k, CREAM)
    # bass drum
    s.circle(128 * k, 176 * k, 62 * k, shell)
    s.circle(128 * k, 176 * k, 50 * k, CREAM)
    s.circle(128 * k, 176 * k, 50 * k, shell, opacity=0.15)
    if level == 1:
        s.circle(128 * k, 176 * k, 18 * k, shell, opacity=0.5)
    elif level == 2:
        star(s, 128 * k, 176 * k, 24 * k, shell)
    elif level == 3:
        note(s, 120 * k, 190 * k, 10 * k, shell)
    elif level == 4:
        bolt(s, 128 * k, 176 * k, 28 * k, RED)
    elif level == 5:
        heart(s, 128 * k, 180 * k, 22 * k, PINK)
    else:
        star(s, 128 * k, 176 * k, 30 * k, GOLD)
        sparkle(s, 96 * k, 150 * k, 8 * k, GOLD)
    # floor tom and legs
    s.rect(196 * k, 160 * k, 40 * k, 70 * k, shell, 6 * k)
    s.ellipse(216 * k, 160 * k, 20 * k, 6 * k, CREAM)
    s.rect(28 * k, 170 * k, 8 * k, 64 * k, metal)


def inst_keys(s, k, level):
    body = [CHARCOAL, RED, BLUE, INK, VIOLET, GOLD][level - 1]
    # stand
    s.poly([(70 * k, 150 * k), (82 * k, 150 * k), (186 * k, 238 * k), (172 * k, 238 * k)], CHARCOAL)
    s.poly([(186 * k, 150 * k), (174 * k, 150 * k), (70 * k, 238 * k), (84 * k, 238 * k)], CHARCOAL)
    # the keyboard, tilted a little towards the audience
    s.rect(24 * k, 102 * k, 208 * k, 56 * k, body, 8 * k)
    s.rect(34 * k, 128 * k, 188 * k, 24 * k, WHITE, 3 * k)
    for i in range(1, 14):
        x = 34 + i * 188 / 14.0
        s.line([(x * k, 128 * k), (x * k, 152 * k)], STEEL, 1.2 * k)
    for i in range(13):
        if i % 7 in (2, 6):
            continue
        x = 34 + (i + 0.68) * 188 / 14.0
        s.rect(x * k, 128 * k, 7 * k, 14 * k, INK)
    for i in range(4):
        s.circle((44 + i * 16) * k, 114 * k, 5 * k, [GOLD, MINT, PINK, SKY][i])
    s.rect(130 * k, 110 * k, 80 * k, 10 * k, INK, 4 * k)
    if level >= 4:
        s.rect(140 * k, 112 * k, 50 * k, 6 * k, MINT, 3 * k)
    if level >= 5:
        sparkle(s, 220 * k, 86 * k, 12 * k, GOLD)
    if level == 6:
        star(s, 40 * k, 86 * k, 10 * k, CREAM)


INSTRUMENTS = [
    ("mic", inst_mic),
    ("guitar", inst_guitar),
    ("bass", inst_bass),
    ("drums", inst_drums),
    ("keys", inst_keys),
]


def instrument_picture(name, draw, level, big):
    size = 512 if big else 256
    s = Svg(size, size)
    k = size / 256.0
    if big:
        sunburst(s, 128 * k, 128 * k, 128 * k, LEVEL_BACK[level - 1], shade(LEVEL_BACK[level - 1], 0.18), rays=18)
        s.circle(128 * k, 128 * k, 96 * k, shade(LEVEL_BACK[level - 1], -0.2), opacity=0.5)
    draw(s, k, level)
    if big:
        for i in range(level):
            x = 128 * k + (i - (level - 1) / 2.0) * 30 * k
            star(s, x, 238 * k, 12 * k, CREAM)
    picture(name, s)


# --- fans of the crowd (seen from behind, facing the stage) -----------------------

FANS = [
    # skin, hair style, hair colour, shirt, trousers, arms up, held item
    (SKIN[0], "long", HAIR_BLOND, PINK, DENIM, True, "stick"),
    (SKIN[3], "short", HAIR_DARK, MINT, CHARCOAL, False, None),
    (SKIN[1], "bob", HAIR_GINGER, SKY, DENIM, True, None),
    (SKIN[4], "curly", HAIR_DARK, GOLD, INK, True, "stick"),
    (SKIN[2], "cap", RED, WHITE, DENIM, False, None),
    (SKIN[1], "bun", HAIR_BROWN, VIOLET, CHARCOAL, True, "phone"),
    (SKIN[3], "beanie", TEAL, ORANGE, DENIM, False, None),
    (SKIN[0], "short", HAIR_SILVER, CORAL, INK, True, "stick"),
    (SKIN[2], "long", HAIR_DARK, BLUE, DENIM, False, None),
    (SKIN[4], "bob", PINK, LILAC, CHARCOAL, True, None),
]


def fan_picture(name, skin, hair, hair_color, shirt, trousers, arms_up, item, walking=False):
    s = Svg(120, 220)
    cx = 60
    s.ellipse(cx, 212, 40, 7, INK, opacity=0.35)
    if walking:
        # mid-stride: one leg forward, one back, arms swinging
        s.poly([(cx - 20, 140), (cx - 2, 140), (cx - 14, 206), (cx - 32, 204)], trousers)
        s.poly([(cx + 2, 140), (cx + 20, 140), (cx + 32, 204), (cx + 14, 206)], trousers)
        s.ellipse(cx - 24, 207, 14, 7, INK)
        s.ellipse(cx + 24, 207, 14, 7, INK)
    else:
        s.rect(cx - 22, 140, 19, 68, trousers, 7)
        s.rect(cx + 3, 140, 19, 68, trousers, 7)
        s.ellipse(cx - 13, 208, 14, 7, INK)
        s.ellipse(cx + 13, 208, 14, 7, INK)
    if walking:
        for side, swing in ((-1, -10), (1, 10)):
            s.poly([(cx + side * 22, 84), (cx + side * 34, 90), (cx + side * 36 + swing, 138),
                    (cx + side * 26 + swing, 140)], shirt)
            s.circle(cx + side * 31 + swing, 142, 7, skin)
    elif arms_up:
        for side in (-1, 1):
            s.poly([(cx + side * 22, 84), (cx + side * 34, 90), (cx + side * 48, 30), (cx + side * 38, 26)], shirt)
            s.circle(cx + side * 43, 26, 8, skin)
        if item == "stick":
            s.rect(cx + 40, -2 + 6, 7, 24, GOLD, 3)
            s.rect(cx + 40, 4, 7, 10, CREAM, 3, opacity=0.8)
        elif item == "phone":
            s.rect(cx - 52, 6, 16, 24, INK, 3)
            s.rect(cx - 50, 8, 12, 18, SKY, 2)
    else:
        for side in (-1, 1):
            s.poly([(cx + side * 22, 84), (cx + side * 34, 90), (cx + side * 36, 140), (cx + side * 26, 142)], shirt)
            s.circle(cx + side * 31, 144, 7, skin)
    s.path("M %s %s Q %s %s %s %s L %s %s Q %s %s %s %s Z"
           % (f(cx - 30), f(150), f(cx - 34), f(86), f(cx - 10), f(80), f(cx + 10), f(80), f(cx + 34), f(86),
              f(cx + 30), f(150)), shirt)
    s.rect(cx - 30, 138, 60, 12, shade(shirt, -0.2), 4)
    s.rect(cx - 7, 68, 14, 16, skin)
    # the back of the head
    r = 27
    cy = 48
    s.circle(cx - r * 0.98, cy + 4, r * 0.2, skin)
    s.circle(cx + r * 0.98, cy + 4, r * 0.2, skin)
    s.circle(cx, cy, r, skin)
    if hair == "long":
        s.path("M %s %s Q %s %s %s %s Q %s %s %s %s Z" % (f(cx - r * 1.05), f(cy + r * 1.5), f(cx - r * 1.3), f(cy - r * 1.3),
                                                          f(cx), f(cy - r * 1.05), f(cx + r * 1.3), f(cy - r * 1.3),
                                                          f(cx + r * 1.05), f(cy + r * 1.5)), hair_color)
    elif hair == "bob":
        s.rect(cx - r * 1.08, cy - r * 1.02, r * 2.16, r * 1.85, hair_color, r * 0.7)
    elif hair == "curly":
        for i in range(10):
            a = math.radians(160 + i * 24)
            s.circle(cx + r * 0.78 * math.cos(a), cy + r * 0.72 * math.sin(a), r * 0.42, hair_color)
        s.circle(cx, cy, r * 0.78, hair_color)
    elif hair == "bun":
        s.circle(cx, cy, r * 1.02, hair_color)
        s.circle(cx, cy - r * 1.05, r * 0.45, hair_color)
    elif hair == "short":
        s.path("M %s %s Q %s %s %s %s Q %s %s %s %s Z" % (f(cx - r), f(cy + r * 0.5), f(cx - r * 1.1), f(cy - r * 1.15),
                                                          f(cx), f(cy - r * 1.05), f(cx + r * 1.1), f(cy - r * 1.15),
                                                          f(cx + r), f(cy + r * 0.5)), hair_color)
    elif hair == "cap":
        s.path("M %s %s Q %s %s %s %s Z" % (f(cx - r * 1.03), f(cy - r * 0.1), f(cx), f(cy - r * 1.7), f(cx + r * 1.03), f(cy - r * 0.1)), hair_color)
        s.rect(cx - r * 0.3, cy - r * 0.3, r * 0.6, r * 0.24, shade(hair_color, -0.3), 3)
    elif hair == "beanie":
        s.path("M %s %s Q %s %s %s %s Z" % (f(cx - r * 1.05), f(cy), f(cx), f(cy - r * 1.8), f(cx + r * 1.05), f(cy)), hair_color)
        s.rect(cx - r * 1.1, cy - r * 0.25, r * 2.2, r * 0.36, shade(hair_color, -0.25), 4)
        s.circle(cx, cy - r * 1.3, r * 0.22, CREAM)
    picture(name, s)


# --- portraits of donors and quiz fans ------------------------------------------

PEOPLE = [
    # name, skin, hair, hair colour, glasses, shirt, backdrop, smile
    ("donor_1", SKIN[0], "bun", HAIR_SILVER, True, LILAC, CORAL, "soft"),     # a grandmother
    ("donor_2", SKIN[3], "short", HAIR_DARK, False, BLUE, MINT, "open"),       # the neighbour
    ("donor_3", SKIN[2], "cap", ORANGE, False, CHARCOAL, SKY, "open"),         # a DJ
    ("donor_4", SKIN[4], "curly", HAIR_BROWN, True, TEAL, GOLD, "soft"),       # the music teacher
    ("donor_5", SKIN[1], "long", HAIR_GINGER, False, PINK, VIOLET, "open"),    # the fan club head
    ("fan_1", SKIN[1], "bob", HAIR_DARK, False, MINT, PINK, "open"),
    ("fan_2", SKIN[4], "short", HAIR_DARK, True, GOLD, BLUE, "open"),
    ("fan_3", SKIN[0], "long", HAIR_BLOND, False, SKY, CORAL, "soft"),
    ("fan_4", SKIN[2], "beanie", RED, False, CHARCOAL, TEAL, "open"),
    ("fan_5", SKIN[3], "curly", VIOLET, False, ORANGE, LILAC, "open"),
    ("fan_6", SKIN[1], "spiky", HAIR_GINGER, True, BLUE, GOLD, "soft"),
]


def person_portrait(name, skin, hair, hair_color, glasses, shirt, backdrop, smile):
    s = Svg(256, 256)
    s.circle(128, 128, 124, backdrop)
    s.circle(128, 128, 124, INK, opacity=0.12)
    s.circle(128, 120, 110, backdrop)
    shoulders(s, 128, 188, 180, 70, shirt)
    s.rect(116, 160, 24, 30, skin)
    face(s, 128, 118, 58, skin, hair, hair_color, glasses=glasses, smile=smile)
    picture("portrait_" + name, s)


# --- decorations (props) -------------------------------------------------------

def prop_rug(s):
    # 512 x 160
    s.ellipse(256, 84, 250, 74, BROWN)
    s.ellipse(256, 78, 240, 68, CORAL)
    s.ellipse(256, 78, 180, 50, GOLD)
    s.ellipse(256, 78, 120, 33, TEAL)
    s.ellipse(256, 78, 56, 15, PINK)
    for i in range(16):
        a = 2 * math.pi * i / 16
        s.circle(256 + 212 * math.cos(a), 78 + 59 * math.sin(a), 6, CREAM)


def prop_fairy_lights(s):
    # 512 x 128
    pts = []
    for i in range(41):
        t = i / 40.0
        pts.append((6 + 500 * t, 24 + 60 * math.sin(math.pi * t) - 14 * math.sin(3 * math.pi * t)))
    s.line(pts, CHARCOAL, 3)
    colours = [GOLD, PINK, SKY, MINT, ORANGE]
    for n, i in enumerate(range(2, 40, 3)):
        x, y = pts[i]
        c = colours[n % 5]
        s.circle(x, y + 14, 16, c, opacity=0.25)
        s.ellipse(x, y + 14, 7, 10, c)
        s.rect(x - 4, y + 1, 8, 6, CHARCOAL)


def prop_poster(s):
    s.rect(48, 24, 160, 208, CREAM, 4)
    s.rect(58, 34, 140, 150, VIOLET)
    sunburst(s, 128, 110, 70, VIOLET, LILAC, rays=12)
    star(s, 128, 110, 40, GOLD)
    s.rect(58, 192, 140, 12, PINK, 3)
    s.rect(78, 212, 100, 8, INK, 3, opacity=0.6)
    s.circle(60, 30, 5, RED)
    s.circle(196, 30, 5, RED)


def prop_amp_stack(s):
    for y, h in [(36, 96), (136, 96)]:
        s.rect(44, y, 168, h, INK, 10)
        s.rect(52, y + 8, 152, h - 24, CHARCOAL, 6)
        for x in (88, 168):
            s.circle(x, y + 8 + (h - 24) / 2.0, 28, INK)
            s.circle(x, y + 8 + (h - 24) / 2.0, 12, GREY)
        s.rect(60, y + h - 12, 40, 6, GOLD, 3)
        for i in range(4):
            s.circle(130 + i * 16, y + h - 9, 4, STEEL)
    s.rect(36, 232, 184, 8, INK, 4)


def prop_lava_lamp(s):
    s.poly([(100, 232), (156, 232), (144, 196), (112, 196)], CHARCOAL)
    s.poly([(112, 196), (144, 196), (160, 70), (96, 70)], SKY, opacity=0.5)
    s.poly([(112, 196), (144, 196), (160, 70), (96, 70)], PINK, opacity=0.2)
    for x, y, r in [(128, 170, 14), (118, 130, 10), (138, 104, 12), (126, 84, 7)]:
        s.circle(x, y, r, ORANGE)
    s.poly([(96, 70), (160, 70), (146, 30), (110, 30)], CHARCOAL)
    s.circle(128, 130, 70, GOLD, opacity=0.12)


def prop_neon_sign(s):
    s.rect(20, 40, 216, 150, INK, 16)
    s.rect(20, 40, 216, 150, PINK, 16, opacity=0.08)
    heart(s, 84, 118, 30, None, stroke=PINK, sw=9)
    heart(s, 84, 118, 30, None, stroke=CREAM, sw=3)
    s.poly(star_points(160, 114, 40, 18), None, stroke=SKY, sw=8)
    s.poly(star_points(160, 114, 40, 18), None, stroke=CREAM, sw=2.5)
    s.line([(40, 40), (40, 10)], CHARCOAL, 3)
    s.line([(216, 40), (216, 10)], CHARCOAL, 3)


def prop_disco_ball(s):
    s.line([(128, 0), (128, 54)], STEEL, 3)
    s.circle(128, 128, 110, LILAC, opacity=0.12)
    s.circle(128, 128, 74, STEEL)
    for row in range(-5, 6):
        y = 128 + row * 13
        half = math.sqrt(max(0.0, 74 * 74 - (row * 13) ** 2))
        for col in range(-6, 7):
            x = 128 + col * 13 + (6 if row % 2 else 0)
            if abs(x - 128) < half - 8 and abs(y - 128) < 70:
                c = [WHITE, SKY, LILAC, STEEL, PINK][(row * 3 + col * 7) % 5]
                s.rect(x - 5, y - 5, 10, 10, c, 1)
    sparkle(s, 92, 88, 16, WHITE)
    sparkle(s, 190, 60, 12, GOLD)
    sparkle(s, 60, 190, 10, SKY)


def prop_speaker_tower(s):
    # 128 x 320
    s.rect(8, 8, 112, 304, INK, 10)
    for i, r in enumerate([24, 32, 32, 32, 24]):
        y = 42 + i * 60
        s.circle(64, y, r + 6, CHARCOAL)
        s.circle(64, y, r, NIGHT)
        s.circle(64, y, r * 0.4, GREY)
    s.rect(16, 300, 96, 6, PINK, 3)


def prop_smoke_machine(s):
    for x, y, r in [(150, 118, 40), (190, 96, 34), (110, 96, 30), (160, 66, 28), (214, 66, 22), (120, 58, 20)]:
        s.circle(x, y, r, STEEL, opacity=0.55)
    s.rect(30, 160, 130, 72, CHARCOAL, 10)
    s.rect(150, 176, 40, 26, INK, 4)
    s.circle(60, 196, 10, RED)
    s.rect(84, 190, 60, 8, MINT, 4)
    s.rect(40, 228, 20, 10, INK)
    s.rect(130, 228, 20, 10, INK)


def prop_laser_rig(s):
    for i, c in enumerate([PINK, MINT, SKY, GOLD, PINK]):
        a = math.radians(200 + i * 35)
        s.poly([(128, 200), (128 + 260 * math.cos(a) - 6, 200 + 260 * math.sin(a)),
                (128 + 260 * math.cos(a) + 6, 200 + 260 * math.sin(a))], c, opacity=0.7)
    s.rect(76, 190, 104, 50, INK, 10)
    s.rect(86, 200, 84, 12, CHARCOAL, 4)
    for i, c in enumerate([PINK, MINT, SKY, GOLD]):
        s.circle(100 + i * 19, 226, 5, c)


def prop_giant_screen(s):
    s.rect(10, 30, 236, 150, INK, 10)
    s.rect(20, 40, 216, 130, BLUE, 4)
    sunburst(s, 128, 105, 96, BLUE, VIOLET, rays=14)
    s.rect(20, 40, 216, 130, None, 4, stroke=INK, sw=2)
    star(s, 128, 105, 44, GOLD)
    heart(s, 70, 80, 12, PINK)
    note(s, 190, 130, 8, CREAM)
    s.rect(118, 180, 20, 40, CHARCOAL)
    s.rect(78, 220, 100, 14, CHARCOAL, 6)


def prop_pyro(s):
    # 128 x 256: one flame jet
    x = 64
    s.path("M %s 200 Q %s 120 %s 20 Q %s 100 %s 70 Q %s 150 %s 200 Z"
           % (f(x - 34), f(x - 46), f(x), f(x + 24), f(x + 32), f(x + 46), f(x + 34)), ORANGE)
    s.path("M %s 200 Q %s 140 %s 80 Q %s 140 %s 115 Q %s 170 %s 200 Z"
           % (f(x - 18), f(x - 26), f(x), f(x + 12), f(x + 18), f(x + 26), f(x + 18)), GOLD)
    s.rect(x - 40, 196, 80, 56, CHARCOAL, 8)
    s.rect(x - 28, 212, 56, 10, RED, 5)


# name, canvas size, drawing; six props a venue
DECORATIONS_1 = [
    ("prop_rug", (512, 160), prop_rug),
    ("prop_fairy_lights", (512, 128), prop_fairy_lights),
    ("prop_poster", (256, 256), prop_poster),
    ("prop_lava_lamp", (256, 256), prop_lava_lamp),
    ("prop_amp_stack", (256, 256), prop_amp_stack),
    ("prop_neon_sign", (256, 256), prop_neon_sign),
]
DECORATIONS_2 = [
    ("prop_speaker_tower", (128, 320), prop_speaker_tower),
    ("prop_disco_ball", (256, 256), prop_disco_ball),
    ("prop_smoke_machine", (256, 256), prop_smoke_machine),
    ("prop_laser_rig", (256, 256), prop_laser_rig),
    ("prop_giant_screen", (256, 256), prop_giant_screen),
    ("prop_pyro", (128, 256), prop_pyro),
]


def prop_icon(name, size, draw):
    """The prop on a round tile, for the shop row."""
    s = Svg(256, 256)
    s.circle(128, 128, 124, DUSK)
    s.circle(128, 128, 112, shade(DUSK, 0.12))
    w, h = size
    k = 200.0 / max(w, h)
    inner = Svg(w, h)
    draw(inner)
    s.body.append('<g transform="translate(%s %s) scale(%s)">%s</g>'
                  % (f(128 - w * k / 2), f(128 - h * k / 2), f(k), "".join(inner.body)))
    s.defs.extend(inner.defs)
    picture(name.replace("prop_", "icon_prop_"), s)


# --- user interface ---------------------------------------------------------------

def ui_pictures():
    def button(name, fill, w=240, h=84):
        s = Svg(w, h)
        s.rect(0, 6, w, h - 6, shade(fill, -0.3), (h - 6) / 2.0)
        s.rect(0, 0, w, h - 8, fill, (h - 8) / 2.0)
        s.rect(h * 0.3, 8, w - h * 0.6, (h - 8) * 0.28, WHITE, (h - 8) * 0.14, opacity=0.25)
        picture(name, s)

    button("btn_buy", ORANGE)
    button("btn_disabled", GREY)
    button("btn_go", TEAL)
    button("btn_collect", MINT)
    button("btn_confirm", PINK)
    button("btn_answer", VIOLET, 560, 84)

    s = Svg(128, 128)
    s.circle(64, 68, 60, shade(VIOLET, -0.35))
    s.circle(64, 62, 60, VIOLET)
    s.circle(64, 62, 52, shade(VIOLET, 0.12))
    s.ellipse(64, 32, 30, 12, WHITE, opacity=0.18)
    picture("btn_round", s)

    s = Svg(96, 96)
    s.circle(48, 51, 44, shade(PINK, -0.35))
    s.circle(48, 47, 44, PINK)
    s.poly([(30, 24), (48, 42), (66, 24), (72, 30), (54, 48), (72, 66), (66, 72), (48, 54), (30, 72), (24, 66),
            (42, 48), (24, 30)], CREAM)
    picture("btn_close", s)

    s = Svg(40, 40)
    s.circle(20, 20, 18, CREAM)
    s.circle(20, 20, 14, RED)
    picture("dot", s)

    # level bar and the popup ring
    s = Svg(400, 40)
    s.rect(0, 0, 400, 40, INK, 20)
    s.rect(4, 4, 392, 32, NIGHT, 16)
    picture("bar_back", s)
    s = Svg(400, 40)
    s.rect(0, 0, 400, 40, s.gradient([(0, GOLD), (1, ORANGE)], 0, 0, 1, 0), 20)
    s.rect(16, 6, 368, 10, WHITE, 5, opacity=0.3)
    picture("bar_fill", s)
    s = Svg(200, 200)
    s.circle(100, 100, 86, None, stroke=INK, sw=26)
    s.circle(100, 100, 72, NIGHT)
    picture("ring_back", s)
    s = Svg(200, 200)
    s.circle(100, 100, 86, None, stroke=GOLD, sw=18)
    picture("ring_fill", s)

    # switch: the base shows off, the checkmark picture shows on
    s = Svg(120, 64)
    s.rect(0, 0, 120, 64, CONCRETE, 32)
    s.circle(32, 32, 26, STEEL)
    picture("switch_off", s)
    s = Svg(120, 64)
    s.rect(0, 0, 120, 64, MINT, 32)
    s.circle(88, 32, 26, WHITE)
    picture("switch_on", s)

    s = Svg(48, 48)
    coin(s, 24, 24, 22)
    picture("coin", s)


def icon_pictures():
    def icon(name):
        s = Svg(96, 96)
        return s

    s = icon("icon_band")  # two band members
    s.circle(36, 34, 14, CREAM)
    s.path("M 14 78 Q 14 52 36 52 Q 58 52 58 78 Z", CREAM)
    s.circle(64, 30, 14, GOLD)
    s.path("M 42 80 Q 42 48 64 48 Q 86 48 86 80 Z", GOLD)
    picture("icon_band", s)

    s = icon("icon_instrument")  # the red electric guitar of the shop
    inst_guitar(s, 96 / 256.0, 2)
    picture("icon_instrument", s)

    s = icon("icon_decor")
    star(s, 48, 52, 34, GOLD)
    sparkle(s, 80, 18, 12, CREAM)
    sparkle(s, 16, 20, 8, PINK)
    picture("icon_decor", s)

    s = icon("icon_venue")  # a concert hall
    s.poly([(10, 40), (48, 12), (86, 40)], CORAL)
    s.rect(16, 40, 64, 44, CREAM, 4)
    s.rect(38, 56, 20, 28, VIOLET, 3)
    s.rect(22, 48, 10, 10, SKY)
    s.rect(64, 48, 10, 10, SKY)
    star(s, 48, 30, 7, GOLD)
    picture("icon_venue", s)

    s = icon("icon_info")
    s.circle(48, 48, 38, SKY)
    s.circle(48, 28, 7, CREAM)
    s.rect(42, 40, 12, 34, CREAM, 5)
    picture("icon_info", s)

    s = icon("icon_rank")  # trophy
    s.path("M 26 16 L 70 16 Q 70 58 48 60 Q 26 58 26 16 Z", GOLD)
    s.path("M 26 22 Q 8 22 12 38 Q 16 50 30 48", None, stroke=GOLD, sw=6)
    s.path("M 70 22 Q 88 22 84 38 Q 80 50 66 48", None, stroke=GOLD, sw=6)
    s.rect(42, 58, 12, 14, ORANGE)
    s.rect(28, 72, 40, 12, ORANGE, 4)
    star(s, 48, 34, 10, CREAM)
    picture("icon_rank", s)

    s = icon("icon_settings")  # gear
    d = []
    teeth = 8
    for i in range(teeth * 2):
        a0 = 2 * math.pi * i / (teeth * 2)
        r = 40 if i % 2 == 0 else 31
        for j in (-0.16, 0.16):
            a = a0 + j
            d.append("%s %s" % (f(48 + r * math.cos(a)), f(48 + r * math.sin(a))))
    path = "M " + " L ".join(d) + " Z "
    path += "M 60 48 A 12 12 0 1 0 36 48 A 12 12 0 1 0 60 48 Z"
    s.path(path, STEEL, evenodd=True)
    picture("icon_settings", s)

    s = icon("icon_lock")
    s.path("M 30 44 L 30 32 Q 30 14 48 14 Q 66 14 66 32 L 66 44", None, stroke=STEEL, sw=9)
    s.rect(20, 42, 56, 44, GOLD, 8)
    s.circle(48, 60, 7, INK)
    s.rect(45, 62, 6, 14, INK, 2)
    picture("icon_lock", s)

    s = icon("icon_check")
    s.circle(48, 48, 40, MINT)
    s.line([(28, 50), (42, 64), (68, 34)], WHITE, 10)
    picture("icon_check", s)

    s = icon("icon_crown")
    s.poly([(12, 72), (16, 26), (34, 48), (48, 16), (62, 48), (80, 26), (84, 72)], GOLD)
    s.rect(12, 70, 72, 12, ORANGE, 4)
    for x, c in [(30, PINK), (48, SKY), (66, MINT)]:
        s.circle(x, 76, 4, c)
    picture("icon_crown", s)

    s = icon("icon_sponsor")  # a soda can with a star
    s.rect(28, 14, 40, 70, RED, 10)
    s.rect(28, 14, 40, 10, STEEL, 5)
    s.rect(28, 76, 40, 8, STEEL, 4)
    star(s, 48, 50, 14, CREAM)
    s.rect(34, 28, 6, 44, WHITE, 3, opacity=0.35)
    picture("icon_sponsor", s)

    s = icon("icon_donation")  # a gift
    s.rect(16, 40, 64, 44, PINK, 6)
    s.rect(12, 30, 72, 16, CORAL, 5)
    s.rect(42, 30, 12, 54, GOLD)
    s.path("M 48 30 Q 26 8 24 24 Q 24 32 48 30 Z", GOLD)
    s.path("M 48 30 Q 70 8 72 24 Q 72 32 48 30 Z", GOLD)
    picture("icon_donation", s)

    s = icon("icon_question")
    s.rect(8, 10, 80, 64, CREAM, 22)
    s.poly([(24, 66), (20, 90), (46, 70)], CREAM)
    s.path("M 36 34 Q 36 20 48 20 Q 60 20 60 32 Q 60 40 50 44 L 48 52", None, stroke=VIOLET, sw=8)
    s.circle(48, 62, 5, VIOLET)
    picture("icon_question", s)

    s = icon("icon_levelup")
    s.circle(48, 48, 42, GOLD)
    s.circle(48, 48, 34, ORANGE)
    s.poly([(48, 18), (74, 46), (58, 46), (58, 76), (38, 76), (38, 46), (22, 46)], CREAM)
    picture("icon_levelup", s)

    s = icon("icon_fans")
    heart(s, 48, 50, 26, PINK)
    picture("icon_fans", s)

    s = icon("icon_music")
    double_note(s, 46, 62, 11, CREAM)
    picture("icon_music", s)

    s = icon("icon_sound")
    s.poly([(14, 36), (32, 36), (54, 16), (54, 80), (32, 60), (14, 60)], CREAM)
    s.path("M 64 32 Q 74 48 64 64", None, stroke=CREAM, sw=6)
    s.path("M 74 22 Q 92 48 74 74", None, stroke=CREAM, sw=6)
    picture("icon_sound", s)

    s = icon("icon_vibration")
    s.rect(32, 12, 32, 72, CREAM, 8)
    s.rect(37, 20, 22, 50, INK, 3)
    for side in (-1, 1):
        x = 48 + side * 28
        s.line([(x, 30), (x + side * 6, 38), (x, 46), (x + side * 6, 54), (x, 62)], CREAM, 4)
    picture("icon_vibration", s)

    # the saved game leaving the device (arrow up out of the tray) and coming in
    for name, up in (("icon_export", True), ("icon_import", False)):
        s = icon(name)
        s.path("M 14 52 L 14 80 L 82 80 L 82 52", None, stroke=CREAM, sw=8)
        s.rect(40, 22 if up else 12, 16, 36, GOLD, 4)
        if up:
            s.poly([(26, 30), (48, 8), (70, 30)], GOLD)
        else:
            s.poly([(26, 44), (48, 66), (70, 44)], GOLD)
        picture(name, s)


def effect_pictures():
    s = Svg(32, 32)
    sparkle(s, 16, 16, 15, GOLD)
    sparkle(s, 16, 16, 7, CREAM)
    picture("fx_sparkle", s)
    s = Svg(32, 32)
    coin(s, 16, 16, 14)
    picture("fx_coin", s)
    s = Svg(32, 32)
    note(s, 12, 24, 5, PINK)
    picture("fx_note", s)
    s = Svg(32, 32)
    star(s, 16, 16, 14, MINT)
    picture("fx_star", s)


def bubble_pictures():
    def bubble(name, draw):
        s = Svg(120, 100)
        s.rect(1, 1, 118, 80, INK, 27)
        s.poly([(27, 70), (21, 99), (60, 72)], INK)
        s.rect(4, 4, 112, 74, WHITE, 24)
        s.poly([(30, 70), (25, 94), (55, 74)], WHITE)
        draw(s)
        picture(name, s)

    bubble("bubble_heart", lambda s: heart(s, 60, 42, 18, PINK))
    bubble("bubble_note", lambda s: double_note(s, 58, 54, 8, VIOLET))
    bubble("bubble_star", lambda s: star(s, 60, 40, 24, GOLD))
    bubble("bubble_bolt", lambda s: bolt(s, 60, 40, 26, ORANGE))

    def smile(s):
        s.circle(60, 40, 24, GOLD)
        s.circle(51, 34, 4, INK)
        s.circle(69, 34, 4, INK)
        s.path("M 48 46 Q 60 60 72 46 Z", INK)
    bubble("bubble_smile", smile)

    def hands(s):
        for x in (40, 80):
            s.rect(x - 8, 28, 16, 30, SKIN[1], 8)
            s.rect(x - 12, 20, 6, 16, SKIN[1], 3)
        sparkle(s, 60, 22, 10, GOLD)
    bubble("bubble_clap", hands)


# --- venues: surroundings, stage and the scrolling light strips ----------------------

# Sizes the scene shows these pictures at, in canvas pixels; the scene
# generator reads them from here, so panels are drawn at their own shape.
PANEL_SIZES = {
    "panel_shop": (680, 1130),
    "panel_popup": (620, 780),
    "panel_small": (620, 640),
    "panel_settings": (620, 800),
    "card_row": (640, 172),
    "card_decor": (640, 150),
    "card_venue": (570, 200),
    "hud_top": (720, 200),
    "hud_bottom": (720, 190),
    "pill": (240, 60),
    "field": (480, 92),
}


def panel_pictures():
    for name, (w, h) in PANEL_SIZES.items():
        s = Svg(w, h)
        if name.startswith("panel_"):
            s.rect(0, 8, w, h - 8, INK, 36)
            s.rect(0, 0, w, h - 8, s.gradient([(0, DUSK), (1, NIGHT)]), 36)
            s.rect(8, 8, w - 16, h - 24, None, 30, stroke=VIOLET, sw=3)
            s.rect(24, 20, w - 48, 86, NIGHT, 24)
            sparkle(s, 46, 62, 12, GOLD)
            sparkle(s, w - 46, 62, 12, GOLD)
        elif name.startswith("card_"):
            s.rect(0, 4, w, h - 4, INK, 24)
            s.rect(0, 0, w, h - 6, shade(DUSK, 0.08), 24)
            s.rect(6, 6, w - 12, h - 18, None, 20, stroke=VIOLET, sw=2)
        elif name == "hud_top":
            s.rect(0, 0, w, h, s.gradient([(0, INK), (0.7, NIGHT), (1, NIGHT)]))
            s.rect(0, h - 8, w, 8, VIOLET)
            s.rect(0, h - 3, w, 3, PINK)
        elif name == "hud_bottom":
            s.rect(0, 0, w, h, s.gradient([(0, NIGHT), (1, INK)]))
            s.rect(0, 0, w, 8, VIOLET)
            s.rect(0, 0, w, 3, PINK)
        elif name == "pill":
            s.rect(0, 0, w, h, INK, h / 2.0)
            s.rect(3, 3, w - 6, h - 6, None, (h - 6) / 2.0, stroke=VIOLET, sw=3)
        elif name == "field":
            s.rect(0, 0, w, h, CREAM, 20)
            s.rect(4, 4, w - 8, h - 8, None, 16, stroke=VIOLET, sw=4)
        picture(name, s)


# --- venues: surroundings, stage and the scrolling light strips ----------------------
# The world is painted to match the stage the scene stands its band on: the
# stage top runs from y 560 to 690 on the 720 x 1280 canvas, its front face
# down to 740, and the crowd's floor below it.

STAGE_TOP, STAGE_FRONT, STAGE_BOTTOM = 560, 690, 740


def garage(s, w, h, k=1.0):
    # back wall: painted bricks
    s.rect(0, 0, w, STAGE_TOP * k, "#8a5a4f")
    for row in range(int(STAGE_TOP / 28) + 1):
        y = row * 28 * k
        s.rect(0, y, w, 2 * k, "#6e4640")
        off = 0 if row % 2 else 30
        for col in range(-1, int(w / (60 * k)) + 2):
            s.rect((col * 60 + off) * k, y, 2 * k, 28 * k, "#6e4640")
    # the rolled-up garage door at the top
    s.rect(0, 0, w, 150 * k, STEEL)
    for i in range(7):
        s.rect(0, (8 + i * 20) * k, w, 6 * k, GREY)
    s.rect(0, 148 * k, w, 14 * k, CHARCOAL)
    # a small window (right of the round buttons) and a pegboard with tools
    s.rect(108 * k, 194 * k, 116 * k, 80 * k, CHARCOAL, 6 * k)
    s.rect(115 * k, 201 * k, 48 * k, 66 * k, s.gradient([(0, SKY), (1, BLUE)]))
    s.rect(169 * k, 201 * k, 48 * k, 66 * k, s.gradient([(0, SKY), (1, BLUE)]))
    s.circle(196 * k, 220 * k, 9 * k, CREAM, opacity=0.8)
    s.rect(520 * k, 210 * k, 170 * k, 200 * k, WOOD, 6 * k)
    for i in range(6):
        for j in range(7):
            s.circle((534 + j * 24) * k, (224 + i * 32) * k, 3 * k, BROWN)
    s.rect(540 * k, 240 * k, 12 * k, 70 * k, RED, 4 * k)
    s.rect(532 * k, 232 * k, 28 * k, 16 * k, GREY, 4 * k)
    s.circle(610 * k, 270 * k, 26 * k, None, stroke=CHARCOAL, sw=6 * k)
    s.rect(650 * k, 236 * k, 10 * k, 110 * k, BROWN, 4 * k)
    s.rect(640 * k, 330 * k, 30 * k, 30 * k, GREY, 4 * k)
    # side walls in shadow
    s.poly([(0, 150 * k), (30 * k, 170 * k), (30 * k, STAGE_TOP * k), (0, STAGE_TOP * k)], INK, opacity=0.35)
    s.poly([(w, 150 * k), (w - 30 * k, 170 * k), (w - 30 * k, STAGE_TOP * k), (w, STAGE_TOP * k)], INK, opacity=0.35)
    # the stage: pallets with a plank top
    s.rect(0, STAGE_TOP * k, w, (h - STAGE_TOP * k), "#7d7889")
    s.rect(20 * k, STAGE_TOP * k, w - 40 * k, (STAGE_FRONT - STAGE_TOP) * k, WOOD)
    for i in range(6):
        s.rect(20 * k, (STAGE_TOP + 6 + i * 22) * k, w - 40 * k, 3 * k, BROWN, opacity=0.5)
    s.rect(20 * k, STAGE_FRONT * k, w - 40 * k, (STAGE_BOTTOM - STAGE_FRONT) * k, BROWN)
    for i in range(9):
        s.rect((40 + i * 76) * k, (STAGE_FRONT + 12) * k, 50 * k, 26 * k, shade(BROWN, -0.35))
    # concrete floor with a stain, a cable and a box
    s.rect(0, STAGE_BOTTOM * k, w, h - STAGE_BOTTOM * k, CONCRETE)
    for i in range(5):
        s.rect(0, (STAGE_BOTTOM + 60 + i * 110) * k, w, 2 * k, shade(CONCRETE, -0.2))
    s.ellipse(540 * k, 880 * k, 90 * k, 26 * k, shade(CONCRETE, -0.25), opacity=0.6)
    s.path("M %s %s Q %s %s %s %s Q %s %s %s %s" % (f(30 * k), f(760 * k), f(180 * k), f(820 * k), f(300 * k),
                                                    f(790 * k), f(420 * k), f(760 * k), f(480 * k), f(745 * k)),
           None, stroke=INK, sw=5 * k)
    s.rect(600 * k, 1000 * k, 110 * k, 80 * k, WOOD, 4 * k)
    s.rect(600 * k, 1000 * k, 110 * k, 14 * k, shade(WOOD, 0.2), 4 * k)


def arena(s, w, h, k=1.0):
    s.rect(0, 0, w, h, INK)
    # back wall of light panels
    s.rect(0, 0, w, STAGE_TOP * k, s.gradient([(0, INK), (1, NIGHT)]))
    for i in range(9):
        x = (20 + i * 78) * k
        s.rect(x, 210 * k, 60 * k, 330 * k, DUSK, 8 * k)
        s.rect(x + 8 * k, 218 * k, 44 * k, 314 * k, VIOLET, 6 * k, opacity=0.35)
    # screens hanging from the truss, inside the round buttons on the left
    for x in (120 * k, w - 200 * k):
        s.rect(x, 236 * k, 80 * k, 140 * k, INK, 8 * k)
        s.rect(x + 6 * k, 242 * k, 68 * k, 128 * k, BLUE)
        star(s, x + 40 * k, 306 * k, 22 * k, GOLD)
    # the truss with spotlights
    s.rect(0, 160 * k, w, 30 * k, STEEL)
    for i in range(24):
        x = i * 30 * k
        s.line([(x, 160 * k), (x + 30 * k, 190 * k)], GREY, 3 * k)
        s.line([(x + 30 * k, 160 * k), (x, 190 * k)], GREY, 3 * k)
    for i, c in enumerate([PINK, GOLD, SKY, MINT, PINK, GOLD, SKY]):
        x = (60 + i * 100) * k
        s.rect(x - 14 * k, 190 * k, 28 * k, 30 * k, CHARCOAL, 4 * k)
        s.circle(x, 222 * k, 10 * k, c)
    # stage: black and glossy with a light edge
    s.rect(10 * k, STAGE_TOP * k, w - 20 * k, (STAGE_FRONT - STAGE_TOP) * k, s.gradient([(0, CHARCOAL), (1, INK)]))
    for i in range(8):
        s.rect((30 + i * 88) * k, (STAGE_TOP + 10) * k, 60 * k, 6 * k, WHITE, opacity=0.08)
    s.rect(10 * k, STAGE_FRONT * k, w - 20 * k, (STAGE_BOTTOM - STAGE_FRONT) * k, NIGHT)
    s.rect(10 * k, (STAGE_FRONT - 4) * k, w - 20 * k, 6 * k, PINK)
    # arena floor and the barrier
    s.rect(0, STAGE_BOTTOM * k, w, h - STAGE_BOTTOM * k, s.gradient([(0, DUSK), (1, NIGHT)]))
    s.rect(0, (STAGE_BOTTOM + 12) * k, w, 10 * k, STEEL)
    for i in range(13):
        s.rect((i * 60) * k, (STAGE_BOTTOM + 12) * k, 6 * k, 30 * k, STEEL)
    for i in range(6):
        s.rect(0, (STAGE_BOTTOM + 100 + i * 90) * k, w, 3 * k, VIOLET, opacity=0.3)


def venue_pictures():
    for name, paint in (("env_garage", garage), ("env_arena", arena)):
        s = Svg(720, 1280)
        paint(s, 720, 1280)
        picture(name, s)
        # the venue list's thumbnail: the stage area, cut down
        s = Svg(320, 200)
        inner = Svg(720, 1280)
        paint(inner, 720, 1280)
        s.defs.extend(inner.defs)
        s.body.append('<g transform="scale(0.4444) translate(0 -330)">%s</g>' % "".join(inner.body))
        s.rect(0, 0, 320, 200, None, 16, stroke=VIOLET, sw=6)
        picture(name.replace("env_", "venue_"), s)
    # marquee bulbs along the stage edge: covers a 700 x 30 strip once
    s = Svg(700, 30)
    s.rect(0, 0, 700, 30, INK)
    for i in range(14):
        c = [GOLD, PINK, SKY, MINT][i % 4]
        s.circle(25 + i * 50, 15, 11, c)
        s.circle(25 + i * 50, 15, 5, CREAM)
    picture("lights_marquee", s)
    # beams of light over the arena stage: covers a 720 x 420 area once
    s = Svg(360, 210)
    for i, c in enumerate([GOLD, SKY, PINK, MINT, GOLD, SKY]):
        x = i * 60
        s.poly([(x, 0), (x + 22, 0), (x + 62, 210), (x + 28, 210)], c, opacity=0.16)
    picture("lights_beams", s)
    # soft spots of coloured light drifting over the garage wall: 720 x 360
    s = Svg(360, 180)
    for i, (x, y, c) in enumerate([(40, 50, PINK), (130, 120, GOLD), (220, 40, SKY), (300, 130, MINT), (180, 160, PINK)]):
        s.circle(x, y, 34, c, opacity=0.12)
        s.circle(x, y, 18, c, opacity=0.12)
    picture("lights_spots", s)


def main():
    out_dir = os.path.join(assets_folder("Encore's pictures, art/*.svg,"), "art")
    os.makedirs(out_dir, exist_ok=True)
    ui_pictures()
    icon_pictures()
    effect_pictures()
    bubble_pictures()
    venue_pictures()
    panel_pictures()
    for key, skin, hair, hair_color, glasses, accent in MEMBERS:
        for level in range(1, 7):
            member_portrait("member_%s_%d" % (key, level), key, skin, hair, hair_color, glasses, accent, level, 256, False)
            member_portrait("member_%s_big_%d" % (key, level), key, skin, hair, hair_color, glasses, accent, level, 512, True)
            member_figure("figure_%s_%d" % (key, level), key, skin, hair, hair_color, glasses, accent, level)
    for key, draw in INSTRUMENTS:
        for level in range(1, 7):
            instrument_picture("inst_%s_%d" % (key, level), draw, level, False)
            instrument_picture("inst_%s_big_%d" % (key, level), draw, level, True)
    for i, look in enumerate(FANS):
        fan_picture("crowd_fan_%d" % (i + 1), *look)
        # shown while the fan walks to its place (the figure's "walk" state)
        fan_picture("crowd_fan_%d-walk" % (i + 1), *look, walking=True)
    for look in PEOPLE:
        person_portrait(*look)
    for name, (w, h), draw in DECORATIONS_1 + DECORATIONS_2:
        s = Svg(w, h)
        draw(s)
        picture(name, s)
        prop_icon(name, (w, h), draw)

    wanted = set(n + ".svg" for n in PICTURES)
    for old in os.listdir(out_dir):
        if old.endswith(".svg") and old not in wanted:
            os.remove(os.path.join(out_dir, old))
    for name, text in sorted(PICTURES.items()):
        path = os.path.join(out_dir, name + ".svg")
        try:
            with open(path) as existing:
                if existing.read() == text:
                    continue
        except FileNotFoundError:
            pass
        with open(path, "w") as out:
            out.write(text)
    print("%d pictures in %s" % (len(PICTURES), os.path.relpath(out_dir)), file=sys.stderr)


if __name__ == "__main__":
    main()
