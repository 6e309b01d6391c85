# A page whose web process dies comes back by itself: the real program, an alarm
# running, its WebKitWebProcess killed. Sourced by tests/host/run after lib.sh,
# host_setup and ustawienia.sh; uses their helpers. The alarm is put into the stored
# settings record between two runs, as a previous run would have left it.

# put_alarm DATA_DIR NAME DUE_MS: the stored record, with one running alarm
put_alarm() {
  python3 - "$@" <<'PY'
import json, os, sqlite3, sys
folder, name, due = sys.argv[1], sys.argv[2], int(sys.argv[3])
done = 0
for root, _dirs, files in os.walk(folder):
    for f in files:
        if not f.endswith(('.sqlite3', '.localstorage')):
            continue
        db = sqlite3.connect(os.path.join(root, f))
        try:
            row = db.execute("SELECT value FROM ItemTable WHERE key = 'ag2'").fetchone()
        except sqlite3.Error:
            db.close()
            continue
        if row:
            record = json.loads(row[0].decode('utf-16-le') if isinstance(row[0], bytes) else row[0])
            record['alarmy'] = [{'nazwa': name, 'koniec': due}]
            # A later write than the page's own: the page takes the stored record with
            # the higher write count as the newest at its start.
            record['rew'] = int(record.get('rew', 0)) + 1
            db.execute("UPDATE ItemTable SET value = ? WHERE key = 'ag2'",
                       (json.dumps(record, ensure_ascii=False).encode('utf-16-le'),))
            db.commit()
            done += 1
        db.close()
sys.exit(0 if done else 1)
PY
}

web_process() { pgrep -P "$APP_PID" WebKitWebProces | head -1; }
now_ms() { date +%s%3N; }

# colour_count FILE X Y W H COLOUR: how many pixels of COLOUR are in the rectangle
colour_count() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -format %c histogram:info:- |
    awk -v c="#$6" 'toupper($0) ~ c {gsub(":", "", $1); n += $1} END {print n + 0}'
}

# restored_on_screen: the page is drawn again: its note that the window was restored
# (green edge, bottom centre) and the alarm row (amber while it counts, green once
# due) in the working area on the right.
restored_on_screen() {
  local shot=$HOST_TMP/przywrocona.png
  import -window "$WINDOW" "$shot" 2>/dev/null || return 1
  [ "$(colour_count "$shot" $((WIN_W / 2 - 300)) $((WIN_H - 140)) 600 140 8CC63F)" -gt 40 ] &&
    [ $(($(colour_count "$shot" 360 0 $((WIN_W - 360)) $((WIN_H - 160)) E9A13B) +
         $(colour_count "$shot" 360 0 $((WIN_W - 360)) $((WIN_H - 160)) 8CC63F))) -gt 40 ]
}

# wait_restored SECONDS: until restored_on_screen holds
wait_restored() {
  local until=$(($(now_ms) + $1 * 1000))
  while [ "$(now_ms)" -lt "$until" ]; do
    restored_on_screen && { sleep 1; return 0; }
    sleep 0.2
  done
  return 1
}

# kill_page: SIGKILL to the window's web process; waits for a new one -> echo its pid
kill_page() {
  local old new i
  old=$(web_process)
  [ -n "$old" ] || return 1
  kill -9 "$old"
  for i in $(seq 50); do
    new=$(web_process)
    [ -n "$new" ] && [ "$new" != "$old" ] && { echo "$new"; return 0; }
    sleep 0.1
  done
  return 1
}

