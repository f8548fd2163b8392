/*
 * Turns the back end's payment method records, or bare method names, into PosPaymentMethod values
 * and holds the text rules they rest on. A record or name is first reduced to a trimmed,
 * lower-case key, which also stands in for a missing id and supplies the label when a record's own
 * is blank. Button colours are kept as text here and become colours only through parseHexColor.
 */
#include "core/models/pos_payment_method.h"

#include <QStringList>

#include <algorithm>

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {
namespace {

// Either flag alone can switch the method off, so true in one does not outweigh false in the
// other. A record with neither flag stays active.
bool isInactive(const Json& record) {
  const Json& active = firstPresentValue(record, "is_active");
  const Json& enabled = firstPresentValue(record, "enabled");
  if (active.is_boolean() && !active.get<bool>()) return true;
  if (enabled.is_boolean() && !enabled.get<bool>()) return true;
  if (active.is_number() && active.get<double>() == 0) return true;
  return active.is_string() && active.get<std::string>() == "0";
}

}  // namespace

PosPaymentMethod PosPaymentMethod::fromApi(const Json& record) {
  const QString rawMethod = readText(record, {"method", "payment_method", "code", "payment_method_code", "name",
                                              "payment_method_name", "title", "label", "value"});
  const QString key = normalizePaymentMethodKey(rawMethod);

  PosPaymentMethod method;
  method.label = readText(record, {"name", "payment_method_name", "title", "label"}, rawMethod).trimmed();
  // A blank name does not fall through to the raw method text: "method" "mada" with "name" " "
  // gives "Mada" by way of the key.
  if (method.label.isEmpty()) method.label = formatPaymentMethodLabel(key);
  const QString idText = readText(record, "id", key);
  method.icon = readNonBlankText(record, {"icon", "icon_name", "lucide_icon"});
  method.textColor = readNonBlankText(record, {"textColor", "text_color", "fg_color", "foreground"});
  method.backgroundColor = readNonBlankText(record, {"backgroundColor", "background_color", "bg_color", "background"});
  // Key and id stand in for each other: a record holding nothing but the id 7 gets the key "7"
  // and, having no method text, the label "—".
  method.methodKey = key.isEmpty() ? idText.toLower() : key;
  method.id = idText.isEmpty() ? key : idText;
  method.sortOrder = wholeNumberOf(record, "sort_order").value_or(0);
  method.isActive = !isInactive(record);
  return method;
}

PosPaymentMethod PosPaymentMethod::fromApiValue(const Json& value) {
  if (value.is_object()) return fromApi(value);
  if (!value.is_string()) return {};
  const QString text = jsonTextForm(value).trimmed();
  if (text.isEmpty()) return {};
  PosPaymentMethod method;
  method.id = normalizePaymentMethodKey(text);
  method.methodKey = method.id;
  // The label is made from the text, not the key, so inner capitals survive: "gift_CARD" gives the
  // key "gift_card" and the label "Gift CARD".
  method.label = formatPaymentMethodLabel(text);
  return method;
}

QString normalizePaymentMethodKey(const QString& method) { return method.trimmed().toLower(); }

QString formatPaymentMethodLabel(const QString& method) {
  const QString key = normalizePaymentMethodKey(method);
  if (key.isEmpty()) return QStringLiteral("—");
  if (key == u"cash") return QStringLiteral("Cash");
  if (key == u"debit") return QStringLiteral("Debit");
  if (key == u"credit") return QStringLiteral("Credit");
  if (key == u"card") return QStringLiteral("Card");
  if (key == u"mada") return QStringLiteral("Mada");
  if (key.contains(u"bank") || key.contains(u"transfer")) return QStringLiteral("Bank transfer");

  QStringList words = method.trimmed().replace(u'_', u' ').split(u' ');
  for (QString& word : words) {
    if (!word.isEmpty()) word[0] = word[0].toUpper();
  }
  return words.join(u' ');
}

bool isCashLikePaymentMethod(const QString& method) { return normalizePaymentMethodKey(method) == u"cash"; }

std::optional<QColor> parseHexColor(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  if (text->trimmed().isEmpty()) return std::nullopt;
  QString hex = *text;
  if (hex.startsWith(u'#')) hex.remove(0, 1);
  const auto isHexDigit = [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
  };
  // The digits are checked here because toUInt would also take a sign or a "0x" prefix. A lone "#"
  // passes with no digits and is turned away by the length test below.
  if (!std::all_of(hex.cbegin(), hex.cend(), isHexDigit)) return std::nullopt;
  if (hex.size() == 3) {
    hex = QString(hex[0]) + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
  }
  // QColor::fromRgba takes the top byte as alpha, so "1af" becomes "11aaff" and then "FF11aaff",
  // fully opaque.
  if (hex.size() == 6) hex.prepend(QStringLiteral("FF"));
  if (hex.size() != 8) return std::nullopt;
  bool ok = false;
  const quint32 argb = hex.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return QColor::fromRgba(argb);
}

}  // namespace orvo
