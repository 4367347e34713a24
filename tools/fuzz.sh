#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer, coverage-guided) and runs each one for a fixed
# number of executions over its seed corpus fuzz/corpus/<Name>/, from a fixed
# seed, so a run is repeatable; the targets run side by side, one per core.
# A crash, leak or sanitizer report fails; the input that did it is kept
# under <build>/fuzz-artifacts/. The seed corpus is
# only read (new inputs go to a temporary folder).
# Usage: tools/fuzz.sh [target names...]   (default: every *Fuzz.cpp)
#   FUZZ_RUNS=<n>     executions per target (default 20000; slow targets fewer,
#                     see SLOW below)
#   BUILD_DIR=<dir>   build folder (default build-asan: the libraries the
#                     AddressSanitizer suite of tools/sanitize.sh runs on)
# A long session on one target: see docs/fuzzing.md.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build-asan}"
RUNS="${FUZZ_RUNS:-20000}"

# Targets whose one execution builds a whole plug-in or device tree (or
# renders a table) run this fraction of RUNS, so that CI stays short.
declare -A SLOW=([HostState]=40 [HostChunk]=80 [DeviceTreeText]=20 [GeneratorDeviceState]=10 [EffectDeviceState]=10 [PlugStateText]=4 [CurveText]=4
                  [WaveTableText]=4)

tools/setup.sh --deps-only
source tools/sanitizer-env.sh
configure_sanitizer_build address "$BUILD_DIR"
cmake --build "$BUILD_DIR" --target thumpkin_fuzz

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in fuzz/*Fuzz.cpp; do
    name=$(basename "$source" .cpp)
    names+=("${name%Fuzz}")
  done
fi

artifacts="$BUILD_DIR/fuzz-artifacts"
logs="$BUILD_DIR/fuzz-logs"
mkdir -p "$artifacts" "$logs"

# One target's run; its output goes to its log, printed when it fails.
run_one() {
  local name=$1 runs=$2 corpus="fuzz/corpus/$1" scratch status=0
  [ -d "$corpus" ] || { echo "fuzz: no seed corpus $corpus" >&2; touch "$logs/$name.failed"; return 1; }
  scratch=$(mktemp -d)
  "$BUILD_DIR/fuzz/${name}Fuzz" -runs="$runs" -seed=1 -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$scratch" "$corpus" > "$logs/$name.log" 2>&1 || status=$?
  rm -rf "$scratch"
  if [ $status -ne 0 ]; then
    cat "$logs/$name.log" >&2
    echo "fuzz: $name FAILED" >&2
    touch "$logs/$name.failed"
    return 1
  fi
  echo "fuzz: $name, $runs executions: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$logs/$name.log" | grep -o '[0-9]*$') done, $(grep -o 'exec/s: [0-9]*' "$logs/$name.log" | tail -1)"
}

# The targets run side by side, one per core; the slow ones (most time per
# run first) start first, so that the quick ones fill the cores around them.
JOBS="$(nproc 2>/dev/null || echo 2)"
rm -f "$logs"/*.failed
order=()
for name in "${names[@]}"; do [ -n "${SLOW[$name]:-}" ] && order+=("${SLOW[$name]} $name"); done
mapfile -t order < <(printf '%s\n' "${order[@]}" | sort -rn | cut -d' ' -f2 | sed '/^$/d')
for name in "${names[@]}"; do [ -z "${SLOW[$name]:-}" ] && order+=("$name"); done
for name in "${order[@]}"; do
  runs=$RUNS
  [ -n "${SLOW[$name]:-}" ] && runs=$((RUNS / SLOW[$name]))
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
  run_one "$name" "$runs" &
done
wait || true
failed=()
for name in "${names[@]}"; do
  [ -f "$logs/$name.failed" ] && failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: FAILED: ${failed[*]} (inputs under $artifacts, output under $logs)" >&2
  exit 1
fi
echo "fuzz: all ${#names[@]} targets passed"
