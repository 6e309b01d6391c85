# One program per player, and the last change on disk however the program is ended.
# Sourced by tests/host/run after lib.sh, host_setup and ustawienia.sh; uses their
# helpers. The other checks run without a session bus, where the data folder's lock
# alone keeps a second copy out; here a private bus is started for the raise.

# bus_start: a private session bus (no services to start) -> DBUS_SESSION_BUS_ADDRESS
bus_start() {
  local conf=$HOST_TMP/bus.conf addr=$HOST_TMP/bus.address i
  cat >"$conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$HOST_TMP</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  dbus-daemon --config-file="$conf" --nofork --print-address=3 3>"$addr" 2>"$HOST_TMP/bus.err" &
  HOST_PIDS+=($!)
  BUS_PID=$!
  for i in $(seq 100); do
    [ -s "$addr" ] && break
    sleep 0.05
  done
  [ -s "$addr" ] || return 1
  export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$addr")
}

bus_stop() {
  unset DBUS_SESSION_BUS_ADDRESS
  [ -n "${BUS_PID:-}" ] && kill "$BUS_PID" 2>/dev/null && wait "$BUS_PID" 2>/dev/null
  BUS_PID=
}

map_state() { xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ {print $NF}'; }

# wait_mapped WINDOW: until the window is on the screen again
wait_mapped() {
  local i
  for i in $(seq 100); do
    [ "$(map_state "$1")" = IsViewable ] && return 0
    sleep 0.1
  done
  return 1
}

# The focused window, or its top-level ancestor below the root.
focused_top() {
  local w root
  w=$(xdotool getwindowfocus 2>/dev/null) || return 1
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  while :; do
    local parent
    parent=$(xwininfo -children -id "$w" 2>/dev/null | awk '/Parent window id:/ {print $4}')
    [ -z "$parent" ] || [ "$((parent))" = "$((root))" ] && break
    w=$parent
  done
  echo $((w))
}

app_windows() { xdotool search --onlyvisible --name "^${APP_TITLE}\$" 2>/dev/null | wc -l; }

# --- a second start on the same bus raises the first window ---------------------------
second_start_raises() {
  local data first first_window two='Farma nr 1,Farma nr 2|0|300/12,100/0' status started took
  new_user_folders
  data=$XDG_DATA_HOME/pl.agrolik.kalkulator
  if ! bus_start; then
    check "one copy: a private session bus starts ($(head -c 200 "$HOST_TMP/bus.err"))" false
    return
  fi
  if ! settings_start; then
    check "one copy: the program starts on a session bus" false
    bus_stop
    return
  fi
  first=$APP_PID
  first_window=$WINDOW
  open_settings
  add_profile_first_run
  keys Escape
  check "one copy: a change made before the second start is stored" wait_ag2 "$data" "$two"

  # What a window manager does to a minimised window: it is taken off the screen.
  xdotool windowunmap --sync "$first_window"
  check "one copy: the first window is off the screen before the second start" \
    test "$(map_state "$first_window")" = IsUnMapped
  started=$(date +%s%N)
  timeout 60 "$AGROLIK" >"$HOST_TMP/second.out" 2>"$HOST_TMP/second.err"
  status=$?
  took=$((($(date +%s%N) - started) / 1000000))
  check "one copy: the second start exits with status 0 (got $status after $took ms)" test "$status" = 0
  check "one copy: the second start reports no start failure" \
    bash -c "! grep -q 'uruchomienia' '$HOST_TMP/second.err'"
  check "one copy: the first window is back on the screen" wait_mapped "$first_window"
  sleep 0.5
  check "one copy: the first window has the keyboard focus (focused: $(focused_top), first: $((first_window)))" \
    test "$(focused_top)" = "$((first_window))"
  check "one copy: still one window ($(app_windows)), and the first program runs on" \
    bash -c "[ $(app_windows) = 1 ] && kill -0 $first"
  check "one copy: the record is as the first program left it" test "$(ag2_summary "$data")" = "$two"

  APP_PID=$first WINDOW=$first_window
  settings_quit
  check "one copy: the first program closes with status 0 (got $APP_STATUS)" test "$APP_STATUS" = 0

  # Restarted: the change made before the second start is in the page (with two
  # profiles, the key that added one now deletes the first).
  if settings_start; then
    open_settings
    delete_first_profile
    keys Escape
    check "one copy: after a restart the page holds the change made before the second start" \
      wait_ag2 "$data" 'Farma nr 2|0|100/0'
    settings_quit
  else
    check "one copy: the program restarts on the same data folder" false
  fi
  bus_stop
}

# --- no session bus: the data folder's lock refuses a second copy ------------------------
second_start_without_bus() {
  local data first first_window record dialog name status i
  new_user_folders
  data=$XDG_DATA_HOME/pl.agrolik.kalkulator
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$HOST_TMP/no-bus-here
  if ! settings_start; then
    check "no bus: the program starts" false
    unset DBUS_SESSION_BUS_ADDRESS
    return
  fi
  first=$APP_PID
  first_window=$WINDOW
  open_settings
  add_profile_first_run
  keys Escape
  wait_ag2 "$data" 'Farma nr 1,Farma nr 2|0|300/12,100/0' >/dev/null
  record=$(ag2_record "$data")

  "$AGROLIK" >"$HOST_TMP/refused.out" 2>"$HOST_TMP/refused.err" &
  local second=$!
  HOST_PIDS+=("$second")
  dialog=
  for i in $(seq 300); do
    dialog=$(xdotool search --onlyvisible --name '^Agrolik już działa$' 2>/dev/null | head -1)
    [ -n "$dialog" ] && break
    kill -0 "$second" 2>/dev/null || break
    sleep 0.1
  done
  name=$([ -n "$dialog" ] && xprop -id "$dialog" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//')
  check "no bus: the second start shows the dialog \"Agrolik już działa\" (window title: '$name')" \
    test "$name" = 'Agrolik już działa'
  screenshot "$HOST_TMP/juz-dziala.png"
  check "no bus: no second main window" test "$(app_windows)" = 1
  if [ -n "$dialog" ]; then
    "$X11_CLOSE" "$dialog"
  fi
  status=timeout
  for i in $(seq 100); do
    if ! kill -0 "$second" 2>/dev/null; then
      wait "$second"
      status=$?
      break
    fi
    sleep 0.1
  done
  check "no bus: the refused start ends with status 0 once the dialog is closed (got $status)" test "$status" = 0
  check "no bus: the first program runs on with its window ($(map_state "$first_window"))" \
    bash -c "kill -0 $first && [ $(map_state "$first_window") = IsViewable ]"
  check "no bus: the stored record is untouched" test "$(ag2_record "$data")" = "$record"
  APP_PID=$first WINDOW=$first_window
  settings_quit
  check "no bus: the first program closes with status 0 (got $APP_STATUS)" test "$APP_STATUS" = 0
  unset DBUS_SESSION_BUS_ADDRESS
  [ -n "${HOST_KEEP:-}" ] && echo "     screenshot: $HOST_TMP/juz-dziala.png"
}

# --- SIGTERM 50 ms after a change: the change is on disk when the program has ended ------
term_keeps_change() {
  local data status
  new_user_folders
  data=$XDG_DATA_HOME/pl.agrolik.kalkulator
  if ! settings_start; then
    check "SIGTERM: the program starts" false
    return
  fi
  open_settings
  keys Tab Tab Tab Tab
  xdotool key --clearmodifiers Return  # "+ Dodaj profil": the change
  sleep 0.05
  kill -TERM "$APP_PID"
  wait_app_exit 15
  check "SIGTERM 50 ms after a change: exits with status 0 (got $APP_STATUS)" test "$APP_STATUS" = 0
  # Read once: nothing may still be on its way to the disk.
  check "SIGTERM 50 ms after a change: the change is on disk once the program has ended (stored: $(ag2_summary "$data"))" \
    test "$(ag2_summary "$data")" = 'Farma nr 1,Farma nr 2|0|300/12,100/0'
}

# --- the session ends (logout) 50 ms after a change: the change is on disk ---------------
# The desktop's session manager is a stand-in (tests/host/menedzer_sesji.py) on a private
# bus: the program registers with it, and it ends the session as GNOME does at logout.
session_end_keeps_change() {
  local data fifo sm i
  new_user_folders
  data=$XDG_DATA_HOME/pl.agrolik.kalkulator
  if ! /usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null; then
    check "session end: python3-gi present for the stand-in session manager (make setup installs it)" false
    return
  fi
  bus_start || { check "session end: a private session bus starts" false; return; }
  fifo=$HOST_TMP/session.in
  rm -f "$fifo"
  mkfifo "$fifo"
  /usr/bin/python3 tests/host/menedzer_sesji.py <"$fifo" >"$HOST_TMP/session.out" 2>"$HOST_TMP/session.err" &
  sm=$!
  HOST_PIDS+=("$sm")
  exec {SESSION_FD}>"$fifo"
  for i in $(seq 100); do
    grep -q '^ready' "$HOST_TMP/session.out" && break
    sleep 0.05
  done
  if settings_start; then
    check "session end: the program registers with the session manager" \
      grep -q '^registered pl.agrolik.kalkulator$' "$HOST_TMP/session.out"
    open_settings
    keys Tab Tab Tab Tab
    xdotool key --clearmodifiers Return  # "+ Dodaj profil": the change
    sleep 0.05
    echo end >&"$SESSION_FD"
    wait_app_exit 15
    check "session end 50 ms after a change: the program agrees to it" grep -q '^response yes' "$HOST_TMP/session.out"
    check "session end 50 ms after a change: exits with status 0 (got $APP_STATUS)" test "$APP_STATUS" = 0
    check "session end 50 ms after a change: the change is on disk once the program has ended (stored: $(ag2_summary "$data"))" \
      test "$(ag2_summary "$data")" = 'Farma nr 1,Farma nr 2|0|300/12,100/0'
  else
    check "session end: the program starts with a session manager on the bus" false
  fi
  exec {SESSION_FD}>&-
  kill "$sm" 2>/dev/null
  wait "$sm" 2>/dev/null
  bus_stop
}

if ! command -v python3 >/dev/null; then
  check "one copy: python3 present to read the stored record" false
else
  if command -v dbus-daemon >/dev/null; then
    second_start_raises
  else
    check "one copy: dbus-daemon present for a private session bus (make setup installs it)" false
  fi
  second_start_without_bus
  term_keeps_change
  session_end_keeps_change
fi
