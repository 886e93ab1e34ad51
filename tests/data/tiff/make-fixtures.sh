#!/bin/sh
# Writes the TIFF fixtures of this folder with ImageMagick's `convert` (6.9,
# over libtiff 4.5): the same 4 x 3 picture as RGBA, RGB, 16-bit and palette
# files, deflate, LZW and uncompressed, in either byte order, and a file of
# two pages. The files are committed, so the tests need no ImageMagick.
set -e
cd "$(dirname "$0")"
src=$(mktemp --suffix=.txt)
trap 'rm -f "$src"' EXIT
# Opaque corners of four colours, a half-covered yellow and a clear pixel.
cat > "$src" <<'PIXELS'
# ImageMagick pixel enumeration: 4,3,255,srgba
0,0: (255,0,0,255)
1,0: (0,255,0,255)
2,0: (0,0,255,255)
3,0: (255,255,255,255)
0,1: (0,0,0,255)
1,1: (255,255,0,128)
2,1: (0,0,0,0)
3,1: (10,20,30,255)
0,2: (200,100,50,255)
1,2: (50,100,200,255)
2,2: (128,128,128,255)
3,2: (255,0,255,255)
PIXELS
convert "txt:$src" picture.png
convert "txt:$src" -alpha off picture-opaque.png
convert "txt:$src" -compress Zip rgba-deflate.tif
convert "txt:$src" -compress LZW rgba-lzw.tif
convert "txt:$src" -depth 16 -compress Zip rgba16-deflate.tif
convert "txt:$src" -alpha off -compress None rgb-none.tif
convert "txt:$src" -alpha off -define tiff:endian=msb -compress LZW rgb-lzw-msb.tif
convert "txt:$src" -alpha off -type Palette -compress LZW palette-lzw.tif
convert "txt:$src" \( -size 4x3 xc:'#336699' \) -compress Zip two-pages.tif

# Colours under partial alpha that a reader which premultiplies moves, each
# TIFF beside the PNG written from the same picture (the grey TIFFs from the
# grey PNGs): straight RGBA at 8 and 16 bits, grey with alpha, and grey
# alone.
straight=$(mktemp --suffix=.txt)
trap 'rm -f "$src" "$straight"' EXIT
cat > "$straight" <<'PIXELS'
# ImageMagick pixel enumeration: 4,2,255,srgba
0,0: (200,100,50,128)
1,0: (100,100,100,3)
2,0: (68,68,68,64)
3,0: (255,0,0,255)
0,1: (0,0,0,0)
1,1: (10,20,30,255)
2,1: (250,251,252,1)
3,1: (33,66,99,77)
PIXELS
convert "txt:$straight" straight-rgba.png
convert "txt:$straight" -compress Zip straight-rgba.tif
convert "txt:$straight" -depth 16 -compress LZW straight-rgba16.tif
convert "txt:$straight" -colorspace Gray straight-graya.png
convert straight-graya.png -compress Zip straight-graya.tif
convert "txt:$straight" -alpha off -colorspace Gray straight-gray.png
convert straight-gray.png -depth 16 straight-gray16.tif

# Layouts that libtiff's RGBA reader would take, from layouts.png: 23 x 17
# random colours, 356 of them partly covered (94 at alpha 1 to 15), made
# once by a seeded random generator. Planar RGBA at 8 and 16 bits (the 8-bit
# one a second time through libtiff's tiffcp), 16-bit associated alpha, an
# extra sample of unspecified meaning, planar grey with alpha (tiffcp from
# ImageMagick's contiguous file, beside the grey PNG ImageMagick wrote) and
# CMYK with alpha (beside ImageMagick's own reading of it as RGBA: its inks
# do not return every colour exactly).
convert layouts.png -interlace plane -compress Zip layouts-planar.tif
convert layouts.png -depth 16 -interlace plane -compress Zip layouts-planar16.tif
convert layouts.png -depth 16 -define tiff:alpha=associated -compress Zip layouts-associated16.tif
convert layouts.png -define tiff:alpha=unspecified -compress Zip layouts-unspecified.tif
convert layouts.png -compress LZW "$src.tif" && tiffcp -p separate -c lzw "$src.tif" layouts-planar-tiffcp.tif
convert layouts.png -colorspace Gray layouts-graya.png
convert layouts-graya.png -compress None "$src.tif" && tiffcp -p separate -c zip "$src.tif" layouts-graya-planar.tif
convert layouts.png -colorspace CMYK -compress Zip layouts-cmyka.tif
convert layouts-cmyka.tif layouts-cmyka.png
rm -f "$src.tif"

# Extra samples and CMYK under associated alpha (issue of colours moved where
# alpha is low, and of CMYK read opaque). make-extra-fixtures.py writes the
# plain files first; libtiff's tiffcp copies them as a second writer (LZW,
# rows in strips of 5), and ImageMagick writes CMYK with associated alpha
# itself. ImageMagick's reading of each file Pillow does not read is kept
# beside it.
/usr/bin/python3 make-extra-fixtures.py
for f in extra-rgbax8 extra-rgbax8-associated extra-rgbax16 extra-rgbax16-associated; do
    tiffcp -c lzw -r 5 $f.tif $f-tiffcp.tif
done
convert extra-rgbax16.tif -depth 8 extra-rgbax16-magick.png
convert extra-rgbax16-associated.tif -depth 8 extra-rgbax16-associated-magick.png
convert cmyk-associated-plain.tif -depth 8 cmyk-associated-plain-magick.png
convert layouts.png -colorspace CMYK -define tiff:alpha=associated -compress Zip cmyk-associated-magick.tif
convert cmyk-associated-magick.tif -depth 8 cmyk-associated-magick-magick.png

# WebP-coded files, by libtiff's tiffcp (4.5) from ImageMagick's uncompressed
# file of layouts.png: one strip, strips of 5 rows and tiles of 16 x 16,
# each beside Pillow's reading of it (Pillow decodes them through libtiff).
convert layouts.png -compress None "$src.tif"
tiffcp -c webp:p100 "$src.tif" layouts-webp-tiffcp.tif
tiffcp -c webp:p100 -r 5 "$src.tif" layouts-webp-strips-tiffcp.tif
tiffcp -c webp:p100 -t -w 16 -l 16 "$src.tif" layouts-webp-tiles-tiffcp.tif
rm -f "$src.tif"
for f in layouts-webp-tiffcp layouts-webp-strips-tiffcp layouts-webp-tiles-tiffcp; do
    /usr/bin/python3 -c "from PIL import Image; Image.open('$f.tif').convert('RGBA').save('$f-pillow.png')"
done
