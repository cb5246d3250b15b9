#!/usr/bin/env bash
# Installs what is missing, builds the release program and starts Tarvolen.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVOLEN_TESTS=OFF
cmake --build "$top/build" --parallel
exec "$top/build/bin/Tarvolen" "$@"
