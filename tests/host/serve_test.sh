#!/usr/bin/env bash
# agrolik-serve over real HTTP: the compiled-in page, and a page folder given
# with --www (with a sound in it, whatever the real page build has today).
set -euo pipefail
serve=$1
tmp=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$tmp"; }
trap cleanup EXIT
fail=0
check() {  # name, condition...
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; fail=1; fi
}

url=
start() {  # out-file, args... ; sets url to the printed base URL
  "$serve" --port 0 "${@:2}" >"$1" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$1" ] && break; sleep 0.05; done
  url=$(head -1 "$1")
}

mkdir -p "$tmp/www/dzwieki"
printf '<!DOCTYPE html><title>test</title>zażółć' >"$tmp/www/index.html"
{ printf 'ID3\x04\x00\x00\x00\x00\x00\x00'; head -c 5000 /dev/urandom; } >"$tmp/www/dzwieki/kogut.mp3"

start "$tmp/a.out" --www "$tmp/www"
check "prints http://127.0.0.1:N/" grep -qE '^http://127\.0\.0\.1:[0-9]+/$' <<<"$url"
origin=${url%/}

curl -s -D "$tmp/h1" -o "$tmp/b1" "$url"
check "/ is the page" cmp -s "$tmp/b1" "$tmp/www/index.html"
check "/ is text/html" grep -qi '^content-type: text/html' "$tmp/h1"
check "/ allows the origin" grep -qi "^access-control-allow-origin: $origin" "$tmp/h1"

curl -s -D "$tmp/h2" -o "$tmp/b2" -H 'Range: bytes=0-9' -H 'Accept-Encoding: br, gzip' "${url}dzwieki/kogut.mp3"
check "sound byte for byte (Range ignored)" cmp -s "$tmp/b2" "$tmp/www/dzwieki/kogut.mp3"
check "sound is audio/mpeg with 200" grep -qi '^content-type: audio/mpeg' "$tmp/h2"
check "sound status 200" grep -q '^HTTP/1.1 200' "$tmp/h2"

curl -s -D "$tmp/h3" -o "$tmp/b3" -H 'Accept-Encoding: br, gzip' "${url}nie/ma/takiego?x=1"
check "unknown path is the page" cmp -s "$tmp/b3" "$tmp/www/index.html"
check "no content encoding added" bash -c "! grep -qi '^content-encoding' '$tmp/h3'"

port=${origin##*:}
if command -v ss >/dev/null; then
  check "listens on 127.0.0.1 only" bash -c "ss -ltnH 'sport = :$port' | awk '{print \$4}' | grep -qx '127.0.0.1:$port' && [ \$(ss -ltnH 'sport = :$port' | wc -l) = 1 ]"
fi

start "$tmp/b.out"
curl -s -D "$tmp/h4" -o "$tmp/b4" "$url"
check "compiled-in page served" grep -q '^HTTP/1.1 200' "$tmp/h4"
check "compiled-in page is text/html" grep -qi '^content-type: text/html' "$tmp/h4"

check "missing --www folder fails" bash -c "! '$serve' --port 0 --www '$tmp/none' >/dev/null 2>&1"
exit $fail
