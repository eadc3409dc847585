#!/usr/bin/env bash
# Usage: tools/crash-test.sh RUNS
# Kills a session of the program's own driver (tools/crash_driver) with SIGKILL
# at a random moment, RUNS times, and after each kill opens the data as the
# next start would. The driver writes, through the app library: marks,
# settings, backups and backup restores, notes and a note of several
# megabytes, stickies, ink, prayers, sermons with attached documents, plan
# days and reading-chart days, vocabulary entries, daily lessons, the
# ancient-language course's progress with its memo and writing pad, the
# modern-language course's lessons and starred words, chapter quiz scores,
# sync rounds through a shared folder, module installs (every other run
# downloaded over HTTP from a local server), personal-module updates and Bible
# imports. Then it kills the program itself while a note is typed
# (tools/crash_driver/typing_crash_driver), 20 times, and with LARGE_NOTE_MB=50
# 10 times more while typing at the end of a 50 MB note (TYPING_DRIVER=path
# runs another build's typing driver, e.g. a release build's).
# Exit 0 only when nothing the driver had committed was lost or changed, the
# user database passed its integrity check, every module's record agreed with
# its file, no half-written file was left behind, the module registry stayed
# whole and at most the last 2 s of typing were missing every time.
set -euo pipefail
runs="${1:?usage: tools/crash-test.sh RUNS}"
top="$(cd "$(dirname "$0")/.." && pwd)"
dev="$top/build-dev"
if [ ! -f "$dev/build.ninja" ]; then
  cmake -S "$top" -B "$dev" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
fi
cmake --build "$dev" -j "${JOBS:-3}" --target crash_driver typing_crash_driver module-library >/dev/null
driver="$dev/tools/crash_driver/crash_driver"
typing="$dev/tools/crash_driver/typing_crash_driver"
library="$dev/runner/module-library"
usfm=/usr/share/bibledit/demo/93-2JNeng-web.usfm
[ -f "$library/manifest.json" ] || { echo "no module library at $library" >&2; exit 1; }
[ -f "$usfm" ] || { echo "bibledit-data is missing ($usfm)" >&2; exit 1; }

data="$(mktemp -d /tmp/tarvene-crash-XXXXXX)"
echo "data: $data"
# The library served over HTTP too, for the runs that download: its files
# linked into a folder whose manifest carries a signature under a key made for
# this test, which the driver is given.
served="$data/served"
mkdir -p "$served"
for f in "$library"/*; do ln -s "$f" "$served/"; done
openssl genpkey -algorithm ed25519 -out "$data/catalogue-key.pem"
openssl pkeyutl -sign -inkey "$data/catalogue-key.pem" -rawin -in "$library/manifest.json" |
  base64 -w0 | tr '+/' '-_' | tr -d '=' >"$served/manifest.json.sig"
TARVENE_CRASH_CATALOGUE_KEY="$(openssl pkey -in "$data/catalogue-key.pem" -pubout -outform DER | tail -c 32 | base64 -w0)"
export TARVENE_CRASH_CATALOGUE_KEY
port=$((20000 + RANDOM % 20000))
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$served" >"$data/http.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for ((i = 0; i < 50; i++)); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/manifest.json')" 2>/dev/null && break
  sleep 0.1
done
for ((run = 1; run <= runs; run++)); do
  source="$library"
  (( run % 2 == 0 )) && source="http://127.0.0.1:$port/"
  QT_QPA_PLATFORM=offscreen "$driver" work "$data" "$source" "$usfm" >>"$data/work.log" 2>&1 &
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

# Typing: the program itself, a note typed into at a steady pace and killed
# 3 to 9 s into the typing, 20 times; at most the last 2 s may be missing.
# With LARGE_NOTE_MB set, 10 more runs type at the end of a note of that many
# megabytes (made on the first of them). TYPING_DRIVER names another build's
# typing driver (a release build's, to see the program's own pace).
[ -n "${TYPING_DRIVER:-}" ] && typing="$TYPING_DRIVER"
home="$(mktemp -d /tmp/tarvene-typing-XXXXXX)"
echo "typing: $home"
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Notes the driver has begun so far (0 before its log exists).
notes_begun() {
  local n
  n=$(grep -c '^note ' "$home/typing.txt" 2>/dev/null) || true
  echo "${n:-0}"
}
typing_runs() {
  local count="$1" megabytes="${2:-}" run before pid i database
  for ((run = 1; run <= count; run++)); do
    before=$(notes_begun)
    QT_QPA_PLATFORM=offscreen "$typing" type "$home" $megabytes >>"$home/type.log" 2>&1 &
    pid=$!
    # From the moment the note's first key is in (a large note takes a while to make and open).
    for ((i = 0; i < 6000; i++)); do
      [ "$(notes_begun)" -gt "$before" ] &&
        [ "$(tail -n 1 "$home/typing.txt" | cut -d' ' -f1)" = typed ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 3 + (r % 6000) / 1000 }')"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    database="$(find "$XDG_DATA_HOME" -name user.sqlite | head -n 1)"
    if ! QT_QPA_PLATFORM=offscreen "$typing" check "$home" "$database" >>"$home/check.log" 2>&1; then
      echo "typing run $run: more than the last 2 s of typing was lost (data kept in $home):"
      tail -n 3 "$home/check.log"
      exit 1
    fi
    [ -n "$megabytes" ] && tail -n 1 "$home/check.log" || printf '.'
  done
}
typing_runs 20
echo
echo "20 typing runs: at most the last 2 s of typing were missing each time ($(tail -n 1 "$home/check.log"))"
if [ -n "${LARGE_NOTE_MB:-}" ]; then
  typing_runs 10 "$LARGE_NOTE_MB"
  echo "10 typing runs into a note of $LARGE_NOTE_MB MB: at most the last 2 s of typing were missing each time"
fi
rm -rf "$home"
