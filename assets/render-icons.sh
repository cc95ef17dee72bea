#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders assets/vornix.svg into the PNG sizes of the desktop's icon theme, and the window
# icon's sizes into raw RGBA pixels for the program's resources. Run after changing the SVG
# and commit the results: the build itself needs no SVG renderer or image decoder.
set -eu
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
    # Drawn at four times the size, then reduced, for smooth edges at every size.
    convert -background none -density $((96 * size / 64 * 4)) vornix.svg -resize "${size}x${size}" \
        -depth 8 -strip -define png:exclude-chunks=date,time "PNG32:icons/vornix-$size.png"
done
# Raw pixels, 8 bits each of red, green, blue, alpha: the window takes them without a PNG
# decoder, whose plugin scan and decoding cost a few milliseconds of every start.
for size in 16 32 48 64; do
    convert "icons/vornix-$size.png" -depth 8 "RGBA:icons/vornix-$size.rgba"
done
