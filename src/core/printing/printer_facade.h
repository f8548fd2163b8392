#pragma once

// The one entry point to the saved printers and printer options: choosing the printers of a document,
// finding, checking, saving and removing printers, and turning the print queues that the settings
// record's print jobs name into saved printers. All state is the store's.
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/printing/arabic_print_mode.h"
#include "core/printing/thermal_paper_width.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/printers/printer_results.h"
#include "core/settings/printers/saved_printer_device.h"

namespace orvo {

class Clock;
class PosReceiptTransport;
class PrinterSettingsStore;

class PrinterFacade {
public:
  PrinterFacade(std::shared_ptr<PrinterSettingsStore> store, std::shared_ptr<PosReceiptTransport> transport);
  PrinterFacade(std::shared_ptr<PrinterSettingsStore> store, std::shared_ptr<PosReceiptTransport> transport,
                Clock& clock);
  virtual ~PrinterFacade();

  // Loads the saved printers and their options once; later calls share that load.
  virtual QCoro::Task<void> ensureLoaded();

  QList<SavedPrinterDevice> invoicePrinters() const;
  QList<SavedPrinterDevice> kitchenPrinters() const;
  QCoro::Task<void> saveInvoicePrinters(QList<SavedPrinterDevice> printers);
  QCoro::Task<void> saveKitchenPrinters(QList<SavedPrinterDevice> printers);

  // The receipt printers.
  QList<SavedPrinterDevice> resolveInvoiceTargets() const;
  // The kitchen printers, else the receipt printers.
  QList<SavedPrinterDevice> resolveKitchenTargets() const;
  // The trimmed id among the kitchen printers first, then the receipt printers; none for a blank id.
  std::optional<SavedPrinterDevice> findDeviceById(const QString& id) const;

  ThermalPaperWidth paperWidth() const;
  ArabicPrintMode arabicPrintMode() const;
  int kitchenPrintQty() const;
  QCoro::Task<void> setPaperWidth(ThermalPaperWidth width);
  QCoro::Task<void> setArabicPrintMode(ArabicPrintMode mode);

  // Checks the draft and, when the check passes, saves it with the time of the check in its role's list: in
  // the place of the saved printer with its id (an edit), else at the end; saved printers with the same
  // dedupe key go. A failed check is answered as it is
  // and saves nothing.
  QCoro::Task<PrinterConnectResult> connectAndSave(SavedPrinterDevice draft, bool kitchen);
  QCoro::Task<void> removePrinter(bool kitchen, QString id);
  // Saves the queue as a usb printer of the role unless one is saved under that display or queue name.
  // Its id is "job_" + role + "_" + the stable hash of the trimmed name, the same on every run.
  QCoro::Task<void> upsertQueueIfMissing(QString queueName, bool kitchen);
  // Every enabled job that names a queue: "kitchen_ticket" to the kitchen printers, every other job to the
  // receipt printers; one after the other.
  virtual QCoro::Task<void> syncJobsToDevices(QList<PrintJobSetting> jobs);

  // The list without the printers that have the printer's dedupe key or id, with the printer in the place of
  // the one with its id, else at the end.
  static QList<SavedPrinterDevice> upsert(const QList<SavedPrinterDevice>& list, const SavedPrinterDevice& printer);
  static std::optional<SavedPrinterDevice> findInList(const QList<SavedPrinterDevice>& list, const QString& name);
  // A Bluetooth draft that names the inner printer of a Sunmi device becomes that device's built-in printer
  // when the device has one (never on this platform).
  static SavedPrinterDevice normalizeSunmiInnerPrinterDraft(const SavedPrinterDevice& draft);

  static QString queuePrinterId(const QString& trimmedName, bool kitchen);

protected:
  // For test doubles that override what they are asked.
  PrinterFacade();

private:
  std::shared_ptr<PrinterSettingsStore> store_;
  std::shared_ptr<PosReceiptTransport> transport_;
  Clock* clock_;
};

}  // namespace orvo
