#!/bin/sh
# Regenerates the games catalogue from the recorded inputs and compares it
# byte for byte with the shipped file. Not part of CI: the inputs live outside
# the tree (see README.md).
set -eu
export PYTHONDONTWRITEBYTECODE=1
if [ $# -ne 2 ]; then
    echo "usage: $0 <steamspy-archiver git dir> <steamappidlist git dir>" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

python3 -m unittest discover -s "$here" -p 'test_*.py' -q
python3 "$here/make_catalogue.py" \
    --reviews-repo "$1" --reviews-commit 6de5831e6d1b6aabd7b061d81ba6c3dce9978c64 \
    --types-repo "$2" --types-commit 42b46f107aaa6fd557cb49e614fbfe41ec343128 \
    --output "$scratch/games-catalog.json"
if cmp "$scratch/games-catalog.json" "$root/assets/games-catalog.json"; then
    echo "assets/games-catalog.json is what the recorded inputs give"
else
    echo "assets/games-catalog.json differs from what the recorded inputs give" >&2
    exit 1
fi
