#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/ and runs each for SECONDS (default 60), as many at once as there are cores,
# starting from the seeds made from the sample book and the inputs that earlier runs kept in
# build-fuzz/corpus/TARGET.
#
#     scripts/fuzz.sh [all|TARGET] [SECONDS]    (TARGET: one of $all below)
#
# Exits non-zero when a target crashed, hung, leaked, tripped a sanitizer or broke a promise of
# the routine it calls; the input that did it is kept in build-fuzz/findings/TARGET/.
set -eu
cd "$(dirname "$0")/.."

all="archive extraction stub config settings page_filter line_cipher page_origins page_text
  page_references x11_setup branch_filter"
which=${1:-all}
seconds=${2:-60}
case " all $all " in
*" $which "*) ;;
*)
  echo "Usage: $0 [all|$(echo "$all" | tr ' ' '|')] [SECONDS]" >&2
  exit 2
  ;;
esac
case "$seconds" in
'' | *[!0-9]*)
  echo "SECONDS must be a whole number, not \"$seconds\"" >&2
  exit 2
  ;;
esac
[ "$which" = all ] && targets=$all || targets=$which

./scripts/setup-debian.sh
cmake -S . -B build-fuzz -G Ninja -DPAGINOR_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build-fuzz -j2

# The targets write their inputs as files; memory-backed ones keep that from slowing them.
scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM
mkdir -p build-fuzz/logs

# One target's run; what it found goes to $scratch/TARGET.verdict, a fault marks TARGET.fault.
fuzz_target() {
  target=$1
  corpus=build-fuzz/corpus/$target
  findings=build-fuzz/findings/$target
  log=build-fuzz/logs/$target.log
  mkdir -p "$corpus" "$findings"
  if TMPDIR=$scratch "build-fuzz/bin/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" \
    "build-fuzz/fuzz-seeds/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    edges=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d ' ' -f 2)
    echo "  $target: no fault in ${runs:-?} inputs (${edges:-?} code edges covered)" \
      >"$scratch/$target.verdict"
  else
    touch "$scratch/$target.fault"
    {
      echo "  $target: FAULT. The fuzzer's report (all of it in $log):"
      grep -v '^#[0-9]' "$log" | tail -n 60 | sed 's/^/    /'
      sed -n 's/.*Test unit written to \(.*\)/  Reproduce with: build-fuzz\/bin\/'"$target"'_fuzzer \1/p' "$log"
    } >"$scratch/$target.verdict"
  fi
}

# As many targets at once as there are cores; each target's verdict is told in turn.
cores=$(nproc)
faulty=""
set -- $targets
while [ $# -gt 0 ]; do
  batch=""
  while [ $# -gt 0 ] && [ $(echo $batch | wc -w) -lt "$cores" ]; do
    batch="$batch $1"
    shift
  done
  for target in $batch; do
    echo "Fuzzing $target for $seconds s from build-fuzz/fuzz-seeds/$target and build-fuzz/corpus/$target"
    fuzz_target "$target" &
  done
  wait
  for target in $batch; do
    cat "$scratch/$target.verdict"
    if [ -e "$scratch/$target.fault" ]; then faulty="$faulty $target"; fi
  done
done

if [ -n "$faulty" ]; then
  echo "Fuzzing found faults in:$faulty"
  exit 1
fi
echo "Fuzzing found no fault ($(echo $targets | wc -w) targets, $seconds s each)."
