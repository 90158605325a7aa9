#!/usr/bin/env bash
# The proof that damaged files and a bad network break nothing: each part runs the real
# program (or the store's kill -9 driver) from outside and prints its figures as Markdown
# (docs/RELIABILITY.md holds the last full run's).
#
#   scripts/reliability.sh [--ci] [kill9] [faults] [nginx] [fuzz]
#
#   kill9   a process saving in a loop is killed (SIGKILL) at a random moment, 200 times; each
#           time the next open must find every save that had finished, and integrity_check ok
#   faults  the game against tools/fault_server.py, one misbehaving server per row: the game
#           must show the error popup (or reach the title where the data did arrive), end on
#           its own within the 20 s watch, and never crash
#   nginx   nginx on loopback serves content/server over http and over https with a
#           certificate authority made for the run, which the game trusts through "ca_file"
#   fuzz    every fuzz target for FUZZ_SECONDS (default 600) each
#
# With no part named, all run. --ci is the quick form .ci/run uses: 40 kills, no fuzzing
# (CI runs the fuzz targets for a fixed number of inputs itself).
set -euo pipefail
cd "$(dirname "$0")/.."

ci=0
parts=()
for arg in "$@"; do
  case "$arg" in
    --ci) ci=1 ;;
    kill9 | faults | nginx | fuzz) parts+=("$arg") ;;
    *) echo "usage: scripts/reliability.sh [--ci] [kill9] [faults] [nginx] [fuzz]" >&2; exit 2 ;;
  esac
