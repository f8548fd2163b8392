/*
 * Turns text, images, barcodes and QR data into ESC/POS bytes that the caller joins and sends in
 * the order they were made. The order matters because the calls of one generator share a
 * remembered style: a command is left out when the printer should already be in that state. A job
 * therefore starts with reset, which brings the printer and the memory to the same defaults. Input
 * a command cannot carry is refused with EscPosEncodingError before any style is touched. Pictures
 * are reduced to dots by one rule, grey over white below 128, in both rasterImage and
 * markDarkRows.
 */
#include "core/printing/esc_pos_generator.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/printing/thermal_print_text.h"

namespace orvo {

namespace {

// ESC a takes the ASCII digits "0" to "2" as well as the values 0 to 2; these are the digits.
char alignByte(PosAlign align) {
  switch (align) {
    case PosAlign::left: return 48;
    case PosAlign::center: return 49;
    case PosAlign::right: return 50;
  }
  return 48;
}

// True for an empty text, so callers that need data check the length themselves.
bool allOf(const QString& text, const char* alphabet) {
  const QString allowed = QString::fromLatin1(alphabet);
  return std::all_of(text.begin(), text.end(), [&allowed](QChar c) { return allowed.contains(c); });
}

// Compares with "0" to "9" rather than asking for any Unicode digit, since other scripts' digits
// have no Latin-1 byte. True for an empty text.
bool allDigits(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Grey of a pixel laid over white paper.
int greyOverWhite(QRgb pixel) {
  const int alpha = qAlpha(pixel);
  // Example: black at alpha 128 gives 255 x 127 / 255 = 127 and prints, while at alpha 127 it
  // gives 128 and stays white.
  const double grey = 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
  return static_cast<int>((grey * alpha + 255.0 * (255 - alpha)) / 255.0 + 0.5);
}

// Marks the pixels of a row whose grey over white, rounded, is below 128. In integers: with the weighted
// grey in thousandths G (299 red + 587 green + 114 blue) and the alpha a, when
// 2 (G a + 255000 (255 - a)) + 255000 < 128 x 510000. Says whether a pixel lay exactly on that line, a tie
// its caller settles with the rounding above. Written without branches so that the compiler does a row
// several pixels at a time.
bool darkOverWhite(const quint32* __restrict line, uchar* __restrict dark, int width) {
  // The largest left side is 2 x 255000 x 255 + 255000 = 130,305,000, so 32 bits hold every step.
  // An opaque grey of 127 gives 65,025,000, below the limit of 65,280,000; a grey of 128 gives
  // 65,535,000, above it.
  constexpr quint32 kLimit = 128u * 510000u;
  quint32 tie = 0;
  for (int x = 0; x < width; ++x) {
    const quint32 p = line[x];
    const quint32 alpha = p >> 24;
    const quint32 grey = 299u * ((p >> 16) & 0xffu) + 587u * ((p >> 8) & 0xffu) + 114u * (p & 0xffu);
    const quint32 twice = 2u * (grey * alpha + 255000u * (255u - alpha)) + 255000u;
    // Ties are gathered over the whole row instead of leaving the loop early, which keeps it free
    // of branches.
    tie |= twice == kLimit;
    dark[x] = twice < kLimit ? 1 : 0;
  }
  return tie != 0;
}

// Sets the bits of `row` (cleared by the caller) for the pixels of `line` that print black.
void markDark(const QRgb* line, uchar* dark, int width, uchar* row) {
  // The tie flag does not say which pixel lay on the line, so the whole row is worked out again in
  // floating point, whose rounding may fall on either side there.
  if (darkOverWhite(line, dark, width)) {
    for (int x = 0; x < width; ++x) dark[static_cast<size_t>(x)] = greyOverWhite(line[x]) < 128 ? 1 : 0;
  }
  for (int x = 0; x < width; ++x) {
    // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
    if (dark[static_cast<size_t>(x)]) row[x >> 3] = static_cast<uchar>(row[x >> 3] | (0x80 >> (x & 7)));
  }
}

}  // namespace

// The only way to obtain a barcode, as the constructor is private; barcode() relies on these
// checks and makes none of its own.
EscPosBarcode EscPosBarcode::make(EscPosBarcodeType type, const QString& data) {
  bool ok = false;
  switch (type) {
    case EscPosBarcodeType::ean13: ok = allDigits(data) && (data.size() == 12 || data.size() == 13); break;
    case EscPosBarcodeType::ean8: ok = allDigits(data) && (data.size() == 7 || data.size() == 8); break;
    // ITF encodes digits in pairs, so an odd count cannot be represented.
    case EscPosBarcodeType::itf: ok = allDigits(data) && data.size() >= 2 && data.size() % 2 == 0; break;
    case EscPosBarcodeType::codabar: ok = data.size() >= 2 && allOf(data, "0123456789ABCDabcd$+-./:"); break;
    case EscPosBarcodeType::code39:
      ok = !data.isEmpty() && allOf(data, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./");
      break;
    case EscPosBarcodeType::code128:
      // The command counts the data in one byte: longer data would run on as printer commands.
      ok = data.size() >= 2 && data.size() <= 255 && data.at(0) == QLatin1Char('{') &&
           (data.at(1) == QLatin1Char('A') || data.at(1) == QLatin1Char('B') || data.at(1) == QLatin1Char('C')) &&
           std::all_of(data.begin(), data.end(), [](QChar c) { return c.unicode() < 128; });
      break;
  }
  if (!ok) throw EscPosEncodingError("The barcode data does not fit its symbology.");
  // Every accepted alphabet lies within ASCII, so the conversion loses nothing.
  return EscPosBarcode(type, data.toLatin1());
}

EscPosGenerator::EscPosGenerator(int paperWidthMm) : wide_(paperWidthMm > 58) {}

QByteArray EscPosGenerator::reset() {
  style_ = {};
  return QByteArray("\x1b\x40", 2);
}

QByteArray EscPosGenerator::feed(int lines) {
  // The count travels in one byte: 256 would arrive as 0.
  if (lines < 0 || lines > 255) return {};
  QByteArray out("\x1b\x64", 2);
  out.append(static_cast<char>(lines));
  return out;
}

QByteArray EscPosGenerator::encodeLatin1(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (const QChar c : text) {
    char16_t u = c.unicode();
    // U+2019 and U+2022 lie above 255 and would otherwise throw; the acute accent, the closing
    // guillemet and the no-break space are Latin-1 but are replaced by ASCII all the same.
    if (u == 0x2019 || u == 0x00B4) {
      u = '\'';
    } else if (u == 0x00BB) {
      u = '"';
    } else if (u == 0x00A0) {
      u = ' ';
    } else if (u == 0x2022) {
      u = '.';
    }
    // A character outside the basic plane arrives as two surrogates, both above 255, and is
    // refused here too.
    if (u > 255) throw EscPosEncodingError("Printer text carries Latin-1 characters only.");
    out.append(static_cast<char>(u));
  }
  return out;
}

// The memory changes as soon as the bytes are made, so a caller must send what it gets back, or
// later calls will leave out an alignment the printer never received.
QByteArray EscPosGenerator::alignTo(PosAlign align) {
  if (style_.align == align) return {};
  style_.align = align;
  QByteArray out("\x1b\x61", 2);
  out.append(alignByte(align));
  return out;
}

// The text is encoded before the style is compared, so a throw leaves style_ in step with the
// printer.
QByteArray EscPosGenerator::text(const QString& text, const EscPosTextStyle& style) {
  // One printed line of text: a control character in it would be a command to the printer.
  const QByteArray body = encodeLatin1(ThermalPrintText::withoutControls(text));
  // ESC $ 0 0 puts the print position at the start of the line. The length is given because the
  // literal holds zero bytes, at which a C string would end.
  QByteArray out("\x1b\x24\x00\x00", 4);
  out += alignTo(style.align);
  if (style_.bold != style.bold) {
    style_.bold = style.bold;
    out += QByteArray("\x1b\x45", 2);
    out.append(style.bold ? '\x01' : '\x00');
  }
  // The clamped values are the ones remembered, so asking for 9 after 8 sends nothing.
  const int width = std::clamp(style.width, 1, 8);
  const int height = std::clamp(style.height, 1, 8);
  if (style_.width != width || style_.height != height) {
    style_.width = width;
    style_.height = height;
    out += QByteArray("\x1d\x21", 2);
    // Width goes in the high half of the byte and height in the low half, each less one: width 2
    // and height 3 give 2 + 16 = 18.
    out.append(static_cast<char>((height - 1) + 16 * (width - 1)));
  }
  // FS . leaves Kanji mode, in which bytes above 127 could be read as halves of two-byte
  // characters.
  out += QByteArray("\x1c\x2e", 2);
  out += body;
  out.append('\n');
  return out;
}

// The default style also undoes an earlier enlargement; at double width 48 dashes would need 96
// columns.
QByteArray EscPosGenerator::horizontalRule() { return text(QString(wide_ ? 48 : 32, QLatin1Char('-'))); }

QList<QRgb> EscPosGenerator::rasterColours() { return {qRgb(255, 255, 255), qRgb(0, 0, 0)}; }

QByteArray EscPosGenerator::rasterImage(const QImage& image, PosAlign align) {
  QByteArray out = alignTo(align);
  out += QByteArray("\x1c\x2e", 2);
  // The alignment bytes are returned even for a null image, because style_ already counts them as
  // sent.
  if (image.isNull()) return out;
  // GS v 0 carries at most 65,535 rows: a taller image goes as several bands one below the other.
  constexpr int kMaxBandRows = 65535;
  // An image of 70,000 rows becomes bands of 65,535 and 4,465.
  for (int top = 0; top < image.height(); top += kMaxBandRows) {
    out += rasterBand(image, top, std::min(kMaxBandRows, image.height() - top));
  }
  return out;
}

QByteArray EscPosGenerator::rasterBand(const QImage& image, int top, int height) {
  const int width = image.width();
  // Rounded up to whole bytes: 12 dots take 2 bytes.
  const int rowBytes = (width + 7) / 8;
  QByteArray out("\x1d\x76\x30\x00", 4);
  // Both sizes go low byte first: a height of 300 is sent as 0x2C 0x01.
  out.append(static_cast<char>(rowBytes & 0xFF));
  out.append(static_cast<char>((rowBytes >> 8) & 0xFF));
  out.append(static_cast<char>(height & 0xFF));
  out.append(static_cast<char>((height >> 8) & 0xFF));
  const qsizetype start = out.size();
  out.resize(start + static_cast<qsizetype>(rowBytes) * height);
  char* data = out.data() + start;
  // The dots start white because the grey and colour branches below only ever set bits.
  std::fill(data, data + static_cast<qsizetype>(rowBytes) * height, 0);
  // The colour table has to match too: with its two entries swapped, copied bits would print as a
  // negative.
  if (image.format() == QImage::Format_Mono && image.colorTable() == rasterColours()) {
    // Already the printer's rows; the bits past the last dot are cleared.
    const uchar tail = static_cast<uchar>(width % 8 == 0 ? 0xff : 0xff << (8 - width % 8));
    for (int y = 0; y < height; ++y) {
      char* row = data + static_cast<qsizetype>(y) * rowBytes;
      // Copied row by row because QImage pads its rows to 4 bytes, while the printer expects them
      // packed.
      std::memcpy(row, image.constScanLine(top + y), static_cast<size_t>(rowBytes));
      // For 12 dots the mask is 0xf0, which keeps the last four dots and clears the padding.
      row[rowBytes - 1] = static_cast<char>(static_cast<uchar>(row[rowBytes - 1]) & tail);
    }
  } else if (image.format() == QImage::Format_Grayscale8) {
    for (int y = 0; y < height; ++y) {
      const uchar* line = image.constScanLine(top + y);
      char* row = data + static_cast<qsizetype>(y) * rowBytes;
      for (int x = 0; x < width; ++x) {
        if (line[x] < 128) row[x >> 3] = static_cast<char>(row[x >> 3] | (0x80 >> (x & 7)));
      }
    }
  } else {
    // An opaque page is read as it is (its alpha is full); anything else as ARGB32.
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    const QImage argb = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
    // One buffer serves all rows, as markDark overwrites each entry before reading it.
    std::vector<uchar> dark(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
      markDark(reinterpret_cast<const QRgb*>(argb.constScanLine(top + y)), dark.data(), width,
               reinterpret_cast<uchar*>(data + static_cast<qsizetype>(y) * rowBytes));
    }
  }
  return out;
}

// Rows beyond the bottom of `mono` are skipped, but `rows` itself must not exceed the height of
// `page`. Only the width common to both images is drawn.
void EscPosGenerator::markDarkRows(const QImage& page, int rows, QImage& mono, int top) {
  const int width = std::min(page.width(), mono.width());
  const QImage argb = page.format() == QImage::Format_RGB32 || page.format() == QImage::Format_ARGB32
                          ? page
                          : page.convertToFormat(QImage::Format_ARGB32);
  std::vector<uchar> dark(static_cast<size_t>(width));
  const int bytes = (width + 7) / 8;
  for (int y = 0; y < rows && top + y < mono.height(); ++y) {
    uchar* row = mono.scanLine(top + y);
    // markDark only sets bits, so whatever the row held before is cleared first.
    std::fill(row, row + bytes, uchar(0));
    markDark(reinterpret_cast<const QRgb*>(argb.constScanLine(y)), dark.data(), width, row);
  }
}

QByteArray EscPosGenerator::barcode(const EscPosBarcode& barcode, PosAlign align, int height, int moduleWidth) {
  QByteArray out = alignTo(align);
  out += QByteArray("\x1c\x2e", 2);
  out += QByteArray("\x1d\x48\x00", 3);
  // A negative module width, like a height outside 1..255 below, sends no command and leaves the
  // printer's own setting in force.
  if (moduleWidth >= 0) {
    out += QByteArray("\x1d\x77", 2);
    out.append(static_cast<char>(moduleWidth & 0xFF));
  }
  if (height >= 1 && height <= 255) {
    out += QByteArray("\x1d\x68", 2);
    out.append(static_cast<char>(height));
  }
  out += QByteArray("\x1d\x6b", 2);
  // CODE128 uses the counted form, as its data may hold a zero byte. The other types end with a
  // zero byte, which none of their alphabets contains.
  switch (barcode.type()) {
    case EscPosBarcodeType::code128:
      out.append(static_cast<char>(73));
      out.append(static_cast<char>(barcode.data().size() & 0xFF));
      out += barcode.data();
      return out;
    case EscPosBarcodeType::code39: out.append(static_cast<char>(4)); break;
    case EscPosBarcodeType::ean13: out.append(static_cast<char>(2)); break;
    case EscPosBarcodeType::ean8: out.append(static_cast<char>(3)); break;
    case EscPosBarcodeType::itf: out.append(static_cast<char>(5)); break;
    case EscPosBarcodeType::codabar: out.append(static_cast<char>(6)); break;
  }
  out += barcode.data();
  out.append('\0');
  return out;
}

QByteArray EscPosGenerator::qrCode(const QString& data, PosAlign align, int moduleSize) {
  const QByteArray payload = encodeLatin1(data);
  // The store command counts the data in two bytes: longer data would run on as printer commands.
  if (payload.size() > 65535 - 3) throw EscPosEncodingError("The QR data is too long for the printer.");
  QByteArray out = alignTo(align);
  out += QByteArray("\x1c\x2e", 2);
  out += QByteArray("\x1d\x28\x6b\x03\x00\x31\x43", 7);
  out.append(static_cast<char>(moduleSize & 0xFF));
  out += QByteArray("\x1d\x28\x6b\x03\x00\x31\x45\x30", 8);
  // The count includes the three bytes 0x31 0x50 0x30 that precede the data: 1,000 bytes are
  // announced as 1,003, sent as 0xEB 0x03.
  const int stored = static_cast<int>(payload.size()) + 3;
  out += QByteArray("\x1d\x28\x6b", 3);
  out.append(static_cast<char>(stored & 0xFF));
  out.append(static_cast<char>((stored >> 8) & 0xFF));
  out += QByteArray("\x31\x50\x30", 3);
  out += payload;
  out += QByteArray("\x1d\x28\x6b\x03\x00\x31\x52\x30", 8);
  out += QByteArray("\x1d\x28\x6b\x03\x00\x31\x51\x30", 8);
  return out;
}

}  // namespace orvo
