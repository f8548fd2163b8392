#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// The fields PosCategory::copyWith may replace; a field left empty is copied.
struct PosCategoryChanges {
  std::optional<QString> name{};
  std::optional<QString> nameEn{};
  std::optional<QString> nameAr{};
  std::optional<bool> isActive{};
  std::optional<qint64> productsCount{};
  std::optional<qint64> sortOrder{};
  std::optional<QString> kotPrinterId{};
  bool clearKotPrinterId = false;  // wins over kotPrinterId
};

// One category of the selling grid, with the printer that receives its kitchen tickets.
struct PosCategory {
  QString id;  // text form; empty when absent
  QString name;
  std::optional<QString> nameEn;
  std::optional<QString> nameAr;
  bool isActive = true;
  qint64 productsCount = 0;
  qint64 sortOrder = 0;
  std::optional<QString> kotPrinterId;

  // The name falls back to the English, then the Arabic name. "is_active" is false only for
  // false, 0, "false", "0" and "inactive"; the order from "sort_order", "order_index",
  // "display_order" or "position"; the printer from "kot_printer_id", "kitchen_printer_id" or
  // "kotPrinterId", trimmed.
  static PosCategory fromJson(const Json& j);

  // The id is always kept.
  PosCategory copyWith(const PosCategoryChanges& changes) const;

  bool operator==(const PosCategory&) const = default;
};

}  // namespace orvo
