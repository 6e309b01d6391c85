# The watch from the player's login: the setting writes the autostart entry, the
# schedule is kept in the data folder, and `agrolik --czuwanie` (what the entry
# starts) watches over it without a window after the session that watched has
# ended. Sourced by tests/host/run after czuwanie.sh (its helpers: the planted
# record, the private bus, the stand-in notification service, the process tree's
# memory); also runs on its own:
#   tests/host/od_zalogowania.sh
#
# The setting is reached with the keyboard: from the dialog's close button,
# Shift+Tab walks back over "Wczytaj katalog…" and "+ Dodaj roślinę eventową" to
# "Czuwaj nad alarmami od zalogowania".

login_record() {  # login_record NAME=DUE_MS...: a record with these running alarms
  local list= item
  for item in "$@"; do list="$list${list:+,}{\"nazwa\":\"${item%%=*}\",\"koniec\":${item#*=}}"; done
  printf '{"profile":[{"nazwa":"Farma nr 1","lvlG":300,"lvlB":12,"runy":{}}],"aktywnyProfil":0,"eventowe":[],"dzwiek":"dzwieki/krowa.mp3","alarmy":[%s]}' "$list"
}

toggle_login_setting() {  # the settings dialog's "Czuwaj nad alarmami od zalogowania", pressed
  open_settings
  keys shift+Tab shift+Tab shift+Tab space Escape
}

wait_file() {  # wait_file present|absent PATH [SECONDS]
  local i
  for i in $(seq $((${3:-10} * 10))); do
    if [ "$1" = present ]; then [ -e "$2" ] && return 0; else [ -e "$2" ] || return 0; fi
    sleep 0.1
  done
  return 1
}

