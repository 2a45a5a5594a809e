#!/usr/bin/env python3
"""Writes assets/scene.json, the scene Encore loads by default.

Run by developers after changing the content: `scripts/make_scene.py` writes
assets/scene.json of this repository, `scripts/make_scene.py DIR` DIR/scene.json.
The scene is regular (rows of shops, six levels per band member, twenty
fans...), so it is generated here rather than written by hand; the output is
deterministic, and a test regenerates it and fails when the committed file
differs. Pictures come from scripts/make_art.py (same palette, same
panel sizes). Sounds are named by the clips the game synthesises at start
(platform/audio/Synth.h); a name it does not know is a file under assets/audio/.

Coordinates. The UI lives under the top-level "Canvas" (720 x 1280 canvas
pixels; a child's position is relative to its parent, y grows downwards,
(0, 0) is the middle of the screen). Every other top-level object is the
world, seen through "Camera": x to the right, y up, z into the hall. The
helpers `screen_to_world` and `world_size` place world objects by where they
should appear on the canvas, using the same projection as the renderer.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_art as art  # noqa: E402  (palette, panel sizes, cast of the band)

CANVAS_W, CANVAS_H = 720, 1280
CAMERA_W = 10.0
PPU = CANVAS_W / CAMERA_W  # canvas pixels per world unit at depth 0
DEPTH_SHRINK = 0.5

DIM = "#120d20c8"  # the veil behind a window

# On a 360 x 640 phone the canvas is drawn at a little under half size: a
# control of TOUCH canvas pixels each way is 44 CSS pixels, the least a finger
# needs, and a text of SMALL_TEXT 11 CSS pixels, the least that reads.
TOUCH = 92
SMALL_TEXT = 24
# Words on the bright buttons are dark: white on them would not stand out.
ON_BUTTON = art.INK

# =============================================================================
# Content: what the player buys, reads and answers. Prices are coins.
#
# The prices are tuned against the fixed upgrade table and the level pace
# (level 2 comes at about 3.5 minutes, then 9, 17, 27 and 38 minutes): the
# microphone and the rug make a first purchase possible within half a
# minute; each member costs about what the cheapest upgrades cost when its
# lock level comes round, so a player who keeps buying takes it soon after;
# the arena's props are the long goals once the band is complete.
# =============================================================================

# Descriptions fit two lines of a shop row (about 34 letters).
#
# Band members, in shop order. Row 0 is owned from the start; rows 1, 2, 3 are
# the guitarist, bass guitarist and drummer, whose tracks join the music.
# (key in the art, name, description, starting price, lock level)
MEMBERS = [
    ("vocalist", "Luna Vox", "Lead vocals. She started the band.", 0, 0),
    ("guitarist", "Rex Riff", "Guitar. Three chords, very loud.", 1500, 2),
    ("bassist", "Bo Lowe", "Bass guitar. Holds the groove.", 3000, 3),
    ("drummer", "Kit Crash", "Drums. Counts everyone in.", 6000, 4),
    ("keys", "Ivy Keys", "Keyboards. Sparkle on every chorus.", 15000, 6),
]

# Instruments, one per member and in the same order. A member's figure is
# bought with its instrument, so only the microphone asks its starting price.
# (key in the art, name, description, starting price)
INSTRUMENTS = [
    ("mic", "Microphone", "Luna's mic. It sells more tickets.", 250),
    ("guitar", "Electric Guitar", "Rex's guitar. Louder riffs, pricier tickets.", 300),
    ("bass", "Bass Guitar", "Bo's bass. Fans feel it in their chests.", 800),
    ("drums", "Drum Kit", "Kit's drums. Bigger kit, bigger show.", 2000),
    ("keys", "Synth Keyboard", "Ivy's synth. Every sound there is.", 5000),
]

# Decorations of each venue: (picture, name, description, price).
DECORATIONS_1 = [
    ("prop_rug", "Patchwork Rug", "Grandma's old rug. It feels like home.", 300),
    ("prop_fairy_lights", "Fairy Lights", "Coloured bulbs strung over the back wall.", 900),
    ("prop_poster", "Band Poster", "The first gig poster, signed by the band.", 1800),
    ("prop_lava_lamp", "Lava Lamp", "Slow orange blobs for that retro glow.", 3500),
    ("prop_amp_stack", "Amp Stack", "Two big amps. The neighbours will notice.", 7000),
    ("prop_neon_sign", "Neon Sign", "A buzzing heart and star above the stage.", 12000),
]
DECORATIONS_2 = [
    ("prop_speaker_tower", "Speaker Towers", "Two walls of sound beside the stage.", 25000),
    ("prop_disco_ball", "Disco Ball", "A thousand little mirrors over the band.", 60000),
    ("prop_smoke_machine", "Smoke Machine", "Clouds at the band's feet on every chorus.", 150000),
    ("prop_laser_rig", "Laser Rig", "Beams that sweep the hall in time.", 400000),
    ("prop_giant_screen", "Giant Screen", "Even the back row sees every smile.", 1000000),
    ("prop_pyro", "Pyro Jets", "Flames on the last chorus. Stand back!", 2500000),
]

# Venues: (picture key, name, description, displayed level that unlocks it).
VENUES = [
    ("garage", "The Garage", "Where it all began.", 1),
    ("arena", "City Arena", "Big lights, a huge crowd.", 5),
]

POPUP_SEQUENCE = ["Question", "Question", "Sponser", "Question", "Donation", "Sponser"]
POPUP_ICONS = {"Question": "icon_question", "Sponser": "icon_sponsor", "Donation": "icon_donation"}

DONORS = [
    ("Grandma Rosa", "portrait_donor_1"),
    ("Dave from next door", "portrait_donor_2"),
    ("DJ Sunny", "portrait_donor_3"),
    ("Ms. Okafor, music teacher", "portrait_donor_4"),
    ("Lottie's fan club", "portrait_donor_5"),
]

ASKING_FANS = [
    ("Sam", "portrait_fan_1"),
    ("Priya", "portrait_fan_2"),
    ("Jonas", "portrait_fan_3"),
    ("Keiko", "portrait_fan_4"),
    ("Marcus", "portrait_fan_5"),
    ("Zoe", "portrait_fan_6"),
]

# (question, three answers, number of the right answer: the answer controls
# pass 1, 2 and 3)
QUIZ = [
    ("How many strings does a standard guitar have?", ("Four", "Six", "Eight"), 2),
    ("Which instrument has 88 keys?", ("Piano", "Accordion", "Xylophone"), 1),
    ("How many beats are in a bar of 4/4 time?", ("Three", "Two", "Four"), 3),
    ("What does the tempo of a song tell you?", ("How fast to play", "How loud to play", "Which key to play in"), 1),
    ("Which of these is a brass instrument?", ("Clarinet", "Trumpet", "Violin"), 2),
    ("What is a group of four musicians called?", ("A trio", "A quintet", "A quartet"), 3),
    ("Which notes does the treble clef usually show?", ("High notes", "Low notes", "Drum hits"), 1),
    ("How many lines does a music staff have?", ("Four", "Five", "Six"), 2),
    ("Making up music on the spot is called...", ("Tuning", "Improvising", "Transposing"), 2),
    ("Which drum is played with a foot pedal?", ("Snare drum", "Bongo", "Bass drum"), 3),
]

SPONSOR_TEXT = "FizzPop Cola wants the band on every can this summer!"
DONATION_TEXT = "loved the show and sends a gift for new strings."
WELCOME_TEXT = "Your fans kept the music playing while you were away."

# The settings window's Export and Import; {file}, {reason}, {band}, {level}
# and {coins} are filled in by the game.
SAVE_TEXTS = dict(
    exportedText="Saved to {file}",
    exportFailedText="Cannot export: {reason}",
    importHintText="Drag a saved game (a .json file) from your file manager onto this window",
    offerText="Play {band}, level {level}, {coins} coins, from {file} instead of this game? "
              "This game is kept as a backup.",
    refusedText="This file cannot be played: {reason}",
)

# Seconds from a press to its tap award.
TAP_DELAY = 0.25

# =============================================================================
# The scene tree
# =============================================================================


def r3(v):
    return round(v, 3) + 0.0 if isinstance(v, float) else v


class Node:
    """An object of the scene: name, transform, components, children."""

    def __init__(self, name, pos=None, size=None, active=True, scale=None, alpha=None, template=False):
        if "/" in name or not name:
            raise ValueError("bad object name %r" % name)
        self.name = name
        self.pos = pos
        self.size = size
        self.active = active
        self.scale = scale
        self.alpha = alpha
        self.parent = None
        self.template = template
        self.components = []
        self.children = []

    def child(self, name, **kw):
        if any(c.name == name for c in self.children):
            raise ValueError("two objects named %r under %s" % (name, self.path))
        node = Node(name, **kw)
        node.parent = self
        node.template = self.template
        self.children.append(node)
        return node

    def add(self, type_, **fields):
        comp = {"type": type_}
        comp.update(fields)
        self.components.append(comp)
        return comp

    @property
    def path(self):
        if self.parent is None:
            return ("@" if self.template else "/") + self.name
        return self.parent.path + "/" + self.name

    def json(self):
        out = {"name": self.name}
        if not self.active:
            out["active"] = False
        if self.pos is not None:
            p = list(self.pos) + [0] * (3 - len(self.pos))
            if any(p):
                out["position"] = [r3(float(v)) for v in p]
        if self.size is not None:
            out["size"] = [r3(float(v)) for v in self.size]
        if self.alpha is not None:
            out["alpha"] = self.alpha
        if self.scale is not None:
            out["scale"] = self.scale
        if self.components:
            out["components"] = [value(c) for c in self.components]
        if self.children:
            out["children"] = [c.json() for c in self.children]
        return out


def value(v):
    """Scene values: objects become their paths, the rest as JSON."""
    if isinstance(v, Node):
        return v.path
    if isinstance(v, dict):
        return {k: value(x) for k, x in v.items()}
    if isinstance(v, (list, tuple)):
        return [value(x) for x in v]
    if isinstance(v, float):
        return r3(v)
    return v


# --- controls ------------------------------------------------------------------

def call(op, arg=None, obj=None):
    a = {"call": op}
    if isinstance(arg, int):
        a["intArg"] = arg
    elif isinstance(arg, str):
        a["textArg"] = arg
    if obj is not None:
        a["objectArg"] = obj
    return a


def show(node):
    return {"show": node}


def hide(node):
    return {"hide": node}


WINDOW_OPENED = call("GameManager.SetPopUpWindowState", "Yes")
WINDOW_CLOSED = call("GameManager.SetPopUpWindowState", "No")


# --- UI helpers ------------------------------------------------------------------

def ui_pos(sx, sy):
    """A canvas point (from the top-left corner) as a position under the Canvas."""
    return (sx - CANVAS_W / 2.0, sy - CANVAS_H / 2.0)


def image(parent, name, sprite, pos, size, raycast=False, active=True, **fields):
    node = parent.child(name, pos=pos, size=size, active=active)
    node.add("Image", sprite=sprite, raycastTarget=raycast, **fields)
    return node


def label(parent, name, text, pos, size, font=24, color=art.CREAM, align="center", active=True, fit=False):
    """A label; `fit`: a text the game writes, as long as an amount at the
    32-bit limit or a name of twenty wide letters, shrinks to fit its box."""
    node = parent.child(name, pos=pos, size=size, active=active)
    fields = dict(shrinkToFit=True) if fit else {}
    node.add("Label", text=text, fontSize=font, color=color, align=align, **fields)
    return node


def button(parent, name, sprite, pos, size, actions, active=True, spoken=None):
    """A button; `spoken` names it for assistive technology where it shows
    no words of its own ({Label} stands for the text of the nearest label of
    that name)."""
    node = parent.child(name, pos=pos, size=size, active=active)
    node.add("Image", sprite=sprite, raycastTarget=True)
    node.add("Button", onClick=actions)
    if spoken:
        node.add("Accessible", name=spoken)
    return node


def text_button(parent, name, sprite, pos, size, caption, actions, font=32, spoken=None):
    node = button(parent, name, sprite, pos, size, actions, spoken=spoken)
    label(node, "Text", caption, (0, -3), (size[0] - 20, size[1] - 20), font=font, color=ON_BUTTON)
    return node


def window(canvas, name, panel, title):
    """A window: a veil over the whole screen that takes every press, and the
    panel on it. Returns (window, panel, half height of the panel)."""
    root = canvas.child(name, size=(CANVAS_W, CANVAS_H), active=False)
    root.add("Image", sprite="", color=DIM, raycastTarget=True)
    root.add("Accessible", role="dialog")  # named by its title, its first text
    root.add("WindowOpening")  # a tap meant for the screen below does not answer it
    w, h = art.PANEL_SIZES[panel]
    body = image(root, "Panel", panel, (0, 0), (w, h), raycast=True)
    label(body, "Title", title, (0, -h / 2.0 + 63), (w - 200, 60), font=40, color=art.GOLD)
    return root, body, (w, h)


def close_button(body, size, actions):
    """The window's close control, which Escape presses too."""
    w, h = size
    node = button(body, "Close", "btn_close", (w / 2.0 - 62, -h / 2.0 + 62), (TOUCH, TOUCH), actions, spoken="Close")
    node.components[1]["cancel"] = True  # its Button
    return node


