#!/usr/bin/env bash
# Sets up the machine, builds the program with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. Exits non-zero when any test fails.
#   TARVENE_TEST_BUILD_DIR  build folder (default: build-test in the tree)
#   TARVENE_JOBS            parallel compiles and tests (default: the number of cores)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
build="${TARVENE_TEST_BUILD_DIR:-$here/build-test}"
jobs="${TARVENE_JOBS:-$(nproc)}"
# The build runs once per check, so it is made cheap to compile rather than
# quick to run: no optimisation and line tables only (-g1: sanitizer reports keep
# file and line); the program's libraries are instrumented, the test sources are
# not and carry no line tables, and both are built thirty-two files to a unit;
# benchmarks belong to their own release build (scripts/bench.sh). CTest starts
# each test program once per suite (cmake/test_suites.cmake). The compiler's
# allocations take huge pages where the kernel gives them on request (a quarter
# fewer page faults).
# The test build is compiled by Clang: on the same sanitized -O0 units it takes
# about half of GCC 12's processor time and half its memory (the release
# build, which the benchmarks measure, stays with GCC). TARVENE_TEST_CXX=g++
# builds the tests with GCC instead, which also collects no garbage below 2 GB
# of its own heap (a unit takes 1–1.3 GB: its collections were 7 % of its time).
if [ "${TARVENE_TEST_CXX:-clang++}" = clang++ ]; then
  compilers=(-DCMAKE_CXX_COMPILER=clang++)
  debug_flags="-O0 -g1"
else
  compilers=(-DCMAKE_CXX_COMPILER="$TARVENE_TEST_CXX")
  debug_flags="-O0 -g1 --param=ggc-min-expand=100 --param=ggc-min-heapsize=2097152"
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${compilers[@]}" \
  -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags" \
  -DTARVENE_SANITIZE=ON -DTARVENE_SANITIZE_TEST_SOURCES=OFF -DTARVENE_TEST_DEBUG_INFO=OFF -DTARVENE_UNITY_TESTS=ON \
  -DTARVENE_UNITY_APP=ON -DTARVENE_BUILD_TESTS=ON -DTARVENE_BUILD_BENCH=OFF >/dev/null
GLIBC_TUNABLES="glibc.malloc.hugetlb=1${GLIBC_TUNABLES:+:$GLIBC_TUNABLES}" cmake --build "$build" -j "$jobs"
# A freed block waits in a 16 MB quarantine (not 256) before reuse and reports
# carry eight frames of the allocating and freeing stacks (not 30): use after
# free is still caught, and the suites take about a fifth less processor time,
# most of it page faults of fresh memory and stack hashing on every allocation.
asan="abort_on_error=1:detect_stack_use_after_return=0:quarantine_size_mb=16:malloc_context_size=8"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# One run of every test, the longest first: a fresh build folder takes its
# costs from the last measured run (tests/ctest_costs.txt, written from a
# run's output by scripts/test-costs.py), so neither core waits alone at the
# end for a long suite or journey started late. The
# journeys turn leak detection on for themselves (tarvene_test's LEAK_CHECK).
costs="$build/Testing/Temporary/CTestCostData.txt"
if [ ! -f "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  cp "$here/tests/ctest_costs.txt" "$costs"
fi
# The tests' temporary folders (each program's data, settings and the modules
# it installs) go on a memory file system where it has room: every commit of
# the user database otherwise waits for the disk to sync (a sync round's test
# spent half its time there), and a waiting test holds one of the few cores.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] &&
  [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -ge $((4 * 1024 * 1024)) ]; then
  TMPDIR="$(mktemp -d /dev/shm/tarvene-tests.XXXXXX)"
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
ASAN_OPTIONS="detect_leaks=0:$asan" ctest --output-on-failure -j "$jobs" --timeout 600
