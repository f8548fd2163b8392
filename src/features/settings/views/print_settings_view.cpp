/*
 * Shows the print jobs with their printers on one tab and the receipt templates on the other. A
 * job change goes through updateJob(), which puts it into the draft and lets persistJobs() decide
 * whether the job list is also stored at once through the save queue. Connecting opens a dialog,
 * beside the list or as a page on phones; its result runs through onPrinterConnected(), which
 * reloads the saved printers before it updates the job. render() rebuilds the whole view and
 * carries an open side panel over, while renderJobs() replaces just the list.
 */
#include "features/settings/views/print_settings_view.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/widgets/pos_notifications.h"
#include "features/pos/services/pos_page_stack.h"
#include "features/settings/screens/settings_save_queue.h"
#include "features/settings/views/print_templates_tab.h"
#include "features/settings/views/printer_connect_dialog.h"
#include "features/settings/widgets/settings_controls.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {

namespace {

// An id without an entry is shown as it is, so a job added to jobIds() but not here appears under
// its raw id.
QString jobLabel(const QString& id) {
  static const QHash<QString, QString> keys = {
      {QStringLiteral("receipt"), QStringLiteral("settings.print.job_receipt")},
      {QStringLiteral("credit_payments"), QStringLiteral("settings.print.job_credit_payments")},
      {QStringLiteral("locked_sale"), QStringLiteral("settings.print.job_locked_sale")},
      {QStringLiteral("kitchen_ticket"), QStringLiteral("settings.print.job_kitchen_ticket")},
      {QStringLiteral("service_messages"), QStringLiteral("settings.print.job_service_messages")},
  };
  const auto found = keys.constFind(id);
  return found == keys.constEnd() ? id : orvo::tr(*found);
}

// Everything beyond id and enabled keeps the defaults of PrintJobSetting.
PrintJobSetting defaultJob(const QString& id, bool enabled) {
  PrintJobSetting job;
  job.id = id;
  job.enabled = enabled;
  return job;
}

// The panel beside the job list: the smaller of 0.4 of the width (300..420) and the width less 280
// (280..420).
int panelWidth(int available) {
  // With 900 available the share is 360 and the rest 620, capped to 420, so the panel gets 360.
  // With 500 the share rises to 300 and the rest to 280, giving 280. From 1050 up both reach 420.
  const int byShare = std::clamp(static_cast<int>(available * 0.4), 300, 420);
  const int byRest = std::clamp(available - 280, 280, 420);
  return std::min(byShare, byRest);
}

}  // namespace

// The order here is the order of the rows, and the ids are the keys that draft entries are matched
// by.
const QStringList& PrintSettingsView::jobIds() {
  static const QStringList ids = {QStringLiteral("receipt"), QStringLiteral("credit_payments"),
                                  QStringLiteral("locked_sale"), QStringLiteral("kitchen_ticket"),
                                  QStringLiteral("service_messages")};
  return ids;
}

// The other jobs have no printers of their own to add or remove: their rows list printers without
// a remove button and offer to connect one just while there is none.
bool PrintSettingsView::hasPrinterControls(const QString& id) {
  return id == QLatin1String(PrintJobSetting::kReceipt) || id == QLatin1String(PrintJobSetting::kKitchenTicket);
}

PrintSettingsView::PrintSettingsView(ProviderContainer& container, AppSettings draft, ChangeCallback onChange,
                                     std::shared_ptr<SettingsSaveQueue> saves, QWidget* parent)
    : SettingsSectionView(container, std::move(draft), std::move(onChange), parent),
      saves_(std::move(saves)),
      modern_(SettingsModernScope::isActive(parent)) {
  setObjectName(QStringLiteral("printSettingsView"));
  column_ = new QVBoxLayout(this);
  const QMarginsF padding = AppAdaptive::contentPadding(parent);
  column_->setContentsMargins(static_cast<int>(padding.left()), static_cast<int>(padding.top()),
                              static_cast<int>(padding.right()), static_cast<int>(padding.bottom()));
  column_->setSpacing(6);
  render();
  // The first drawing uses what the facade holds at that moment; the list is drawn again once the
  // saved printers are loaded.
  afterFirstFrame(this, [this] { spawn(this, [&] { return reloadSavedPrinters(); }, "settings print load"); });
}

