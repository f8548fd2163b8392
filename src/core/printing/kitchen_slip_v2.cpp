/*
 * Writes the plain-text kitchen ticket and reads it back into fields. Table rows are first turned
 * into deltas, so both ways of building a ticket end in the same writer, which fixes the order of
 * header, items and total. The parser depends on that order: the marker comes first, then two
 * "---" lines part the three sections. Since the format has no escapes, each outside text passes
 * through escapeHeaderValue before it is written. Nothing is kept between calls except two
 * compiled patterns.
 */
#include "core/printing/kitchen_slip_v2.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "core/models/invoice_row_food_options.h"
#include "core/printing/thermal_print_text.h"
#include "core/utils/invoice_wall_clock.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "platform/async/clock.h"

namespace orvo {

namespace {

// Pads with a zero on the left, 7 to "07"; a longer number keeps all its digits.
QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// The fixed decimals without trailing zeros and point.
QString trimmedDecimals(double value, int decimals) {
  QString text = QString::number(value, 'f', decimals);
  // Zeros are cut only behind a decimal point: without this test "10" would shrink to "1".
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  // A tiny negative such as -0.0000001 can round to "-0.000000", which the trimming leaves as
  // "-0".
  if (text == QStringLiteral("-0")) text = QStringLiteral("0");
  return text;
}

QString rightTrimmed(const QString& text) {
  // Only the end is trimmed, because the parser keeps the leading blanks of item lines.
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

// The time text of a header: the label when it is not blank, else the printed-at time.
QString headerTime(const KitchenSlipHeader& header) {
  if (header.timeLabel && !header.timeLabel->trimmed().isEmpty()) return header.timeLabel->trimmed();
  return formatKitchenTime(header.printedAt);
}

// A table row's quantity: 1 when missing or unreadable, at least 0.000001.
double rowQuantity(const Json& row) {
  const Json& value = firstPresentValue(row, "quantity");
  double qty = 1;
  if (!value.is_null()) {
    const std::optional<double> read = numberOf(value);
    if (read && std::isfinite(*read)) qty = *read;
  }
  // The floor keeps the row on the ticket: the writer leaves out quantities that are not above
  // zero, so a row with 0 or -2 is printed as 0.000001.
  return std::max(qty, 0.000001);
}

QString rowName(const Json& row) {
  // When the text found here is blank the result is empty and the caller drops the row. The id
  // fallback serves rows where none of the three keys is found, and it is never empty.
  if (const Json* name = firstPresent(row, {"product_name", "name", "narration"})) return jsonTextForm(*name).trimmed();
  return (QStringLiteral("Product #") + readText(row, "id")).trimmed();
}

std::optional<QString> invoiceCustomer(const Json& invoice) {
  // The invoice's own field wins over the nested customer object; with neither, "cust:" is written
  // without a value.
  QString name = readTrimmedText(invoice, "customer_name");
  if (name.isEmpty()) {
    if (const Json* customer = firstPresentObject(invoice, "customer")) {
      name = readTrimmedText(*customer, {"customer_name", "name"});
    }
  }
  if (name.isEmpty()) return std::nullopt;
  return name;
}

}  // namespace

QString formatKitchenQty(double qty) {
  if (!std::isfinite(qty)) return QString::number(qty);
  // Whole values skip the decimals: 2.0 gives "2" and 10 gives "10".
  if (qty == std::round(qty)) return trimmedDecimals(qty, 0);
  QString text = trimmedDecimals(qty, 6);
  // A positive quantity never reads as none: take the decimals its first digit needs.
  for (int decimals = 7; qty > 0 && text == QStringLiteral("0") && decimals <= 17; ++decimals) {
    // 0.0000001 reads "0" at six decimals and "0.0000001" at seven, where the loop ends. A
    // quantity too small for 17 decimals still reads "0".
    text = trimmedDecimals(qty, decimals);
  }
  return text;
}

QString formatKitchenTime(const QDateTime& time) {
  // Fixed English names, so the ticket does not change with the system's language.
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDate date = time.date();
  const QTime clock = time.time();
  // Must come before the month lookup: an invalid date has month 0, which would index in front of
  // the array.
  if (!date.isValid()) return QString();
  return twoDigits(date.day()) + u' ' + QString::fromLatin1(kMonths[date.month() - 1]) + u' ' +
         QString::number(date.year()) + QStringLiteral(", ") + twoDigits(clock.hour()) + u':' +
         twoDigits(clock.minute()) + u':' + twoDigits(clock.second());
}

// A line break left in a product name would start a new ticket line, and one followed by "---"
// would even end the section for the parser.
QString escapeHeaderValue(const QString& value) { return ThermalPrintText::withoutControls(value).trimmed(); }

QStringList formatKitchenAddonLinesForSlip(const CartLine& line) {
  QStringList lines;
  if (!line.foodOptions) return lines;
  const CartLineFoodOptions& options = *line.foodOptions;
  // Groups and flat add-ons are alternatives: once there is a group, the flat list is not read,
  // even if no option in the groups has a name.
  if (!options.addons.empty()) {
    for (const InvoiceAddonGroup& group : options.addons) {
      for (const InvoiceAddonOption& option : group.options) {
        const QString name = escapeHeaderValue(option.name);
        if (!name.isEmpty()) lines << QStringLiteral("+ 1 x ") + name;
      }
    }
  } else {
    for (const CartFlatAddon& addon : options.flatAddons) {
      const QString name = escapeHeaderValue(addon.name);
      if (!name.isEmpty()) lines << QStringLiteral("+ 1 x ") + name;
    }
  }
  const QString note = escapeHeaderValue(options.note.value_or(QString()));
  if (!note.isEmpty()) lines << QStringLiteral("+ NOTE: ") + note;
  return lines;
}

QString buildKitchenSlipV2FromDeltas(const std::vector<KitchenDelta>& deltas, const KitchenSlipHeader& header) {
  QStringList items;
  double total = 0;
  for (const KitchenDelta& delta : deltas) {
    // Written as a negation so that a NaN quantity is skipped too; it would otherwise turn the
    // total into NaN.
    if (!(delta.qty > 0)) continue;
    items << formatKitchenQty(delta.qty) + QStringLiteral(" x ") + escapeHeaderValue(delta.line.product.name);
    // Add-ons and note must directly follow their item, since position is all that ties them to
    // it.
    items << formatKitchenAddonLinesForSlip(delta.line);
    total += delta.qty;
  }
  // Every header key is written even when its value is empty, so the header has the same lines on
  // each ticket.
  QStringList lines{
      QString::fromLatin1(kKitchenSlipV2Marker),
      QStringLiteral("title:") + escapeHeaderValue(header.statusTitle),
      QStringLiteral("kot:") + escapeHeaderValue(header.reference),
      QStringLiteral("type:") + escapeHeaderValue(header.orderTypeLabel),
      QStringLiteral("table:") + escapeHeaderValue(header.tableLine.value_or(QString())),
      QStringLiteral("time:") + escapeHeaderValue(headerTime(header)),
      QStringLiteral("cust:") + escapeHeaderValue(header.customer.value_or(QString())),
      QStringLiteral("---"),
  };
  lines << items;
  // Quantities 2 and 1.5 give "total:3.5"; when every delta was skipped the ticket has no items
  // and "total:0".
  lines << QStringLiteral("---") << QStringLiteral("total:") + formatKitchenQty(total);
  return lines.join(u'\n');
}

QString buildKitchenTableFullSlipV2(const Json& invoice, const QString& reference, const QList<Json>& rows,
                                    const QString& tableName, const QString& orderTypeLabel) {
  return buildKitchenTableFullSlipV2(invoice, reference, rows, tableName, orderTypeLabel, systemClock());
}

QString buildKitchenTableFullSlipV2(const Json& invoice, const QString& reference, const QList<Json>& rows,
                                    const QString& tableName, const QString& orderTypeLabel, const Clock& clock) {
  if (rows.isEmpty()) return QString();
  std::vector<KitchenDelta> deltas;
  for (const Json& row : rows) {
    const QString name = rowName(row);
    if (name.isEmpty()) continue;
    Product product;
    product.id = QStringLiteral("0");
    product.name = name;
    // Numbered by the deltas made so far, so skipped rows leave no gap: "table-kot-0",
    // "table-kot-1". The line's quantity of 1 is not what gets printed; the ticket takes the
    // delta's quantity.
    CartLine line{.id = QStringLiteral("table-kot-") + QString::number(deltas.size()),
                  .product = product,
                  .quantity = 1,
                  .foodOptions = foodOptionsFromInvoiceRow(row),
                  .addedAt = clock.now().toLocalTime()};
    deltas.push_back(KitchenDelta{std::move(line), rowQuantity(row)});
  }
  if (deltas.empty()) return QString();

  const SaudiWallClock now = saudiNow(clock);
  KitchenSlipHeader header;
  // A blank reference prints as "?" so that "kot:" is not left empty.
  header.reference = reference.trimmed().isEmpty() ? QStringLiteral("?") : reference.trimmed();
  header.orderTypeLabel = orderTypeLabel;
  if (!tableName.trimmed().isEmpty()) header.tableLine = QStringLiteral("Table No : ") + tableName.trimmed();
  header.statusTitle = QStringLiteral("New Order");
  // Carries the Saudi date and time as they stand. formatKitchenTime reads them back without
  // conversion, so changing this value's time zone on the way would change the printed time.
  header.printedAt = QDateTime(now.date, now.time);
  header.customer = invoiceCustomer(invoice);
  return buildKitchenSlipV2FromDeltas(deltas, header);
}

std::optional<ParsedKitchenSlipV2> parseKitchenSlipV2(const QString& text) {
  QString cleaned = text;
  // Lets a text with "\r\n" line ends parse like one with "\n".
  cleaned.remove(u'\r');
  const QStringList lines = cleaned.split(u'\n');
  if (lines.isEmpty() || lines.first().trimmed() != QLatin1String(kKitchenSlipV2Marker)) return std::nullopt;

  // The key stops at the first colon, so "time:05 Mar 2025, 14:07:09" gives the key "time" and
  // keeps the colons of the clock in the value.
  static const QRegularExpression headerLine(QStringLiteral("^([a-z]+):(.*)$"),
                                             QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression totalLine(QStringLiteral("^total:\\s*(.*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
  enum class Section { header, items, footer };
  Section section = Section::header;
  std::optional<QString> title, kot, type, table, time, cust, total;
  QStringList items;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString line = rightTrimmed(lines.at(i));
    const QString trimmed = line.trimmed();
    if (trimmed == QStringLiteral("---")) {
      // The first "---" opens the items and the second the footer; further ones stay in the
      // footer. Without the second, a "total:" line would be taken as an item.
      section = section == Section::header ? Section::items : Section::footer;
      continue;
    }
    switch (section) {
      case Section::header: {
        const QRegularExpressionMatch match = headerLine.match(line);
        if (!match.hasMatch()) break;
        const QString key = match.captured(1).toLower();
        const QString value = match.captured(2);
        // Unknown keys are ignored, and a repeated key keeps its last value.
        if (key == QStringLiteral("title")) title = value;
        else if (key == QStringLiteral("kot")) kot = value;
        else if (key == QStringLiteral("type")) type = value;
        else if (key == QStringLiteral("table")) table = value;
        else if (key == QStringLiteral("time")) time = value;
        else if (key == QStringLiteral("cust")) cust = value;
        break;
      }
      case Section::items:
        if (!trimmed.isEmpty()) items << line;
        break;
      case Section::footer: {
        const QRegularExpressionMatch match = totalLine.match(trimmed);
        if (match.hasMatch()) total = match.captured(1).trimmed();
        break;
      }
    }
  }
  ParsedKitchenSlipV2 parsed;
  // The default is for a missing title line; a "title:" line without a value stays empty.
  parsed.title = title.value_or(QStringLiteral("New Order"));
  parsed.kot = kot.value_or(QString());
  parsed.type = type.value_or(QString());
  parsed.table = table.value_or(QString()).trimmed();
  parsed.time = time.value_or(QString());
  parsed.cust = cust.value_or(QString()).trimmed();
  parsed.itemLines = items;
  // Here an empty value counts as missing too, unlike the title.
  parsed.total = total && !total->isEmpty() ? *total : QStringLiteral("0.00");
  return parsed;
}

}  // namespace orvo
