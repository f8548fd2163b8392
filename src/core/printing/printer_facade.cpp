/*
 * Most reads and option changes go straight to the store, which holds the lists and options. The
 * methods that change a printer list on their own (connectAndSave, removePrinter,
 * upsertQueueIfMissing) share one path: wait for the load, read the role's current list, build a
 * new list from it and write that whole list back. Adding goes through upsert, which keeps a list
 * free of repeated ids and dedupe keys for the printer being added. The plain getters and setters
 * do not wait for the load, so a caller awaits ensureLoaded before relying on them.
 */
#include "core/printing/printer_facade.h"

#include <utility>

#include "core/printing/bluetooth_printer_client.h"
#include "core/printing/pos_receipt_transport.h"
#include "core/utils/stable_hash.h"
#include "core/settings/printers/printer_settings_store.h"
#include "platform/async/clock.h"

namespace orvo {

// Leaves the store and the transport null, so a subclass built this way must override the methods
// it is asked for; the others would go through a null pointer. The clock is set.
PrinterFacade::PrinterFacade() : clock_(&systemClock()) {}

PrinterFacade::PrinterFacade(std::shared_ptr<PrinterSettingsStore> store, std::shared_ptr<PosReceiptTransport> transport)
    : PrinterFacade(std::move(store), std::move(transport), systemClock()) {}

// The clock is kept as a plain pointer and must outlive the facade.
PrinterFacade::PrinterFacade(std::shared_ptr<PrinterSettingsStore> store, std::shared_ptr<PosReceiptTransport> transport,
                             Clock& clock)
    : store_(std::move(store)), transport_(std::move(transport)), clock_(&clock) {}

PrinterFacade::~PrinterFacade() = default;

QCoro::Task<void> PrinterFacade::ensureLoaded() { co_await store_->ensureLoaded(); }

QList<SavedPrinterDevice> PrinterFacade::invoicePrinters() const { return store_->invoicePrinters(); }
QList<SavedPrinterDevice> PrinterFacade::kitchenPrinters() const { return store_->kitchenPrinters(); }

QCoro::Task<void> PrinterFacade::saveInvoicePrinters(QList<SavedPrinterDevice> printers) {
  co_await store_->setInvoicePrinters(std::move(printers));
}

QCoro::Task<void> PrinterFacade::saveKitchenPrinters(QList<SavedPrinterDevice> printers) {
  co_await store_->setKitchenPrinters(std::move(printers));
}

QList<SavedPrinterDevice> PrinterFacade::resolveInvoiceTargets() const { return invoicePrinters(); }

QList<SavedPrinterDevice> PrinterFacade::resolveKitchenTargets() const {
  const QList<SavedPrinterDevice> kitchen = kitchenPrinters();
  // The fallback is for the whole list: one saved kitchen printer is enough to keep the receipt
  // printers out.
  return kitchen.isEmpty() ? invoicePrinters() : kitchen;
}

std::optional<SavedPrinterDevice> PrinterFacade::findDeviceById(const QString& id) const {
  const QString wanted = id.trimmed();
  if (wanted.isEmpty()) return std::nullopt;
  // Only the wanted id is trimmed; saved ids are compared as they are stored.
  for (const QList<SavedPrinterDevice>& list : {kitchenPrinters(), invoicePrinters()}) {
    for (const SavedPrinterDevice& printer : list) {
      if (printer.id == wanted) return printer;
    }
  }
  return std::nullopt;
}

ThermalPaperWidth PrinterFacade::paperWidth() const { return store_->paperWidth(); }
ArabicPrintMode PrinterFacade::arabicPrintMode() const { return store_->arabicPrintMode(); }
int PrinterFacade::kitchenPrintQty() const { return store_->kitchenPrintQty(); }

QCoro::Task<void> PrinterFacade::setPaperWidth(ThermalPaperWidth width) { co_await store_->setPaperWidth(width); }

QCoro::Task<void> PrinterFacade::setArabicPrintMode(ArabicPrintMode mode) { co_await store_->setArabicPrintMode(mode); }

QList<SavedPrinterDevice> PrinterFacade::upsert(const QList<SavedPrinterDevice>& list, const SavedPrinterDevice& printer) {
  const QString key = printer.dedupeKey();
  QList<SavedPrinterDevice> out;
  // An edited printer keeps its id and takes its old place, whatever of its address changed; printers with
  // the same dedupe key go.
  std::optional<qsizetype> place;
  for (const SavedPrinterDevice& saved : list) {
    // An empty id matches no saved printer, so a draft without one is treated as new and can
    // replace others through its dedupe key alone.
    if (!printer.id.isEmpty() && saved.id == printer.id) {
      // The place is counted in the kept entries, not in the old list, so it stays valid when
      // earlier printers are dropped. With A, B, C saved and a printer that has C's id and A's
      // key, A goes, B is kept, the place is 1 and the result is B, printer.
      if (!place) place = out.size();
      continue;
    }
    if (saved.dedupeKey() != key) out.append(saved);
  }
  if (place) {
    out.insert(*place, printer);
  } else {
    out.append(printer);
  }
  return out;
}

std::optional<SavedPrinterDevice> PrinterFacade::findInList(const QList<SavedPrinterDevice>& list, const QString& name) {
  for (const SavedPrinterDevice& printer : list) {
    // The comparison is exact, including case; callers trim the name first. A printer without a
    // queue name can match by its display name only.
    if (printer.displayName == name || printer.queueName == name) return printer;
  }
  return std::nullopt;
}

SavedPrinterDevice PrinterFacade::normalizeSunmiInnerPrinterDraft(const SavedPrinterDevice& draft) {
  if (draft.kind != PrinterConnectionKind::bluetooth) return draft;
  // The host stands in only when no Bluetooth address is set at all; an address that is set but
  // empty still wins over it.
  const QString address = draft.bluetoothAddress.value_or(draft.host.value_or(QString())).trimmed();
  if (!BluetoothPrinterClient::isSunmiVirtualInnerPrinterName(draft.displayName, address) ||
      !InternalPrinterClient::isAvailable()) {
    return draft;
  }
  // Starting from a copy keeps the draft's id, so an edited printer still finds its old place in
  // upsert. The fields that described the Bluetooth connection are then cleared.
  SavedPrinterDevice internal = draft;
  internal.kind = PrinterConnectionKind::internal;
  internal.displayName = draft.displayName.trimmed().isEmpty() ? QStringLiteral("Built-in printer") : draft.displayName.trimmed();
  internal.queueName.reset();
  internal.host.reset();
  internal.bluetoothAddress.reset();
  internal.port = 9100;
  return internal;
}

QCoro::Task<PrinterConnectResult> PrinterFacade::connectAndSave(SavedPrinterDevice draft, bool kitchen) {
  co_await ensureLoaded();
  // Done before the check, so that the connection that is verified is the same one that is saved.
  const SavedPrinterDevice normalized = normalizeSunmiInnerPrinterDraft(draft);
  const PrinterConnectResult check = co_await transport_->verify(normalized);
  if (!check.success) co_return check;
  const SavedPrinterDevice saved = normalized.copyWith({.connectedAt = clock_->now().toUTC()});
  // Named first: GCC 12 destroys values built inside a co_await expression twice.
  auto saving = kitchen ? saveKitchenPrinters(upsert(kitchenPrinters(), saved))
                        : saveInvoicePrinters(upsert(invoicePrinters(), saved));
  co_await std::move(saving);
  // The kinds differ in this way only when the draft was turned into the built-in printer; the
  // user is told, because the saved entry is not the one they chose.
  if (draft.kind == PrinterConnectionKind::bluetooth && normalized.kind == PrinterConnectionKind::internal) {
    co_return PrinterConnectResult::ok(
        QStringLiteral("Saved as built-in Sunmi printer (recommended over Bluetooth InnerPrinter)."));
  }
  co_return PrinterConnectResult{true, check.message};
}

QCoro::Task<void> PrinterFacade::removePrinter(bool kitchen, QString id) {
  co_await ensureLoaded();
  QList<SavedPrinterDevice> kept;
  for (const SavedPrinterDevice& printer : kitchen ? kitchenPrinters() : invoicePrinters()) {
    // An unknown id drops nothing, and the same list is written back.
    if (printer.id != id) kept.append(printer);
  }
  if (kitchen) {
    co_await saveKitchenPrinters(std::move(kept));
  } else {
    co_await saveInvoicePrinters(std::move(kept));
  }
}

// The role is part of the id, so one queue used for both roles gets two different ids.
QString PrinterFacade::queuePrinterId(const QString& trimmedName, bool kitchen) {
  return QStringLiteral("job_%1_%2")
      .arg(kitchen ? QStringLiteral("kitchen") : QStringLiteral("invoice"))
      .arg(QString::number(stableHash(trimmedName)));
}

// The name is taken by value because the coroutine still uses it after it has been suspended, when
// a caller's string may be gone.
QCoro::Task<void> PrinterFacade::upsertQueueIfMissing(QString queueName, bool kitchen) {
  co_await ensureLoaded();
  const QString name = queueName.trimmed();
  if (name.isEmpty()) co_return;
  const QList<SavedPrinterDevice> list = kitchen ? kitchenPrinters() : invoicePrinters();
  // A printer already saved under this name is left untouched, with the settings the user gave it.
  if (findInList(list, name)) co_return;
  SavedPrinterDevice printer;
  printer.id = queuePrinterId(name, kitchen);
  printer.kind = PrinterConnectionKind::usb;
  printer.displayName = name;
  printer.queueName = name;
  printer.port = 9100;
  printer.paperWidth = ThermalPaperWidth::mm80;
  printer.connectedAt = clock_->now().toUTC();
  auto saving = kitchen ? saveKitchenPrinters(upsert(list, printer)) : saveInvoicePrinters(upsert(list, printer));
  co_await std::move(saving);
}

QCoro::Task<void> PrinterFacade::syncJobsToDevices(QList<PrintJobSetting> jobs) {
  co_await ensureLoaded();
  for (const PrintJobSetting& job : jobs) {
    if (!job.enabled || job.printerName.isEmpty()) continue;
    // Awaited one at a time, so each job looks at the list after the save before it has finished;
    // two jobs naming the same queue in one role then do not overwrite each other.
    co_await upsertQueueIfMissing(job.printerName, job.id == QLatin1String(PrintJobSetting::kKitchenTicket));
  }
}

}  // namespace orvo
