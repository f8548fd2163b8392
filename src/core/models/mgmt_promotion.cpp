/*
 * Reads and writes promotions and their rules in the stored form. A promotion converts its rules
 * through PromotionRuleItem, and a record that is not an object throws at either level, so a bad
 * rule stops the whole promotion from being read. Missing members take the fallbacks given here,
 * which should stay in step with what toJson writes under the same keys.
 */
#include "core/models/mgmt_promotion.h"

#include "core/models/record_format_error.h"
#include "core/models/stored_record_values.h"

namespace orvo {
namespace {

// An absent date becomes null, so the key is still written.
Json promotionDateJson(const std::optional<QDateTime>& value) {
  if (!value) return Json();
  return stored::isoText(*value).toStdString();
}

}  // namespace

PromotionRuleItem PromotionRuleItem::fromJson(const Json& json) {
  if (!json.is_object()) throw RecordFormatError("a promotion rule must be an object");
  PromotionRuleItem rule;
  rule.id = stored::text(json, "id", QStringLiteral("null"));
  rule.label = stored::text(json, "label", QStringLiteral("null"));
  rule.isGroup = stored::flag(json, "isGroup", false);
  // Kept as free text and not checked against a list of known types, so an unfamiliar type
  // survives reading and writing.
  rule.ruleType = stored::text(json, "ruleType", QStringLiteral("discount"));
  rule.value = stored::real(json, "value", 0);
  // Missing means percent: a rule holding just "value" 10 besides its id and label reads as a
  // discount of 10 percent.
  rule.isPercent = stored::flag(json, "isPercent", true);
  rule.quantityCondition = stored::flag(json, "quantityCondition", false);
  return rule;
}

Json PromotionRuleItem::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["label"] = label.toStdString();
  json["isGroup"] = isGroup;
  json["ruleType"] = ruleType.toStdString();
  json["value"] = value;
  json["isPercent"] = isPercent;
  json["quantityCondition"] = quantityCondition;
  return json;
}

MgmtPromotion MgmtPromotion::fromJson(const Json& json) {
  if (!json.is_object()) throw RecordFormatError("a promotion must be an object");
  MgmtPromotion promotion;
  promotion.id = stored::text(json, "id", QStringLiteral("null"));
  promotion.name = stored::text(json, "name", QStringLiteral("null"));
  // Both flags fall back to true, so a record with only an id and a name reads as an enabled
  // promotion for all days.
  promotion.enabled = stored::flag(json, "enabled", true);
  promotion.allDays = stored::flag(json, "allDays", true);
  promotion.weekdays = stored::integerList(json, "weekdays");
  // The day and the time of day are separate members: the hour and minute are read on their own,
  // fall back to 0 and are neither range-checked nor merged into the date here.
  promotion.startDate = stored::dateTime(json, "startDate");
  promotion.startHour = stored::integer(json, "startHour", 0);
  promotion.startMinute = stored::integer(json, "startMinute", 0);
  promotion.endDate = stored::dateTime(json, "endDate");
  promotion.endHour = stored::integer(json, "endHour", 0);
  promotion.endMinute = stored::integer(json, "endMinute", 0);
  const auto rules = json.find("rules");
  // A "rules" value that is missing or not a list gives a promotion without rules instead of an
  // error; the elements of a list are held to the stricter object check.
  if (rules != json.end() && rules->is_array()) {
    for (const Json& rule : *rules) promotion.rules.append(PromotionRuleItem::fromJson(rule));
  }
  return promotion;
}

Json MgmtPromotion::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["name"] = name.toStdString();
  json["enabled"] = enabled;
  json["allDays"] = allDays;
  // Starts as an array so that no weekdays are written as [] and not null; the days keep their
  // order and any duplicates.
  Json days = Json::array();
  for (qint64 day : weekdays) days.push_back(day);
  json["weekdays"] = days;
  json["startDate"] = promotionDateJson(startDate);
  json["startHour"] = startHour;
  json["startMinute"] = startMinute;
  json["endDate"] = promotionDateJson(endDate);
  json["endHour"] = endHour;
  json["endMinute"] = endMinute;
  // Created as an array for the same reason, and filled in list order so the rules read back in
  // the same sequence.
  Json ruleList = Json::array();
  for (const PromotionRuleItem& rule : rules) ruleList.push_back(rule.toJson());
  json["rules"] = ruleList;
  return json;
}

}  // namespace orvo
