#!/usr/bin/env python3
"""What a 10 MB data file costs the windowed game over the shipped one, whole process:

    python3 bench/data_file_window.py [--build DIR] [--runs 7] [--size-mib 10] [--headless]

Serves the shipped data file and the same file grown to --size-mib with long members the game
does not read (as bench/data_load_bench.cpp grows it) with `kaiwa serve` on loopback, and
starts `kaiwa play --data-url` in the window (or headless), alternating the two files, --runs times each,
every run with a fresh preference folder (so a fresh fetch cache: the body is fetched, loaded
and kept on disk, as at a first start). For each run it takes, from the process start:
  - the moment the loading scene has the data stored (its trace "main_state=1000 sub_state=2");
  - the moment the title is up with it ("main_state=2000"; the fade in between is fixed);
  - the process's CPU time at that moment, all its threads, ended ones included.
For comparison: the download alone (curl, --runs times each file, alternating) and one bare
DOM parse of each file (kaiwa_bench's BM_WholeLoadVsBareParse bare_parse_us, in a loop that
reuses its buffers; beside it BM_FirstLoadInAFreshProcess's, where every buffer is fresh memory
as in the game). The goal: the 10 MB file costs no more than its download plus three bare
parses (the loop's) over the shipped one.

Figures are min / median / max; the differences are taken pairwise (run i of the big file
against run i of the shipped one). The load average is printed before and after. Without a
display the script runs itself again under xvfb-run, unless headless.
"""

import argparse
import json
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

STORED = "main_state=1000 sub_state=2"
TITLE = "main_state=2000"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHIPPED = os.path.join(ROOT, "content", "server", "Velmar", "php", "dataJson.txt")


def cpu_seconds(pid):
    """CPU time of the whole process, threads that have ended included (a file's copy is kept
    on disk by a thread of its own), to the nanosecond: the process's CPU clock, which Linux
    lets another process read by its clock id (/proc/PID/stat counts in ticks of 10 ms, and
    /proc/PID/task lists only the threads still running)."""
    return time.clock_gettime(((~pid) << 3) | 2)  # a process clock, scheduler-precise


def load_average():
    return "load average " + " ".join(f"{x:.2f}" for x in os.getloadavg())


