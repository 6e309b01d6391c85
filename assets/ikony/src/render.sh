#!/bin/sh
# Renders every drawing here to ../<id>.png, the longer side 60 px, transparent background.
# Needs rsvg-convert (Debian librsvg2-bin).
set -eu
cd "$(dirname "$0")"
for svg in *.svg; do
  rsvg-convert --width 60 --height 60 --keep-aspect-ratio --background-color none \
    --output "../${svg%.svg}.png" "$svg"
done
