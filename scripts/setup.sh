#!/usr/bin/env bash
# Installs what building and testing Velmora needs on Debian 12 (as root, or with sudo), and the
# Chinese locale Wine renders the interface in. Quick when everything is already there.
set -euo pipefail

# clang only recommends libclang-rt-14-dev, which holds libFuzzer and the sanitizers; llvm-14 has
# the symbolizer that puts source lines into a fuzz target's fault report.
# nsis (makensis) builds the setup program; x11-xserver-utils has xrandr, which splits the test
# display into two monitors.
packages=(cmake ninja-build g++ libgtest-dev ccache python3
          g++-mingw-w64-x86-64 g++-mingw-w64-i686
          clang libclang-rt-14-dev llvm-14
          wine wine64 fonts-wine xvfb xdotool imagemagick locales fonts-wqy-microhei x11-xserver-utils
          nsis)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
# npm fetches the pinned SQLite sources; a machine with its own Node.js has it already.
command -v npm >/dev/null || missing+=(nodejs npm)
# The package tools run in C.UTF-8, which every system has: the user's locale may be the one
# generated below, and they would warn that they cannot set it.
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env LC_ALL=C.UTF-8 apt-get update -q
  "${sudo[@]}" env LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine shows the Chinese interface only in a prefix made under zh_CN.UTF-8.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  echo "Generating the zh_CN.UTF-8 locale"
  "${sudo[@]}" sed -i 's/^# *\(zh_CN\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  "${sudo[@]}" env LC_ALL=C.UTF-8 locale-gen >/dev/null
fi
