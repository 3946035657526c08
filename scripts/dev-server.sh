#!/usr/bin/env bash
# Makes sure the development game server runs for a data folder: creates the development
# configuration on first use, then starts vossik-server in the background unless it already runs.
#   scripts/dev-server.sh BUILD_DIR [vossik options...]   (reads --data-dir from the options)
set -euo pipefail
umask 077
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"; shift
data="${XDG_DATA_HOME:-${HOME:-.}/.local/share}/vossik"
[ -n "${XDG_DATA_HOME:-}" ] || [ -n "${HOME:-}" ] || data=".vossik-data"
while [ $# -gt 0 ]; do
  case "$1" in
    --data-dir) [ $# -ge 2 ] && data="$2"; shift 2 || shift ;;
    --data-dir=*) data="${1#--data-dir=}"; shift ;;
    *) shift ;;
  esac
done
"$here/scripts/dev-config.sh" "$data"
dev="$data/devserver"
if [ -f "$dev/server.pid" ]; then
  pid="$(cat "$dev/server.pid" 2>/dev/null || true)"
  case "$pid" in ''|*[!0-9]*) pid="" ;; esac
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && grep -qa vossik-server "/proc/$pid/cmdline" 2>/dev/null; then
    exit 0
  fi
fi
server="$build/bin/vossik-server"
[ -x "$server" ] || { echo "dev-server: $server is not built" >&2; exit 1; }
rm -f "$dev/server.pid"
nohup "$server" --config "$dev/server.conf" >/dev/null 2>>"$dev/server.log" &
for _ in $(seq 50); do
  [ -f "$dev/server.pid" ] && exit 0
  kill -0 $! 2>/dev/null || { echo "dev-server: vossik-server did not start; see $dev/server.log" >&2; exit 1; }
  sleep 0.1
done
echo "dev-server: vossik-server is slow to start; see $dev/server.log" >&2
