#!/usr/bin/env bash
# agrolik-embed as the build runs it: a second run with nothing changed rewrites
# nothing (so nothing relinks); a changed page changes the assembly source too,
# since its .incbin line alone would not make the build reassemble it.
set -uo pipefail
embed=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
check() {
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; fail=1; fi
}
stamp() { stat -c %Y.%y "$tmp/out/embedded_files.S" "$tmp/out/embedded_table.cpp" "$tmp/out/streams/index.html.br"; }

mkdir -p "$tmp/www/dzwieki"
printf '<!DOCTYPE html><p>pierwsza</p>' >"$tmp/www/index.html"
printf 'ID3\x04\x00\x00\x00\x00\x00\x00kogut' >"$tmp/www/dzwieki/kogut.mp3"
head -c 1024 /dev/zero >"$tmp/icon.rgba"

"$embed" --www "$tmp/www" --out "$tmp/out" --window-icon "$tmp/icon.rgba" 2>/dev/null
check "first run writes the table" test -s "$tmp/out/embedded_table.cpp"
check "the sounds come before the page" \
  bash -c "grep -n '\"/' '$tmp/out/embedded_table.cpp' | head -1 | grep -q kogut"
check "the window icon is in the table" grep -q kWindowIcon "$tmp/out/embedded_table.cpp"
before=$(stamp)
sleep 1.1
"$embed" --www "$tmp/www" --out "$tmp/out" --window-icon "$tmp/icon.rgba" 2>"$tmp/second.err"
check "unchanged page: nothing rewritten" test "$(stamp)" = "$before"
check "unchanged page: nothing compressed again" test ! -s "$tmp/second.err"

cp "$tmp/out/embedded_files.S" "$tmp/old.S"
printf '<!DOCTYPE html><p>druga</p>' >"$tmp/www/index.html"
"$embed" --www "$tmp/www" --out "$tmp/out" --window-icon "$tmp/icon.rgba" 2>"$tmp/third.err"
check "changed page: compressed again" grep -q '/index.html' "$tmp/third.err"
check "changed page: the sound is reused" bash -c "! grep -q kogut '$tmp/third.err'"
check "changed page: the assembly source changes with it" bash -c "! cmp -s '$tmp/old.S' '$tmp/out/embedded_files.S'"

# The cache is only as good as its streams: one damaged behind its key's back is
# made again, and the table states the size each stream must decode to.
check "the table states each decoded size" \
  grep -qF "\"/index.html\", {agrolik_embedded_1, $(stat -c %s "$tmp/out/streams/index.html.br")u}, $(stat -c %s "$tmp/www/index.html")u}" \
  "$tmp/out/embedded_table.cpp"
good=$(mktemp -p "$tmp")
cp "$tmp/out/streams/index.html.br" "$good"
for damage in cut flip empty gone-key; do
  case $damage in
    cut) truncate -s -3 "$tmp/out/streams/index.html.br" ;;
    flip) printf '\xff' | dd of="$tmp/out/streams/index.html.br" bs=1 seek=5 conv=notrunc status=none ;;
    empty) : >"$tmp/out/streams/index.html.br" ;;
    gone-key) rm "$tmp/out/streams/index.html.br.key" ;;
  esac
  "$embed" --www "$tmp/www" --out "$tmp/out" --window-icon "$tmp/icon.rgba" 2>"$tmp/damaged.err"
  check "damaged cache ($damage): the page is compressed again" grep -q '/index.html' "$tmp/damaged.err"
  check "damaged cache ($damage): the stream is whole again" cmp -s "$good" "$tmp/out/streams/index.html.br"
  check "damaged cache ($damage): the sound is reused" bash -c "! grep -q kogut '$tmp/damaged.err'"
done
if command -v brotli >/dev/null; then
  check "the cached stream decodes to the page" \
    bash -c "brotli -d -c '$tmp/out/streams/index.html.br' | cmp -s - '$tmp/www/index.html'"
fi

check "a wrong-sized icon is refused" \
  bash -c "! '$embed' --www '$tmp/www' --out '$tmp/out2' --window-icon '$tmp/www/index.html' 2>/dev/null"
check "a folder without index.html is refused" \
  bash -c "! '$embed' --www '$tmp/www/dzwieki' --out '$tmp/out3' 2>/dev/null"
exit $fail
