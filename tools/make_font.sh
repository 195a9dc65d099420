#!/usr/bin/env bash
# Makes assets/fonts/DejaVuSans-Bold.ttf: Debian's DejaVu Sans Bold (fonts-dejavu-core) cut down to
# the letters the game's languages use (Latin, Latin-1, Latin Extended-A, general punctuation), so
# the browser build, which has no system fonts, carries a small one. Needs fonttools (pyftsubset).
set -euo pipefail
cd "$(dirname "$0")/.."
source=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
pyftsubset "$source" --output-file=assets/fonts/DejaVuSans-Bold.ttf \
    --unicodes="U+0020-007E,U+00A0-00FF,U+0100-017F,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+FFFD" \
    --layout-features='kern,liga' --desubroutinize
cp /usr/share/doc/fonts-dejavu-core/copyright assets/fonts/DejaVuSans-LICENSE.txt
