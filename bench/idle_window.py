#!/usr/bin/env python3
"""The idle window against a bare SDL loop, paired, under Xvfb: the share of a core each uses and
each one's peak resident memory.

    bench/idle_window.py --app build-bench/tapkitchen --bare-loop build-bench/bare_idle_loop

The game runs on a copy of an existing save with helpers hired, so cooks keep hitting while nobody
touches it, on the main screen as a player who closed the offline earnings' dialog and left the
game running sees it (--offline-dialog: behind that dialog, as the save starts); the floor
(bench/bare_window/bare_idle_loop.cpp) is a window of the same size that draws once and then ticks
at 60 Hz drawing nothing. Each pair runs the two in turn (the order alternating), each for
`seconds` after a start-up that is not counted; the CPU is the time its threads ran over that span
as the scheduler counts it (nanoseconds, not clock ticks), the memory its VmHWM just before
SIGTERM. The figures are the medians of each side and of the pairs' ratios.

report.py runs this too; alone it is the quick way to look again after a change.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import pairs as paired  # bench/pairs.py, beside this file
import window_start  # Xvfb, beside this file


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
        cpu = paired.CpuSpan(proc.pid)
        cpu.start()
        t0 = time.monotonic()
        end = t0 + seconds
        while (left := end - time.monotonic()) > 0:
            time.sleep(min(0.25, left))
            cpu.sample()
        used, t1 = cpu.stop(), time.monotonic()
        peak = _peak_kib(proc.pid)
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return used / (t1 - t0), peak


def close_offline_dialog(app, save, env):
    """Makes `save` start on the main screen: a quit through the automation script pays what the
    cooks earned since the save was played and stamps "LastSession"; the stamp is then removed so
    the start a moment later pays nothing whatever second it falls in, as for a player who closed
    the earnings' dialog and left the game running."""
    subprocess.run([app, "script", "-", "--data-dir", save, "--seed", "7"], env=env, check=True,
                   input=b"quit\ndelete pref LastSession\n", stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def measure(app, bare_loop, data_dir, pairs=3, seconds=10.0, log=sys.stderr, dialog=False):
    x = window_start.Xvfb()
    work = tempfile.mkdtemp(prefix="tapkitchen-idle-")
    try:
        xenv = dict(paired.display_free_env(), DISPLAY=x.display, SDL_AUDIODRIVER="dummy")

        def sides(i):
            copy = os.path.join(work, f"save{i}")
            shutil.copytree(data_dir, copy)  # the cooks' work is written; each run starts alike
            if not dialog:
                close_offline_dialog(app, copy, paired.display_free_env())
            return [("game", [app, "--data-dir", copy, "--seed", "7", "--no-ads"]),
                    ("bare", [bare_loop])]

        got = paired.in_turn(pairs, sides, lambda side, cmd: one_run(cmd, xenv, seconds))
    finally:
        x.close()
        shutil.rmtree(work, ignore_errors=True)
    game_cpu, bare_cpu = [g[0] for g in got["game"]], [b[0] for b in got["bare"]]
    game_rss, bare_rss = [g[1] for g in got["game"]], [b[1] for b in got["bare"]]
    rss_ratios = [g / b for g, b in zip(game_rss, bare_rss) if g and b]
    result = {
        "pairs": pairs, "seconds": seconds, "offline_dialog": dialog, "load_average": paired.load_average(),
        "game_cpu": game_cpu, "bare_cpu": bare_cpu,
        "game_rss_kib": game_rss, "bare_rss_kib": bare_rss,
        "game_cpu_median": statistics.median(game_cpu),
        "bare_cpu_median": statistics.median(bare_cpu),
        "cpu_ratio_median": statistics.median(paired.ratios(game_cpu, bare_cpu)),
        "game_rss_median_kib": statistics.median(game_rss),
        "bare_rss_median_kib": statistics.median(bare_rss),
        "rss_ratio_median": statistics.median(rss_ratios) if rss_ratios else None,
    }
    scene = "behind the offline earnings' dialog" if dialog else "on the main screen"
    print(f"  idle window, helpers hitting {scene}, against a bare SDL loop at 60 Hz ({pairs} pairs of "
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
    ap.add_argument("--offline-dialog", action="store_true",
                    help="leave the offline earnings' dialog open over the cooks (as the save starts)")
    ap.add_argument("--json", help="write everything measured here")
    args = ap.parse_args()
    with paired.existing_save(args.app, args.data_dir, "tapkitchen-idle-save-") as data_dir:
        result = measure(args.app, args.bare_loop, data_dir, args.pairs, args.seconds,
                         dialog=args.offline_dialog)
    paired.write_json(args.json, result)
    return 0


if __name__ == "__main__":
    sys.exit(main())