wait_file_match() {  # wait_file_match PATH REGEX [SECONDS]
  local i
  for i in $(seq $((${3:-10} * 10))); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

catch_up_notes() { grep -c '^notify .*Gdy Agrolik nie czuwał' "$NOTES"; }

login_watch() {
  local data kept entry start missed_due coming_due pid status pss note_ms late i
  new_user_folders
  data=$XDG_DATA_HOME/pl.agrolik.kalkulator
  kept=$data/kept-schedule.json
  entry=$XDG_CONFIG_HOME/autostart/pl.agrolik.kalkulator.desktop
  if ! bus_start || ! notes_start; then
    check "login: a private session bus and the stand-in notification service start" false
    return
  fi

  # Nothing kept yet: --czuwanie ends at once, quietly.
  "$AGROLIK" --czuwanie >"$HOST_TMP/login0.out" 2>&1
  status=$?
  check "login: with nothing kept --czuwanie ends at once with 0, saying nothing (got $status)" \
    test "$status" = 0 -a ! -s "$HOST_TMP/login0.out"

  # Pszenica falls due after the session has ended (and is told as missed); Surmia
  # comes while --czuwanie watches. Far enough ahead for a start on a busy machine.
  start=$(date +%s%3N)
  missed_due=$((start + 75000))
  coming_due=$((start + 160000))
  watch_local_storage "$data" "$(login_record "Pszenica=$missed_due" "Surmia=$coming_due")"
  if ! settings_start; then
    check "login: the program starts with its alarms" false
    notes_stop; bus_stop
    return
  fi
  check "login: the page's schedule is kept in the data folder" wait_file present "$kept" 10
  toggle_login_setting
  check "login: the setting on writes the autostart entry" wait_file present "$entry" 10
  if [ -e "$entry" ]; then
    check "login: the entry is valid (desktop-file-validate: $(desktop-file-validate "$entry" 2>&1 | head -c 200))" \
      desktop-file-validate "$entry"
    check "login: the entry starts this program with --czuwanie, hidden from menus" bash -c \
      "grep -qx 'Exec=\"$AGROLIK\" --czuwanie' '$entry' && grep -qx NoDisplay=true '$entry' &&
       grep -qx X-GNOME-Autostart-enabled=true '$entry'"
  fi
  # A second start meanwhile: the program runs, so --czuwanie does nothing.
  "$AGROLIK" --czuwanie >"$HOST_TMP/login1.out" 2>&1
  status=$?
  check "login: while the window is open --czuwanie ends with 0 and tells nothing (got $status)" \
    test "$status" = 0 -a "$(catch_up_notes)" = 0
  check "login: the window is still there" bash -c "xdotool search --onlyvisible --name '^${APP_TITLE}\$' >/dev/null"

  # The window closes (the watcher takes over), then the session ends: the watcher goes
  # as a logout ends it, before Pszenica is due.
  pid=$APP_PID
  close_window
  for i in $(seq 100); do grep -q agrolik-watch "/proc/$pid/cmdline" 2>/dev/null && break; sleep 0.1; done
  check "login: closing the window leaves the watcher" grep -q agrolik-watch "/proc/$pid/cmdline"
  sleep 1
  kill -TERM "$pid"
  wait_app_exit 30
  check "login: the session's end ends the watcher with 0 (got $APP_STATUS)" test "$APP_STATUS" = 0
  check "login: ... before Pszenica was due ($(( (missed_due - $(date +%s%3N)) / 1000 )) s left)" \
    test "$(date +%s%3N)" -lt "$missed_due"
  check "login: nothing rang meanwhile" test "$(alarm_notes)" = 0

  # The next login, more than a minute after Pszenica fell due: started as the session would.
  while [ "$(date +%s%3N)" -lt $((missed_due + 62000)) ]; do sleep 1; done
  AGROLIK_LOGIN_CMD=$(sed -n 's/^Exec=//p' "$entry")
  eval "set -- $AGROLIK_LOGIN_CMD"
  "$@" >"$HOST_TMP/login2.out" 2>"$HOST_TMP/login2.err" &
  APP_PID=$!
  HOST_PIDS+=("$APP_PID")
  for i in $(seq 100); do [ "$(catch_up_notes)" -ge 1 ] && break; sleep 0.1; done
  check "login: the catch-up tells the passed alarm at once" grep -q \
    "^notify .* Agrolik|Gdy Agrolik nie czuwał, minęły terminy: Pszenica ([a-zś]*\. [0-9][0-9]:[0-9][0-9])\.$" "$NOTES"
  echo "     $(grep -m1 'Gdy Agrolik' "$NOTES" | cut -d' ' -f3-)"
  check "login: no window" bash -c "! xdotool search --onlyvisible --name '^${APP_TITLE}\$' >/dev/null 2>&1"
  check "login: --czuwanie is the watcher, without the web engine" bash -c \
    "grep -q agrolik-watch /proc/$APP_PID/cmdline && ! grep -q -i webkit /proc/$APP_PID/maps"
  sleep 2
  pss=$(tree_pss "$APP_PID")
  LOGIN_WATCH_PSS=$pss
  echo "     PSS of the --czuwanie process tree: ${pss} kB (the watcher after a window's close: ${WATCH_PSS:-not measured} kB)"
  check "login: the --czuwanie process tree takes at most 60 MB (${pss} kB)" test "$pss" -le 61440
  for i in $(seq 1500); do [ "$(alarm_notes)" -ge 1 ] && break; sleep 0.1; done
  check "login: Surmia rings at its time" grep -q '^notify .* Agrolik|Surmia — gotowe do zbioru!$' "$NOTES"
  note_ms=$(awk '/Surmia — gotowe do zbioru/ {print $2; exit}' "$NOTES")
  if [ -n "$note_ms" ]; then
    late=$((note_ms - coming_due))
    check "login: ... within 1 s of its due second (${late} ms)" test "$late" -ge 0 -a "$late" -lt 1000
  fi
  check "login: Pszenica never rang as new" bash -c "! grep -q 'Pszenica — gotowe' '$NOTES'"
  wait_app_exit 70
  check "login: with nothing left the watch ends by itself with 0 (got $APP_STATUS)" test "$APP_STATUS" = 0
  check "login: the passed alarm is told once (catch-up notifications: $(catch_up_notes))" test "$(catch_up_notes)" = 1

  # The window: neither is signalled again; the note lists the passed one.
  if settings_start; then
    check "login: the window signals neither again (title over 3 s)" no_alarm_title 3
    check "login: no further notification" test "$(alarm_notes)" = 1 -a "$(catch_up_notes)" = 1
    check "login: the page's note lists Pszenica, and Surmia counts as fired" wait_ag2_match "$data" \
      "\"alarmy\":\[{\"nazwa\":\"Surmia\",\"koniec\":$coming_due,\"powiadomiono\":true}\],\"zalegle\":\[{\"nazwa\":\"Pszenica\",\"koniec\":$missed_due}\]"
    toggle_login_setting
    check "login: the setting off removes the autostart entry" wait_file absent "$entry" 10
    close_window
    wait_app_exit 30
  else
    check "login: the program starts again" false
  fi

  # A kept schedule that cannot be used is ignored with one line, and nothing rings;
  # the next window's page replaces it.
  local text fault
  for text in 'damaged|damaged|{"v":1,"czuwanoDo":' 'empty|empty|' 'newer|of a newer format|{"v":2}' \
    "too big|too big|$(head -c 700000 /dev/zero | tr '\0' ' ')x"; do
    fault=${text#*|}
    printf '%s' "${fault#*|}" >"$kept"
    "$AGROLIK" --czuwanie >"$HOST_TMP/login3.out" 2>"$HOST_TMP/login3.err"
    status=$?
    check "login: a kept schedule ${text%%|*} is ignored with one line, status 0 ($(head -c 160 "$HOST_TMP/login3.err"))" \
      test "$status" = 0 -a "$(wc -l <"$HOST_TMP/login3.err")" = 1 -a ! -s "$HOST_TMP/login3.out" \
      -a -n "$(grep -F "is ignored: ${fault%%|*} (" "$HOST_TMP/login3.err")"
  done
  check "login: ... and nothing rang" test "$(alarm_notes)" = 1 -a "$(catch_up_notes)" = 1
  if watch_page_start; then
    check "login: the next window's page replaces it" wait_file_match "$kept" '"rozklad":{' 15
    close_window
    wait_app_exit 30
  else
    check "login: the program starts over an unusable kept schedule" false
  fi
  notes_stop
  bus_stop
}

if [ -z "${HOST_TMP:-}" ]; then
  cd "$(dirname "$0")/../.." || exit 1
  . tests/host/lib.sh
  eval "$(sed -n '/^local_value()/,/^}/p; /^ag2_record()/p; /^keys()/,/^}/p; /^settings_start()/,/^}/p; /^settings_quit()/,/^}/p; /^open_settings()/p' tests/host/ustawienia.sh)"
  eval "$(sed -n '/^bus_start()/,/^}/p; /^bus_stop()/,/^}/p' tests/host/jedna_kopia.sh)"
  eval "$(sed -n '/^watch_local_storage()/,/^}/p; /^tree_pss()/,/^}/p; /^notes_start()/,/^}/p; /^notes_stop()/,/^}/p; /^alarm_notes()/p; /^wait_ag2_match()/,/^}/p; /^no_alarm_title()/,/^}/p; /^watch_page_start()/,/^}/p' tests/host/czuwanie.sh)"
  export -f local_value ag2_record
  host_setup || exit 1
  login_watch
  summary
else
  login_watch
fi
