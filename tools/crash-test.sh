#!/usr/bin/env bash
# Usage: tools/crash-test.sh RUNS
# Kills a session of the program's own driver (tools/crash_driver: marks,
# settings, backups, notes, stickies, ink, prayers, sermons with attached
# documents, module installs, personal-module updates and Bible imports through
# the app library) with SIGKILL at a random moment, RUNS times, and after each
# kill opens the data as the next start would. Exit 0 only when nothing the
# driver had committed was lost or changed, the user database passed its
# integrity check, every module's record agreed with its file, no half-written
# file was left behind and the module registry stayed whole every time.
set -euo pipefail
runs="${1:?usage: tools/crash-test.sh RUNS}"
top="$(cd "$(dirname "$0")/.." && pwd)"
dev="$top/build-dev"
if [ ! -f "$dev/build.ninja" ]; then
  cmake -S "$top" -B "$dev" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
fi
cmake --build "$dev" -j "${JOBS:-3}" --target crash_driver module-library >/dev/null
driver="$dev/tools/crash_driver/crash_driver"
library="$dev/runner/module-library"
usfm=/usr/share/bibledit/demo/93-2JNeng-web.usfm
[ -f "$library/manifest.json" ] || { echo "no module library at $library" >&2; exit 1; }
[ -f "$usfm" ] || { echo "bibledit-data is missing ($usfm)" >&2; exit 1; }

data="$(mktemp -d /tmp/tarvene-crash-XXXXXX)"
echo "data: $data"
for ((run = 1; run <= runs; run++)); do
  QT_QPA_PLATFORM=offscreen "$driver" work "$data" "$library" "$usfm" >>"$data/work.log" 2>&1 &
  pid=$!
  # Between 50 ms and 2 s: early kills land in the start (registry load and
  # sweep), later ones anywhere in the work.
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.05 + (r % 1950) / 1000 }')"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if ! QT_QPA_PLATFORM=offscreen "$driver" check "$data" 2>"$data/check.log"; then
    echo "run $run: something committed was lost (data kept in $data):"
    cat "$data/check.log"
    exit 1
  fi
  printf '.'
  (( run % 50 == 0 )) && printf ' %d\n' "$run"
done
echo
echo "$runs runs: nothing committed was lost; the registry stayed whole ($(wc -l <"$data/journal.txt") operations committed)"
rm -rf "$data"
