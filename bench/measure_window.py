#!/usr/bin/env python3
"""Whole-program figures of the windowed game: time from process start to the first
presented frame, CPU share while idle, peak resident memory.

    python3 bench/measure_window.py [--idle-seconds 10] [--runs 3] -- COMMAND...

COMMAND is the program to measure, for example
    build/release/kaiwa play --demo
    build/release/kaiwa_bench window-demo
It must write the back end's log line "sdl: first frame presented" to stderr, and end on
SIGTERM (SDL turns it into a quit). Without a display the script runs itself again under
xvfb-run. Figures are printed one per line; the start-up time is the median of the runs.
"""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import threading
import time

FIRST_FRAME = "sdl: first frame presented"


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    return ticks / os.sysconf("SC_CLK_TCK")


def run_once(command, idle_seconds):
    started = time.monotonic()
    proc = subprocess.Popen(command, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
    first = threading.Event()
    first_at = [None]
    lines = []

    def read():
        for line in proc.stderr:
            lines.append(line.rstrip())
            if FIRST_FRAME in line and not first.is_set():
                first_at[0] = time.monotonic()
                first.set()

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    if not first.wait(30):
        proc.kill()
        proc.wait()
        sys.exit("no first frame within 30 s; the program said:\n" + "\n".join(lines[-20:]))
    startup = first_at[0] - started
    idle = None
    if idle_seconds > 0:
        time.sleep(1.0)  # let start-up work settle
        c0, t0 = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(idle_seconds)
        c1, t1 = cpu_seconds(proc.pid), time.monotonic()
        idle = (c1 - c0) / (t1 - t0)
    proc.send_signal(signal.SIGTERM)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    reader.join(5)
    return startup, idle, usage.ru_maxrss, proc.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("give the command to measure after --")
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", sys.executable] + sys.argv)

    startups = []
    for i in range(args.runs):
        # The idle share and the memory come from the first run; the others time start-up.
        startup, idle, peak_kb, code = run_once(command, args.idle_seconds if i == 0 else 0)
        startups.append(startup)
        if i == 0:
            print(f"idle CPU share over {args.idle_seconds:g} s: {idle * 100:.2f} % of one core")
            print(f"peak resident memory: {peak_kb / 1024:.1f} MiB")
        if code not in (0, -signal.SIGTERM):
            print(f"note: run {i + 1} ended with status {code}")
    print(f"start to first presented frame: median {statistics.median(startups) * 1000:.0f} ms "
          f"over {len(startups)} runs (min {min(startups) * 1000:.0f}, max {max(startups) * 1000:.0f})")


if __name__ == "__main__":
    main()
