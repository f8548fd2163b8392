#include "core/printing/thermal_receipt_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

#include <algorithm>

#include "core/printing/text_metrics_device.h"

namespace orvo {

namespace {
bool gWarm = false;

bool familiesPresent() {
  const QStringList families = QFontDatabase::families();
  return families.contains(ThermalReceiptFonts::latinFamily()) && families.contains(ThermalReceiptFonts::arabicFamily());
}
}  // namespace

QString ThermalReceiptFonts::latinFamily() { return QStringLiteral("Roboto"); }
QString ThermalReceiptFonts::arabicFamily() { return QStringLiteral("Noto Sans Arabic"); }
QString ThermalReceiptFonts::cjkFamily() { return QStringLiteral("Noto Sans CJK SC"); }
QString ThermalReceiptFonts::monoFamily() { return QStringLiteral("Liberation Mono"); }

QStringList ThermalReceiptFonts::pageFamilies() {
  return {QStringLiteral("Noto Sans"), arabicFamily(), cjkFamily()};
}

QStringList ThermalReceiptFonts::monoFamilies() { return {monoFamily(), arabicFamily(), cjkFamily()}; }

int ThermalReceiptFonts::loadFolder(const QString& folder) {
  const QDir fonts(folder);
  int loaded = 0;
  for (const QString& name : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
    if (QFontDatabase::addApplicationFont(fonts.filePath(name)) >= 0) ++loaded;
  }
  return loaded;
}

QCoro::Task<void> ThermalReceiptFonts::warmUp() {
  if (gWarm) co_return;
  try {
    if (!familiesPresent() && QCoreApplication::instance()) {
      loadFolder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/fonts")));
    }
    if (familiesPresent()) gWarm = true;
  } catch (...) {
  }
  co_return;
}

bool ThermalReceiptFonts::isWarm() { return gWarm; }

QFont ThermalReceiptFonts::font(const QStringList& families, double pixelSize, int weight, double letterSpacing) {
  QFont font;
  font.setFamilies(families);
  font.setPointSizeF(std::max(0.1, pixelSize) * 72.0 / TextMetricsDevice::kDpi);
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  font.setKerning(true);
  if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return font;
}

}  // namespace orvo
