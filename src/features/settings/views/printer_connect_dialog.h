#pragma once

// Where a printer is added to, or edited in, the invoice or the kitchen role: how it is reached (a Windows
// print queue or a raw TCP address; Bluetooth and built-in printers only when such a saved printer is
// edited), paper width, margins, kitchen-ticket font sizes (kitchen printers), the Arabic print mode,
// copies and (invoice printers) the cash drawer. It prints an Arabic test page on the printer as entered,
// and checks and saves the printer through the printer store; it reports the saved printer, the copies and
// the cash-drawer choice to its owner, which updates the print job. Paper width and Arabic mode are one
// value each for all printers and are stored at once.
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/printing/arabic_print_mode.h"
#include "core/printing/thermal_paper_width.h"
#include "core/settings/printers/kot_font_sizes.h"
#include "core/settings/printers/saved_printer_device.h"

class QLineEdit;
class QVBoxLayout;

class QScrollArea;

namespace orvo {

class ProviderContainer;
class MarginField;

class PrinterConnectDialog : public QWidget {
  Q_OBJECT

public:
  struct Options {
    bool kitchen = false;
    QString title;
    int copies = 1;
    bool openCashDrawer = false;
    std::optional<SavedPrinterDevice> device;
    std::function<void(SavedPrinterDevice, int, bool)> onConnected;
    std::function<void()> onCancel;
  };

  PrinterConnectDialog(ProviderContainer& container, Options options, QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }
  bool isDiscovering() const { return discovering_; }
  std::optional<QString> errorText() const { return error_; }
  QStringList queueNames() const { return queues_; }
  std::optional<QString> selectedQueue() const { return selectedQueue_; }
  bool opensDrawer() const { return openCashDrawer_; }
  // The printer as entered (not saved).
  SavedPrinterDevice buildDraft() const;

private:
  QCoro::Task<> start();
  QCoro::Task<> connectPrinter();
  QCoro::Task<> discoverQueues();
  QCoro::Task<> testArabicPrint(ArabicPrintMode mode);
  QCoro::Task<> storePaperWidth(ThermalPaperWidth width);
  QCoro::Task<> storeArabicMode(ArabicPrintMode mode);
  void render();
  std::optional<int> portNumber() const;

  ProviderContainer& container_;
  Options options_;
  bool modern_;
  QString newId_;
  PrinterConnectionKind kind_ = PrinterConnectionKind::usb;
  ThermalPaperWidth paperWidth_ = ThermalPaperWidth::mm80;
  ArabicPrintMode arabicMode_ = ArabicPrintMode::image;
  QLineEdit* host_;
  QLineEdit* port_;
  QString bluetoothAddress_;
  QString bluetoothName_;
  std::optional<QString> selectedQueue_;
  QStringList queues_;
  bool discovering_ = false;
  bool busy_ = false;
  std::optional<QString> error_;
  int copies_;
  bool openCashDrawer_;
  int margins_[4] = {0, 0, 0, 0};  // top, bottom, left, right
  KotFontSizes kotFonts_;
  QVBoxLayout* bodyColumn_ = nullptr;
  QWidget* body_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* footer_ = nullptr;
};

}  // namespace orvo
