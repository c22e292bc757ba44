#!/usr/bin/env python3
"""Writes assets/games-catalog.json from public Steam application data.

Inputs are two public git repositories, read at fixed commits with `git show`
so that the same commits always give the same file byte for byte (see
README.md beside this script for where they come from and the selection rule).
Only ids, names and review counts are read; nothing else is carried over.
"""

import argparse
import html
import json
import re
import subprocess
import sys
from pathlib import Path

ROWS = 4000
COVER = "https://cdn.cloudflare.steamstatic.com/steam/apps/{}/library_600x900.jpg"
HERO = "https://cdn.cloudflare.steamstatic.com/steam/apps/{}/library_hero.jpg"

REVIEWS_DIR = "steamspy-archive/240911"
NON_GAME_LISTS = ("data/software_appid.json", "data/videos_appid.json", "data/hardware_appid.json")

# Titles the application drops from every source; a row for one is dead weight.
MOBILE_ONLY = {
    "free fire", "free fire max", "garena free fire", "call of duty: mobile", "pubg mobile",
    "pubg: new state", "mobile legends: bang bang", "clash royale", "clash of clans", "brawl stars",
    "arena of valor", "honor of kings", "league of legends: wild rift", "wild rift", "pokemon go",
    "standoff 2", "subway surfers", "8 ball pool",
}

# Demos, test branches, servers and soundtracks that the review source lists like games
# and that no type list names: the fallback for types the sources do not record.
NON_GAME_NAME = re.compile(
    r"(\bdemo\s*$|\bdemo\)|\bplaytest\b|\btest server\b|\bpublic test\b|\bdedicated server\b"
    r"|\bsoundtrack\b|\bbenchmark\b|\bperformance test\b|^steamvr\b)",
    re.IGNORECASE,
)


class InputError(Exception):
    pass


def git_show(repo, commit, path):
    result = subprocess.run(["git", "-C", str(repo), "show", f"{commit}:{path}"], capture_output=True)
    if result.returncode != 0:
        raise InputError(f"{repo}: cannot read {path} at {commit}: {result.stderr.decode().strip()}")
    return result.stdout


def git_list(repo, commit, folder):
    result = subprocess.run(["git", "-C", str(repo), "ls-tree", "--name-only", f"{commit}:{folder}"],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise InputError(f"{repo}: cannot list {folder} at {commit}: {result.stderr.strip()}")
    return sorted(result.stdout.split())


def clean_name(raw):
    """Steam's name as the store shows it: entities decoded, blanks around it removed."""
    if not isinstance(raw, str):
        return ""
    return html.unescape(raw).strip()


def read_reviewed_apps(repo, commit):
    """appid → (name, positive + negative reviews) for every app of the review pages."""
    apps = {}
    for page in git_list(repo, commit, REVIEWS_DIR):
        for app in json.loads(git_show(repo, commit, f"{REVIEWS_DIR}/{page}")):
            appid = app.get("appid")
            positive, negative = app.get("positive"), app.get("negative")
            if not isinstance(appid, int) or appid <= 0:
                continue
            if not isinstance(positive, int) or not isinstance(negative, int):
                continue
            apps[appid] = (clean_name(app.get("name")), positive + negative)
    return apps


def read_non_game_ids(repo, commit):
    ids = set()
    for path in NON_GAME_LISTS:
        ids.update(entry["appid"] for entry in json.loads(git_show(repo, commit, path)))
    return ids


def read_forced(path):
    """Titles that must be rows: (appid, store name) pairs; the name is empty
    where the file gives none (the review list names those)."""
    return [(row["appid"], row.get("name", "")) for row in json.loads(Path(path).read_text(encoding="utf-8"))]


def store_names(forced, apps):
    """Every forced title under the store's name as the review list spells it;
    the name the forced list gives stands in only where the review list lacks
    the title. Never a name of the application's own: its featured entries and
    profiles find their rows by app id."""
    named = []
    for appid, name in forced:
        store = apps.get(appid, ("", 0))[0] or name
        if not store:
            raise InputError(f"forced title {appid}: the review list lacks it and no store name is given")
        named.append((appid, store))
    return named


def carry_over(carried, apps, forced, non_games):
    """Titles of the earlier hand-made list that the data set lacks (released
    after its snapshot, or missing from it): kept, so a newer data set is what
    drops a player's game, never this one's age. Titles the data set holds are
    its to rank; an id Steam lists as software, video or hardware is no game."""
    forced_ids = {appid for appid, _ in forced}
    return [(appid, name) for appid, name in carried
            if appid not in apps and appid not in forced_ids and appid not in non_games]


def is_game_row(appid, name, reviews, non_games):
    if not name or reviews <= 0 or appid in non_games:
        return False
    if name.casefold() in MOBILE_ONLY or NON_GAME_NAME.search(name):
        return False
    return not any(ch < " " for ch in name)


def select(apps, non_games, forced, rows=ROWS):
    """The most reviewed games, with every forced title in, under the name given.

    Order: reviews, most first, then appid; forced titles the data lacks count as
    unreviewed and come last, after the reviewed rows they displaced.
    """
    forced_names = dict(forced)
    chosen = {appid: (name, reviews) for appid, (name, reviews) in apps.items()
              if appid not in forced_names and is_game_row(appid, name, reviews, non_games)}
    ranked = sorted(chosen.items(), key=lambda item: (-item[1][1], item[0]))
    ranked = ranked[:max(0, rows - len(forced_names))]
    for appid, name in forced_names.items():
        ranked.append((appid, (name, apps.get(appid, ("", 0))[1])))
    ranked.sort(key=lambda item: (-item[1][1], item[0]))
    return [(appid, name) for appid, (name, _) in ranked]


def render(rows):
    lines = [json.dumps({"appid": appid, "name": name, "cover": COVER.format(appid), "hero": HERO.format(appid)},
                        ensure_ascii=False, separators=(",", ":"))
             for appid, name in rows]
    return "[\n" + ",\n".join(lines) + "\n]\n"


def main(argv):
    here = Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--reviews-repo", required=True, help="git directory of the review-count pages")
    parser.add_argument("--reviews-commit", required=True)
    parser.add_argument("--types-repo", required=True, help="git directory of the application-type lists")
    parser.add_argument("--types-commit", required=True)
    parser.add_argument("--forced", default=here / "forced.json")
    parser.add_argument("--carried", default=here / "carried.json")
    parser.add_argument("--output", default=here.parents[1] / "assets" / "games-catalog.json")
    args = parser.parse_args(argv)

    try:
        apps = read_reviewed_apps(args.reviews_repo, args.reviews_commit)
        non_games = read_non_game_ids(args.types_repo, args.types_commit)
        forced = store_names(read_forced(args.forced), apps)
        forced += carry_over(read_forced(args.carried), apps, forced, non_games)
    except (InputError, OSError, ValueError, KeyError, TypeError) as error:
        print(f"make_catalogue: {error}", file=sys.stderr)
        return 1

    rows = select(apps, non_games, forced)
    if len(rows) != ROWS:
        print(f"make_catalogue: only {len(rows)} rows could be selected", file=sys.stderr)
        return 1
    Path(args.output).write_text(render(rows), encoding="utf-8", newline="\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
