#include "backend/data/record_names.h"

#include <QChar>
#include <QList>

namespace orvo::backend {
namespace {

bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }

bool isBidiControl(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

template <typename Drop>
QString without(const QString& text, Drop drop) {
  QList<char32_t> kept;
  for (const char32_t c : text.toUcs4()) {
    if (!drop(c)) kept.push_back(c);
  }
  return QString::fromUcs4(kept.constData(), kept.size());
}

// Control and format characters, and line and paragraph separators: a name is shown on one line.
bool isControlOrFormat(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line ||
         category == QChar::Separator_Paragraph;
}

}  // namespace

QString cleanCatalogueRecordName(const QString& name) {
  return without(name, [](char32_t c) { return isControl(c) || isBidiControl(c); }).trimmed();
}

QString normalizedRoleName(const QString& name) {
  // Format characters go before and after the compatibility form: it may put letters together that a
  // format character kept apart, and it never makes one.
  const QString visible = without(name, isControlOrFormat);
  return without(visible.normalized(QString::NormalizationForm_KC), isControlOrFormat).trimmed();
}

}  // namespace orvo::backend
