/*
 * Maps a job's print options to and from JSON and makes changed copies of them. Reading checks
 * each member's type through the strict field readers and fills gaps from a default-constructed
 * record, so the defaults are kept in one place, the member initialisers. A new option needs a
 * line in both fromJson and toJson, or it is lost between a save and the next load.
 */
#include "core/settings/models/printer_config.h"

#include "core/models/json_writers.h"
#include "core/settings/models/strict_json_fields.h"

namespace orvo {

PrinterConfig PrinterConfig::fromJson(const Json& json) {
  namespace f = settings_json;
  // Source of every fallback below: a record holding only "marginTop": 3 comes back with one copy,
  // 100 percent font size and that margin.
  const PrinterConfig d;
  if (json.is_null()) return d;
  // Needed because the field readers treat a non-object as having no members: without this check a
  // stored text or list would pass silently as the default options. Null must be handled first,
  // since it is not an object either.
  if (!json.is_object()) f::wrongType("config", "an object");
  PrinterConfig c;
  c.printerType = f::text(json, "printerType", d.printerType);
  c.paperSize = f::text(json, "paperSize", d.paperSize);
  c.numberOfCopies = f::integer(json, "numberOfCopies", d.numberOfCopies);
  c.openCashDrawer = f::flag(json, "openCashDrawer", d.openCashDrawer);
  c.marginTop = f::integer(json, "marginTop", d.marginTop);
  c.marginBottom = f::integer(json, "marginBottom", d.marginBottom);
  c.marginLeft = f::integer(json, "marginLeft", d.marginLeft);
  c.marginRight = f::integer(json, "marginRight", d.marginRight);
  c.header = f::text(json, "header", d.header);
  c.footer = f::text(json, "footer", d.footer);
  c.headerAlignment = f::text(json, "headerAlignment", d.headerAlignment);
  c.footerAlignment = f::text(json, "footerAlignment", d.footerAlignment);
  c.printBarcode = f::flag(json, "printBarcode", d.printBarcode);
  c.printLogoFullWidth = f::flag(json, "printLogoFullWidth", d.printLogoFullWidth);
  c.rightToLeft = f::flag(json, "rightToLeft", d.rightToLeft);
  c.fontFamily = f::text(json, "fontFamily", d.fontFamily);
  c.fontSizePercent = f::integer(json, "fontSizePercent", d.fontSizePercent);
  return c;
}

Json PrinterConfig::toJson() const {
  Json j = Json::object();
  j["printerType"] = jsonText(printerType);
  j["paperSize"] = jsonText(paperSize);
  j["numberOfCopies"] = numberOfCopies;
  j["openCashDrawer"] = openCashDrawer;
  j["marginTop"] = marginTop;
  j["marginBottom"] = marginBottom;
  j["marginLeft"] = marginLeft;
  j["marginRight"] = marginRight;
  j["header"] = jsonText(header);
  j["footer"] = jsonText(footer);
  j["headerAlignment"] = jsonText(headerAlignment);
  j["footerAlignment"] = jsonText(footerAlignment);
  j["printBarcode"] = printBarcode;
  j["printLogoFullWidth"] = printLogoFullWidth;
  j["rightToLeft"] = rightToLeft;
  j["fontFamily"] = jsonText(fontFamily);
  j["fontSizePercent"] = fontSizePercent;
  return j;
}

// Only an absent change keeps the current value, so an explicit 0 or false is applied: a left
// margin of 4 changed to 0 becomes 0.
PrinterConfig PrinterConfig::copyWith(const Changes& changes) const {
  PrinterConfig c = *this;
  c.numberOfCopies = changes.numberOfCopies.value_or(numberOfCopies);
  c.openCashDrawer = changes.openCashDrawer.value_or(openCashDrawer);
  c.marginTop = changes.marginTop.value_or(marginTop);
  c.marginBottom = changes.marginBottom.value_or(marginBottom);
  c.marginLeft = changes.marginLeft.value_or(marginLeft);
  c.marginRight = changes.marginRight.value_or(marginRight);
  return c;
}

}  // namespace orvo
