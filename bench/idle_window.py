#!/usr/bin/env python3
"""The idle window against a bare SDL loop, paired, under Xvfb: the share of a core each uses and
each one's peak resident memory.

    bench/idle_window.py --app build-bench/tapkitchen --bare-loop build-bench/bare_idle_loop

The game runs on a copy of an existing save with helpers hired, so cooks keep hitting while
nobody touches it; the floor (bench/bare_window/bare_idle_loop.cpp) is a window of the same size
that draws once and then ticks at 60 Hz drawing nothing. Each pair runs the two in turn (the
order alternating), each for `seconds` after a start-up that is not counted; the CPU is the
process's user and system time over that span, the memory its VmHWM just before SIGTERM. The
figures are the medians of each side and of the pairs' ratios.

report.py runs this too; alone it is the quick way to look again after a change.
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import window_start  # Xvfb, beside this file


def _cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime + stime


def _peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


def one_run(cmd, env, seconds, settle=2.0):
    """(share of one core over `seconds` after `settle`, peak RSS in KiB) of `cmd`."""
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(settle)  # start-up is not idling
        if proc.poll() is not None:
            raise RuntimeError(f"{' '.join(cmd)} exited {proc.returncode} while idling")
        c0, t0 = _cpu_seconds(proc.pid), time.monotonic()
        time.sleep(seconds)
        c1, t1 = _cpu_seconds(proc.pid), time.monotonic()
        peak = _peak_kib(proc.pid)
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return (c1 - c0) / (t1 - t0), peak


def measure(app, bare_loop, data_dir, pairs=3, seconds=10.0, log=sys.stderr):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    x = window_start.Xvfb()
    work = tempfile.mkdtemp(prefix="tapkitchen-idle-")
    game, bare = [], []
    try:
        xenv = dict(env, DISPLAY=x.display, SDL_AUDIODRIVER="dummy")
        for i in range(pairs):
            copy = os.path.join(work, f"save{i}")
            shutil.copytree(data_dir, copy)  # the cooks' work is written; each run starts alike
            sides = [("game", [app, "--data-dir", copy, "--seed", "7", "--no-ads"]),
                     ("bare", [bare_loop])]
            if i % 2:
                sides.reverse()
            for side, cmd in sides:
                (game if side == "game" else bare).append(one_run(cmd, xenv, seconds))
    finally:
        x.close()
        shutil.rmtree(work, ignore_errors=True)
    cpu_ratios = [g[0] / b[0] if b[0] > 0 else float("inf") for g, b in zip(game, bare)]
    rss_ratios = [g[1] / b[1] for g, b in zip(game, bare) if g[1] and b[1]]
    result = {
        "pairs": pairs, "seconds": seconds,
        "load_average": open("/proc/loadavg").read().split()[:3],
        "game_cpu": [g[0] for g in game], "bare_cpu": [b[0] for b in bare],
        "game_rss_kib": [g[1] for g in game], "bare_rss_kib": [b[1] for b in bare],
        "game_cpu_median": statistics.median(g[0] for g in game),
        "bare_cpu_median": statistics.median(b[0] for b in bare),
        "cpu_ratio_median": statistics.median(cpu_ratios),
        "game_rss_median_kib": statistics.median(g[1] for g in game),
        "bare_rss_median_kib": statistics.median(b[1] for b in bare),
        "rss_ratio_median": statistics.median(rss_ratios) if rss_ratios else None,
    }
    print(f"  idle window, helpers hitting, against a bare SDL loop at 60 Hz ({pairs} pairs of "
          f"{seconds:.0f} s): CPU {result['game_cpu_median'] * 100:.2f} % against "
          f"{result['bare_cpu_median'] * 100:.2f} % of a core ({result['cpu_ratio_median']:.1f}×); "
          f"peak RSS {result['game_rss_median_kib'] / 1024:.1f} MiB against "
          f"{result['bare_rss_median_kib'] / 1024:.1f} MiB ({result['rss_ratio_median']:.2f}×)",
          file=log)
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--app", required=True, help="tapkitchen")
    ap.add_argument("--bare-loop", required=True, help="bare_idle_loop")
    ap.add_argument("--data-dir", help="an existing save (default: one played by report.py's script)")
    ap.add_argument("--pairs", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--json", help="write everything measured here")
    args = ap.parse_args()
    work = None
    data_dir = args.data_dir
    if not data_dir:
        import report  # the same save as the other whole-process figures

        work = tempfile.mkdtemp(prefix="tapkitchen-idle-save-")
        data_dir = os.path.join(work, "saved")
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        report.make_existing_save(args.app, data_dir, env)
    try:
        result = measure(args.app, args.bare_loop, data_dir, args.pairs, args.seconds)
    finally:
        if work:
            shutil.rmtree(work, ignore_errors=True)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(result, f, indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