def grown(text, size):
    """The shipped text with long unused members after its opening brace, up to `size` bytes."""
    line = "\u3042\u3044, {[1, 2]}: \u3048\u304a\\n"
    value = line * (64 * 1024 // len(line.encode()) + 1)
    members, total, n = [], len(text.encode()), 0
    while total < size:
        member = f'\n  "unused_note_{n}": "{value}",'
        members.append(member)
        total += len(member.encode())
        n += 1
    open_at = text.index("{") + 1
    return text[:open_at] + "".join(members) + text[open_at:]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def one_start(exe, url, prefs_root, extra, timeout=30):
    """(stored s, title s, CPU s at the title) of one start of the game."""
    prefs = tempfile.mkdtemp(dir=prefs_root)
    started = time.monotonic()
    proc = subprocess.Popen([exe, "play", "--trace-state", "--prefs",
                             os.path.join(prefs, "prefs.sqlite"), "--data-url", url] + extra,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    seen = {}
    done = threading.Event()
    lines = []

    def read():
        for line in proc.stdout:
            lines.append(line.rstrip())
            now = time.monotonic()
            if STORED in line and STORED not in seen:
                seen[STORED] = now
            if TITLE in line and TITLE not in seen:
                seen[TITLE] = now
                seen["cpu"] = cpu_seconds(proc.pid)
                done.set()

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    ok = done.wait(timeout)
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    reader.join(5)
    shutil.rmtree(prefs, ignore_errors=True)
    if not ok or STORED not in seen:
        sys.exit("the title did not come with the data; the game said:\n" + "\n".join(lines[-20:]))
    return seen[STORED] - started, seen[TITLE] - started, seen["cpu"]


def download(url):
    out = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{time_total}", url],
                         check=True, capture_output=True, text=True).stdout
    return float(out)


def bare_parses(bench):
    """One bare DOM parse of the shipped and the 10 MB file, in seconds, from kaiwa_bench: in its
    loop (BM_WholeLoadVsBareParse, warm buffers: the goal's figure) and in a fresh process
    (BM_FirstLoadInAFreshProcess, as the game's one parse at start is)."""
    found = {}
    for case, counter, prefix in (("BM_WholeLoadVsBareParse/shipped", "bare_parse_us", ""),
                                  ("BM_FirstLoadInAFreshProcess/shipped", "bare_parse_cpu_ms",
                                   "fresh ")):
        out = subprocess.run([bench, f"--benchmark_filter={case}", "--benchmark_format=json"],
                             check=True, capture_output=True, text=True).stdout
        scale = 1e6 if counter.endswith("_us") else 1e3
        for b in json.loads(out)["benchmarks"]:
            name = b["name"]
            key = "10MB" if "10MB" in name else "1MB" if "1MB" in name else "shipped"
            found[prefix + key] = b[counter] / scale
    return found


def spread(values, scale=1000.0, unit="ms"):
    v = sorted(x * scale for x in values)
    return f"{v[0]:.1f} / {statistics.median(v):.1f} / {v[-1]:.1f} {unit}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--size-mib", type=float, default=10)
    parser.add_argument("--headless", action="store_true",
                        help="start the game without a window or sound: the same data path, "
                        "without the window's start-up, whose CPU varies by tens of ms")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY") and not args.headless:
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24",
                               sys.executable] + sys.argv)
    exe = os.path.join(args.build, "kaiwa")
    bench = os.path.join(args.build, "kaiwa_bench")
    work = tempfile.mkdtemp(prefix="kaiwa-data-window-")
    try:
        with open(SHIPPED, encoding="utf-8") as f:
            text = f.read()
        with open(os.path.join(work, "shipped.txt"), "w", encoding="utf-8") as f:
            f.write(text)
        with open(os.path.join(work, "big.txt"), "w", encoding="utf-8") as f:
            f.write(grown(text, int(args.size_mib * (1 << 20))))
        sizes = {name: os.path.getsize(os.path.join(work, name)) for name in ("shipped.txt", "big.txt")}
        port = free_port()
        server = subprocess.Popen([exe, "serve", "--bind", "127.0.0.1", "--port", str(port), work],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            base = f"http://127.0.0.1:{port}/"
            deadline = time.monotonic() + 10
            while True:
                try:
                    download(base + "shipped.txt")
                    break
                except subprocess.CalledProcessError:
                    if time.monotonic() > deadline:
                        sys.exit("kaiwa serve did not answer")
                    time.sleep(0.1)
            prefs_root = os.path.join(work, "prefs")
            os.mkdir(prefs_root)
            print(f"files: shipped {sizes['shipped.txt']} bytes, grown {sizes['big.txt']} bytes")
            print("start:", load_average())
            small, big = [], []
            for _ in range(args.runs):
                extra = ["--headless"] if args.headless else []
                small.append(one_start(exe, base + "shipped.txt", prefs_root, extra))
                big.append(one_start(exe, base + "big.txt", prefs_root, extra))
            d_small, d_big = [], []
            for _ in range(args.runs):
                d_small.append(download(base + "shipped.txt"))
                d_big.append(download(base + "big.txt"))
        finally:
            server.terminate()
            server.wait()
        parses = bare_parses(bench)
        print("end:  ", load_average())
        print(f"{'figure (min / median / max)':34} {'shipped':>26} {'grown':>26} {'grown - shipped (pairs)':>26}")
        for label, k in (("start -> data stored", 0), ("start -> title with the data", 1),
                         ("CPU at the title", 2)):
            s = [r[k] for r in small]
            b = [r[k] for r in big]
            print(f"{label:34} {spread(s):>26} {spread(b):>26} "
                  f"{spread([y - x for x, y in zip(s, b)]):>26}")
        print(f"{'download alone (curl)':34} {spread(d_small):>26} {spread(d_big):>26}")
        print(f"{'one bare DOM parse':34} {parses['shipped'] * 1000:>23.2f} ms "
              f"{parses['10MB'] * 1000:>23.2f} ms")
        print(f"{'  the same in a fresh process':34} {parses['fresh shipped'] * 1000:>23.2f} ms "
              f"{parses['fresh 10MB'] * 1000:>23.2f} ms")
        goal = statistics.median(d_big) + 3 * parses["10MB"]
        extra = statistics.median([b[1] - s[1] for s, b in zip(small, big)])
        extra_cpu = statistics.median([b[2] - s[2] for s, b in zip(small, big)])
        print(f"goal: grown - shipped <= download + 3 bare parses = {goal * 1000:.1f} ms; "
              f"median wall {extra * 1000:.1f} ms, CPU {extra_cpu * 1000:.1f} ms")
        if abs(args.size_mib - 10) > 0.01:
            print("note: the bare parse is kaiwa_bench's 10 MB case, not the --size-mib file")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
