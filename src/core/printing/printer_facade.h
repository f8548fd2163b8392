#pragma once

// The saved receipt and kitchen printers and their options. For now it only offers the steps the
// settings notifier and the start-up bootstrap need; until printers can be saved they do nothing.
#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>

#include "features/settings/models/print_job_setting.h"
#include "platform/reactive/provider.h"

namespace orvo {

class PrinterFacade {
public:
  virtual ~PrinterFacade() = default;

  // Loads the saved printers and their options once; later calls share that load.
  virtual QCoro::Task<void> ensureLoaded() { co_return; }

  // Makes every enabled print job that names a print queue have that queue as a saved printer.
  virtual QCoro::Task<void> syncJobsToDevices(QList<PrintJobSetting> jobs) { co_return; }
};

inline const Provider<std::shared_ptr<PrinterFacade>> printerFacadeProvider{
    [](Ref&) { return std::make_shared<PrinterFacade>(); }, {.name = QStringLiteral("printerFacadeProvider")}};

}  // namespace orvo
