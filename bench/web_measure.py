#!/usr/bin/env python3
"""The browser build's goals, measured in headless Chromium: what a cold start downloads
(gzip -9 and brotli of every file the page fetched), the first frame after a cold load and
after a reload (performance.now() when the game presented its first frame), and the bot's
speed (game seconds per wall second, from its own lines).

    web_measure.py SITE_DIR [--runs N]

Runs alternate cold, warm and bot so the machine's load falls on all alike; prints min,
median and max of each with the load average."""

import argparse
import gzip
import os
import re
import statistics
import subprocess
import sys
import threading
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../tests/web"))
sys.path.insert(0, os.path.join(HERE, "../tools"))
from devtools import Browser  # noqa: E402
import web_serve  # noqa: E402


def compressed(path):
    with open(path, "rb") as f:
        data = f.read()
    brotli = subprocess.run(["brotli", "-c", path], capture_output=True).stdout
    return len(gzip.compress(data, 9)), len(brotli)


def summary(name, values, unit):
    values = sorted(values)
    print(f"{name}: min {values[0]:.3g} / median {statistics.median(values):.3g} / "
          f"max {values[-1]:.3g} {unit} ({len(values)} runs)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    ready, port = threading.Event(), []
    threading.Thread(target=web_serve.serve,
                     args=(args.site, 0, True, lambda p: (port.append(p), ready.set())),
                     daemon=True).start()
    ready.wait(10)
    base = f"http://127.0.0.1:{port[0]}/"

    cold, warm, speed, fetched, steps = [], [], [], set(), []
    for _ in range(args.runs):
        b = Browser()
        try:
            b.load(base + "index.html")
            cold.append(b.wait_for("window.kaiwaFirstFrame", 60))
            steps.append(b.evaluate("[window.kaiwaMainStarted, window.kaiwaStoreLoaded]"))
            b.pump(1.0)
            for event in b.events:
                if event.get("method") == "Network.responseReceived":
                    url = event["params"]["response"]["url"]
                    if url.startswith(base):
                        fetched.add(urllib.parse.urlparse(url).path.lstrip("/") or "index.html")
            b.reload()
            warm.append(b.wait_for("window.kaiwaFirstFrame", 60))
            b.load(base + "index.html?autoplay=1&seed=1&miss=0.2")
            b.wait_for("window.kaiwaExit !== undefined", 600, 0.1)
            game = sum(float(m) for l in b.console
                       for m in re.findall(r"^autoplay stage=.* game_seconds=(\S+)", l))
            wall = [float(m) for l in b.console
                    for m in re.findall(r"^autoplay done .* wall_seconds=(\S+)", l)]
            speed.append(game / wall[-1])
        finally:
            b.close()

    total_gzip = total_brotli = 0
    for name in sorted(fetched):
        path = os.path.join(args.site, name)
        if not os.path.isfile(path):
            continue
        g, br = compressed(path)
        total_gzip += g
        total_brotli += br
        print(f"  {name}: {os.path.getsize(path)} bytes, gzip {g}, brotli {br}")
    print(f"cold start download: gzip {total_gzip / 1e6:.2f} MB, brotli {total_brotli / 1e6:.2f} MB")
    summary("first frame, cold", [v / 1000 for v in cold], "s")
    summary("  of which: program started (main)", [m / 1000 for m, _ in steps], "s")
    summary("  of which: store read back from IndexedDB", [s / 1000 for _, s in steps], "s")
    summary("first frame, after a reload", [v / 1000 for v in warm], "s")
    summary("bot speed", speed, "x real time")
    print("load average:", open("/proc/loadavg").read().split()[:3])


if __name__ == "__main__":
    main()
