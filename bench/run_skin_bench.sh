#!/usr/bin/env bash
# Cost of skin inputs whose data a load multiplies (a measurement, not a test): each shape is
# set against a sound input of about the same size, in one run, with its wall time and peak
# memory (/usr/bin/time). A consumer that multiplies what a budget counted shows here at once.
#   - skin files (bench/make_skin_shapes.py): a 1-bit picture of 4096 to 16384 pixels a side
#     under a key the engine's caches or its reader work on, against the same picture under a
#     name nothing works on; loaded by skin_load_cost (the reader, then the three caches);
#   - window regions from caption masks, a checkerboard (a rectangle for every other pixel)
#     against a solid mask of the same size (one a row): 16382 x 2, as many runs as a region
#     takes, and 32768 x 16 and 32768 x 256, far more (the window then stays whole);
#   - stored skins of the skin-data family: many controls naming one section of long texts or
#     long rectangles against ten controls and as many bytes of comments, and 300,000
#     one-character lines; read by skindata_pack dump.
# The Windows programs run under Wine: the x86_64 build, then the i686 release when BUILD_DIR
# holds it and a 32-bit Wine (PW_WINE32_DIR, default BUILD_DIR/wine32). skindata_pack also runs
# natively from an optimised build. The 32-bit Wine runs a program in a process of its own, so
# the i686 memory column is the loader's; skin_load_cost prints its own peak on its line.
#
# usage: bench/run_skin_bench.sh [BUILD_DIR]
#   BUILD_DIR (default build/) must hold the x86_64 build with skin_load_cost and skindata_pack.
#   Inputs, the native build and scratch files go to BUILD_DIR/bench (PW_BENCH_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/bench_env.sh" "$@"
shapes=$work/skin-shapes
wine32=${PW_WINE32_DIR:-$build/wine32}
timing=$work/skin-time.txt

python3 "$root/bench/make_skin_shapes.py" "$shapes" >/dev/null

# timed KIND CMD...: "OUTCOME   S s  M KB" for one run of CMD. The outcome is the last line
# the program printed; for KIND dump, "loaded" when it succeeds (its listing is not shown).
timed() {
  local kind=$1 out rc=0
  shift
  out=$(/usr/bin/time -o "$timing" -f "%e s %M KB" timeout 900 "$@" 2>&1) || rc=$?
  if [ "$rc" = 124 ]; then out="did not end in 900 s"
  elif [ "$kind" = dump ] && [ "$rc" = 0 ]; then out="loaded"
  else out=$(echo "$out" | tail -1); fi
  printf '%-62s %s' "${out:0:62}" "$(tail -1 "$timing")"
}

# The programs of one Windows build, under the Wine set up for it.
section_windows() {
  local cfg=$1 label=$2 loader=$build/$1/bench/skin_load_cost.exe pack=$build/$1/tools/skindata_pack/skindata_pack.exe
  local wine=(env "LC_ALL=$PW_WINE_LOCALE" "$WINE")
  echo "== $label"
  [ -f "$loader" ] || { echo "  missing $loader: build the target skin_load_cost"; return; }
  run_wine "$loader" >/dev/null 2>&1 || true   # the Wine server is up before timing
  echo "  skin files, skin_load_cost load (reader and caches):"
  for shape in tab_line_8192 tab_line_16384 scroll_up_4096 progress_4096 track_bar_4096; do
    for input in "$shape" "sound_$shape"; do
      printf '    %-26s %6s B  %s\n' "$input" "$(stat -c %s "$shapes/$input.lsk")" \
        "$(timed load "${wine[@]}" "$loader" load "$(winpath "$shapes/$input.lsk")")"
    done
  done
  echo "  window regions, skin_load_cost region:"
  for size in "16382 2" "32768 16" "32768 256"; do
    for mask in checkerboard solid; do
      # shellcheck disable=SC2086
      printf '    %-35s %s\n' "${size/ / x } $mask" "$(timed load "${wine[@]}" "$loader" region $size $mask)"
    done
  done
  [ -f "$pack" ] || { echo "  missing $pack"; return; }
  echo "  stored skins, skindata_pack dump:"
  for input in shared_texts sound_shared_texts shared_rectangles sound_shared_rectangles lines_300000; do
    printf '    %-26s %6s B  %s\n' "$input" "$(stat -c %s "$shapes/$input.gsk")" \
      "$(timed dump "${wine[@]}" "$pack" dump "$(winpath "$shapes/$input.gsk")")"
  done
}

section_native() {
  echo "== native (optimised build, no sanitisers)"
  local native=$work/native
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release -DPW_SANITIZE=OFF -DPW_TESTS=OFF >/dev/null
  cmake --build "$native" -j 4 --target skindata_pack >/dev/null
  echo "  stored skins, skindata_pack dump:"
  for input in shared_texts sound_shared_texts shared_rectangles sound_shared_rectangles lines_300000; do
    printf '    %-26s %6s B  %s\n' "$input" "$(stat -c %s "$shapes/$input.gsk")" \
      "$(timed dump "$native/tools/skindata_pack/skindata_pack" dump "$shapes/$input.gsk")"
  done
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
section_windows win64 "x86_64 under Wine"
if [ -d "$build/win32" ] && [ -x "$wine32/bin/wine" ]; then
  wine_use "$build/win32" "$wine32"
  wine_start
  section_windows win32 "i686 under the 32-bit Wine"
  wine_stop
  wine_use "$build/win64"
else
  echo "== i686: not measured (no build/win32 or no 32-bit Wine at $wine32)"
fi
section_native
