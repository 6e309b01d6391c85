# Files the page saves reach the player through the desktop's save dialog: it opens in
# the download folder with the page's name for the file, and the file is written where
# the player points it. Sourced by tests/host/run after lib.sh: first for its helpers
# (the probe's download meets the dialog too), later downloads_check runs the check of
# the real program; that part uses the helpers of ustawienia.sh and katalog.sh.

save_dialog() {  # -> SAVE_DIALOG: the visible save dialog's window, if one is open
  local w
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    xprop -id "$w" WM_WINDOW_ROLE 2>/dev/null | grep -q '"GtkFileChooserDialog"' && { SAVE_DIALOG=$w; return 0; }
  done
  return 1
}

wait_save_dialog() {  # wait_save_dialog [SECONDS]
  local i
  for i in $(seq $((${1:-30} * 4))); do
    save_dialog && return 0
    sleep 0.25
  done
  return 1
}

# save_as [PATH]: in the open save dialog, the name field replaced by PATH (none:
# the offered name kept) and the dialog accepted; returns once it is gone.
save_as() {
  local i
  xdotool windowfocus --sync "$SAVE_DIALOG" 2>/dev/null
  sleep 0.5
  if [ -n "${1:-}" ]; then
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 40 "$1"
    sleep 0.7
  fi
  xdotool key --clearmodifiers Return
  for i in $(seq 40); do
    save_dialog || return 0
    sleep 0.25
  done
  return 1
}

# The real program: "Dodaj do kalendarza" on a card and "Zapisz kopię danych…" in the
# settings dialog each open the save dialog, and the file lands where the player typed.
# (The probe's download checks the offered name: accepted as offered, the first free one.)
downloads_check() {
  local downloads chosen shot shot2 i
  new_user_folders
  downloads=$HOME/Pobrane
  chosen=$HOST_TMP/wybrane
  mkdir -p "$downloads" "$chosen"
  echo 'XDG_DOWNLOAD_DIR="$HOME/Pobrane"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
  if ! settings_start; then
    check "downloads: the program starts for the save-dialog check" false
    return
  fi
  # The wheat row of the list, then "Dodaj do kalendarza" on its card (places in the
  # 1280 x 860 window).
  xdotool mousemove --sync $((WIN_X + 141)) $((WIN_Y + 556)) click 1
  sleep 1
  xdotool mousemove --sync $((WIN_X + 579)) $((WIN_Y + 821)) click 1
  check "downloads: \"Dodaj do kalendarza\" opens the save dialog" wait_save_dialog 20
  shot=$HOST_TMP/pobrane-kalendarz.png
  screenshot "$shot"
  if [ -n "${SAVE_DIALOG:-}" ]; then
    check "downloads: the calendar file goes where the player typed" save_as "$chosen/moj-zbior.ics"
    for i in $(seq 40); do [ -s "$chosen/moj-zbior.ics" ] && break; sleep 0.25; done
    check "downloads: ... and holds the event" grep -q 'BEGIN:VEVENT' "$chosen/moj-zbior.ics"
    check "downloads: ... and nothing went to the download folder" bash -c "[ -z \"\$(ls -A '$downloads')\" ]"
  fi
  SAVE_DIALOG=
  # "Zapisz kopię danych…": in the settings dialog, Tab from the close button walks over
  # the profile's name, level and bananas and "+ Dodaj profil" to it. A click on the
  # brand text first, so that Tab starts from the top of the page again.
  xdotool mousemove --sync $((WIN_X + 60)) $((WIN_Y + 34)) click 1
  sleep 0.3
  open_settings
  keys Tab Tab Tab Tab Tab Return
  check "downloads: \"Zapisz kopię danych…\" opens the save dialog" wait_save_dialog 20
  shot2=$HOST_TMP/pobrane-kopia.png
  screenshot "$shot2"
  if [ -n "${SAVE_DIALOG:-}" ]; then
    check "downloads: the backup goes where the player typed" save_as "$chosen/moja-kopia.json"
    for i in $(seq 40); do [ -s "$chosen/moja-kopia.json" ] && break; sleep 0.25; done
    check "downloads: ... and is the player's data in the backup format" python3 -c '
import json, sys
k = json.load(open(sys.argv[1], encoding="utf-8"))
sys.exit(0 if k["format"] == "agrolik-kopia" and k["wersja"] == 1 and k["profile"][0]["nazwa"] == "Farma nr 1" else 1)' "$chosen/moja-kopia.json"
    check "downloads: ... and nothing went to the download folder" bash -c "[ -z \"\$(ls -A '$downloads')\" ]"
  fi
  SAVE_DIALOG=
  keys Escape
  settings_quit
  [ -n "${HOST_KEEP:-}" ] && echo "     screenshots: $shot $shot2"
}
