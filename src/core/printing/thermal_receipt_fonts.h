#pragma once

// The typefaces of the printer rasters: Roboto for Latin-1 text, Noto Sans Arabic for Arabic and a
// Simplified Chinese Noto face for other text above Latin-1, in weights 500 and 700. They ship in
// assets/fonts beside the program (the program loads that folder at start), so rasters are the same on
// every machine.
#include <QFont>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvo {

class ThermalReceiptFonts {
public:
  ThermalReceiptFonts() = delete;

  static QString latinFamily();   // "Roboto"
  static QString arabicFamily();  // "Noto Sans Arabic"
  static QString cjkFamily();     // "Noto Sans CJK SC"
  static QString monoFamily();    // "Liberation Mono": every character as wide as the next
  // The families the on-paper page (the PNG path) writes in: the shipped Latin sans, then Arabic and CJK.
  static QStringList pageFamilies();
  // The monospaced face, then Arabic and CJK, for text whose columns are padded with blanks.
  static QStringList monoFamilies();

  // Makes sure the Latin and Arabic faces are available: when either family is missing, loads the font
  // files of `assets/fonts` beside the program. Sets the process-wide done flag only when both are there
  // afterwards, so a later call tries again. Never throws.
  static QCoro::Task<void> warmUp();
  static bool isWarm();
  // Loads every font file of a folder; answers how many loaded.
  static int loadFolder(const QString& folder);

  // The face of `font` read from its shipped file (the folder beside the program, or one given to
  // loadFolder; matched by family, weight and style) onto a FreeType face of its own, at the same pixel
  // size. Large glyphs are drawn as outlines, and outlines read from a face that other text also draws
  // from inherit the sub-pixel offset of the glyph drawn last; from a face of their own they are the same
  // every time. Nothing when no shipped file holds the face.
  static std::optional<QRawFont> ownOutlineFace(const QRawFont& font);

  // A font of the given families at a size in pixels (fractional sizes kept), weight and letter spacing,
  // unhinted so that glyph advances do not depend on the size of the target.
  static QFont font(const QStringList& families, double pixelSize, int weight, double letterSpacing = 0);
};

}  // namespace orvo
