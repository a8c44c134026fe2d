#!/usr/bin/env bash
# Installs the Debian packages that Parvel needs and that are missing.
# Sourced by ./run and ./test; safe to run again.
set -euo pipefail

PARVEL_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev
  libasio-dev libssl-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core poppler-utils
  clang libclang-rt-14-dev
)

parvel_install_deps() {
  local missing=()
  for p in "${PARVEL_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

parvel_build() {
  # $1: preset name (default, asan, tsan); remaining: targets
  local preset="$1"; shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" "$@"
}
