/*
 * Turns a template's barcode block into printer bytes. encodeBlock reads the data, symbology, size
 * and alignment from the block; zint works out the bars, renderToBitmap stretches them over an
 * image, and the bitmap encoder turns that into a raster command. Without an image, nativeEscPos
 * tries the printer's own command on a copy of the generator. A step that cannot go on returns an
 * empty value, which the next one up checks.
 */
#include "core/printing/barcode_esc_pos_raster.h"

#include <zint.h>

#include <cmath>
#include <memory>

#include "core/printing/esc_pos_job_frame.h"

namespace orvo {

namespace {

int zintSymbology(BarcodeSymbology symbology) {
  switch (symbology) {
    case BarcodeSymbology::code39: return BARCODE_CODE39;
    case BarcodeSymbology::ean13:
    // Both EAN kinds share one zint symbology that picks the size from the number of digits, so
    // encodeModules has to check the length before encoding.
    case BarcodeSymbology::ean8: return BARCODE_EANX;
    case BarcodeSymbology::itf: return BARCODE_C25INTER;
    case BarcodeSymbology::codabar: return BARCODE_CODABAR;
    case BarcodeSymbology::code128: return BARCODE_CODE128;
  }
  return BARCODE_CODE128;
}

struct SymbolDeleter {
  // A zint symbol owns further memory, so it must be released by the library's own function and
  // not by a plain delete.
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

}  // namespace

std::optional<std::vector<bool>> BarcodeEscPosRaster::encodeModules(BarcodeSymbology symbology, const QString& data) {
  const QByteArray bytes = data.trimmed().toUtf8();
  if (bytes.isEmpty()) return std::nullopt;
  // EAN lengths decide the symbol: 12 or 13 digits make EAN-13, 7 or 8 make EAN-8.
  if (symbology == BarcodeSymbology::ean13 && bytes.size() != 12 && bytes.size() != 13) return std::nullopt;
  // The length counts UTF-8 bytes, not digits; whether the characters themselves are allowed is
  // left to zint.
  if (symbology == BarcodeSymbology::ean8 && bytes.size() != 7 && bytes.size() != 8) return std::nullopt;
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) return std::nullopt;
  symbol->symbology = zintSymbology(symbology);
  symbol->show_hrt = 0;
  symbol->input_mode = DATA_MODE;
  const int status = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                     static_cast<int>(bytes.size()));
  // Statuses below ZINT_ERROR are success or warnings, and a warning still leaves a usable symbol.
  if (status >= ZINT_ERROR || symbol->width < 1 || symbol->rows < 1) return std::nullopt;
  std::vector<bool> modules(static_cast<size_t>(symbol->width));
  for (int x = 0; x < symbol->width; ++x) {
    // The row is packed eight modules to a byte, lowest bit first: module 10 is bit 2 of byte 1.
    // The first row is enough, as the bars of a linear code run the full height.
    modules[static_cast<size_t>(x)] = ((symbol->encoded_data[0][x >> 3] >> (x & 7)) & 1) != 0;
  }
  return modules;
}

std::optional<QImage> BarcodeEscPosRaster::renderToBitmap(BarcodeSymbology symbology, const QString& data, int height,
                                                          int width) {
  if (data.trimmed().isEmpty() || width < 48 || height < 16) return std::nullopt;
  const std::optional<std::vector<bool>> modules = encodeModules(symbology, data);
  if (!modules) return std::nullopt;
  QImage image(width, height, QImage::Format_Grayscale8);
  image.fill(255);
  // The scale need not be whole. With 95 modules on 200 dots it is about 2.105: module 0 takes
  // columns 0 and 1, module 9 takes 18 to 20. Each module ends where the next begins, so rounding
  // leaves no gap inside a wide bar.
  const double scale = static_cast<double>(width) / static_cast<double>(modules->size());
  for (size_t m = 0; m < modules->size(); ++m) {
    if (!(*modules)[m]) continue;
    const int x0 = static_cast<int>(std::floor(m * scale));
    const int x1 = std::min(width, static_cast<int>(std::floor((m + 1) * scale)));
    for (int y = 0; y < height; ++y) {
      uchar* line = image.scanLine(y);
      // With more modules than dots both edges can round to the same column; the bar then still
      // gets one dot instead of vanishing.
      for (int x = x0; x < std::max(x1, x0 + 1) && x < width; ++x) line[x] = 0;
    }
  }
  return image;
}

EscPosBarcode BarcodeEscPosRaster::escPosBarcode(const QString& data, const Json& block) {
  // A format that matches none of the names below goes out as CODE128.
  const QString format = PosPrintBlockUtils::barcodeFormat(block);
  if (format == QLatin1String("code39")) return EscPosBarcode::make(EscPosBarcodeType::code39, data);
  if (format == QLatin1String("ean13")) return EscPosBarcode::make(EscPosBarcodeType::ean13, data);
  if (format == QLatin1String("ean8")) return EscPosBarcode::make(EscPosBarcodeType::ean8, data);
  if (format == QLatin1String("itf")) return EscPosBarcode::make(EscPosBarcodeType::itf, data);
  if (format == QLatin1String("codabar")) return EscPosBarcode::make(EscPosBarcodeType::codabar, data);
  // In the printer's CODE128 data a brace starts a code-set or function change; a brace of the data goes
  // doubled.
  QString escaped = data;
  escaped.replace(QLatin1Char('{'), QStringLiteral("{{"));
  // "{B" selects code set B and has to lead the data; a{b is sent as {Ba{{b.
  return EscPosBarcode::make(EscPosBarcodeType::code128, QStringLiteral("{B") + escaped);
}

QByteArray BarcodeEscPosRaster::nativeEscPos(EscPosGenerator& generator, const Json& block, const QString& data,
                                             PosAlign align) {
  try {
    const EscPosBarcode barcode = escPosBarcode(data, block);
    // The command is built on a copy, since the generator may already have changed when the data
    // is refused. The caller's generator takes over the new state only together with the bytes
    // that belong to it.
    EscPosGenerator trial = generator;
    QByteArray out = trial.barcode(barcode, align, PosPrintBlockUtils::barcodeTargetHeightDots(block),
                                   PosPrintBlockUtils::barcodeModuleWidth(block));
    generator = trial;
    return out;
  } catch (const std::exception&) {
    return {};
  }
}

QByteArray BarcodeEscPosRaster::encodeBlock(EscPosGenerator& generator, const Json& block, int paperWidthMm) {
  const std::optional<QString> data = PosPrintBlockUtils::barcodePayload(block);
  if (!data || data->isEmpty()) return {};
  const BarcodeSymbology symbology = PosPrintBlockUtils::barcodeForBlock(block);
  const int width = PosPrintBlockUtils::barcodeTargetWidthDots(paperWidthMm);
  const int height = PosPrintBlockUtils::barcodeTargetHeightDots(block);
  const PosAlign align = PosPrintBlockUtils::cellPosAlign(block, PosAlign::center);
  // The printer's own command is tried only when there is no image; once one is drawn, the
  // encoder's result is final.
  if (const std::optional<QImage> raster = renderToBitmap(symbology, *data, height, width)) {
    return EscPosBitmapEncoder::encode(generator, *raster, align);
  }
  return nativeEscPos(generator, block, *data, align);
}

}  // namespace orvo
