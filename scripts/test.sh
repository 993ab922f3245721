#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${QV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=ON
cmake --build "$build" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
# Surface-plot tests need a real X server; the rest run offscreen under it just as well.
xvfb-run -a ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300

# The processing threads' protocol once more under ThreadSanitizer.
tsan=${QV_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_UI=OFF -DQV_TSAN=ON
cmake --build "$tsan" --parallel "$(nproc)" --target qv_core_tests
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir "$tsan" --output-on-failure -R '^(Adjust|BriCon|Gamma|Levels|CommandRun|ThreadPool|Progress|MedianCommand|FilterSessions|UnsharpMask|Commands/|FrequencyCommands|WaveletCommand|Curves\.|HSI\.|ColBalance\.|ToneCommands|PixelMath|DDP|DeconvSession|Deconvolution\.|AlignStack\.|Calibrate\.|StackForms\.|BatchRunTest\.|RGBCombine\.|LRGBCombine\.|CombineJob\.)'

# The core tests, and every fuzz target over its seeds, once more under AddressSanitizer and
# UndefinedBehaviorSanitizer. Built by clang, whose libFuzzer the fuzz targets need.
asan=${QV_ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DQV_BUILD_UI=OFF -DQV_ASAN=ON -DQV_FUZZ=ON
cmake --build "$asan" --parallel "$(nproc)" --target qv_core_tests qv_fuzz_targets
ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer \
  ctest --test-dir "$asan" --output-on-failure --parallel "$(nproc)" --timeout 300
