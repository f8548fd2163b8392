#include "platform/text/look_alike.h"

#include <QList>

#include <unicode/uchar.h>
#include <unicode/uspoof.h>

#include <array>
#include <memory>
#include <optional>
#include <string_view>

namespace orvo {
namespace {

constexpr char32_t kBrailleBlank = 0x2800;  // a braille cell without dots: drawn as a blank

constexpr char32_t kObjectReplacement = 0xFFFC;  // stands for an object a plain text does not have: drawn as nothing

bool drawsNothing(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return c == kObjectReplacement || category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Mark_NonSpacing ||
         category == QChar::Mark_Enclosing || u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool isBlank(char32_t c) { return c == kBrailleBlank || QChar::isSpace(c); }

// A line or paragraph break (the separators of those names, and the control characters that break a line): a
// name is shown on one line, where a break inside it draws nothing, so "Own", a line separator and "er" reads
// as "Owner".
bool breaksLine(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return category == QChar::Separator_Line || category == QChar::Separator_Paragraph || (c >= 0x0A && c <= 0x0D) ||
         c == 0x85;
}

// A mark drawn over or around the letter before it (a stroke, an overlay, an enclosing circle).
bool isMark(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

// The Latin letter a character is drawn as, by its Unicode name: a name that speaks of Latin and ends in
// "LETTER X" or "CAPITAL X" for one letter X, after what it is drawn "WITH" (a stroke, a bar, a hook: "LATIN
// CAPITAL LETTER O WITH STROKE" reads as O); the regional indicator letters, drawn as boxed capitals; and a
// symbol named as a circle ("WHITE CIRCLE", "LARGE CIRCLE"), drawn as O.
// Small when the name says "SMALL LETTER"; small capitals are drawn as capitals. Nothing for other names
// (letters of other scripts are named by their sound, not by their shape).
std::optional<char32_t> latinLetterByName(char32_t c) {
  std::array<char, 128> buffer{};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_charName(UChar32(c), U_UNICODE_CHAR_NAME, buffer.data(), int32_t(buffer.size()), &status);
  if (U_FAILURE(status) || length < 3) return std::nullopt;
  std::string_view name(buffer.data(), std::size_t(length));
  if (name.starts_with("REGIONAL INDICATOR SYMBOL LETTER ") && name.size() == 34 && name.back() >= 'A' &&
      name.back() <= 'Z') {
    return char32_t(name.back());
  }
  // A plain circle, white, black, large or heavy, is drawn as the letter O.
  const QChar::Category category = QChar::category(c);
  if ((category == QChar::Symbol_Other || category == QChar::Symbol_Math) && name.ends_with(" CIRCLE")) return U'O';
  if (name.find("LATIN ") == std::string_view::npos) return std::nullopt;
  if (const std::size_t with = name.find(" WITH "); with != std::string_view::npos) name = name.substr(0, with);
  if (name.size() < 3) return std::nullopt;
  const char letter = name.back();
  if (letter < 'A' || letter > 'Z' || name[name.size() - 2] != ' ') return std::nullopt;
  const std::string_view before = name.substr(0, name.size() - 2);
  if (!before.ends_with("LETTER") && !before.ends_with("CAPITAL")) return std::nullopt;
  const bool small = name.find("SMALL LETTER") != std::string_view::npos;
  return char32_t(small ? letter - 'A' + 'a' : letter);
}

// Letters the confusables data leaves out that readers take for Latin ones: the Coptic letters, drawn as
// the Greek capitals they come from (whose skeletons are Latin where they look Latin), the Cherokee letter
// NE, taken for N, the small omegas (Greek, and the letters whose skeleton is Greek small omega) and the
// Cyrillic capital omegas, drawn as w and W, the Ukrainian IE, drawn as E, and the Cyrillic O drawn with an
// eye, a cross or narrow, drawn as O.
std::optional<char32_t> unlistedLookAlike(char32_t c) {
  // By Coptic letter, capital and small alike, from ALFA (U+2C80/81) to OOU (U+2CB0/B1); 0 for SOU.
  static constexpr std::array<char32_t, 25> kCopticAsGreek{
      0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0,      0x0396, 0x0397, 0x0398, 0x0399, 0x039A, 0x039B, 0x039C,
      0x039D, 0x039E, 0x039F, 0x03A0, 0x03A1, 0x03F9, 0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8, 0x03A9};
  if (c >= 0x2C80 && c <= 0x2CB1) {
    const char32_t greek = kCopticAsGreek[(c - 0x2C80) / 2];
    return greek ? std::optional<char32_t>(greek) : std::nullopt;
  }
  if (c == 0x13C1) return U'N';  // CHEROKEE LETTER NE
  switch (c) {
    case 0x0404:  // CYRILLIC CAPITAL LETTER UKRAINIAN IE
      return U'E';
    case 0x0454:  // CYRILLIC SMALL LETTER UKRAINIAN IE
      return U'e';
    case 0xA668:  // CYRILLIC CAPITAL LETTER MONOCULAR O
    case 0xA69A:  // CYRILLIC CAPITAL LETTER CROSSED O
      return U'O';
    case 0xA669:  // CYRILLIC SMALL LETTER MONOCULAR O
    case 0xA69B:  // CYRILLIC SMALL LETTER CROSSED O
    case 0x1C82:  // CYRILLIC SMALL LETTER NARROW O
      return U'o';
    case 0x03C9:  // GREEK SMALL LETTER OMEGA
    case 0x0277:  // LATIN SMALL LETTER CLOSED OMEGA
      return U'w';
    case 0x0460:  // CYRILLIC CAPITAL LETTER OMEGA
    case 0xA64C:  // CYRILLIC CAPITAL LETTER BROAD OMEGA
    case 0xA7B6:  // LATIN CAPITAL LETTER OMEGA
      return U'W';
    default: return std::nullopt;
  }
}

struct SpoofCheckerClose {
  void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

// The one spoof checker; its skeleton is read without changing it, from any thread.
const USpoofChecker* spoofChecker() {
  static const std::unique_ptr<USpoofChecker, SpoofCheckerClose> checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* opened = uspoof_open(&status);
    if (U_FAILURE(status)) {
      if (opened) uspoof_close(opened);
      opened = nullptr;
    }
    return std::unique_ptr<USpoofChecker, SpoofCheckerClose>(opened);
  }();
  return checker.get();
}

enum class CaseForm { asWritten, upper, lower };

// A skeleton as a reader takes it: the marks it carries dropped (the confusables data draws a barred or
// crossed letter, Cyrillic barred O or Greek theta, as the letter with an overlay: it reads as the letter, as
// a letter with a stroke does) and the letters the data leaves out read as the Latin ones they look like.
QString readerSkeleton(const QString& text) {
  QList<char32_t> kept;
  for (const char32_t c : confusableSkeleton(text).toUcs4()) {
    if (isMark(c)) continue;
    kept.push_back(unlistedLookAlike(c).value_or(c));
  }
  return QString::fromUcs4(kept.constData(), kept.size());
}

QString keyOf(const QString& visible, CaseForm form) {
  const QString cased = form == CaseForm::upper   ? visible.toUpper()
                        : form == CaseForm::lower ? visible.toLower()
                                                  : visible;
  // Two v side by side read as w, as "rn" reads as m (which the confusables data lists). The folded
  // skeleton is taken once more: a letter whose skeleton is a small letter (Cherokee V reads as i) then
  // meets the word's small letters on the same terms.
  const QString folded = readerSkeleton(cased).toCaseFolded().replace(QStringLiteral("vv"), QStringLiteral("w"));
  return readerSkeleton(folded).toCaseFolded();
}

bool reads(const QString& text, const QString& word, bool containing) {
  const QString seen = visibleText(text);
  const QString wanted = visibleText(word);
  if (seen.isEmpty() || wanted.isEmpty()) return false;
  for (const CaseForm form : {CaseForm::asWritten, CaseForm::upper, CaseForm::lower}) {
    const QString key = keyOf(seen, form);
    const QString wordKey = keyOf(wanted, form);
    if (containing ? key.contains(wordKey) : key == wordKey) return true;
  }
  return false;
}

}  // namespace

QString visibleText(const QString& text) {
  const QString decomposed =
      text.normalized(QString::NormalizationForm_KC).normalized(QString::NormalizationForm_D);
  QList<char32_t> seen;
  bool blankPending = false;
  for (const char32_t c : decomposed.toUcs4()) {
    if (breaksLine(c)) continue;
    if (isBlank(c)) {
      blankPending = !seen.isEmpty();
      continue;
    }
    if (drawsNothing(c)) continue;
    if (blankPending) seen.push_back(U' ');
    blankPending = false;
    seen.push_back(c < 0x80 ? c : unlistedLookAlike(c).value_or(latinLetterByName(c).value_or(c)));
  }
  return QString::fromUcs4(seen.constData(), seen.size());
}

QString confusableSkeleton(const QString& text) {
  const USpoofChecker* checker = spoofChecker();
  if (!checker || text.isEmpty()) return text;
  const auto* source = reinterpret_cast<const UChar*>(text.utf16());
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = uspoof_getSkeleton(checker, 0, source, int32_t(text.size()), nullptr, 0, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return text;
  if (length <= 0) return {};
  QString skeleton(length, Qt::Uninitialized);
  status = U_ZERO_ERROR;
  uspoof_getSkeleton(checker, 0, source, int32_t(text.size()), reinterpret_cast<UChar*>(skeleton.data()), length,
                     &status);
  if (U_FAILURE(status)) return text;
  return skeleton;
}

bool readsAs(const QString& text, const QString& word) { return reads(text, word, false); }

bool readsAsContaining(const QString& text, const QString& word) { return reads(text, word, true); }

}  // namespace orvo
