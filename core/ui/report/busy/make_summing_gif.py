#!/usr/bin/python3
"""Draws the busy window's looping animation and writes it as summing.gif.

A ledger sheet whose rows a magnifying glass reads one after another while
three bars beside it grow: the computation the busy window stands for. The
frames are drawn at four times their size and averaged down for smooth edges;
the background is the window colour and is written as the transparent colour.
Run it again after a change: /usr/bin/python3 make_summing_gif.py
"""

import math
import os
import struct

SIZE = 64
SCALE = 4
FRAMES = 16
DELAY_CS = 9  # hundredths of a second per frame
BACKGROUND = (239, 239, 239)


class Canvas:
    def __init__(self):
        self.w = SIZE * SCALE
        self.px = [BACKGROUND] * (self.w * self.w)

    def blend(self, x, y, colour, alpha=1.0):
        if 0 <= x < self.w and 0 <= y < self.w:
            i = y * self.w + x
            if alpha >= 1.0:
                self.px[i] = colour
            else:
                old = self.px[i]
                self.px[i] = tuple(int(round(o + (c - o) * alpha)) for o, c in zip(old, colour))

    def rect(self, x0, y0, x1, y1, colour, alpha=1.0):
        for y in range(int(y0 * SCALE), int(y1 * SCALE)):
            for x in range(int(x0 * SCALE), int(x1 * SCALE)):
                self.blend(x, y, colour, alpha)

    def frame_rect(self, x0, y0, x1, y1, colour, t=1.0):
        self.rect(x0, y0, x1, y0 + t, colour)
        self.rect(x0, y1 - t, x1, y1, colour)
        self.rect(x0, y0, x0 + t, y1, colour)
        self.rect(x1 - t, y0, x1, y1, colour)

    def ring(self, cx, cy, r_in, r_out, colour, alpha=1.0):
        for y in range(int((cy - r_out) * SCALE), int((cy + r_out) * SCALE) + 1):
            for x in range(int((cx - r_out) * SCALE), int((cx + r_out) * SCALE) + 1):
                d = math.hypot((x + 0.5) / SCALE - cx, (y + 0.5) / SCALE - cy)
                if r_in <= d <= r_out:
                    self.blend(x, y, colour, alpha)

    def thick_line(self, x0, y0, x1, y1, width, colour):
        half = width / 2
        lo_x, hi_x = min(x0, x1) - half, max(x0, x1) + half
        lo_y, hi_y = min(y0, y1) - half, max(y0, y1) + half
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        for y in range(int(lo_y * SCALE), int(hi_y * SCALE) + 1):
            for x in range(int(lo_x * SCALE), int(hi_x * SCALE) + 1):
                px, py = (x + 0.5) / SCALE, (y + 0.5) / SCALE
                t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
                if math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= half:
                    self.blend(x, y, colour)

    def downsampled(self):
        out = []
        n = SCALE * SCALE
        for y in range(SIZE):
            for x in range(SIZE):
                acc = [0, 0, 0]
                for sy in range(SCALE):
                    row = (y * SCALE + sy) * self.w + x * SCALE
                    for sx in range(SCALE):
                        c = self.px[row + sx]
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                out.append(tuple((a + n // 2) // n for a in acc))
        return out


ROWS = 7
ROW_TOP = 14
ROW_STEP = 6


def draw(frame):
    c = Canvas()
    # The ledger sheet with its heading band and ruled rows.
    c.rect(5, 4, 41, 59, (255, 255, 255))
    c.rect(5, 4, 41, 11, (70, 120, 190))
    c.frame_rect(5, 4, 41, 59, (110, 110, 110))
    phase = frame / FRAMES
    reading = int(phase * ROWS) % ROWS
    for r in range(ROWS):
        top = ROW_TOP + r * ROW_STEP
        if r == reading:
            c.rect(6, top - 1, 40, top + 4, (255, 232, 140))
        c.rect(9, top + 1, 24, top + 2, (150, 150, 150))
        c.rect(28, top + 1, 37, top + 2, (150, 150, 150))
        c.rect(6, top + 4, 40, top + 4.5, (215, 215, 215))
    # Three bars that grow while the rows are read.
    for i, base in enumerate((0.45, 0.7, 0.95)):
        grow = 0.35 + 0.65 * ((phase + i * 0.2) % 1.0)
        h = 30 * base * grow
        x = 46 + i * 6
        c.rect(x, 58 - h, x + 4.5, 58, (60, 160, 90))
        c.rect(x, 58 - h, x + 1.2, 58, (110, 200, 135))
    c.rect(44, 58, 63, 59, (110, 110, 110))
    # The magnifying glass over the row being read.
    cx = 17 + 10 * math.sin(2 * math.pi * phase * 2)
    cy = ROW_TOP + reading * ROW_STEP + 1.5
    c.ring(cx, cy, 0, 7.2, (170, 210, 240), 0.45)
    c.ring(cx, cy, 7.2, 9.4, (60, 60, 70))
    hx = cx + 9.4 * math.cos(math.pi / 4)
    hy = cy + 9.4 * math.sin(math.pi / 4)
    c.thick_line(hx, hy, hx + 8, hy + 8, 3.6, (120, 80, 40))
    return c.downsampled()


def lzw(indices, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bits = 0
    nbits = 0

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    size = min_code_size + 1
    table = {}
    nxt = end + 1
    emit(clear, size)
    prefix = indices[0]
    for value in indices[1:]:
        key = (prefix, value)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, size)
        if nxt < 4096:
            table[key] = nxt
            if nxt == (1 << size) and size < 12:
                size += 1
            nxt += 1
        else:
            emit(clear, size)
            table = {}
            size = min_code_size + 1
            nxt = end + 1
        prefix = value
    emit(prefix, size)
    emit(end, size)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def build_palette(frames):
    """The colours of all frames, the background first (index 0, transparent)."""
    palette = [BACKGROUND]
    seen = {BACKGROUND: 0}
    for pixels in frames:
        for p in pixels:
            if p not in seen:
                seen[p] = len(palette)
                palette.append(p)
    return palette, seen


def main():
    frames = [draw(f) for f in range(FRAMES)]
    palette, seen = build_palette(frames)
    if len(palette) > 256:
        # Too many blended shades: snap every colour to a coarser grid.
        def snap(p):
            return tuple(min(255, (v + 4) // 8 * 8) for v in p)
        frames = [[BACKGROUND if p == BACKGROUND else snap(p) for p in pixels] for pixels in frames]
        palette, seen = build_palette(frames)
    assert len(palette) <= 256, len(palette)
    bits = max(2, (len(palette) - 1).bit_length())
    table_size = 1 << bits
    palette += [(0, 0, 0)] * (table_size - len(palette))

    gif = bytearray(b"GIF89a")
    gif += struct.pack("<HHBBB", SIZE, SIZE, 0x80 | 0x70 | (bits - 1), 0, 0)
    for p in palette:
        gif += bytes(p)
    # Loop without end.
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for pixels in frames:
        # Restore to the background between frames, so transparent pixels never show the last frame.
        gif += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0x09, DELAY_CS, 0, 0)
        gif += struct.pack("<BHHHHB", 0x2C, 0, 0, SIZE, SIZE, 0)
        gif.append(bits)
        gif += sub_blocks(lzw([seen[p] for p in pixels], bits))
    gif += b"\x3B"
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "summing.gif")
    with open(target, "wb") as f:
        f.write(gif)
    print(target, len(gif), "bytes,", len(seen), "colours")


if __name__ == "__main__":
    main()
