#!/usr/bin/env bash
# Installs every Debian package the build, the run and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # Qt 6.4 from Debian
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-svg-dev qt6-5compat-dev
  qt6-qpa-plugins qt6-image-formats-plugins libqt6svg6
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-shapes qml6-module-qtquick-window
  qml6-module-qtqml-workerscript qml6-module-qt-labs-platform
  qml6-module-qt5compat-graphicaleffects qml6-module-qttest
  # crypto, tests, benchmarks
  libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
  # known answers of the relay stream, computed independently of our code, and
  # the test key pair and signatures of update manifests
  python3 python3-cryptography
  # sluicer: the capture layers' tools, and clang with libFuzzer for the fuzz tests
  iptables iproute2 clang-14 libclang-rt-14-dev
  # the tunnel paths benchmark's yardstick: userspace WireGuard and its tool
  wireguard-go wireguard-tools
  # the divert layer: NFQUEUE and ctnetlink
  libnetfilter-queue-dev libnetfilter-conntrack-dev libmnl-dev
  # the elevation prompt the deep clean (and sluicer's start) go through, the
  # polkit daemon it asks (the tests run both for real on a bus of their own),
  # and sudo, through which the tests run sluicer's launcher as root without a prompt
  pkexec polkitd sudo
  # the package: its build (CPack DEB, dpkg-shlibdeps), its checks, and the
  # validators of the desktop entry and the AppStream metainfo
  dpkg-dev fakeroot lintian desktop-file-utils appstream
  # country flags, scaled into the resources at build time
  iso-flags-png-320x240
  # headless display, fonts the theme falls back to, and another user for guard tests
  xvfb xauth fontconfig fonts-dejavu-core util-linux passwd
  # the window's properties as the desktop reads them (xprop)
  x11-utils
  # fonts whose families Qt names with their foundry, for the theme's fallback test
  fonts-urw-base35
  # an XEmbed tray host for the one window test that needs the tray icon shown
  trayer
  # a private session bus for the game-mode tests' stand-in daemon
  dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
