#!/usr/bin/env bash
# cmake --install into a fresh prefix: the program, its menu entry and icons land
# where a desktop looks for them, and the entry is valid.
set -uo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail=0
check() {
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; fail=1; fi
}
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL cmake --install"; exit 1; }
check "bin/agrolik" test -x "$prefix/bin/agrolik"
check "bin/agrolik-serve" test -x "$prefix/bin/agrolik-serve"
# The watcher that keeps the alarms once the window is closed: found by agrolik from bin/.
check "libexec/agrolik/agrolik-watch" test -x "$prefix/libexec/agrolik/agrolik-watch"
entry=$prefix/share/applications/pl.agrolik.kalkulator.desktop
check "desktop entry installed" test -f "$entry"
check "desktop entry is valid" desktop-file-validate "$entry"
check "entry runs agrolik" grep -qx "Exec=agrolik" "$entry"
check "entry names the icon" grep -qx 'Icon=pl.agrolik.kalkulator' "$entry"
check "entry matches the window class" grep -qx 'StartupWMClass=agrolik' "$entry"
for size in 16 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/pl.agrolik.kalkulator.png
  check "hicolor ${size}x${size} icon" test "$(identify -format '%m %w %h' "$png" 2>/dev/null)" = "PNG $size $size"
done
check "scalable icon" test -f "$prefix/share/icons/hicolor/scalable/apps/pl.agrolik.kalkulator.svg"
exit $fail
