#!/usr/bin/env bash
# Memory of the Linux program with its window and on watch after the window is closed:
# the real program under a private Xvfb and session bus (a stand-in notification
# service), an alarm ten minutes ahead in the stored record, the whole process tree's
# PSS (the program and every process under it, /proc/*/smaps_rollup) 10 s after the
# page is drawn, then again 10 s after the window manager's close, when the watcher has
# taken the process's place. The watcher is then ended with SIGTERM.
#
#   bash bench/czuwanie.sh [RUNS]      # BUILD=... for another build folder
cd "$(dirname "$0")/.."
. tests/host/lib.sh
RUNS=${1:-2}
host_setup || exit 1
eval "$(sed -n '/^local_value()/,/^}/p; /^ag2_record()/p' tests/host/ustawienia.sh)"
eval "$(sed -n '/^bus_start()/,/^}/p; /^bus_stop()/,/^}/p' tests/host/jedna_kopia.sh)"
check() { shift; "$@"; }  # only the helpers of the checks are wanted here
eval "$(sed -n '1,/^if \[ -z/p' tests/host/czuwanie.sh | sed '$d')"

printf '%-5s %22s %22s\n' run 'with the window (MB)' 'on watch (MB)'
for run in $(seq "$RUNS"); do
  new_user_folders
  data=$XDG_DATA_HOME/pl.agrolik.kalkulator
  bus_start && notes_start || { echo "no session bus"; exit 1; }
  watch_local_storage "$data" "$(watch_record $(($(date +%s%3N) + 600000)))"
  if ! watch_page_start; then echo "$run: the program did not start"; bus_stop; continue; fi
  sleep 10
  windowed=$(tree_pss "$APP_PID")
  close_window
  sleep 10
  if grep -q agrolik-watch "/proc/$APP_PID/cmdline" 2>/dev/null; then
    watching=$(tree_pss "$APP_PID")
  else
    watching=
  fi
  mb() { awk -v kb="$1" 'BEGIN {printf "%.1f", kb / 1024}'; }
  printf '%-5s %22s %22s\n' "$run" "$(mb "$windowed")" "$([ -n "$watching" ] && mb "$watching" || echo 'not on watch')"
  kill -TERM "$APP_PID" 2>/dev/null
  wait_app_exit 30
  notes_stop
  bus_stop
done
echo "goal on watch: at most 60 MB"
