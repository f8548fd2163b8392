#!/usr/bin/env bash
# Rebuilds the receipt typefaces under assets/fonts from Debian's font packages. Run by hand when the
# fonts are to be refreshed; the build and the tests use the files in assets/fonts and need none of this.
#   apt-get install fonts-roboto-unhinted fonts-noto-cjk fonts-liberation2 python3-fonttools
# Roboto ships whole (weights 500 and 700); Liberation Mono (Courier's metrics) in weight 400 draws the
# text summaries for document printers, whose columns are padded with blanks. The Simplified Chinese face is cut down to the kana, the CJK
# punctuation and full-width forms and the 3,755 common hanzi of GB 2312 level 1, in weights 400 and 700:
# the whole collection is 20 MB per weight.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
out="$here/assets/fonts"
roboto=/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF
cp "$roboto/Roboto-Medium.ttf" "$roboto/Roboto-Bold.ttf" "$out/"
{ cat /usr/share/doc/fonts-roboto-unhinted/copyright; echo; cat /usr/share/common-licenses/Apache-2.0; } > "$out/COPYING.roboto"
cp /usr/share/doc/fonts-noto-cjk/copyright "$out/COPYING.noto-cjk"
cp /usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf "$out/"
cp /usr/share/doc/fonts-liberation2/copyright "$out/COPYING.liberation"

/usr/bin/python3 - "$out" <<'PY'
import sys
from fontTools import subset
from fontTools.ttLib import TTCollection

out = sys.argv[1]
chars = set()
for lo, hi in ((0x20, 0x7E), (0x3000, 0x303F), (0x3040, 0x30FF), (0xFF00, 0xFFEF)):
    chars.update(range(lo, hi + 1))
for b1 in range(0xB0, 0xD8):
    for b2 in range(0xA1, 0xFF):
        try:
            chars.add(ord(bytes((b1, b2)).decode("gb2312")))
        except UnicodeDecodeError:
            pass
for weight in ("Regular", "Bold"):
    font = TTCollection(f"/usr/share/fonts/opentype/noto/NotoSansCJK-{weight}.ttc").fonts[2]  # SC
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.layout_features = ["*"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(chars))
    subsetter.subset(font)
    font.save(f"{out}/NotoSansCJKsc-{weight}-Subset.otf")
PY