// A job missing from the draft reads as switched off with default settings, so callers need no
// separate case for it.
PrintJobSetting PrintSettingsView::job(const QString& id) const {
  for (const PrintJobSetting& entry : draft().printJobs) {
    if (entry.id == id) return entry;
  }
  return defaultJob(id, false);
}

void PrintSettingsView::render() {
  // The open panel's dialog outlives the rebuild (a sub-tab switch keeps what was entered in it).
  if (dialog_ && !AppAdaptive::isMobile(this)) {
    // Moved out before content_ goes, since deleting a widget deletes its children with it.
    dialog_->hide();
    dialog_->setParent(this);
  }
  if (content_) {
    content_->hide();
    // Deferred, because render() can be running inside a handler of a widget in there, such as the
    // sub-tabs below; that widget has to survive until its handler returns.
    content_->deleteLater();
  }
  // The old list goes with the old content, so renderJobs() must not hide and delete it a second
  // time.
  jobs_ = nullptr;
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* heading = new QHBoxLayout();
  QLabel* title = dialogLabel(orvo::tr(QStringLiteral("settings.print.title")), 17, QFont::DemiBold, "title", content_);
  heading->addWidget(title);
  heading->addWidget(new SettingsTextLink(orvo::tr(QStringLiteral("settings.general.learn_more")), {}, content_));
  heading->addStretch(1);
  column->addLayout(heading);
  column->addWidget(new SettingsSubTabs({orvo::tr(QStringLiteral("settings.print.tab_printer_selection")),
                                         orvo::tr(QStringLiteral("settings.print.tab_templates"))},
                                        tab_, [this](int index) {
                                          tab_ = index;
                                          render();
                                        },
                                        content_));
  if (tab_ == 1) {
    // Kept as a hidden child of the view, ready to go back into the panel when the user returns to
    // the first tab.
    if (dialog_) dialog_->hide();
    // The receipt template goes into the draft only.
    templates_ = new PrintTemplatesTab(container(), draft().receiptPosTemplateId, [this](QString id) {
      change(draft().copyWith({.receiptPosTemplateId = id}));
    }, content_);
    column->addWidget(templates_, 1);
    column_->addWidget(content_, 1);
    return;
  }
  auto* row = new QHBoxLayout();
  row->setSpacing(0);
  auto* scroll = new QScrollArea(content_);
  scroll->setObjectName(QStringLiteral("printJobsScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* list = new QWidget(scroll);
  jobsHolder_ = new QVBoxLayout(list);
  jobsHolder_->setContentsMargins(0, 4, 0, 4);
  // The stretch takes the spare height below the list; renderJobs() inserts at index 0 to stay
  // above it.
  jobsHolder_->addStretch(1);
  scroll->setWidget(list);
  row->addWidget(scroll, 1);
  const bool phone = AppAdaptive::isMobile(this);
  if (panelJob_ && !phone) {
    row->addWidget(dialogRule(Qt::Vertical, content_));
    // Identifies what the panel is for: "receipt-new" for adding a printer to the receipt job, or
    // the job id followed by the printer's id for editing.
    const QString key = *panelJob_ + QLatin1Char('-') + (panelDevice_ ? panelDevice_->id : QStringLiteral("new"));
    // Same job and same printer: the existing dialog is put back with what was entered, instead of
    // a new one.
    if (dialog_ && dialog_->property("panelKey").toString() == key) {
      dialog_->setParent(content_);
      row->addWidget(dialog_);
      // Needed because QWidget::setParent() leaves the widget hidden.
      dialog_->show();
      column->addLayout(row, 1);
      column_->addWidget(content_, 1);
      renderJobs();
      return;
    }
    // A different key means another job or printer, so what was entered before does not apply.
    if (dialog_) dialog_->deleteLater();
    PrinterConnectDialog::Options options;
    options.kitchen = isKitchenJob(*panelJob_);
    options.title = orvo::tr(QStringLiteral("settings.print.add_printer"));
    const PrintJobSetting current = job(*panelJob_);
    options.copies = current.config.numberOfCopies;
    options.openCashDrawer = current.config.openCashDrawer;
    options.device = panelDevice_;
    // The callback gets its own copy, since panelJob_ is cleared by closePanel() and changed when
    // another panel is opened.
    const QString jobId = *panelJob_;
    options.onConnected = [this, jobId](SavedPrinterDevice, int copies, bool drawer) {
      spawn(this, [&] { return onPrinterConnected(jobId, copies, drawer); }, "settings print connected");
    };
    options.onCancel = [this] { closePanel(); };
    auto* dialog = new PrinterConnectDialog(container(), options, content_);
    // Stored on the dialog itself, where the next render() compares it.
    dialog->setProperty("panelKey", key);
    const int available = AppAdaptive::windowWidth(this) > 0 ? static_cast<int>(AppAdaptive::windowWidth(this)) : width();
    // A modern window of 1280 leaves 980: the share is 392, the rest is capped at 420, so the
    // panel is 392 wide. In the classic look 1040 is left and the width is 416.
    dialog->setFixedWidth(panelWidth(available - (modern_ ? 300 : 240)));
    dialog_ = dialog;
    row->addWidget(dialog);
  }
  column->addLayout(row, 1);
  column_->addWidget(content_, 1);
  renderJobs();
}

void PrintSettingsView::renderJobs() {
  // The templates tab has no job list. reloadSavedPrinters() can finish while that tab is open,
  // and the test on tab_ stops it from filling a list that is no longer shown.
  if (!jobsHolder_ || tab_ != 0) return;
  if (jobs_) {
    jobs_->hide();
    jobs_->deleteLater();
  }
  const bool phone = AppAdaptive::isMobile(this);
  jobs_ = new QFrame(jobsHolder_->parentWidget());
  jobs_->setObjectName(QStringLiteral("printJobList"));
  auto* column = new QVBoxLayout(jobs_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(phone ? 10 : 0);
  if (!phone) {
    jobs_->setProperty("jobCard", true);
    column->setContentsMargins(1, 1, 1, 1);
  }
  bool first = true;
  for (const QString& id : jobIds()) {
    // Wide layouts draw one card with a rule between rows, none above the first. On phones each
    // row is a card of its own and the spacing parts them.
    if (!phone && !first) column->addWidget(dialogRule(Qt::Horizontal, jobs_));
    first = false;
    column->addWidget(jobRow(id, phone, jobs_));
  }
  jobsHolder_->insertWidget(0, jobs_);
}

// Builds a row from the draft's job and the facade's saved printers. Kitchen jobs take the kitchen
// list and the others share the invoice list, so one receipt printer can appear in several rows.
QWidget* PrintSettingsView::jobRow(const QString& id, bool phone, QWidget* parent) {
  const std::shared_ptr<PrinterFacade> facade = container().read(printerFacadeProvider);
  const PrintJobSetting current = job(id);
  const bool kitchen = isKitchenJob(id);
  const QList<SavedPrinterDevice> printers = kitchen ? facade->kitchenPrinters() : facade->invoicePrinters();
  const bool controls = hasPrinterControls(id);
  const bool configured = current.enabled && !printers.isEmpty();

  auto* row = new QFrame(parent);
  row->setObjectName(QStringLiteral("printJob_") + id);
  if (phone) row->setProperty("jobCard", true);
  // The toggle hands back the whole job as it was when the row was drawn, with enabled changed.
  // The row therefore has to be redrawn after any other change to the job, or a click would put
  // the older values back.
  auto* toggle = new SettingsToggle(current.enabled, [this, current](bool on) {
    PrintJobSetting next = current;
    next.enabled = on;
    updateJob(next);
  }, row);
  toggle->setObjectName(QStringLiteral("jobToggle"));
  QLabel* label = dialogLabel(jobLabel(id), 13, QFont::DemiBold, "strong", row);
  label->setWordWrap(true);
  auto* errorIcon = new QLabel(row);
  errorIcon->setObjectName(QStringLiteral("jobErrorIcon"));
  errorIcon->setPixmap(lineIconPixmap(LineIcon::errorCircle, tokensOf(this).colors.error, 18));
  // Comes down to switched on with no printer: a job that is off shows no error, however few
  // printers there are.
  errorIcon->setVisible(current.enabled && !configured);

  // The connect button: left out where the job prints on receipt printers and one exists.
  SettingsButton* connectButton = nullptr;
  if (current.enabled && (controls || printers.isEmpty())) {
    connectButton = new SettingsButton(
        SettingsButton::Kind::outline,
        orvo::tr(controls ? QStringLiteral("settings.print.add_printer") : QStringLiteral("settings.print.conn_connect")),
        LineIcon::plus, [this, id] { connectPrinter(id); }, row);
    connectButton->setObjectName(QStringLiteral("jobConnectButton"));
  }
  // Shared by both layouts. The phone layout calls it for enabled jobs only, so the dash for a
  // disabled job appears just in the wide one.
  const auto printersColumn = [&](QWidget* owner) {
    auto* box = new QWidget(owner);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (!current.enabled) {
      layout->addWidget(dialogLabel(QStringLiteral("—"), 13, QFont::Normal, "muted", box));
    } else if (printers.isEmpty()) {
      QLabel* none = dialogLabel(orvo::tr(QStringLiteral("settings.print.no_printer_connected")), 12, QFont::Normal, "muted", box);
      none->setObjectName(QStringLiteral("jobNoPrinter"));
      layout->addWidget(none);
    } else {
      // The remove button goes with the printer controls, so a printer shown in a borrowed row has
      // to be removed from the receipt row.
      for (const SavedPrinterDevice& printer : printers) layout->addWidget(deviceTile(id, printer, controls, phone, box));
    }
    return box;
  };
  const QString receiptHint = orvo::tr(QStringLiteral("settings.print.uses_receipt_printers"));

  if (phone) {
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    auto* head = new QHBoxLayout();
    head->setSpacing(8);
    head->addWidget(toggle);
    head->addWidget(label, 1);
    head->addWidget(errorIcon);
    column->addLayout(head);
    if (!controls && current.enabled) column->addWidget(settingsLabel(receiptHint, 12, QFont::Normal, "muted", row));
    if (current.enabled) {
      column->addWidget(printersColumn(row));
      if (connectButton) {
        connectButton->setFullWidth(true);
        column->addWidget(connectButton);
      }
    }
    return row;
  }
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(12, 10, 12, 10);
  line->setSpacing(12);
  line->addWidget(toggle, 0, Qt::AlignTop);
  auto* labels = new QVBoxLayout();
  labels->addWidget(label);
  if (!controls && current.enabled) labels->addWidget(settingsLabel(receiptHint, 12, QFont::Normal, "muted", row));
  labels->addStretch(1);
  line->addLayout(labels, 2);
  QWidget* printersBox = printersColumn(row);
  if (!current.enabled) {
    // The widget takes ownership of the effect, so nothing has to delete it.
    auto* faded = new QGraphicsOpacityEffect(printersBox);
    faded->setOpacity(0.5);
    printersBox->setGraphicsEffect(faded);
  }
  // Stretch 4 against 2 for the labels: the printers get about twice the width of the text.
  line->addWidget(printersBox, 4);
  if (connectButton) line->addWidget(connectButton, 0, Qt::AlignTop);
  line->addWidget(errorIcon, 0, Qt::AlignTop);
  return row;
}

QWidget* PrintSettingsView::deviceTile(const QString& jobId, const SavedPrinterDevice& printer, bool withRemove,
                                       bool phone, QWidget* parent) {
  const std::shared_ptr<PrinterFacade> facade = container().read(printerFacadeProvider);
  auto* tile = new QFrame(parent);
  tile->setObjectName(QStringLiteral("printerTile"));
  tile->setProperty("printerTile", true);
  tile->setProperty("printerId", printer.id);
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(10, 8, 8, 8);
  row->setSpacing(8);
  auto* icon = new QLabel(tile);
  icon->setPixmap(lineIconPixmap(LineIcon::printer, tokensOf(this).colors.primary, 20));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  QLabel* name = dialogLabel(printer.displayName, 13, QFont::DemiBold, "strong", tile);
  name->setObjectName(QStringLiteral("printerTileName"));
  name->setWordWrap(true);
  // Caps a long wrapped name at two lines, four on phones, plus 2 pixels: with a line spacing of
  // 16 that is 34 or 66.
  name->setMaximumHeight(name->fontMetrics().lineSpacing() * (phone ? 4 : 2) + 2);
  texts->addWidget(name);
  texts->addWidget(dialogLabel(orvo::tr(QStringLiteral("settings.print.conn_connected_via"),
                                        {{QStringLiteral("type"), printer_connection_kind::code(printer.kind)}}),
                               12, QFont::Normal, "muted", tile));
  // Read from the facade, not from the printer, so all tiles show the same mode.
  const QString mode = orvo::tr(facade->arabicPrintMode() == ArabicPrintMode::text ? QStringLiteral("settings.print.conn_arabic_text")
                                                                                   : QStringLiteral("settings.print.conn_arabic_image"));
  auto* edit = new IconPushButton(LineIcon::pencil, &ColorTokens::primary, 14,
                                  thermal_paper_width::chipLabel(printer.paperWidth) + QStringLiteral(" · ") + mode, tile);
  edit->setObjectName(QStringLiteral("printerTileEdit"));
  edit->setProperty("variant", QStringLiteral("link"));
  // The reverse of the view's direction, which puts the pencil on the far side of the text from
  // where a push button has its icon.
  edit->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
  edit->setCursor(Qt::PointingHandCursor);
  // The printer is captured by value, because the list the tile was built from is gone once
  // jobRow() returns.
  connect(edit, &QPushButton::clicked, this, [this, jobId, printer] { connectPrinter(jobId, printer); });
  texts->addWidget(edit, 0, Qt::AlignLeading);
  row->addLayout(texts, 1);
  if (withRemove) {
    auto* remove = new IconPushButton(LineIcon::close, &ColorTokens::error, 16, {}, tile);
    remove->setObjectName(QStringLiteral("printerTileRemove"));
    remove->setProperty("rowAction", QStringLiteral("plain"));
    remove->setFixedSize(30, 30);
    remove->setToolTip(orvo::tr(QStringLiteral("settings.print.conn_remove")));
    connect(remove, &QPushButton::clicked, this, [this, jobId, printer] { removePrinter(jobId, printer); });
    row->addWidget(remove, 0, Qt::AlignTop);
  }
  return tile;
}

// ---- changes ---------------------------------------------------------------------------------------

void PrintSettingsView::updateJob(const PrintJobSetting& changed) {
  // Replaces the entry with the same id in place, which keeps the order of the list, or appends
  // the job when the draft has none yet.
  QList<PrintJobSetting> jobs = draft().printJobs;
  bool replaced = false;
  for (PrintJobSetting& entry : jobs) {
    if (entry.id == changed.id) {
      entry = changed;
      replaced = true;
      break;
    }
  }
  if (!replaced) jobs.append(changed);
  AppSettings next = draft();
  next.printJobs = jobs;
  change(next);
  // The same list that went into the draft is offered for storing, without force: a job switched
  // off, or one without a printer name, stays in the draft.
  persistJobs(changed, jobs, false);
}

// Stores a job list at once when the job is on and has a printer name, or when forced. Removing a
// printer needs the force, since it can leave the name empty and so fail the ordinary test.
void PrintSettingsView::persistJobs(const PrintJobSetting& job, const QList<PrintJobSetting>& jobs, bool force) {
  if (!force && !(job.enabled && !job.printerName.isEmpty())) return;
  ProviderContainer* container = &this->container();
  // The queued work may run after the view is gone, so it gets the container directly and the view
  // as a QPointer, with copies of the job and the list.
  QPointer<PrintSettingsView> self(this);
  saves_->enqueue([container, self, job, jobs] { return storeJobs(container, self, job, jobs); });
}

// Works without a view: all it needs comes in by value and so lives in the coroutine's own frame.
// A missing queue printer is added before the settings that name it are saved; if that fails, the
// settings are not saved either.
QCoro::Task<> PrintSettingsView::storeJobs(ProviderContainer* container, QPointer<PrintSettingsView> self,
                                           PrintJobSetting job, QList<PrintJobSetting> jobs) {
  try {
    if (job.enabled && !job.printerName.isEmpty()) {
      const std::shared_ptr<PrinterFacade> facade = container->read(printerFacadeProvider);
      auto adding = facade->upsertQueueIfMissing(job.printerName, isKitchenJob(job.id));
      co_await std::move(adding);
    }
    // Starts from the published settings, not the draft, and replaces the job list alone. Other
    // unsaved edits on the settings page are thus not stored along with it.
    AppSettings published = container->read(appSettingsProvider);
    published.printJobs = jobs;
    auto saving = container->notifier(appSettingsProvider).save(published);
    co_await std::move(saving);
  } catch (...) {
    // The view is needed just for showing the error; without it the failure ends here.
    if (self) showApiErrorNotification(self, std::current_exception());
  }
}

// A failed load is reported here and the task then ends normally, so coroutines that await it
// carry on with whatever the facade holds. They have to test their own QPointer afterwards, as the
// view may have gone meanwhile.
QCoro::Task<> PrintSettingsView::reloadSavedPrinters() {
  QPointer<PrintSettingsView> self(this);
  const std::shared_ptr<PrinterFacade> facade = container().read(printerFacadeProvider);
  try {
    auto loading = facade->ensureLoaded();
    co_await std::move(loading);
  } catch (...) {
    if (self) showApiErrorNotification(this, std::current_exception());
    co_return;
  }
  // Redraws the list alone, which leaves an open connect panel untouched.
  if (self) renderJobs();
}

// Without a device the dialog adds a printer, with one it edits that printer. Wide layouts just
// record the target and let render() build the panel.
void PrintSettingsView::connectPrinter(const QString& jobId, std::optional<SavedPrinterDevice> device) {
  if (!AppAdaptive::isMobile(this)) {
    panelJob_ = jobId;
    panelDevice_ = std::move(device);
    render();
    return;
  }
  // Phones: the dialog on a page of its own.
  PosPageStack* stack = PosPageStack::of(this);
  // Without a page stack there is nowhere to show the dialog, and the request ends with no effect.
  if (!stack) return;
  PrinterConnectDialog::Options options;
  options.kitchen = isKitchenJob(jobId);
  options.title = orvo::tr(QStringLiteral("settings.print.add_printer"));
  const PrintJobSetting current = job(jobId);
  options.copies = current.config.numberOfCopies;
  options.openCashDrawer = current.config.openCashDrawer;
  options.device = std::move(device);
  auto* page = new QWidget();
  page->setObjectName(QStringLiteral("printerConnectPage"));
  page->setAttribute(Qt::WA_StyledBackground, true);
  page->setProperty("surface", QStringLiteral("page"));
  // The page is made without a parent, so it inherits neither the look nor the modern mark from
  // this view. Both are set before the dialog is built on it.
  wearLook(page, modern_ ? Look::Modern : Look::Classic);
  SettingsModernScope::mark(page, modern_);
  page->resize(stack->size());
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(8, 8, 8, 8);
  QPointer<PrintSettingsView> self(this);
  // The page is not a child of this view, so the view may be gone when the dialog reports back.
  // The page is closed in either case.
  options.onConnected = [self, page, jobId](SavedPrinterDevice, int copies, bool drawer) {
    PosPageStack::close(page);
    if (self) spawn(self.data(), [&] { return self->onPrinterConnected(jobId, copies, drawer); }, "settings print connected");
  };
  options.onCancel = [page] { PosPageStack::close(page); };
  auto* dialog = new PrinterConnectDialog(container(), options, page);
  dialog_ = dialog;
  layout->addWidget(dialog);
  spawn(this, [&] { return stack->push(page); }, "settings print page");
}

void PrintSettingsView::closePanel() {
  // Cleared before render(), which would otherwise build the panel again.
  panelJob_.reset();
  panelDevice_.reset();
  // Deferred because the dialog's own cancel callback leads here. On phones the dialog belongs to
  // its page, which is closed separately, so it is just forgotten.
  if (dialog_ && !AppAdaptive::isMobile(this)) dialog_->deleteLater();
  dialog_ = nullptr;
  render();
}

// The parameters are taken by value, since the coroutine suspends and its callers' variables may
// be gone when it resumes.
QCoro::Task<> PrintSettingsView::onPrinterConnected(QString jobId, int copies, bool openCashDrawer) {
  QPointer<PrintSettingsView> self(this);
  // Reloaded first, so that the lists read below reflect the printer just connected.
  auto reloading = reloadSavedPrinters();
  co_await std::move(reloading);
  if (!self) co_return;
  const std::shared_ptr<PrinterFacade> facade = container().read(printerFacadeProvider);
  const bool kitchen = isKitchenJob(jobId);
  const QList<SavedPrinterDevice> printers = kitchen ? facade->kitchenPrinters() : facade->invoicePrinters();
  // Stands in for a job the draft does not have yet; an existing entry replaces it, with its other
  // settings kept.
  PrintJobSetting current = defaultJob(jobId, true);
  for (const PrintJobSetting& entry : draft().printJobs) {
    if (entry.id == jobId) current = entry;
  }
  current.enabled = true;
  // The job carries the name of the first printer in its list, which need not be the one just
  // connected. With an empty list the name is empty too, and updateJob() then changes the draft
  // without storing.
  current.printerName = printers.isEmpty() ? QString() : printers.first().displayName;
  // Keeps the count within 1 to 10: 0 becomes 1 and 25 becomes 10.
  current.config.numberOfCopies = std::clamp(copies, 1, 10);
  // A kitchen job keeps the drawer setting it had, whatever the dialog reports.
  if (!kitchen) current.config.openCashDrawer = openCashDrawer;
  updateJob(current);
  // updateJob() runs the change callback, so the view is tested once more before it is used.
  if (!self) co_return;
  closePanel();
}

void PrintSettingsView::removePrinter(const QString& jobId, const SavedPrinterDevice& printer) {
  spawn(this, [&] { return runRemovePrinter(jobId, printer); }, "settings print remove");
}

// Order matters: the printer is removed, the lists are reloaded, and then the job's printer name
// is worked out from what remains. The printer and job id are copies, because the tile they came
// from is replaced during the reload.
QCoro::Task<> PrintSettingsView::runRemovePrinter(QString jobId, SavedPrinterDevice printer) {
  QPointer<PrintSettingsView> self(this);
  const std::shared_ptr<PrinterFacade> facade = container().read(printerFacadeProvider);
  const bool kitchen = isKitchenJob(jobId);
  try {
    auto removing = facade->removePrinter(kitchen, printer.id);
    co_await std::move(removing);
  } catch (...) {
    if (self) showApiErrorNotification(this, std::current_exception());
    // The draft is left alone when the removal fails, so the job still names its printer.
    co_return;
  }
  if (!self) co_return;
  auto reloading = reloadSavedPrinters();
  co_await std::move(reloading);
  if (!self) co_return;
  const QList<SavedPrinterDevice> remaining = kitchen ? facade->kitchenPrinters() : facade->invoicePrinters();
  PrintJobSetting current = job(jobId);
  // The first remaining printer takes over, or the name becomes empty. The job's enabled flag is
  // not touched, so a job that is on without printers shows the error icon.
  current.printerName = remaining.isEmpty() ? QString() : remaining.first().displayName;
  // The draft is read again after the awaits, so job changes made during the removal are kept in
  // the list that is stored.
  QList<PrintJobSetting> jobs = draft().printJobs;
  bool replaced = false;
  for (PrintJobSetting& entry : jobs) {
    if (entry.id == current.id) {
      entry = current;
      replaced = true;
    }
  }
  if (!replaced) jobs.append(current);
  AppSettings next = draft();
  next.printJobs = jobs;
  change(next);
  // The removed printer's name is stored at once, so that neither a Cancel nor the next job sync brings
  // it back as a queue printer.
  persistJobs(current, jobs, true);
}

}  // namespace orvo
