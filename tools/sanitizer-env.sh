# Sourced by tools/sanitize.sh and tools/fuzz.sh: the run-time options of the
# sanitizers. Every report ends the program with a failure; the known leak of
# a system library is suppressed (tools/lsan.supp says which and why), and so
# is one report of the strict string checks inside one (tools/asan.supp) and
# the races cairo reports inside itself (tools/tsan.supp).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Full stacks for allocations (fast_unwind_on_malloc=0): libraries built without
# frame pointers (fontconfig) would otherwise cut them short, and the one
# suppressed leak is matched by a frame below them.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:fast_unwind_on_malloc=0:suppressions=$root/tools/asan.supp"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/tsan.supp"
unset root
