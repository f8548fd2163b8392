#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/utils/json.h"
#include "core/settings/models/printer_config.h"

namespace orvo {

// One print job of the settings record: whether it prints, the Windows print queue chosen for it and
// its print options.
struct PrintJobSetting {
  // Job ids used by the program.
  static constexpr auto kReceipt = "receipt";
  static constexpr auto kCreditPayments = "credit_payments";
  static constexpr auto kLockedSale = "locked_sale";
  static constexpr auto kKitchenTicket = "kitchen_ticket";
  static constexpr auto kServiceMessages = "service_messages";

  QString id;
  bool enabled = false;
  QString printerName;  // empty when no queue is chosen
  PrinterConfig config;

  // What copyWith may change; the id is always kept.
  struct Changes {
    std::optional<bool> enabled{};
    std::optional<QString> printerName{};
    std::optional<PrinterConfig> config{};
  };

  // "id" and "printerName" strings, "enabled" a boolean, "config" an object; each null or missing
  // member gives its default. Another type throws RecordFormatError.
  static PrintJobSetting fromJson(const Json& json);
  // "id", "enabled", "printerName", "config", in this order.
  Json toJson() const;
  PrintJobSetting copyWith(const Changes& changes) const;

  // The five jobs of a new record, in order, each disabled with no queue and the default options.
  static QList<PrintJobSetting> defaultJobs();

  bool operator==(const PrintJobSetting&) const = default;
};

// The `enabled` of the first job whose id equals `jobId` exactly; false when no job has that id.
bool isPrintJobEnabled(const QList<PrintJobSetting>& jobs, const QString& jobId);

}  // namespace orvo
