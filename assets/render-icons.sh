#!/bin/sh
# Renders assets/vornix.svg into the PNG sizes kept beside it (ImageMagick). Run after
# changing the SVG and commit the PNGs: the build itself needs no SVG renderer.
set -eu
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
    # Drawn at four times the size, then reduced, for smooth edges at every size.
    convert -background none -density $((96 * size / 64 * 4)) vornix.svg -resize "${size}x${size}" \
        -depth 8 -strip -define png:exclude-chunks=date,time "PNG32:icons/vornix-$size.png"
done
