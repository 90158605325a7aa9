#!/usr/bin/env python3
"""Re-encodes the game's 16-bit PCM WAV files as IMA ADPCM WAV files (a quarter of the size,
which SDL reads as it reads PCM) for the browser build's download.

    web_sounds.py SOUNDS_DIR OUT_DIR

Short clips (under 64 kB) and files that are not 16-bit PCM are copied as they are: a click's
attack suffers most from ADPCM and weighs next to nothing. The fact chunk holds the true
length; the game reads it (SDL's "truncate" setting), so a looped piece gets no gap from the
last block's padding. Only files newer than their copy are made again."""

import os
import shutil
import struct
import sys
import wave

STEPS = [7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55,
         60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307,
         337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411,
         1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358,
         5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500,
         20350, 22385, 24623, 27086, 29794, 32767]
INDEX_MOVES = [-1, -1, -1, -1, 2, 4, 6, 8]
BLOCK_BYTES = 512  # per channel
SHORT_BYTES = 64 * 1024


class Channel:
    def __init__(self):
        self.predicted, self.index = 0, 0

    def encode(self, sample):
        step = STEPS[self.index]
        diff = sample - self.predicted
        code = 0
        if diff < 0:
            code, diff = 8, -diff
        delta = step >> 3
        if diff >= step:
            code |= 4
            diff -= step
            delta += step
        if diff >= step >> 1:
            code |= 2
            diff -= step >> 1
            delta += step >> 1
        if diff >= step >> 2:
            code |= 1
            delta += step >> 2
        self.predicted += -delta if code & 8 else delta
        self.predicted = max(-32768, min(32767, self.predicted))
        self.index = max(0, min(88, self.index + INDEX_MOVES[code & 7]))
        return code


def encode(samples, channels):
    """IMA ADPCM blocks of interleaved 16-bit samples; (data, samples per block)."""
    per_block = (BLOCK_BYTES - 4) * 2 + 1
    frames = len(samples) // channels
    state = [Channel() for _ in range(channels)]
    out = bytearray()
    for start in range(0, frames, per_block):
        block = bytearray()
        for c, ch in enumerate(state):
            first = samples[start * channels + c]
            ch.predicted = first
            block += struct.pack("<hBB", first, ch.index, 0)
        # Then groups of 8 samples per channel, 4 bytes each, channels interleaved by group.
        for group in range(start + 1, start + per_block, 8):
            for c, ch in enumerate(state):
                codes = []
                for f in range(group, group + 8):
                    s = samples[f * channels + c] if f < frames else 0
                    codes.append(ch.encode(s))
                block += bytes(codes[i] | (codes[i + 1] << 4) for i in range(0, 8, 2))
        out += block
    return bytes(out), per_block


def convert(source, target):
    with wave.open(source, "rb") as w:
        channels, width, rate, count = (w.getnchannels(), w.getsampwidth(), w.getframerate(),
                                        w.getnframes())
        raw = w.readframes(count)
    if width != 2 or os.path.getsize(source) < SHORT_BYTES:
        shutil.copyfile(source, target)
        return
    samples = struct.unpack(f"<{len(raw) // 2}h", raw)
    data, per_block = encode(samples, channels)
    align = BLOCK_BYTES * channels
    fmt = struct.pack("<HHIIHHHH", 0x11, channels, rate, rate * align // per_block, align, 4, 2,
                      per_block)
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt +
            b"fact" + struct.pack("<II", 4, count) + b"data" + struct.pack("<I", len(data)) + data)
    with open(target + ".tmp", "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
    os.replace(target + ".tmp", target)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source_dir, out_dir = sys.argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    for name in sorted(os.listdir(source_dir)):
        source, target = os.path.join(source_dir, name), os.path.join(out_dir, name)
        if not name.endswith(".wav"):
            continue
        if os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source):
            continue
        convert(source, target)


if __name__ == "__main__":
    main()
