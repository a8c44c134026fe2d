#!/usr/bin/env bash
# Builds the Debian packages: parvel_VERSION_ARCH.deb (the programs, the
# library, menu entry, manual pages, completion) and parvel-dev_... (headers).
#
#   scripts/package.sh                  a release build of its own in build-package/,
#                                       with Debian's hardening flags; the packages
#                                       land in build-package/
#   scripts/package.sh --from DIR       the packages of a build folder that exists
#                                       (e.g. build/, as the package test does)
#   scripts/package.sh --out DIR        where the .deb files go
#
# Prints the path of each package made. Install with
#   sudo apt install ./build-package/parvel_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

from=""
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --from) from="${2:?--from needs a build folder}"; shift 2 ;;
    --out) out="${2:?--out needs a folder}"; shift 2 ;;
    *) echo "usage: scripts/package.sh [--from BUILD_DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done

source scripts/deps.sh
parvel_install_package_tools

if [ -z "$from" ]; then
  from="$root/build-package"
  if [ ! -f "$from/CMakeCache.txt" ]; then
    # Debian's compiler and linker flags (hardening included). CMake reads
    # CFLAGS/CXXFLAGS/LDFLAGS at the first configure; it has no CPPFLAGS.
    export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
    cppflags="$(dpkg-buildflags --get CPPFLAGS)"
    CFLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags"
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
    export CFLAGS CXXFLAGS LDFLAGS
    launcher=()
    if command -v ccache >/dev/null; then
      launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$root" -B "$from" -G Ninja "${launcher[@]}" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DPARVEL_WITH_TESTS=OFF -DPARVEL_WITH_BENCH=OFF >/dev/null
  fi
fi
[ -f "$from/CPackConfig.cmake" ] || { echo "package.sh: $from is not a configured build folder" >&2; exit 1; }
from="$(cd "$from" && pwd)"
out="${out:-$from}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

# What the packages hold, built where it is out of date (not the tests).
if ! cmake --build "$from" -j2 --target parvel_installables >"$out/build.log" 2>&1; then
  cat "$out/build.log" >&2
  echo "package.sh: the build failed" >&2
  exit 1
fi

# cpack installs into a staging folder, strips, finds the dependencies and packs.
log="$out/cpack.log"
if ! (cd "$out" && cpack --config "$from/CPackConfig.cmake" -G DEB -B "$out") >"$log" 2>&1; then
  cat "$log" >&2
  echo "package.sh: cpack failed" >&2
  exit 1
fi
sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$log"
