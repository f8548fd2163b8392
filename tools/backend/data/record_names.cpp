#include "backend/data/record_names.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <iterator>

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

bool isControlOrFormat(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return category == QChar::Other_Control || category == QChar::Other_Format;
}

// Letters of other scripts (and Latin small capitals) drawn like a Latin letter, with that letter. Enough
// for the reserved names ("owner", "admin", "administrator", "super admin") and the rest of the alphabet
// where a look-alike is common; letters with marks are reached through their decomposition.
struct LookAlike {
  char32_t code;
  char latin;
};
constexpr LookAlike kLookAlikes[] = {
    // Latin: dotless i, alpha, script g, small capitals
    {0x0131, 'i'}, {0x0251, 'a'}, {0x0261, 'g'}, {0x026A, 'i'}, {0x0274, 'n'}, {0x0280, 'r'}, {0x028F, 'y'},
    {0x0299, 'b'}, {0x029C, 'h'}, {0x029F, 'l'}, {0x1D00, 'a'}, {0x1D04, 'c'}, {0x1D05, 'd'}, {0x1D07, 'e'},
    {0x1D0A, 'j'}, {0x1D0B, 'k'}, {0x1D0D, 'm'}, {0x1D0F, 'o'}, {0x1D18, 'p'}, {0x1D1B, 't'}, {0x1D1C, 'u'},
    {0x1D20, 'v'}, {0x1D21, 'w'}, {0x1D22, 'z'}, {0xA731, 's'},
    // Greek
    {0x0391, 'a'}, {0x0392, 'b'}, {0x0395, 'e'}, {0x0396, 'z'}, {0x0397, 'h'}, {0x0399, 'i'}, {0x039A, 'k'},
    {0x039C, 'm'}, {0x039D, 'n'}, {0x039F, 'o'}, {0x03A1, 'p'}, {0x03A4, 't'}, {0x03A5, 'y'}, {0x03A7, 'x'},
    {0x03B1, 'a'}, {0x03B7, 'n'}, {0x03B9, 'i'}, {0x03BA, 'k'}, {0x03BD, 'v'}, {0x03BF, 'o'}, {0x03C1, 'p'},
    {0x03C5, 'u'}, {0x03C7, 'x'}, {0x03F2, 'c'}, {0x03F3, 'j'}, {0x03F9, 'c'},
    // Cyrillic
    {0x0405, 's'}, {0x0406, 'i'}, {0x0408, 'j'}, {0x0410, 'a'}, {0x0412, 'b'}, {0x0415, 'e'}, {0x041A, 'k'},
    {0x041C, 'm'}, {0x041D, 'h'}, {0x041E, 'o'}, {0x0420, 'p'}, {0x0421, 'c'}, {0x0422, 't'}, {0x0423, 'y'},
    {0x0425, 'x'}, {0x0430, 'a'}, {0x0435, 'e'}, {0x043E, 'o'}, {0x0440, 'p'}, {0x0441, 'c'}, {0x0443, 'y'},
    {0x0445, 'x'}, {0x0455, 's'}, {0x0456, 'i'}, {0x0458, 'j'}, {0x0461, 'w'}, {0x04AE, 'y'}, {0x04BB, 'h'},
    {0x04C0, 'i'}, {0x04CF, 'i'}, {0x0500, 'd'}, {0x0501, 'd'}, {0x051A, 'q'}, {0x051B, 'q'}, {0x051C, 'w'},
    {0x051D, 'w'},
    // Armenian
    {0x0578, 'n'}, {0x057D, 'u'}, {0x0585, 'o'},
};

char32_t latinLookAlike(char32_t c) {
  const auto found = std::find_if(std::begin(kLookAlikes), std::end(kLookAlikes),
                                  [c](const LookAlike& entry) { return entry.code == c; });
  return found == std::end(kLookAlikes) ? c : char32_t(found->latin);
}

// Invisible letters (Hangul fillers) and marks over or around a letter add nothing a reader sees as a
// letter of their own.
bool addsNoLetter(char32_t c) {
  if (c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0) return true;
  const QChar::Category category = QChar::category(c);
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing || isControlOrFormat(c);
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

QString reservedNameFold(const QString& name) {
  const QString decomposed = normalizedRoleName(name).normalized(QString::NormalizationForm_D);
  QList<char32_t> folded;
  for (const char32_t c : decomposed.toUcs4()) {
    if (!addsNoLetter(c)) folded.push_back(latinLookAlike(c));
  }
  return QString::fromUcs4(folded.constData(), folded.size()).toCaseFolded().trimmed();
}

}  // namespace orvo::backend