# --- world helpers -----------------------------------------------------------------

def shrink(z):
    return 1.0 / max(0.2, 1 + DEPTH_SHRINK * z / CAMERA_W)


def screen_to_world(sx, sy, z):
    """The world position at depth z whose centre shows at canvas point (sx, sy)."""
    k = PPU * shrink(z)
    return (r3((sx - CANVAS_W / 2.0) / k), r3((CANVAS_H / 2.0 - PPU * z - sy) / k), z)


def world_size(w_px, h_px, z):
    k = PPU * shrink(z)
    return (r3(w_px / k), r3(h_px / k))


def floor_depth(sy_feet):
    """The depth at which the floor (y = 0) shows at canvas height sy_feet."""
    return r3((CANVAS_H / 2.0 - sy_feet) / PPU)


def offset(a, b):
    return tuple(r3(x - y) for x, y in zip(a, b))


# Band figures: 200 x 350 art, three units tall.
FIGURE_H = 3.0
FIGURE_W = r3(FIGURE_H * 200 / 350.0)
# Where each member stands: canvas x and the canvas height of the feet. The
# singer, guitarist and bassist play at the front, the drummer and the keys
# player behind them in the gaps, 132 px apart across the stage so that no
# instrument reaches a neighbour.
MEMBER_SPOTS = [(360, 680), (96, 652), (624, 652), (228, 596), (492, 596)]

