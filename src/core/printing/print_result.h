#pragma once

#include <QString>

#include <optional>

namespace orvo {

// The answer of every print operation, shown to the cashier as it stands.
struct PrintResult {
  bool success = false;
  std::optional<QString> message;  // the reason of a failure; none on success
  int count = 0;                   // successful sends (copies times printers for receipts); 0 on failure
  // The message says why the receipt's page itself was not made (its template too large or too slow to lay
  // out, a page the printer cannot render and the reason): worth showing wherever the failure is only
  // summed up.
  bool templateRefused = false;

  static PrintResult ok(int count) { return {true, std::nullopt, count}; }
  static PrintResult failure(QString message) { return {false, std::move(message), 0}; }
  static PrintResult refusedTemplate(QString reason) { return {false, std::move(reason), 0, true}; }

  static PrintResult receiptJobDisabled() { return failure(QStringLiteral("Print job disabled in settings.")); }
  static PrintResult noReceiptPrinter() {
    return failure(QStringLiteral("No receipt printer configured. Connect a printer in Printer settings."));
  }
  static PrintResult noReceiptTemplate() { return failure(QStringLiteral("Select a receipt template in Printer settings.")); }
  static PrintResult nothingPrintable() { return failure(QStringLiteral("No printable content for this invoice.")); }
  static PrintResult nothingToReprint() { return failure(QStringLiteral("No order to reprint yet.")); }

  bool operator==(const PrintResult&) const = default;
};

}  // namespace orvo
