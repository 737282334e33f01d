#!/usr/bin/env python3
"""The window's first frame against a bare SDL window's, paired, under Xvfb.

    bench/window_start.py --app build-bench/tapkitchen --bare-window build-bench/bare_sdl_window

Both programs print, with TK_WINDOW_STATS=1, the monotonic moment each step of their start is
done ("tapkitchen: start: first frame presented at N ns"); the time of a step is that moment less
the moment this script spawned the process, so neither this script's own wake-ups nor the pipe
are in the figure. The two run in pairs, in turn (game then bare, then bare then game, so neither
always runs first), after warm-up pairs that are not counted; the figure is the median of the
pairs' ratios, with its quartiles, and the median of each side.

The machine this runs on is shared, so the runs are made as quiet as this user may make them:
the measured processes and this script on the least busy cores of the moment (two, since the
game boots on a second thread while it connects to the display), Xvfb on another, and all of
them at real-time priority (SCHED_FIFO) where that is allowed, else at the lowest nice value
allowed. What was granted is printed and kept in the JSON.

report.py runs this too; alone it is the quick way to look again after a change.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import time

import pairs as paired  # bench/pairs.py, beside this file

MARK = re.compile(rb"start: ([a-z ]+) at (\d+) ns")
FIRST = "first frame presented"


def busy_cores(seconds=0.5):
    """The cores this process may use, least busy first, from /proc/stat over `seconds`."""
    def snap():
        out = {}
        with open("/proc/stat") as f:
            for line in f:
                if line.startswith("cpu") and line[3].isdigit():
                    name, *fields = line.split()
                    v = list(map(int, fields))
                    out[int(name[3:])] = (sum(v[:8]), v[3] + v[4])  # total, idle + iowait
        return out

    a = snap()
    time.sleep(seconds)
    b = snap()
    allowed = os.sched_getaffinity(0)
    share = {}
    for cpu in allowed:
        if cpu in a and cpu in b:
            total = b[cpu][0] - a[cpu][0]
            idle = b[cpu][1] - a[cpu][1]
            share[cpu] = 1 - idle / total if total else 1.0
    return sorted(share, key=share.get), share


class Quiet:
    """Real-time priority and a choice of cores for this process (and what it spawns)."""

    def __init__(self, pin=True, priority=True):
        self.granted = "none"
        self.client_cores = self.server_cores = None
        self._old_affinity = os.sched_getaffinity(0)
        self._old_policy = os.sched_getscheduler(0)
        self._old_param = os.sched_getparam(0)
        self._old_nice = os.getpriority(os.PRIO_PROCESS, 0)
        if pin and len(self._old_affinity) >= 3:
            order, self.busy = busy_cores()
            self.client_cores, self.server_cores = set(order[:2]), {order[2]}
        if priority:
            try:
                os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(1))
                self.granted = "SCHED_FIFO 1"
            except (PermissionError, OSError):
                for nice in (-20, -10, -5):
                    try:
                        os.setpriority(os.PRIO_PROCESS, 0, nice)
                        self.granted = f"nice {nice}"
                        break
                    except (PermissionError, OSError):
                        continue

    def server_preexec(self):
        """For the display server: its own core (inherits the priority)."""
        if self.server_cores:
            os.sched_setaffinity(0, self.server_cores)

    def enter_clients(self):
        if self.client_cores:
            os.sched_setaffinity(0, self.client_cores)

    def restore(self):
        os.sched_setaffinity(0, self._old_affinity)
        try:
            os.sched_setscheduler(0, self._old_policy, self._old_param)
        except OSError:
            pass
        try:
            os.setpriority(os.PRIO_PROCESS, 0, self._old_nice)
        except OSError:
            pass

    def describe(self):
        cores = (f"clients on cores {sorted(self.client_cores)}, Xvfb on {sorted(self.server_cores)}"
                 if self.client_cores else "cores not chosen")
        return f"priority {self.granted}, {cores}"


class Xvfb:
    """One virtual display for all runs (its own start is not counted)."""

    def __init__(self, preexec=None):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=preexec)
        os.close(w)
        with os.fdopen(r) as f:
            self.display = ":" + f.readline().strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def run_marked(cmd, env):
    """Runs `cmd` to its exit; the moments of its start marks in ns after the spawn."""
    read_end, write_end = os.pipe()
    spawned = time.monotonic_ns()
    pid = os.posix_spawn(cmd[0], cmd, env,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                       (os.POSIX_SPAWN_DUP2, write_end, 2)])
    os.close(write_end)
    with os.fdopen(read_end, "rb") as err:
        text = err.read()
    _, status, _ = os.wait4(pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise RuntimeError(f"{' '.join(cmd)} exited {code}: {text[-400:].decode(errors='replace')}")
    marks = {m.group(1).decode(): int(m.group(2)) - spawned for m in MARK.finditer(text)}
    if FIRST not in marks:
        raise RuntimeError(f"{' '.join(cmd)} printed no '{FIRST}' mark (TK_WINDOW_STATS)")
    return marks


def measure(app, bare, data_dir, pairs=21, warmup=2, pin=True, priority=True, log=sys.stderr):
    """The paired measurement; a dict of everything measured (times in ns)."""
    env = paired.display_free_env()
    quiet = Quiet(pin, priority)
    x = Xvfb(quiet.server_preexec)
    game_cmd = [app, "--data-dir", data_dir, "--seed", "1", "--no-ads", "--quit-after-frames", "1"]
    try:
        quiet.enter_clients()
        xenv = dict(env, DISPLAY=x.display, SDL_AUDIODRIVER="dummy", TK_WINDOW_STATS="1")
        got = paired.in_turn(pairs, [("game", game_cmd), ("bare", [bare])],
                             lambda side, cmd: run_marked(cmd, xenv), warmup)
    finally:
        x.close()
        quiet.restore()
    game, bare_runs = got["game"], got["bare"]
    game_ns, bare_ns = [g[FIRST] for g in game], [b[FIRST] for b in bare_runs]

    def steps(runs):
        names = sorted({n for r in runs for n in r}, key=lambda n: statistics.median(
            r[n] for r in runs if n in r))
        return {n: statistics.median(r[n] for r in runs if n in r) for n in names}

    result = {
        "pairs": pairs, "warmup": warmup, "quiet": quiet.describe(),
        "load_average": paired.load_average(),
        "game_ns": game_ns, "bare_ns": bare_ns, "ratios": paired.ratios(game_ns, bare_ns),
        "game_median_ns": statistics.median(game_ns),
        "bare_median_ns": statistics.median(bare_ns),
        **paired.ratio_summary(game_ns, bare_ns),
        "game_steps_ns": steps(game), "bare_steps_ns": steps(bare_runs),
    }
    print(f"  window start, paired with a bare SDL window ({pairs} pairs, {quiet.describe()}): "
          f"{result['game_median_ns'] / 1e6:.1f} ms against {result['bare_median_ns'] / 1e6:.1f} ms,"
          f" ratio {result['ratio_median']:.2f}× (quartiles {result['ratio_quartiles'][0]:.2f} to "
          f"{result['ratio_quartiles'][1]:.2f})", file=log)
    for side in ("game", "bare"):
        shown = ", ".join(f"{n} {v / 1e6:.1f}" for n, v in result[f"{side}_steps_ns"].items())
        print(f"    {side} (ms after spawn, medians): {shown}", file=log)
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--app", required=True, help="tapkitchen")
    ap.add_argument("--bare-window", required=True, help="bare_sdl_window")
    ap.add_argument("--data-dir", help="an existing save (default: one played by report.py's script)")
    ap.add_argument("--pairs", type=int, default=21)
    ap.add_argument("--warmup", type=int, default=2)
    ap.add_argument("--no-pin", action="store_true", help="leave the cores to the scheduler")
    ap.add_argument("--no-priority", action="store_true", help="normal scheduling priority")
    ap.add_argument("--json", help="write everything measured here")
    args = ap.parse_args()
    with paired.existing_save(args.app, args.data_dir, "tapkitchen-window-start-") as data_dir:
        result = measure(args.app, args.bare_window, data_dir, args.pairs, args.warmup,
                         not args.no_pin, not args.no_priority)
    paired.write_json(args.json, result)
    return 0


if __name__ == "__main__":
    sys.exit(main())
