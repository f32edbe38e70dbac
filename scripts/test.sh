#!/usr/bin/env bash
# Fresh machine to passing tests: install, build, run the unit tests (also with
# the plain loops in place of SSE2) and the end-to-end tests, run the unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and
# replay the fuzz corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

echo "== unit tests"
(cd build && ctest --output-on-failure -LE e2e -j"$(nproc)")

# The plain loops that stand in for the SSE2 ones where SSE2 is missing
# (ARM64): the same suite must pass with them, byte for byte.
echo "== unit tests with the plain loops in place of SSE2"
cmake -S . -B build-plain -DCMAKE_BUILD_TYPE=Release -DMONOCROP_NO_SIMD=ON -DMONOCROP_BENCH=OFF
cmake --build build-plain -j"$(nproc)" --target unit_tests alloc_failure_tests
(cd build-plain && ctest --output-on-failure -LE e2e -j"$(nproc)")

# The real program in a real window: each test has its own X server; a few at
# a time, since every window's software rasteriser keeps a core busy.
echo "== end-to-end tests under Xvfb"
(cd build && ctest --output-on-failure -L e2e -j3)

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMONOCROP_SANITIZE=ON -DMONOCROP_BENCH=OFF
cmake --build build-asan -j"$(nproc)" --target unit_tests alloc_failure_tests
(cd build-asan/bin && export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 && ./unit_tests &&
    ./alloc_failure_tests)

echo "== fuzz corpus replay"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMONOCROP_FUZZ=ON -DMONOCROP_BENCH=OFF
cmake --build build-fuzz -j"$(nproc)" --target load_fuzzer
./build-fuzz/bin/load_fuzzer -runs=0 tests/fuzz/corpus
echo "fuzz corpus: all inputs replayed without a fault"
