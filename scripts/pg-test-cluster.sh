#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the server's tests: created in a temporary folder, listening
# on loopback only, run by an unprivileged user (nobody, when started as root), removed at stop.
#   scripts/pg-test-cluster.sh start STATE_DIR   writes STATE_DIR/pg.url (the connection URI)
#   scripts/pg-test-cluster.sh stop STATE_DIR
# Fails loudly when PostgreSQL is missing or does not start: the tests that need it must not be
# skipped quietly.
set -euo pipefail

usage() { echo "usage: $0 start|stop STATE_DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action="$1"
state="$2"

bindir=""
for d in "$(pg_config --bindir 2>/dev/null || true)" /usr/lib/postgresql/*/bin; do
  if [ -n "$d" ] && [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then bindir="$d"; fi
done

# Runs a command as the cluster's owner.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- "$@"
  else
    "$@"
  fi
}

stop_cluster() {
  [ -f "$state/pg.dir" ] || return 0
  local dir
  dir="$(cat "$state/pg.dir")"
  if [ -d "$dir/data" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w -t 30 stop >/dev/null 2>&1 || true
  fi
  case "$dir" in
    */vossik-pg.*) rm -rf "$dir" ;;
  esac
  rm -f "$state/pg.dir" "$state/pg.url"
}

case "$action" in
  start)
    [ -n "$bindir" ] || { echo "pg-test-cluster: PostgreSQL is not installed (initdb not found; scripts/install-deps.sh installs it)" >&2; exit 1; }
    mkdir -p "$state"
    stop_cluster  # a cluster left over by an interrupted run
    # As root the folder goes to /tmp: the unprivileged owner must be able to reach it.
    tmp="${TMPDIR:-/tmp}"
    if [ "$(id -u)" -eq 0 ]; then tmp=/tmp; fi
    dir="$(mktemp -d "$tmp/vossik-pg.XXXXXX")"
    echo "$dir" > "$state/pg.dir"
    if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$dir"; fi
    chmod 700 "$dir"
    as_owner "$bindir/initdb" -D "$dir/data" -U vossik --auth=trust -E UTF8 --no-instructions >"$dir/initdb.log" 2>&1 || {
      echo "pg-test-cluster: initdb failed:" >&2; cat "$dir/initdb.log" >&2; stop_cluster; exit 1; }
    # Loopback only, sockets in the folder; a few tries in case another run took the port.
    for try in 1 2 3 4 5 6 7 8; do
      port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
      if as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
           -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$dir -c max_connections=200" \
           start >/dev/null 2>&1; then
        echo "postgresql://vossik@127.0.0.1:$port/postgres" > "$state/pg.url"
        echo "pg-test-cluster: PostgreSQL on 127.0.0.1:$port in $dir" >&2
        exit 0
      fi
      if ! grep -qi "address already in use" "$dir/server.log" 2>/dev/null; then break; fi
    done
    echo "pg-test-cluster: PostgreSQL did not start:" >&2
    cat "$dir/server.log" >&2 2>/dev/null || true
    stop_cluster
    exit 1
    ;;
  stop)
    stop_cluster
    ;;
  *) usage ;;
esac
