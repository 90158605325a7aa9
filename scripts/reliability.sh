#!/usr/bin/env bash
# The proof that damaged files and a bad network break nothing: each part runs the real
# program (or the store's kill -9 driver) from outside and prints its figures as Markdown
# (docs/RELIABILITY.md holds the last full run's).
#
#   scripts/reliability.sh [--ci] [kill9] [faults] [nginx] [hostile] [fuzz]
#
#   kill9   a process saving in a loop is killed (SIGKILL) at a random moment, 200 times; each
#           time the next open must find every save that had finished, and integrity_check ok
#   faults  the game against tools/fault_server.py, one misbehaving server per row: the game
#           must show the error popup (or reach the title where the data did arrive), end on
#           its own within the 20 s watch, and never crash
#   nginx   nginx on loopback serves content/server over http and over https with a
#           certificate authority made for the run, which the game trusts through "ca_file"
#   hostile one text of 60 MiB in the data file (game and checker, with peak memory), a FIFO
#           as ca_file and as the store, stores of another schema or damaged, links that are
#           no web links, a due time of INT64_MAX, another game holding the store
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
    kill9 | faults | nginx | hostile | fuzz) parts+=("$arg") ;;
    *) echo "usage: scripts/reliability.sh [--ci] [kill9] [faults] [nginx] [hostile] [fuzz]" >&2; exit 2 ;;
  esac
