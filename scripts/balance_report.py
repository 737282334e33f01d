#!/usr/bin/env python3
"""Draws the balance plots from the runs of scripts/balance and writes the report.

Each run directory holds series.csv, events.csv and summary.json of `tapkitchen simulate`. The
report keeps the text between the findings markers of an existing report, so the findings
written by hand survive a new run; everything else is rewritten from the runs.
"""
import argparse
import csv
import json
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

STRATEGIES = ["idle", "casual", "active", "greedy"]
SWEEP = [("10", "greedy-bankrupt-10"), ("30", "greedy-bankrupt-30"), ("100", "greedy"),
         ("300", "greedy-bankrupt-300"), ("never", "greedy-bankrupt-never")]
# The lines of the time plots: the four strategies and the greedy bot that never goes bankrupt.
LINES = [(n, n) for n in STRATEGIES] + [("greedy-bankrupt-never", "greedy, never bankrupt")]
PLOTS = ["money.png", "level.png", "unlocks.png", "earnings.png", "bankruptcy.png"]
BEGIN, END = "<!-- findings:begin -->", "<!-- findings:end -->"


def load(runs, name):
    d = os.path.join(runs, name)
    if not os.path.isdir(d):
        return None
    with open(os.path.join(d, "series.csv")) as f:
        series = list(csv.DictReader(f))
    with open(os.path.join(d, "events.csv")) as f:
        events = list(csv.DictReader(f))
    with open(os.path.join(d, "summary.json")) as f:
        summary = json.load(f)
    return {"series": series, "events": events, "summary": summary}


def save(fig, path):
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    plt.close(fig)


def hours(rows):
    return [int(r["minute"]) / 60 for r in rows]


def plot_money(runs, path):
    fig, (earned, held) = plt.subplots(2, 1, figsize=(8, 7), sharex=True)
    for name, label in LINES:
        r = runs.get(name)
        if not r:
            continue
        xs = hours(r["series"])
        # A log scale has no 0: nothing earned, an empty purse is drawn at 1.
        total = [max(float(x["income_online"]) + float(x["income_offline"]), 1.0) for x in r["series"]]
        purse = [max(float(x["money"]), 1.0) for x in r["series"]]
        earned.plot(xs, total, label=label, linewidth=1.2)
        held.plot(xs, purse, label=label, linewidth=0.6)
    for ax in (earned, held):
        ax.set_yscale("log")
        ax.grid(True, which="major", alpha=0.3)
    earned.set_ylabel("money earned in all (log)")
    earned.set_title("Money over time: earned in all, and the balance (0 drawn at 1)")
    earned.legend(fontsize=8)
    held.set_ylabel("balance (log)")
    held.set_xlabel("game hours")
    save(fig, path)


def plot_level(runs, path):
    fig, ax = plt.subplots(figsize=(8, 4.5))
    for name, label in LINES:
        r = runs.get(name)
        if r:
            ax.step(hours(r["series"]), [int(x["hat_level"]) for x in r["series"]], where="post",
                    label=label, linewidth=1)
    ax.set_xlabel("game hours")
    ax.set_ylabel("cooking level")
    ax.set_ylim(-0.5, 22.5)
    ax.set_title("Cooking level over time")
    ax.legend()
    ax.grid(True, alpha=0.3)
    save(fig, path)


def unlock_times(summary):
    """(label, hours) of every first unlock, in the order of the levels that bring them."""
    items = [("P " + p["name"], p["seconds"] / 3600) for p in summary["seconds_to_product_unlock"]]
    items += [("D " + d["name"], d["seconds"] / 3600) for d in summary["seconds_to_dish_unlock"]]
    return sorted(items, key=lambda it: it[1])


def plot_unlocks(runs, path):
    fig, ax = plt.subplots(figsize=(8, 4.5))
    for name, label in LINES:
        r = runs.get(name)
        if not r:
            continue
        times = [t for _, t in unlock_times(r["summary"])]
        ax.step([0] + times, [0] + list(range(1, len(times) + 1)), where="post", label=label,
                linewidth=1)
    ax.set_xlabel("game hours")
    ax.set_ylabel("products and dishes unlocked (of 75)")
    ax.set_ylim(0, 76)
    ax.set_title("Time to each unlock (28 products, 47 dishes)")
    ax.legend()
    ax.grid(True, alpha=0.3)
    save(fig, path)


