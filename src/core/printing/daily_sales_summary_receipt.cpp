/*
 * Lays out a daily sales summary as text lines tagged for the printer, within a given number of
 * columns. The builder writes title, details and sections in turn, then a total summed from the
 * payment section. Section titles are wrapped by wrapPlainToWidth, and label and amount pairs are
 * set by lineLeftRight, which relies on fitText and normalizeAmount. Outside texts lose their
 * control characters before they are measured, so the counted width is the printed one.
 */
#include "core/printing/daily_sales_summary_receipt.h"

#include <QRegularExpression>

#include <algorithm>

#include "core/printing/thermal_print_text.h"
#include "core/utils/money.h"
#include "core/utils/number_parsing.h"

namespace orvo::daily_summary {

namespace {

constexpr int kMinGap = 2;

// An outside text as part of one tagged line: a line break in it would start a line of its own.
QString oneLine(const QString& text) { return ThermalPrintText::withoutControls(text); }

QString orFallback(const QString& value, const QString& fallback) {
  return oneLine(value.trimmed().isEmpty() ? fallback : value);
}

}  // namespace

// Paper of 58 mm gets 32 columns and 80 mm gets 40.
int columnsForPaper(int paperWidthMm) {
  if (paperWidthMm <= 52) return 24;
  if (paperWidthMm <= 70) return 32;
  return 40;
}

QString fitText(const QString& text, int n) {
  if (text.size() <= n) return text;
  // The dots count towards the limit: "Chicken Burger" cut to 10 gives "Chicken...". With 3 or
  // fewer there is no room for them and the text is simply cut; a negative limit gives an empty
  // text.
  if (n > 3) return text.left(n - 3) + QStringLiteral("...");
  return text.left(std::max(0, n));
}

// Runs of blanks become one and a closing SAR goes, in any case: " 1,250.00  SAR " gives
// "1,250.00". Blank text counts as "0.00".
QString normalizeAmount(const QString& text) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  static const QRegularExpression currency(QStringLiteral("\\s*SAR$"), QRegularExpression::CaseInsensitiveOption);
  QString out = text;
  out.replace(blanks, QStringLiteral(" "));
  out = out.trimmed();
  if (out.isEmpty()) return QStringLiteral("0.00");
  out.remove(currency);
  return out.trimmed();
}

double parseAmount(const QString& text) { return parseNumberIgnoringNonDigits(text).value_or(0); }

QStringList lineLeftRight(const QString& label, const QString& value, int width) {
  const QString amount = normalizeAmount(value);
  const int amountLength = static_cast<int>(amount.size());
  // The room keeps the gap of two blanks, so a cut label never pushes the line past the paper.
  const int room = std::clamp(width - amountLength - kMinGap, 4, width);
  const QString shown = fitText(label, room);
  // With 24 columns and an amount of 20 characters, a label of 4 would need 26. Label and amount
  // then get a line each, the amount pushed right by 4 blanks.
  if (static_cast<int>(shown.size()) + kMinGap + amountLength > width) {
    return {fitText(label, width), QString(std::max(0, width - amountLength), u' ') + amount};
  }
  // With 24 columns, "Cash" and "1,250.00" leave a gap of 24 - 4 - 8 = 12, so the amounts of a
  // section end in the same column.
  const int gap = std::clamp(width - static_cast<int>(shown.size()) - amountLength, kMinGap, width);
  return {shown + QString(gap, u' ') + amount};
}

QStringList wrapPlainToWidth(const QString& text, int width) {
  const QString trimmed = text.trimmed();
  // Blank text gives one empty piece, not none, so the caller still writes a line for it.
  if (trimmed.isEmpty()) return {QString()};
  if (width < 8) return {trimmed.left(std::max(0, width))};
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QStringList pieces;
  QString current;
  for (QString word : trimmed.split(blanks, Qt::SkipEmptyParts)) {
    if (current.isEmpty() ? word.size() <= width : current.size() + 1 + word.size() <= width) {
      current = current.isEmpty() ? word : current + u' ' + word;
      continue;
    }
    // The line collected so far has to go out before a long word is cut up, or the pieces would
    // come out of order.
    if (!current.isEmpty()) {
      pieces << current;
      current.clear();
    }
    // A word of 50 letters at width 24 gives pieces of 24 and 24, and the last 2 letters start the
    // next line, where further words may join them. The remainder is never empty, since a word of
    // exactly the width is not cut.
    while (word.size() > width) {
      pieces << word.left(width);
      word = word.mid(width);
    }
    current = word;
  }
  if (!current.isEmpty()) pieces << current;
  return pieces;
}

QString buildDailySalesSummaryTaggedText(const DailySalesSummaryPayload& payload, int width,
                                         const QString& fallbackBranch, const QString& fallbackCashier,
                                         const QString& fallbackDate, const QString& fallbackShift) {
  // Any width is brought into 24 to 48, which also meets what lineLeftRight asks of its width.
  const int columns = std::clamp(width, 24, 48);
  const QString rule(columns, u'-');
  QStringList lines;
  const auto add = [&](const QString& content) { lines << QStringLiteral("[L]") + content; };
  const auto bold = [](const QString& content) { return QStringLiteral("<b>") + content + QStringLiteral("</b>"); };

  const QString title =
      payload.title.trimmed().isEmpty() ? QStringLiteral("SALES REPORT") : oneLine(payload.title).trimmed();
  add(bold(title.toUpper()));
  add(rule);
  const std::pair<QString, QString> meta[] = {
      {QStringLiteral("Branch Name"), orFallback(payload.branch, fallbackBranch)},
      {QStringLiteral("Date"), orFallback(payload.date, fallbackDate)},
      {QStringLiteral("Shift"), orFallback(payload.shift, fallbackShift)},
      {QStringLiteral("Cashier"), orFallback(payload.cashier, fallbackCashier)},
  };
  for (const auto& [label, value] : meta) {
    add(bold(label));
    add(QStringLiteral(": ") + value);
  }
  add(rule);

  for (const DailySalesSummarySection& section : payload.sections) {
    // Upper-casing comes before wrapping because it can lengthen a text, as when ß becomes SS. The
    // bold tags are added afterwards, so they neither count towards the width nor get split.
    for (const QString& piece : wrapPlainToWidth(oneLine(section.title).toUpper(), columns)) add(bold(piece));
    add(rule);
    for (const DailySalesSummaryLine& line : section.lines) {
      for (const QString& piece : lineLeftRight(oneLine(line.label), oneLine(line.value), columns)) add(piece);
    }
    add(rule);
  }

  // The first section with "payment" in its title, in any case, supplies the total. Without such a
  // section, or when it has no lines, the total is left out altogether.
  const auto payments = std::find_if(payload.sections.cbegin(), payload.sections.cend(), [](const auto& section) {
    return section.title.contains(QStringLiteral("payment"), Qt::CaseInsensitive);
  });
  if (payments != payload.sections.cend() && !payments->lines.isEmpty()) {
    double sum = 0;
    // An amount that cannot be read as a number adds 0 and does not stop the sum.
    for (const DailySalesSummaryLine& line : payments->lines) sum += parseAmount(normalizeAmount(line.value));
    const QStringList total = lineLeftRight(QStringLiteral("TOTAL RECEIVED"), formatMoney(sum), columns);
    add(rule);
    for (const QString& piece : total) add(bold(piece));
    add(rule);
    for (const QString& piece : total) add(bold(piece));
    add(rule);
  }
  lines << QStringLiteral("[L] ") << QStringLiteral("[L] ");
  return lines.join(u'\n') + u'\n';
}

}  // namespace orvo::daily_summary
