"""What the paired measurements share (report.py, window_start.py, idle_window.py).

A figure against its floor is measured in pairs: the game and the floor run in turn, the order
alternating from one pair to the next, so neither always runs first on a machine whose load drifts;
the figure is the median of the pairs' ratios, with its quartiles.
"""

import contextlib
import json
import os
import shutil
import statistics
import tempfile


def in_turn(count, sides, run, warmup=0):
    """Runs `warmup + count` rounds of `sides` (a list of (name, command), or a function of the
    round's index that returns one), reversing the order in every odd round; `run(name, command)`
    measures one. Returns {name: [what run returned, one per counted round]}; warm-up rounds are
    run and dropped."""
    got = {}
    for i in range(warmup + count):
        order = list(sides(i) if callable(sides) else sides)
        if i % 2:
            order.reverse()
        measured = {name: run(name, cmd) for name, cmd in order}
        if i >= warmup:
            for name, value in measured.items():
                got.setdefault(name, []).append(value)
    return got


def quartiles(values):
    """The first and third quartiles; the extremes where there are too few values for them."""
    if len(values) < 4:
        return min(values), max(values)
    q = statistics.quantiles(values, n=4)
    return q[0], q[2]


def ratios(game, floor):
    """Each pair's game over floor (infinite where the floor measured nothing)."""
    return [g / f if f > 0 else float("inf") for g, f in zip(game, floor)]


def ratio_summary(game, floor, prefix="ratio"):
    """{prefix_median, prefix_quartiles} of the pairs' ratios."""
    r = ratios(game, floor)
    return {f"{prefix}_median": statistics.median(r), f"{prefix}_quartiles": quartiles(r)}


def load_average():
    """The 1, 5 and 15 minute load averages as /proc/loadavg writes them."""
    with open("/proc/loadavg") as f:
        return f.read().split()[:3]


def cpu_seconds(pid):
    """The user and system time process `pid` has used so far, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime + stime


def thread_cpu_ns(pid):
    """{thread id: nanoseconds on a CPU so far} of each live thread of process `pid`, from the
    scheduler's own count (/proc/PID/task/TID/schedstat), which is exact where /proc/PID/stat
    rounds to clock ticks; {} when the kernel keeps no such count."""
    out = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return out
    for tid in tids:
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                out[tid] = int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # the thread ended meanwhile
    return out


class CpuSpan:
    """The CPU time a process uses from start() to stop(), summed over its threads at nanosecond
    precision. sample() between them keeps up with threads that start and end within the span
    (the sound thread does): a thread is counted up to the last sample that saw it.
    Falls back to the clock ticks of /proc/PID/stat where the kernel has no schedstat."""

    def __init__(self, pid):
        self.pid = pid
        self.base = {}
        self.last = {}
        self.ticks = None

    def start(self):
        self.base = thread_cpu_ns(self.pid)
        self.last = dict(self.base)
        if not self.base:
            self.ticks = cpu_seconds(self.pid)

    def sample(self):
        self.last.update(thread_cpu_ns(self.pid))

    def stop(self):
        """Seconds of CPU over the span."""
        if self.ticks is not None:
            return cpu_seconds(self.pid) - self.ticks
        self.sample()
        return sum(ns - self.base.get(tid, 0) for tid, ns in self.last.items()) / 1e9


def display_free_env():
    """This process's environment without DISPLAY, so nothing reaches the desktop's display."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    return env


@contextlib.contextmanager
def existing_save(app, data_dir=None, prefix="tapkitchen-save-"):
    """`data_dir` when given; else a save played by report.py's script in a temporary folder,
    removed afterwards (the same save as the other whole-process figures)."""
    if data_dir:
        yield data_dir
        return
    import report  # beside this file; imported late, as report.py imports the others

    work = tempfile.mkdtemp(prefix=prefix)
    try:
        saved = os.path.join(work, "saved")
        report.make_existing_save(app, saved, display_free_env())
        yield saved
    finally:
        shutil.rmtree(work, ignore_errors=True)


def write_json(path, result):
    """Everything measured, to `path` when one was asked for."""
    if path:
        with open(path, "w") as f:
            json.dump(result, f, indent=2)
