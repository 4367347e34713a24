#!/usr/bin/env bash
# Builds the tests with sanitizers in a build folder of their own and runs the
# whole suite (CTest, in parallel, one CTest test per test program there);
# benchmarks are not built.
# Usage: tools/sanitize.sh address|gcc-address|thread [ctest arguments...]
#   address:     AddressSanitizer + UndefinedBehaviorSanitizer (float-to-integer
#                overflow included) and the standard library's own checks, in
#                build-asan/ (clang; the fuzz targets of tools/fuzz.sh build
#                there on the same libraries)
#   gcc-address: the same checks built with gcc, in build-gasan/: gcc's
#                UndefinedBehaviorSanitizer sees other faults than clang's (a
#                member read through a pointer to a destroyed object, by its
#                type). Not in CI (it would take a third more time); run it on
#                demand.
#   thread:      ThreadSanitizer, in build-tsan/, over the test programs that
#                start threads (tests/CMakeLists.txt says which)
#   BUILD_DIR=<dir> overrides the folder.
# Any sanitizer report fails its test; the leaks system libraries make by
# design are left uncounted where our code calls them (see
# tools/sanitizer-env.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-}"
case "$kind" in
  address) default_dir=build-asan ;;
  gcc-address) default_dir=build-gasan ;;
  thread) default_dir=build-tsan ;;
  *) echo "usage: tools/sanitize.sh address|gcc-address|thread [ctest arguments...]" >&2; exit 2 ;;
esac
shift
BUILD_DIR="${BUILD_DIR:-$default_dir}"
tools/setup.sh --deps-only
source tools/sanitizer-env.sh
configure_sanitizer_build "$kind" "$BUILD_DIR"
cmake --build "$BUILD_DIR" --target thumpkin_tests
JOBS="$(nproc 2>/dev/null || echo 2)"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" "$@"
