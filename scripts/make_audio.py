#!/usr/bin/env python3
"""Synthesises Encore's sounds as 16-bit mono WAV files in assets/audio/.

Run by developers after changing a sound: `scripts/make_audio.py`. Everything
is made from simple oscillators, plucked strings and filtered noise with
fixed seeds, so the files come out the same on every run.

The four band tracks (vocals, guitar, bass, drums) are loops of exactly the
same length and tempo: two bars of 4/4 at 120 beats a minute over the chords
Am F C G, so any of them can join the others at any moment.
"""

import math
import os
import random
import struct
import sys
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "audio")

RATE = 22050
BPM = 120
BEAT = 60.0 / BPM
BARS = 2
LOOP_SECONDS = BARS * 4 * BEAT
LOOP = int(round(LOOP_SECONDS * RATE))

# Chords, one every two beats: root and triad as MIDI note numbers.
CHORDS = [
    (45, [57, 60, 64]),  # A minor
    (41, [53, 57, 60]),  # F major
    (48, [55, 60, 64]),  # C major
    (43, [55, 59, 62]),  # G major
]


def freq(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


class Track:
    """A buffer of float samples; a loop wraps notes that run past its end."""

    def __init__(self, length, loop):
        self.data = [0.0] * length
        self.loop = loop

    def add(self, start, samples, gain=1.0):
        n = len(self.data)
        for i, s in enumerate(samples):
            j = start + i
            if j >= n:
                if not self.loop:
                    break
                j %= n
            self.data[j] += s * gain

    def normalise(self, peak):
        top = max(1e-9, max(abs(s) for s in self.data))
        k = peak / top
        self.data = [s * k for s in self.data]

    def write(self, name):
        path = os.path.join(OUT, name)
        frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in self.data)
        with wave.open(path, "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(frames)
        print("%s: %.2f s" % (os.path.relpath(path, ROOT), len(self.data) / float(RATE)), file=sys.stderr)


def at(beat):
    return int(round(beat * BEAT * RATE))


def envelope(n, attack, decay, sustain=0.0, release=None):
    """Attack and exponential decay towards `sustain`, then a linear release
    over the last `release` samples."""
    a = max(1, int(attack * RATE))
    out = []
    for i in range(n):
        if i < a:
            e = i / float(a)
        else:
            t = (i - a) / float(RATE)
            e = sustain + (1 - sustain) * math.exp(-t / decay)
        out.append(e)
    r = int((release or 0.02) * RATE)
    for i in range(max(0, n - r), n):
        out[i] *= (n - i) / float(r)
    return out


def lowpass(samples, k):
    out = []
    y = 0.0
    for s in samples:
        y += k * (s - y)
        out.append(y)
    return out


def pluck(f, seconds, rng, brightness=0.5):
    """Karplus-Strong plucked string."""
    n = int(seconds * RATE)
    period = max(2, int(RATE / f))
    ring = [rng.uniform(-1, 1) for _ in range(period)]
    ring = lowpass(ring, brightness)
    out = []
    idx = 0
    for _ in range(n):
        s = ring[idx]
        nxt = ring[(idx + 1) % period]
        ring[idx] = 0.996 * 0.5 * (s + nxt)
        out.append(s)
        idx = (idx + 1) % period
    env = envelope(n, 0.002, 1.0, 1.0, 0.03)
    return [s * e for s, e in zip(out, env)]


def tone(f, seconds, shape="sine", vibrato=0.0):
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / float(RATE)
        ff = f * (1 + vibrato * math.sin(2 * math.pi * 5.5 * t) * min(1.0, t * 3))
        phase += ff / RATE
        p = phase % 1.0
        if shape == "sine":
            s = math.sin(2 * math.pi * p)
        elif shape == "triangle":
            s = 4 * abs(p - 0.5) - 1
        elif shape == "square":
            s = 1.0 if p < 0.5 else -1.0
        elif shape == "voice":
            # a round vowel: the fundamental with soft second and third partials
            s = (math.sin(2 * math.pi * p) + 0.45 * math.sin(4 * math.pi * p) + 0.2 * math.sin(6 * math.pi * p)) / 1.65
        else:
            raise ValueError(shape)
        out.append(s)
    return out


def noise(seconds, rng):
    return [rng.uniform(-1, 1) for _ in range(int(seconds * RATE))]


def highpass(samples, k):
    low = lowpass(samples, k)
    return [s - l for s, l in zip(samples, low)]


def shaped(samples, env):
    return [s * e for s, e in zip(samples, env)]


# --- the band tracks -------------------------------------------------------------

def vocals():
    t = Track(LOOP, loop=True)
    # (beat, length in beats, MIDI note): a hook that sits on the chords
    melody = [
        (0.0, 0.5, 69), (0.5, 0.5, 72), (1.0, 1.0, 76), (2.0, 0.5, 74), (2.5, 0.5, 72), (3.0, 1.0, 69),
        (4.0, 0.5, 67), (4.5, 0.5, 69), (5.0, 1.0, 72), (6.0, 0.75, 71), (6.75, 0.25, 72), (7.0, 0.75, 74),
    ]
    for beat, length, midi in melody:
        seconds = length * BEAT * 0.95
        s = tone(freq(midi), seconds, "voice", vibrato=0.006)
        s = shaped(s, envelope(len(s), 0.03, 0.6, 0.7, 0.06))
        t.add(at(beat), s)
        # a quiet echo an eighth later
        t.add(at(beat + 0.75), s, 0.18)
    t.normalise(0.26)
    return t


def guitar():
    t = Track(LOOP, loop=True)
    rng = random.Random(7)
    # strums on the eighths: down, rest, down, up, rest, up, down, up
    pattern = [(0.0, 1.0), (1.0, 0.8), (1.5, 0.6), (2.5, 0.6), (3.0, 0.8), (3.5, 0.6)]
    for c, (_, triad) in enumerate(CHORDS * (BARS // 2)):
        for offset, gain in pattern:
            beat = c * 2 + offset / 2.0 * 1.0
            for k, midi in enumerate(triad + [triad[0] + 12]):
                s = pluck(freq(midi), 0.5, rng, brightness=0.6)
                t.add(at(beat) + k * int(0.008 * RATE), s, gain * 0.5)
    t.normalise(0.22)
    return t


def bass():
    t = Track(LOOP, loop=True)
    for c, (root, _) in enumerate(CHORDS * (BARS // 2)):
        for step, (off, interval) in enumerate([(0.0, 0), (0.5, 0), (1.0, 12), (1.5, 7)]):
            s = tone(freq(root + interval), 0.45 * BEAT * 2 * 0.5, "triangle")
            s = [a * 0.7 + 0.3 * math.sin(2 * math.pi * freq(root + interval) * i / RATE) for i, a in enumerate(s)]
            s = shaped(lowpass(s, 0.25), envelope(len(s), 0.005, 0.25, 0.4, 0.03))
            t.add(at(c * 2 + off), s, 1.0 if step == 0 else 0.8)
    t.normalise(0.28)
    return t


def kick():
    n = int(0.28 * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        tt = i / float(RATE)
        f = 50 + 90 * math.exp(-tt * 30)
        phase += f / RATE
        out.append(math.sin(2 * math.pi * phase) * math.exp(-tt * 12))
    return out


def snare(rng):
    n = int(0.2 * RATE)
    body = tone(190, 0.2, "sine")
    hiss = highpass(noise(0.2, rng), 0.2)
    return [(0.5 * b * math.exp(-i / (0.04 * RATE)) + 0.8 * h * math.exp(-i / (0.06 * RATE)))
            for i, (b, h) in enumerate(zip(body, hiss))][:n]


def hat(rng, open_hat=False):
    seconds = 0.18 if open_hat else 0.05
    h = highpass(noise(seconds, rng), 0.6)
    return [s * math.exp(-i / ((0.05 if open_hat else 0.012) * RATE)) for i, s in enumerate(h)]


def drums():
    t = Track(LOOP, loop=True)
    rng = random.Random(11)
    for bar in range(BARS):
        b = bar * 4
        for beat in (0, 1.5, 2.0 if bar == 1 else 2.5):
            t.add(at(b + beat), kick(), 1.0)
        for beat in (1, 3):
            t.add(at(b + beat), snare(rng), 0.7)
        for e in range(8):
            t.add(at(b + e * 0.5), hat(rng, open_hat=(e == 7 and bar == 1)), 0.35 if e % 2 else 0.5)
    t.normalise(0.3)
    return t


# --- sound effects -------------------------------------------------------------------

def click():
    t = Track(int(0.06 * RATE), loop=False)
    s = tone(1700, 0.06, "sine")
    t.add(0, shaped(s, envelope(len(s), 0.001, 0.012)))
    rng = random.Random(3)
    t.add(0, shaped(highpass(noise(0.02, rng), 0.5), envelope(int(0.02 * RATE), 0.0005, 0.004)), 0.4)
    t.normalise(0.6)
    return t


def coin_ting(f):
    s1 = tone(f, 0.12, "square")
    s2 = tone(f * 1.5, 0.12, "sine")
    s = [0.35 * a + 0.65 * b for a, b in zip(s1, s2)]
    return shaped(lowpass(s, 0.5), envelope(len(s), 0.001, 0.04))


def counter():
    """Quick coin tings; loops for as long as a reward counts up."""
    length = int(0.5 * RATE)
    t = Track(length, loop=True)
    for i in range(4):
        t.add(i * length // 4, coin_ting(freq(88 if i % 2 == 0 else 91)))
    t.normalise(0.45)
    return t


def jingle(notes, step, tail):
    length = int((len(notes) * step + tail) * RATE)
    t = Track(length, loop=False)
    for i, midi in enumerate(notes):
        last = i == len(notes) - 1
        seconds = tail if last else step * 2
        s1 = tone(freq(midi), seconds, "square")
        s2 = tone(freq(midi + 12), seconds, "sine")
        s = [0.4 * a + 0.6 * b for a, b in zip(s1, s2)]
        s = shaped(lowpass(s, 0.35), envelope(len(s), 0.004, 0.5 if last else 0.12, 0.0, 0.05))
        t.add(int(i * step * RATE), s)
    t.normalise(0.5)
    return t


def main():
    os.makedirs(OUT, exist_ok=True)
    vocals().write("band_vocals.wav")
    guitar().write("band_guitar.wav")
    bass().write("band_bass.wav")
    drums().write("band_drums.wav")
    click().write("click.wav")
    counter().write("coins_counter.wav")
    jingle([60, 64, 67, 72, 76, 79], 0.09, 0.6).write("jingle_member.wav")
    jingle([79, 84, 88], 0.07, 0.35).write("jingle_item.wav")


if __name__ == "__main__":
    main()