# How each instrument sits on a figure: (size in units, offset from the
# figure's centre). The figure is 3 units tall with its face at +0.88.
INSTRUMENT_FIT = {
    "mic": (2.4, (0.2, -0.36)),
    "guitar": (1.7, (0.08, -0.08)),
    "bass": (1.9, (0.12, -0.03)),
    "drums": (2.3, (0.0, -0.51)),
    "keys": (2.1, (0.0, -0.6)),
}

# Where each coin pop's text sits from the pops' starting point, in canvas
# pixels, in pool order: four lanes 110 px apart at two heights 60 px apart
# (taller than a line of the pops' text), each pop two lanes (wider than a
# four-digit "+1000") or a height away from the one before, so that the pops
# on screen at once stand apart.
POP_OFFSETS = [(-165, 0), (55, 60), (-55, 0), (165, 60), (-165, 60), (55, 0), (-55, 60), (165, 0)]

FAN_H = 1.5
FAN_W = r3(FAN_H * 120 / 220.0)
# The crowd in arrival order: the row by the stage fills first, from the middle.
# The first row stands far enough from the stage that a speech bubble over a
# head stays below the band's feet.
FAN_ROWS = [
    (905, [350, 265, 435, 180, 520, 95, 605]),
    (985, [300, 400, 200, 500, 100, 600, 650]),
    (1065, [355, 255, 455, 155, 555, 60]),
]
FAN_SCALES = [1.0, 0.94, 1.05, 0.97, 1.02, 0.92, 1.06, 0.98, 1.03, 0.95]

# Decoration props: picture -> (canvas centre, canvas size, depth, second
# piece's canvas centre or None). None lies under the round buttons on the
# left (x < 100, y 220 to 400).
PROP_PLACES = {
    "prop_rug": ((360, 672), (330, 103), 1.2, None),
    "prop_fairy_lights": ((410, 262), (600, 150), 8.0, None),
    "prop_poster": ((165, 338), (110, 110), 8.0, None),
    "prop_lava_lamp": ((640, 800), (130, 130), -3.1, None),
    "prop_amp_stack": ((82, 790), (150, 150), -3.1, None),
    "prop_neon_sign": ((360, 352), (240, 240), 8.0, None),
    "prop_speaker_tower": ((50, 503), (76, 190), 2.0, (670, 503)),
    "prop_disco_ball": ((260, 236), (110, 110), 7.0, None),
    "prop_smoke_machine": ((466, 668), (104, 104), -0.6, None),
    "prop_laser_rig": ((360, 470), (320, 320), 3.0, None),
    "prop_giant_screen": ((360, 330), (300, 300), 8.0, None),
    "prop_pyro": ((36, 665), (70, 140), -0.95, (684, 665)),
}


class Scene:
    def __init__(self):
        self.objects = []
        self.templates = []

    def top(self, name, **kw):
        node = Node(name, **kw)
        self.objects.append(node)
        return node

    def template(self, name, **kw):
        node = Node(name, template=True, **kw)
        self.templates.append(node)
        return node

    def json(self):
        return {"objects": [o.json() for o in self.objects], "templates": [t.json() for t in self.templates]}


# =============================================================================
# Building
# =============================================================================


def build_world(scene):
    scene.top("Camera", size=(CAMERA_W, 0))
    venues = scene.top("Venues")
    environments = []
    props = {}
    for v, (key, _, _, _) in enumerate(VENUES):
        env = venues.child(key.capitalize(), active=(v == 0))
        z = 9.0
        back = env.child("Backdrop", pos=screen_to_world(360, 640, z), size=world_size(CANVAS_W, CANVAS_H, z))
        back.add("SpriteRenderer", sprite="env_" + key)
        # Stage lights: textures that slide along (UvScroll).
        if key == "garage":
            z = 8.5
            spots = env.child("WallLights", pos=screen_to_world(360, 380, z), size=world_size(720, 360, z))
            spots.add("Renderer", texture="lights_spots")
            spots.add("UvScroll", scrollSpeed_u=0.03, scrollSpeed_v=0.02)
        else:
            z = 8.5
            beams = env.child("Beams", pos=screen_to_world(360, 380, z), size=world_size(720, 420, z))
            beams.add("Renderer", texture="lights_beams")
            beams.add("UvScroll", scrollSpeed_u=0.06, scrollSpeed_v=0.0)
        z = -0.9
        bulbs = env.child("StageLights", pos=screen_to_world(360, 715, z), size=world_size(700, 30, z))
        bulbs.add("Renderer", texture="lights_marquee")
        bulbs.add("UvScroll", scrollSpeed_u=0.12 if key == "garage" else -0.2, scrollSpeed_v=0.0)
        decorations = DECORATIONS_1 if v == 0 else DECORATIONS_2
        for picture, name, _, _ in decorations:
            (sx, sy), (w, h), z, second = PROP_PLACES[picture]
            where = screen_to_world(sx, sy, z)
            prop = env.child(name.replace(" ", ""), pos=where, size=world_size(w, h, z), active=False)
            prop.add("SpriteRenderer", sprite=picture)
            # Child 0 plays only at the moment of purchase.
            burst = prop.child("Sparkle", size=world_size(30, 30, z), active=False)
            burst.add("Accessible", announce="%s added to the stage" % name)
            burst.add("ParticleEffect", sprite="fx_sparkle", count=18, duration=1.2, spread=world_size(150, 0, z)[0],
                      hideWhenDone=True)
            if second:
                other = prop.child("Second", pos=offset(screen_to_world(second[0], second[1], z), where),
                                   size=world_size(w, h, z))
                other.add("SpriteRenderer", sprite=picture)
            props[picture] = prop
        environments.append(env)

    stage = scene.top("Stage")
    spots = stage.child("Spots")
    member_spots = []
    for i, (sx, feet) in enumerate(MEMBER_SPOTS):
        z = floor_depth(feet)
        x = screen_to_world(sx, feet, z)[0]
        member_spots.append(spots.child(MEMBERS[i][1].replace(" ", ""), pos=(x, FIGURE_H / 2.0, z)))
    stage_point = stage.child("StagePoint", pos=(0, FAN_H / 2.0, 0.5))

    marks = stage.child("FanMarks")
    finals, starts = [], []
    k = 0
    for feet, xs in FAN_ROWS:
        z = floor_depth(feet)
        for sx in xs:
            x = screen_to_world(sx, feet, z)[0]
            finals.append(marks.child("Final%d" % (k + 1), pos=(x, FAN_H / 2.0, z)))
            side = -110 if sx < 360 else CANVAS_W + 110
            sxw = screen_to_world(side, feet, z)[0]
            starts.append(marks.child("Start%d" % (k + 1), pos=(sxw, FAN_H / 2.0, z)))
            k += 1
    return dict(environments=environments, props=props, member_spots=member_spots, stage_point=stage_point,
                fan_finals=finals, fan_starts=starts)


