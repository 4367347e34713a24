#!/usr/bin/env bash
# Sets up a Debian 12 machine for Thumpkin and builds it.
# Installs the Debian packages the build needs (as root, or through sudo),
# configures with CMake + Ninja and builds everything into build/.
# Idempotent: packages already present are not fetched again.
# With --deps-only it only installs the packages.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libfreetype-dev libharfbuzz-dev libicu-dev libexpat1-dev
  libpng-dev libjpeg62-turbo-dev zlib1g-dev libfontconfig-dev
  libfftw3-dev libflac-dev
  fonts-roboto-unhinted fonts-comfortaa
  libxcb1-dev libxcb-shm0-dev libxcb-cursor-dev libxkbcommon-x11-dev
  libxcb-xtest0-dev xvfb
  clang libclang-rt-14-dev llvm   # fuzz build: clang, libFuzzer, llvm-symbolizer
  clang-format                    # tools/check-format.sh: git clang-format on changed lines
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
fi

[ "${1:-}" = "--deps-only" ] && exit 0

BUILD_DIR="${BUILD_DIR:-build}"
LAUNCHER=()
command -v ccache >/dev/null 2>&1 && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" "${LAUNCHER[@]}" "$@"
cmake --build "$BUILD_DIR"

# First sound: render the default kick with the command-line host and check
# that it is audible and within the plug-in's output bound of +-1.2.
rendered="$("$BUILD_DIR/tools/thumpkin-host" render "$BUILD_DIR/Thumpkin.vst3" --out "$BUILD_DIR/default-kick.wav")"
echo "$rendered"
peak="$(sed -n 's/.* peak \([0-9.]*\) .*/\1/p' <<<"$rendered")"
if ! awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0 && p <= 1.2) }'; then
  echo "setup: $BUILD_DIR/default-kick.wav is not an audible kick (peak ${peak:-unknown})" >&2
  exit 1
fi