done
if [ ${#parts[@]} -eq 0 ]; then
  parts=(kill9 faults nginx hostile)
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

# --- hostile files and settings -------------------------------------------------------------
# Each row runs the real program once under /usr/bin/time: a data file with one huge text,
# a FIFO where a file should be, stores that SQLite opens but the game cannot use, links that
# are no web links, a second game on the same store. Prints "seconds peak_kB exit".
timed() {
  local out=$1
  shift
  local code=0
  /usr/bin/time -f '%e %M' -o "$out.time" "$@" >"$out" 2>"$out.err" || code=$?
  echo "$(cut -d' ' -f1 "$out.time" | tail -n 1) $(tail -n 1 "$out.time" | cut -d' ' -f2) $code"
}

part_hostile() {
  bash scripts/setup.sh --with time
  local dir="$work/hostile"
  mkdir -p "$dir/srv/Velmar/php" "$dir/srv-u/Velmar/php"
  # The shipped file with its first message 60 MiB long (just under the 64 MiB fetch cap), and
  # one with 18 MB of \u3042 escapes (the backslashes are dropped, leaving 15 MB of text).
  python3 - "$dir" <<'PY'
import json, sys
d = sys.argv[1]
data = json.load(open("content/server/Velmar/php/dataJson.txt"))
def with_mes(text):
    doc = json.loads(json.dumps(data))
    doc["Story0"]["element0"]["MES"] = text
    return json.dumps(doc, ensure_ascii=False)
open(d + "/srv/Velmar/php/dataJson.txt", "w").write(with_mes("\u3042" * (60 * 1024 * 1024 // 3)))
open(d + "/srv-u/Velmar/php/dataJson.txt", "w").write(
    with_mes("@" * (3000000 * 6)).replace("@" * 6, "\\u3042"))
PY
  local port
  port=$(free_port)
  "$build/kaiwa" serve "$dir/srv" --port "$port" >"$dir/serve.out" 2>&1 &
  local server=$!
  for _ in $(seq 50); do grep -q '^serve:' "$dir/serve.out" && break; sleep 0.1; done
  local url="http://127.0.0.1:$port/Velmar/php/dataJson.txt"
  mkfifo "$dir/ca.fifo" "$dir/prefs.fifo"

  local rows=()  # case|expected|outcome|seconds|peak MB|exit
  row() { rows+=("$1|$2|$3|$4|$(awk "BEGIN { printf \"%.0f\", $5 / 1024 }")|$6"); }
  local s m c out
  # The checker reports the member and reads no further.
  read -r s m c < <(timed "$dir/check60" "$build/kaiwa" check "$dir/srv/Velmar/php/dataJson.txt")
  out=$(grep -c 'Story0 element0 MES: 62914560 bytes, more than the 1000 characters' "$dir/check60" || true)
  row "\`check\`, one 60 MiB MES" "reports Story0 element0 MES, exit 1" "$([ "$out" = 1 ] && [ "$c" = 1 ] && echo reported || echo "exit $c")" "$s" "$m" "$c"
  read -r s m c < <(timed "$dir/checku" "$build/kaiwa" check "$dir/srv-u/Velmar/php/dataJson.txt")
  out=$(grep -c 'Story0 element0 MES: 15000000 bytes' "$dir/checku" || true)
  row "\`check\`, 18 MB of \\\\u3042 escapes in one MES" "reports Story0 element0 MES, exit 1" "$([ "$out" = 1 ] && [ "$c" = 1 ] && echo reported || echo "exit $c")" "$s" "$m" "$c"

  # The game: the load is refused with the usual popup, naming the member in the log.
  popup_of() { grep -q 'main_state=1000 sub_state=3' "$1" && grep -q "$2" "$1.err" && echo "error popup" || echo "no popup"; }
  read -r s m c < <(timed "$dir/game60" "$build/kaiwa" play --verbose --headless --frames 600 --trace-state \
    --prefs "$dir/p60.sqlite" --data-url "$url")
  row "game (headless), one 60 MiB MES" "error popup, MES named in the log" "$(popup_of "$dir/game60" 'data file not loaded: Story0 element0 MES')" "$s" "$m" "$c"
  if command -v xvfb-run >/dev/null; then
    # In a window the frames run in real time: 240 frames are 4 s. Timed inside xvfb-run, so
    # that the peak is the game's and not the X server's.
    c=0
    xvfb-run -a -s '-screen 0 1280x1024x24' /usr/bin/time -f '%e %M' -o "$dir/win60.time" \
      "$build/kaiwa" play --verbose --frames 240 --trace-state --prefs "$dir/w60.sqlite" --data-url "$url" \
      >"$dir/win60" 2>"$dir/win60.err" || c=$?
    read -r s m < <(tail -n 1 "$dir/win60.time")
    local frame
    frame=$(sed -n 's/^trace frame=\([0-9]*\) main_state=1000 sub_state=3$/\1/p' "$dir/win60" | head -n 1)
    row "game (window), one 60 MiB MES" "error popup" "$(popup_of "$dir/win60" 'data file not loaded: Story0 element0 MES') at frame ${frame:-none} of 240" "$s" "$m" "$c"
  fi
  # A FIFO as the authorities' file: libcurl would open it at the TLS handshake, inside the
  # frame. https to the plain server above gets that far; the fetch fails on its own instead.
  local https_url="https://127.0.0.1:$port/Velmar/php/dataJson.txt"
  read -r s m c < <(timed "$dir/cafifo" timeout 60 "$build/kaiwa" play --verbose --headless --frames 1800 --trace-state \
    --prefs "$dir/pca.sqlite" --data-url "$https_url" --set "ca_file=$dir/ca.fifo")
  row "\`ca_file\` is a FIFO, https data URL" "error popup within the 20 s watch, one log line" "$(popup_of "$dir/cafifo" 'ca_file .* is not a regular file (a named pipe)')" "$s" "$m" "$c"
  kill "$server" 2>/dev/null || true

  # A FIFO as the preference store: no store, one line, the game plays.
  title_of() { grep -q 'main_state=2000' "$1" && grep -q "$2" "$1.err" && echo "title" || echo "no title"; }
  read -r s m c < <(timed "$dir/prefsfifo" timeout 60 "$build/kaiwa" play --verbose --headless --frames 600 --trace-state \
    --prefs "$dir/prefs.fifo")
  row "the preference store is a FIFO" "title, \"not a regular file (a named pipe)\" logged" "$(title_of "$dir/prefsfifo" 'store: cannot open .*not a regular file (a named pipe)')" "$s" "$m" "$c"

  # A foreign preference store goes aside; the next run continues from what the fresh one saved.
  mkdir -p "$dir/foreign"
  python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute("CREATE TABLE prefs (k TEXT, v)"); c.commit()' "$dir/foreign/prefs.sqlite"
  read -r s m c < <(timed "$dir/foreign1" "$build/kaiwa" play --verbose --headless --frames 600 --trace-state --prefs "$dir/foreign/prefs.sqlite")
  local second
  "$build/kaiwa" play --verbose --headless --frames 60 --prefs "$dir/foreign/prefs.sqlite" >/dev/null 2>"$dir/foreign2.err" || true
  second=$(grep -q '=== CONTINUE DATA ===' "$dir/foreign2.err" && ! grep -Eq '^(WARNING: )?store:' "$dir/foreign2.err" && echo "continued" || echo "not continued")
  row "preference store with another schema (a prefs table of other columns)" "set aside, fresh store; next run continues" "$(title_of "$dir/foreign1" 'is not this game.s store') / $second" "$s" "$m" "$c"

  # A damaged reminder store: set aside at the next open, and usable again.
  mkdir -p "$dir/rem"
  head -c 8192 /dev/urandom >"$dir/rem/prefs-reminders.sqlite"
  read -r s m c < <(timed "$dir/rem1" "$build/kaiwa" notifications --prefs "$dir/rem/prefs.sqlite")
  local listed
  listed=$(grep -q '^0 reminders' "$dir/rem1" && grep -q 'a fresh schedule takes its place' "$dir/rem1.err" && echo "set aside, 0 listed" || echo "not set aside")
  "$build/kaiwa" notifications --prefs "$dir/rem/prefs.sqlite" >"$dir/rem2" 2>"$dir/rem2.err" && listed+=", next run exit 0" || listed+=", next run failed"
  row "reminder store of random bytes, \`kaiwa notifications\`" "set aside, exit 0, and 0 next run" "$listed" "$s" "$m" "$c"
  mkdir -p "$dir/rem3"
  python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute("CREATE TABLE reminders (due, text)"); c.commit()' "$dir/rem3/prefs-reminders.sqlite"
  read -r s m c < <(timed "$dir/rem3.run" "$build/kaiwa" play --verbose --headless --frames 600 --trace-state --prefs "$dir/rem3/prefs.sqlite")
  row "reminder store with another schema, the game" "title, set aside" "$(title_of "$dir/rem3.run" 'reminders: .*is not a reminder schedule')" "$s" "$m" "$c"
  # A due time of INT64_MAX is "never", not a date 219 million years away.
  python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute("INSERT INTO reminders (due, title, message, icon) VALUES (9223372036854775807, \"\", \"far\", \"bell\")"); c.commit()' "$dir/rem/prefs-reminders.sqlite"
  read -r s m c < <(timed "$dir/never" "$build/kaiwa" notifications --prefs "$dir/rem/prefs.sqlite")
  row "a reminder due at INT64_MAX, \`kaiwa notifications\`" "listed as never" "$(grep -q '^never  *far$' "$dir/never" && echo never || echo "$(grep far "$dir/never")")" "$s" "$m" "$c"

  # Links that are no web links are refused when the settings are read.
  local link
  for link in 'privacy_policy_url=javascript:alert(1)' 'osusume_url_0=file:///etc/passwd' $'osusume_url_4=https://example.org/\r\nX: y'; do
    read -r s m c < <(timed "$dir/link" "$build/kaiwa" --set "$link" play --headless --frames 1)
    row "\`--set ${link%%=*}=$(printf '%q' "${link#*=}" | sed 's/|/\\|/g')\`" "refused at start, exit 1" "$(grep -q "takes an http or https URL" "$dir/link.err" && echo refused || echo accepted)" "$s" "$m" "$c"
  done

  # A second game on the same store: plays without saving and says so; the first's file keeps its value.
  mkdir -p "$dir/two"
  "$build/kaiwa" play --verbose --headless --frames 60 --prefs "$dir/two/prefs.sqlite" >/dev/null 2>&1 || true
  python3 - "$dir/two/prefs.sqlite" "$dir/two/held" <<'PY' &
import sqlite3, sys, time
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("PRAGMA locking_mode=EXCLUSIVE")
c.execute("BEGIN EXCLUSIVE")
open(sys.argv[2], "w").close()
time.sleep(15)
PY
  local holder=$!
  for _ in $(seq 50); do [ -e "$dir/two/held" ] && break; sleep 0.1; done
  read -r s m c < <(timed "$dir/two/second" "$build/kaiwa" play --verbose --headless --frames 600 --trace-state --prefs "$dir/two/prefs.sqlite")
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
  row "another game holds the store" "title, plays without saving (notice in the window)" "$(title_of "$dir/two/second" 'locked by another connection') / $(grep -c 'save refused' "$dir/two/second.err") saves refused" "$s" "$m" "$c"

  echo "### Hostile files and settings"
  echo
  echo "| case | expected | outcome | seconds | peak RSS (MB) | exit |"
  echo "|---|---|---|---|---|---|"
  local r
  for r in "${rows[@]}"; do
    IFS='|' read -r what expected outcome seconds peak code <<<"$r"
    echo "| $what | $expected | $outcome | $seconds | $peak | $code |"
    case "$outcome" in
      reported | "error popup"* | title* | "set aside, 0 listed, next run exit 0" | never | refused) ;;
      *) echo "hostile: $what: $outcome" >&2; failed=1 ;;
    esac
    if [[ "$outcome" == *"not continued"* ]]; then echo "hostile: $what: $outcome" >&2; failed=1; fi
  done
  echo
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
