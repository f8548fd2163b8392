#pragma once

// The print section: for each print job, whether it runs and on which saved printers, and the entry to the
// printer connection dialog (a side panel at desktop width, a full page on phones). The jobs live in the
// draft of the settings record; a job that ends up enabled with a printer, and a job whose printer was
// removed, is also stored at once, one store after the other in the order of the changes. Saved printers,
// the paper width and the Arabic mode live in the printer store and are written at once.
#include <QPointer>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/settings/models/print_job_setting.h"
#include "core/settings/printers/saved_printer_device.h"
#include "features/settings/views/settings_section_view.h"
#include "features/settings/views/print_templates_tab.h"
#include "features/settings/views/printer_connect_dialog.h"

class QVBoxLayout;
class QHBoxLayout;

namespace orvo {

class SettingsSaveQueue;

class PrintSettingsView final : public SettingsSectionView {
  Q_OBJECT

public:
  PrintSettingsView(ProviderContainer& container, AppSettings draft, ChangeCallback onChange,
                    std::shared_ptr<SettingsSaveQueue> saves, QWidget* parent = nullptr);

  // receipt, credit_payments, locked_sale, kitchen_ticket, service_messages.
  static const QStringList& jobIds();
  static bool isKitchenJob(const QString& id) { return id == QLatin1String(PrintJobSetting::kKitchenTicket); }
  static bool hasPrinterControls(const QString& id);

  PrintJobSetting job(const QString& id) const;
  PrinterConnectDialog* connectDialog() const { return dialog_; }

  void updateJob(const PrintJobSetting& job);
  void connectPrinter(const QString& jobId, std::optional<SavedPrinterDevice> device = std::nullopt);
  void removePrinter(const QString& jobId, const SavedPrinterDevice& printer);

protected:
  void draftChanged() override {
    if (templates_) templates_->setSelectedId(draft().receiptPosTemplateId);
    renderJobs();
  }

private:
  QCoro::Task<> reloadSavedPrinters();
  QCoro::Task<> onPrinterConnected(QString jobId, int copies, bool openCashDrawer);
  QCoro::Task<> runRemovePrinter(QString jobId, SavedPrinterDevice printer);
  // Stores the job list at once (after the stores queued before it): always when `force`, else only when
  // the job is enabled with a printer name.
  void persistJobs(const PrintJobSetting& job, const QList<PrintJobSetting>& jobs, bool force);
  // The store persistJobs queues: the job's printer queue made when missing, then the job list saved in the
  // stored record. It runs on the program's save queue and may outlive the view (`self`), which then shows
  // no error.
  static QCoro::Task<> storeJobs(ProviderContainer* container, QPointer<PrintSettingsView> self, PrintJobSetting job,
                                 QList<PrintJobSetting> jobs);
  void render();
  void renderJobs();
  QWidget* jobRow(const QString& id, bool phone, QWidget* parent);
  QWidget* deviceTile(const QString& jobId, const SavedPrinterDevice& printer, bool withRemove, bool phone,
                      QWidget* parent);
  void closePanel();

  std::shared_ptr<SettingsSaveQueue> saves_;
  bool modern_;
  int tab_ = 0;
  std::optional<QString> panelJob_;
  std::optional<SavedPrinterDevice> panelDevice_;
  QPointer<PrinterConnectDialog> dialog_;
  QPointer<PrintTemplatesTab> templates_;
  QVBoxLayout* column_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* jobs_ = nullptr;
  QVBoxLayout* jobsHolder_ = nullptr;
};

}  // namespace orvo