def plot_earnings(runs, path):
    bars = []  # (label, [(hour, rate)])
    for name in STRATEGIES:
        r = runs.get(name)
        if not r:
            continue
        on = [(e["hour"], e["online_money_per_hour"]) for e in r["summary"]["earnings"]]
        bars.append((name + " online", on))
        off = [(e["hour"], e["offline_money_per_hour"]) for e in r["summary"]["earnings"]
               if e["offline_money_per_hour"] is not None]
        if off:
            bars.append((name + " offline", off))
    points = sorted({h for _, rates in bars for h, _ in rates})
    fig, ax = plt.subplots(figsize=(8, 4.5))
    width = 0.8 / max(1, len(bars))
    for i, (label, rates) in enumerate(bars):
        by_hour = dict(rates)
        xs = [j + i * width for j, h in enumerate(points) if h in by_hour]
        ys = [max(by_hour[h] or 0, 1.0) for h in points if h in by_hour]
        ax.bar(xs, ys, width, label=label, hatch="//" if "offline" in label else None)
    ax.set_xticks([j + 0.4 - width / 2 for j in range(len(points))])
    ax.set_xticklabels(["hour %d" % h for h in points])
    ax.set_yscale("log")
    ax.set_ylabel("money earned per hour (log; 0 drawn at 1)")
    ax.set_title("Earning rates online and offline, in the hour ending at each point")
    ax.legend(fontsize=8)
    ax.grid(True, axis="y", alpha=0.3)
    save(fig, path)


def sweep_rows(runs):
    rows = []
    for label, name in SWEEP:
        r = runs.get(name)
        if not r:
            continue
        s = r["summary"]
        t22 = s["seconds_to_level"].get("22")
        top = max([int(x) for x in s["seconds_to_level"]] or [0])
        rows.append((label, None if t22 is None else t22 / 3600, top, s["end"]["bankruptcies"]))
    return rows


def plot_bankruptcy(runs, path, run_hours):
    rows = sweep_rows(runs)
    fig, ax = plt.subplots(figsize=(8, 4.5))
    xs = list(range(len(rows)))
    ys = [t if t is not None else run_hours for _, t, _, _ in rows]
    colours = ["tab:green" if t is not None else "tab:grey" for _, t, _, _ in rows]
    ax.bar(xs, ys, color=colours)
    for x, (label, t, top, n) in zip(xs, rows):
        text = ("%.1f h" % t) if t is not None else ("not in %g h\n(top level %d)" % (run_hours, top))
        ax.text(x, ys[x], text + "\n%d bankruptcies" % n, ha="center", va="bottom", fontsize=8)
    ax.set_xticks(xs)
    ax.set_xticklabels([label if label == "never" else "at %s points" % label
                        for label, _, _, _ in rows])
    ax.set_ylabel("game hours to cooking level 22")
    ax.set_ylim(0, run_hours * 1.35)
    ax.set_title("greedy: the bankruptcy threshold against the time to level 22")
    save(fig, path)


def fmt_h(seconds):
    if seconds is None:
        return "—"
    h = seconds / 3600
    return "%.2f h" % h if h < 10 else "%.1f h" % h


def fmt_n(v):
    if v is None:
        return "—"
    v = float(v)
    if abs(v) >= 1e6:
        return "%.3g" % v
    return "%d" % round(v)


