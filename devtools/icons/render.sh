#!/usr/bin/env bash
# Renders the application icon (resources/desktop/icons/org.quorvane.Quorvane.svg)
# into the PNG sizes of the hicolor theme, next to it. Run after changing the
# SVG and commit the PNGs; needs rsvg-convert (Debian librsvg2-bin).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
icons="$root/resources/desktop/icons"
svg="$icons/org.quorvane.Quorvane.svg"
for side in 16 22 24 32 48 64 128 256; do
  mkdir -p "$icons/hicolor/${side}x${side}/apps"
  rsvg-convert -w "$side" -h "$side" "$svg" -o "$icons/hicolor/${side}x${side}/apps/org.quorvane.Quorvane.png"
done
