#!/usr/bin/env bash
# Renders icons/icon.svg into the committed icon files. Run by hand after changing the drawing;
# the build uses the committed files.
#   needs: rsvg-convert (librsvg2-bin), png2icns (icnsutils), python3
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() {  # render SIZE OUT
    rsvg-convert --width "$1" --height "$1" --format png icons/icon.svg --output "$2"
}

for size in 16 24 32 48 64 128 256 512; do
    render "$size" "$work/$size.png"
done

cp "$work/32.png" icons/32x32.png
cp "$work/128.png" icons/128x128.png
cp "$work/256.png" icons/128x128@2x.png
png2icns icons/icon.icns "$work"/{16,32,48,128,256,512}.png >/dev/null
python3 tools/icon_group.py pack icons/icon.ico "$work"/{16,24,32,48,64,256}.png
