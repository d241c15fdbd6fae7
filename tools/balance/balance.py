#!/usr/bin/python3
"""Balance report: every level played by the autoplayer's two styles, headless.

Runs, for seeds 1-20 (by default):
  graph style  `wreckoning --headless --sandbox L --bot 1 --weapon W --seed S` for each level L and
               weapon W: the autoplayer that aims at the weakest supports of the piece graph, the
               game's best case;
  human style  the same with `--bot-style human` and the starting weapon on each level: a newcomer
               shooting at points it sees, with aim noise and reaction delays;
  progression  `wreckoning --headless --bot 60 --bot-style human --seed S` from a new save through
               the screens: a newcomer's game, buying in the store and answering the popups as a
               player does, so each level is played with what that run could afford or unlock;
and writes
  docs/balance/balance.md   whether each balance goal holds, the table of rounds and game seconds
                            to clear (or the integrity left when lost), the levels on which a
                            stronger weapon is not faster than the starting one, the starting
                            weapon level by level and its margin over the seeds, and the coins a
                            player has after each level against the store's prices
  docs/balance/balance.png  the same as a chart
Both are committed, so a change of content shows in the diff. The exit status is 1 (after both
files are written) when a goal fails, so a content change that breaks the balance shows. Needs matplotlib (Debian:
python3-matplotlib). Run from the repository root after a build:
  python3 tools/balance/balance.py [--game build/wreckoning] [--seeds 1 2 3] [--jobs 6]
With --levels 12 27 40 it plays only those levels, graph style with every weapon, and prints each
one's figures (with the starting weapon and with what a player holds by then) without writing.
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATABASE = ROOT / "assets/Resources/Database/GameDatabase.json"
OUT = ROOT / "docs/balance"
STARTING_WEAPON = "GUN0001"
MARGIN = 0.25  # share of the starting weapon's rounds a clear must leave
UPGRADE_LEVELS = 3  # levels cleared once within which the cheapest store weapon is affordable
NEW_WEAPON_LEVELS = 8  # most levels between one store weapon and the next, buying each in turn
DEAREST_LEVELS = (35, 45)  # the levels on which the dearest store weapon is first held
LINE = re.compile(r"^bot: (.*)$", re.M)
LEVEL_LINE = re.compile(r"^bot: (level=.*)$", re.M)
# Goals of the human style, as shares of the seeds.
HUMAN_LEVEL1 = 19 / 20  # level 1 with the starting weapon
HUMAN_FIRST3 = 18 / 20  # levels 1-3 with the starting weapon
HUMAN_EVERY = 16 / 20   # every level in a newcomer's game from a new save


def tables():
    data = json.loads(DATABASE.read_text())
    by_name = {t["name"]: t["rows"] for t in data["tables"]}
    models = [r["values"] for r in by_name["ModelData"]]
    weapons = [r["values"] for r in by_name["WeaponData"]]
    return models, weapons


def play(game, level, weapon, seed, style="graph"):
    with tempfile.TemporaryDirectory(prefix="wreckoning-balance-") as data_dir:
        run = subprocess.run([game, "--headless", "--sandbox", str(level), "--bot", "1", "--weapon", weapon,
                              "--bot-style", style, "--seed", str(seed), "--data-dir", data_dir],
                             capture_output=True, text=True, timeout=600)
    found = LINE.search(run.stdout)
    if not found:
        raise RuntimeError(f"level {level} weapon {weapon} seed {seed}: no result line (exit {run.returncode})\n"
                           f"{run.stdout}{run.stderr}")
    fields = dict(item.split("=", 1) for item in found.group(1).split())
    return {"level": level, "weapon": weapon, "seed": seed, "style": style, "shots": int(fields["shots"]),
            "rounds": int(fields["rounds"]), "seconds": float(fields["seconds"]), "result": fields["result"],
            "integrity": float(fields["integrity"])}


def progression(game, levels, seed):
    """A newcomer's game from a new save: the level runs in order, as dicts, and the store's lines."""
    with tempfile.TemporaryDirectory(prefix="wreckoning-balance-") as data_dir:
        run = subprocess.run([game, "--headless", "--bot", str(levels), "--bot-style", "human", "--seed", str(seed),
                              "--data-dir", data_dir], capture_output=True, text=True, timeout=1800)
    runs, store = [], []
    for line in LINE.findall(run.stdout):
        if line.startswith("level="):
            fields = dict(item.split("=", 1) for item in line.split())
            runs.append({"level": int(fields["level"]) - 1, "weapon": fields["weapon"], "shots": int(fields["shots"]),
                         "seconds": float(fields.get("seconds", "nan")),
                         "result": fields["result"], "integrity": float(fields["integrity"]),
                         "coins": int(fields["coins"]), "after_retry": fields.get("after") == "retry"})
        elif line.startswith(("buys", "equips", "watches")):
            store.append((len(runs), line))
    if not runs:
        raise RuntimeError(f"progression seed {seed}: no level line (exit {run.returncode})\n{run.stdout}{run.stderr}")
    return {"seed": seed, "runs": runs, "store": store}


def level_runs(game_runs):
    """A player's level runs: the first play of each level the game reached, with the play after the
    retry popup's extra magazine joined to the lost play before it. Returns {level: (cleared, weapon
    held, weapons owned or unlocked by then)}."""
    first = {}
    owned = {STARTING_WEAPON}
    runs, store = game_runs["runs"], game_runs["store"]
    i = 0
    while i < len(runs):
        for at, line in store:
            if at <= i and line.split()[0] in ("buys", "watches"):
                owned.add(line.split()[-1] if line.startswith("watches") else line.split()[1])
        r = runs[i]
        j = i
        while j + 1 < len(runs) and runs[j + 1]["after_retry"] and runs[j + 1]["level"] == r["level"]:
            j += 1
        if r["level"] not in first:
            first[r["level"]] = (runs[j]["result"] == "cleared", r["weapon"], set(owned))
        i = j + 1
    return first


def owned_by_level(models, weapons):
    """The store weapon a player who clears every level once and buys the next dearer weapon as soon
    as the coins allow has for each level (the weapon bought with the coins of the levels before)."""
    store = sorted((w for w in weapons if w["price"] > 0 and not w["onlyReward"]), key=lambda w: w["price"])
    held, coins, out = STARTING_WEAPON, 0, []
    for model in models:
        out.append(held)
        coins += model["rewardCoin"]
        while store and store[0]["price"] <= coins:
            coins -= store[0]["price"]
            held = store.pop(0)["id"]
    return out


def walls(values, window=5, factor=2.0):
    """Levels (0-based) whose value is more than `factor` times the median of the `window` before."""
    out = []
    for i in range(window, len(values)):
        before = [v for v in values[i - window:i] if v == v]
        if before and values[i] == values[i] and values[i] > factor * statistics.median(before):
            out.append(i)
    return out


def spread(values):
    """min / median / max of a list of numbers."""
    v = sorted(values)
    return f"{v[0]} / {statistics.median(v):g} / {v[-1]}" if v else "-"


def human_report(models, weapons, human, games, seeds):
    """The newcomer's sections; returns (goals, lines)."""
    names = {w["id"]: w["name"] for w in weapons}
    n = len(seeds)
    goals, body = [], []
    body += ["## A newcomer with the starting weapon (human style)", "",
             f"`--bot-style human --sandbox L --weapon {STARTING_WEAPON}`, seeds {seeds[0]}-{seeds[-1]}: the level on its own, one",
             "run of the level without the retry popup (no screens). Rounds are those of the cleared runs; integrity",
             "is what the lost runs left (the level ends below 15 %).", "",
             "| level | model | cleared | rounds (min / median / max) | integrity left when lost (min / median / max) |",
             "|---|---|---:|---:|---:|"]
    cleared_by_seed = {}
    for level, model in enumerate(models):
        rs = human[level]
        won = [r for r in rs if r["result"] == "cleared"]
        for r in rs:
            cleared_by_seed.setdefault(r["seed"], set())
            if r["result"] == "cleared":
                cleared_by_seed[r["seed"]].add(level)
        lost = [round(r["integrity"]) for r in rs if r["result"] != "cleared"]
        body.append(f"| {level + 1} | {model['name']} | {len(won)} of {n} | {spread([r['shots'] for r in won])} | {spread(lost)} |")
    level1 = sum(0 in c for c in cleared_by_seed.values())
    first3 = sum({0, 1, 2} <= c for c in cleared_by_seed.values())
    goals.append((f"Human style: level 1 cleared with the starting weapon on at least {HUMAN_LEVEL1 * n:.0f} of {n} seeds "
                  f"(now {level1})", level1 >= HUMAN_LEVEL1 * n))
    goals.append((f"Human style: levels 1-3 all cleared with the starting weapon on at least {HUMAN_FIRST3 * n:.0f} of {n} "
                  f"seeds (now {first3})", first3 >= HUMAN_FIRST3 * n))

    body += ["", "## A newcomer's game from a new save (human style, through the screens)", "",
             f"`--headless --bot {len(models)} --bot-style human --seed S` from a new save, seeds {seeds[0]}-{seeds[-1]}: the",
             "store visited whenever a dearer weapon is affordable (bought, equipped), the result, retry and",
             "weapon-trial popups answered by the seeded choice (a trial weapon is played when offered and taken),",
             "a level replayed after a loss, the game given up after six runs of one level without a clear.",
             "**Cleared**, as a player meets it: the first run of the level ends cleared, counting the play that",
             "goes on after the retry popup's video gave one more magazine. A level the game never reached (it",
             "gave up before) counts as not cleared.", "",
             "The column *coins only* counts the seeds that played the level with a weapon the store sells for",
             "coins (or the starting one), not one a video unlocked or a weapon trial lent.", "",
             "| level | model | reached | cleared | coins only | weapon played (seeds) | owned or unlocked by then (seeds) |",
             "|---|---|---:|---:|---:|---|---|"]
    video_only = {w["id"] for w in weapons if w["onlyReward"]}
    firsts = [level_runs(g) for g in games]
    every = []
    for level, model in enumerate(models):
        reached = [f[level] for f in firsts if level in f]
        cleared = sum(c for c, _, _ in reached)
        every.append(cleared)
        played = {}
        owned = {}
        for _, weapon, have in reached:
            played[weapon] = played.get(weapon, 0) + 1
            for w in have:
                owned[w] = owned.get(w, 0) + 1
        fmt = lambda d: ", ".join(f"{names.get(w, w)} {c}" for w, c in sorted(d.items(), key=lambda kv: -kv[1])) or "-"
        bought = [(c, weapon) for c, weapon, have in reached if weapon not in video_only and weapon in have]
        coins_only = f"{sum(c for c, _ in bought)} of {len(bought)}"
        body.append(f"| {level + 1} | {model['name']} | {len(reached)} | {cleared} of {n} | {coins_only} | {fmt(played)} | {fmt(owned)} |")
    worst = min(every) if every else 0
    goals.append((f"Human style from a new save: every level cleared on at least {HUMAN_EVERY * n:.0f} of {n} seeds "
                  f"(now at worst {worst}, level {every.index(worst) + 1})", worst >= HUMAN_EVERY * n))
    return goals, body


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


