#!/usr/bin/env python3
"""Draws the gallery's images. Run it from anywhere; it rewrites the PNG files beside itself.

Every picture is a function of the pixel's centre, sampled four by four times for smooth edges, and written as a
32-bit PNG with the standard library alone."""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(name, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes((round(r), round(g), round(b), round(a)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
                  chunk(b"IEND", b""))


def sampled(shade, n=4):
    """Averages shade(x, y) -> (r, g, b, a) over n * n points of each pixel, in premultiplied form."""

    def pixel(px, py):
        acc = [0.0, 0.0, 0.0, 0.0]
        for i in range(n):
            for j in range(n):
                r, g, b, a = shade(px + (i + 0.5) / n, py + (j + 0.5) / n)
                acc[0] += r * a
                acc[1] += g * a
                acc[2] += b * a
                acc[3] += a
        a = acc[3] / (n * n)
        if a <= 0:
            return 0, 0, 0, 0
        return acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a * 255

    return pixel


def rounded_box(x, y, left, top, right, bottom, radius):
    """Signed distance to a rounded rectangle: negative inside."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(dx, 0), max(dy, 0))
    return outside + min(max(dx, dy), 0) - radius


def mix(c0, c1, t):
    t = min(max(t, 0), 1)
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def over(top, bottom):
    """Composites two straight-alpha colours, alpha in 0..1."""
    ta, ba = top[3], bottom[3]
    a = ta + ba * (1 - ta)
    if a <= 0:
        return 0, 0, 0, 0
    return tuple((top[i] * ta + bottom[i] * ba * (1 - ta)) / a for i in range(3)) + (a,)


def hex_colour(text, alpha=1.0):
    return int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha


def panel(x, y):
    # The window: a soft shadow, a one-pixel rim and a translucent body, 64 by 64 with a nine-grid of 24.
    size = 64
    d = rounded_box(x, y, 6, 4, size - 6, size - 8, 14)
    shadow = (10, 20, 40, 0.28 * max(0.0, 1 - max(d, 0) / 6) ** 2) if d > 0 else (0, 0, 0, 0)
    if d > 0:
        return shadow
    body = mix(hex_colour("FBFCFE", 0.9), hex_colour("EEF2F8", 0.9), (y - 4) / (size - 12))
    rim = hex_colour("B8C2D6", 1.0)
    edge = min(max(d + 1.0, 0), 1)
    return over((rim[0], rim[1], rim[2], edge), body)


def button(top_colour, bottom_colour, rim_colour):
    def shade(x, y):
        d = rounded_box(x, y, 0, 0, 24, 24, 6)
        if d > 0:
            return 0, 0, 0, 0
        body = mix(hex_colour(top_colour), hex_colour(bottom_colour), y / 24)
        if d > -1:
            return hex_colour(rim_colour)
        # A highlight along the top edge.
        if y < 2:
            body = mix(body, (255, 255, 255, 1), 0.25)
        return body

    return sampled(shade)


def field(rim_colour):
    def shade(x, y):
        d = rounded_box(x, y, 0, 0, 16, 16, 4)
        if d > 0:
            return 0, 0, 0, 0
        if d > -1:
            return hex_colour(rim_colour)
        return hex_colour("FFFFFF")

    return sampled(shade)


def check(checked, hover):
    def shade(x, y):
        d = rounded_box(x, y, 1, 1, 17, 17, 4)
        if d > 0:
            return 0, 0, 0, 0
        if checked:
            body = hex_colour("3D7BE0" if not hover else "4F8CF0")
            # A tick made of two strokes.
            tick = min(distance_to_segment(x, y, 5, 9.5, 8, 12.5), distance_to_segment(x, y, 8, 12.5, 13.5, 6))
            if tick < 1.1:
                return hex_colour("FFFFFF")
            return body
        if d > -1:
            return hex_colour("7D8BA6" if not hover else "3D7BE0")
        return hex_colour("FFFFFF")

    return sampled(shade)


def radio(checked, hover):
    def shade(x, y):
        r = math.hypot(x - 9, y - 9)
        if r > 8:
            return 0, 0, 0, 0
        if checked:
            if r < 3.2:
                return hex_colour("FFFFFF")
            return hex_colour("3D7BE0" if not hover else "4F8CF0")
        if r > 7:
            return hex_colour("7D8BA6" if not hover else "3D7BE0")
        return hex_colour("FFFFFF")

    return sampled(shade)


def distance_to_segment(x, y, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    t = max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - x0 - t * dx, y - y0 - t * dy)


def thumb(colour):
    def shade(x, y):
        d = rounded_box(x, y, 1, 1, 9, 15, 4)
        return hex_colour(colour) if d <= 0 else (0, 0, 0, 0)

    return sampled(shade)


def arrow(x, y):
    # A small chevron pointing down, for the combo box.
    d = min(distance_to_segment(x, y, 2.5, 4.5, 6, 8), distance_to_segment(x, y, 6, 8, 9.5, 4.5))
    return hex_colour("5A6782") if d < 1.0 else (0, 0, 0, 0)


def emblem(x, y):
    # The picture of the image control: a disc of three petals over a blue-green gradient.
    r = math.hypot(x - 48, y - 48)
    if r > 46:
        return 0, 0, 0, 0
    base = mix(hex_colour("2F80ED"), hex_colour("27C2A0"), (x + y) / 96)
    angle = math.atan2(y - 48, x - 48)
    petal = 30 * abs(math.cos(1.5 * angle))
    if r < petal:
        base = mix(base, hex_colour("FFFFFF"), 0.85 - r / 120)
    if r > 44.5:
        base = mix(base, hex_colour("FFFFFF"), 0.6)
    return base


def main():
    write_png("panel.png", 64, 64, sampled(panel))
    write_png("button.png", 24, 24, button("4F8CF0", "2F6AD0", "2557B0"))
    write_png("button-hover.png", 24, 24, button("64A0FF", "3A78E0", "2A60C0"))
    write_png("button-down.png", 24, 24, button("2A62C0", "2358B0", "1C478F"))
    write_png("quiet.png", 24, 24, button("FFFFFF", "EDF1F7", "B8C2D6"))
    write_png("quiet-hover.png", 24, 24, button("FFFFFF", "E3EAF6", "8FA3C8"))
    write_png("quiet-down.png", 24, 24, button("DCE4F2", "E8EDF6", "7D8BA6"))
    write_png("field.png", 16, 16, field("B8C2D6"))
    write_png("field-focus.png", 16, 16, field("3D7BE0"))
    for checked in (False, True):
        for hover in (False, True):
            suffix = ("on" if checked else "off") + ("-hover" if hover else "")
            write_png("check-" + suffix + ".png", 18, 18, check(checked, hover))
            write_png("radio-" + suffix + ".png", 18, 18, radio(checked, hover))
    write_png("thumb.png", 10, 16, thumb("A9B4C9"))
    write_png("thumb-h.png", 16, 10, lambda x, y: thumb("A9B4C9")(y, x))
    write_png("arrow.png", 12, 12, sampled(arrow))
    write_png("emblem.png", 96, 96, sampled(emblem))
    write_png("dot.png", 10, 10, sampled(lambda x, y: hex_colour("3D7BE0") if math.hypot(x - 5, y - 5) < 4.5
                                          else (0, 0, 0, 0)))
    write_png("mark.png", 3, 3, lambda x, y: hex_colour("3D7BE0", 255))


if __name__ == "__main__":
    main()
