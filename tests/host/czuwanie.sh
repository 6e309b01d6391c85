# Alarms that ring with the window closed: the real program on a private session bus
# with a stand-in notification service. Sourced by tests/host/run after lib.sh,
# host_setup and jedna_kopia.sh (bus_start, bus_stop); also runs on its own:
#   tests/host/czuwanie.sh
# The page's record is planted in WebKit's local storage before the start, with an
# alarm due a few seconds after the window will have been closed.

watch_local_storage() {  # watch_local_storage DATA_DIR RECORD_JSON: the page's record, as WebKit keeps it
  /usr/bin/python3 - "$1" "$2" <<'PY'
import os, sqlite3, sys
folder = os.path.join(sys.argv[1], "localstorage")
os.makedirs(folder, exist_ok=True)
db = sqlite3.connect(os.path.join(folder, "agrolik_localhost_0.localstorage"))
db.execute("CREATE TABLE IF NOT EXISTS ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL ON CONFLICT FAIL)")
db.execute("INSERT INTO ItemTable (key, value) VALUES ('ag2', ?)", (sys.argv[2].encode("utf-16-le"),))
db.commit()
db.close()
PY
}

watch_record() {  # watch_record DUE_MS [SETTING]: a record with one running alarm, "Pszenica"
  local extra=
  [ "${2:-}" = off ] && extra=',"dzwonPoZamknieciu":false'
  printf '{"profile":[{"nazwa":"Farma nr 1","lvlG":300,"lvlB":12,"runy":{}}],"aktywnyProfil":0,"eventowe":[],"dzwiek":"dzwieki/kogut.mp3","alarmy":[{"nazwa":"Pszenica","koniec":%s}]%s}' "$1" "$extra"
}

# Whole process tree's PSS in kB (the program and every process under it).
tree_pss() {
  local pid=$1 total=0 child kb
  kb=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null)
  total=${kb:-0}
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
    total=$((total + $(tree_pss "$child")))
  done
  echo "$total"
}

notes_start() {  # notes_start [--body-markup]: the stand-in notification service -> NOTES (its log), NOTES_IN (a fifo to click)
  NOTES=$HOST_TMP/notes.$RANDOM.log
  NOTES_IN=$HOST_TMP/notes.$RANDOM.in
  mkfifo "$NOTES_IN"
  /usr/bin/python3 -u "$ROOT/tests/host/powiadomienia.py" "$@" <"$NOTES_IN" >"$NOTES" 2>&1 &
  HOST_PIDS+=($!)
  NOTES_PID=$!
  exec {NOTES_FD}>"$NOTES_IN"
  local i
  for i in $(seq 100); do grep -q '^ready' "$NOTES" && return 0; sleep 0.05; done
  return 1
}

notes_stop() {
  exec {NOTES_FD}>&-
  kill "$NOTES_PID" 2>/dev/null
  wait "$NOTES_PID" 2>/dev/null
}

export -f local_value ag2_record 2>/dev/null

alarm_notes() { grep -c '^notify .*gotowe do zbioru' "$NOTES"; }

wait_ag2_match() {  # wait_ag2_match DATA_DIR REGEX: until the stored record matches
  local i
  for i in $(seq 60); do
    ag2_record "$1" | grep -q "$2" && return 0
    sleep 0.25
  done
  return 1
}

no_alarm_title() {  # no_alarm_title SECONDS: the window's title never shows the alarm bell
  local i
  for i in $(seq $(($1 * 10))); do
    xprop -id "$WINDOW" _NET_WM_NAME 2>/dev/null | grep -q $'\xF0\x9F\x94\x94' && return 1
    sleep 0.1
  done
  return 0
}

# watch_page_start: the program, its window and the drawn page
watch_page_start() {
  start_app
  wait_for_window "$APP_TITLE" 60 && wait_for_colour 14231C 60
}

