/*
 * Turns invoice dates and quantities into display text, with digits brought to 0-9, dates in the
 * interface language's locale and quantities without needless decimals.
 */
#include "features/pos/transactions/pos_transactions_types.h"

#include <QLocale>

#include <cmath>

#include "platform/l10n/translation_loader.h"

namespace orvo {

QString withLatinDigits(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u >= 0x0660 && u <= 0x0669) c = QChar(u'0' + (u - 0x0660));
    else if (u >= 0x06F0 && u <= 0x06F9) c = QChar(u'0' + (u - 0x06F0));
  }
  return out;
}

QString formatInvoiceListDateTime(const std::optional<QDateTime>& at) {
  // A missing or invalid date shows as a dash.
  if (!at || !at->isValid()) return QStringLiteral("—");
  const bool arabic = TranslationLoader::instance().isRightToLeft();
  const QLocale locale(arabic ? QLocale::Arabic : QLocale::English, arabic ? QLocale::SaudiArabia : QLocale::UnitedStates);
  // An Arabic locale can write its own digits, hence the conversion afterwards.
  return withLatinDigits(locale.toString(*at, QStringLiteral("d MMM yyyy, HH:mm")));
}

QString formatInvoiceLineQty(double quantity) {
  if (!std::isfinite(quantity)) return QStringLiteral("0");
  if (quantity == std::floor(quantity)) {
    // Past what a 64-bit count holds the whole number is written out rather than cast.
    if (std::abs(quantity) >= 1e15) return QString::number(quantity, 'f', 0);
    return QString::number(static_cast<qint64>(quantity));
  }
  // Two decimals at most: 2.5 becomes "2.50", then "2.5".
  QString text = QString::number(quantity, 'f', 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  // -0.001 is rounded to "-0.00" and trimmed to "-0", so the sign is dropped here.
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}

}  // namespace orvo
