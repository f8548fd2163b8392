#pragma once

// A kitchen order ticket travels as plain text: the selling logic writes it, the print service keeps it
// for the reprint and reads it back to draw it. The text is "\n"-separated lines:
//
//   __KOT_V2__
//   title:<status title>
//   kot:<reference>
//   type:<order type>
//   table:<table line, may be empty>
//   time:<time label>
//   cust:<customer, may be empty>
//   ---
//   <quantity> x <product name>        one per item, each followed by its add-on and note lines; every
//                                      value is one line, without control characters
//   + 1 x <add-on name>
//   + NOTE: <note>
//   ---
//   total:<sum of the item quantities>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/models/cart_line.h"
#include "core/repositories/kitchen_snapshot.h"
#include "core/utils/json.h"

namespace orvo {

class Clock;

// The header of a ticket, as the selling logic fills it.
struct KitchenSlipHeader {
  QString reference;               // "kot:"
  QString orderTypeLabel;          // "type:"
  std::optional<QString> tableLine;  // "table:", such as "Table No : 5"
  QString statusTitle;             // "title:", such as "New Order"
  QDateTime printedAt;             // a wall-clock time, written as it stands when there is no time label
  std::optional<QString> timeLabel;  // used, trimmed, when not blank
  std::optional<QString> customer;   // "cust:"
};

// A ticket text read back.
struct ParsedKitchenSlipV2 {
  QString title;
  QString kot;
  QString type;
  QString table;
  QString time;
  QString cust;
  QStringList itemLines;  // item, add-on and note lines in order, leading blanks kept
  QString total;

  bool operator==(const ParsedKitchenSlipV2&) const = default;
};

inline constexpr auto kKitchenSlipV2Marker = "__KOT_V2__";

// The ticket of the deltas whose quantity is above zero, in order.
QString buildKitchenSlipV2FromDeltas(const std::vector<KitchenDelta>& deltas, const KitchenSlipHeader& header);

// "+ 1 x " + each chosen option of each chosen add-on group (else each flat add-on), blank names left
// out, then "+ NOTE: " + the note when it is not blank; names and note go through escapeHeaderValue.
QStringList formatKitchenAddonLinesForSlip(const CartLine& line);

// A whole quantity without decimals ("2"); any other with six decimals, trailing zeros and point removed
// ("1.5", "0.333333"). A quantity above zero that six decimals would show as "0" gets as many more
// decimals as it needs to show a digit ("0.0000001").
QString formatKitchenQty(double qty);

// "DD Mon YYYY, HH:MM:SS" of the date and time as they stand ("05 Mar 2025, 14:07:09").
QString formatKitchenTime(const QDateTime& time);

// One line of the ticket: control characters left out (line breaks and tabs become blanks); trimmed.
QString escapeHeaderValue(const QString& value);

// The ticket of a table's open invoice: one item per row of `rows` that has a name, titled "New Order" and
// timed by the Saudi wall clock now. The empty text when there is no row or none has a name.
QString buildKitchenTableFullSlipV2(const Json& invoice, const QString& reference, const QList<Json>& rows,
                                    const QString& tableName, const QString& orderTypeLabel = QStringLiteral("Dine In"));
QString buildKitchenTableFullSlipV2(const Json& invoice, const QString& reference, const QList<Json>& rows,
                                    const QString& tableName, const QString& orderTypeLabel, const Clock& clock);

// None when the text is not a ticket text (its first line, trimmed, is not exactly the marker).
std::optional<ParsedKitchenSlipV2> parseKitchenSlipV2(const QString& text);

}  // namespace orvo
