#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz (clang, ASan/UBSan, native) into build/fuzz and
# runs each over its committed seeds: a short regression run, or SECONDS per target for a
# longer campaign:
#
#   scripts/fuzz.sh            regression run (a fixed number of inputs per target, about 30 s)
#   scripts/fuzz.sh 3600       one hour per target
#   scripts/fuzz.sh 60 fuzz_legacy fuzz_extract    only these targets
#   PW_FUZZ_FLAGS=-max_len=65536 scripts/fuzz.sh 600   more libFuzzer options
#
# The regression run starts each target from its seeds alone, with a fixed random seed, for a
# fixed number of inputs, on every machine. A campaign keeps what it finds in
# build/fuzz/corpus/TARGET (the seeds stay as committed) and takes a new random seed each time
# (PW_FUZZ_SEED fixes it). A failure leaves its input in build/fuzz/artifacts/ and prints it,
# with the commands that replay it: the input alone, and the whole run. (libFuzzer does not
# promise the same course for the same seed: what it learns from comparisons, and readers
# that pump messages on a clock, can steer it elsewhere; the printed input always replays.)
# Exits 1 when a target fails, 77 when clang is missing.
#
# Every run keeps to 512 MB of memory (resident, and in any one allocation): our readers take
# memory in proportion to their input's bytes, so an input of a few KB that makes one take
# more is a fault, reported like a crash (PW_FUZZ_MEMORY_MB changes the limit). The address
# sanitizer's quarantine of freed memory is kept small, so that what counts against the limit
# is what our code holds, not how long the run has lasted.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PW_BUILD_DIR:-$root/build}/fuzz
seconds=${1:-}
memory=${PW_FUZZ_MEMORY_MB:-512}
shift || true
# Appended last, a caller's own ASAN_OPTIONS still wins.
export ASAN_OPTIONS="quarantine_size_mb=16:${ASAN_OPTIONS:-}"

# Inputs each target tries in the regression run: about 30 s here for each.
declare -A regression_runs=(
  [fuzz_bmp]=400000 [fuzz_directory]=25000 [fuzz_directory_parts]=24000 [fuzz_extract]=5000
  [fuzz_legacy]=400000 [fuzz_object_list]=800000 [fuzz_packed_book]=3000000 [fuzz_skin]=2500
  [fuzz_stored_skin]=70000)
default_regression_runs=10000

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: skipped (clang is missing)"
  exit 77
fi
CC=clang CXX=clang++ cmake -S "$root/tests/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build "$build" -j "$(nproc)" >/dev/null || { echo "fuzz: build failed"; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for d in "$root"/tests/fuzz/seeds/*/; do targets+=("$(basename "$d")"); done
fi

status=0
mkdir -p "$build/artifacts"
for t in "${targets[@]}"; do
  log="$build/$t.log"
  if [ -z "$seconds" ]; then
    corpus="$build/regression/$t"
    rm -rf "$corpus"
    seed=$(printf '%s' "$t" | cksum | cut -d' ' -f1)
    length=(-runs="${regression_runs[$t]:-$default_regression_runs}" -max_total_time=600)
  else
    corpus="$build/corpus/$t"
    seed=${PW_FUZZ_SEED:-$(( (RANDOM << 15 | RANDOM) + 1 ))}
    length=(-max_total_time="$seconds")
  fi
  mkdir -p "$corpus"
  # One process per target; a run stops at the first crash, leak or timeout.
  limits=(-timeout=10 -rss_limit_mb="$memory" -malloc_limit_mb="$memory")
  run=("$build/$t" -seed="$seed" "${length[@]}" "${limits[@]}")
  # shellcheck disable=SC2086
  "${run[@]}" -print_final_stats=1 ${PW_FUZZ_FLAGS:-} \
    -artifact_prefix="$build/artifacts/$t-" "$corpus" "$root/tests/fuzz/seeds/$t" >"$log" 2>&1
  rc=$?
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)
  took=$(grep -oE 'Done [0-9]+ runs in [0-9]+ second' "$log" | grep -oE '[0-9]+ second' | tail -1)
  if [ $rc -eq 0 ]; then
    echo "fuzz: $t passed (${runs:-?} runs in ${took:-?}s, seed $seed)"
    if [ -z "$seconds" ] && [ "${runs:-0}" -lt "${regression_runs[$t]:-$default_regression_runs}" ]; then
      echo "  (the run stopped at its time limit before all its inputs: a slow machine)"
    fi
  else
    echo "fuzz: $t FAILED (see $log)"
    grep -E '^==[0-9]+== ?ERROR|^SUMMARY|runtime error|Test unit written' "$log" | head -5
    artifact=$(grep -oE 'Test unit written to [^ ]+' "$log" | tail -1 | sed 's/Test unit written to //')
    if [ -n "$artifact" ] && [ -f "$artifact" ]; then
      echo "  replay the input: ASAN_OPTIONS=$ASAN_OPTIONS $build/$t ${limits[*]} $artifact"
      if [ "$(stat -c %s "$artifact")" -le 65536 ]; then
        echo "  the input, for a machine without it: base64 -d >$artifact <<'EOF'"
        base64 "$artifact"
        echo "EOF"
      fi
    fi
    replay=/tmp/fuzz-replay-$t
    echo "  replay the run:   rm -rf $replay && mkdir $replay && ASAN_OPTIONS=$ASAN_OPTIONS ${run[*]} ${PW_FUZZ_FLAGS:-} $replay $root/tests/fuzz/seeds/$t"
    status=1
  fi
done
exit $status
