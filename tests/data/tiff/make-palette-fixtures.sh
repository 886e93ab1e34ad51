#!/bin/sh
# Writes the palette fixtures: a 37 x 23 picture of smooth colours cut to 16
# colours, once by Pillow and once by ImageMagick, each as a palette TIFF and
# as a PNG written by the same writer from the same palette image. Pillow
# scales each 8-bit colour value by 256 into the TIFF's 16-bit colour map,
# ImageMagick by 257.
set -e
cd "$(dirname "$0")"
/usr/bin/python3 - <<'PY'
from PIL import Image
w, h = 37, 23
src = Image.new("RGB", (w, h))
src.putdata([((x * 255) // (w - 1), (y * 255) // (h - 1), ((x + y) * 97) % 256) for y in range(h) for x in range(w)])
src.save("palette-source.png")
p = src.convert("P", palette=Image.ADAPTIVE, colors=16)
p.save("palette-pillow.tif")
p.save("palette-pillow.png")
PY
convert palette-source.png -dither None -colors 16 -type Palette palette-magick.miff
convert palette-magick.miff -compress LZW palette-magick.tif
convert palette-magick.miff -define png:color-type=2 palette-magick.png
rm -f palette-magick.miff palette-source.png
