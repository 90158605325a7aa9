#!/usr/bin/env bash
# Reminders through a notification daemon on a private session bus (a stand-in that clicks):
# `notifications --deliver` shows the due ones naming the game's desktop entry, with a default
# action, and the click starts the game on the same store; `--test` shows the three test
# notifications. Exit 77 (skipped) without dbus-run-session or Python's dbus and GLib.
#   tests/scripts/notification_click.sh KAIWA_BINARY
set -euo pipefail
kaiwa=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v dbus-run-session >/dev/null || { echo "no dbus-run-session; skipped"; exit 77; }
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || { echo "no python3-dbus; skipped"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kaiwa-notify-XXXXXX")
# The game a click starts runs on until it is ended: end it with the rest of the run.
trap 'pkill -f -- "--prefs $work/" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home"
# The game the click starts must not open a window on the developer's desktop: without a
# display it opens its store and ends.
unset DISPLAY WAYLAND_DISPLAY
prefs="$work/store/prefs.sqlite"
mkdir -p "$HOME" "$work/store"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# Two reminders due, one later: a finished run of the game leaves three, due 1, 2 and 5 days on.
"$kaiwa" play --headless --frames 30 --prefs "$prefs" >/dev/null 2>&1
sqlite_due() {
  /usr/bin/python3 - "$1" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE reminders SET due = 0 WHERE due = (SELECT MIN(due) FROM reminders)")
db.execute("UPDATE reminders SET due = 1 WHERE due = (SELECT MIN(due) FROM reminders WHERE due > 1)")
db.commit()
PY
}
sqlite_due "${prefs%.sqlite}-reminders.sqlite" || { fail "cannot make reminders due"; exit 1; }
rm -f "$prefs" "$work/store/kaiwa.log"

# The daemon takes its name on the bus when Python has started, which a loaded machine can
# delay by seconds: each call waits for the name rather than for a fixed time.
wait_for_daemon='for _ in $(seq 200); do
    /usr/bin/python3 -c "import dbus, sys; sys.exit(not dbus.SessionBus().name_has_owner(\"org.freedesktop.Notifications\"))" 2>/dev/null && break
    sleep 0.1
  done'
dbus-run-session -- bash -c "
  /usr/bin/python3 '$here/fake_notification_daemon.py' '$work/shown' 2 &
  $wait_for_daemon
  '$kaiwa' notifications --deliver --wait 20 --prefs '$prefs' > '$work/deliver.out' 2>&1
  echo \$? > '$work/deliver.rc'
  wait
  /usr/bin/python3 '$here/fake_notification_daemon.py' '$work/tests' 3 &
  $wait_for_daemon
  '$kaiwa' notifications --test > '$work/test.out' 2>&1
  echo \$? > '$work/test.rc'
"
[ "$(cat "$work/deliver.rc")" = 0 ] || fail "--deliver exit $(cat "$work/deliver.rc"): $(cat "$work/deliver.out")"
grep -q "delivered 2, failed 0, waiting 1" "$work/deliver.out" || fail "$(cat "$work/deliver.out")"
[ "$(grep -c '|com.example.Kaiwa|default,Open$' "$work/shown")" = 2 ] \
  || fail "reminders without the desktop entry and default action: $(cat "$work/shown")"
# The click started the game on the same store: it opens (creates) the store at once.
for _ in $(seq 200); do [ -e "$prefs" ] && break; sleep 0.1; done
[ -e "$prefs" ] || fail "the click did not start the game on $prefs"
[ "$(cat "$work/test.rc")" = 0 ] || fail "--test exit $(cat "$work/test.rc"): $(cat "$work/test.out")"
grep -q "^Simple notification|Customize icon and color|" "$work/tests" || fail "$(cat "$work/tests")"
grep -q "^Custom notification|Message|" "$work/tests" || fail "$(cat "$work/tests")"
[ $failed -eq 0 ] && echo "ok: reminders clicked open the game; three test notifications"
exit $failed