def write_report(models, weapons, results, human, games, seeds):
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
    goals.append((f"Graph style: each stronger weapon clears every level faster than the {start['name']}", faster_ok))
    body += ["", "## Stronger weapons against the starting weapon", "",
             f"Levels on which a weapon took as long as the {start['name']} or longer (most game seconds over the",
             f"seeds), or lost. Goal: none. {'Holds.' if faster_ok else f'**Fails** ({len(slower)} cases).'}", "",
             f"| weapon | price | level | seconds | {start['name']} seconds |", "|---|---:|---|---:|---:|"]

    def seconds(result):
        return f"{result[1]:.1f} s" if result else "lost"
    for w, level, model, base, other in slower:
        body.append(f"| {w['name']} | {w['price']} | {level + 1} {model['name']} | {seconds(other)} | {seconds(base)} |")

    # The starting weapon's game seconds rise from each third of the levels to the next. Models of
    # one level differ in how they stand (a snowman on one foot, a tower on four piers), so the
    # graph style's best case does not rise from every level to the next; the ramp is that of
    # the thirds.
    thirds = [range(k * len(models) // 3, (k + 1) * len(models) // 3) for k in range(3)]
    body += ["", f"## Starting weapon level by level ({start['name']})", "",
             "Game seconds and rounds over the seeds (median, most). Goal: the mean of the levels' median",
             "seconds rises from each third of the levels to the next (levels " +
             ", ".join(f"{t[0] + 1}-{t[-1] + 1}" for t in thirds) + ").", "",
             "| level | median seconds | most seconds | median rounds | most rounds |", "|---|---:|---:|---:|---:|"]
    medians = []
    for level, model in enumerate(models):
        rs = runs[(level, STARTING_WEAPON)]
        if not all(r["result"] == "cleared" for r in rs):
            medians.append(None)
            body.append(f"| {level + 1} {model['name']} | lost | - | - | - |")
            continue
        medians.append(statistics.median(r["seconds"] for r in rs))
        body.append(f"| {level + 1} {model['name']} | {medians[-1]:.1f} s | {max(r['seconds'] for r in rs):.1f} s | "
                    f"{statistics.median(r['shots'] for r in rs):g} | {max(r['shots'] for r in rs)} |")
    means = [None if any(medians[i] is None for i in t) else statistics.mean(medians[i] for i in t) for t in thirds]
    rising_ok = all(m is not None for m in means) and all(means[k] < means[k + 1] for k in range(len(means) - 1))
    goals.append((f"Graph style: later levels take the {start['name']} longer than earlier ones (by thirds of the levels)", rising_ok))
    body.append("")
    body.append("Mean of the medians by third: " + ", ".join("lost" if m is None else f"{m:.1f} s" for m in means) + ". " +
                ("Holds." if rising_ok else "**Fails.**"))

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
    goals.append((f"Graph style: the {start['name']} clears every level with {MARGIN:.0%} of its rounds left", margin_ok))
    body.append("")
    body.append("Holds." if margin_ok else "**Fails.**")

    # What a player has by then: the curve rises with the levels, dips after a new weapon, and has
    # no wall (a level far harder than the ones just before it).
    held = owned_by_level(models, weapons)
    names = {w["id"]: w["name"] for w in weapons}
    by_then = [worst(runs, level, held[level]) for level in range(len(models))]
    seconds_then = [b[1] if b else float("nan") for b in by_then]
    wall = walls(seconds_then)
    lost_then = [level for level, b in enumerate(by_then) if b is None]
    then_ok = not wall and not lost_then
    goals.append(("Graph style with what a player has by then: every level cleared, and none takes more than twice "
                  "the median seconds of the five before it", then_ok))
    body += ["", "## With what a player has by then (graph style)", "",
             "The weapon a player has on each level when every level before was cleared once and the next",
             "dearer store weapon was bought as soon as the coins allowed; the most rounds and game seconds over",
             "the seeds. A *wall* is a level that takes more than twice the median seconds of the five before it.",
             "", "| level | model | weapon | rounds | seconds | wall |", "|---|---|---|---:|---:|---|"]
    for level, model in enumerate(models):
        b = by_then[level]
        body.append(f"| {level + 1} | {model['name']} | {names[held[level]]} | {b[0] if b else '-'} | "
                    f"{f'{b[1]:.1f} s' if b else 'lost'} | {'**yes**' if level in wall else ''} |")
    body.append("")
    body.append("Holds." if then_ok else f"**Fails** (walls at levels {', '.join(str(w + 1) for w in wall) or '-'}; "
                f"lost at {', '.join(str(w + 1) for w in lost_then) or '-'}).")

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

    # The store paced over the whole game: buying each store weapon in turn as soon as the coins
    # allow, a new one comes every few levels, and the dearest not long before the last levels.
    changes = [(level + 1, held[level]) for level in range(1, len(models)) if held[level] != held[level - 1]]
    starts = [1] + [level for level, _ in changes]
    gaps = [b - a for a, b in zip(starts, starts[1:])]
    store_count = sum(1 for w in weapons if w["price"] > 0 and not w["onlyReward"])
    dearest = changes[-1][0] if len(changes) == store_count else None
    pacing_ok = (dearest is not None and max(gaps) <= NEW_WEAPON_LEVELS
                 and DEAREST_LEVELS[0] <= dearest <= DEAREST_LEVELS[1])
    goals.append((f"Buying each store weapon in turn, a new one every {NEW_WEAPON_LEVELS} levels or fewer, the dearest "
                  f"first held on a level from {DEAREST_LEVELS[0]} to {DEAREST_LEVELS[1]}", pacing_ok))
    body += ["", "## The store over the game", "",
             "The level on which a player who buys the next dearer store weapon as soon as the coins allow",
             f"first holds it. Goal: a new weapon every {NEW_WEAPON_LEVELS} levels or fewer, the dearest first held on a "
             f"level from {DEAREST_LEVELS[0]} to {DEAREST_LEVELS[1]}.", "",
             "| weapon | price | first held on level | levels since the last |", "|---|---:|---:|---:|"]
    prices_by_id = {w["id"]: w["price"] for w in weapons}
    for (level, weapon), gap in zip(changes, gaps):
        body.append(f"| {names[weapon]} | {prices_by_id[weapon]} | {level} | {gap} |")
    body.append("")
    body.append("Holds." if pacing_ok else "**Fails.**")

    human_goals, human_body = human_report(models, weapons, human, games, seeds)
    goals += human_goals

    # What the store sells for coins, and what only a video unlocks.
    shop = ["## Weapons", "",
            "What the store asks. A video-only weapon is not sold for coins: a video watched in the store unlocks",
            "it (its price column is its rank in the store, not a cost).", "",
            "| weapon | rounds | in the store |", "|---|---:|---|"]
    for w in weapons:
        how = "starting weapon" if w["id"] == STARTING_WEAPON else "video only" if w["onlyReward"] else f"{w['price']} coins"
        shop.append(f"| {w['name']} | {w['bulletCount']}+{w['bulletMaxCount']} | {how} |")

    lines = ["# Balance", "",
             "Written by `tools/balance/balance.py`, headless, seeds " + f"{seeds[0]}-{seeds[-1]}" + ", with the autoplayer's two styles:",
             "the **graph** style (`--bot-style graph`, the default) aims at the weakest supports it finds in the",
             "model's piece graph, the game's best case; the **human** style (`--bot-style human`) plays as a",
             "newcomer does: it knows nothing of the graph, shoots at random points it sees on the model with a",
             "few pixels of aim noise and a reaction delay, holds a few shots on each, reloads, and moves on.",
             "Seconds are game seconds from the start of play: aiming, holding to fire, reloads.", "",
             "## Goals", "", "| goal | holds |", "|---|---|"]
    lines += [f"| {text} | {'yes' if ok else '**no**'} |" for text, ok in goals]
    lines += [""] + human_body + [""] + shop
    lines += ["", "## Every level with every weapon (graph style)", "",
              "A cell gives the most rounds and the most game seconds it took to clear (over the seeds), or the",
              "worst integrity left when a run was lost.", ""] + body
    (OUT / "balance.md").write_text("\n".join(lines) + "\n")
    return goals


def write_chart(models, weapons, results, human, games, seeds):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    runs = {}
    for r in results:
        runs.setdefault((r["level"], r["weapon"]), []).append(r)
    levels = list(range(1, len(models) + 1))
    fig, (top, bottom, then_shots, then_seconds, newcomer) = plt.subplots(5, 1, figsize=(13, 20), sharex=True)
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
    top.set_ylabel("graph style: rounds to clear\n(x: lost, integrity left)")
    bottom.set_ylabel("graph style: game seconds to clear")
    # Shots and seconds with what a player has by then, and with the starting weapon: the graph style
    # (most over the seeds) and the human style (median over the seeds of its cleared runs; its game
    # from a new save plays what it bought or was lent).
    held = owned_by_level(models, weapons)
    firsts_runs = {}
    for g in games:
        for r in g["runs"]:
            if r["result"] == "cleared" and not r["after_retry"]:
                firsts_runs.setdefault(r["level"], []).append(r)

    def curve(rows, key, pick):
        return [pick([r[key] for r in rs]) if rs else float("nan") for rs in rows]
    graph_start = [runs[(level, STARTING_WEAPON)] for level in range(len(models))]
    graph_then = [runs[(level, held[level])] for level in range(len(models))]
    cleared_only = lambda rows: [[r for r in rs if r["result"] == "cleared"] for rs in rows]
    human_alone = cleared_only([human[level] for level in range(len(models))])
    human_game = [firsts_runs.get(level, []) for level in range(len(models))]
    for axis, key, label in ((then_shots, "shots", "rounds to clear"), (then_seconds, "seconds", "game seconds to clear")):
        axis.plot(levels, curve(cleared_only(graph_start), key, max), "-o", markersize=3, label="graph, starting weapon")
        axis.plot(levels, curve(cleared_only(graph_then), key, max), "-o", markersize=3, label="graph, what a player has by then")
        axis.plot(levels, curve(human_alone, key, statistics.median), "-s", markersize=3, label="human, starting weapon (median)")
        axis.plot(levels, curve(human_game, key, statistics.median), "-s", markersize=3, label="human, game from a new save (median)")
        changes = [level + 1 for level in range(1, len(models)) if held[level] != held[level - 1]]
        for x in changes:
            axis.axvline(x - 0.5, color="grey", linewidth=0.6, linestyle=":")
        axis.set_ylabel(label)
        axis.grid(alpha=0.3)
        axis.legend(fontsize=7)
    then_shots.set_title("The curve: dotted lines where the next store weapon becomes affordable", fontsize=9)
    n = len(seeds)
    alone = [sum(r["result"] == "cleared" for r in human[level]) for level in range(len(models))]
    firsts = [level_runs(g) for g in games]
    game = [sum(1 for f in firsts if level in f and f[level][0]) for level in range(len(models))]
    x = list(levels)
    newcomer.bar([v - 0.2 for v in x], alone, width=0.4, label=f"{start['name']} alone")
    newcomer.bar([v + 0.2 for v in x], game, width=0.4, label="game from a new save")
    newcomer.axhline(HUMAN_EVERY * n, color="grey", linestyle="--", linewidth=1)
    newcomer.axhline(HUMAN_LEVEL1 * n, color="grey", linestyle=":", linewidth=1)
    newcomer.set_ylim(0, n + 0.5)
    newcomer.set_ylabel(f"human style: seeds cleared (of {n})")
    newcomer.legend(fontsize=7)
    newcomer.grid(alpha=0.3)
    newcomer.set_xlabel("level")
    newcomer.set_xticks(levels)
    newcomer.set_xticklabels([str(i) for i in levels], fontsize=7)
    top.legend(fontsize=7, ncol=2)
    top.grid(alpha=0.3)
    bottom.grid(alpha=0.3)
    fig.suptitle("Wreckoning balance: the autoplayer's graph style with every weapon, and a newcomer")
    fig.tight_layout()
    fig.savefig(OUT / "balance.png", dpi=80, metadata={"Software": None})


def tune(args, models, weapons):
    """Plays only the levels asked for, with every weapon (graph style), and prints for each the most
    rounds and game seconds over the seeds with the starting weapon and with the weapon a player
    holds by then, and the weapons not faster than the starting one. Writes nothing."""
    bad = [level for level in args.levels if not 1 <= level <= len(models)]
    if bad:
        sys.exit(f"balance: no level {bad[0]} (the game has {len(models)})")
    held = owned_by_level(models, weapons)
    names = {w["id"]: w["name"] for w in weapons}
    jobs = [(level - 1, w["id"], seed) for level in args.levels for w in weapons for seed in args.seeds]
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda job: play(args.game, *job), jobs))
    runs = {}
    for r in results:
        runs.setdefault((r["level"], r["weapon"]), []).append(r)
    show = lambda b: f"{b[0]} / {b[1]:.1f} s" if b else "lost"
    for level in args.levels:
        i = level - 1
        base = worst(runs, i, STARTING_WEAPON)
        slower = [w["name"] for w in weapons if w["id"] != STARTING_WEAPON and
                  (base is None or worst(runs, i, w["id"]) is None or worst(runs, i, w["id"])[1] >= base[1])]
        print(f"{level} {models[i]['name']}: {names[STARTING_WEAPON]} {show(base)}; {names[held[i]]} (held by then) "
              f"{show(worst(runs, i, held[i]))}; not faster: {', '.join(slower) or '-'}")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", default=str(ROOT / "build/wreckoning"))
    parser.add_argument("--seeds", type=int, nargs="+", default=list(range(1, 21)))
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--levels", type=int, nargs="+",
                        help="only these levels (from 1), graph style, printed and not written: for tuning")
    args = parser.parse_args()
    if not os.access(args.game, os.X_OK):
        sys.exit(f"balance: no game at {args.game} (build it first, or pass --game)")
    models, weapons = tables()
    if args.levels:
        return tune(args, models, weapons)
    jobs = [(level, w["id"], seed) for level in range(len(models)) for w in weapons for seed in args.seeds]
    human_jobs = [(level, STARTING_WEAPON, seed, "human") for level in range(len(models)) for seed in args.seeds]
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        games_future = [pool.submit(progression, args.game, len(models), seed) for seed in args.seeds]
        results = list(pool.map(lambda job: play(args.game, *job), jobs))
        human_runs = list(pool.map(lambda job: play(args.game, *job), human_jobs))
        games = [f.result() for f in games_future]
    human = {level: [r for r in human_runs if r["level"] == level] for level in range(len(models))}
    goals = write_report(models, weapons, results, human, games, args.seeds)
    write_chart(models, weapons, results, human, games, args.seeds)
    print(f"balance: wrote {OUT / 'balance.md'} and {OUT / 'balance.png'} "
          f"({len(jobs) + len(human_jobs)} level runs, {len(games)} games from a new save)")
    failed = [text for text, ok in goals if not ok]
    for text in failed:
        print(f"balance: goal fails: {text}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
