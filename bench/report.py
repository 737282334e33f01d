#!/usr/bin/env python3
"""Runs Tap Kitchen's benchmarks and whole-process timings and prints one table.

    bench/report.py --bench build-bench/bench/tapkitchen_bench --app build-bench/tapkitchen

1. tapkitchen_bench (Google Benchmark) with repetitions; the median of each benchmark, and of
   the counters the targets name (a busy hour's 99th percentile frame, the offline grant's
   computing time, the speed-up over the one-at-a-time grant).
2. Whole processes, each run under /usr/bin/time -v (peak RSS) and timed from spawn to exit with
   a monotonic clock (the wall clock of time(1) has only 10 ms steps): headless start to the
   first frame on a new and an existing save, --screenshot start to PNG, and, when Xvfb is
   there, the window's first frame and the idle window's CPU share with helpers hitting.
3. Five figures against floors written apart from the game (bench/bare_window, bench/bare_process,
   BM_IdleMinuteFloor, the bare page of bench/page_start.mjs), each measured in this same run,
   the pairs interleaved: the bytes of an idle minute, a whole headless run on an existing save,
   the page's first drawn frame, the idle window's peak memory and its CPU.

Writes the tables as Markdown (--markdown FILE) and everything measured as JSON (--json FILE).
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import idle_window  # bench/idle_window.py, beside this file
import pairs as paired  # bench/pairs.py, beside this file
import window_start  # bench/window_start.py, beside this file

ONE_FRAME = "0.016666666666666666"  # --headless: exactly one frame of 1/60 s
HEADLESS_MARKER = "headless: played 1 frames; quitting"  # on stderr at --log-level info

# A save with helpers hired and some progress, made by playing it: money is given through the
# store before the first start, then the script hires helpers and taps. The existing-save figures
# and the idle window run on it.
SETUP_SCRIPT = """\
set pref Money float 1e9
relaunch
repeat 30 call HelpersUpgradeHandler.UpgrHelper 0
repeat 30 call HelpersUpgradeHandler.UpgrHelper 1
repeat 20 call HelpersUpgradeHandler.UpgrHelper 2
repeat 10 call WeaponUpgradeHandler.UpgrWeapon 0
repeat 50 tap MainScreen/Product
frames 600
"""


def fmt_time(ns):
    if ns is None:
        return "n/a"
    if ns < 1e3:
        return f"{ns:.1f} ns"
    if ns < 1e6:
        return f"{ns / 1e3:.2f} µs"
    if ns < 1e9:
        return f"{ns / 1e6:.2f} ms"
    return f"{ns / 1e9:.2f} s"


def to_ns(value, unit):
    return value * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[unit]


# ---------------------------------------------------------------------------------------------
# Targets. Each rule: a regular expression on the benchmark name, what to read ("time" is the
# median real time in ns, otherwise a counter's name), the limit, and how to show it.
# kind "max": met when value <= limit; "min": met when value >= limit.

TIME_RULES = [
    (r"^BM_SceneFrameWithHelpers", "time", 20e3, "max", "≤ 20 µs"),
    (r"^BM_SceneFrameWithFloatingNumbers", "time", 20e3, "max", "≤ 20 µs"),
    (r"^BM_Tap(/|$)", "time", 50e3, "max", "≤ 50 µs"),
    (r"^BM_SimulateGreedy/hours:100", "time", 120e9, "max", "≤ 2 min on one core"),
    (r"^BM_MaxPurchase1000Levels", "time", 5e6, "max", "≤ 5 ms incl. saves"),
    (r"^BM_IdleRedraw$", "time", 1e6, "max", "≤ 1 ms"),
    (r"^BM_OfflineGrantAllProducts/1000000000(/|$)", "time", 100e6, "max", "≤ 100 ms incl. saves"),
    (r"^BM_OfflineGrantAllProducts/1000000000000(/|$)", "time", 100e6, "max",
     "≤ 100 ms incl. saves"),
    (r"^BM_BackupLateGame(/|$)", "time", 20e6, "max", "≤ 20 ms, off the main thread"),
    (r"^BM_ExportLateGame(/|$)", "time", 50e6, "max", "≤ 50 ms"),
    (r"^BM_ImportLateGame(/|$)", "time", 50e6, "max", "≤ 50 ms"),
]

COUNTER_RULES = [
    # (benchmark regex, counter, scale to ns or None for a plain number, limit, kind, text)
    (r"^BM_BusyHour/background:1", "p99_ms", 1e6, 4e6, "max", "p99 ≤ 4 ms"),
    (r"^BM_BusyHour/background:0", "p99_ms", 1e6, None, "max", "— (files on the main thread)"),
    (r"^BM_BusyHour", "max_ms", 1e6, None, "max", "—"),
    (r"^BM_BusyHour", "over_4ms", None, None, "max", "—"),
    (r"^BM_OfflineGrantAllProducts/1000000000(/|$)", "compute_ms", 1e6, 1e6, "max",
     "≤ 1 ms computing"),
    (r"^BM_OfflineGrantAllProducts/1000000000000(/|$)", "compute_ms", 1e6, 1e6, "max",
     "≤ 1 ms computing"),
    (r"^BM_OfflineGrantAllProducts/", "start_ms", 1e6, None, "max", "—"),
    (r"^BM_OfflineRatio\w*/100000(/|$)", "speedup", None, 1000, "min", "≥ 1000×"),
    (r"^BM_OfflineRatio\w*/1000(/|$)", "speedup", None, None, "min", "—"),
    (r"^BM_SimulateGreedy/hours:100", "cpu_s", 1e9, 120e9, "max", "≤ 2 min of CPU on one core"),
]


def met(value, limit, kind):
    if limit is None or value is None:
        return "—"
    ok = value <= limit if kind == "max" else value >= limit
    return "yes" if ok else "NO"


def run_benchmarks(binary, repetitions, min_time, filter_re, out_json):
    cmd = [binary, f"--benchmark_repetitions={repetitions}",
           "--benchmark_report_aggregates_only=true", f"--benchmark_min_time={min_time}",
           "--benchmark_format=console", f"--benchmark_out={out_json}",
           "--benchmark_out_format=json"]
    if filter_re:
        cmd.append(f"--benchmark_filter={filter_re}")
    print("+ " + " ".join(cmd), file=sys.stderr, flush=True)
    subprocess.run(cmd, check=True, stdout=sys.stderr)
    with open(out_json) as f:
        data = json.load(f)
    rows = []
    with_median = {b["run_name"] for b in data["benchmarks"] if b.get("aggregate_name") == "median"}
    for b in data["benchmarks"]:
        # The median of the repetitions; a benchmark that runs once is its own median.
        if b.get("aggregate_name") != "median" and not (
                b.get("run_type") == "iteration" and b["run_name"] not in with_median):
            continue
        name = re.sub(r"/(iterations|repeats):\d+|/(real|manual)_time", "", b["run_name"])
        counters = {k: v for k, v in b.items()
                    if isinstance(v, (int, float)) and k not in (
                        "real_time", "cpu_time", "iterations", "repetitions", "repetition_index",
                        "threads", "family_index", "per_family_instance_index")}
        rows.append({"name": name, "time_ns": to_ns(b["real_time"], b["time_unit"]),
                     "counters": counters})
    return rows, data.get("context", {})


def benchmark_table(rows):
    table = []
    for r in rows:
        name = r["name"]
        rule = next((t for t in TIME_RULES if re.search(t[0], name)), None)
        if rule:
            table.append((name, fmt_time(r["time_ns"]), rule[4], met(r["time_ns"], rule[2], rule[3])))
        else:
            table.append((name, fmt_time(r["time_ns"]), "—", "—"))
        for pattern, counter, scale, limit, kind, text in COUNTER_RULES:
            if not re.search(pattern, name) or counter not in r["counters"]:
                continue
            v = r["counters"][counter]
            if scale is None:
                shown, value = f"{v:,.0f}×" if counter == "speedup" else f"{v:,.0f}", v
            else:
                shown, value = fmt_time(v * scale), v * scale
            table.append((f"{name} [{counter}]", shown, text, met(value, limit, kind)))
    return table


# ---------------------------------------------------------------------------------------------
# Whole processes.

def direct_run(cmd, env, marker=None):
    """One run, spawned straight from here: (wall ns from spawn to exit, peak RSS in KiB, ns from
    spawn until `marker` appeared on stderr or None)."""
    read_end, write_end = os.pipe()
    start = time.perf_counter_ns()
    pid = os.posix_spawn(cmd[0], cmd, env if env is not None else os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                       (os.POSIX_SPAWN_DUP2, write_end, 2)])
    os.close(write_end)
    seen, buffered, tail = None, b"", b""
    with os.fdopen(read_end, "rb", buffering=0) as err:
        while True:
            chunk = err.read(65536)
            if not chunk:
                break
            if marker and seen is None:
                buffered += chunk
                if marker.encode() in buffered:
                    seen = time.perf_counter_ns() - start
                buffered = buffered[-len(marker) - 1:]
            tail = (tail + chunk)[-400:]
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter_ns() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise RuntimeError(f"{' '.join(cmd)} exited {code}: {tail.decode(errors='replace')}")
    return wall, usage.ru_maxrss, seen


def time_v_rss(cmd, env):
    """Peak RSS in KiB as /usr/bin/time -v reports it for one run."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as tf:
        proc = subprocess.run(["/usr/bin/time", "-v", "-o", tf.name] + cmd, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if proc.returncode != 0:
            raise RuntimeError(f"{' '.join(cmd)} exited {proc.returncode}: "
                               f"{proc.stderr.decode(errors='replace')[-400:]}")
        text = tf.read()
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", text)
    return int(m.group(1)) if m else None


def median_runs(label, runs, make_cmd, env=None, expect_file=None, prepare=None, marker=None):
    """`runs` timed runs, then `runs` runs under /usr/bin/time -v for the peak RSS."""
    walls, marks, rss, rss_direct = [], [], [], []
    for i in range(runs):
        if prepare:
            prepare(i)
        w, r, m = direct_run(make_cmd(i), env, marker)
        if expect_file and not os.path.exists(expect_file):
            raise RuntimeError(f"{' '.join(make_cmd(i))} wrote no {expect_file}")
        walls.append(w)
        rss_direct.append(r)
        if m is not None:
            marks.append(m)
    for i in range(runs):
        if prepare:
            prepare(i)
        r = time_v_rss(make_cmd(i), env)
        if r is not None:
            rss.append(r)
    result = {"label": label, "runs": runs, "wall_ns": walls, "rss_kib": rss,
              "rss_wait4_kib": rss_direct, "marker_ns": marks,
              "wall_median_ns": statistics.median(walls),
              "wall_min_ns": min(walls), "wall_max_ns": max(walls),
              "marker_median_ns": statistics.median(marks) if len(marks) == runs else None,
              "rss_median_kib": statistics.median(rss) if rss else None}
    shown = (f", first frame done at {fmt_time(result['marker_median_ns'])}"
             if result["marker_median_ns"] is not None else "")
    print(f"  {label}: median {fmt_time(result['wall_median_ns'])} to exit "
          f"(min {fmt_time(min(walls))}, max {fmt_time(max(walls))}){shown}, "
          f"peak RSS {result['rss_median_kib']} KiB", file=sys.stderr, flush=True)
    return result


def make_existing_save(app, data_dir, env):
    """Plays a save with helpers hired (script), so later starts load a real save."""
    os.makedirs(data_dir, exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".tks", delete=False) as f:
        f.write(SETUP_SCRIPT)
        script = f.name
    try:
        proc = subprocess.run([app, "script", script, "--data-dir", data_dir, "--seed", "7"],
                              env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        ok = proc.returncode == 0
        if not ok:
            print("  (the save script failed; falling back to ten minutes of headless play)\n"
                  + proc.stderr.decode(errors="replace")[-600:], file=sys.stderr)
    finally:
        os.unlink(script)
    # At least one quit on the machine's clock, so the save has a LastSession.
    subprocess.run([app, "--headless", "600", "--data-dir", data_dir, "--seed", "7"],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    return ok


def has_window(app, work, env):
    """False when this tapkitchen was built without SDL (it says so and exits 2)."""
    proc = subprocess.run([app, "--screenshot", os.path.join(work, "probe.png"), "--data-dir",
                           os.path.join(work, "probe")], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    return b"has no window" not in proc.stderr


def run_processes(app, runs, idle_seconds, work, bare_window=None):
    env = paired.display_free_env()
    results = {}
    results["spawn_overhead_ns"] = statistics.median(
        direct_run(["/bin/true"], env)[0] for _ in range(runs))
    print(f"  spawn and wait of /bin/true: {fmt_time(results['spawn_overhead_ns'])}",
          file=sys.stderr)

    new_root = os.path.join(work, "new")

    def fresh(i):
        shutil.rmtree(new_root, ignore_errors=True)

    results["headless_new"] = median_runs(
        "headless, new save", runs,
        lambda i: [app, "--headless", ONE_FRAME, "--data-dir", new_root, "--seed", "1",
                   "--log-level", "info"],
        env=env, prepare=fresh, marker=HEADLESS_MARKER)

    saved = os.path.join(work, "saved")
    results["save_script_ok"] = make_existing_save(app, saved, env)
    results["headless_existing"] = median_runs(
        "headless, existing save", runs,
        lambda i: [app, "--headless", ONE_FRAME, "--data-dir", saved, "--seed", "1",
                   "--log-level", "info"], env=env, marker=HEADLESS_MARKER)

    if not has_window(app, work, env):
        print("  (this tapkitchen has no window: no screenshot or window figures)", file=sys.stderr)
        return results

    png = os.path.join(work, "shot.png")

    def no_png(i):
        if os.path.exists(png):
            os.unlink(png)

    results["screenshot"] = median_runs(
        "--screenshot, existing save", runs,
        lambda i: [app, "--screenshot", png, "--data-dir", saved, "--seed", "1"],
        env=env, expect_file=png, prepare=no_png)

    if shutil.which("Xvfb") is None:
        print("  (no Xvfb: no window figures)", file=sys.stderr)
        return results
    x = window_start.Xvfb()
    try:
        xenv = dict(env, DISPLAY=x.display, SDL_AUDIODRIVER="dummy")
        try:
            game_cmd = [app, "--data-dir", saved, "--seed", "1", "--no-ads",
                        "--quit-after-frames", "1"]
            if bare_window and os.path.exists(bare_window):
                # Paired with a bare SDL window, on quiet cores at real-time priority where
                # allowed, on a display of its own (bench/window_start.py).
                results["window_vs_bare"] = window_start.measure(
                    app, bare_window, saved, pairs=2 * runs - 1)
            results["window_first_frame"] = median_runs(
                "window first frame (Xvfb)", runs, lambda i: game_cmd, env=xenv)
        except RuntimeError as e:
            print(f"  (window first frame not measured: {e})", file=sys.stderr)
        share, _ = idle_window.one_run([app, "--data-dir", saved, "--seed", "7", "--no-ads"],
                                       xenv, idle_seconds)
        results["window_idle_cpu"] = share
        print(f"  idle window, helpers hitting: {share * 100:.2f} % of one core", file=sys.stderr)
    finally:
        x.close()
    return results


def process_table(p):
    rows = []

    def add(key, name, target_ns, target_text, rss_limit_mb, rss_text):
        if key not in p:
            return
        r = p[key]
        if r.get("marker_median_ns") is not None:
            rows.append((f"{name} (median of {r['runs']})", fmt_time(r["marker_median_ns"]),
                         target_text, met(r["marker_median_ns"], target_ns, "max")))
            rows.append((f"{name}, and its quit (to exit)", fmt_time(r["wall_median_ns"]), "—",
                         "—"))
        else:
            rows.append((f"{name} (median of {r['runs']})", fmt_time(r["wall_median_ns"]),
                         target_text, met(r["wall_median_ns"], target_ns, "max")))
        if r["rss_median_kib"] is not None:
            mb = r["rss_median_kib"] / 1024
            rows.append((f"{name}: peak RSS", f"{mb:.1f} MiB", rss_text,
                         met(mb, rss_limit_mb, "max")))

    add("headless_new", "process start → first frame, headless, new save", None, "—", 30,
        "≤ 30 MB")
    add("headless_existing", "process start → first frame, headless, existing save", 30e6,
        "≤ 30 ms", 30, "≤ 30 MB")
    add("screenshot", "--screenshot start → PNG (to exit)", 300e6, "≤ 300 ms", 120, "≤ 120 MB")
    add("window_first_frame", "window start → first frame, Xvfb (to exit)", 300e6, "≤ 300 ms",
        120, "≤ 120 MB")
    if "window_vs_bare" in p:
        v = p["window_vs_bare"]
        rows.append((f"window start → first frame presented, Xvfb, paired (median of {v['pairs']})",
                     fmt_time(v["game_median_ns"]), "—", "—"))
        rows.append((f"bare SDL window start → first frame presented, Xvfb, paired "
                     f"(median of {v['pairs']})", fmt_time(v["bare_median_ns"]), "—", "—"))
        low, high = v["ratio_quartiles"]
        rows.append((f"window first frame against the bare SDL window: median of {v['pairs']} "
                     f"pairs' ratios (quartiles {low:.2f} to {high:.2f})",
                     f"{v['ratio_median']:.2f}×", "≤ 1.2×", met(v["ratio_median"], 1.2, "max")))
    if "window_idle_cpu" in p:
        share = p["window_idle_cpu"]
        rows.append(("idle window with helpers hitting, Xvfb: CPU", f"{share * 100:.2f} % of a core",
                     "≤ 5 %", met(share, 0.05, "max")))
    return rows


# ---------------------------------------------------------------------------------------------
# Against the floors.

def headless_vs_bare(app, bare, saved, env, pairs):
    """A whole headless run on the existing save against bare_headless on it, in turn; and a run
    that says when its first frame is done (--log-level info), whose start to first frame is held
    against the same bare run (everything a start must do before it can draw)."""
    game_cmd = [app, "--headless", ONE_FRAME, "--data-dir", saved, "--seed", "1"]
    marked_cmd = game_cmd + ["--log-level", "info"]
    sides = [("game", game_cmd), ("bare", [bare, saved]), ("marked", marked_cmd)]

    def run(side, cmd):
        return direct_run(cmd, env, HEADLESS_MARKER if side == "marked" else None)

    got = paired.in_turn(pairs, sides, run, warmup=1)  # the first round is a warm-up
    game, floor = [g[0] for g in got["game"]], [b[0] for b in got["bare"]]
    first = [m[2] for m in got["marked"]]
    out = {"pairs": pairs, "game_ns": game, "bare_ns": floor,
           "game_median_ns": statistics.median(game), "bare_median_ns": statistics.median(floor),
           **paired.ratio_summary(game, floor)}
    if all(f is not None for f in first):
        out.update({"first_frame_ns": first, "first_frame_median_ns": statistics.median(first),
                    **paired.ratio_summary(first, floor, "first_frame_ratio")})
    return out


def page_vs_bare(pairs):
    """bench/page_start.mjs's pairs, or None when the site or the browser's tools are missing."""
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    site = os.environ.get("TK_SITE", os.path.join(root, "build-web", "site"))
    if not (shutil.which("node") and os.path.exists(os.path.join(site, "index.html")) and
            os.path.isdir(os.path.join(root, "tests", "web", "node_modules", "puppeteer-core"))):
        print("  (no built site, node or puppeteer: no page figure; scripts/test-web makes them)",
              file=sys.stderr)
        return None
    proc = subprocess.run(["node", os.path.join(here, "page_start.mjs"), str(pairs)],
                          stdout=subprocess.PIPE, stderr=sys.stderr, timeout=900)
    if proc.returncode != 0:
        print(f"  (the page figure failed: exit {proc.returncode})", file=sys.stderr)
        return None
    return json.loads(proc.stdout.decode().strip().splitlines()[-1])


def run_floors(app, bare_headless, bare_loop, runs, idle_seconds, work, bench_rows):
    env = paired.display_free_env()
    out = {}
    byname = {r["name"]: r for r in bench_rows}
    game, floor = byname.get("BM_IdleMinuteWrites/0"), byname.get("BM_IdleMinuteFloor")
    if game and floor and "bytes_per_min" in game["counters"] and "bytes_per_min" in floor["counters"]:
        out["idle_minute_bytes"] = {"game": game["counters"]["bytes_per_min"],
                                    "bare": floor["counters"]["bytes_per_min"]}
        if "file_syncs_per_s" in game["counters"]:
            out["idle_minute_bytes"]["file_syncs_per_s"] = game["counters"]["file_syncs_per_s"]
    saved = os.path.join(work, "floor-save")
    make_existing_save(app, saved, env)
    if bare_headless and os.path.exists(bare_headless):
        out["headless_process"] = headless_vs_bare(app, bare_headless, saved, env, runs)
        h = out["headless_process"]
        print(f"  headless run to exit, existing save, against a bare process reading the save "
              f"({runs} pairs): {fmt_time(h['game_median_ns'])} against "
              f"{fmt_time(h['bare_median_ns'])}, ratio {h['ratio_median']:.2f}×", file=sys.stderr)
        if "first_frame_ratio_median" in h:
            print(f"  headless start to its first frame: {fmt_time(h['first_frame_median_ns'])}, "
                  f"ratio {h['first_frame_ratio_median']:.2f}× to the bare process", file=sys.stderr)
    page = page_vs_bare(max(3, runs // 2))
    if page:
        out["page_first_frame"] = page
        print(f"  page navigation to its first drawn frame against a bare page: "
              f"{page['game_median_ms']:.0f} "
              f"ms against {page['bare_median_ms']:.0f} ms, ratio {page['ratio_median']:.2f}×",
              file=sys.stderr)
    if bare_loop and os.path.exists(bare_loop) and shutil.which("Xvfb") and has_window(app, work, env):
        out["idle_window"] = idle_window.measure(app, bare_loop, saved, pairs=3,
                                                 seconds=max(5.0, idle_seconds / 2))
    return out


def floors_table(f):
    """Rows: figure, the game's, the floor's, the ratio, the target, met?"""
    rows = []
    if "idle_minute_bytes" in f:
        b = f["idle_minute_bytes"]
        ratio = b["game"] / b["bare"]
        syncs = f" ({b['file_syncs_per_s']:.1f} file syncs a second)" if "file_syncs_per_s" in b else ""
        rows.append(("bytes written in an idle minute, four cooks hitting (BM_IdleMinuteWrites/0)",
                     f"{b['game'] / 1e3:.0f} kB{syncs}", f"{b['bare'] / 1e3:.0f} kB (one WAL commit per "
                     "real change, BM_IdleMinuteFloor)", f"{ratio:.2f}×", "≤ 1.5×",
                     met(ratio, 1.5, "max")))
    if "headless_process" in f:
        h = f["headless_process"]
        low, high = h["ratio_quartiles"]
        rows.append((f"whole headless process, start to exit, existing save (median of {h['pairs']} "
                     "pairs)", fmt_time(h["game_median_ns"]),
                     f"{fmt_time(h['bare_median_ns'])} (a bare process reading the store and the "
                     "files)", f"{h['ratio_median']:.2f}× ({low:.2f}–{high:.2f})", "≤ 1.8×",
                     met(h["ratio_median"], 1.8, "max")))
        if "first_frame_ratio_median" in h:
            low, high = h["first_frame_ratio_quartiles"]
            rows.append((f"headless start to its first frame, existing save (median of "
                         f"{h['pairs']} runs, in turn with those pairs)",
                         fmt_time(h["first_frame_median_ns"]),
                         f"{fmt_time(h['bare_median_ns'])} (the same bare process, to its exit)",
                         f"{h['first_frame_ratio_median']:.2f}× ({low:.2f}–{high:.2f})", "≤ 1.5×",
                         met(h["first_frame_ratio_median"], 1.5, "max")))
    if "page_first_frame" in f:
        p = f["page_first_frame"]
        low, high = p["ratio_quartiles"]
        rows.append((f"page: navigation to the first drawn frame, `scripts/web serve` (median of "
                     f"{p['pairs']} pairs)", f"{p['game_median_ms']:.0f} ms",
                     f"{p['bare_median_ms']:.0f} ms (a bare page that instantiates a tiny wasm "
                     "module and draws once)", f"{p['ratio_median']:.2f}× ({low:.2f}–{high:.2f})",
                     "≤ 2.5×", met(p["ratio_median"], 2.5, "max")))
    if "idle_window" in f:
        w = f["idle_window"]
        rows.append((f"window peak RSS, idle with cooks hitting (median of {w['pairs']} pairs)",
                     f"{w['game_rss_median_kib'] / 1024:.1f} MiB",
                     f"{w['bare_rss_median_kib'] / 1024:.1f} MiB (a bare SDL window)",
                     f"{w['rss_ratio_median']:.2f}×", "≤ 2×", met(w["rss_ratio_median"], 2, "max")))
        ok = "yes" if w["game_cpu_median"] <= 0.01 and w["cpu_ratio_median"] <= 3 else "NO"
        rows.append((f"idle window CPU, cooks hitting (median of {w['pairs']} pairs)",
                     f"{w['game_cpu_median'] * 100:.2f} % of a core",
                     f"{w['bare_cpu_median'] * 100:.2f} % (an SDL loop at 60 Hz drawing nothing)",
                     f"{w['cpu_ratio_median']:.1f}×", "≤ 1 % and ≤ 3×", ok))
    return rows


def floors_markdown(rows):
    out = ["| figure | measured | floor | ratio | target | met? |", "|---|---|---|---|---|---|"]
    out += [f"| {' | '.join(r)} |" for r in rows]
    return "\n".join(out) + "\n"


def markdown(rows):
    out = ["| benchmark | median | target | met? |", "|---|---|---|---|"]
    out += [f"| {a} | {b} | {c} | {d} |" for a, b, c, d in rows]
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bench", required=True, help="tapkitchen_bench")
    ap.add_argument("--app", required=True, help="tapkitchen")
    ap.add_argument("--runs", type=int, default=11, help="runs of each whole process")
    ap.add_argument("--repetitions", type=int, default=5, help="repetitions of each benchmark")
    ap.add_argument("--min-time", default="0.2", help="seconds per benchmark repetition")
    ap.add_argument("--filter", default="", help="only the benchmarks matching this")
    ap.add_argument("--idle-seconds", type=float, default=20)
    ap.add_argument("--bare-window", help="bare_sdl_window, for the paired window start")
    ap.add_argument("--bare-loop", help="bare_idle_loop, the idle window's floor")
    ap.add_argument("--bare-headless", help="bare_headless, the headless run's floor")
    ap.add_argument("--skip-floors", action="store_true")
    ap.add_argument("--floors-markdown", help="write the table against the floors here")
    ap.add_argument("--skip-benchmarks", action="store_true")
    ap.add_argument("--skip-processes", action="store_true")
    ap.add_argument("--markdown", help="write the table here")
    ap.add_argument("--json", help="write every measurement here")
    args = ap.parse_args()

    began = time.monotonic()
    work = tempfile.mkdtemp(prefix="tapkitchen-bench-", dir=os.environ.get("TK_BENCH_DIR"))
    everything = {}
    rows, floor_rows = [], []
    try:
        if not args.skip_benchmarks:
            bench_rows, context = run_benchmarks(args.bench, args.repetitions, args.min_time,
                                                 args.filter, os.path.join(work, "bench.json"))
            everything["benchmarks"] = bench_rows
            everything["context"] = context
            rows += benchmark_table(bench_rows)
        if not args.skip_processes:
            print("whole processes:", file=sys.stderr, flush=True)
            p = run_processes(args.app, args.runs, args.idle_seconds, work, args.bare_window)
            everything["processes"] = p
            rows += process_table(p)
        if not args.skip_floors:
            print("against the floors:", file=sys.stderr, flush=True)
            f = run_floors(args.app, args.bare_headless, args.bare_loop, args.runs,
                           args.idle_seconds, work, everything.get("benchmarks", []))
            everything["floors"] = f
            floor_rows = floors_table(f)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    everything["seconds"] = time.monotonic() - began

    table = markdown(rows)
    print(table)
    floors = floors_markdown(floor_rows)
    if floor_rows:
        print(floors)
    if args.floors_markdown:
        with open(args.floors_markdown, "w") as f:
            f.write(floors)
    print(f"(measured in {everything['seconds']:.0f} s)")
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(table)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(everything, f, indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
