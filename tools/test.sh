#!/usr/bin/env bash
# Builds what the tests need and runs every test (CTest, in parallel).
# Installs missing Debian packages first, like tools/setup.sh; never runs benchmarks.
# First checks that the lines the branch changed since main are formatted
# (tools/check-format.sh; on main itself nothing, unless FORMAT_BASE names
# a base: CI checks main's last commit).
# BUILD_DIR=<dir>, BUILD_TYPE=<type> and UNITY_BATCH=<n> (a library's unity
# batch, see CMakeLists.txt) apply when the folder is first configured.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
tools/setup.sh --deps-only
tools/check-format.sh
LAUNCHER=()
command -v ccache >/dev/null 2>&1 && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
    -DTHUMPKIN_UNITY_BATCH="${UNITY_BATCH:-}" "${LAUNCHER[@]}"
fi
cmake --build "$BUILD_DIR" --target thumpkin_tests
JOBS="$(nproc 2>/dev/null || echo 2)"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" "$@"