def build_templates(scene):
    figures = []
    for m, (key, _, _, _, _) in enumerate(MEMBERS):
        inst_key = INSTRUMENTS[m][0]
        size, (ox, oy) = INSTRUMENT_FIT[inst_key]
        levels = []
        for level in range(1, 7):
            fig = scene.template("%s%d" % (key.capitalize(), level), size=(FIGURE_W, FIGURE_H))
            fig.add("SpriteRenderer", sprite="figure_%s_%d" % (key, level))
            models = []
            for il in range(1, 7):
                models.append(fig.child("Instrument%d" % il, pos=(ox, oy, 0), size=(size, size), active=False))
                models[-1].add("SpriteRenderer", sprite="inst_%s_%d" % (inst_key, il))
            joined = fig.child("JoinSparkle", pos=(0, 0.3, 0), size=(0.36, 0.36), active=False)
            joined.add("Accessible", announce="The band got better")
            joined.add("ParticleEffect", sprite="fx_star", count=16, duration=1.3, spread=1.8, hideWhenDone=True)
            tuned = fig.child("InstrumentSparkle", pos=(0, -0.2, 0), size=(0.32, 0.32), active=False)
            tuned.add("Accessible", announce="The instrument sounds better")
            tuned.add("ParticleEffect", sprite="fx_note", count=12, duration=1.2, spread=1.5, hideWhenDone=True)
            fig.add("InstrumetControll", instrumentModel=models, ModelParticleEffect=joined,
                    instruemntParticleEffect=tuned)
            levels.append(fig)
        figures.append(levels)

    fans = []
    for k in range(sum(len(xs) for _, xs in FAN_ROWS)):
        fan = scene.template("Fan%d" % (k + 1), size=(FAN_W, FAN_H), scale=FAN_SCALES[k % len(FAN_SCALES)])
        fan.add("SpriteRenderer", sprite="crowd_fan_%d" % (k % len(art.FANS) + 1))
        fan.add("Animator", states=["idle", "walk"], transitions=[{"from": "walk", "trigger": "idle", "to": "idle"}])
        bubble = fan.child("Bubble", pos=(0, r3(FAN_H / 2.0 + 0.45), 0), size=(0.96, 0.8), active=False)
        bubble.add("SpriteRenderer", sprite="bubble_heart")
        bubble.add("TweenPreset", id="bubbleMassage", kind="scale", **{"from": 0.2}, to=1.0, duration=0.45,
                   ease="outBack")
        fans.append(fan)
    return dict(figures=figures, fans=fans)


def shop_row(rows, i, card, buy_action, up_action, two_buttons):
    """A row of the band member or instrument shop, laid out by child index:
    0 info (0 frame/logo, 1 title, 2 description, 3 level bar: 0 fill, 1
    level text), 1 lock, 2 buy (1 price), 3 upgrade (1 price), 4 maximum."""
    w, h = art.PANEL_SIZES[card]
    row = image(rows, "Row%d" % (i + 1), card, (0, -364 + 182 * i), (w, h))
    info = row.child("Info")
    frame = info.child("Frame", pos=(-238, 0))
    image(frame, "Logo", "", (0, 0), (136, 136))
    label(info, "Title", "", (-22, -52), (270, 40), font=30, align="left")
    label(info, "Description", "", (-22, 2), (270, 60), font=SMALL_TEXT, color=art.LILAC_TEXT, align="left")
    bar = image(info, "LevelBar", "bar_back", (-67, 52), (180, 26))
    image(bar, "Fill", "bar_fill", (0, 0), (172, 18), fill=0.0, fillMethod="horizontal")
    # 12 px clear of the bar's right end
    label(bar, "Level", "Lvl: 1", (147, 0), (90, 30), font=SMALL_TEXT, color=art.GOLD, align="left", fit=True)

    lock = image(row, "Lock", "btn_disabled", (210, 0), (170, 64), active=False)
    image(lock, "Icon", "icon_lock", (-52, -3), (40, 40))
    label(lock, "Text", "Locked", (18, -3), (100, 36), font=SMALL_TEXT, color=ON_BUTTON)

    def action_button(name, y, caption, actions):
        b = button(row, name, "btn_buy", (210, y), (170, TOUCH), actions, active=False,
                   spoken="%s {Title} for {Price} coins" % caption.capitalize())
        image(b, "Coin", "coin", (-54, 14), (30, 30))
        label(b, "Price", "", (16, 14), (110, 34), font=26, color=ON_BUTTON, fit=True)
        label(b, "Caption", caption, (0, -20), (150, 28), font=SMALL_TEXT, color=ON_BUTTON)
        return b

    action_button("Buy", -TOUCH / 2 if two_buttons else 0, "BUY", buy_action)
    action_button("Upgrade", TOUCH / 2 if two_buttons else 0, "UPGRADE", up_action)
    top = row.child("Max", pos=(210, 0), size=(150, 64), active=False)
    image(top, "Icon", "icon_crown", (-44, -4), (56, 56))
    label(top, "Text", "MAX", (24, -4), (80, 40), font=30, color=art.GOLD)
    return row


def decoration_row(rows, i, op):
    """A row of a decoration shop: 0 info (0 frame/icon, 1 title, 2
    description), 1 buy (1 price), 2 bought mark."""
    w, h = art.PANEL_SIZES["card_decor"]
    row = image(rows, "Row%d" % (i + 1), "card_decor", (0, -395 + 158 * i), (w, h))
    info = row.child("Info")
    frame = info.child("Frame", pos=(-240, 0))
    image(frame, "Logo", "", (0, 0), (120, 120))
    label(info, "Title", "", (-30, -36), (280, 40), font=28, align="left")
    label(info, "Description", "", (-30, 18), (280, 60), font=SMALL_TEXT, color=art.LILAC_TEXT, align="left")
    b = button(row, "Buy", "btn_buy", (210, 0), (170, TOUCH), [call(op, i)], active=False,
               spoken="Buy {Title} for {Price} coins")
    image(b, "Coin", "coin", (-54, 14), (30, 30))
    label(b, "Price", "", (16, 14), (110, 34), font=26, color=ON_BUTTON, fit=True)
    label(b, "Caption", "BUY", (0, -20), (150, 28), font=SMALL_TEXT, color=ON_BUTTON)
    done = row.child("Done", pos=(210, 0), size=(170, 64), active=False)
    image(done, "Icon", "icon_check", (-50, 0), (48, 48))
    label(done, "Text", "Owned", (22, 0), (100, 36), font=24, color=art.MINT)
    return row


def build_save_transfer(canvas, settings, ui):
    """The saved game in the settings window: Export writes it to a file,
    Import plays one dropped onto the window, after asking in a small window."""
    image(settings, "SaveRule", "bar_back", (0, 110), (540, 6))
    label(settings, "SaveCaption", "Your saved game", (0, 148), (540, 36), font=24, color=art.LILAC_TEXT)
    for name, sprite, icon, x, caption, op in (("Export", "btn_go", "icon_export", -135, "Export", "ExportSave"),
                                               ("Import", "btn_confirm", "icon_import", 135, "Import", "ImportSave")):
        b = button(settings, name, sprite, (x, 215), (240, TOUCH), [call("SaveTransfer." + op),
                                                                 call("GameManager.ButtonSoundPlay")])
        image(b, "Icon", icon, (-72, -3), (48, 48))
        label(b, "Text", caption, (24, -3), (140, 56), font=30, color=ON_BUTTON)
    ui["save_note"] = label(settings, "SaveNote", "", (0, 300), (560, 64), font=SMALL_TEXT, color=art.CREAM)

    asking, body, size = window(canvas, "ImportWindow", "panel_small", "Play This Save?")
    close_button(body, size, [call("SaveTransfer.CancelImport"), hide(asking), WINDOW_CLOSED])
    image(body, "Picture", "icon_import", (0, -150), (130, 130))
    ui["import_text"] = label(body, "Text", "", (0, 10), (520, 150), font=26)
    confirm = text_button(body, "Confirm", "btn_confirm", (-135, 210), (240, TOUCH), "Play it",
                          [call("SaveTransfer.ConfirmImport"), hide(asking), WINDOW_CLOSED], font=30)
    text_button(body, "Cancel", "btn_go", (135, 210), (240, TOUCH), "Keep mine",
                [call("SaveTransfer.CancelImport"), hide(asking), WINDOW_CLOSED], font=30)
    ui["import_window"], ui["import_confirm"] = asking, confirm


