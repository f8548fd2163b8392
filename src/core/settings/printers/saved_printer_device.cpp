/*
 * Reads saved printers from JSON, writes them back, and derives their route text and duplicate
 * key. Reading is strict about types but lenient about content: a text member or port of the wrong
 * type throws, while an unknown kind, paper width or margin gets a fallback. integerPart and
 * clampMargin also serve the ticket font sizes and the settings store, so a change to them reaches
 * beyond this class.
 */
#include "core/settings/printers/saved_printer_device.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>

#include "core/models/record_format_error.h"
#include "core/utils/clamp_safe.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/json_text_form.h"
#include "core/utils/number_parsing.h"
#include "platform/json/json_text.h"

namespace orvo {

namespace {

// A JSON null counts as missing. The pointer leads into object and is valid only while that object
// lives unchanged.
const Json* present(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<QString> optionalText(const Json& object, const char* key) {
  const Json* value = present(object, key);
  if (!value) return std::nullopt;
  // Other types are not converted: a host given as the number 5 throws instead of becoming "5".
  if (!value->is_string()) throw RecordFormatError(std::string("printer member \"") + key + "\" is not a text");
  return QString::fromStdString(value->get<std::string>());
}

Json jsonTextOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(); }

qint64 truncated(double value) {
  // NaN and values near or beyond the 64-bit limits are settled before the cast, because
  // converting a double that does not fit qint64 is undefined behaviour.
  if (std::isnan(value)) return 0;
  if (value >= 9.2e18) return INT64_MAX;
  if (value <= -9.2e18) return INT64_MIN;
  return static_cast<qint64>(std::trunc(value));
}

}  // namespace

int SavedPrinterDevice::clampMargin(qint64 value) { return static_cast<int>(clampSafe<qint64>(value, 0, 99)); }

// The integer part of a JSON number, kept within the 64-bit range.
qint64 SavedPrinterDevice::integerPart(const Json& number) {
  // Tested first because is_number_integer is true for unsigned numbers as well. Limiting the
  // value while it is unsigned keeps one above INT64_MAX from turning negative in the cast.
  if (number.is_number_unsigned()) {
    return static_cast<qint64>(std::min<std::uint64_t>(number.get<std::uint64_t>(), INT64_MAX));
  }
  if (number.is_number_integer()) return number.get<qint64>();
  return truncated(number.get<double>());
}

int SavedPrinterDevice::parseMargin(const Json& value) {
  // 12.9 gives 12, -5 gives 0 and 150 gives 99.
  if (value.is_number()) return clampMargin(integerPart(value));
  if (value.is_null()) return 0;
  // A text is trimmed and parsed, so " 7 " gives 7 and "abc" gives 0; other types go through their
  // text form in the same way.
  const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>()) : jsonTextForm(value);
  return clampMargin(parseWholeNumber(text.trimmed()).value_or(0));
}

SavedPrinterDevice SavedPrinterDevice::fromJson(const Json& json) {
  if (!json.is_object()) throw RecordFormatError("a saved printer is not an object");
  SavedPrinterDevice out;
  out.id = optionalText(json, "id").value_or(QString());
  out.kind = printer_connection_kind::fromCode(optionalText(json, "kind")).value_or(PrinterConnectionKind::tcp);
  out.displayName = optionalText(json, "displayName").value_or(QStringLiteral("Printer"));
  out.queueName = optionalText(json, "queueName");
  out.host = optionalText(json, "host");
  // A missing or null port keeps the value a new SavedPrinterDevice starts with.
  if (const Json* port = present(json, "port")) {
    if (!port->is_number()) throw RecordFormatError("printer member \"port\" is not a number");
    out.port = static_cast<int>(clampSafe<qint64>(integerPart(*port), INT32_MIN, INT32_MAX));
  }
  out.bluetoothAddress = optionalText(json, "bluetoothAddress");
  out.paperWidth = thermal_paper_width::fromLabel(optionalText(json, "paperWidth")).value_or(ThermalPaperWidth::mm80);
  if (const std::optional<QString> at = optionalText(json, "connectedAt")) {
    if (const std::optional<IsoDateTime> parsed = parseIsoDateTime(*at)) out.connectedAt = parsed->toDateTime().toUTC();
  }
  const auto margin = [&json](const char* key) {
    const Json* value = present(json, key);
    return value ? parseMargin(*value) : 0;
  };
  out.marginTop = margin("marginTop");
  out.marginBottom = margin("marginBottom");
  out.marginLeft = margin("marginLeft");
  out.marginRight = margin("marginRight");
  const auto fonts = json.find("kotFonts");
  // A missing member gives the default fonts, and so does null, since KotFontSizes::fromJson
  // returns them for anything but an object.
  out.kotFonts = fonts == json.end() ? KotFontSizes{} : KotFontSizes::fromJson(*fonts);
  return out;
}

