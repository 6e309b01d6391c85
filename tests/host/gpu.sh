# Whether the webview composites on the GPU, forced both ways with AGROLIK_GPU and
# chosen by the program on a machine without a GPU device. Seen from outside: an
# accelerated web process runs WebKit's threaded compositor, one told never to
# accelerate does not. Sourced by tests/host/run after lib.sh and host_setup.

# compositor_threads: the web process's threads named after the compositor (0 or more)
compositor_threads() {
  local web
  web=$(pgrep -P "$APP_PID" -x WebKitWebProces | head -1)
  [ -n "$web" ] || { echo none; return; }
  cat /proc/"$web"/task/*/comm 2>/dev/null | grep -c Compositor
}

# gpu_run VALUE: starts the program with AGROLIK_GPU=VALUE ('' = unset) until its page
# is drawn -> COMPOSITOR (the count above), then closes it.
gpu_run() {
  COMPOSITOR=none
  if [ -n "$1" ]; then AGROLIK_GPU=$1 start_app; else unset AGROLIK_GPU; start_app; fi
  if wait_for_window && wait_for_colour 14231C 30; then COMPOSITOR=$(compositor_threads); fi
  [ -n "$WINDOW" ] && close_window
  wait_app_exit 15
}

gpu_run 1
check "AGROLIK_GPU=1: the page is composited on the GPU (compositor threads: $COMPOSITOR)" \
  bash -c "[ '$COMPOSITOR' != none ] && [ '$COMPOSITOR' -gt 0 ]"
gpu_run 0
check "AGROLIK_GPU=0: no GPU compositing (compositor threads: $COMPOSITOR)" test "$COMPOSITOR" = 0
if ! ls /dev/dri/renderD* /dev/dri/card* /dev/nvidia[0-9]* /dev/dxg >/dev/null 2>&1; then
  gpu_run ''
  check "no GPU device: the program does not composite on the CPU (compositor threads: $COMPOSITOR)" \
    test "$COMPOSITOR" = 0
fi
