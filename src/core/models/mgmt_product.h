#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

#include "core/models/sync_status.h"
#include "core/utils/json.h"

namespace orvo {

// The fields MgmtProduct::copyWith may replace besides the group and the change time; a field left
// empty is copied.
struct MgmtProductChanges {
  std::optional<qint64> code{};
  std::optional<QString> name{};
  std::optional<double> salePriceExTax{};
  std::optional<QString> taxes{};
  std::optional<QString> taxCode{};
  std::optional<double> vatRate{};
  std::optional<double> salePrice{};
  std::optional<QString> narration{};
  std::optional<QString> categoryId{};
  std::optional<std::vector<qint64>> addonGroupIds{};
};

// The back office's view of one product: a row of the product list and the editor's start.
struct MgmtProduct {
  qint64 code = 0;  // the product's id on the back end; 0 when unknown
  QString name;
  QString group = QStringLiteral("Products");  // the product group's name; "Products" is the root
  QString barcode;
  double cost = 0;
  double salePriceExTax = 0;
  QString taxes;  // as shown in the list, such as "15%"
  QString taxCode;
  double vatRate = 0;  // percent
  double salePrice = 0;  // including VAT
  bool active = true;
  QString unit;
  QString narration;
  std::optional<QString> categoryId;
  std::vector<qint64> addonGroupIds;
  std::optional<qint64> productSkuId;
  std::optional<qint64> parentProductId;  // the id used when products are reordered
  qint64 sortOrder = 0;
  std::optional<qint64> stock;
  std::optional<QString> imageUrl;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;
  SyncStatus syncStatus = SyncStatus::synced;

  // The device-local stored form, keys named after the fields. "categoryId", "productSkuId",
  // "stock" and "imageUrl" only when present; "createdAt" and "updatedAt" as ISO-8601 text or null;
  // the parent product id and the sort order are not stored.
  Json toJson() const;
  // Reads the stored form back. Since only toJson writes it, a value of the wrong kind under a key
  // read as a number, a flag, a list of numbers or the sync status name is not guessed at: it
  // throws RecordFormatError. Unparseable times read as absent, an unknown sync status as synced.
  static MgmtProduct fromJson(const Json& j);

  // A changed copy, marked pending.
  MgmtProduct copyWith(const QString& newGroup, const std::optional<QDateTime>& newUpdatedAt,
                       const MgmtProductChanges& changes = {}) const;

  bool operator==(const MgmtProduct&) const = default;
};

}  // namespace orvo
