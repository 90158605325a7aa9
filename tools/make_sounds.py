#!/usr/bin/env python3
"""Makes the game's sounds: a gentle background loop and a soft click. Standard library only
(wave, math, random with a fixed seed), so the files come out the same on every run.

    python3 tools/make_sounds.py

bgm_0.wav: 8 s, mono, 22050 Hz, 16 bit; four bars of C - Am - F - G at 120 beats per minute,
an electric-piano arpeggio over a soft bass, with a small pentatonic tune. The loop is
seamless: every note's tail that runs past the end is added to the start, so the last sample
leads into the first as any other two samples do.

se_click.wav: 60 ms, a soft pop (a short sine sweep with a quick decay).
"""

import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "Resources", "Sounds")


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def add_note(buf, start, freq, length, gain, decay, harmonics=((1, 1.0), (2, 0.35), (3, 0.12)), wrap=True):
    """An electric-piano-like tone: a few harmonics, a 5 ms attack and an exponential decay."""
    n = len(buf)
    first = int(start * RATE)
    count = int(length * RATE)
    attack = int(0.005 * RATE)
    for i in range(count):
        t = i / RATE
        env = math.exp(-t * decay) * (i / attack if i < attack else 1.0)
        # The last 30 ms fade to zero so no note ends with a step.
        tail = (count - i) / (0.03 * RATE)
        if tail < 1.0:
            env *= tail
        v = sum(a * math.sin(2 * math.pi * freq * k * t) for k, a in harmonics)
        j = first + i
        if j >= n:
            if not wrap:
                break
            j %= n
        buf[j] += gain * env * v


def bgm():
    bpm = 120
    beat = 60 / bpm
    bars = [  # root of the bass, chord tones of the arpeggio (MIDI)
        (48, [60, 64, 67, 72]),  # C
        (45, [57, 60, 64, 69]),  # Am
        (41, [53, 57, 60, 65]),  # F
        (43, [55, 59, 62, 67]),  # G
    ]
    length = len(bars) * 4 * beat
    buf = [0.0] * int(length * RATE)
    for b, (root, chord) in enumerate(bars):
        bar = b * 4 * beat
        add_note(buf, bar, midi(root), 4 * beat * 0.95, 0.30, 1.2, ((1, 1.0), (2, 0.2)))
        pattern = [0, 1, 2, 3, 2, 1, 2, 1]
        for k, p in enumerate(pattern):
            add_note(buf, bar + k * beat / 2, midi(chord[p]), 1.2, 0.13, 3.0)
    # A small tune on the C major pentatonic, one note per beat with rests.
    tune = [76, None, 79, 76, 74, None, 72, None, 69, 72, 74, None, 71, None, 74, None]
    for k, note in enumerate(tune):
        if note is not None:
            add_note(buf, k * beat, midi(note), 0.9, 0.11, 2.2, ((1, 1.0), (3, 0.08)))
    peak = max(abs(v) for v in buf)
    return [v / peak * 0.45 for v in buf]


def click():
    rnd = random.Random(7)
    count = int(0.06 * RATE)
    out = []
    phase = 0.0
    for i in range(count):
        t = i / RATE
        freq = 600 + 900 * math.exp(-t * 90)
        phase += 2 * math.pi * freq / RATE
        env = math.exp(-t * 70) * min(1.0, i / (0.001 * RATE))
        noise = rnd.uniform(-1, 1) * math.exp(-t * 900) * 0.15
        out.append((math.sin(phase) + noise) * env)
    out[-1] = 0.0
    peak = max(abs(v) for v in out)
    return [v / peak * 0.5 for v in out]


def write(name, samples):
    os.makedirs(OUT, exist_ok=True)
    with wave.open(os.path.join(OUT, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, round(v * 32767)))) for v in samples))


def main():
    write("bgm_0.wav", bgm())
    write("se_click.wav", click())


if __name__ == "__main__":
    main()
