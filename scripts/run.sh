#!/usr/bin/env bash
# Installs what is missing, builds the workbench and opens it on the bundled star-field sample.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${QV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target quorvel-image qv-make-sample qv_help
sample="$build/samples/starfield.fits"
if [ ! -f "$sample" ]; then
  mkdir -p "$build/samples"
  "$build/src/tools/qv-make-sample" "$sample" 1024 768 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found (DISPLAY and WAYLAND_DISPLAY are empty); start it from a desktop session." >&2
fi
exec "$build/src/quorvel-image" "$sample"
