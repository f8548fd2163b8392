#pragma once

// Builds ESC/POS command bytes for one job on 58 mm or 80 mm paper. It remembers the text style it last
// sent (alignment, bold, character size) and sends a style command only when a request differs, as
// thermal printers keep their style between lines.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>

#include "core/printing/print_alignment.h"

namespace orvo {

// A text or barcode the printer command cannot carry (characters above Latin-1, data outside a
// symbology's alphabet).
class EscPosEncodingError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct EscPosTextStyle {
  PosAlign align = PosAlign::left;
  bool bold = false;
  int width = 1;   // character width multiplier 1..8
  int height = 1;  // character height multiplier 1..8

  bool operator==(const EscPosTextStyle&) const = default;
};

enum class EscPosBarcodeType { code39, ean13, ean8, itf, codabar, code128 };

// Barcode data the printer command accepts; make() refuses what the symbology cannot hold.
class EscPosBarcode {
public:
  // EAN-13: 12 or 13 digits; EAN-8: 7 or 8 digits; ITF: an even count of at least 2 digits; Codabar: at
  // least 2 of 0-9 A-D a-d $ + - . / :; CODE39: one or more of 0-9 A-Z space $ % * + - . /; CODE128: a
  // code-set prefix ("{A", "{B" or "{C") and 7-bit characters, 255 at most. Throws EscPosEncodingError
  // otherwise.
  static EscPosBarcode make(EscPosBarcodeType type, const QString& data);

  EscPosBarcodeType type() const { return type_; }
  const QByteArray& data() const { return data_; }

private:
  EscPosBarcode(EscPosBarcodeType type, QByteArray data) : type_(type), data_(std::move(data)) {}
  EscPosBarcodeType type_;
  QByteArray data_;
};

class EscPosGenerator {
public:
  // An 80 mm generator when the paper is wider than 58 mm, else a 58 mm one.
  explicit EscPosGenerator(int paperWidthMm);

  bool isWide() const { return wide_; }
  const EscPosTextStyle& currentStyle() const { return style_; }

  // ESC @; the remembered style returns to left, not bold, 1 x 1.
  QByteArray reset();
  // ESC d n for 0..255; nothing outside.
  QByteArray feed(int lines);
  // ESC $ 0 0, the style changes, FS ., the Latin-1 text, LF. The text is one line: its control
  // characters are left out (a line break or tab prints as a blank). Throws EscPosEncodingError for a
  // character above code point 255 (after the few typographic ones that have a plain form).
  QByteArray text(const QString& text, const EscPosTextStyle& style = {});
  // 32 or 48 "-" in the default style.
  QByteArray horizontalRule();
  // The alignment change, FS ., then GS v 0 with the image as 1-bit rows (a dot is black when its grey,
  // over white, is below 128; rows padded with white to whole bytes).
  // A one-bit image in the raster colours below is already in the printer's rows and is copied as it is.
  QByteArray rasterImage(const QImage& image, PosAlign align);
  // The colour table of a one-bit image whose bits are the printer's raster bits: 0 white, 1 black.
  static QList<QRgb> rasterColours();
  // Sets in `mono` (a one-bit image in the raster colours), from its row `top` on, the dots of the first
  // `rows` rows of `page` as rasterImage prints them: black where a pixel's grey over white is below 128.
  static void markDarkRows(const QImage& page, int rows, QImage& mono, int top);
  // The alignment change, FS ., GS H 0, GS w, GS h, GS k.
  QByteArray barcode(const EscPosBarcode& barcode, PosAlign align, int height, int moduleWidth);
  // The alignment change, FS ., then the QR model commands: size, error level L, store, print. Throws
  // EscPosEncodingError for data the store command cannot count (above 65,532 bytes).
  QByteArray qrCode(const QString& data, PosAlign align, int moduleSize);

  // Raw bytes sent beside the generator changed the printer's style: remember what the printer now has.
  void noteStyle(const EscPosTextStyle& style) { style_ = style; }

  // The Latin-1 bytes of a text after the typographic replacements; throws EscPosEncodingError.
  static QByteArray encodeLatin1(const QString& text);

private:
  QByteArray alignTo(PosAlign align);
  QByteArray rasterBand(const QImage& image, int top, int height);

  bool wide_;
  EscPosTextStyle style_;
};

}  // namespace orvo
