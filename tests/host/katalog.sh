# A catalog package imported in the real program survives a restart. Sourced by
# tests/host/run after lib.sh, host_setup and ustawienia.sh; uses their helpers.
#
# Keyboard only inside the page: in the settings dialog focus starts on the close
# button, so Shift+Tab reaches the dialog's last control. That is "Wczytaj katalog…"
# while the built-in catalog is in use, and "Przywróć wbudowany" only while an
# imported catalog is in use. The GTK file chooser takes a typed path in its location
# field (Ctrl+L). What the page holds is read from outside: the mark beside the
# settings record in local storage and the IndexedDB files under the program's data
# folder.

# wait_local DATA_DIR KEY EXPECTED [SECONDS]: until the value reads EXPECTED ('' = none)
wait_local() {
  local i
  for i in $(seq $((${4:-30} * 4))); do
    [ "$(local_value "$1" "$2")" = "$3" ] && return 0
    sleep 0.25
  done
  echo "     $2 stored: '$(local_value "$1" "$2")'"
  return 1
}

# A small made-up package: two records and one picture (the shipped wheat picture).
make_package() {
  python3 - "$1" "$ROOT/assets/ikony/wheat.png" <<'PY'
import json, sys, zipfile
katalog = {
    "meta": {"klient": 4242, "katalog": "2026.05.01.12.00.00", "zrodlo": "test"},
    "pozycje": [
        {"n": "Importowana A", "t": "uprawy", "f": "glowna", "id": "imp_a", "pd": 2, "plon": 5, "sek": 600, "cena": 1, "lvl": 1, "pole": "1x1"},
        {"n": "Importowana B", "t": "uprawy", "f": "glowna", "id": "imp_b", "pd": 5, "plon": 5, "sek": 1200, "cena": 2, "lvl": 2, "pole": "1x1"},
    ],
}
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("katalog.json", json.dumps(katalog, ensure_ascii=False))
    z.write(sys.argv[2], "ikony/imp_a.png")
PY
}

# The file chooser WebKit opens, known by the role GTK gives its dialog (not just any
# other window: one left over from an earlier start could be taken for it).
chooser_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    xprop -id "$w" WM_WINDOW_ROLE 2>/dev/null | grep -q '"GtkFileChooserDialog"' && { echo "$w"; return 0; }
  done
  return 1
}

wait_chooser() {
  local i
  for i in $(seq 120); do
    CHOOSER=$(chooser_window) && return 0
    sleep 0.25
  done
  return 1
}

# pick_file PATH: types PATH into the chooser's location field and accepts it. The
# field completes names as they are typed, from a listing read in the background; a
# completion that lands between two keystrokes can change the path, so when the
# chooser is still open afterwards the field is emptied and the path typed again.
pick_file() {
  local try i
  for try in 1 2 3; do
    xdotool windowfocus --sync "$CHOOSER" 2>/dev/null
    sleep 0.5
    keys ctrl+l ctrl+a
    xdotool type --delay 40 "$1"
    sleep 0.7
    screenshot "$HOST_TMP/chooser-$try.png"
    keys Return
    for i in $(seq 40); do
      chooser_window >/dev/null || return 0
      sleep 0.25
    done
    echo "     the file chooser was still open after typing the path (try $try)"
  done
  keys Escape
  return 1
}

catalog_import_persistence() {
  local data package idb
  new_user_folders
  data=$XDG_DATA_HOME/pl.agrolik.kalkulator
  package=$HOST_TMP/paczka.zip
  make_package "$package"

  if ! settings_start; then
    check "catalog: the program starts for the import check" false
    return
  fi
  open_settings
  keys shift+Tab Return
  if ! wait_chooser; then
    check "catalog: \"Wczytaj katalog…\" opens the file chooser" false
    settings_quit
    return
  fi
  check "catalog: \"Wczytaj katalog…\" opens the file chooser" true
  check "catalog: the chosen file is accepted by the chooser" pick_file "$package"
  check "catalog: the import is marked in local storage" wait_local "$data" ag2-katalog 1 60
  check "catalog: a copy of its records is kept beside the mark" \
    bash -c "grep -q 'Importowana B' <<<\"\$1\"" _ "$(local_value "$data" ag2-katalog-kopia)"
  idb=$(find "$data" -ipath '*indexeddb*' -type f -size +0 2>/dev/null | wc -l)
  check "catalog: IndexedDB files are kept in the program's data folder ($idb files)" test "$idb" -gt 0
  screenshot "$HOST_TMP/katalog-1.png"
  keys Escape
  settings_quit

  # Restart: the restore button exists only when the page started with the imported
  # catalog in use; pressing it drops the mark, which a page that fell back to the
  # built-in catalog would not do (it would open the file chooser instead). Without an
  # import there is nothing a restart could keep, and the press would prove nothing.
  if [ "$(local_value "$data" ag2-katalog)" != 1 ]; then
    check "catalog: after a restart the imported catalog is in use (nothing was imported)" false
  elif settings_start; then
    screenshot "$HOST_TMP/katalog-2.png"
    open_settings
    keys shift+Tab Return
    check "catalog: after a restart the imported catalog is in use (\"Przywróć wbudowany\" clears the mark)" \
      wait_local "$data" ag2-katalog '' 30
    check "catalog: restoring the built-in catalog removes the copy" wait_local "$data" ag2-katalog-kopia '' 10
    screenshot "$HOST_TMP/katalog-3.png"
    keys Escape
    settings_quit
  else
    check "catalog: the program restarts on the same data folder" false
  fi
  [ -n "${HOST_KEEP:-}" ] && echo "     screenshots: $HOST_TMP/katalog-1.png $HOST_TMP/katalog-2.png $HOST_TMP/katalog-3.png"
}

if command -v python3 >/dev/null; then
  catalog_import_persistence
else
  check "catalog: python3 present to make the package and read the storage" false
fi
