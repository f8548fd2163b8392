#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

#include "core/settings/printers/saved_printer_device.h"

namespace orvo {

class PreferenceStore;

// The last kitchen ticket, for the reprint. "pos_last_kitchen_slip_v1" keeps the whole text of the last
// ticket handled. Beside it, "pos_last_kitchen_slips_by_printer_v1" keeps, for the order of that ticket,
// the last ticket each printer was sent: when one order's lines went to several kitchen printers as
// several tickets, each printer gets its own ticket again. A ticket of another order starts afresh.
class LastKitchenSlipStorage {
public:
  static constexpr auto kKey = "pos_last_kitchen_slip_v1";
  static constexpr auto kByPrinterKey = "pos_last_kitchen_slips_by_printer_v1";

  explicit LastKitchenSlipStorage(std::shared_ptr<PreferenceStore> preferences);

  // Keeps the text as the last ticket and as the last ticket of each printer: in memory at once, on disk
  // soon after (the screen waits on no disk write for it).
  void save(const QString& text, const QList<SavedPrinterDevice>& printers = {});
  std::optional<QString> read() const;
  // The printers' normalised ids with the last ticket each was sent, in the order they were first sent
  // one; empty when none is kept or the kept value does not read.
  QList<std::pair<QString, QString>> readByPrinter() const;

private:
  std::shared_ptr<PreferenceStore> preferences_;
};

}  // namespace orvo
