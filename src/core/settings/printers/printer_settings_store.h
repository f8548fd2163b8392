#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

#include "core/printing/arabic_print_mode.h"
#include "core/printing/thermal_paper_width.h"
#include "core/settings/printers/saved_printer_device.h"
#include "platform/async/shared_task.h"

namespace orvo {

class Clock;
class PosSettingsDatabase;
class PreferenceStore;

// The terminal's saved printers and printer options, kept in the settings database: one printer_devices
// row per saved printer and role ("invoice" for receipts, summaries and the drawer, "kitchen" for kitchen
// tickets), and the option rows of settings_kv. Everything is loaded once into memory and served from
// there; every change is written to the database first, in one transaction, and reaches memory only once
// it is committed, so memory and file never disagree.
//
// The first load imports the printer lists and options that older versions kept in the preferences, once
// per installation: the import and the mark that it happened are one transaction, so neither a second load
// running at the same time nor a later start with every printer removed imports them again. Installations
// that already hold printer rows are marked without importing anything.
class PrinterSettingsStore {
public:
  static constexpr auto kInvoiceRole = "invoice";
  static constexpr auto kKitchenRole = "kitchen";

  // settings_kv keys.
  static constexpr auto kPaperWidthKey = "thermal_printer_page_size";
  static constexpr auto kArabicModeKey = "thermal_arabic_print_mode_v1";
  static constexpr auto kKitchenQtyKey = "thermal_kitchen_print_qty_v1";
  static constexpr auto kLegacyQueueKey = "pos_windows_printer_name";
  static constexpr auto kLegacyHostKey = "pos_printer_ip";
  static constexpr auto kLegacyPortKey = "pos_printer_port";
  static constexpr auto kImportedKey = "printer_prefs_imported_v1";
  // Preferences of older versions, read by the import and left in place.
  static constexpr auto kLegacyInvoicePrintersPref = "thermal_invoice_receipt_printers_v1";
  static constexpr auto kLegacyKitchenPrintersPref = "thermal_kitchen_printers_v1";

  PrinterSettingsStore(std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<PosSettingsDatabase> database);

  // Loads once per process; callers during a load share it. A failed load is not remembered: the next
  // call loads again from the start. Database failures reach the caller.
  QCoro::Task<void> ensureLoaded();
  bool isLoaded() const { return memory_->loaded; }

  // Copies of the lists in memory, in saved order (empty before the first load).
  QList<SavedPrinterDevice> invoicePrinters() const { return memory_->invoicePrinters; }
  QList<SavedPrinterDevice> kitchenPrinters() const { return memory_->kitchenPrinters; }
  // The options as they stand in memory (80 mm, image and 1 before the first load).
  ThermalPaperWidth paperWidth() const { return memory_->paperWidth; }
  ArabicPrintMode arabicPrintMode() const { return memory_->arabicPrintMode; }
  int kitchenPrintQty() const { return memory_->kitchenPrintQty; }

  // Replace a role's printers (rows rewritten in list order, in one transaction). For the receipt
  // printers the first one is also kept under the legacy keys.
  QCoro::Task<void> setInvoicePrinters(QList<SavedPrinterDevice> printers);
  QCoro::Task<void> setKitchenPrinters(QList<SavedPrinterDevice> printers);
  // One paper width for every saved printer: the option and every row of both roles change together.
  QCoro::Task<void> setPaperWidth(ThermalPaperWidth width);
  QCoro::Task<void> setArabicPrintMode(ArabicPrintMode mode);

private:
  // What the store holds in memory, kept apart from the object: a load or a change still out when the
  // store goes (its provider disposed) finishes into this, never into freed memory.
  struct Memory {
    QList<SavedPrinterDevice> invoicePrinters;
    QList<SavedPrinterDevice> kitchenPrinters;
    ThermalPaperWidth paperWidth = ThermalPaperWidth::mm80;
    ArabicPrintMode arabicPrintMode = ArabicPrintMode::image;
    int kitchenPrintQty = 1;
    bool loaded = false;
  };

  QCoro::Task<void> load();
  QCoro::Task<void> saveRole(QString role, QList<SavedPrinterDevice> printers);

  std::shared_ptr<PreferenceStore> preferences_;
  std::shared_ptr<PosSettingsDatabase> database_;
  std::shared_ptr<Memory> memory_ = std::make_shared<Memory>();
  SharedTask<void> loading_;
};

}  // namespace orvo