done
if [ ${#parts[@]} -eq 0 ]; then
  parts=(kill9 faults nginx)
  [ "$ci" -eq 0 ] && parts+=(fuzz)
fi

build=${KAIWA_BUILD_DIR:-build/release}
work=$(mktemp -d /tmp/kaiwa-reliability-XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0

need_build() {
  if [ ! -x "$build/kaiwa" ] || [ ! -x "$build/kaiwa_save_loop" ]; then
    bash scripts/setup.sh
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKAIWA_WERROR=ON >/dev/null
    cmake --build "$build" -j "${BUILD_JOBS:-4}" --target kaiwa kaiwa_save_loop >/dev/null
  fi
}

# --- kill -9 during saves -----------------------------------------------------------------
part_kill9() {
  local runs=200
  [ "$ci" -eq 1 ] && runs=40
  local store="$work/kill9/prefs.sqlite"
  mkdir -p "$work/kill9"
  local last=0 exact=0 one_more=0 none_this_run=0 bad=0 saves=0 sound=0
  for ((i = 1; i <= runs; i++)); do
    "$build/kaiwa_save_loop" loop "$store" >"$work/kill9/reports" 2>/dev/null &
    local pid=$!
    # Anywhere from before the first save of this run to some dozens of saves in.
    sleep "0.$(printf '%03d' $((RANDOM % 80 + 1)))"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    local reported
    reported=$(tail -n 1 "$work/kill9/reports")
    if [ -n "$reported" ]; then
      saves=$((saves + $(wc -l <"$work/kill9/reports")))
      last=$reported
    else
      none_this_run=$((none_this_run + 1))
    fi
    local line value
    line=$("$build/kaiwa_save_loop" check "$store" || true)
    # Killed before its first save ever, the store may not have been made yet: then the next
    # open creates it, and nothing was lost.
    if ! grep -qE '^open=opened .* consistent=1 integrity=ok$' <<<"$line" &&
      ! { [ "$last" -eq 0 ] && grep -qE '^open=created value=0 consistent=1 integrity=ok$' <<<"$line"; }; then
      echo "kill9: run $i: $line" >&2
      bad=$((bad + 1))
      continue
    fi
    sound=$((sound + 1))
    value=$(sed -E 's/.* value=([0-9]+) .*/\1/' <<<"$line")
    if [ "$value" -eq "$last" ]; then
      exact=$((exact + 1))
    elif [ "$value" -eq $((last + 1)) ]; then
      one_more=$((one_more + 1))  # killed after the commit, before the report
    else
      echo "kill9: run $i: store has $value, the last finished save was $last" >&2
      bad=$((bad + 1))
    fi
    last=$value
  done
  echo "### Kill -9 during saves"
  echo
  echo "| runs | saves reported | store = last reported save | store = one save more (killed between commit and report) | killed before this run's first save | integrity_check ok, all keys of one save | lost or damaged |"
  echo "|---|---|---|---|---|---|---|"
  echo "| $runs | $saves | $exact | $one_more | $none_this_run | $sound | $bad |"
  echo
  [ "$bad" -eq 0 ] || failed=1
}

# --- the game against a misbehaving server --------------------------------------------------
# Runs the game headless on one data URL; prints "outcome seconds exit reason".
play_against() {
  local name=$1 url=$2
  shift 2
  local dir="$work/play/$name"
  mkdir -p "$dir"
  local start end code=0
  start=$(date +%s.%N)
  timeout 90 "$build/kaiwa" play --headless --frames 1800 --trace-state --data-url "$url" \
    --prefs "$dir/prefs.sqlite" --verbose "$@" >"$dir/out" 2>"$dir/err" || code=$?
  end=$(date +%s.%N)
  local outcome="stuck"
  if grep -q 'main_state=2000' "$dir/out"; then
    outcome="title"
  elif grep -q 'main_state=1000 sub_state=3' "$dir/out"; then
    outcome="error popup"
  fi
  local reason=""
  [ "$outcome" = "title" ] || reason=$({ grep -m1 -E '^(WARNING: )?data file not loaded' "$dir/err" || grep -m1 -E '^(WARNING: )?fetch failed|load' "$dir/err"; } | sed -E 's#^WARNING: ##; s#https?://127\.0\.0\.1:[0-9]+##; s/\|/\\|/g' | cut -c1-110 || true)
  printf '%s\t%s\t%s\t%s\n' "$outcome" "$(awk "BEGIN { printf \"%.1f\", $end - $start }")" "$code" "${reason:--}"
}

part_faults() {
  local data=content/server/Velmar/php/dataJson.txt
  python3 tools/fault_server.py "$data" >"$work/fault_server.out" 2>&1 &
  local server=$!
  local port=""
  for _ in $(seq 50); do
    port=$(sed -n 's/^port=//p' "$work/fault_server.out")
    [ -n "$port" ] && break
    sleep 0.1
  done
  # name|expected outcome|what the server does
  local cases=(
    "ok|title|sends the data file"
    "slow-ok|title|sends it in 20 pieces over 2 s"
    "redirect-ok|title|redirects to the data file"
    "no-answer|error popup|reads the request, never answers"
    "slow-bytes|error popup|one byte every 0.2 s"
    "cut-body|error popup|announces the length, sends half, closes"
    "length-too-short|error popup|announces half the length, sends it all"
    "length-garbage|error popup|Content-Length: 12abc"
    "redirect-loop|error popup|redirects to itself"
    "redirect-file|error popup|redirects to file:///etc/passwd"
    "redirect-ftp|error popup|redirects to ftp://"
    "oversize|error popup|streams 80 MiB, chunked (cap 64 MiB)"
    "oversize-announced|error popup|announces 80 MiB"
    "gzip|title|gzip body with Content-Encoding: gzip (asked for)"
    "gzip-broken|error popup|Content-Encoding: gzip over bytes that are not gzip"
    "gzip-bomb|error popup|80 MiB of spaces gzipped (cap 64 MiB, decoded)"
    "http-404|error popup|404"
    "http-500|error popup|500"
    "http-503|error popup|503"
    "empty|error popup|200 with an empty body"
    "not-json|error popup|200 with an HTML page"
    "garbage-status|error popup|a status line that is not HTTP"
    "huge-header|error popup|a 1 MiB header line"
    "close-at-once|error popup|closes without a byte"
    "refused|error popup|nothing listens on the port"
  )
  local entry name players=()
  for entry in "${cases[@]}"; do
    name=${entry%%|*}
    local url="http://127.0.0.1:$port/$name"
    [ "$name" = refused ] && url="http://127.0.0.1:1/data"
    play_against "$name" "$url" >"$work/result-$name" &
    players+=($!)
  done
  wait "${players[@]}"
  kill "$server" 2>/dev/null || true
  echo "### Network faults"
  echo
  echo "| path | the server | expected | outcome | seconds | exit | why the data file did not load |"
  echo "|---|---|---|---|---|---|---|"
  for entry in "${cases[@]}"; do
    IFS='|' read -r name expected what <<<"$entry"
    local outcome seconds code reason
    IFS=$'\t' read -r outcome seconds code reason <"$work/result-$name"
    echo "| /$name | $what | $expected | $outcome | $seconds | $code | $reason |"
    if [ "$outcome" != "$expected" ] || [ "$code" -ne 0 ] || [ "${seconds%.*}" -ge 25 ]; then
      echo "faults: /$name: expected $expected, got $outcome (exit $code, ${seconds}s)" >&2
      failed=1
    fi
  done
  echo
}

# --- nginx over http and https --------------------------------------------------------------
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

part_nginx() {
  bash scripts/setup.sh --with nginx-light openssl curl
  local dir="$work/nginx"
  mkdir -p "$dir/root" "$dir/tmp"
  chmod 755 "$work" "$dir" "$dir/root"
  cp -r content/server/. "$dir/root/"
  chmod -R a+rX "$dir/root"
  # A certificate authority for this run only, and a loopback certificate signed by it.
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Kaiwa test authority" \
    -keyout "$dir/ca.key" -out "$dir/ca.pem" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
    -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$dir/san.ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" \
    -CAcreateserial -days 1 -extfile "$dir/san.ext" -out "$dir/server.pem" 2>/dev/null
  local http_port https_port
  http_port=$(free_port)
  https_port=$(free_port)
  cat >"$dir/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 64; }
http {
  access_log $dir/access.log;
  client_body_temp_path $dir/tmp/body;
  proxy_temp_path $dir/tmp/proxy;
  fastcgi_temp_path $dir/tmp/fastcgi;
  uwsgi_temp_path $dir/tmp/uwsgi;
  scgi_temp_path $dir/tmp/scgi;
  types { text/plain txt; }
  server {
    listen 127.0.0.1:$http_port;
    listen 127.0.0.1:$https_port ssl;
    ssl_certificate $dir/server.pem;
    ssl_certificate_key $dir/server.key;
    root $dir/root;
  }
}
CONF
  nginx -c "$dir/nginx.conf" -p "$dir" &
  local server=$!
  local up=0
  for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$http_port/" && up=1 && break
    sleep 0.1
  done
  if [ "$up" -eq 0 ]; then
    echo "nginx: did not come up" >&2
    cat "$dir/error.log" >&2 || true
    failed=1
    kill "$server" 2>/dev/null || true
    return
  fi
  local path=/Velmar/php/dataJson.txt
  echo "### A real web server"
  echo
  echo "$(nginx -v 2>&1 | sed 's/^nginx version: //'), $(openssl version | cut -d' ' -f1-2)"
  echo
  echo "| URL | trusted authorities | expected | outcome | seconds | exit | why the data file did not load |"
  echo "|---|---|---|---|---|---|---|"
  local row
  for row in "http|-|title|http://127.0.0.1:$http_port$path" \
             "https|ca_file=the run's authority|title|https://127.0.0.1:$https_port$path" \
             "https|the system's (ca_file empty)|error popup|https://127.0.0.1:$https_port$path"; do
    IFS='|' read -r scheme trust expected url <<<"$row"
    local extra=()
    [ "$trust" = "ca_file=the run's authority" ] && extra=(--set "ca_file=$dir/ca.pem")
    local outcome seconds code reason
    IFS=$'\t' read -r outcome seconds code reason < <(play_against "nginx-$scheme-$RANDOM" "$url" "${extra[@]}")
    echo "| $scheme://127.0.0.1:PORT$path | $trust | $expected | $outcome | $seconds | $code | $reason |"
    if [ "$outcome" != "$expected" ] || [ "$code" -ne 0 ]; then
      echo "nginx: $url with $trust: expected $expected, got $outcome" >&2
      failed=1
    fi
  done
  echo
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
}

# --- long fuzzing ---------------------------------------------------------------------------
part_fuzz() {
  echo "### Fuzzing"
  echo
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-600}" | grep -E '^(fuzz:|Done)' | sed 's/^/    /'
  echo
}

need_build
for part in "${parts[@]}"; do
  "part_$part"
done
exit "$failed"
