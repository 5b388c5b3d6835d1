#!/usr/bin/env python3
"""Draws the 16 fireworks pictures of the screensaver, yh00.jpg to yh15.jpg, and a contact sheet.

Each picture is lit additively on black at four times its size: soft glows, sparks (a glow with a
hot core), trails of sparks along straight or curved paths. The light is then tone-mapped so that
dense places turn white-hot, boxed down to the final size and written as a colour JPEG by
ImageMagick. Every picture has its own fixed seed and the files carry no metadata, so a rerun
gives the same bytes.

Needs python3 and ImageMagick 6 (convert, montage).  Run:  resources/art/fireworks/draw_fireworks.py
"""

import math
import os
import random
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # drawn this many times larger, then boxed down


class Canvas:
    """Additive light in linear floats, one list per channel; coordinates in final pixels."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.W, self.H = w * SS, h * SS
        self.px = [[0.0, 0.0, 0.0] for _ in range(self.W * self.H)]

    def glow(self, x, y, radius, color, amount=1.0):
        """A gaussian blob of light; `radius` is its sigma in final pixels."""
        s = max(radius * SS, 0.35)
        cx, cy = x * SS, y * SS
        reach = 3 * s
        x0, x1 = max(0, int(cx - reach)), min(self.W - 1, int(cx + reach) + 1)
        y0, y1 = max(0, int(cy - reach)), min(self.H - 1, int(cy + reach) + 1)
        k = 1.0 / (2 * s * s)
        r, g, b = (c * amount for c in color)
        for py in range(y0, y1 + 1):
            dy2 = (py + 0.5 - cy) ** 2
            row = py * self.W
            for px in range(x0, x1 + 1):
                f = math.exp(-((px + 0.5 - cx) ** 2 + dy2) * k)
                if f < 0.004:
                    continue
                p = self.px[row + px]
                p[0] += r * f
                p[1] += g * f
                p[2] += b * f

    def spark(self, x, y, size, color, amount=1.0):
        """A point of light: a small halo in its colour around a hot, paler core."""
        self.glow(x, y, size * 1.6, color, 0.35 * amount)
        core = tuple(0.55 * c + 0.45 for c in color)
        self.glow(x, y, size * 0.55, core, 1.6 * amount)

    def trail(self, points, color, width=0.35, head=1.0, tail=0.08, sparkle=None, rng=None):
        """Light along a path, fading from `tail` at its start to `head` at its end."""
        n = len(points)
        for i, (x, y) in enumerate(points):
            t = i / max(n - 1, 1)
            a = tail + (head - tail) * t * t
            if sparkle and rng and rng.random() < sparkle:
                a *= 2.2
            self.glow(x, y, width, color, a * 0.55)

    def tone(self, exposure=1.0):
        """Light to 8-bit RGB: 1 - exp(-light), so overlaps saturate towards white, not clip."""
        out = bytearray()
        for r, g, b in self.px:
            # A little of each channel's surplus spills into the others: hot spots go white.
            spill = max(0.0, max(r, g, b) - 1.4) * 0.25
            for c in (r, g, b):
                v = 1.0 - math.exp(-(c + spill) * exposure)
                out.append(min(255, int(v * 255 + 0.5)))
        return bytes(out)


def ray_points(cx, cy, angle, r0, r1, step=0.25, droop=0.0, curl=0.0):
    """Points from radius r0 to r1 along a direction; droop bends it down, curl turns it."""
    pts = []
    n = max(2, int((r1 - r0) / step))
    for i in range(n + 1):
        t = i / n
        r = r0 + (r1 - r0) * t
        a = angle + curl * t
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a) + droop * t * t))
    return pts


def burst(cv, rng, cx, cy, radius, color, rays=36, jitter=0.15, length=(0.75, 1.0), width=0.32,
          head_size=0.6, amount=1.0, droop=0.0, inner=0.0, colors=None, curl=0.0):
    """A round burst: sparks flung out from a centre, each leaving a trail behind it."""
    for i in range(rays):
        a = 2 * math.pi * (i + rng.uniform(-jitter, jitter) * rays / 6) / rays
        r1 = radius * rng.uniform(*length)
        c = colors[i % len(colors)] if colors else color
        pts = ray_points(cx, cy, a, inner * radius, r1, droop=droop * r1 / radius, curl=curl * rng.uniform(0.7, 1.3))
        cv.trail(pts, c, width=width, head=amount, tail=0.05 * amount)
        hx, hy = pts[-1]
        cv.spark(hx, hy, head_size * rng.uniform(0.8, 1.2), c, amount)


def scatter(cv, rng, cx, cy, spread, count, colors, size=(0.35, 0.7), amount=(0.5, 1.0)):
    """Loose sparks around a place, denser towards it."""
    for _ in range(count):
        x = cx + rng.gauss(0, spread)
        y = cy + rng.gauss(0, spread)
        cv.spark(x, y, rng.uniform(*size), rng.choice(colors), rng.uniform(*amount))


def cloud(cv, rng, cx, cy, sx, sy, count, colors, radius=(1.5, 4.0), amount=0.25):
    """A soft luminous cloud built of overlapping glows."""
    for _ in range(count):
        cv.glow(cx + rng.gauss(0, sx), cy + rng.gauss(0, sy), rng.uniform(*radius), rng.choice(colors), amount)


def arc(cx, cy, r, a0, a1, step=0.25):
    n = max(2, int(abs(a1 - a0) * r / step))
    return [(cx + r * math.cos(a0 + (a1 - a0) * i / n), cy + r * math.sin(a0 + (a1 - a0) * i / n))
            for i in range(n + 1)]


# ------------------------------------------------------------------------------ colours ---
# Linear light per channel, roughly 0..1.5.
MAGENTA = (1.3, 0.15, 1.1)
WHITE = (1.0, 1.0, 1.0)
CREAM = (1.2, 1.05, 0.75)
GOLD = (1.3, 0.75, 0.12)
BLUE_WHITE = (0.7, 0.85, 1.4)
RED = (1.4, 0.12, 0.06)
PINK = (1.3, 0.45, 0.75)
ORANGE = (1.4, 0.5, 0.06)
ORANGE_RED = (1.4, 0.28, 0.05)
PALE_BLUE = (0.75, 0.9, 1.3)
GREY_BLUE = (0.45, 0.55, 0.75)
VIOLET = (0.75, 0.3, 1.3)
BLUE = (0.2, 0.4, 1.5)
CYAN = (0.15, 1.1, 1.3)
GREEN = (0.25, 1.3, 0.3)
YELLOW = (1.4, 1.0, 0.12)
DARK_BLUE = (0.02, 0.05, 0.35)


# ----------------------------------------------------------------------------- pictures ---
def yh00(cv, rng):  # two small magenta bursts with scattered white sparks
    burst(cv, rng, 20, 21, 13, MAGENTA, rays=28, jitter=0.3, length=(0.6, 1.0))
    burst(cv, rng, 41, 36, 11, MAGENTA, rays=24, jitter=0.3, length=(0.6, 1.0))
    cv.glow(20, 21, 3, MAGENTA, 0.5)
    cv.glow(41, 36, 2.5, MAGENTA, 0.5)
    for _ in range(26):
        cv.spark(rng.uniform(3, 56), rng.uniform(3, 53), rng.uniform(0.3, 0.55), WHITE, rng.uniform(0.4, 0.9))


def yh01(cv, rng):  # dense cream-white burst with gold rays
    cx, cy = 29.5, 25.5
    burst(cv, rng, cx, cy, 23, GOLD, rays=30, jitter=0.1, length=(0.8, 1.0), width=0.3, head_size=0.5)
    burst(cv, rng, cx, cy, 15, CREAM, rays=70, jitter=0.5, length=(0.5, 1.0), width=0.35, head_size=0.55)
    scatter(cv, rng, cx, cy, 6, 40, [CREAM, WHITE], amount=(0.4, 0.8))
    cv.glow(cx, cy, 5, CREAM, 0.9)


def yh02(cv, rng):  # blue-white starburst with a small red centre
    cx, cy = 27, 26
    burst(cv, rng, cx, cy, 23, BLUE_WHITE, rays=44, jitter=0.05, length=(0.7, 1.0), width=0.28,
          head_size=0.45, inner=0.18)
    cv.glow(cx, cy, 6, BLUE_WHITE, 0.25)
    cv.glow(cx, cy, 2.2, RED, 2.2)
    cv.glow(cx, cy, 0.8, (1.4, 0.5, 0.3), 1.2)


def yh03(cv, rng):  # sparse white and pink sparks
    cx, cy = 27.5, 25
    for _ in range(34):
        a = rng.uniform(0, 2 * math.pi)
        r = rng.uniform(6, 22)
        x, y = cx + r * math.cos(a), cy + r * math.sin(a) * 0.9
        c = rng.choice([WHITE, PINK, PINK])
        cv.trail(ray_points(cx, cy, a, r * 0.8, r), c, width=0.3, head=0.8, tail=0.05)
        cv.spark(x, y, rng.uniform(0.4, 0.65), c, rng.uniform(0.8, 1.3))
    cv.glow(cx, cy, 4, PINK, 0.15)


def yh04(cv, rng):  # irregular orange-red burst
    cx, cy = 26, 27
    burst(cv, rng, cx, cy, 24, ORANGE_RED, rays=34, jitter=0.9, length=(0.3, 1.0), width=0.4, head_size=0.6)
    burst(cv, rng, cx + 3, cy - 2, 12, ORANGE, rays=18, jitter=0.9, length=(0.4, 1.0), width=0.4)
    cloud(cv, rng, cx, cy, 5, 4, 10, [ORANGE_RED, ORANGE], radius=(1.5, 3.0), amount=0.3)


def yh05(cv, rng):  # circular burst: pale blue-white centre, ring of orange sparks
    cx, cy = 30, 26
    for i in range(42):
        a = 2 * math.pi * i / 42 + rng.uniform(-0.03, 0.03)
        r = 19 * rng.uniform(0.94, 1.04)
        cv.trail(ray_points(cx, cy, a, r - 5, r), ORANGE, width=0.32, head=1.0, tail=0.05)
        cv.spark(cx + r * math.cos(a), cy + r * math.sin(a), 0.6, ORANGE, 1.0)
    burst(cv, rng, cx, cy, 8, PALE_BLUE, rays=30, jitter=0.4, length=(0.5, 1.0), width=0.35, head_size=0.45,
          amount=0.8)
    cv.glow(cx, cy, 3.5, PALE_BLUE, 1.0)


def yh06(cv, rng):  # two faint grey-blue bursts
    burst(cv, rng, 19, 20, 14, GREY_BLUE, rays=30, jitter=0.3, length=(0.6, 1.0), width=0.35, head_size=0.5,
          amount=0.5)
    burst(cv, rng, 38, 35, 13, GREY_BLUE, rays=28, jitter=0.3, length=(0.6, 1.0), width=0.35, head_size=0.5,
          amount=0.45)
    cv.glow(19, 20, 4, GREY_BLUE, 0.2)
    cv.glow(38, 35, 4, GREY_BLUE, 0.2)


def yh07(cv, rng):  # glowing pink and white cloud, blue-white sparks at its upper left
    cx, cy = 30, 29
    cloud(cv, rng, cx, cy, 8, 6, 40, [PINK, PINK, (1.2, 0.9, 1.0)], radius=(2.0, 4.5), amount=0.22)
    cv.glow(cx, cy, 5, WHITE, 0.6)
    scatter(cv, rng, cx, cy, 6, 30, [PINK, WHITE], size=(0.3, 0.5), amount=(0.3, 0.7))
    for _ in range(14):
        a = rng.uniform(math.pi * 1.05, math.pi * 1.45)
        r = rng.uniform(10, 20)
        sx, sy = cx + r * math.cos(a), cy + r * math.sin(a)
        cv.trail(ray_points(cx, cy, a, r - 3, r), BLUE_WHITE, width=0.3, head=0.8, tail=0.05)
        cv.spark(sx, sy, rng.uniform(0.4, 0.6), BLUE_WHITE, 1.0)


def yh08(cv, rng):  # white streaks radiating from a faint violet centre
    cx, cy = 29, 24.5
    for i in range(26):
        a = 2 * math.pi * i / 26 + rng.uniform(-0.1, 0.1)
        r0, r1 = rng.uniform(3, 6), rng.uniform(16, 26)
        cv.trail(ray_points(cx, cy, a, r0, r1), WHITE, width=0.3, head=0.9, tail=0.25)
    cv.glow(cx, cy, 4, VIOLET, 0.35)
    cv.glow(cx, cy, 1.5, VIOLET, 0.3)


def yh09(cv, rng):  # curled blue and cyan streaks
    cx, cy = 28.5, 24.5
    for i in range(14):
        a = 2 * math.pi * i / 14 + rng.uniform(-0.1, 0.1)
        c = BLUE if i % 2 else CYAN
        pts = ray_points(cx, cy, a, 2, rng.uniform(15, 21), curl=rng.uniform(1.2, 1.8))
        cv.trail(pts, c, width=0.4, head=1.0, tail=0.15)
        cv.spark(*pts[-1], 0.5, c, 0.9)
    cv.glow(cx, cy, 3, CYAN, 0.3)


def yh10(cv, rng):  # falling streams in red, green, yellow and magenta
    cx, cy = 27.5, 10
    colors = [RED, GREEN, YELLOW, MAGENTA]
    for i in range(24):
        a = math.pi * (1.05 + 0.9 * i / 23) + rng.uniform(-0.05, 0.05)  # an upward fan
        speed = rng.uniform(9, 14)
        c = colors[i % 4]
        pts = []
        for k in range(60):
            t = k / 59
            pts.append((cx + speed * 1.4 * t * math.cos(a), cy + speed * t * math.sin(a) + 34 * t * t))
        cv.trail(pts, c, width=0.35, head=0.9, tail=0.08, sparkle=0.15, rng=rng)
        cv.spark(*pts[-1], 0.45, c, 0.8)
    cv.glow(cx, cy, 2.0, YELLOW, 0.25)


def yh11(cv, rng):  # glittering pink and white cloud
    cx, cy = 28, 25
    cloud(cv, rng, cx, cy, 6, 5, 25, [PINK], radius=(3.0, 5.0), amount=0.12)
    for _ in range(150):
        x, y = cx + rng.gauss(0, 8), cy + rng.gauss(0, 6.5)
        cv.spark(x, y, rng.uniform(0.22, 0.4), rng.choice([PINK, PINK, WHITE]), rng.uniform(0.4, 1.1))


def yh12(cv, rng):  # peony of orange, yellow and violet arcs under two cyan crescents
    cx, cy = 26, 33
    # Petals: short arcs at many radii, the outer ones orange, then yellow, violet at the heart.
    for _ in range(90):
        band = rng.choice([0, 1, 1, 2, 2, 2])
        r = (5, 10.5, 16)[band] + rng.uniform(-1.5, 1.5)
        c = (VIOLET, YELLOW, ORANGE)[band]
        a = rng.uniform(0, 2 * math.pi)
        pts = arc(cx, cy, r, a, a + rng.uniform(0.25, 0.6) * rng.choice([-1, 1]))
        cv.trail(pts, c, width=0.38, head=0.9, tail=0.25)
        cv.spark(*pts[-1], 0.45, c, 0.7)
    cv.glow(cx, cy, 1.8, (1.2, 0.8, 1.3), 0.6)
    # Two thin crescents of sparks, unlike in size and slant.
    for mx, my, r, tilt in ((13, 11, 7, -0.55), (40, 7, 4.5, 0.5)):
        pts = arc(mx, my, r, math.pi * 1.15 + tilt, math.pi * 1.85 + tilt)
        cv.trail(pts, CYAN, width=0.35, head=0.5, tail=0.8)
        for x, y in pts[::6]:
            cv.spark(x + rng.uniform(-0.3, 0.3), y + rng.uniform(-0.3, 0.3), 0.35, CYAN, rng.uniform(0.4, 0.9))


def yh13(cv, rng):  # cyan starburst with long rays and a dark blue centre
    cx, cy = 30.5, 27
    for i in range(40):
        a = 2 * math.pi * i / 40 + rng.uniform(-0.04, 0.04)
        r1 = rng.uniform(22, 30) if i % 2 == 0 else rng.uniform(13, 19)
        pts = ray_points(cx, cy, a, 4.5, r1)
        cv.trail(pts, CYAN, width=0.3, head=1.0, tail=0.35)
        cv.spark(*pts[-1], 0.45, CYAN, 0.8)
    cv.glow(cx, cy, 3.5, DARK_BLUE, 2.5)


def yh14(cv, rng):  # yellow starburst with a dark centre
    cx, cy = 27, 26
    for i in range(36):
        a = 2 * math.pi * i / 36 + rng.uniform(-0.05, 0.05)
        pts = ray_points(cx, cy, a, 6, rng.uniform(17, 24))
        cv.trail(pts, YELLOW, width=0.32, head=1.0, tail=0.3)
        cv.spark(*pts[-1], 0.5, YELLOW, 0.9)


def yh15(cv, rng):  # ring of red, pink and violet rays around a red centre
    cx, cy = 26, 24.5
    colors = [RED, PINK, VIOLET]
    for i in range(36):
        a = 2 * math.pi * i / 36
        pts = ray_points(cx, cy, a, 8, rng.uniform(18, 21))
        c = colors[i % 3]
        cv.trail(pts, c, width=0.35, head=1.0, tail=0.35)
        cv.spark(*pts[-1], 0.5, c, 0.9)
    cv.glow(cx, cy, 3, RED, 1.6)
    cv.glow(cx, cy, 1.2, (1.4, 0.4, 0.3), 1.0)


# index: (width, height, painter, exposure)
PICTURES = [
    (59, 56, yh00, 1.0), (59, 51, yh01, 1.0), (54, 52, yh02, 1.0), (55, 50, yh03, 1.0),
    (57, 51, yh04, 1.0), (60, 52, yh05, 1.0), (56, 53, yh06, 1.0), (54, 50, yh07, 1.0),
    (58, 49, yh08, 1.6), (57, 49, yh09, 1.0), (55, 47, yh10, 1.0), (56, 50, yh11, 1.0),
    (52, 53, yh12, 1.4), (61, 54, yh13, 1.0), (54, 52, yh14, 1.7), (52, 49, yh15, 1.0),
]


def main():
    with tempfile.TemporaryDirectory() as tmp:
        names = []
        for index, (w, h, paint, exposure) in enumerate(PICTURES):
            cv = Canvas(w, h)
            paint(cv, random.Random(1000 + index))
            raw = os.path.join(tmp, "yh%02d.ppm" % index)
            with open(raw, "wb") as f:
                f.write(b"P6 %d %d 255\n" % (cv.W, cv.H))
                f.write(cv.tone(exposure))
            name = os.path.join(HERE, "yh%02d.jpg" % index)
            # 4:4:4 sampling: at this size, halved colour would smear every spark.
            subprocess.run(["convert", raw, "-filter", "Box", "-resize", "%dx%d!" % (w, h), "-strip",
                            "-sampling-factor", "1x1", "-quality", "92", name], check=True)
            names.append(name)
        # The sheet shows each picture five times larger, pixel for pixel, under its index.
        tiles = []
        for index, name in enumerate(names):
            big = os.path.join(tmp, "big%02d.png" % index)
            subprocess.run(["convert", name, "-scale", "500%", big], check=True)
            tiles += ["-label", "ImgYh(%d)" % index, big]
        sheet = os.path.join(HERE, "contact_sheet.png")
        subprocess.run(["montage", "-background", "#303030", "-fill", "#d0d0d0", "-font", "DejaVu-Sans",
                        "-pointsize", "14", *tiles, "-tile", "4x4", "-geometry", "305x280>+6+6", "-depth", "8", "-strip",
                        "-define", "png:exclude-chunks=date,time", sheet], check=True)

if __name__ == "__main__":
    main()
