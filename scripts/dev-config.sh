#!/usr/bin/env bash
# Creates the development configuration shared by the game and vossik-server, once:
#   DATA_DIR/client.conf              request key, the two hosts, the trusted authority
#   DATA_DIR/devserver/server.conf    request key, address, database, certificate and key
#   DATA_DIR/devserver/ca.pem         a local certificate authority (its key is destroyed after use)
#   DATA_DIR/devserver/server.pem     the server's certificate for 127.0.0.1, signed by it
#   DATA_DIR/devserver/server.key
# Everything is written owner-only. An existing configuration is left alone (--force renews it;
# the account database is kept).
#   scripts/dev-config.sh DATA_DIR [--port N] [--force]
set -euo pipefail
umask 077

usage() { echo "usage: $0 DATA_DIR [--port N] [--force]" >&2; exit 2; }
[ $# -ge 1 ] || usage
data="$1"; shift
port="${VOSSIK_DEV_PORT:-8443}"
force=0
while [ $# -gt 0 ]; do
  case "$1" in
    --port) [ $# -ge 2 ] || usage; port="$2"; shift 2 ;;
    --force) force=1; shift ;;
    *) usage ;;
  esac
done
case "$port" in ''|*[!0-9]*) echo "dev-config: port must be a number" >&2; exit 2 ;; esac

dev="$data/devserver"
if [ -f "$data/client.conf" ] && [ -f "$dev/server.conf" ] && [ "$force" = 0 ]; then
  exit 0
fi
command -v openssl >/dev/null || { echo "dev-config: the openssl command is needed" >&2; exit 1; }
mkdir -p "$data" "$dev"
chmod 700 "$dev"

work="$(mktemp -d "$dev/.new.XXXXXX")"
trap 'rm -rf "$work"' EXIT

key="$(openssl rand -hex 32)"
[ "${#key}" = 64 ] || { echo "dev-config: no random key" >&2; exit 1; }

cat > "$work/ca.ext" <<EXT
basicConstraints = critical, CA:TRUE, pathlen:0
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
EXT
cat > "$work/server.ext" <<EXT
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1
authorityKeyIdentifier = keyid
subjectKeyIdentifier = hash
EXT
q() { "$@" >/dev/null 2>&1 || { echo "dev-config: $1 failed: $*" >&2; exit 1; }; }
q openssl ecparam -name prime256v1 -genkey -noout -out "$work/ca.key"
q openssl req -new -key "$work/ca.key" -subj "/CN=vossik development authority" -out "$work/ca.csr"
q openssl x509 -req -in "$work/ca.csr" -signkey "$work/ca.key" -days 825 -sha256 \
  -extfile "$work/ca.ext" -out "$work/ca.pem"
q openssl ecparam -name prime256v1 -genkey -noout -out "$work/server.key"
q openssl req -new -key "$work/server.key" -subj "/CN=127.0.0.1" -out "$work/server.csr"
q openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -set_serial "0x$(openssl rand -hex 16)" \
  -days 825 -sha256 -extfile "$work/server.ext" -out "$work/server.pem"
q openssl verify -CAfile "$work/ca.pem" "$work/server.pem"

cat > "$work/server.conf" <<CONF
# vossik-server development configuration (created by scripts/dev-config.sh)
request_key = $key
listen = 127.0.0.1
port = $port
db = server.sqlite
cert = server.pem
key = server.key
pid_file = server.pid
log_file = server.log
CONF
cat > "$work/client.conf" <<CONF
# vossik client configuration (created by scripts/dev-config.sh)
request_key = $key
api_host = https://127.0.0.1:$port
time_host = https://127.0.0.1:$port
ca_file = devserver/ca.pem
CONF

# Nothing else may ever be signed by this authority: its key goes now.
rm -f "$work/ca.key" "$work/ca.csr" "$work/server.csr" "$work/ca.ext" "$work/server.ext"
chmod 600 "$work"/*
for f in ca.pem server.pem server.key server.conf; do mv -f "$work/$f" "$dev/$f"; done
mv -f "$work/client.conf" "$data/client.conf"
echo "dev-config: wrote $data/client.conf and $dev/" >&2