def report(runs, plots_rel, run_hours, old_findings, version):
    out = []
    w = out.append
    w("# Tap Kitchen: balance\n")
    w("How the game plays over days of game time, measured on the real game: `scripts/balance`")
    w("lets each bot of `tapkitchen simulate` (README.md) play %g game hours from a new save at" % run_hours)
    w("60 frames a game second, seed 1, then draws these plots and tables from the runs'")
    w("`series.csv`, `events.csv` and `summary.json`. The findings at the end are written by hand")
    w("from them; everything else is rewritten by every run.\n")
    w("Made from: %s.\n" % version)
    w("The bots: `idle` taps nothing and only hires cooks and cooks; `casual` taps 3 times a")
    w("second for 10 minutes an hour and closes the game for the other 50 (each reopening runs the")
    w("offline earnings step as a new start does); `active` taps 8 times a second all the time;")
    w("the three look at the kitchen and the shop once a minute and buy the cheapest row.")
    w("`greedy` taps 8 times a second and looks every second: it cooks what the order lacks, else")
    w("the dish that pays most, fills the order, buys the row that adds the most damage a second")
    w("per coin (and waits for it), and goes bankrupt once that would give 100 points (the sweep")
    w("below varies this), spending the points on crit chance, crit damage, weaker products.\n")
    w("## Money\n\n![money over time](%s/money.png)\n" % plots_rel)
    w("## Cooking level\n\n![cooking level over time](%s/level.png)\n" % plots_rel)
    w("| strategy | " + " | ".join("level %d" % l for l in (1, 5, 10, 15, 20, 22)) + " |")
    w("|---|" + "---|" * 6)
    for name in STRATEGIES:
        r = runs.get(name)
        if r:
            t = r["summary"]["seconds_to_level"]
            w("| %s | " % name + " | ".join(fmt_h(t.get(str(l))) for l in (1, 5, 10, 15, 20, 22)) + " |")
    w("\n(— : not reached in the run; the time is the first time the level is reached.)\n")
    w("## Unlocks\n\n![time to each unlock](%s/unlocks.png)\n" % plots_rel)
    w("| strategy | unlocked | last unlock | at |")
    w("|---|---|---|---|")
    for name in STRATEGIES:
        r = runs.get(name)
        if r:
            u = unlock_times(r["summary"])
            last = u[-1] if u else ("—", None)
            w("| %s | %d of 75 | %s | %s |" % (name, len(u), last[0][2:] if u else "—",
                                           fmt_h(last[1] * 3600 if u else None)))
    w("")
    w("## Online and offline\n\n![earning rates](%s/earnings.png)\n" % plots_rel)
    w("Online: the money that cooking and orders paid while the game was open, per open hour.")
    w("Offline: what the drops collected while the game was closed paid when the bot cooked them")
    w("right after the reopening, per closed hour.\n")
    w("| strategy | hour | online money/h | offline money/h | online drops/h | offline drops/h |")
    w("|---|---|---|---|---|---|")
    for name in STRATEGIES:
        r = runs.get(name)
        if r:
            for e in r["summary"]["earnings"]:
                w("| %s | %d | %s | %s | %s | %s |" % (
                    name, e["hour"], fmt_n(e["online_money_per_hour"]), fmt_n(e["offline_money_per_hour"]),
                    fmt_n(e["online_drops_per_hour"]), fmt_n(e["offline_drops_per_hour"])))
    w("")
    w("## Bankruptcy threshold\n\n![bankruptcy threshold](%s/bankruptcy.png)\n" % plots_rel)
    w("| greedy goes bankrupt at | time to level 22 | top level | bankruptcies |")
    w("|---|---|---|---|")
    for label, t, top, n in sweep_rows(runs):
        w("| %s | %s | %d | %d |" % (label if label == "never" else label + " points",
                                     "—" if t is None else "%.1f h" % t, top, n))
    w("")
    w("## Stalls\n")
    w("Stretches of two game hours or more with no new level, unlock or purchase, and what the")
    w("bot was waiting for two hours in.\n")
    any_stall = False
    for name in STRATEGIES + [n for _, n in SWEEP if n != "greedy"]:
        r = runs.get(name)
        if not r:
            continue
        for s in r["summary"]["stalls"]:
            any_stall = True
            w("- %s: from %s to %s: %s" % (name, fmt_h(s["from_seconds"]), fmt_h(s["to_seconds"]),
                                           s["waiting_for"]))
    if not any_stall:
        w("- none")
    w("")
    w("## Findings\n")
    w(BEGIN)
    w("\n" + (old_findings.strip("\n") if old_findings else "(No findings written yet.)") + "\n")
    w(END)
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", required=True)
    ap.add_argument("--plots", required=True)
    ap.add_argument("--doc", required=True)
    ap.add_argument("--hours", type=float, required=True)
    ap.add_argument("--version", default=os.environ.get("TK_BALANCE_VERSION", ""))
    a = ap.parse_args()
    runs = {}
    for name in STRATEGIES + [n for _, n in SWEEP]:
        r = load(a.runs, name)
        if r:
            runs[name] = r
    missing = [n for n in STRATEGIES if n not in runs]
    if missing:
        sys.exit("balance_report: no run for " + ", ".join(missing))
    os.makedirs(a.plots, exist_ok=True)
    plot_money(runs, os.path.join(a.plots, "money.png"))
    plot_level(runs, os.path.join(a.plots, "level.png"))
    plot_unlocks(runs, os.path.join(a.plots, "unlocks.png"))
    plot_earnings(runs, os.path.join(a.plots, "earnings.png"))
    plot_bankruptcy(runs, os.path.join(a.plots, "bankruptcy.png"), a.hours)
    for p in PLOTS:
        f = os.path.join(a.plots, p)
        if not os.path.isfile(f) or os.path.getsize(f) == 0:
            sys.exit("balance_report: %s was not written" % f)
    old = None
    if os.path.isfile(a.doc):
        text = open(a.doc).read()
        if BEGIN in text and END in text:
            old = text.split(BEGIN, 1)[1].split(END, 1)[0]
    plots_rel = os.path.relpath(a.plots, os.path.dirname(os.path.abspath(a.doc)) or ".")
    version = a.version or "this working tree"
    with open(a.doc, "w") as f:
        f.write(report(runs, plots_rel, a.hours, old, version))
    print("balance_report: %d plots in %s, report %s" % (len(PLOTS), a.plots, a.doc))


if __name__ == "__main__":
    main()
