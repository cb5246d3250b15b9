#!/usr/bin/env bash
# The main job on one machine: builds the program and the demo site server, starts the server
# on 127.0.0.1, writes a demo program folder whose site database lists its sites (a sample
# company and product in it) and starts Tarvolen on that folder. Open the product, tick the
# demo sites and press Start on the Submit page to watch a real run. The server stops when
# Tarvolen exits.
#   scripts/demo.sh [PROGRAM FOLDER]   (default: build-demo/home; its sites and product are
#                                       written again at every start)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-demo"
home=$build/home
if [[ $# -gt 0 ]]; then
  home=$1
  shift
fi
bash "$top/scripts/install-deps.sh"
# The tools are configured with the tests; only the program and the server are built.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVOLEN_TESTS=ON \
  ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
cmake --build "$build" --parallel "${DEMO_JOBS:-$(nproc)}" --target Tarvolen demo_sites

log=$(mktemp)
server=""
app=""
# Tarvolen's end, or this script's, stops the server.
stop_all() {
  set +e
  if [[ -n "$app" ]]; then
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
  fi
  if [[ -n "$server" ]]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    tail -n 1 "$log"
  fi
  rm -f "$log"
}
trap stop_all EXIT
trap 'exit 143' TERM INT
"$build/bin/demo_sites" "$home" "${DEMO_PACE_MS:-700}" >"$log" 2>&1 &
server=$!
# The folder is written before the server says it is ready.
for _ in $(seq 1 100); do
  grep -q '^ready$' "$log" && break
  if ! kill -0 "$server" 2>/dev/null; then
    cat "$log" >&2
    server=""
    exit 1
  fi
  sleep 0.1
done
grep -q '^ready$' "$log" || { echo "demo_sites did not start" >&2; exit 1; }
grep -v '^ready$' "$log"
echo "Starting Tarvolen on $home"
TARVOLEN_HOME="$home" "$build/bin/Tarvolen" "$@" &
app=$!
status=0
wait "$app" || status=$?
app=""
exit $status
