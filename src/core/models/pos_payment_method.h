#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// One payment method of the branch (cash, card, mada, bank transfer, ...), as offered on the payment
// buttons. The default value is the empty method: no id, key or label, sort order 0, active.
struct PosPaymentMethod {
  QString id;         // the back end's id in text form; the method key when the record has none
  QString methodKey;  // trimmed, lower case: how every part of the program compares methods
  QString label;
  qint64 sortOrder = 0;
  bool isActive = true;
  std::optional<QString> icon;
  std::optional<QString> textColor;        // a colour text, see parseHexColor
  std::optional<QString> backgroundColor;

  // From a flattened record; never fails. The key from the first present of "method",
  // "payment_method", "code", "payment_method_code", "name", "payment_method_name", "title", "label",
  // "value"; the label from "name", "payment_method_name", "title", "label" (else that raw method
  // text), the key's label when blank; inactive only for "is_active" false, 0 or "0" or "enabled"
  // false.
  static PosPaymentMethod fromApi(const Json& record);
  // A bare method name (trimmed; blank gives the empty method), a record (fromApi), or the empty
  // method for anything else.
  static PosPaymentMethod fromApiValue(const Json& value);

  bool operator==(const PosPaymentMethod&) const = default;
};

// The text trimmed and in lower case.
QString normalizePaymentMethodKey(const QString& method);

// The fixed English label of a method: "—" for no key; "Cash", "Debit", "Credit", "Card", "Mada";
// "Bank transfer" for a key holding "bank" or "transfer"; otherwise the text with "_" as blanks and
// each word capitalised ("apple_pay" gives "Apple Pay").
QString formatPaymentMethodLabel(const QString& method);

// Whether the method's key is "cash".
bool isCashLikePaymentMethod(const QString& method);

// A colour text of a method's button: "#" optional; three hex digits doubled, six made opaque, eight
// read as AARRGGBB. Nothing for a blank text, another length or a non-hex digit.
std::optional<QColor> parseHexColor(const std::optional<QString>& text);

}  // namespace orvo
