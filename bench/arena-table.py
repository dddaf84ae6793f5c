#!/usr/bin/python3
"""The computer players' table: every level (easy, normal, hard) against every other and
against the baselines (the older computer, seated as "classic" beside the levels; greedy;
F1 only), with 2, 3 and 4 players, and the older computer ("cpu", levels off) against greedy
and F1 for reference. Each pairing's games run as brakvik_arena processes in parallel over
ranges of seeds (one game at a time in a process), the seats turned round one place a game
and, for mixes of three or four kinds, every order of play; the runs' JSON lines are merged
into a Markdown table on stdout: each kind's wins and win rate with a 95% Wilson interval,
the share of games stopped at the throw bound, faults, mean and most throws, how often the
first to throw won, the computers' thinking time a game and the time taken.
Usage: bench/arena-table.py [--build build] [--games 1000] [-j N] [--counts 2,3,4]
       [--only KIND] [--pairing a,b,c ...] [--json merged.json]"""
import argparse
import concurrent.futures
import itertools
import json
import math
import os
import subprocess
import sys
import time

LEVELS = ["easy", "normal", "hard"]
BASELINES = ["classic", "greedy", "f1"]
# The older computer with the levels off: it cannot share a game with a level (F2 means one
# or the other), so it is measured against the other baselines, as the levels are.
REFERENCE = [("cpu", "greedy"), ("cpu", "f1")]
MIXES = {3: [["hard", "normal", "easy"]],
         4: [["hard", "normal", "easy", "classic"], ["hard", "normal", "easy", "greedy"]]}


def orders(kinds):
    """Every order of play of these seats, one of each set of orders that are turns of one
    another (the arena turns the seats round itself)."""
    seen, out = set(), []
    for p in itertools.permutations(kinds):
        if p in seen:
            continue
        out.append(list(p))
        for i in range(len(p)):
            seen.add(p[i:] + p[:i])
    return out


def pairings(counts):
    """(label, [orders]) for the whole table."""
    duels = [(a, b) for a, b in itertools.combinations(LEVELS, 2)]
    duels += [(a, b) for a in LEVELS for b in BASELINES] + REFERENCE
    out = []
    for n in counts:
        for a, b in duels:
            if n == 2:
                out.append([a, b])
            else:
                out.append([a] + [b] * (n - 1))
                out.append([b] + [a] * (n - 1))
        out += [list(m) for m in MIXES.get(n, [])]
    return out


def label(kinds):
    counts = {}
    for k in kinds:
        counts[k] = counts.get(k, 0) + 1
    if len(counts) == len(kinds):
        return ", ".join(kinds)
    return ", ".join(f"{k} x{c}" if c > 1 else k for k, c in counts.items())


def wilson(k, n, z=1.959964):
    if n == 0:
        return 0.0, 1.0
    p = k / n
    centre = (p + z * z / (2 * n)) / (1 + z * z / n)
    half = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n)
    return max(0.0, centre - half), min(1.0, centre + half)


