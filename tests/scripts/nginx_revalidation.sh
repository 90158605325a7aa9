#!/usr/bin/env bash
# The data file fetched like a good citizen, against a real nginx on loopback (gzip and
# ETag on): the first start downloads it compressed and keeps it, the second asks with
# If-None-Match, gets a 304 and plays from the kept copy; once the file changes it is
# downloaded whole again, and a damaged kept copy is thrown away and fetched afresh.
#   tests/scripts/nginx_revalidation.sh KAIWA_BINARY
# Exit 0 when all holds, 1 when not, 77 (skipped) without nginx.
set -euo pipefail
kaiwa=$1
cd "$(dirname "$0")/../.."
command -v nginx >/dev/null || { echo "no nginx; skipped"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kaiwa-nginx-XXXXXX")
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/root" "$work/tmp" "$work/run"
cp -r content/server/. "$work/root/"
chmod -R a+rX "$work"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# Started as root, nginx's workers would drop to a user who may not reach a private TMPDIR.
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user root;"
cat >"$work/nginx.conf" <<CONF
$user_line
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 64; }
http {
  log_format probe '\$status \$body_bytes_sent "\$http_accept_encoding" "\$http_if_none_match" "\$http_user_agent" \$request_uri';
  access_log $work/access.log probe;
  client_body_temp_path $work/tmp/body;
  proxy_temp_path $work/tmp/proxy;
  fastcgi_temp_path $work/tmp/fastcgi;
  uwsgi_temp_path $work/tmp/uwsgi;
  scgi_temp_path $work/tmp/scgi;
  types { text/plain txt; application/json json; }
  gzip on;
  gzip_types text/plain application/json;
  etag on;
  server {
    listen 127.0.0.1:$port;
    root $work/root;
    add_header Cache-Control "no-cache";
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" &
server=$!
for _ in $(seq 50); do
  python3 - "$port" <<'PY' 2>/dev/null && break
import socket, sys
socket.create_connection(("127.0.0.1", int(sys.argv[1])), 0.2).close()
PY
  sleep 0.1
done

url="http://127.0.0.1:$port/Velmar/php/dataJson.txt"
failed=0
# One start: reaches the title (main_state 2000) or says why not.
start() {
  "$kaiwa" play --headless --frames 600 --trace-state --prefs "$work/run/prefs.sqlite" \
    --data-url "$url" >"$work/trace.txt" 2>"$work/stderr.txt" || true
  grep -q "main_state=2000" "$work/trace.txt"
}
# The status and bytes of the last request for the data file.
last() { grep "dataJson.txt" "$work/access.log" | tail -1; }
expect() {
  local what=$1 pattern=$2
  if start && last | grep -Eq "$pattern"; then
    echo "ok: $what: $(last)"
  else
    echo "FAILED: $what: $(last)"; cat "$work/stderr.txt"; failed=1
  fi
}

expect "first start downloads it compressed" '^200 [0-9]+ "[^"]*gzip[^"]*" "-" "kaiwa/'
size=$(last | cut -d' ' -f2)
[ "$size" -lt 60000 ] || { echo "FAILED: $size bytes sent: not compressed"; failed=1; }
expect "second start revalidates and plays from the kept copy" '^304 0 "[^"]*" "W/[^"]+"'
# Trailing white space keeps the file valid and changes its ETag.
echo ' ' >> "$work/root/Velmar/php/dataJson.txt"
expect "a changed file is downloaded whole" '^200 [0-9]+ '
kept=$(grep -l dataJson.txt "$work"/run/cache/*.meta)
printf 'damaged' > "${kept%.meta}.body"
expect "a damaged kept copy is discarded and fetched afresh" '^200 [0-9]+ "[^"]*" "-" '
grep -q "is broken" "$work/run/kaiwa.log" || { echo "FAILED: no log line for the broken copy"; failed=1; }
exit $failed
