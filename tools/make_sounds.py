#!/usr/bin/env python3
"""Makes the game's sounds: a gentle background loop and the effects. Standard library only
(wave, math, random with a fixed seed), so the files come out the same on every run.

    python3 tools/make_sounds.py

bgm_0.wav: 64 s, mono, 22050 Hz, 16 bit; 32 bars at 120 beats per minute in four sections
(verse, verse with a busier tune, a bridge over other chords, a closing verse), an
electric-piano arpeggio over a soft bass, a pentatonic tune and a light hi-hat. The loop is
seamless: every note's tail that runs past the end is added to the start, so the last sample
leads into the first as any other two samples do.

Effects, all mono 22050 Hz, each ending on silence:
se_click.wav     60 ms, a soft pop (a short sine sweep with a quick decay).
se_receive.wav  180 ms, two soft bell notes rising a fourth: a message arrived.
se_send.wav     140 ms, a quick upward swoosh: the player's reply went out.
se_right.wav    0.9 s, a bright chime, a major arpeggio of bell tones.
se_wrong.wav    0.45 s, a low double buzz (two detuned square-ish tones).
se_clear.wav    1.6 s, a small fanfare: a rising arpeggio that lands on a held chord.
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


# Root of the bass and chord tones of the arpeggio (MIDI), by chord name.
CHORDS = {
    "C": (48, [60, 64, 67, 72]),
    "Am": (45, [57, 60, 64, 69]),
    "F": (41, [53, 57, 60, 65]),
    "G": (43, [55, 59, 62, 67]),
    "Em": (40, [55, 59, 64, 67]),
    "Dm": (38, [57, 62, 65, 69]),
}
VERSE = ["C", "Am", "F", "G", "C", "Am", "F", "G"]
BRIDGE = ["F", "G", "Em", "Am", "Dm", "G", "C", "G"]
# Eight-beat tunes on the C major pentatonic (None: a rest), two per section.
TUNES = [
    [76, None, 79, 76, 74, None, 72, None, 69, 72, 74, None, 71, None, 74, None],
    [76, 79, 81, 79, 76, None, 74, 72, 69, None, 72, 74, 76, None, None, None],
    [72, None, 74, 76, 79, None, 76, None, 74, 76, 72, None, 71, 72, 74, None],
    [81, None, 79, 76, 79, None, 84, None, 81, 79, 76, 74, 76, None, None, None],
]


def hat(buf, start, gain, rnd):
    """A short noise tick, high-passed by differencing, for the off-beats."""
    n = len(buf)
    first = int(start * RATE)
    prev = 0.0
    for i in range(int(0.03 * RATE)):
        x = rnd.uniform(-1, 1)
        buf[(first + i) % n] += gain * (x - prev) * math.exp(-i / RATE * 160)
        prev = x


def bgm():
    bpm = 120
    beat = 60 / bpm
    sections = [(VERSE, (0, 1)), (VERSE, (1, 2)), (BRIDGE, (2, 3)), (VERSE, (3, 0))]
    bars = [name for chords, _ in sections for name in chords]
    length = len(bars) * 4 * beat
    buf = [0.0] * int(length * RATE)
    rnd = random.Random(11)
    for b, name in enumerate(bars):
        root, chord = CHORDS[name]
        bar = b * 4 * beat
        add_note(buf, bar, midi(root), 4 * beat * 0.95, 0.30, 1.2, ((1, 1.0), (2, 0.2)))
        pattern = [0, 1, 2, 3, 2, 1, 2, 1] if b % 2 == 0 else [0, 2, 1, 3, 2, 3, 1, 2]
        for k, p in enumerate(pattern):
            add_note(buf, bar + k * beat / 2, midi(chord[p]), 1.2, 0.13, 3.0)
        if b >= 8:  # the hi-hat joins after the first verse
            for k in range(4):
                hat(buf, bar + k * beat + beat / 2, 0.05, rnd)
    for s, (_, tunes) in enumerate(sections):
        for half, t in enumerate(tunes):
            start = (s * 8 + half * 4) * 4 * beat
            for k, note in enumerate(TUNES[t]):
                if note is not None:
                    add_note(buf, start + k * beat, midi(note), 0.9, 0.11, 2.2, ((1, 1.0), (3, 0.08)))
            # The tune's second phrase answers the first an octave lower on the same beats.
            for k, note in enumerate(TUNES[t]):
                if note is not None and k % 4 == 0:
                    add_note(buf, start + (16 + k) * beat, midi(note - 12), 0.8, 0.07, 2.6)
    peak = max(abs(v) for v in buf)
    return [v / peak * 0.45 for v in buf]


def effect(length, notes):
    """A short effect from (start, midi, gain, decay, harmonics) notes, normalised to 0.5."""
    buf = [0.0] * int(length * RATE)
    for start, note, gain, decay, harmonics in notes:
        add_note(buf, start, midi(note), length - start, gain, decay, harmonics, wrap=False)
    buf[-1] = 0.0
    peak = max(abs(v) for v in buf)
    return [v / peak * 0.5 for v in buf]


BELL = ((1, 1.0), (2, 0.5), (3, 0.25), (4.2, 0.12))


def receive():
    return effect(0.18, [(0.0, 81, 0.8, 18, BELL), (0.06, 86, 1.0, 16, BELL)])


def send():
    count = int(0.14 * RATE)
    out = []
    phase = 0.0
    for i in range(count):
        t = i / RATE
        freq = 500 + 1400 * (t / 0.14) ** 1.5
        phase += 2 * math.pi * freq / RATE
        env = math.sin(math.pi * t / 0.14) ** 2
        out.append(math.sin(phase) * env)
    out[-1] = 0.0
    return [v * 0.4 for v in out]


def right():
    return effect(0.9, [(0.0, 84, 0.8, 5, BELL), (0.08, 88, 0.8, 5, BELL), (0.16, 91, 1.0, 4, BELL),
                        (0.16, 96, 0.35, 6, BELL)])


def wrong():
    square = tuple((k, 1.0 / k) for k in (1, 3, 5, 7))
    return effect(0.45, [(0.0, 40, 1.0, 6, square), (0.0, 40.4, 0.8, 6, square),
                         (0.2, 38, 1.0, 6, square), (0.2, 38.4, 0.8, 6, square)])


def clear():
    arpeggio = [(i * 0.11, note, 0.7, 4, BELL) for i, note in enumerate([72, 76, 79, 84])]
    chord = [(0.44, note, 0.5, 1.6, ((1, 1.0), (2, 0.3), (3, 0.1))) for note in (72, 76, 79, 84)]
    return effect(1.6, arpeggio + chord)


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
    write("se_receive.wav", receive())
    write("se_send.wav", send())
    write("se_right.wav", right())
    write("se_wrong.wav", wrong())
    write("se_clear.wav", clear())


if __name__ == "__main__":
    main()
