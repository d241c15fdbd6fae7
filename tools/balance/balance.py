#!/usr/bin/python3
"""Balance report: every level played by the autoplayer with every weapon, headless.

Runs `wreckoning --headless --sandbox L --bot 1 --weapon W --seed S` for each level L, weapon W and
seed S, and writes
  docs/balance/balance.md   whether each balance goal holds, the table of rounds and game seconds
                            to clear (or the integrity left when lost), the levels on which a
                            stronger weapon is not faster than the starting one, the starting
                            weapon level by level and its margin over the seeds, and the coins a
                            player has after each level against the store's prices
  docs/balance/balance.png  the same as a chart
Both are committed, so a change of content shows in the diff. The exit status is 1 (after both
files are written) when a goal fails, so a content change that breaks the balance shows. Needs matplotlib (Debian:
python3-matplotlib). Run from the repository root after a build:
  python3 tools/balance/balance.py [--game build/wreckoning] [--seeds 1 2 3] [--jobs 4]
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATABASE = ROOT / "assets/Resources/Database/GameDatabase.json"
OUT = ROOT / "docs/balance"
STARTING_WEAPON = "GUN0001"
MARGIN = 0.25  # share of the starting weapon's rounds a clear must leave
UPGRADE_LEVELS = 3  # levels cleared once within which the cheapest store weapon is affordable
LINE = re.compile(r"^bot: (.*)$", re.M)


def tables():
    data = json.loads(DATABASE.read_text())
    by_name = {t["name"]: t["rows"] for t in data["tables"]}
    models = [r["values"] for r in by_name["ModelData"]]
    weapons = [r["values"] for r in by_name["WeaponData"]]
    return models, weapons


def play(game, level, weapon, seed):
    with tempfile.TemporaryDirectory(prefix="wreckoning-balance-") as data_dir:
        run = subprocess.run([game, "--headless", "--sandbox", str(level), "--bot", "1", "--weapon", weapon,
                              "--seed", str(seed), "--data-dir", data_dir],
                             capture_output=True, text=True, timeout=600)
    found = LINE.search(run.stdout)
    if not found:
        raise RuntimeError(f"level {level} weapon {weapon} seed {seed}: no result line (exit {run.returncode})\n"
                           f"{run.stdout}{run.stderr}")
    fields = dict(item.split("=", 1) for item in found.group(1).split())
    return {"level": level, "weapon": weapon, "seed": seed, "shots": int(fields["shots"]),
            "rounds": int(fields["rounds"]), "seconds": float(fields["seconds"]), "result": fields["result"],
            "integrity": float(fields["integrity"])}


def cell(runs):
    cleared = [r for r in runs if r["result"] == "cleared"]
    if len(cleared) == len(runs):
        shots = max(r["shots"] for r in runs)
        seconds = max(r["seconds"] for r in runs)
        return f"{shots} / {seconds:.1f} s"
    worst = max(runs, key=lambda r: r["integrity"])
    return f"**{worst['result']}** {worst['integrity']:.0f} %"


def worst(runs, level, weapon_id):
    """Most rounds and most game seconds over the seeds; None when a run was not cleared."""
    rs = runs[(level, weapon_id)]
    if not all(r["result"] == "cleared" for r in rs):
        return None
    return max(r["shots"] for r in rs), max(r["seconds"] for r in rs)


def write_report(models, weapons, results, seeds):
    """Writes balance.md; returns the goals as (statement, holds) in the order the report gives them."""
    OUT.mkdir(parents=True, exist_ok=True)
    runs = {}
    for r in results:
        runs.setdefault((r["level"], r["weapon"]), []).append(r)
    ids = [w["id"] for w in weapons]
    start = next(w for w in weapons if w["id"] == STARTING_WEAPON)
    rounds = start["bulletCount"] + start["bulletMaxCount"]
    goals = []
    body = ["| level | model | reward | " + " | ".join(f"{w['name']} ({w['bulletCount']}+{w['bulletMaxCount']})" for w in weapons) + " |",
            "|---|---|---:|" + "---:|" * len(weapons)]
    for level, model in enumerate(models):
        row = [str(level + 1), model["name"], str(model["rewardCoin"])]
        row += [cell(runs[(level, w)]) for w in ids]
        body.append("| " + " | ".join(row) + " |")

    # Every stronger weapon clears every level in fewer game seconds than the starting weapon.
    slower = []
    for w in weapons:
        if w["id"] == STARTING_WEAPON:
            continue
        for level, model in enumerate(models):
            base, other = worst(runs, level, STARTING_WEAPON), worst(runs, level, w["id"])
            if base is None or other is None or other[1] >= base[1]:
                slower.append((w, level, model, base, other))
    faster_ok = not slower
    goals.append((f"Each stronger weapon clears every level faster than the {start['name']}", faster_ok))
    body += ["", "## Stronger weapons against the starting weapon", "",
             f"Levels on which a weapon took as long as the {start['name']} or longer (most game seconds over the",
             f"seeds), or lost. Goal: none. {'Holds.' if faster_ok else f'**Fails** ({len(slower)} cases).'}", "",
             f"| weapon | price | level | seconds | {start['name']} seconds |", "|---|---:|---|---:|---:|"]

    def seconds(result):
        return f"{result[1]:.1f} s" if result else "lost"
    for w, level, model, base, other in slower:
        body.append(f"| {w['name']} | {w['price']} | {level + 1} {model['name']} | {seconds(other)} | {seconds(base)} |")

    # The starting weapon's game seconds rise level by level, its rounds never fall.
    body += ["", f"## Starting weapon level by level ({start['name']})", "",
             "Most game seconds and most rounds over the seeds. Goal: seconds strictly rising from each level to",
             "the next, rounds not falling.", "",
             "| level | seconds | rounds | rises |", "|---|---:|---:|---|"]
    rising_ok = True
    previous = None
    for level, model in enumerate(models):
        result = worst(runs, level, STARTING_WEAPON)
        if result is None:
            ok = False
            body.append(f"| {level + 1} {model['name']} | lost | - | **no** |")
        else:
            ok = previous is None or (result[1] > previous[1] and result[0] >= previous[0])
            body.append(f"| {level + 1} {model['name']} | {result[1]:.1f} s | {result[0]} | {'yes' if ok else '**no**'} |")
        rising_ok &= ok
        previous = result
    goals.append((f"Later levels take the {start['name']} longer than earlier ones", rising_ok))
    body.append("")
    body.append("Holds." if rising_ok else "**Fails.**")

    # The starting weapon clears every level with a margin of its rounds left.
    body += ["", f"## Starting weapon margin ({start['name']}, {rounds} rounds; a clear must leave {MARGIN:.0%})", "",
             "| level | most rounds used | rounds left | margin | ok |", "|---|---:|---:|---:|---|"]
    margin_ok = True
    for level, model in enumerate(models):
        rs = runs[(level, STARTING_WEAPON)]
        used = max(r["shots"] for r in rs)
        cleared = all(r["result"] == "cleared" for r in rs)
        margin = (rounds - used) / rounds if cleared else 0.0
        ok = cleared and margin >= MARGIN
        margin_ok &= ok
        body.append(f"| {level + 1} {model['name']} | {used} | {rounds - used if cleared else '-'} | {margin:.0%} | {'yes' if ok else '**no**'} |")
    goals.append((f"The {start['name']} clears every level with {MARGIN:.0%} of its rounds left", margin_ok))
    body.append("")
    body.append("Holds." if margin_ok else "**Fails.**")

    # A few levels cleared once pay for the first upgrade.
    prices = sorted((w["price"], w["name"]) for w in weapons if w["price"] > 0 and not w["onlyReward"])
    body += ["", "## Coins", "",
             f"Coins after clearing each level once (nothing spent), and the weapons they would buy. Goal: the",
             f"cheapest weapon in the store is affordable within {UPGRADE_LEVELS} levels.", "",
             "| after level | coins | affordable |", "|---|---:|---|"]
    coins = 0
    first_upgrade = None
    for level, model in enumerate(models):
        coins += model["rewardCoin"]
        can = [name for price, name in prices if price <= coins]
        if can and first_upgrade is None:
            first_upgrade = level + 1
        body.append(f"| {level + 1} | {coins} | {', '.join(can) if can else '-'} |")
    coins_ok = first_upgrade is not None and first_upgrade <= UPGRADE_LEVELS
    goals.append((f"The first upgrade is affordable within {UPGRADE_LEVELS} levels", coins_ok))
    body.append("")
    body.append(f"Holds (after level {first_upgrade})." if coins_ok else "**Fails.**")

    lines = ["# Balance", "",
             "Written by `tools/balance/balance.py`: the autoplayer (`wreckoning --bot`) plays every level with",
             f"every weapon, headless, seeds {', '.join(map(str, seeds))}. A cell gives the most rounds and the most",
             "game seconds it took to clear (over the seeds), or the worst integrity left when a run was lost.",
             "Seconds count from the start of play: aiming, holding to fire, reloads.", "",
             "## Goals", "", "| goal | holds |", "|---|---|"]
    lines += [f"| {text} | {'yes' if ok else '**no**'} |" for text, ok in goals]
    lines += ["", "## Every level with every weapon", ""] + body
    (OUT / "balance.md").write_text("\n".join(lines) + "\n")
    return goals


def write_chart(models, weapons, results):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    runs = {}
    for r in results:
        runs.setdefault((r["level"], r["weapon"]), []).append(r)
    levels = list(range(1, len(models) + 1))
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(11, 9), sharex=True)
    for w in weapons:
        shots, seconds, lost_x, lost_y = [], [], [], []
        for level in range(len(models)):
            rs = runs[(level, w["id"])]
            if all(r["result"] == "cleared" for r in rs):
                shots.append(max(r["shots"] for r in rs))
                seconds.append(max(r["seconds"] for r in rs))
            else:
                shots.append(float("nan"))
                seconds.append(float("nan"))
                lost_x.append(level + 1)
                lost_y.append(max(r["integrity"] for r in rs))
        style = "-o" if w["id"] == STARTING_WEAPON else "-"
        width = 2.5 if w["id"] == STARTING_WEAPON else 1.2
        line, = top.plot(levels, shots, style, linewidth=width, label=w["name"])
        bottom.plot(levels, seconds, style, linewidth=width, color=line.get_color())
        if lost_x:
            top.plot(lost_x, [0] * len(lost_x), "x", color=line.get_color(), markersize=9)
            for x, y in zip(lost_x, lost_y):
                top.annotate(f"{y:.0f}%", (x, 0), textcoords="offset points", xytext=(4, 4), fontsize=7)
    start = next(w for w in weapons if w["id"] == STARTING_WEAPON)
    rounds = start["bulletCount"] + start["bulletMaxCount"]
    top.axhline(rounds * (1 - MARGIN), color="grey", linestyle="--", linewidth=1)
    top.annotate(f"{start['name']}: {MARGIN:.0%} of {rounds} rounds left", (1, rounds * (1 - MARGIN)),
                 textcoords="offset points", xytext=(0, 4), fontsize=8, color="grey")
    top.set_ylabel("rounds to clear (x: lost, integrity left)")
    bottom.set_ylabel("game seconds to clear")
    bottom.set_xlabel("level")
    bottom.set_xticks(levels)
    bottom.set_xticklabels([f"{i}\n{m['name']}" for i, m in zip(levels, models)], fontsize=7)
    top.legend(fontsize=7, ncol=2)
    top.grid(alpha=0.3)
    bottom.grid(alpha=0.3)
    fig.suptitle("Wreckoning balance: the autoplayer on every level with every weapon")
    fig.tight_layout()
    fig.savefig(OUT / "balance.png", dpi=80, metadata={"Software": None})


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", default=str(ROOT / "build/wreckoning"))
    parser.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    if not os.access(args.game, os.X_OK):
        sys.exit(f"balance: no game at {args.game} (build it first, or pass --game)")
    models, weapons = tables()
    jobs = [(level, w["id"], seed) for level in range(len(models)) for w in weapons for seed in args.seeds]
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda job: play(args.game, *job), jobs))
    goals = write_report(models, weapons, results, args.seeds)
    write_chart(models, weapons, results)
    print(f"balance: wrote {OUT / 'balance.md'} and {OUT / 'balance.png'} ({len(jobs)} runs)")
    failed = [text for text, ok in goals if not ok]
    for text in failed:
        print(f"balance: goal fails: {text}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
