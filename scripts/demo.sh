#!/usr/bin/env bash
# The main job on one machine, every road of it on 127.0.0.1: builds the program and the demo
# site server and starts
#   - the demo download sites (HTTP),
#   - the site database update server (FTP, pyftpdlib) holding the demo site database,
#   - a mail sink (SMTP, aiosmtpd) that prints every mail it receives,
# writes a demo program folder whose Install.ini names that update server and whose settings
# name that mail sink, then starts Tarvolen on it. The sites arrive by the program's own
# "Update Site Database": answer Yes when it asks for a new site database. Every server
# stops when Tarvolen exits or this script is stopped. README.md, "First start", walks
# through the demo step by step.
#   scripts/demo.sh [--reset] [PROGRAM FOLDER]
#     PROGRAM FOLDER   default build-demo/home
#     --reset          writes the demo product anew and drops the sites, so the update
#                      brings them again; without it your edits of the product stay
# Ports (fixed, so the site database, the product's addresses and the settings stay valid
# from one start to the next): DEMO_HTTP_PORT (default 18480), DEMO_FTP_PORT (18421),
# DEMO_SMTP_PORT (18425).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-demo"
home=$build/home
reset=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --reset) reset=(--reset); shift ;;
    -*) echo "demo.sh: unknown option $1" >&2; exit 2 ;;
    *) home=$1; shift ;;
  esac
done
http_port=${DEMO_HTTP_PORT:-18480}
ftp_port=${DEMO_FTP_PORT:-18421}
smtp_port=${DEMO_SMTP_PORT:-18425}
python=/usr/bin/python3
servers="$top/tools/demo/demo_servers.py"

# A port already taken stops the demo before anything is started.
for named in "HTTP:$http_port:DEMO_HTTP_PORT" "FTP:$ftp_port:DEMO_FTP_PORT" \
             "SMTP:$smtp_port:DEMO_SMTP_PORT"; do
  IFS=: read -r what port var <<<"$named"
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "demo.sh: the $what port $port on 127.0.0.1 is taken; free it or set $var" >&2
    exit 1
  fi
done

bash "$top/scripts/install-deps.sh"
# The tools are configured with the tests; only the program and the server are built.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVOLEN_TESTS=ON \
  ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
cmake --build "$build" --parallel "${DEMO_JOBS:-$(nproc)}" --target Tarvolen demo_sites

# What the demo writes from here on (the program folder with its passwords, the servers' logs)
# is the user's alone, as the program keeps its own folder.
umask 077
logs=$(mktemp -d)
update_root="$build/update-server"
pids=()
app=""
# Tarvolen's end, or this script's, stops every server.
stop_all() {
  set +e
  if [[ -n "$app" ]]; then
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
  fi
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  [[ -f "$logs/sites" ]] && tail -n 1 "$logs/sites"
  rm -rf "$logs"
}
trap stop_all EXIT
trap 'exit 143' TERM INT

# Waits until the log holds the line, or the server has ended (its message is shown).
wait_ready() {
  local pid=$1 log=$2 line=$3 name=$4
  for _ in $(seq 1 150); do
    grep -q "$line" "$log" 2>/dev/null && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "demo.sh: the $name did not start:" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "demo.sh: the $name did not start in time" >&2
  exit 1
}

"$build/bin/demo_sites" "$home" "$update_root" --http-port "$http_port" --ftp-port "$ftp_port" \
  --smtp-port "$smtp_port" --pace "${DEMO_PACE_MS:-700}" "${reset[@]}" >"$logs/sites" 2>&1 &
pids+=($!)
wait_ready "${pids[-1]}" "$logs/sites" '^ready$' "demo site server"
grep -v '^ready$' "$logs/sites"

"$python" "$servers" ftp --port "$ftp_port" --root "$update_root" --user demo \
  --password demo-update >"$logs/ftp" 2>&1 &
pids+=($!)
wait_ready "${pids[-1]}" "$logs/ftp" '^PORT ' "update server (FTP)"
echo "Site database update server at ftp://127.0.0.1:$ftp_port/"

# The mail sink prints each mail here as it arrives.
"$python" -u "$servers" smtp --port "$smtp_port" > >(tee "$logs/smtp" | grep --line-buffered -v '^PORT ') 2>&1 &
pids+=($!)
wait_ready "${pids[-1]}" "$logs/smtp" '^PORT ' "mail sink (SMTP)"
echo "Mail sink at smtp://127.0.0.1:$smtp_port/ (its mails are printed below)"

echo "Starting Tarvolen on $home"
TARVOLEN_HOME="$home" "$build/bin/Tarvolen" &
app=$!
status=0
wait "$app" || status=$?
app=""
exit $status
