#!/usr/bin/python3
"""The arena table's merge: a pairing split into small runs over several processes adds up to
what one brakvik_arena run over the same seeds gives, and a mix of three kinds is played in
both its orders of play.
Usage: arena_table_test.py BENCH/arena-table.py BUILD"""
import json
import os
import subprocess
import sys
import tempfile

script, build = sys.argv[1], sys.argv[2]
arena = os.path.join(build, "brakvik_arena")
failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: {got}, not {want}")


def table(*args):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "merged.json")
        p = subprocess.run([sys.executable, script, "--build", build, "--json", out, *args],
                           capture_output=True, text=True, timeout=240)
        if p.returncode != 0:
            sys.exit(f"arena-table.py {' '.join(args)}: status {p.returncode}\n{p.stderr}")
        with open(out, encoding="utf-8") as f:
            return json.load(f)["pairings"], p.stdout


# Twenty games in runs of at most three on three processes, against one run of twenty.
merged, markdown = table("--pairing", "normal,easy", "--games", "20", "--chunk", "3", "-j", "3")
one = json.loads(subprocess.run([arena, f"--data={build}", "--players=normal,easy", "--games=20",
                                 "--json"], capture_output=True, text=True,
                                timeout=240).stdout)
m = merged[0]
check("games", m["games"], one["games"])
for key in ("throws", "most_throws", "stopped", "faults", "quits"):
    check(key, m[key], one[key])
check("first to throw won", m["first_wins"], one["place_wins"][0])
for kind in ("normal", "easy"):
    for key in ("wins", "first", "first_wins"):
        check(f"{kind} {key}", m["kinds"][kind][key], one["kinds"][kind][key])
if "| 2 | normal, easy | 20 |" not in markdown:
    failures.append("no Markdown row for normal, easy:\n" + markdown)

# Three kinds: two orders of play, each turned round three times; six games asked, six played.
merged, _ = table("--pairing", "hard,normal,easy", "--games", "6", "-j", "2")
check("games of the mix", merged[0]["games"], 6)
check("kinds of the mix", sorted(merged[0]["kinds"]), ["easy", "hard", "normal"])
check("wins of the mix", sum(k["wins"] for k in merged[0]["kinds"].values()), 6)

# The older computer beside a level is refused, with brakvik_arena's reason.
p = subprocess.run([sys.executable, script, "--build", build, "--pairing", "cpu,hard",
                    "--games", "2"], capture_output=True, text=True, timeout=60)
if p.returncode == 0 or "F2 cannot mean both" not in p.stderr:
    failures.append(f"cpu beside hard: status {p.returncode}, {p.stderr.strip()}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
