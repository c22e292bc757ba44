#!/usr/bin/env bash
# Builds the Debian package quorvel_<version>_amd64.deb from this tree: the
# program only (no tests), as an installed program (not a development build),
# with the release's update key, which it refuses to do without. The compiler
# and its flags are the plain test pass's, so the shared compiler cache serves
# most of the objects.
#
#   QUORVEL_UPDATE_KEY=<base64 public key> scripts/package.sh [OUTPUT_FOLDER]
#
# The package lands in OUTPUT_FOLDER (default: build-package/); the script
# prints its path last.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_PACKAGE_BUILD_DIR:-$root/build-package}"
output="${1:-$build}"
if [ -z "${QUORVEL_UPDATE_KEY:-}" ]; then
    echo "the package needs the release's update key: QUORVEL_UPDATE_KEY=<base64 public key> $0" >&2
    echo "(README.md, \"Releases\", says how a release is signed)" >&2
    exit 2
fi

"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_SANITIZE=OFF -DQUORVEL_DEVELOPMENT_BUILD=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DQUORVEL_UPDATE_KEY="$QUORVEL_UPDATE_KEY" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/quorvel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package="$(ls "$build"/quorvel_*_amd64.deb)"
mkdir -p "$output"
[ "$(dirname "$package")" -ef "$output" ] || mv "$package" "$output/"
echo "$output/$(basename "$package")"