def build_ui(scene, world):
    canvas = scene.top("Canvas", size=(CANVAS_W, CANVAS_H))
    canvas.add("Accessible", name="Play on the stage for coins")  # the stage, first on the main screen
    ui = {}

    # --- the main screen: counters, band name, level ---------------------------------
    hud = image(canvas, "HudTop", "hud_top", ui_pos(360, 100), art.PANEL_SIZES["hud_top"])
    coins = image(hud, "CoinPill", "pill", (-210, -55), art.PANEL_SIZES["pill"])
    image(coins, "Icon", "coin", (-92, 0), (46, 46))
    ui["coins"] = label(coins, "Coins", "0", (24, 0), (170, 50), font=30, color=art.GOLD, align="left",
                        fit=True)
    ui["coins"].add("Accessible", name="Coins", role="total")
    fans = image(hud, "FanPill", "pill", (60, -55), art.PANEL_SIZES["pill"])
    image(fans, "Icon", "icon_fans", (-92, 0), (46, 46))
    ui["fans"] = label(fans, "Fans", "0", (24, 0), (170, 50), font=30, color=art.PINK, align="left",
                       fit=True)
    ui["fans"].add("Accessible", name="Fans", role="total")
    settings = button(hud, "SettingsButton", "btn_round", (306, -52), (TOUCH, TOUCH), [], spoken="Settings")
    image(settings, "Icon", "icon_settings", (0, -3), (52, 52))
    ui["band_name"] = label(hud, "BandName", "DORE STAR", (0, 4), (640, 48), font=38, color=art.GOLD, fit=True)
    ui["band_name"].add("Accessible", name="Your band")
    ui["level"] = label(hud, "Level", "Level: 1", (-262, 56), (150, 40), font=26, align="left", fit=True)
    ui["level"].add("Accessible", announceChanges=True)
    bar = image(hud, "LevelBar", "bar_back", (72, 56), (520, 34))
    ui["level_bar"] = bar
    ui["level_fill"] = image(bar, "Fill", "bar_fill", (0, 0), (510, 24), fill=0.0, fillMethod="horizontal")
    # Over the level bar, a little below it to be finger-sized.
    level_up = button(hud, "LevelUp", "btn_confirm", (72, 66), (540, TOUCH), [call("GameManager.RewardLevelComplete")],
                      active=False)
    image(level_up, "Icon", "icon_levelup", (-226, -3), (52, 52))
    label(level_up, "Text", "LEVEL UP!  +1100", (24, -3), (420, 46), font=30, color=ON_BUTTON)
    level_up.add("TweenPreset", kind="scale", **{"from": 0.6}, to=1.0, duration=0.5, ease="outBack", autoPlay=True)
    level_up.add("Accessible", announce="Level up is ready: press it for 1100 coins")
    ui["level_up"] = level_up

    info_button = button(canvas, "InfoButton", "btn_round", ui_pos(52, 262), (TOUCH, TOUCH), [], spoken="Band info")
    image(info_button, "Icon", "icon_info", (0, -3), (54, 54))
    rank_button = button(canvas, "RankButton", "btn_round", ui_pos(52, 356), (TOUCH, TOUCH), [], spoken="Your rank")
    image(rank_button, "Icon", "icon_rank", (0, -3), (56, 56))

    ring = button(canvas, "PopupRing", "ring_back", ui_pos(652, 282), (124, 124), [call("GameManager.PopupWindowopen")],
                  active=False, spoken="Take the offer")
    ring.components[-1]["announce"] = "An offer! Press it within six seconds"
    ui["ring_fill"] = image(ring, "Ring", "ring_fill", (0, 0), (124, 124), fill=1.0, fillMethod="radial")
    ui["ring_icon"] = image(ring, "Icon", "icon_sponsor", (0, 0), (66, 66))
    ring.add("TweenPreset", kind="scale", **{"from": 0.4}, to=1.0, duration=0.4, ease="outBack", autoPlay=True)
    ui["ring"] = ring

    image(canvas, "HudBottom", "hud_bottom", ui_pos(360, 1185), art.PANEL_SIZES["hud_bottom"])
    bottom = [
        ("BandButton", "icon_band", "Band"),
        ("GearButton", "icon_instrument", "Gear"),
        ("DecorButton", "icon_decor", "Stage"),
        ("VenueButton", "icon_venue", "Venues"),
    ]
    for i, (name, icon, caption) in enumerate(bottom):
        b = button(canvas, name, "btn_round", ui_pos(90 + 180 * i, 1160), (124, 124), [])
        image(b, "Icon", icon, (0, -4), (74, 74))
        label(b, "Caption", caption, (0, 82), (170, 34), font=24)
        if i < 3:
            image(b, "Dot", "dot", (44, -46), (36, 36), enabled=False)
        ui[name] = b

    # --- coin pops (Object Pool: child 0 is no pop) ------------------------------------
    # Every pop starts at CoinsStart, over the floor in front of the stage,
    # clear of the wall's decorations and the band; its text sits off that
    # point by its own offset (POP_OFFSETS), so that pops in quick succession
    # (tap awards beside an income tick) read each on its own.
    ui["coins_start"] = canvas.child("CoinsStart", pos=ui_pos(360, 820))
    pops = canvas.child("CoinPops")
    pops.add("Accessible", role="none")  # the totals say it
    pops.child("Unused")
    for k, (dx, dy) in enumerate(POP_OFFSETS):
        pop = pops.child("Pop%d" % (k + 1), active=False)
        label(pop, "Text", "+10", (dx, dy), (240, 60), font=44, color=art.GOLD, fit=True)
        pop.add("TweenPreset", kind="moveBy", offsetY=-90.0, duration=1.1, ease="outCubic")
        pop.add("TweenPreset", kind="fade", **{"from": 1.0}, to=0.0, duration=1.1, ease="inQuad", hideOnComplete=True)
    ui["pops"] = pops

    # --- shops ------------------------------------------------------------------------
    band, body, size = window(canvas, "BandShop", "panel_shop", "Band Members")
    close_button(body, size, [hide(band), WINDOW_CLOSED])
    rows = body.child("Rows", pos=(0, 40))
    for i in range(len(MEMBERS)):
        shop_row(rows, i, "card_row", [call("ShopModels.BuyModel", i)], [call("ShopModels.BuyUpModel", i)], False)
    ui["band_shop"], ui["band_rows"] = band, rows

    gear, body, size = window(canvas, "GearShop", "panel_shop", "Instruments")
    close_button(body, size, [hide(gear), WINDOW_CLOSED])
    rows = body.child("Rows", pos=(0, 40))
    for i in range(len(INSTRUMENTS)):
        # Only the microphone is ever offered for sale and for upgrade at once:
        # the other instruments come with their member.
        shop_row(rows, i, "card_row", [call("ShopInstrument.BuyModel", i)], [call("ShopInstrument.BuyUpModel", i)],
                 i == 0)
    ui["gear_shop"], ui["gear_rows"] = gear, rows

    for n, (decorations, op, title) in enumerate(((DECORATIONS_1, "ShopDecorationScene1.BuyModel", "Garage Decor"),
                                                   (DECORATIONS_2, "ShopDecorationScene2.BuyModel", "Arena Decor"))):
        shop, body, size = window(canvas, "DecorShop%d" % (n + 1), "panel_shop", title)
        close_button(body, size, [hide(shop), WINDOW_CLOSED])
        rows = body.child("Rows", pos=(0, 40))
        for i in range(len(decorations)):
            decoration_row(rows, i, op)
        ui["decor_shop%d" % (n + 1)], ui["decor_rows%d" % (n + 1)] = shop, rows

    # --- info, rank, venues, settings -----------------------------------------------------
    info, body, size = window(canvas, "InfoWindow", "panel_small", "Band Info")
    close_button(body, size, [hide(info), WINDOW_CLOSED])
    ui["info_window"] = info
    # The coin fills its picture where the icons leave a margin: drawn
    # smaller, it shows at their size.
    for i, (icon, side, caption, key) in enumerate([("coin", 36, "Coins", "info_coins"),
                                                    ("icon_fans", 56, "Fans", "info_fans"),
                                                    ("icon_sponsor", 56, "Sponsor deals", "info_sponsors"),
                                                    ("icon_music", 56, "Ticket price", "info_ticket")]):
        y = -150 + 100 * i
        image(body, "Icon%d" % (i + 1), icon, (-232, y), (side, side))
        label(body, "Caption%d" % (i + 1), caption, (-80, y), (240, 44), font=28, align="left")
        ui[key] = label(body, "Value%d" % (i + 1), "0", (150, y), (200, 44), font=32, color=art.GOLD, align="right",
                        fit=True)
    label(body, "Note", "Every purchase makes the band earn more.", (0, 250), (560, 40), font=SMALL_TEXT,
          color=art.LILAC_TEXT)

    rank, body, size = window(canvas, "RankWindow", "panel_small", "Your Rank")
    close_button(body, size, [hide(rank), WINDOW_CLOSED])
    ui["rank_window"] = rank
    image(body, "Trophy", "icon_rank", (0, -165), (120, 120))
    ui["rank"] = label(body, "Rank", "BEGINNER", (0, -70), (520, 64), font=50, color=art.GOLD, fit=True)
    back = image(body, "Bar", "bar_back", (0, 30), (420, 36))
    ui["rank_bar"] = image(back, "Fill", "bar_fill", (0, 0), (410, 26), fill=0.0, fillMethod="horizontal")
    ui["rank_num_min"] = label(body, "LevelMin", "0", (-252, 30), (70, 40), font=28, fit=True)
    ui["rank_num_max"] = label(body, "LevelMax", "5", (252, 30), (70, 40), font=28, fit=True)
    ui["rank_bar_min"] = label(body, "RankMin", "BEGINNER", (-105, 82), (220, 34), font=SMALL_TEXT, color=art.LILAC_TEXT,
                               align="left")
    ui["rank_bar_max"] = label(body, "RankMax", "TRAINEE", (105, 82), (220, 34), font=SMALL_TEXT, color=art.LILAC_TEXT,
                               align="right")
    label(body, "Note", "A new rank every five levels.", (0, 200), (540, 40), font=SMALL_TEXT, color=art.CREAM)

    venues, body, size = window(canvas, "VenueWindow", "panel_small", "Venues")
    close_button(body, size, [hide(venues), WINDOW_CLOSED])
    ui["venue_window"] = venues
    ui["venue_rows"] = []
    for i, (key, name, description, _) in enumerate(VENUES):
        w, h = art.PANEL_SIZES["card_venue"]
        row = image(body, "Venue%d" % (i + 1), "card_venue", (0, -85 + 225 * i), (w, h))
        image(row, "Thumb", "venue_" + key, (-160, 0), (220, 138))
        # 16 px clear of the thumbnail's right edge
        label(row, "Name", name, (116, -62), (300, 40), font=30, align="left")
        label(row, "Description", description, (116, -20), (300, 40), font=SMALL_TEXT, color=art.LILAC_TEXT,
              align="left")
        here = row.child("Here", pos=(135, 50), size=(220, 56), active=False)
        image(here, "Icon", "icon_check", (-80, 0), (44, 44))
        label(here, "Text", "Playing here", (22, 0), (170, 36), font=SMALL_TEXT, color=art.MINT)
        go = text_button(row, "Go", "btn_go", (135, 50), (210, TOUCH), "Play here",
                         [call("Location.GoButton", i), call("Location.OpenList"), hide(venues), WINDOW_CLOSED],
                         font=26, spoken="Play at {Name}")
        go.active = False
        locked = row.child("Locked", pos=(135, 50), size=(220, 56), active=False)
        image(locked, "Icon", "icon_lock", (-70, 0), (44, 44))
        unlock_text = label(locked, "Text", "", (20, 0), (140, 36), font=26, color=art.GOLD)
        ui["venue_rows"].append(dict(active=here, go=go, lock=locked, text=unlock_text))

    settings_window, body, size = window(canvas, "SettingsWindow", "panel_settings", "Settings")
    close_button(body, size, [hide(settings_window), WINDOW_CLOSED])
    ui["settings_window"] = settings_window
    for i, (icon, caption, op, key) in enumerate([("icon_music", "Music", "GameManager.SetMusic", "toggle_music"),
                                                  ("icon_sound", "Sound", "GameManager.SetSound", "toggle_sound"),
                                                  ("icon_vibration", "Vibration", "GameManager.SetVibration",
                                                   "toggle_vibration")]):
        y = -190 + 115 * i
        image(body, "Icon%d" % (i + 1), icon, (-222, y), (60, 60))
        label(body, "Caption%d" % (i + 1), caption, (-60, y), (220, 44), font=30, align="left")
        toggle = body.child(caption + "Toggle", pos=(190, y), size=(120, TOUCH))
        image(toggle, "Off", "switch_off", (0, 0), (120, 64))
        on = image(toggle, "On", "switch_on", (0, 0), (120, 64))
        toggle.add("Toggle", isOn=True, checkmark=on, onValueChanged=[call(op, obj=toggle)])
        toggle.add("Accessible", name=caption)
        ui[key] = toggle
    build_save_transfer(canvas, body, ui)

    # The main screen's buttons, now that their windows exist.
    ui["BandButton"].components[1]["onClick"] = [show(band), call("GameManager.OpenBandGroupWindow")]
    ui["GearButton"].components[1]["onClick"] = [show(gear), call("GameManager.OpenInstrumentWindow")]
    ui["DecorButton"].components[1]["onClick"] = [call("GameManager.OpenDecorationWindow")]
    ui["VenueButton"].components[1]["onClick"] = [show(venues), call("Location.OpenList"), WINDOW_OPENED,
                                                  call("GameManager.ButtonSoundPlay")]
    info_button.components[1]["onClick"] = [show(info), call("GameManager.OpenInfoWindow")]
    rank_button.components[1]["onClick"] = [show(rank), call("GameManager.OpenRankWindow")]
    settings.components[1]["onClick"] = [show(settings_window), WINDOW_OPENED, call("GameManager.ButtonSoundPlay")]

    # --- congratulation windows ---------------------------------------------------------
    congrats, body, size = window(canvas, "BandCongrats", "panel_popup", "Congratulations!")
    label(body, "Text", "Your band just got better!", (0, -262), (540, 40), font=26)
    ui["band_big"] = image(body, "Picture", "member_vocalist_big_1", (0, -10), (400, 400))
    text_button(body, "Confirm", "btn_confirm", (0, 285), (320, 92), "Rock on!",
                [call("ShopModels.InstantiatenewModel"), hide(congrats)])
    ui["band_congrats"] = congrats

    congrats, body, size = window(canvas, "GearCongrats", "panel_popup", "New Sound!")
    label(body, "Text", "The crowd hears the difference.", (0, -262), (540, 40), font=26)
    ui["gear_big"] = image(body, "Picture", "inst_mic_big_2", (0, -10), (400, 400))
    text_button(body, "Confirm", "btn_confirm", (0, 285), (320, 92), "Rock on!",
                [call("ShopInstrument.InstantiatenewModel")])
    ui["gear_congrats"] = congrats

    # --- popups: sponsor, donation, quiz and its prize, welcome back -----------------------
    sponsor, body, size = window(canvas, "SponsorWindow", "panel_popup", "Sponsor Deal!")
    close_button(body, size, [hide(sponsor), WINDOW_CLOSED])
    image(body, "Logo", "icon_sponsor", (0, -170), (190, 190))
    label(body, "Text", SPONSOR_TEXT, (0, -10), (520, 100), font=28)
    image(body, "Coin", "coin", (-80, 100), (60, 60))
    label(body, "Reward", "+550", (50, 100), (180, 70), font=56, color=art.GOLD, align="left")
    text_button(body, "Collect", "btn_collect", (0, 275), (320, 92), "Collect",
                [call("GameManager.CollectSponserReward"), hide(sponsor)])
    ui["sponsor"] = sponsor

    donation, body, size = window(canvas, "DonationWindow", "panel_popup", "A Gift!")
    close_button(body, size, [hide(donation), WINDOW_CLOSED])
    ui["donor_portrait"] = image(body, "Portrait", DONORS[0][1], (0, -165), (210, 210))
    ui["donor_name"] = label(body, "Name", DONORS[0][0], (0, -20), (540, 50), font=36, color=art.GOLD)
    label(body, "Text", DONATION_TEXT, (0, 40), (520, 70), font=24)
    image(body, "Coin", "coin", (-80, 130), (60, 60))
    label(body, "Reward", "+450", (50, 130), (180, 70), font=56, color=art.GOLD, align="left")
    text_button(body, "Collect", "btn_collect", (0, 275), (320, 92), "Collect",
                [call("GameManager.CollectDonationReward"), hide(donation)])
    ui["donation"] = donation

    quiz, body, size = window(canvas, "QuizWindow", "panel_popup", "Fan Question!")
    close_button(body, size, [hide(quiz), WINDOW_CLOSED])
    ui["quiz_portrait"] = image(body, "Portrait", ASKING_FANS[0][1], (-190, -205), (150, 150))
    ui["quiz_name"] = label(body, "Name", ASKING_FANS[0][0], (72, -228), (360, 44), font=36, color=art.GOLD,
                            align="left")
    label(body, "Asks", "has a question for the band:", (72, -184), (360, 32), font=SMALL_TEXT, color=art.LILAC_TEXT,
          align="left")
    ui["quiz_question"] = label(body, "Question", QUIZ[0][0], (0, -75), (540, 110), font=28)
    ui["quiz_answers"] = []
    for i in range(3):
        b = button(body, "Answer%d" % (i + 1), "btn_answer", (0, 50 + 100 * i), (540, TOUCH),
                   [call("GameManager.CheckAnswer", i + 1)])
        ui["quiz_answers"].append(label(b, "Text", QUIZ[0][1][i], (0, -3), (500, 56), font=26, color=art.WHITE))
    ui["quiz"] = quiz

    prize, body, size = window(canvas, "PrizeWindow", "panel_popup", "Right Answer!")
    image(body, "Trophy", "icon_rank", (0, -150), (200, 200))
    label(body, "Text", "The fans cheer: this band knows its music.", (0, 0), (520, 70), font=26)
    image(body, "Coin", "coin", (-80, 110), (60, 60))
    label(body, "Reward", "+500", (50, 110), (180, 70), font=56, color=art.GOLD, align="left")
    text_button(body, "Collect", "btn_collect", (0, 275), (320, 92), "Collect",
                [call("GameManager.CollectAnswerReward")])
    ui["prize"] = prize

    welcome, body, size = window(canvas, "WelcomeBackWindow", "panel_popup", "Welcome Back!")
    image(body, "Picture", "member_vocalist_big_1", (0, -160), (230, 230))
    label(body, "Text", WELCOME_TEXT, (0, 10), (520, 80), font=26)
    image(body, "Coin", "coin", (-100, 115), (64, 64))
    ui["welcome_amount"] = label(body, "Reward", "+500", (50, 115), (220, 76), font=60, color=art.GOLD, align="left",
                                 fit=True)
    text_button(body, "Collect", "btn_collect", (0, 275), (320, 92), "Collect",
                [call("GameManager.CollectWellcomeBackReward"), hide(welcome)])
    ui["welcome"] = welcome

    naming, body, size = window(canvas, "BandNamePanel", "panel_popup", "Name Your Band")
    image(body, "Picture", "member_vocalist_big_1", (0, -185), (190, 190))
    label(body, "Text", "Every legend starts in a garage. What will the crowd chant?", (0, -25), (520, 80), font=26)
    field = body.child("NameField", pos=(0, 85), size=art.PANEL_SIZES["field"])
    field.add("Image", sprite="field", raycastTarget=True)
    field.add("Label", text="DORE STAR", fontSize=36, color=art.INK, align="center", shrinkToFit=True)
    field.add("TextInput", maxLength=20)
    field.add("Accessible", name="Band name")
    label(body, "Hint", "Tap the name to change it", (0, 150), (520, 32), font=SMALL_TEXT, color=art.LILAC_TEXT)
    text_button(body, "Confirm", "btn_confirm", (0, 280), (320, 92), "Let's rock!",
                [call("GameManager.SetBandName", obj=field), hide(naming)])
    ui["naming"], ui["name_field"] = naming, field

    # Burst of coins over everything while a reward is paid; hides itself.
    burst = canvas.child("BundleCoins", pos=ui_pos(360, 560), size=(46, 46), active=False)
    burst.add("Accessible", announce="Reward collected")
    burst.add("ParticleEffect", sprite="fx_coin", count=28, duration=1.4, spread=300.0, hideWhenDone=True)
    ui["bundle"] = burst
    return ui