Json SavedPrinterDevice::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["kind"] = printer_connection_kind::code(kind).toStdString();
  out["displayName"] = displayName.toStdString();
  // Missing texts are written as null, which present reads as missing again, so they survive a
  // round trip.
  out["queueName"] = jsonTextOrNull(queueName);
  out["host"] = jsonTextOrNull(host);
  out["port"] = port;
  out["bluetoothAddress"] = jsonTextOrNull(bluetoothAddress);
  out["paperWidth"] = thermal_paper_width::storageLabel(paperWidth).toStdString();
  out["connectedAt"] = connectedAt ? Json(connectedAt->toUTC().toString(Qt::ISODateWithMs).toStdString()) : Json();
  out["marginTop"] = marginTop;
  out["marginBottom"] = marginBottom;
  out["marginLeft"] = marginLeft;
  out["marginRight"] = marginRight;
  out["kotFonts"] = kotFonts.toJson();
  return out;
}

QList<SavedPrinterDevice> SavedPrinterDevice::listFromJsonString(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return {};
  // The try surrounds the whole loop, so one entry with a member of the wrong type empties the
  // entire result. An entry that is no object or has no id is merely skipped.
  try {
    const Json decoded = readJson(text->toStdString());
    if (!decoded.is_array()) return {};
    QList<SavedPrinterDevice> out;
    for (const Json& entry : decoded) {
      if (!entry.is_object()) continue;
      SavedPrinterDevice device = fromJson(entry);
      if (!device.id.isEmpty()) out.append(std::move(device));
    }
    return out;
  } catch (const std::exception&) {
    return {};
  }
}

SavedPrinterDevice SavedPrinterDevice::copyWith(const Changes& changes) const {
  SavedPrinterDevice out = *this;
  if (changes.paperWidth) out.paperWidth = *changes.paperWidth;
  // An empty optional means no change, so a connection time can be replaced here but not cleared.
  if (changes.connectedAt) out.connectedAt = changes.connectedAt;
  return out;
}

QString SavedPrinterDevice::routeLabel() const {
  switch (kind) {
    // The fallback applies to a missing queue name only; an empty one is returned as it is.
    case PrinterConnectionKind::usb: return queueName.value_or(displayName);
    case PrinterConnectionKind::tcp: return host.value_or(QString()) + QLatin1Char(':') + QString::number(port);
    case PrinterConnectionKind::bluetooth: return bluetoothAddress ? *bluetoothAddress : host.value_or(displayName);
    case PrinterConnectionKind::internal: return displayName;
  }
  return displayName;
}

QString SavedPrinterDevice::dedupeKey() const {
  // The route is lower-cased, so hosts that differ only in case share a key, while the queue name
  // and address at the end keep their case. A tcp printer with host "Kitchen", port 9100 and
  // neither of those gives "TCP|kitchen:9100||". The id plays no part.
  return printer_connection_kind::code(kind) + QLatin1Char('|') + routeLabel().toLower() + QLatin1Char('|') +
         queueName.value_or(QString()) + QLatin1Char('|') + bluetoothAddress.value_or(QString());
}

}  // namespace orvo
