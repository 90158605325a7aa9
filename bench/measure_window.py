#!/usr/bin/env python3
"""Whole-program figures of the windowed game against the floor (kaiwa_window_floor, a bare
SDL2 + SDL_ttf program showing one Japanese line in the same window with the same font):

    python3 bench/measure_window.py [--build DIR] [--runs 7] [--idle-seconds 10]
                                    [--cycles 4] [--renderers gpu,software] [--audio DRIVER]
                                    [--play-seconds 6]

For each renderer the two programs run alternately, --runs times each (at least seven for
figures that are quoted), and each figure is printed as min / median / max over the runs
with the ratio of the medians to the floor's; the load average is printed with each table,
as it was when the table began and ended:
  - process start to the first presented frame (every run);
  - peak resident memory (every run);
  - CPU share while idle on the first screen, over --idle-seconds (the floor waits for
    events; first run only);
  - CPU share while going title -> stage select -> title --cycles times by clicks (xdotool),
    the floor redrawing at 60 Hz and taking the same clicks (every run; --cycles 0: none);
  - CPU time per frame while the autoplay bot plays stage 1 in the window, its timeline
    scrolling as each message arrives, over --play-seconds once the play scene is up: the
    main thread and the whole process, against the floor redrawing at 60 Hz (per frame at
    60 Hz; every run, alternating with the floor).
--audio sets SDL_AUDIODRIVER for the game (dummy: a device that plays into nothing).

    python3 bench/measure_window.py [--idle-seconds 10] [--runs 3] -- COMMAND...

measures one command alone: start-up, idle share, peak memory.

    farm-bench --vs 'python3 bench/measure_window.py --until-first-frame -- FLOOR...' \
        -- python3 bench/measure_window.py --until-first-frame -- COMMAND...

ends COMMAND (SIGKILL) as soon as its first frame is presented: an outside timer then takes
start -> first frame without the program's exit, the same Python start in both.

A program must write the back end's log line "sdl: first frame presented" to stderr, and end
on SIGTERM (SDL turns it into a quit). Without a display the script runs itself again under
xvfb-run.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

FIRST_FRAME = "sdl: first frame presented"
# Where the title's start button and the stage select's back button are, in window coordinates.
START_BUTTON = (225, 410)
BACK_BUTTON = (225, 700)
STAGE_SELECT = "main_state=3000"
TITLE = "main_state=2000"
PLAY = "main_state=4000"
FRAME_RATE = 60.0
SETTLE_SECONDS = 3.0  # the game loads its data and fades in the title first


def cpu_seconds(pid, thread=None):
    """CPU time of the whole process, or of one of its threads (the main thread's id is the
    process id)."""
    path = f"/proc/{pid}/task/{thread}/stat" if thread else f"/proc/{pid}/stat"
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    return ticks / os.sysconf("SC_CLK_TCK")


def load_average():
    return "load average " + " ".join(f"{x:.2f}" for x in os.getloadavg())


class Run:
    """One started program: when its first frame came, what it printed."""

    def __init__(self, command, env=None):
        self.started = time.monotonic()
        self.proc = subprocess.Popen(command, stderr=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, env=env)
        self.first = threading.Event()
        self.playing = threading.Event()
        self.first_at = None
        self.lines = []
        self.readers = [threading.Thread(target=self._read, args=(s,), daemon=True)
                        for s in (self.proc.stderr, self.proc.stdout)]
        for r in self.readers:
            r.start()

    def _read(self, stream):
        for line in stream:
            self.lines.append(line.rstrip())
            if FIRST_FRAME in line and not self.first.is_set():
                self.first_at = time.monotonic()
                self.first.set()
            if PLAY in line and not self.playing.is_set():
                self.playing.set()

    def wait_first_frame(self):
        if not self.first.wait(30):
            self.proc.kill()
            self.proc.wait()
            sys.exit("no first frame within 30 s; the program said:\n" + "\n".join(self.lines[-20:]))
        return self.first_at - self.started

    def cpu_share(self, seconds, during=None):
        c0, t0 = cpu_seconds(self.proc.pid), time.monotonic()
        if during:
            during()
        else:
            time.sleep(seconds)
        c1, t1 = cpu_seconds(self.proc.pid), time.monotonic()
        return (c1 - c0) / (t1 - t0)

    def frame_cost(self, seconds):
        """CPU milliseconds per 60 Hz frame over `seconds`: (main thread, whole process)."""
        pid = self.proc.pid
        m0, p0, t0 = cpu_seconds(pid, pid), cpu_seconds(pid), time.monotonic()
        time.sleep(seconds)
        m1, p1, t1 = cpu_seconds(pid, pid), cpu_seconds(pid), time.monotonic()
        frames = (t1 - t0) * FRAME_RATE
        return (m1 - m0) / frames * 1000, (p1 - p0) / frames * 1000

    def count(self, fragment):
        return sum(fragment in line for line in list(self.lines))

    def stop(self):
        """Ends the program; returns its peak resident memory in MiB."""
        self.proc.send_signal(signal.SIGTERM)
        _, status, usage = os.wait4(self.proc.pid, 0)
        self.proc.returncode = os.waitstatus_to_exitcode(status)
        for r in self.readers:
            r.join(5)
        if self.proc.returncode not in (0, 1, -signal.SIGTERM):  # 1: autoplay stopped early
            print(f"note: {self.proc.args[0]} ended with status {self.proc.returncode}")
        return usage.ru_maxrss / 1024


def click(x, y):
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kaiwa$"],
                            capture_output=True, text=True).stdout.split()
    if not window:
        sys.exit("no window named Kaiwa to click")
    subprocess.run(["xdotool", "mousemove", "--window", window[0], str(x), str(y), "click", "1"],
                   check=True)


def cycle(cycles, pause):
    def run():
        for _ in range(cycles):
            click(*START_BUTTON)
            time.sleep(pause)
            click(*BACK_BUTTON)
            time.sleep(pause)
    return run


def ratio(a, b):
    return f"{a / b:.2f}" if b > 0 else "-"


def spread(values):
    return f"{min(values):9.2f} {statistics.median(values):9.2f} {max(values):9.2f}"


def compare(args):
    build = args.build
    floor_exe = os.path.join(build, "kaiwa_window_floor")
    game_exe = os.path.join(build, "kaiwa")
    for exe in (floor_exe, game_exe):
        if not os.access(exe, os.X_OK):
            sys.exit(f"{exe} is not built")
    if not shutil.which("xdotool"):
        sys.exit("xdotool is needed to click through the title and the stage select")
    prefs = tempfile.mkdtemp(prefix="kaiwa-measure-")
    game_env = dict(os.environ)
    if args.audio:
        game_env["SDL_AUDIODRIVER"] = args.audio
    print(f"{args.runs} alternating runs each; audio: {args.audio or 'as the machine has it'}")
    for renderer in args.renderers.split(","):
        began = load_average()
        software = renderer == "software"
        game = [game_exe, "play", "--trace-state", "--verbose", "--prefs", os.path.join(prefs, "prefs.sqlite"),
                "--set", f"renderer={renderer}"]
        floor = [floor_exe] + (["--software"] if software else [])
        figures = {}  # name -> {"game": [...], "floor": [...]}

        def add(name, who, value):
            figures.setdefault(name, {"game": [], "floor": []})[who].append(value)

        for i in range(args.runs):
            for name, command, env in (("floor", floor, None), ("game", game, game_env)):
                run = Run(command, env)
                add(f"start -> first frame, {renderer} (ms)", name, run.wait_first_frame() * 1000)
                if i == 0 and name == "floor":
                    time.sleep(SETTLE_SECONDS)
                    add(f"idle, {renderer} (% of a core)", name, run.cpu_share(args.idle_seconds) * 100)
                elif name == "game":
                    time.sleep(SETTLE_SECONDS)
                    if i == 0:
                        add(f"idle, {renderer} (% of a core)", name,
                            run.cpu_share(args.idle_seconds) * 100)
                    if args.cycles > 0:
                        add(f"title <-> stage select, {renderer} (% of a core)", name,
                            run.cpu_share(0, cycle(args.cycles, args.pause)) * 100)
                        time.sleep(0.5)
                        seen = run.count(STAGE_SELECT)
                        if seen != args.cycles:
                            print(f"note: {renderer}: {seen} of {args.cycles} stage selects reached")
                add(f"peak RSS, {renderer} (MiB)", name, run.stop())
            # The floor's cycle, every run next to the game's: the same clicks, redrawing at
            # 60 Hz as an animating program does.
            if args.cycles > 0:
                run = Run(floor + ["--fps", "60"])
                run.wait_first_frame()
                time.sleep(1.0)
                add(f"title <-> stage select, {renderer} (% of a core)", "floor",
                    run.cpu_share(0, cycle(args.cycles, args.pause)) * 100)
                run.stop()
            if args.play_seconds > 0:
                play_frame(args, renderer, floor, game_exe, prefs, game_env, add)
        ended = load_average()
        print(f"\n{renderer}: {began} at the start, {ended} at the end")
        print(f"{'figure':58} {'kaiwa min':>9} {'median':>9} {'max':>9} {'floor min':>9} "
              f"{'median':>9} {'max':>9} {'ratio':>6}")
        for name, values in figures.items():
            g, f = values["game"], values["floor"]
            print(f"{name:58} {spread(g)} {spread(f)} "
                  f"{ratio(statistics.median(g), statistics.median(f)):>6}")
    shutil.rmtree(prefs, ignore_errors=True)


def play_frame(args, renderer, floor, game_exe, prefs, env, add):
    """One game run of stage 1 by the autoplay bot in the window, and one floor at 60 Hz."""
    run = Run(floor + ["--fps", "60"])
    run.wait_first_frame()
    time.sleep(1.0)
    main, whole = run.frame_cost(args.play_seconds)
    run.stop()
    add(f"play frame, main thread, {renderer} (ms)", "floor", main)
    add(f"play frame, whole process, {renderer} (ms)", "floor", whole)
    game = [game_exe, "autoplay", "--window", "--stages", "1", "--seed", "1", "--miss-rate", "0",
            "--trace-state", "--verbose", "--prefs", os.path.join(prefs, "autoplay.sqlite"),
            "--set", f"renderer={renderer}"]
    run = Run(game, env)
    run.wait_first_frame()
    if not run.playing.wait(60):
        run.stop()
        print(f"note: {renderer}: the autoplay bot never reached the play scene")
        return
    time.sleep(1.0)  # the scene's fade-in
    main, whole = run.frame_cost(args.play_seconds)
    run.stop()
    add(f"play frame, main thread, {renderer} (ms)", "game", main)
    add(f"play frame, whole process, {renderer} (ms)", "game", whole)


def single(args, command):
    startups = []
    for i in range(args.runs):
        run = Run(command)
        startups.append(run.wait_first_frame())
        if i == 0:
            time.sleep(1.0)  # let start-up work settle
            idle = run.cpu_share(args.idle_seconds)
            print(f"idle CPU share over {args.idle_seconds:g} s: {idle * 100:.2f} % of one core")
        peak = run.stop()
        if i == 0:
            print(f"peak resident memory: {peak:.1f} MiB")
    print(f"start to first presented frame: median {statistics.median(startups) * 1000:.0f} ms "
          f"over {len(startups)} runs (min {min(startups) * 1000:.0f}, max {max(startups) * 1000:.0f})")


def until_first_frame(command):
    proc = subprocess.Popen(command, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
    for line in proc.stderr:
        if FIRST_FRAME in line:
            proc.kill()
            proc.wait()
            return 0
    proc.wait()
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--play-seconds", type=float, default=6.0,
                        help="seconds of the play scene measured per run (0: none)")
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--cycles", type=int, default=4)
    parser.add_argument("--pause", type=float, default=1.5, help="seconds between clicks")
    parser.add_argument("--renderers", default="gpu,software")
    parser.add_argument("--audio", default="", help="SDL_AUDIODRIVER for the game")
    parser.add_argument("--until-first-frame", action="store_true")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if args.until_first_frame:
        sys.exit(until_first_frame(command))
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)
    if command:
        single(args, command)
    else:
        compare(args)


if __name__ == "__main__":
    main()
