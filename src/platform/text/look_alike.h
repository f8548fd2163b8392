#pragma once

// Whether a text people type may be taken for a given word: role names are checked against the reserved ones
// ("Owner", "Admin", ...) through this, by the program and by the local back end alike, so that a name that
// only looks like one ("0wner", Lisu "ꓳwner", "SUPER ADM1N", "Owner" followed by a blank braille cell) counts
// as that name.
//
// Both texts are first brought to what a reader sees (visibleText), then to their skeleton as Unicode
// Technical Standard #39 defines it (ICU's spoof checker, over the confusables data it ships): characters that
// are drawn alike get the same skeleton. Skeletons keep case, and a few letters are confusable in one case
// only (capital I with small l and the digit 1, small m with "rn"), so the two are compared as written, both
// upper-cased and both lower-cased, each time case-folded after the skeleton (and the folded skeleton taken
// and folded once more): equal under any of the three, they read alike.
#include <QString>

namespace orvo {

// The text as a reader sees it, for comparing only: the compatibility form (NFKC: full-width and styled
// letters become plain ones); characters that draw nothing dropped (control, format and default-ignorable
// characters, the object replacement character, marks over letters, and line and paragraph breaks, as a name shows on one line); every run of blanks (any white space and the blank braille pattern) one
// space, none at either end; Latin letters drawn as symbols, small capitals or with a stroke read as those
// letters, as their Unicode names say ("NEGATIVE SQUARED LATIN CAPITAL LETTER O", "LATIN LETTER SMALL CAPITAL
// N", "LATIN CAPITAL LETTER O WITH STROKE"), and so do the regional indicator letters; Coptic letters read as
// the Greek capitals they come from, the Cherokee letter NE as N, small omegas as w, the Ukrainian IE as E,
// the monocular, crossed and narrow Cyrillic O and the symbols named as circles as O (none of these is in the
// confusables data). In the comparison two v side by side read as w, and a letter the confusables data
// draws with an overlay (barred O, theta) reads as the letter under it.
QString visibleText(const QString& text);

// The Unicode confusables skeleton of the text (UTS #39); the text itself when the spoof checker is not
// available.
QString confusableSkeleton(const QString& text);

// The whole text reads as `word`, in any case. A text that shows nothing reads as no word.
bool readsAs(const QString& text, const QString& word);
// Some part of the text reads as `word`, in any case.
bool readsAsContaining(const QString& text, const QString& word);

}  // namespace orvo