def plan(kinds, games, first_seed, chunk):
    """The runs of one pairing: (order, seed, games), every run a whole number of turns of
    the seats, the orders sharing the games evenly, no seed played twice in the pairing."""
    n = len(kinds)
    ords = orders(kinds)
    per_order = max(1, math.ceil(games / (len(ords) * n))) * n
    step = max(n, chunk // n * n)
    runs, seed = [], first_seed
    for o in ords:
        left = per_order
        while left > 0:
            g = min(step, left)
            runs.append((o, seed, g))
            seed += g
            left -= g
    return runs


def run_one(arena, data, order, seed, games, max_throws):
    cmd = [arena, f"--data={data}", "--players=" + ",".join(order), f"--games={games}",
           f"--seed={seed}", f"--max-throws={max_throws}", "--json"]
    p = subprocess.run(cmd, capture_output=True, text=True)
    line = p.stdout.strip().splitlines()[-1:] if p.stdout.strip() else []
    if p.returncode not in (0, 1) or not line:
        raise RuntimeError(f"{' '.join(cmd)}: status {p.returncode}\n{p.stderr.strip()}")
    return json.loads(line[0])


def merge(kinds, results):
    m = {"kinds": {}, "games": 0, "throws": 0, "most_throws": 0, "stopped": 0, "faults": 0,
         "quits": 0, "seconds": 0.0, "first_wins": 0, "stopped_seeds": [], "fault_seeds": []}
    for r in results:
        for key in ("games", "throws", "stopped", "faults", "quits"):
            m[key] += r[key]
        m["seconds"] += r["seconds"]
        m["most_throws"] = max(m["most_throws"], r["most_throws"])
        m["first_wins"] += r["place_wins"][0]
        m["stopped_seeds"] += r["stopped_seeds"]
        m["fault_seeds"] += r["fault_seeds"]
        for k, v in r["kinds"].items():
            s = m["kinds"].setdefault(k, {"wins": 0, "first": 0, "first_wins": 0,
                                          "think_s": 0.0, "seats": v["seats"]})
            for key in ("wins", "first", "first_wins", "think_s"):
                s[key] += v[key]
    m["players"] = len(kinds)
    m["pairing"] = label(kinds)
    return m


def pct(x):
    return f"{100 * x:.1f}%"


def kind_cell(m, k):
    s, n = m["kinds"][k], m["games"]
    lo, hi = wilson(s["wins"], n)
    fair = s["seats"] / m["players"]
    return (f"{k} {s['wins']}: {pct(s['wins'] / max(n, 1))} ({100 * lo:.1f}-{100 * hi:.1f}; "
            f"fair {100 * fair:.0f})")


def markdown(merged, wall_s, jobs):
    out = ["| n | seats | games | wins, rate (95% interval; a fair share) | at the bound "
           "| faults | throws mean / most | first to throw won | thinking, ms a game "
           "| ms a game | s |",
           "|---|---|---|---|---|---|---|---|---|---|---|"]
    for m in merged:
        n = max(m["games"], 1)
        kinds = sorted(m["kinds"], key=lambda k: -m["kinds"][k]["wins"])
        think = ", ".join(f"{k} {1000 * m['kinds'][k]['think_s'] / n:.1f}"
                          for k in sorted(m["kinds"]) if m["kinds"][k]["think_s"] > 0)
        lo, hi = wilson(m["first_wins"], m["games"])
        out.append(
            f"| {m['players']} | {m['pairing']} | {m['games']} | "
            + "<br>".join(kind_cell(m, k) for k in kinds)
            + f" | {pct(m['stopped'] / n)} | {m['faults']} | {m['throws'] / n:.0f} / "
            f"{m['most_throws']} | {pct(m['first_wins'] / n)} ({pct(lo)}-{pct(hi)}) | "
            f"{think or '-'} | {1000 * m['seconds'] / n:.1f} | {m['seconds']:.1f} |")
    games = sum(m["games"] for m in merged)
    cpu_s = sum(m["seconds"] for m in merged)
    out.append("")
    out.append(f"{games} games in {wall_s:.0f} s on {jobs} processes ({cpu_s:.0f} s of games "
               "in all; \"s\" is a pairing's own, summed over its processes).")
    # Each kind's thinking over every game it sat in, a seat at a time.
    think, seats = {}, {}
    for m in merged:
        for k, v in m["kinds"].items():
            think[k] = think.get(k, 0.0) + v["think_s"]
            seats[k] = seats.get(k, 0) + v["seats"] * m["games"]
    out.append("Thinking, ms a game a seat: " + ", ".join(
        f"{k} {1000 * think[k] / seats[k]:.2f}" for k in sorted(think) if think[k] > 0) + ".")
    bad = [m for m in merged if m["faults"] or m["stopped"]]
    for m in bad:
        out.append(f"- {m['players']} players, {m['pairing']}: {m['faults']} faults (seeds "
                   f"{m['fault_seeds'][:10]}), {m['stopped']} at the bound (seeds "
                   f"{m['stopped_seeds'][:10]})")
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build", help="the build folder with brakvik_arena")
    ap.add_argument("--games", type=int, default=1000, help="games a pairing (at least)")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--seed", type=int, default=1, help="every pairing's first seed")
    ap.add_argument("--max-throws", type=int, default=5000, help="the throw bound of a game")
    ap.add_argument("--counts", default="2,3,4", help="players a game, comma-separated")
    ap.add_argument("--only", action="append", default=[],
                    help="keep the pairings with this kind in them (may be repeated)")
    ap.add_argument("--pairing", action="append", default=[],
                    help="play these seats instead of the table, e.g. hard,normal,normal")
    ap.add_argument("--chunk", type=int, default=100, help="games a process plays at most")
    ap.add_argument("--json", help="also write the merged figures to this file")
    a = ap.parse_args()

    arena = os.path.join(a.build, "brakvik_arena")
    if not os.access(arena, os.X_OK):
        sys.exit(f"arena-table: no {arena} (build the tests: make build-tests)")
    if a.pairing:
        table = [p.split(",") for p in a.pairing]
    else:
        table = pairings([int(c) for c in a.counts.split(",")])
    if a.only:
        table = [t for t in table if any(k in t for k in a.only)]
    if not table or a.games < 1 or a.jobs < 1:
        sys.exit("arena-table: nothing to play")

    runs = [(i, r) for i, kinds in enumerate(table)
            for r in plan(kinds, a.games, a.seed, a.chunk)]
    results = [[] for _ in table]
    start = time.monotonic()
    done = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = {pool.submit(run_one, arena, a.build, o, s, g, a.max_throws): i
                   for i, (o, s, g) in runs}
        try:
            for f in concurrent.futures.as_completed(futures):
                results[futures[f]].append(f.result())
                done += 1
                if sys.stderr.isatty():
                    print(f"\rarena-table: {done}/{len(runs)} runs", end="", file=sys.stderr)
        except RuntimeError as e:
            for f in futures:
                f.cancel()
            sys.exit(f"\narena-table: {e}")
    if sys.stderr.isatty():
        print(file=sys.stderr)
    wall_s = time.monotonic() - start
    merged = [merge(kinds, results[i]) for i, kinds in enumerate(table)]
    print(markdown(merged, wall_s, a.jobs))
    if a.json:
        with open(a.json, "w", encoding="utf-8") as f:
            json.dump({"wall_s": wall_s, "pairings": merged}, f, indent=1)
    sys.exit(1 if any(m["faults"] for m in merged) else 0)


if __name__ == "__main__":
    main()
