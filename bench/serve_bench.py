#!/usr/bin/env python3
"""`kaiwa serve` against nginx serving the same folder, under wrk:

    python3 bench/serve_bench.py [--build DIR] [--runs 7] [--seconds 5] [--connections 200]
                                 [--cores 0,1] [--client-cores 2,3] [--path /Velmar/php/dataJson.txt]

Both servers run on the same cores (taskset --cores, two by default; nginx with one worker
per core, keep-alive, sendfile and no access log; `kaiwa serve` as it ships, without
--verbose), wrk on others. The servers take turns, --runs times each, and for each the
script prints requests per second and CPU time per request (the server's whole process
group) as min / median / max, the ratio of the medians, and the load average before and
after. nginx and wrk come from Debian (`apt-get install nginx-light wrk`); nginx is started
by the script on a free loopback port with a configuration of its own and stopped after.
"""

import argparse
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return
        except OSError:
            time.sleep(0.05)
    sys.exit(f"nothing listens on port {port}")


def tree_cpu_seconds(pids):
    total = 0.0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except FileNotFoundError:
            continue
        total += (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    return total


def children(pid):
    out = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout
    return [int(p) for p in out.split()]


NGINX_CONF = """
worker_processes {workers};
daemon off;
master_process on;
pid {dir}/nginx.pid;
error_log {dir}/error.log warn;
events {{ worker_connections 4096; }}
http {{
  access_log off;
  sendfile on;
  tcp_nopush on;
  tcp_nodelay on;
  keepalive_timeout 65;
  keepalive_requests 1000;
  client_body_temp_path {dir}/body;
  proxy_temp_path {dir}/proxy;
  fastcgi_temp_path {dir}/fastcgi;
  uwsgi_temp_path {dir}/uwsgi;
  scgi_temp_path {dir}/scgi;
  types {{ text/plain txt; }}
  server {{
    listen 127.0.0.1:{port};
    root {root};
  }}
}}
"""


def wrk(port, args):
    command = ["taskset", "-c", args.client_cores, "wrk", "-t", str(len(args.client_cores.split(","))),
               "-c", str(args.connections), "-d", f"{args.seconds}s", f"http://127.0.0.1:{port}{args.path}"]
    out = subprocess.run(command, capture_output=True, text=True).stdout
    rate = re.search(r"Requests/sec:\s+([\d.]+)", out)
    total = re.search(r"(\d+) requests in", out)
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)|Socket errors: (.*)", out)
    if not rate or not total:
        sys.exit("wrk said:\n" + out)
    if errors:
        print(f"note: {errors.group(0)}")
    return float(rate.group(1)), int(total.group(1))


def measure(start, port, args):
    proc = start()
    wait_for_port(port)
    time.sleep(0.3)
    pids = [proc.pid] + children(proc.pid)
    c0 = tree_cpu_seconds(pids)
    rate, total = wrk(port, args)
    c1 = tree_cpu_seconds(pids)
    proc.send_signal(signal.SIGTERM if "kaiwa" in proc.args[3] else signal.SIGQUIT)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    return rate, (c1 - c0) / max(total, 1) * 1e6


def summary(values):
    return f"{min(values):10.1f} {statistics.median(values):10.1f} {max(values):10.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--seconds", type=int, default=5)
    parser.add_argument("--connections", type=int, default=200)
    parser.add_argument("--cores", default="0,1")
    parser.add_argument("--client-cores", default="2,3")
    parser.add_argument("--path", default="/Velmar/php/dataJson.txt")
    parser.add_argument("--root", default="content/server")
    args = parser.parse_args()
    for tool in ("nginx", "wrk", "taskset"):
        if not shutil.which(tool) and not os.path.exists(f"/usr/sbin/{tool}"):
            sys.exit(f"{tool} is needed (apt-get install nginx-light wrk util-linux)")
    nginx = shutil.which("nginx") or "/usr/sbin/nginx"
    kaiwa = os.path.join(args.build, "kaiwa")
    root = os.path.abspath(args.root)
    work = tempfile.mkdtemp(prefix="kaiwa-serve-bench-")
    workers = len(args.cores.split(","))
    nginx_port, kaiwa_port = free_port(), free_port()
    with open(os.path.join(work, "nginx.conf"), "w") as f:
        f.write(NGINX_CONF.format(workers=workers, dir=work, port=nginx_port, root=root))

    def start_nginx():
        return subprocess.Popen(["taskset", "-c", args.cores, nginx, "-c", os.path.join(work, "nginx.conf"),
                                 "-p", work], stderr=subprocess.DEVNULL)

    def start_kaiwa():
        return subprocess.Popen(["taskset", "-c", args.cores, kaiwa, "serve", root, "--port", str(kaiwa_port)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    size = os.path.getsize(root + args.path)
    load_before = os.getloadavg()
    results = {"nginx": ([], []), "kaiwa": ([], [])}
    for _ in range(args.runs):
        for name, start, port in (("nginx", start_nginx, nginx_port), ("kaiwa", start_kaiwa, kaiwa_port)):
            rate, cpu = measure(start, port, args)
            results[name][0].append(rate)
            results[name][1].append(cpu)
    load_after = os.getloadavg()
    shutil.rmtree(work, ignore_errors=True)
    print(f"{args.path} ({size} bytes), {args.connections} connections, {args.seconds} s x {args.runs} "
          f"alternating runs, servers on cores {args.cores}, wrk on {args.client_cores}")
    print(f"load average before {load_before[0]:.2f} {load_before[1]:.2f} {load_before[2]:.2f}, "
          f"after {load_after[0]:.2f} {load_after[1]:.2f} {load_after[2]:.2f}")
    print(f"{'':28} {'min':>10} {'median':>10} {'max':>10}")
    for name in ("kaiwa", "nginx"):
        print(f"{name + ' requests/s':28} {summary(results[name][0])}")
        print(f"{name + ' CPU us/request':28} {summary(results[name][1])}")
    k, n = (statistics.median(results[x][0]) for x in ("kaiwa", "nginx"))
    kc, nc = (statistics.median(results[x][1]) for x in ("kaiwa", "nginx"))
    ratios = [a / b for a, b in zip(results["kaiwa"][0], results["nginx"][0])]
    print(f"kaiwa / nginx requests/s: medians {k / n:.2f}; per pair min {min(ratios):.2f} "
          f"median {statistics.median(ratios):.2f} max {max(ratios):.2f}")
    print(f"kaiwa / nginx CPU per request: medians {kc / nc:.2f}")


if __name__ == "__main__":
    main()