def build_managers(scene, world, templates, ui):
    managers = scene.top("Managers")
    audio = managers.child("Audio")

    # Clips the game synthesises; `length` is the clip's own (how long a
    # one-shot counts as playing when no mixer is heard).
    def source(name, clip, loop, volume, length):
        node = audio.child(name)
        node.add("AudioSource", clip=clip, loop=loop, volume=volume, length=length)
        return node

    sources = dict(
        MusicVocalist=source("Vocals", "band_vocals", True, 0.9, 4.0),
        MusicDrammer=source("Drums", "band_drums", True, 0.9, 4.0),
        MusicGuaitar=source("Guitar", "band_guitar", True, 0.85, 4.0),
        MusicBaseGuaitar=source("Bass", "band_bass", True, 0.9, 4.0),
        Counter=source("Counter", "coins_counter", True, 0.7, 0.5),
        Button=source("Click", "click", False, 0.8, 0.06),
        InstrumentItem=source("ItemJingle", "jingle_item", False, 0.8, 0.56),
        BandMember=source("MemberJingle", "jingle_member", False, 0.8, 1.14),
    )

    dots = {n: ui[n].children[2] for n in ("BandButton", "GearButton", "DecorButton")}

    question = dict(
        panelQuestion=ui["quiz"], panelAnswer=ui["prize"], textName=ui["quiz_name"], textQuestion=ui["quiz_question"],
        textAnswer=ui["quiz_answers"], imagePeople=ui["quiz_portrait"], iconPeople=[p for _, p in ASKING_FANS],
        strNames=[n for n, _ in ASKING_FANS], strQuestion=[q for q, _, _ in QUIZ],
        strAnswer1=[a[0] for _, a, _ in QUIZ], strAnswer2=[a[1] for _, a, _ in QUIZ],
        strAnswer3=[a[2] for _, a, _ in QUIZ], CorrenctAns=[c for _, _, c in QUIZ])

    managers.add(
        "GameManager", coinsManager=managers, audioManager=managers, BundleCoinsEffect=ui["bundle"],
        toggleSound=ui["toggle_sound"], toggleMusic=ui["toggle_music"], toggleVibration=ui["toggle_vibration"],
        textRank=ui["rank"], textRankBarMin=ui["rank_bar_min"], textRankBarMax=ui["rank_bar_max"],
        textRankNumberMin=ui["rank_num_min"], textRankNumberMax=ui["rank_num_max"], RankBar=ui["rank_bar"],
        panalSponser=ui["sponsor"], panalWellcomeback=ui["welcome"], textWellcomeBackReward=ui["welcome_amount"],
        panalPopupRing=ui["ring"], ringPopupBar=ui["ring_fill"], iconRingPopupBar=ui["ring_icon"],
        panelBandGroup=ui["naming"], textBandGroupName=ui["band_name"],
        stringpopup=POPUP_SEQUENCE, spritRingPop=[POPUP_ICONS[k] for k in POPUP_SEQUENCE],
        info=dict(textTotalCoins=ui["info_coins"], textTotalFans=ui["info_fans"],
                  textTotalSponser=ui["info_sponsors"], textTicketPrice=ui["info_ticket"]),
        question=question,
        gameplay=dict(buttonLevelUp=ui["level_up"], panelLevelBar=ui["level_bar"], imageLevelBar=ui["level_fill"],
                      textLevelNumber=ui["level"]),
        donation=dict(panelDonation=ui["donation"], imageDonationIcon=ui["donor_portrait"],
                      sprtDonationIcon=[p for _, p in DONORS], textname=ui["donor_name"],
                      strName=[n for n, _ in DONORS]),
        shop=dict(shopBandModels=managers, shopInstrument=managers, shopDecoration1=managers,
                  shopDecoration2=managers, PanelShopScene1=ui["decor_shop1"], PanelShopScene2=ui["decor_shop2"]))

    managers.add(
        "CoinsManager", delayActiveCoins=TAP_DELAY, textTotalCoins=ui["coins"], textTotalFans=ui["fans"],
        CoinsList=ui["pops"], CoinsStartingPosition=ui["coins_start"], notificationBandGroup=dots["BandButton"],
        notificationInstrument=dots["GearButton"], notificationSceneProbs=dots["DecorButton"],
        objShopModels=managers, objShopInstrument=managers, objShopDecoration1=managers,
        objShopDecoration2=managers, objFansControll=managers)

    managers.add(
        "FansControll", fans=templates["fans"], fansFinalPosition=world["fan_finals"],
        fansStartingPosition=world["fan_starts"], StagePosition=world["stage_point"], coinsmanager=managers,
        spriteRendererBubble=[None] * len(templates["fans"]),
        spriteBubble=["bubble_heart", "bubble_note", "bubble_star", "bubble_clap", "bubble_bolt", "bubble_smile"])

    managers.add("AudioManager", **sources)

    instruments = []
    for key, name, description, price in INSTRUMENTS:
        instruments.append(dict(
            Logo=["inst_%s_%d" % (key, level) for level in range(1, 7)],
            bigLogo=["inst_%s_big_%d" % (key, level) for level in range(1, 7)],
            name=name, discription=description, DependOn=MEMBERS[len(instruments)][1], StartingPrice=price,
            IsLockAtLevelNumber=0))
    managers.add(
        "ShopInstrument", ListItem=ui["gear_rows"], windowCongratulation=ui["gear_congrats"],
        logoCogratulationModel=ui["gear_big"], panelInstrument=ui["gear_shop"], indicatorInstrument=dots["GearButton"],
        NormalSprite="btn_buy", DisableSprite="btn_disabled", modelInfo=instruments)

    members = []
    for m, (key, name, description, price, lock) in enumerate(MEMBERS):
        members.append(dict(
            Logo=["member_%s_%d" % (key, level) for level in range(1, 7)],
            bigLogo=["member_%s_big_%d" % (key, level) for level in range(1, 7)],
            name=name, discription=description, model3DBand=templates["figures"][m],
            model3DPosition=world["member_spots"][m], StartingPrice=price, IsLockAtLevelNumber=lock))
    managers.add(
        "ShopModels", listItem=ui["band_rows"], windowCongratulation=ui["band_congrats"],
        logoCogratulationModel=ui["band_big"], panelBandGroup=ui["band_shop"], IndicatorBandGroup=dots["BandButton"],
        NormalSprite="btn_buy", DisableSprite="btn_disabled", objShopInstrument=managers, modelInfo=members)

    # The second venue's shop starts first, so the first venue's start-up
    # (the usual current venue) decides the shared dot.
    for shop, decorations, n in (("ShopDecorationScene2", DECORATIONS_2, 2), ("ShopDecorationScene1", DECORATIONS_1, 1)):
        items = []
        for picture, name, description, price in decorations:
            items.append(dict(Logo=picture.replace("prop_", "icon_prop_"), name=name, discription=description,
                              DecorationProb=world["props"][picture], PriceModels=price))
        managers.add(shop, ListItem=ui["decor_rows%d" % n], windowCongratulation=None,
                     indicatorDecoration=dots["DecorButton"], NormalSprite="btn_buy", DisableSprite="btn_disabled",
                     modelInfo=items)

    rows = []
    for v, row in enumerate(ui["venue_rows"]):
        rows.append(dict(activeButton=row["active"], goButton=row["go"], unlockButton=row["lock"],
                         Environment=world["environments"][v], textUnlock=row["text"], unlockAtLevel=VENUES[v][3]))
    managers.add("Location", listScene=rows)

    managers.add("SaveTransfer", textNote=ui["save_note"], panelImport=ui["import_window"],
                 textImport=ui["import_text"], buttonConfirm=ui["import_confirm"], **SAVE_TEXTS)


def check_names():
    names = [m[1] for m in MEMBERS] + [i[1] for i in INSTRUMENTS] + [d[1] for d in DECORATIONS_1 + DECORATIONS_2]
    if len(set(names)) != len(names):
        raise SystemExit("shop item names must differ: they prefix the saved keys")


def main():
    out_dir = art.assets_folder("the default scene, scene.json,")
    check_names()
    scene = Scene()
    world = build_world(scene)
    templates = build_templates(scene)
    ui = build_ui(scene, world)
    build_managers(scene, world, templates, ui)
    text = json.dumps(scene.json(), indent=1, ensure_ascii=False) + "\n"
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, "scene.json")
    with open(path, "w") as out:
        out.write(text)
    print("%s: %d lines" % (os.path.relpath(path), text.count("\n")), file=sys.stderr)


if __name__ == "__main__":
    main()
