#!/usr/bin/env bash
# Installs the Debian packages that Parvel needs and that are missing.
# Sourced by ./run and ./test; safe to run again.
set -euo pipefail

PARVEL_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev
  # Qt Charts; its CMake package needs Qt OpenGL's, which Debian 12 does not pull in
  qt6-charts-dev libqt6opengl6-dev
  libasio-dev libssl-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core poppler-utils
  clang libclang-rt-14-dev
  locales
  libcli11-dev nlohmann-json3-dev
  # USB sticks for the tests: exFAT, FAT and NTFS through FUSE.
  exfat-fuse exfatprogs fusefat dosfstools ntfs-3g
  # Qt's own dialogs in Slovak.
  qt6-translations-l10n
  # The fonts of a desktop with ghostscript: "Courier New" is missing there
  # and fontconfig offers a proportional face for it.
  fonts-urw-base35
)

# A locale with a decimal comma, under which the tests check that numbers go
# to the printer, into files and onto paper without the locale.
PARVEL_TEST_LOCALE=sk_SK.UTF-8

# What scripts/package.sh and the package test (label `package`) need besides:
# CPack's dependency scan, the manual pages, and the checks of the result.
PARVEL_PACKAGE_TOOLS=(
  dpkg-dev fakeroot file man-db scdoc
  lintian desktop-file-utils appstream bash-completion
)

parvel_install_deps() {
  _parvel_install "${PARVEL_PACKAGES[@]}" "${PARVEL_PACKAGE_TOOLS[@]}"
  if ! locale -a 2>/dev/null | grep -qix 'sk_SK\.utf-\?8'; then
    echo "Generating the locale $PARVEL_TEST_LOCALE"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo localedef -i sk_SK -f UTF-8 "$PARVEL_TEST_LOCALE"
  fi
}

parvel_install_package_tools() {
  _parvel_install "${PARVEL_PACKAGE_TOOLS[@]}"
}

_parvel_install() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

parvel_build() {
  # $1: preset name (default, asan, tsan); remaining: targets
  local preset="$1"; shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" "$@"
}
