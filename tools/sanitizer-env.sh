# Sourced by tools/sanitize.sh and tools/fuzz.sh: the run-time options of the
# sanitizers, and the configuration of their build folders. Every report ends
# the program with a failure; the system libraries' known leaks are left
# uncounted where our code calls them (platform/common/UncountedLeaks.h),
# one report of the strict string checks inside one is suppressed
# (tools/asan.supp), and so are the races cairo reports inside itself
# (tools/tsan.supp).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Allocation stacks by frame pointers (fast_unwind_on_malloc=1): the full
# unwinder on every allocation took three quarters of the suite's time. A
# stack through our code is complete either way (it keeps its frame
# pointers); one stops at a library built without them.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:fast_unwind_on_malloc=1:suppressions=$root/tools/asan.supp"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/tsan.supp"
unset root

# configure_sanitizer_build address|gcc-address|thread <build folder>:
# configures the folder once. The address build is clang's, with every library
# also built for coverage-guided fuzzing, so one build serves the
# AddressSanitizer suite and the fuzz targets (tools/fuzz.sh uses it too); the
# gcc-address build has the same checks built by gcc; the thread build is
# gcc's.
configure_sanitizer_build() {
  local kind=$1 dir=$2 launcher=() compilers=()
  [ -f "$dir/build.ninja" ] && return 0
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  if [ "$kind" = address ]; then
    compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTHUMPKIN_FUZZ=ON)
  elif [ "$kind" = gcc-address ]; then
    compilers=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++)
    kind=address
  fi
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHUMPKIN_SANITIZE="$kind" \
    -DTHUMPKIN_BUILD_BENCH=OFF "${compilers[@]}" "${launcher[@]}"
}
