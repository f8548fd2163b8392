#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace orvo {

// The back-office product editor's draft, as handed to the products client.
struct NewProductDraft {
  QString name;
  QString code;  // the product number as typed
  QString narration;
  double salePrice = 0;
  double vatRate = 0;  // percent
  bool salePriceExcludesVat = false;
  QString groupName;  // the chosen category's name, else the typed group
  std::optional<QString> categoryId;
  std::vector<qint64> addonGroupIds;
  std::optional<QString> taxCode;
  std::optional<qint64> productSkuId;
  std::optional<qint64> stock;
  std::optional<QByteArray> imageBytes;
  std::optional<QString> imageFileName;

  bool operator==(const NewProductDraft&) const = default;
};

}  // namespace orvo
