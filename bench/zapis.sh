#!/usr/bin/env bash
# What ending the Linux program loses: the real program under a private Xvfb, one
# change made in the page (a profile added in the settings dialog, with the keyboard),
# then the program ended one way or another a given time after the key press; the
# stored record is read from outside once every process has ended. WebKitGTK commits
# local storage on a timer (about half a second after the first change of a batch);
# the program's own way out commits at once, a kill of WebKit's processes does not.
#
#   bash bench/zapis.sh [RUNS]      # BUILD=... for another build folder
cd "$(dirname "$0")/.."
. tests/host/lib.sh
RUNS=${1:-2}
host_setup || exit 1
. <(sed '$d' tests/host/ustawienia.sh)  # its helpers, without running its checks

# one WAY DELAY_MS -> "kept" / "lost" / "no-start"
one() {
  local way=$1 delay=$2 data kids t0 rest
  new_user_folders
  data=$XDG_DATA_HOME/pl.agrolik.kalkulator
  settings_start >/dev/null || { echo no-start; return; }
  open_settings
  keys Tab Tab Tab Tab
  kids=$(pgrep -P "$APP_PID" | tr '\n' ' ')
  xdotool key --clearmodifiers Return  # "+ Dodaj profil"
  t0=$(date +%s%N)
  rest=$((delay * 1000000 - ($(date +%s%N) - t0)))
  [ "$rest" -gt 0 ] && sleep "$(awk "BEGIN {print $rest / 1e9}")"
  case $way in
    SIGTERM) kill -TERM "$APP_PID" ;;
    SIGTERM-all) kill -TERM "$APP_PID" $kids ;;
    SIGKILL-all) kill -KILL "$APP_PID" $kids ;;
  esac
  wait_app_exit 15 >/dev/null
  for p in $kids; do while kill -0 "$p" 2>/dev/null; do sleep 0.05; done; done
  if [ "$(ag2_summary "$data")" = 'Farma nr 1,Farma nr 2|0|300/12,100/0' ]; then echo kept; else echo lost; fi
}

printf '%-12s %9s  %s\n' "ended by" "after ms" "the change after ${RUNS} runs"
for plan in "SIGTERM 50" "SIGTERM-all 50" "SIGTERM-all 300" \
            "SIGKILL-all 50" "SIGKILL-all 300" "SIGKILL-all 400" "SIGKILL-all 450" \
            "SIGKILL-all 550" "SIGKILL-all 600" "SIGKILL-all 800"; do
  set -- $plan
  results=()
  for run in $(seq "$RUNS"); do results+=("$(one "$1" "$2" 2>/dev/null)"); done
  printf '%-12s %9s  %s\n' "$1" "$2" "${results[*]}"
done
echo "(SIGTERM: the program alone; -all: the program and WebKit's processes at once, as a"
echo " session that signals every process, or a power cut; ms counted from the key press)"
