# Settings survive a restart of the real program, and a new user starts from the
# defaults. Sourced by tests/host/run after lib.sh and host_setup; uses its helpers.
#
# The program is driven with the keyboard only (no screen coordinates), the way a
# user without a mouse would: a click on the brand text puts focus into the page,
# Tab walks the header to "Ustawienia", and inside the dialog focus starts on the
# close button. What the page holds is read from outside through what it stores:
# WebKit keeps local storage in SQLite files under the data folder, and the record
# sits there under the key ag2 as UTF-16 text.

# local_value DATA_DIR KEY: prints the page's local storage value under KEY, or nothing
local_value() {
  python3 - "$1" "$2" <<'PY'
import os, sqlite3, sys
found = None
for root, _dirs, files in os.walk(sys.argv[1]):
    for name in files:
        if not name.endswith(('.sqlite3', '.localstorage')):
            continue
        try:
            db = sqlite3.connect('file:' + os.path.join(root, name) + '?mode=ro', uri=True)
            row = db.execute("SELECT value FROM ItemTable WHERE key = ?", (sys.argv[2],)).fetchone()
            db.close()
        except sqlite3.Error:
            continue
        if row is not None:
            value = row[0]
            found = value.decode('utf-16-le') if isinstance(value, bytes) else value
print(found or '', end='')
PY
}

# ag2_record DATA_DIR: prints the stored settings record, or nothing
ag2_record() { local_value "$1" ag2; }

# ag2_summary DATA_DIR: "names|active|levels" of the stored record, e.g. "Farma nr 1,Farma nr 2|0|300/12,100/0"
ag2_summary() {
  ag2_record "$1" | python3 -c '
import json, sys
t = sys.stdin.read()
if not t:
    print("none"); sys.exit()
r = json.loads(t)
p = r["profile"]
print(",".join(x["nazwa"] for x in p) + "|" + str(r["aktywnyProfil"]) + "|" +
      ",".join("%s/%s" % (x["lvlG"], x["lvlB"]) for x in p))'
}

# wait_ag2 DATA_DIR EXPECTED [SECONDS]: until the stored record reads EXPECTED
wait_ag2() {
  local i
  for i in $(seq $((${3:-15} * 4))); do
    [ "$(ag2_summary "$1")" = "$2" ] && return 0
    sleep 0.25
  done
  echo "     stored: $(ag2_summary "$1")"
  return 1
}

keys() {  # keys KEY...: one key at a time, as typed
  local k
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    sleep 0.15
  done
}

# Starts the program on the current user folders and waits for the drawn page with
# keyboard focus inside it. Returns non-zero when that does not happen.
settings_start() {
  start_app
  if ! wait_for_window "$APP_TITLE" 60; then
    echo "     no window; stderr: $(head -c 300 "$HOST_TMP/app.err")"
    kill "$APP_PID" 2>/dev/null
    return 1
  fi
  if ! wait_for_colour 14231C 60; then
    echo "     the page was not drawn within a minute"
    settings_quit
    return 1
  fi
  window_geometry
  # Let start-up finish (the list completes in slices), then click the brand text,
  # which takes no action, so that Tab starts from the top of the page.
  sleep 1
  xdotool mousemove --sync $((WIN_X + 60)) $((WIN_Y + 34)) click 1
  sleep 0.3
}

settings_quit() {
  close_window
  wait_app_exit 15
}

# Header: profile select, two level fields, then the "Ustawienia" button. In the
# dialog: close button, then the first profile's name, level and bananas, then the
# delete button when there are two profiles or more, else "+ Dodaj profil".
open_settings() { keys Tab Tab Tab Tab Return; sleep 0.5; }
add_profile_first_run() { keys Tab Tab Tab Tab Return; }
delete_first_profile() { keys Tab Tab Tab Tab Return; }

settings_persistence() {
  if ! command -v python3 >/dev/null; then
    check "settings: python3 present to read the stored record (make setup installs it)" false
    return
  fi
  local data=$XDG_DATA_HOME/pl.agrolik.kalkulator first_data
  local two='Farma nr 1,Farma nr 2|0|300/12,100/0'

  # 1. A new user adds a profile; the record holds it at once.
  if ! settings_start; then
    check "settings: the program starts for the persistence check" false
    return
  fi
  open_settings
  add_profile_first_run
  keys Escape
  check "settings: \"+ Dodaj profil\" stores \"Farma nr 2\"" wait_ag2 "$data" "$two"
  screenshot "$HOST_TMP/ustawienia-1.png"
  settings_quit
  check "settings: the record is on disk after closing" wait_ag2 "$data" "$two" 1

  # 2. Restart on the same data folder: the page has both profiles. With two, the
  # dialog offers a delete button where "+ Dodaj profil" stood; pressing it removes
  # "Farma nr 1" and saves, which a page started from the defaults could not do.
  if settings_start; then
    open_settings
    delete_first_profile
    keys Escape
    check "settings: after a restart the page holds \"Farma nr 2\" (deleting the first leaves it)" \
      wait_ag2 "$data" 'Farma nr 2|0|100/0'
    screenshot "$HOST_TMP/ustawienia-2.png"
    settings_quit
  else
    check "settings: the program restarts on the same data folder" false
  fi

  # 3. Another user, a new data folder: defaults, so the same keys add "Farma nr 2" to
  # the one default profile, and the first user's record is untouched.
  first_data=$data
  new_user_folders
  data=$XDG_DATA_HOME/pl.agrolik.kalkulator
  check "settings: a new data folder holds no record before the first change" \
    test "$(ag2_summary "$data")" = none
  if settings_start; then
    open_settings
    add_profile_first_run
    keys Escape
    check "settings: a new data folder starts from the defaults" wait_ag2 "$data" "$two"
    settings_quit
  else
    check "settings: the program starts on a new data folder" false
  fi
  check "settings: the first data folder keeps its own record" wait_ag2 "$first_data" 'Farma nr 2|0|100/0' 1
  [ -n "${HOST_KEEP:-}" ] && echo "     screenshots: $HOST_TMP/ustawienia-1.png $HOST_TMP/ustawienia-2.png"
}

settings_persistence
