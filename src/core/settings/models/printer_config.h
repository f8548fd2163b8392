#pragma once

#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// The print options of one print job. A default-constructed value is the default options record.
struct PrinterConfig {
  QString printerType = QStringLiteral("windows_printer");
  QString paperSize = QStringLiteral("58_mm");
  int numberOfCopies = 1;
  bool openCashDrawer = false;
  int marginTop = 0;
  int marginBottom = 0;
  int marginLeft = 0;
  int marginRight = 0;
  QString header;  // printed above the document when not blank
  QString footer;  // printed below the document when not blank
  QString headerAlignment = QStringLiteral("center");  // "center" centres; any other value aligns to the start
  QString footerAlignment = QStringLiteral("center");
  bool printBarcode = true;
  bool printLogoFullWidth = false;
  bool rightToLeft = false;
  QString fontFamily;
  int fontSizePercent = 100;

  // The options that copyWith may change; the other eleven are always kept.
  struct Changes {
    std::optional<int> numberOfCopies{};
    std::optional<bool> openCashDrawer{};
    std::optional<int> marginTop{};
    std::optional<int> marginBottom{};
    std::optional<int> marginLeft{};
    std::optional<int> marginRight{};
  };

  // Null (or a missing object, passed as null) gives the default options. Each member must have its
  // table type or be null (null or missing gives the default); another type throws RecordFormatError.
  static PrinterConfig fromJson(const Json& json);
  // The 17 members in declaration order.
  Json toJson() const;
  PrinterConfig copyWith(const Changes& changes) const;

  bool operator==(const PrinterConfig&) const = default;
};

}  // namespace orvo
