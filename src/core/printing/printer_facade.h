#pragma once

// The saved receipt and kitchen printers and their options. For now it only offers the step the
// settings notifier needs when a record is saved; until printers can be saved it does nothing.
#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>

#include "features/settings/models/print_job_setting.h"
#include "platform/reactive/provider.h"

namespace orvo {

class PrinterFacade {
public:
  virtual ~PrinterFacade() = default;

  // Makes every enabled print job that names a print queue have that queue as a saved printer.
  virtual QCoro::Task<void> syncJobsToDevices(QList<PrintJobSetting> jobs) { co_return; }
};

inline const Provider<std::shared_ptr<PrinterFacade>> printerFacadeProvider{
    [](Ref&) { return std::make_shared<PrinterFacade>(); }, {.name = QStringLiteral("printerFacadeProvider")}};

}  // namespace orvo
