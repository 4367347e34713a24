#!/usr/bin/env bash
# Builds the tests with sanitizers in a build folder of their own and runs the
# whole suite (CTest, in parallel, one CTest test per test program there);
# benchmarks are not built.
# Usage: tools/sanitize.sh address|thread [ctest arguments...]
#   address: AddressSanitizer + UndefinedBehaviorSanitizer (float-to-integer
#            overflow included) and the standard library's own checks, in
#            build-asan/
#   thread:  ThreadSanitizer, in build-tsan/
#   BUILD_DIR=<dir> overrides the folder.
# Any sanitizer report fails its test; tools/lsan.supp lists the one leak of a
# system library that is not ours.
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-}"
case "$kind" in
  address) default_dir=build-asan ;;
  thread) default_dir=build-tsan ;;
  *) echo "usage: tools/sanitize.sh address|thread [ctest arguments...]" >&2; exit 2 ;;
esac
shift
BUILD_DIR="${BUILD_DIR:-$default_dir}"
tools/setup.sh --deps-only
source tools/sanitizer-env.sh
LAUNCHER=()
command -v ccache >/dev/null 2>&1 && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHUMPKIN_SANITIZE="$kind" \
    -DTHUMPKIN_BUILD_BENCH=OFF "${LAUNCHER[@]}"
fi
cmake --build "$BUILD_DIR" --target thumpkin_tests
JOBS="$(nproc 2>/dev/null || echo 2)"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" "$@"