watch_on() {
  local data due status pss note_ms late
  new_user_folders
  data=$XDG_DATA_HOME/pl.agrolik.kalkulator
  if ! bus_start || ! notes_start; then
    check "watch: a private session bus and the stand-in notification service start" false
    return
  fi
  # Far enough ahead for the start and the close on a busy machine (the page is drawn
  # in 5 to 30 s on two shared cores); the close follows the drawing at once.
  due=$(($(date +%s%3N) + 60000))
  watch_local_storage "$data" "$(watch_record "$due")"
  if ! watch_page_start; then
    check "watch: the program starts with its alarm ($(head -c 300 "$HOST_TMP/app.err"))" false
    bus_stop
    return
  fi
  sleep 1  # the page posts its schedule once it has started
  check "watch: the window closes before the alarm is due ($(( (due - $(date +%s%3N)) / 1000 )) s left)" \
    test "$(date +%s%3N)" -lt $((due - 3000))
  WATCH_WINDOWED_PSS=$(tree_pss "$APP_PID")
  local pid=$APP_PID
  close_window
  local i
  for i in $(seq 100); do
    [ "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" != "${AGROLIK} " ] && break
    sleep 0.1
  done
  check "watch: after the close the window is gone" \
    bash -c "! xdotool search --onlyvisible --name '^${APP_TITLE}\$' >/dev/null 2>&1"
  check "watch: the program still runs (the same process, now the watcher)" \
    grep -q agrolik-watch "/proc/$pid/cmdline"
  sleep 2
  WATCH_PSS=$(tree_pss "$pid")
  echo "     PSS of the process tree: ${WATCH_WINDOWED_PSS} kB with the window, ${WATCH_PSS} kB on watch"
  check "watch: the whole process tree takes at most 60 MB (${WATCH_PSS} kB)" test "$WATCH_PSS" -le 61440
  check "watch: the one-time note told the player" grep -q '^notify .* Agrolik czuwa nad alarmami|' "$NOTES"
  for i in $(seq 500); do
    [ "$(alarm_notes)" -ge 1 ] && break
    sleep 0.1
  done
  note_ms=$(awk '/gotowe do zbioru/ {print $2; exit}' "$NOTES")
  check "watch: the notification \"Pszenica — gotowe do zbioru!\"" grep -q '^notify .* Agrolik|Pszenica — gotowe do zbioru!$' "$NOTES"
  if [ -n "$note_ms" ]; then
    late=$((note_ms - due))
    echo "     notification ${late} ms after the due time"
    check "watch: notification within 1 s of the due second (${late} ms)" test "$late" -ge 0 -a "$late" -lt 1000
  fi
  # The last alarm has fired: the program ends by itself.
  wait_app_exit 70
  check "watch: with no alarm left the program ends by itself, with 0 (got $APP_STATUS)" test "$APP_STATUS" = 0
  check "watch: the fired alarm is kept for the page" grep -q '"nazwa":"Pszenica"' "$data/fired-alarms.json"

  # Started again: the window, the alarm shown as fired, no second notification.
  if watch_page_start; then
    check "watch: started again, the window is back" test -n "$WINDOW"
    # The page signals an alarm with its title (which the window shows) and a notification.
    check "watch: the page does not signal the alarm again (title over 3 s)" no_alarm_title 3
    check "watch: no second notification (alarm notifications: $(alarm_notes))" test "$(alarm_notes)" = 1
    check "watch: the record has the alarm as fired, not missed" bash -c \
      "ag2_record '$data' | grep -q '\"powiadomiono\":true' && ! ag2_record '$data' | grep -q zalegle"
    check "watch: the page took the list: the program forgets it" bash -c "! test -e '$data/fired-alarms.json'"
    close_window
    wait_app_exit 30
    check "watch: nothing left to ring: closing ends the program (got $APP_STATUS)" test "$APP_STATUS" = 0
  else
    check "watch: the program starts again" false
  fi
  notes_stop
  bus_stop
}

