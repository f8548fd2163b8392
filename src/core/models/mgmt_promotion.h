#pragma once

// A promotion of the back office, kept only on this device ("mgmt_promotions_v1"): its validity window
// and the rules that say what it applies to. The stored form is the one toJson writes; a value of the
// wrong kind under a flag, number or list key makes fromJson throw RecordFormatError.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

struct PromotionRuleItem {
  QString id;  // the product or group the rule names
  QString label;
  bool isGroup = false;
  QString ruleType = QStringLiteral("discount");
  double value = 0;
  bool isPercent = true;
  bool quantityCondition = false;

  static PromotionRuleItem fromJson(const Json& json);
  Json toJson() const;

  bool operator==(const PromotionRuleItem&) const = default;
};

struct MgmtPromotion {
  QString id;
  QString name;
  bool enabled = true;
  bool allDays = true;
  QList<qint64> weekdays;  // the valid days when allDays is false
  std::optional<QDateTime> startDate;
  qint64 startHour = 0;
  qint64 startMinute = 0;
  std::optional<QDateTime> endDate;
  qint64 endHour = 0;
  qint64 endMinute = 0;
  QList<PromotionRuleItem> rules;

  // "rules" that is not a list reads as no rules; dates that do not parse read as absent.
  static MgmtPromotion fromJson(const Json& json);
  // Every field in declaration order; absent dates as JSON null.
  Json toJson() const;

  bool operator==(const MgmtPromotion&) const = default;
};

}  // namespace orvo
