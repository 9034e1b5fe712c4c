#!/usr/bin/env python3
"""Writes a large library for the reference daemons: a catalogue of APPS apps
(1,000 by default) all installed, half in each daemon, UPDATES of them
(200 by default) one version behind the catalogue.

    bench/library_state.py OUT [--apps N] [--updates N]

gives OUT/catalogue.json and OUT/state-system/installed.json and
OUT/state-user/installed.json; start each daemon with
--catalogue=OUT/catalogue.json --state-dir=OUT/state-<role>.
"""

import argparse
import json
from pathlib import Path

WORDS = ["amber", "birch", "cedar", "delta", "ember", "fjord", "garnet", "harbor", "indigo", "juniper",
         "kestrel", "lumen", "maple", "nectar", "onyx", "pepper", "quartz", "raven", "sable", "thistle"]


def app(n):
    name = f"{WORDS[n % len(WORDS)].title()} {WORDS[(n // len(WORDS)) % len(WORDS)].title()} {n:04}"
    app_id = f"org.bench.App{n:04}"
    return {
        "key": f"bench-{n:04}",
        "name": name,
        "app_id": app_id,
        "summary": f"Benchmark app number {n}",
        "offers": [{
            "backend": "flatpak",
            "id": app_id,
            "remote": "flathub",
            "version": "2.0",
            "size": 1048576 * (1 + n % 50),
            "installed_size": 3 * 1048576 * (1 + (n * 7) % 97),
        }],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", type=Path)
    parser.add_argument("--apps", type=int, default=1000)
    parser.add_argument("--updates", type=int, default=200)
    args = parser.parse_args()

    apps = [app(n) for n in range(args.apps)]
    catalogue = {
        "launcher_precedence": ["flatpak"],
        "main_categories": [],
        "backends": [{"backend": "flatpak", "version": "1.16.1", "scopes": ["system", "user"]}],
        "scopes": {"system": {}, "user": {}},
        "apps": apps,
    }
    args.out.mkdir(parents=True, exist_ok=True)
    (args.out / "catalogue.json").write_text(json.dumps(catalogue, indent=1) + "\n")

    # Every n-th app is behind, spread over both daemons.
    step = max(1, args.apps // max(1, args.updates))
    installed = {"system": [], "user": []}
    behind = 0
    for n, entry in enumerate(apps):
        outdated = n % step == 0 and behind < args.updates
        behind += outdated
        installed["system" if n % 2 else "user"].append({
            "id": entry["app_id"],
            "backend": "flatpak",
            "version": "1.0" if outdated else "2.0",
            "installed_at": "2026-01-01T00:00:00Z",
            "auto_updates": False,
        })
    for role, records in installed.items():
        folder = args.out / f"state-{role}"
        folder.mkdir(exist_ok=True)
        (folder / "installed.json").write_text(json.dumps(records, indent=1) + "\n")
    print(f"{args.apps} installed apps, {behind} pending updates in {args.out}")


if __name__ == "__main__":
    main()
