#!/usr/bin/env bash
# The whole test suite: native tests (plain and with sanitizers), a short run of
# each fuzz target, then the real tvsetup.exe and the Windows platform layer
# under Wine on a virtual display, and a smoke run of every benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== native build and tests (the build installs what is missing first)"
bash scripts/build.sh
ctest --test-dir build/host --output-on-failure -j "$jobs"

echo "== reproducible build: tvsetup.exe built again in another folder"
bash tests/repro/test_reproducible.sh

echo "== native tests with address and undefined-behaviour sanitizers"
cmake --preset host-asan -G Ninja >/dev/null
cmake --build build/host-asan -j "$jobs"
ctest --test-dir build/host-asan --output-on-failure -j "$jobs"

echo "== fuzz targets, a short smoke run each (longer: make fuzz SECONDS=600)"
bash scripts/fuzz.sh "${TV_FUZZ_SECONDS:-5}"

echo "== end-to-end under Wine"
bash tests/e2e/run_all.sh

echo "== benchmarks, a smoke run: each runs once and our outputs are checked (figures not judged)"
# Through the target a user types, so CI proves it works on a fresh machine;
# it benchmarks build/host and build/win32-shipped.
BENCH_SHORT=1 make bench
