#!/usr/bin/env bash
# Builds the benchmarks optimised (Release, no tests) in their own build folder,
# builds the bundled module library they read, and runs every benchmark on it.
# Each benchmark holds its own targets; the script exits non-zero when one
# misses a target, fails or cannot find its data.
#   bash scripts/bench.sh [name...]   (only the benchmarks named, e.g. bench_search;
#                            build folder: build-bench or $TARVENE_BENCH_BUILD_DIR;
#                            parallel compiles: $TARVENE_BENCH_JOBS, else all cores;
#                            $TARVENE_BENCH_CPUS, e.g. 0,1, pins every run to those cores)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
build="${TARVENE_BENCH_BUILD_DIR:-$here/build-bench}"
jobs="${TARVENE_BENCH_JOBS:-$(nproc)}"
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVENE_BUILD_TESTS=OFF \
  -DTARVENE_BUILD_BENCH=ON "${launcher[@]}" >/dev/null
benches=(bench_library_size bench_search bench_search_page bench_reader bench_reader_page bench_startup bench_import bench_bookpage
  bench_book_page_turn bench_notes bench_notes_list bench_note_paste bench_views bench_topics bench_notify bench_original_words bench_plans
  bench_word_study bench_dictionary bench_vocab bench_hover_cards bench_commentary bench_atlas bench_wordhelp
  bench_chapter_words bench_modern_course bench_daily_lesson bench_routes bench_module_memory)
if (($#)); then benches=("$@"); fi
cmake --build "$build" -j "$jobs" --target module-library "${benches[@]}"
export QT_QPA_PLATFORM=offscreen
pin=()
[ -n "${TARVENE_BENCH_CPUS:-}" ] && pin=(taskset -c "$TARVENE_BENCH_CPUS")
failed=()
for b in "${benches[@]}"; do
  echo "== $b"
  "${pin[@]}" "$build/bench/$b" || failed+=("$b")
done
if ((${#failed[@]})); then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