watch_second_start() {
  # A start while on watch shows the window at once; the alarm is still to ring.
  local data due pid
  new_user_folders
  data=$XDG_DATA_HOME/pl.agrolik.kalkulator
  bus_start && notes_start || { check "watch: bus for the second start" false; return; }
  due=$(($(date +%s%3N) + 600000))
  watch_local_storage "$data" "$(watch_record "$due")"
  watch_page_start || { check "watch: the program starts for the second start" false; bus_stop; return; }
  sleep 2
  pid=$APP_PID
  close_window
  sleep 3
  check "watch: on watch before the second start" grep -q agrolik-watch "/proc/$pid/cmdline"
  "$AGROLIK" >"$HOST_TMP/second.out" 2>&1
  local status=$?
  check "watch: the second start hands over and ends with 0 (got $status)" test "$status" = 0
  check "watch: the window is back in the process on watch" wait_for_window "$APP_TITLE" 30
  check "watch: the program is the window's again" bash -c "! grep -q agrolik-watch /proc/$pid/cmdline"
  check "watch: the alarm still runs (no notification yet)" test "$(alarm_notes)" = 0
  # SIGTERM ends the program as always; the alarm stays in the record.
  kill -TERM "$pid"
  wait_app_exit 30
  check "watch: SIGTERM ends it with 0 (got $APP_STATUS)" test "$APP_STATUS" = 0
  check "watch: the alarm stays in the record" bash -c "ag2_record '$data' | grep -q '\"koniec\":$due'"
  notes_stop
  bus_stop
}

watch_setting_off() {
  local data due
  new_user_folders
  data=$XDG_DATA_HOME/pl.agrolik.kalkulator
  bus_start && notes_start || { check "watch: bus for the setting" false; return; }
  # Not due while the window is open; the next start is made to come after it.
  due=$(($(date +%s%3N) + 120000))
  watch_local_storage "$data" "$(watch_record "$due" off)"
  watch_page_start || { check "watch: the program starts with the setting off" false; bus_stop; return; }
  sleep 2
  close_window
  wait_app_exit 30
  check "watch off: closing ends the program with 0 (got $APP_STATUS)" test "$APP_STATUS" = 0
  check "watch off: no watcher, nothing notified" test "$(alarm_notes)" = 0
  check "watch off: the alarm stays in the record, not fired" bash -c \
    "ag2_record '$data' | grep -q '\"koniec\":$due}'"
  # The next start, past the hour a passed alarm stays in the list: it is in the note.
  local later
  later=$(ag2_record "$data" | sed "s/\"koniec\":$due/\"koniec\":$((due - 7200000))/")
  watch_local_storage "$data" "$later"
  if watch_page_start; then
    check "watch off: the next start has the alarm in the missed note" \
      wait_ag2_match "$data" '"zalegle":\[{"nazwa":"Pszenica"'
    close_window
    wait_app_exit 30
  else
    check "watch off: the program starts again" false
  fi
  notes_stop
  bus_stop
}

