#include "core/printing/thermal_receipt_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <vector>

#include "core/printing/text_metrics_device.h"

namespace orvo {

namespace {
bool gWarm = false;

QMutex gFoldersMutex;
QStringList gFolders;  // folders loaded through loadFolder

QStringList shippedFolders() {
  QMutexLocker lock(&gFoldersMutex);
  QStringList folders = gFolders;
  if (QCoreApplication::instance()) {
    folders.prepend(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/fonts")));
  }
  folders.removeDuplicates();
  return folders;
}

// One shipped font file, and its face once a glyph was drawn from it.
struct ShippedFace {
  QString path;
  QString family;
  int weight = 0;
  QFont::Style style = QFont::StyleNormal;
  std::optional<QRawFont> own;
};

// The faces of the shipped files, per thread (a raw font belongs to the thread that made it). Read when
// the first large glyph is drawn; kept until the process ends.
struct ShippedFaces {
  QStringList folders;
  std::vector<ShippedFace> faces;

  void readFolders(const QStringList& wanted) {
    for (const QString& folder : wanted) {
      if (folders.contains(folder)) continue;
      folders << folder;
      const QDir dir(folder);
      for (const QString& name : dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
        const QRawFont probe(dir.filePath(name), 12);
        if (!probe.isValid()) continue;
        faces.push_back(ShippedFace{dir.filePath(name), probe.familyName(), probe.weight(), probe.style(), std::nullopt});
      }
    }
  }
};

ShippedFaces& shippedFaces() {
  // Never freed: a raw font freed after the application has gone would crash the process at its end.
  thread_local ShippedFaces* faces = new ShippedFaces;
  return *faces;
}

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
  if (loaded > 0) {
    QMutexLocker lock(&gFoldersMutex);
    gFolders << fonts.absolutePath();
  }
  return loaded;
}

std::optional<QRawFont> ThermalReceiptFonts::ownOutlineFace(const QRawFont& font) {
  if (!font.isValid()) return std::nullopt;
  ShippedFaces& shipped = shippedFaces();
  shipped.readFolders(shippedFolders());
  for (ShippedFace& face : shipped.faces) {
    if (face.weight != font.weight() || face.style != font.style() ||
        face.family.compare(font.familyName(), Qt::CaseInsensitive) != 0) {
      continue;
    }
    if (!face.own) {
      QFile file(face.path);
      if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
      // A raw font made from data has a FreeType face of its own; its copies at other sizes share it.
      face.own = QRawFont(file.readAll(), font.pixelSize(), QFont::PreferNoHinting);
    }
    if (!face.own->isValid()) return std::nullopt;
    QRawFont sized = *face.own;
    sized.setPixelSize(font.pixelSize());
    return sized;
  }
  return std::nullopt;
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
