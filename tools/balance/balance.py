#!/usr/bin/python3
"""Balance report: every level played by the autoplayer with every weapon, headless.

Runs `wreckoning --headless --sandbox L --bot 1 --weapon W --seed S` for each level L, weapon W and
seed S, and writes
  docs/balance/balance.md   the table: rounds and game seconds to clear (or the integrity left when
                            lost), the starting weapon's margin over the seeds, and the coins a
                            player has after each level against the store's prices
  docs/balance/balance.png  the same as a chart
Both are committed, so a change of content shows in the diff. Needs matplotlib (Debian:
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


def write_report(models, weapons, results, seeds):
    OUT.mkdir(parents=True, exist_ok=True)
    runs = {}
    for r in results:
        runs.setdefault((r["level"], r["weapon"]), []).append(r)
    ids = [w["id"] for w in weapons]
    lines = ["# Balance", "",
             "Written by `tools/balance/balance.py`: the autoplayer (`wreckoning --bot`) plays every level with",
             f"every weapon, headless, seeds {', '.join(map(str, seeds))}. A cell gives the most rounds and the most",
             "game seconds it took to clear (over the seeds), or the worst integrity left when a run was lost.",
             "Seconds count from the start of play: aiming, holding to fire, reloads.", "",
             "| level | model | reward | " + " | ".join(f"{w['name']} ({w['bulletCount']}+{w['bulletMaxCount']})" for w in weapons) + " |",
             "|---|---|---:|" + "---:|" * len(weapons)]
    for level, model in enumerate(models):
        row = [str(level + 1), model["name"], str(model["rewardCoin"])]
        row += [cell(runs[(level, w)]) for w in ids]
        lines.append("| " + " | ".join(row) + " |")

    start = next(w for w in weapons if w["id"] == STARTING_WEAPON)
    rounds = start["bulletCount"] + start["bulletMaxCount"]
    lines += ["", f"## Starting weapon margin ({start['name']}, {rounds} rounds; a clear must leave {MARGIN:.0%})", "",
              "| level | most rounds used | rounds left | margin | ok |", "|---|---:|---:|---:|---|"]
    all_ok = True
    for level, model in enumerate(models):
        rs = runs[(level, STARTING_WEAPON)]
        used = max(r["shots"] for r in rs)
        cleared = all(r["result"] == "cleared" for r in rs)
        margin = (rounds - used) / rounds if cleared else 0.0
        ok = cleared and margin >= MARGIN
        all_ok &= ok
        lines.append(f"| {level + 1} {model['name']} | {used} | {rounds - used if cleared else '-'} | {margin:.0%} | {'yes' if ok else '**no**'} |")

    lines += ["", "## Stronger weapons against the starting weapon", "",
              f"Levels on which a weapon took longer (most game seconds over the seeds) than the {start['name']}, or lost.", "",
              "| weapon | price | not faster on levels |", "|---|---:|---|"]
    def worst_seconds(level, weapon_id):
        rs = runs[(level, weapon_id)]
        return max(r["seconds"] for r in rs) if all(r["result"] == "cleared" for r in rs) else float("inf")
    for w in weapons:
        if w["id"] == STARTING_WEAPON:
            continue
        slower = [str(level + 1) for level in range(len(models))
                  if worst_seconds(level, w["id"]) > worst_seconds(level, STARTING_WEAPON)]
        lines.append(f"| {w['name']} | {w['price']} | {', '.join(slower) if slower else '-'} |")

    prices = sorted((w["price"], w["name"]) for w in weapons if w["price"] > 0 and not w["onlyReward"])
    lines += ["", "## Coins", "",
              "Coins after clearing each level once (nothing spent), and the weapons they would buy.", "",
              "| after level | coins | affordable |", "|---|---:|---|"]
    coins = 0
    for level, model in enumerate(models):
        coins += model["rewardCoin"]
        can = [name for price, name in prices if price <= coins]
        lines.append(f"| {level + 1} | {coins} | {', '.join(can) if can else '-'} |")
    (OUT / "balance.md").write_text("\n".join(lines) + "\n")
    return all_ok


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
    ok = write_report(models, weapons, results, args.seeds)
    write_chart(models, weapons, results)
    print(f"balance: wrote {OUT / 'balance.md'} and {OUT / 'balance.png'} ({len(jobs)} runs)")
    if not ok:
        print("balance: the starting weapon misses its margin on some level", file=sys.stderr)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
