# Own alarm sounds in the real program: a WAV, an Ogg Vorbis and an MP3 file picked in
# the settings dialog are each opened by WebKit's media stack (GStreamer) and kept; a
# text file named .mp3 is refused; the chosen sound is still there after a restart.
# Sourced by tests/host/run after lib.sh, host_setup, ustawienia.sh and katalog.sh;
# uses their helpers.
#
# Keyboard only inside the page: from the dialog's close button, Shift+Tab walks back
# over "Wczytaj katalog…", "+ Dodaj roślinę eventową" and the desktop program's "Czuwaj
# nad alarmami od zalogowania" and "Po zamknięciu okna alarmy dzwonią dalej" to "Usuń ten dźwięk" (shown only while an own
# sound that the page holds is chosen) and then to "Dodaj własny dźwięk…". What the page holds is read from outside: the choice in the settings record
# and the sounds in the IndexedDB files (SQLite) under the program's data folder.

# sound_count DATA_DIR: how many own sounds the page's database holds ('' when it has no store for them yet)
sound_count() {
  python3 - "$1" <<'PY'
import os, sqlite3, sys
count = None
for root, _dirs, files in os.walk(sys.argv[1]):
    if 'IndexedDB.sqlite3' not in files:
        continue
    try:
        db = sqlite3.connect('file:' + os.path.join(root, 'IndexedDB.sqlite3') + '?mode=ro', uri=True)
        store = db.execute("SELECT id FROM ObjectStoreInfo WHERE name = 'dzwieki'").fetchone()
        if store is not None:
            count = (count or 0) + db.execute("SELECT COUNT(*) FROM Records WHERE objectStoreID = ?", store).fetchone()[0]
        db.close()
    except sqlite3.Error:
        continue
print('' if count is None else count, end='')
PY
}

# sound_choice DATA_DIR: the stored choice of the alarm sound
sound_choice() {
  ag2_record "$1" | python3 -c 'import json, sys; t = sys.stdin.read(); print(json.loads(t).get("dzwiek", "") if t else "", end="")'
}

# wait_sound DATA_DIR COUNT CHOICE_PATTERN [SECONDS]: until the database holds COUNT
# sounds and the stored choice matches the extended regular expression
wait_sound() {
  local i
  for i in $(seq $((${4:-30} * 4))); do
    [ "$(sound_count "$1")" = "$2" ] && grep -qE -- "$3" <<<"$(sound_choice "$1")" && return 0
    sleep 0.25
  done
  echo "     stored: $(sound_count "$1") sounds, choice '$(sound_choice "$1")'"
  return 1
}

make_sounds() {  # make_sounds DIR: sygnal.wav, dzwonek.ogg, krowa-wlasna.mp3, notatka.mp3
  python3 - "$1/sygnal.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], 'wb') as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b''.join(struct.pack('<h', int(8000 * math.sin(2 * math.pi * 880 * i / 8000))) for i in range(4000)))
PY
  gst-launch-1.0 -q audiotestsrc num-buffers=15 samplesperbuffer=4410 freq=660 ! audio/x-raw,rate=44100,channels=1 ! \
    audioconvert ! vorbisenc ! oggmux ! filesink location="$1/dzwonek.ogg"
  cp "$ROOT/assets/dzwieki/krowa.mp3" "$1/krowa-wlasna.mp3"
  echo 'To nie jest dźwięk, tylko notatka.' >"$1/notatka.mp3"
}

# add_sound FILE BACK: reopens the dialog, goes BACK controls back from the close button
# to "Dodaj własny dźwięk…" and picks FILE in the file chooser
add_sound() {
  keys Escape Return
  sleep 0.5
  local k
  for k in $(seq "$2"); do keys shift+Tab; done
  keys Return
  wait_chooser || { echo "     no file chooser"; return 1; }
  pick_file "$1"
}

own_sounds_persistence() {
  local data sounds
  new_user_folders
  data=$XDG_DATA_HOME/pl.agrolik.kalkulator
  sounds=$HOST_TMP/dzwieki
  mkdir -p "$sounds"
  make_sounds "$sounds" || { check "sounds: the test files are made (gst-launch-1.0)" false; return; }

  if ! settings_start; then
    check "sounds: the program starts for the own-sound check" false
    return
  fi
  open_settings
  # With a built-in sound chosen "Usuń ten dźwięk" is away: five back; afterwards six.
  check "sounds: a WAV file is taken and chosen" add_sound "$sounds/sygnal.wav" 5
  check "sounds: ... kept in the database and chosen in the record" wait_sound "$data" 1 '^wlasny:[^/]+/sygnal\.wav$'
  check "sounds: an Ogg Vorbis file is taken and chosen" add_sound "$sounds/dzwonek.ogg" 6
  check "sounds: ... kept in the database and chosen in the record" wait_sound "$data" 2 '^wlasny:[^/]+/dzwonek\.ogg$'
  check "sounds: an MP3 file is taken and chosen" add_sound "$sounds/krowa-wlasna.mp3" 6
  check "sounds: ... kept in the database and chosen in the record" wait_sound "$data" 3 '^wlasny:[^/]+/krowa-wlasna\.mp3$'
  check "sounds: a text file named .mp3 goes through the file chooser" add_sound "$sounds/notatka.mp3" 6
  sleep 3
  screenshot "$HOST_TMP/dzwieki-1.png"
  check "sounds: ... and is refused: nothing kept, the choice unchanged" wait_sound "$data" 3 '/krowa-wlasna\.mp3$' 1
  keys Escape
  settings_quit

  # Restart: "Usuń ten dźwięk" is there only when the page found the chosen sound in its
  # database again; pressing it removes that one sound and keeps the choice.
  if settings_start; then
    open_settings
    sleep 1
    screenshot "$HOST_TMP/dzwieki-2.png"
    keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Return
    check "sounds: after a restart the chosen own sound is there (\"Usuń ten dźwięk\" removes it)" \
      wait_sound "$data" 2 '/krowa-wlasna\.mp3$' 15
    screenshot "$HOST_TMP/dzwieki-3.png"
    keys Escape
    settings_quit
  else
    check "sounds: the program restarts on the same data folder" false
  fi
  [ -n "${HOST_KEEP:-}" ] && echo "     screenshots: $HOST_TMP/dzwieki-1.png $HOST_TMP/dzwieki-2.png $HOST_TMP/dzwieki-3.png"
}

if command -v python3 >/dev/null && command -v gst-launch-1.0 >/dev/null; then
  own_sounds_persistence
else
  check "sounds: python3 and gst-launch-1.0 present (make setup installs them)" false
fi
