/*
 * Turns the line styles of kitchen tickets into JSON and back, accepting several stored forms of
 * the same setting. KotFontSizes::fromJsonString parses the text and hands it to
 * KotFontSizes::fromJson, which passes each key to KotLineStyle::fromJson. Sizes are held to 1..8
 * on reading and once more in toJson, because the public size field can be set directly to
 * something else.
 */
#include "core/settings/printers/kot_font_sizes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "core/utils/clamp_safe.h"
#include "core/settings/printers/saved_printer_device.h"
#include "core/utils/json_text_form.h"
#include "core/utils/number_parsing.h"
#include "platform/json/json_text.h"

namespace orvo {

namespace {

constexpr int kMinSize = 1;
constexpr int kMaxSize = 8;

// Clamps while the value still has 64 bits, so the cast to int cannot wrap: 4294967297 becomes 8,
// not 1.
int clampSize(qint64 size) { return static_cast<int>(clampSafe<qint64>(size, kMinSize, kMaxSize)); }

bool isBig(const QString& text) { return text.trimmed().compare(QLatin1String("big"), Qt::CaseInsensitive) == 0; }

int sizeOf(const Json& value) {
  // The fraction is dropped before clamping: 2.9 gives 2, while 0.5 gives 0 and so ends at 1.
  if (value.is_number()) return clampSize(SavedPrinterDevice::integerPart(value));
  if (value.is_string()) {
    const QString text = QString::fromStdString(value.get<std::string>());
    if (isBig(text)) return 2;
    return clampSize(parseWholeNumber(text.trimmed()).value_or(1));
  }
  return 1;
}

bool boldOf(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // Exactly 1 is bold; 2 or 0.5 is not.
  if (value.is_number()) return value.get<double>() == 1.0;
  if (value.is_null()) return false;
  return jsonTextForm(value) == QLatin1String("true");
}

KotLineStyle member(const Json& object, const char* key) {
  const auto it = object.find(key);
  // A missing key is handed on as null, which is neither a text nor an object and so comes back as
  // size 1, not bold, rather than as the default of that field.
  return KotLineStyle::fromJson(it == object.end() ? Json() : *it);
}

}  // namespace

KotLineStyle KotLineStyle::fromJson(const Json& json) {
  if (json.is_string()) {
    return isBig(QString::fromStdString(json.get<std::string>())) ? KotLineStyle{2, false} : KotLineStyle{1, false};
  }
  if (!json.is_object()) return {1, false};
  const auto size = json.find("size");
  const auto bold = json.find("bold");
  return {size == json.end() ? 1 : sizeOf(*size), bold != json.end() && boldOf(*bold)};
}

Json KotLineStyle::toJson() const { return Json{{"size", clampedSize()}, {"bold", bold}}; }

KotLineStyle KotLineStyle::copyWith(const Changes& changes) const {
  // A size that is not changed is carried over as it stands, even outside 1..8.
  return {changes.size ? clampSize(*changes.size) : size, changes.bold.value_or(bold)};
}

int KotLineStyle::clampedSize() const { return clampSize(size); }

KotFontSizes KotFontSizes::fromJson(const Json& json) {
  if (!json.is_object()) return {};
  // Filled by position, so the order here must follow the field order of the struct; copyWith
  // depends on the same order.
  KotFontSizes out{member(json, "title"),    member(json, "ref"),  member(json, "orderType"),
                   member(json, "time"),     member(json, "customer"), member(json, "item"),
                   member(json, "addon"),    member(json, "total")};
  // Tickets saved when every line printed at the smallest size.
  if (out.item.clampedSize() == 1 && out.addon.clampedSize() == 1 && out.time.clampedSize() == 1 &&
      out.customer.clampedSize() == 1) {
    // The other four styles keep what was read, so an empty object gives an item of size 3 in bold
    // but a title of size 1, not bold.
    out.time = {2, false};
    out.customer = {2, false};
    out.item = {3, true};
    out.addon = {2, true};
  }
  return out;
}

Json KotFontSizes::toJson() const {
  Json out = Json::object();
  out["title"] = title.toJson();
  out["ref"] = ref.toJson();
  out["orderType"] = orderType.toJson();
  out["time"] = time.toJson();
  out["customer"] = customer.toJson();
  out["item"] = item.toJson();
  out["addon"] = addon.toJson();
  out["total"] = total.toJson();
  return out;
}

KotFontSizes KotFontSizes::fromJsonString(const std::optional<QString>& text) {
  if (!text || text->trimmed().isEmpty()) return {};
  const Json decoded = readJson(text->toStdString());
  if (decoded.is_discarded()) return {};
  return fromJson(decoded);
}

QString KotFontSizes::toJsonString() const { return QString::fromStdString(toJson().dump()); }

KotFontSizes KotFontSizes::copyWith(const Changes& changes) const {
  return {changes.title.value_or(title),       changes.ref.value_or(ref),   changes.orderType.value_or(orderType),
          changes.time.value_or(time),         changes.customer.value_or(customer), changes.item.value_or(item),
          changes.addon.value_or(addon),       changes.total.value_or(total)};
}

}  // namespace orvo