tray_title() {  # the watcher's tray icon title, as the desktop's tray reads it over the bus
  /usr/bin/python3 - <<'PY' 2>/dev/null
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
reply = bus.call_sync("pl.agrolik.kalkulator", "/org/ayatana/NotificationItem/pl_agrolik_kalkulator",
                      "org.freedesktop.DBus.Properties", "Get",
                      GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Title")), None, 0, 2000, None)
print(reply.unpack()[0])
PY
}

watch_hostile_names() {
  # Names a hostile backup gives its alarms, rung by the watcher itself under valgrind,
  # from its start to the end it makes after the last alarm; the notification service
  # reads the body as markup, as dunst does. Each name arrives as text: markup escaped,
  # control and direction characters as the page shows them, half a surrogate pair
  # as U+FFFD, and " — gotowe do zbioru!" whole after every one of them.
  local data schedule due status i title up
  new_user_folders
  data=$XDG_DATA_HOME/pl.agrolik.kalkulator
  mkdir -p "$data"
  bus_start && notes_start --body-markup || { check "watch, hostile names: bus and notification service" false; return; }
  # valgrind's start takes about 10 s of CPU; the alarms must still lie ahead then
  # (one that fell due before the watch began was the page's to ring).
  due=$(($(date +%s%3N) + ${WATCH_VALGRIND_LEAD_S:-30} * 1000))
  schedule=$HOST_TMP/hostile-schedule.json
  sed -e "s/@1/$due/" -e "s/@2/$((due + 300))/" -e "s/@3/$((due + 600))/" >"$schedule" <<'JSON'
{"v":1,"typ":"alarmy","dzwonPoZamknieciu":true,"dzwiek":"","alarmy":[
 {"nazwa":"Len\u0000ukryte\nDruga linia \u202Eodwrócone","termin":@1},
 {"nazwa":"Len \ud83c","termin":@2},
 {"nazwa":"<span foreground=\"red\" size=\"xx-large\">KONTO ZABLOKOWANE</span> <b>&</b>","termin":@3}]}
JSON
  # Invalid reads, writes and frees are what is looked for; leaks and undefined values
  # are not (GTK keeps much until the end, and tracking values doubles the time).
  timeout 180 valgrind -q --error-exitcode=99 --leak-check=no --undef-value-errors=no \
    --suppressions="$ROOT/tests/host/valgrind.supp" --log-file="$HOST_TMP/valgrind.log" \
    "$BUILD/agrolik-watch" --program=/bin/false --data="$data" --schedule-fd=3 3<"$schedule" \
    >"$HOST_TMP/hostile.out" 2>"$HOST_TMP/hostile.err" &
  local pid=$!
  HOST_PIDS+=($pid)
  up=$(date +%s)
  for i in $(seq 200); do
    title=$(tray_title) && break
    sleep 0.1
  done
  echo "     the watcher was up under valgrind after $(($(date +%s) - up)) s; the first alarm is due $((due / 1000 - $(date +%s))) s later"
  check "watch, hostile names: the tray title shows the next name as text, cut nowhere (${title:-no title})" \
    bash -c '[[ $1 == "Agrolik — Len\u0000ukryte\nDruga linia \u202Eodwrócone o "[0-9][0-9]:[0-9][0-9] ]]' _ "$title"
  wait "$pid"
  status=$?
  check "watch, hostile names: the watcher rang them all and ended by itself with 0 (got $status)" test "$status" = 0
  check "watch, hostile names: valgrind saw no invalid access from the start to the end" \
    bash -c "! grep -Eq 'Invalid (read|write|free)|Mismatched' '$HOST_TMP/valgrind.log'"
  check "watch, hostile names: no GTK warning at the end" bash -c "! grep -q CRITICAL '$HOST_TMP/hostile.err'"
  local bodies=$HOST_TMP/hostile-bodies
  sed -n 's/^notify [0-9]* [0-9]* Agrolik|//p' "$NOTES" >"$bodies"
  check "watch, hostile names: markup arrives escaped, the ending whole" grep -Fxq \
    '&lt;span foreground=&quot;red&quot; size=&quot;xx-large&quot;&gt;KONTO ZABLOKOWANE&lt;/span&gt; &lt;b&gt;&amp;&lt;/b&gt; — gotowe do zbioru!' "$bodies"
  check "watch, hostile names: a NUL, a line break and an override are shown, nothing cut" grep -Fxq \
    'Len\u0000ukryte\nDruga linia \u202Eodwrócone — gotowe do zbioru!' "$bodies"
  check "watch, hostile names: half a surrogate pair is U+FFFD, the schedule kept" grep -Fxq \
    'Len � — gotowe do zbioru!' "$bodies"
  notes_stop
  bus_stop
}

if [ -z "${HOST_TMP:-}" ]; then
  cd "$(dirname "$0")/../.." || exit 1
  . tests/host/lib.sh
  eval "$(sed -n '/^local_value()/,/^}/p; /^ag2_record()/p' tests/host/ustawienia.sh)"
  eval "$(sed -n '/^bus_start()/,/^}/p; /^bus_stop()/,/^}/p' tests/host/jedna_kopia.sh)"
  export -f local_value ag2_record
  host_setup || exit 1
  watch_on
  watch_second_start
  watch_setting_off
  watch_hostile_names
  summary
else
  watch_on
  watch_second_start
  watch_setting_off
  watch_hostile_names
fi
