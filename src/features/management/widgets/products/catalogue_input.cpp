/*
 * Turns text typed into the catalogue editors into amounts and names that can be stored, and
 * writes amounts back as input text. The functions share no state and depend on their arguments
 * and the two limits of the header. An amount is first brought to Latin digits, then checked
 * character by character, and converted last; a refusal travels as a problem value that is turned
 * into a translated message separately.
 */
#include "features/management/widgets/products/catalogue_input.h"

#include <cmath>

#include "core/utils/fixed_decimals.h"
#include "core/utils/money.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

QString catalogueAmountProblemKey(CatalogueAmountProblem problem) {
  return problem == CatalogueAmountProblem::tooLarge ? QStringLiteral("too_large") : QStringLiteral("not_a_number");
}

QString catalogueAmountMessage(CatalogueAmountProblem problem) {
  return orvo::tr(QStringLiteral("management.panels.amount_errors.") + catalogueAmountProblemKey(problem));
}

CatalogueAmount readCatalogueAmount(const QString& text) {
  QString t;
  for (const QChar c : text.trimmed()) {
    const char16_t u = c.unicode();
    // Digits map by their distance from the block's zero: U+0663 is 3 past U+0660 and becomes "3".
    if (u >= 0x0660 && u <= 0x0669) {
      t += QChar(u'0' + (u - 0x0660));
    } else if (u >= 0x06F0 && u <= 0x06F9) {
      t += QChar(u'0' + (u - 0x06F0));
    } else if (u == 0x066B) {
      t += QLatin1Char('.');
    } else {
      t += c;
    }
  }
  if (t.isEmpty()) return {};
  int points = 0;
  int digits = 0;
  for (const QChar c : t) {
    if (c == QLatin1Char('.')) {
      ++points;
    } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      ++digits;
    } else {
      // Signs, exponents and grouping marks end here too, so "-5", "1e3" and "1,000" are refused.
      return {0, CatalogueAmountProblem::notANumber};
    }
  }
  // A lone "." has no digit and is refused, while "5." and ".5" go on to the conversion.
  if (points > 1 || digits == 0) return {0, CatalogueAmountProblem::notANumber};
  bool ok = false;
  const double value = t.toDouble(&ok);
  // Digits too many for a double still name an amount, only far too large a one.
  if (!ok || !std::isfinite(value) || value > kMaxCatalogueAmount) return {0, CatalogueAmountProblem::tooLarge};
  return {value, std::nullopt};
}

QString cleanCatalogueName(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F) continue;
    // Embeddings, overrides and isolates would turn the text around the name wherever it is shown.
    if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)) continue;
    kept += c;
  }
  // Trimmed after the loop, because dropping a character can leave a blank at either end.
  kept = kept.trimmed();
  if (kept.size() > kMaxCatalogueNameLength) {
    qsizetype cut = kMaxCatalogueNameLength;
    // If unit 254 opens a surrogate pair, its other half would be cut off, so 254 units are kept
    // instead of 255.
    if (kept.at(cut - 1).isHighSurrogate()) --cut;
    kept.truncate(cut);
    kept = kept.trimmed();
  }
  return kept;
}

CatalogueNameChange catalogueNameChange(const QString& typed) {
  CatalogueNameChange change;
  QString kept;
  // Trimmed first, so a tab or line break at the ends does not count as cleaned.
  for (const QChar c : typed.trimmed()) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
      change.cleaned = true;
    } else {
      kept += c;
    }
  }
  change.cut = kept.trimmed().size() > kMaxCatalogueNameLength;
  return change;
}

QString catalogueNameNotice(const QStringList& typed) {
  bool cleaned = false;
  bool cut = false;
  for (const QString& name : typed) {
    const CatalogueNameChange change = catalogueNameChange(name);
    cleaned = cleaned || change.cleaned;
    cut = cut || change.cut;
  }
  if (!cleaned && !cut) return {};
  const QString key = cut && cleaned ? QStringLiteral("name_saved_cut_cleaned")
                      : cut          ? QStringLiteral("name_saved_cut")
                                     : QStringLiteral("name_saved_cleaned");
  return orvo::tr(QStringLiteral("management.panels.") + key, {{QStringLiteral("max"), kMaxCatalogueNameLength}});
}

QString catalogueAmountText(double value) {
  if (!std::isfinite(value)) return QStringLiteral("0");
  // A price kept as a six-decimal net comes back within a few millionths of what was typed.
  if (std::abs(value - std::round(value)) < 5e-6) return formatFixed(std::round(value), 0);
  return formatMoney(value);
}

}  // namespace orvo
