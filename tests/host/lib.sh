# Helpers for driving the real Linux program under Xvfb. Source it from a bash
# test script:
#
#   . tests/host/lib.sh
#   host_setup                 # temp dir, XDG folders, Xvfb, cleanup on exit
#   start_app                  # build/agrolik in the background -> APP_PID
#   wait_for_window            # -> WINDOW (the visible "Agrolik 2.0" window)
#   screenshot "$HOST_TMP/a.png"
#   close_window; wait_app_exit   # -> APP_STATUS
#   check "name" command args...  # prints "ok"/"FAIL" and counts
#   summary                    # "N passed, M failed"; non-zero when any failed
#
# Variables: ROOT (repository), BUILD (build folder, default $ROOT/build),
# AGROLIK (the program), HOST_TMP (this run's temporary folder), DISPLAY (Xvfb),
# XDG_DATA_HOME / XDG_CACHE_HOME / XDG_CONFIG_HOME / HOME (inside HOST_TMP, so
# runs never touch the user's own data; keep them to test persistence across
# restarts, or call new_user_folders for a fresh user).

ROOT=${ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
BUILD=${BUILD:-$ROOT/build}
case $BUILD in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
AGROLIK=${AGROLIK:-$BUILD/agrolik}
X11_CLOSE=${X11_CLOSE:-$BUILD/tests/host/x11-close}
SCREEN_W=${SCREEN_W:-1920}
SCREEN_H=${SCREEN_H:-1080}
APP_TITLE=${APP_TITLE:-Agrolik 2.0}

HOST_PASSED=0
HOST_FAILED=0
HOST_PIDS=()
APP_PID=
APP_STATUS=
WINDOW=

check() {  # check NAME COMMAND [ARGS...]: runs the command, counts and prints the result
  local name=$1
  shift
  if "$@"; then
    HOST_PASSED=$((HOST_PASSED + 1))
    printf 'ok   %s\n' "$name"
  else
    HOST_FAILED=$((HOST_FAILED + 1))
    printf 'FAIL %s\n' "$name"
  fi
}

summary() {
  printf '%d passed, %d failed\n' "$HOST_PASSED" "$HOST_FAILED"
  [ "$HOST_FAILED" -eq 0 ]
}

host_cleanup() {
  local p
  for p in "${HOST_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${HOST_PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
  [ -n "${HOST_KEEP:-}" ] || rm -rf "$HOST_TMP"
}

new_user_folders() {  # a fresh, empty set of user folders inside HOST_TMP
  local home
  home=$(mktemp -d "$HOST_TMP/user.XXXX")
  export HOME=$home
  export XDG_DATA_HOME=$home/.local/share
  export XDG_CACHE_HOME=$home/.cache
  export XDG_CONFIG_HOME=$home/.config
  mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"
}

start_xvfb() {  # a private X server on a free display number -> DISPLAY
  local fdfile=$HOST_TMP/xvfb.display i
  # -noreset: by default the server resets whenever its last client leaves, and a
  # program started during that reset (the next start after one has closed, on a busy
  # machine) is refused with "cannot open display".
  Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset 3>"$fdfile" 2>"$HOST_TMP/xvfb.err" &
  HOST_PIDS+=($!)
  for i in $(seq 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  [ -s "$fdfile" ] || { echo "Xvfb did not start: $(cat "$HOST_TMP/xvfb.err")" >&2; return 1; }
  export DISPLAY=:$(head -1 "$fdfile")
  unset WAYLAND_DISPLAY
}

host_setup() {
  HOST_TMP=$(mktemp -d "${TMPDIR:-/tmp}/agrolik-host.XXXXXX")
  trap host_cleanup EXIT
  new_user_folders
  # Titles and window names hold UTF-8 (the alarm bell): xdotool and xprop match them
  # only under a UTF-8 locale, which a bare CI environment may not set.
  case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in *[Uu][Tt][Ff]-8* | *[Uu][Tt][Ff]8*) ;; *) export LC_ALL=C.UTF-8 ;; esac
  # No session bus: WebKit should not reach the user's desktop services.
  unset DBUS_SESSION_BUS_ADDRESS
  export GDK_BACKEND=x11
  start_xvfb
}

start_app() {  # start_app [ARGS...]: the program in the background -> APP_PID
  APP_STATUS=
  WINDOW=
  "$AGROLIK" "$@" >"$HOST_TMP/app.out" 2>"$HOST_TMP/app.err" &
  APP_PID=$!
  HOST_PIDS+=("$APP_PID")
}

wait_for_window() {  # wait_for_window [TITLE] [SECONDS] -> WINDOW
  local title=${1:-$APP_TITLE} seconds=${2:-30} i
  for i in $(seq $((seconds * 10))); do
    WINDOW=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1)
    [ -n "$WINDOW" ] && return 0
    kill -0 "$APP_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

window_geometry() {  # -> WIN_X WIN_Y WIN_W WIN_H (client area, root coordinates)
  local info
  info=$(xwininfo -id "$WINDOW") || return 1
  WIN_X=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  WIN_Y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  WIN_W=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
  WIN_H=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
}

screenshot() {  # screenshot FILE: the whole screen as PNG
  import -window root "$1"
}

pixel() {  # pixel FILE X Y -> "14231C"
  convert "$1" -format '%[hex:p{'"$2,$3"'}]' info:- | cut -c1-6
}

dominant_colour() {  # dominant_colour FILE X Y W H -> "14231C": the commonest colour there
  convert "$1" -crop "$4x$5+$2+$3" +repage -format %c histogram:info:- |
    sort -rn | head -1 | grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#' | tr a-f A-F
}

wait_for_colour() {  # wait_for_colour COLOUR [SECONDS]: until the client area is mostly COLOUR
  local want=$1 seconds=${2:-30} i shot=$HOST_TMP/wait.png
  window_geometry || return 1
  for i in $(seq $((seconds * 2))); do
    screenshot "$shot" && [ "$(dominant_colour "$shot" "$WIN_X" "$WIN_Y" "$WIN_W" "$WIN_H")" = "$want" ] && return 0
    sleep 0.5
  done
  return 1
}

close_window() {  # what a window manager sends for the close button
  "$X11_CLOSE" "$WINDOW"
}

wait_app_exit() {  # wait_app_exit [SECONDS] -> APP_STATUS ("timeout" if still running)
  local seconds=${1:-15} i
  for i in $(seq $((seconds * 10))); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID"
      APP_STATUS=$?
      return 0
    fi
    sleep 0.1
  done
  APP_STATUS=timeout
  return 1
}
