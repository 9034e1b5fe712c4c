#!/usr/bin/env python3
"""Starts the bare window and the store in turn, each in a fresh cache folder,
and reports the medians of what a person pays at start: the time to the window
being mapped and to the category grid being drawn (marks the programs write on
the descriptor named by STORE_TIMING_FD), the resident memory 10 s after start,
and the CPU time used in the first 10 s and in the 10 s after that, idle."""

import argparse
import os
import select
import statistics
import subprocess
import tempfile
import time

SETTLE = 10.0  # seconds to the memory and first CPU reading; as long again to the idle one
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def run_once(program, marks, warm_cache):
    """One start of program; gives {mark: seconds, "rss": MiB, "cpu": s, "idle": s}."""
    read_end, write_end = os.pipe()
    env = dict(os.environ, STORE_TIMING_FD=str(write_end))
    cache = warm_cache or tempfile.mkdtemp(prefix="startup-cache-")
    env["XDG_CACHE_HOME"] = cache
    began = time.monotonic()
    process = subprocess.Popen([program], env=env, pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    os.close(write_end)
    got = {}
    pending = b""
    deadline = began + SETTLE
    while time.monotonic() < deadline and not all(m in got for m in marks):
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        chunk = os.read(read_end, 256)
        if not chunk:
            break
        now = time.monotonic()
        pending += chunk
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            got.setdefault(line.decode(), now - began)
    time.sleep(max(0.0, began + SETTLE - time.monotonic()))
    got["rss"] = resident_mib(process.pid)
    got["cpu"] = cpu_seconds(process.pid)
    time.sleep(max(0.0, began + 2 * SETTLE - time.monotonic()))
    got["idle"] = cpu_seconds(process.pid) - got["cpu"]
    process.terminate()
    process.wait(timeout=10)
    os.close(read_end)
    if not warm_cache:
        subprocess.run(["rm", "-rf", cache], check=False)
    return got


def profile(program, out, mark):
    """One start of program under callgrind, ended at its mark: instruction
    counts, steady on a busy machine where times are not. Fair scheduling keeps
    a main thread that keeps drawing from starving the threads it waits for."""
    read_end, write_end = os.pipe()
    env = dict(os.environ, STORE_TIMING_FD=str(write_end), XDG_CACHE_HOME=tempfile.mkdtemp(prefix="startup-cache-"))
    argv = ["valgrind", "--tool=callgrind", "--fair-sched=yes", f"--callgrind-out-file={out}", program]
    process = subprocess.Popen(argv, env=env, pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    os.close(write_end)
    seen = b""
    while f"{mark}\n".encode() not in seen:
        ready, _, _ = select.select([read_end], [], [], 300)
        chunk = os.read(read_end, 256) if ready else b""
        if not chunk:
            break
        seen += chunk
    process.terminate()  # callgrind writes its profile as the program ends
    process.wait(timeout=120)
    os.close(read_end)
    subprocess.run(["rm", "-rf", env["XDG_CACHE_HOME"]], check=False)
    print(f"marks seen: {seen.decode().split()}; profile in {out}")


def median(runs, key):
    values = [run[key] for run in runs if key in run]
    return statistics.median(values) if len(values) == len(runs) else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--store", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--warm", action="store_true", help="keep one cache folder for all store runs")
    parser.add_argument("--callgrind", metavar="FILE",
                        help="instead, profile one start of each program: FILE.bare to its window mapped, "
                             "FILE.store to its categories drawn")
    args = parser.parse_args()
    if args.callgrind:
        profile(args.bare, args.callgrind + ".bare", "mapped")
        profile(args.store, args.callgrind + ".store", "categories")
        return

    warm = tempfile.mkdtemp(prefix="startup-warm-") if args.warm else None
    bare_marks, store_marks = ["mapped"], ["mapped", "categories"]
    run_once(args.bare, bare_marks, None)  # warm-up of the disk cache and the X server
    run_once(args.store, store_marks, warm)
    bare, store = [], []
    for number in range(args.runs):
        bare.append(run_once(args.bare, bare_marks, None))
        store.append(run_once(args.store, store_marks, warm))
        print(f"run {number + 1}/{args.runs}: bare {bare[-1]}, store {store[-1]}", flush=True)

    floor_map = median(bare, "mapped")
    rows = [
        ("window mapped (s)", floor_map, median(store, "mapped"), 1.3),
        ("categories drawn (s, against bare mapped)", floor_map, median(store, "categories"), 1.6),
        ("resident at 10 s (MiB)", median(bare, "rss"), median(store, "rss"), 1.25),
        ("CPU first 10 s (s)", median(bare, "cpu"), median(store, "cpu"), 2.0),
        ("CPU idle 10 s (s)", median(bare, "idle"), median(store, "idle"), None),
    ]
    print(f"\n{'':44} {'bare':>8} {'store':>8} {'ratio':>7} {'target':>8}")
    for name, floor, value, target in rows:
        ratio = value / floor if floor else float("nan")
        aim = f"≤ {target}×" if target else "≤ 0.05 s"
        print(f"{name:44} {floor:8.3f} {value:8.3f} {ratio:7.2f} {aim:>8}")
    if warm:
        subprocess.run(["rm", "-rf", warm], check=False)


if __name__ == "__main__":
    main()
