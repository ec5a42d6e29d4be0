#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing. As root it runs
# apt-get itself; otherwise it prints the exact command to run and fails.
set -euo pipefail
pkgs=(g++ cmake ninja-build make qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core binutils)
missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run: sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
