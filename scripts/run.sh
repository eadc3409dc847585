#!/usr/bin/env bash
# Sets up the machine, builds the program with its bundled module library, and starts it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
build="${TARVENE_BUILD_DIR:-$here/build}"
# An optimised build without debug information, its libraries compiled thirty-two
# files to a unit as the test build's are, so a newcomer on a small machine
# waits minutes, not a quarter of an hour, for the first window.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVENE_UNITY_APP=ON -DTARVENE_BUILD_TESTS=OFF \
  -DTARVENE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
exec "$build/runner/tarvene" "$@"