page_recovery() {
  new_user_folders
  local data=$XDG_DATA_HOME/pl.agrolik.kalkulator due killed back fired i dialog
  # A first run leaves a record (one profile added), as every player's does.
  local started=$(now_ms) took
  if ! settings_start; then
    check "recovery: the program starts" false
    return
  fi
  took=$(($(now_ms) - started))
  open_settings
  add_profile_first_run
  keys Escape
  wait_ag2 "$data" 'Farma nr 1,Farma nr 2|0|300/12,100/0' >/dev/null
  settings_quit
  # Far enough ahead for the next start (as slow as the first, on a busy machine
  # twice that) and the recovery to come before it.
  due=$(($(now_ms) + 2 * took + 15000))
  check "recovery: an alarm is put in the stored record" put_alarm "$data" "Próba przywrócenia" "$due"

  start_app
  if ! wait_for_window "$APP_TITLE" 60 || ! wait_for_colour 14231C 60; then
    check "recovery: the program starts with the alarm running" false
    kill "$APP_PID" 2>/dev/null
    return
  fi
  window_geometry
  echo "     drawn $((due - $(now_ms))) ms before the alarm is due"
  # Every change of the window's title and hints, stamped as it happens: the alarm's
  # bell blinks (a second on, a second off), which looks taken one by one on a busy
  # machine could miss, and with it the window asks for attention until it is
  # focused again.
  xprop -spy -id "$WINDOW" _NET_WM_NAME WM_HINTS 2>/dev/null | while IFS= read -r line; do
    echo "$(now_ms) $line"
  done >"$HOST_TMP/titles.txt" &
  local spy=$!
  HOST_PIDS+=("$spy")
  sleep 1
  killed=$(now_ms)
  check "recovery: a new web process after the page's was killed" kill_page
  # Each look is timed from when its screenshot was taken: on a busy machine taking
  # and reading one may itself take a while. How long it took is printed (about a
  # second on a quiet machine); the check itself only bounds it loosely, since a
  # machine shared with other work can take many times that.
  back=
  while [ "$(now_ms)" -lt $((killed + 30000)) ]; do
    local look=$(now_ms)
    restored_on_screen && { back=$look; break; }
    sleep 0.1
  done
  screenshot "$HOST_TMP/przywrocona-okno.png"
  [ -n "${HOST_KEEP:-}" ] && echo "     screenshot: $HOST_TMP/przywrocona-okno.png"
  check "recovery: the page, its alarm row and the restored note back on screen (took ${back:+$((back - killed)) ms})" \
    test -n "$back"
  check "recovery: the window title is the program's" test "$(xdotool getwindowname "$WINDOW")" = "$APP_TITLE"

  # The reloaded page counts the alarm on from the record and rings at its second.
  while [ "$(now_ms)" -lt $((due + 15000)) ]; do sleep 0.2; done
  fired=$(grep -m1 -e $'\xF0\x9F\x94\x94' -e 'urgency hint bit is set' "$HOST_TMP/titles.txt" | cut -d' ' -f1)
  # The ticker looks every second and the title blinks a second after the ring; a
  # machine shared with other work can be much later, so the check bounds it loosely
  # (the figure is printed), and never before its time.
  check "recovery: the alarm rang after the reload, not before its time (${fired:+$((fired - due)) ms after it})" \
    test -n "$fired" -a "${fired:-0}" -ge "$due" -a "${fired:-0}" -le $((due + 15000))

  # Three deaths within a minute: the third is told, not reloaded in a loop.
  # Each comes once the page is back: WebKit itself gives up (and aborts) when a web
  # process dies before it has even said hello, which no reload can help.
  # The first death is let out of the minute first: on a busy machine the wait for the
  # alarm may or may not have outlasted it, and the three counted here must be these.
  while [ "$(now_ms)" -lt $((killed + 61000)) ]; do sleep 0.2; done
  kill_page >/dev/null
  wait_restored 20
  kill_page >/dev/null
  wait_restored 20
  kill -9 "$(web_process)"
  dialog=
  for i in $(seq 200); do
    dialog=$(xdotool search --onlyvisible --name '^Agrolik — strona przestała działać$' 2>/dev/null | head -1)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  check "recovery: the third death within a minute is told in a dialog" test -n "$dialog"
  sleep 1.5
  check "recovery: while it is open no page process is started again" test -z "$(web_process)"
  screenshot "$HOST_TMP/przywrocona-trzeci.png"
  if [ -n "$dialog" ]; then
    "$X11_CLOSE" "$dialog"
    for i in $(seq 50); do [ -n "$(web_process)" ] && break; sleep 0.1; done
    check "recovery: closing the message loads the page once more" test -n "$(web_process)"
  fi
  kill "$spy" 2>/dev/null
  close_window
  wait_app_exit 15
  check "recovery: the window then closes with status 0 (got $APP_STATUS)" test "$APP_STATUS" = 0
}

if command -v python3 >/dev/null && command -v pgrep >/dev/null; then
  page_recovery
else
  check "recovery: python3 and pgrep present (make setup installs them)" false
fi
