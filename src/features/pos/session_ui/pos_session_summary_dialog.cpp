/*
 * Loads a cashier session with its cash movements, shows the figures and the movements panel, and
 * prints the summary from a freshly fetched record. A load either replaces the body with a spinner
 * and builds it anew, or runs silently and updates the widgets in place, which is how the panel
 * asks for a reload after a change. Loading and printing are static coroutines that hold the
 * dialog by QPointer and touch it only after checking that it still exists. The flags loading_,
 * printing_ and receiptPrinting_ decide the state of the footer, and refreshFooter has to follow
 * each change to them. The headline and totals labels are found again through figures_, keyed by
 * translation key.
 */
#include "features/pos/session_ui/pos_session_summary_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "core/printing/print_result.h"
#include "core/providers/session_api_providers.h"
#include "core/services/cashier_sessions_api.h"
#include "core/utils/api_json.h"
#include "core/utils/money.h"
#include "core/utils/session_totals.h"
#include "core/widgets/pos_notifications.h"
#include "features/pos/services/pos_session_summary_printing.h"
#include "features/pos/session_ui/pos_session_info_details_card.h"
#include "features/pos/session_ui/pos_session_movements_panel.h"
#include "features/pos/session_ui/session_ui_parts.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/pos_message_strip.h"

namespace orvo {

using session_ui::makeLabel;

namespace {

// Each constant is both the translation key of a caption and the key under which its value label
// is kept in figures_, so it must be the same where a label is built and where it is filled.
const QString kCashSales = QStringLiteral("pos.session.summary_cash_sales");
const QString kCardSales = QStringLiteral("pos.session.summary_card_sales");
const QString kCashIn = QStringLiteral("pos.session.summary_cash_in");
const QString kOpeningCash = QStringLiteral("pos.session.summary_opening_cash");
const QString kCashRefunds = QStringLiteral("pos.session.summary_cash_refunds");
const QString kCashOut = QStringLiteral("pos.session.summary_cash_out");
const QString kExpectedCash = QStringLiteral("pos.session.summary_expected_cash");

}  // namespace

// Lays out header, body and footer, then starts the first load. The body holds just the spinner
// page at this point; the figures are built when that load ends. The context widget serves only to
// measure the window.
PosSessionSummaryDialog::PosSessionSummaryDialog(ProviderContainer& container, const QWidget* context, Inputs inputs,
                                                 std::function<void()> close, QWidget* parent)
    : QFrame(parent), container_(container), inputs_(std::move(inputs)), close_(std::move(close)) {
  const bool modern = inputs_.modern;
  setObjectName(QStringLiteral("sessionSummaryDialog"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("dialogCard", modern ? QStringLiteral("modern") : QStringLiteral("classic"));
  if (modern) wearLook(this, Look::Modern);
  const int windowWidth = static_cast<int>(AppAdaptive::windowWidth(context));
  if (modern) {
    // 740 by 640, kept within 560 to 760 by 420 to 680 and within the window.
    const int width = std::clamp(740, 560, 760);
    const int height = std::clamp(640, 420, 680);
    // A window width of 0 or less counts as unknown and gives the full 740. A 600 pixel window
    // gives 568, and a 320 pixel one would give 288, which the floor raises to 300.
    setMinimumWidth(std::max(300, windowWidth > 0 ? std::min(width, windowWidth - 32) : width));
    setMaximumSize(width, height);
    setMinimumHeight(std::min(height, 420));
  } else {
    // Same rule with a wider margin: a 600 pixel window gives 552, an unknown width gives 720.
    setMinimumWidth(std::max(300, windowWidth > 0 ? std::min(720, windowWidth - 48) : 720));
    setMaximumSize(720, 640);
    setMinimumHeight(420);
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Header: title, subtitle and the close control.
  auto* header = new QWidget(this);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(20, 14, 12, 12);
  headerRow->setSpacing(12);
  if (modern) {
    auto* mark = new LookIcon(LineIcon::longReceipt, &ColorTokens::primary, 20, header);
    mark->setProperty("iconTile", QStringLiteral("primary"));
    mark->setFixedSize(36, 36);
    headerRow->addWidget(mark);
  }
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(makeLabel(header, orvo::tr(QStringLiteral("pos.session.summary_title")), QStringLiteral("title"),
                              modern ? 18 : 17, QFont::DemiBold, QStringLiteral("sessionSummaryTitle")));
  auto* subtitle = makeLabel(header, orvo::tr(QStringLiteral("pos.session.summary_subtitle")), QStringLiteral("muted"), 12,
                             QFont::Normal, QStringLiteral("sessionSummarySubtitle"));
  subtitle->setWordWrap(true);
  titles->addWidget(subtitle);
  headerRow->addLayout(titles, 1);
  QToolButton* closeButton = session_ui::makeIconButton(header, LineIcon::close, &ColorTokens::muted,
                                                        orvo::tr(QStringLiteral("common.close")),
                                                        QStringLiteral("sessionSummaryClose"), 18);
  // close_ is called without a check here and by the done button, so the dialog must be given a
  // callable one.
  connect(closeButton, &QToolButton::clicked, this, [this] { close_(); });
  headerRow->addWidget(closeButton, 0, Qt::AlignTop);
  column->addWidget(header);
  column->addWidget(session_ui::makeDivider(this));

  // Body: the progress indicator while loading, else the figures.
  auto* body = new QWidget(this);
  pages_ = new QStackedLayout(body);
  auto* waiting = new QWidget(body);
  auto* waitingLayout = new QVBoxLayout(waiting);
  auto* spinner = new BusySpinner(32, tokensOf(this).colors.primary, 3.0, waiting);
  spinner->setObjectName(QStringLiteral("sessionSummaryLoading"));
  waitingLayout->addWidget(spinner, 0, Qt::AlignCenter);
  // The spinner has to be the first page, since load goes back to it by index 0.
  pages_->addWidget(waiting);
  column->addWidget(body, 1);

  // Footer.
  column->addWidget(session_ui::makeDivider(this));
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(20, 10, 20, 12);
  bar->setSpacing(8);
  refresh_ = session_ui::makeButton(this, orvo::tr(QStringLiteral("common.refresh")), QString(), QStringLiteral("sessionSummaryRefresh"));
  refresh_->setIcon(lineIconSet(LineIcon::refresh, tokensOf(this).colors.onSurface, 16));
  connect(refresh_, &QPushButton::clicked, this, [this] { load(true); });
  print_ = new session_ui::BusyLabelButton(LineIcon::printer, orvo::tr(QStringLiteral("common.print")), QString(),
                                           QStringLiteral("sessionSummaryPrint"), this);
  connect(print_, &QPushButton::clicked, this, &PosSessionSummaryDialog::printSummary);
  done_ = session_ui::makeButton(this, orvo::tr(QStringLiteral("common.done")), QStringLiteral("primary"),
                                 QStringLiteral("sessionSummaryDone"));
  connect(done_, &QPushButton::clicked, this, [this] { close_(); });
  if (modern) {
    bar->addWidget(refresh_);
    bar->addStretch();
  } else {
    bar->addStretch();
    bar->addWidget(refresh_);
  }
  bar->addWidget(print_);
  bar->addWidget(done_);
  column->addLayout(bar);

  // Created after the footer buttons because the callback runs refreshFooter, which uses refresh_
  // and print_ unchecked.
  consumer_ = new Consumer(this, container_);
  consumer_->watch(appSettingsProvider, [this](const AppSettings& settings) {
    receiptPrinting_ = isPrintJobEnabled(settings.printJobs, QString::fromLatin1(PrintJobSetting::kReceipt));
    refreshFooter();
  });

  // Last, since load touches the pages and the footer, which must exist by now.
  load(true);
}

PosSessionSummaryDialog::~PosSessionSummaryDialog() = default;

// Reads an amount from the raw record of the active session. A key the record lacks counts as 0,
// so an absent figure and a real zero look the same on screen.
double PosSessionSummaryDialog::money(const char* key) const {
  const Json& raw = active().raw;
  const auto found = raw.find(key);
  return found == raw.end() ? 0.0 : parseMoney(*found);
}

// Gives the text as drawn, formatting included. It is empty for an unknown key and also while the
// content is dropped during a visible load.
QString PosSessionSummaryDialog::figure(const QString& labelKey) const {
  for (const auto& [key, label] : figures_) {
    if (key == labelKey) return label->text();
  }
  return {};
}

// ---- load ------------------------------------------------------------------------------------------

void PosSessionSummaryDialog::load(bool showLoading) {
  // A visible load discards the whole body, and with it the panel and whatever was typed there. A
  // silent load skips this and leaves the old figures in view until the new ones arrive.
  if (showLoading) {
    loading_ = true;
    error_.reset();
    dropContent();
    pages_->setCurrentIndex(0);
    refreshFooter();
  }
  // runLoad takes its inputs by value, so the coroutine keeps its own copies of the loaders and
  // the session even if the dialog is closed while it waits.
  spawn(this, [&] { return runLoad(this, inputs_.refreshSession, inputs_.loadMovements, inputs_.session, showLoading); },
        "session summary load");
}

// The reload the movements panel awaits after a change. It is static with a QPointer because the
// dialog may be gone by the time the change went through; the check comes before inputs_ is read.
QCoro::Task<void> PosSessionSummaryDialog::reloadSilently(QPointer<PosSessionSummaryDialog> self) {
  if (!self) co_return;
  auto loading = runLoad(self, self->inputs_.refreshSession, self->inputs_.loadMovements, self->inputs_.session, false);
  co_await std::move(loading);
}

// Gathers session and movements in local variables first and writes them to the dialog only after
// the last wait, so a load that fails halfway leaves the earlier session and movements in place.
// The dialog may be destroyed during either wait, hence no access to self before the check below
// the try block.
QCoro::Task<void> PosSessionSummaryDialog::runLoad(QPointer<PosSessionSummaryDialog> self, PosSessionRefresher refresh,
                                                   PosMovementsLoader loadMovements, CashierSession fallback,
                                                   bool showLoading) {
  std::optional<CashierSession> session;
  QList<CashMovement> movements;
  std::exception_ptr failure;
  try {
    auto refreshing = refresh();
    std::optional<CashierSession> refreshed = co_await std::move(refreshing);
    // When the refresh gives no session, the load goes on with the one the summary was opened with
    // instead of failing.
    session = refreshed ? std::move(refreshed) : std::optional<CashierSession>(fallback);
    // Movements that came inside the session save a second request. An embedded but empty list
    // counts as an answer too; only an absent one leads to the fetch.
    if (const std::optional<QList<CashMovement>> embedded = session->embeddedCashMovements()) {
      movements = *embedded;
    } else {
      auto fetching = loadMovements();
      movements = co_await std::move(fetching);
    }
  } catch (...) {
    // Kept for later so that success and failure both pass the same check on self before anything
    // is written.
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Only a visible load clears the flag. A silent one that ends while a visible one is still
  // running must not take the spinner away.
  if (showLoading) self->loading_ = false;
  if (failure) {
    self->error_ = session_ui::stepFailureText(failure);
  } else {
    // Session and movements are replaced together, so the totals and the list shown come from the
    // same load.
    self->loaded_ = std::move(session);
    self->movements_ = std::move(movements);
  }
  // Skipped when a silent load ends under the spinner: the results are stored, and the visible
  // load draws when it ends.
  if (!self->loading_) {
    // A visible load dropped the content, so it is built from scratch, also after a failure, to
    // give the error box a place. A silent load updates the existing widgets, which keeps the
    // panel's typed texts and the edit in progress.
    if (!self->content_) {
      self->buildContent();
    } else {
      self->showFigures();
      self->showError();
      if (self->panel_) self->panel_->setMovements(self->movements_);
    }
    self->pages_->setCurrentWidget(self->content_);
  }
  self->refreshFooter();
}

// Takes the body out of the stack and forgets each pointer into it. deleteLater keeps the widgets
// alive until the event loop runs, so the pointers are cleared at once and figures_ is emptied;
// otherwise showFigures could write to labels about to be deleted.
void PosSessionSummaryDialog::dropContent() {
  if (!content_) return;
  pages_->removeWidget(content_);
  content_->hide();
  content_->deleteLater();
  content_ = nullptr;
  panel_ = nullptr;
  errorBox_ = nullptr;
  errorLabel_ = nullptr;
  figures_.clear();
}

// Expects that no content exists, as figures_ is only appended to here. The value labels are
// created empty and filled by showFigures at the end, so the same code serves the first drawing
// and later updates.
void PosSessionSummaryDialog::buildContent() {
  const bool modern = inputs_.modern;
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(14);

  // 1. Who and where, as known when the summary opened.
  column->addWidget(new PosSessionInfoDetailsCard(inputs_.info, false, modern, inner));

  // 2. The error of the last failed load.
  errorBox_ = new QFrame(inner);
  errorBox_->setObjectName(QStringLiteral("sessionSummaryError"));
  errorBox_->setProperty("alert", modern ? QStringLiteral("error") : QStringLiteral("warning"));
  auto* errorRow = new QHBoxLayout(errorBox_);
  errorRow->setContentsMargins(12, 8, 12, 8);
  errorRow->addWidget(new LookIcon(LineIcon::alertTriangle, modern ? &ColorTokens::error : &ColorTokens::warning, 16,
                                   errorBox_),
                      0, Qt::AlignTop);
  errorLabel_ = makeLabel(errorBox_, QString(), QString(), 13, QFont::Normal, QStringLiteral("sessionSummaryErrorText"));
  errorLabel_->setWordWrap(true);
  errorRow->addWidget(errorLabel_, 1);
  column->addWidget(errorBox_);

  // 3. The three headline figures.
  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(10);
  for (const QString& key : {kCashSales, kCardSales, kCashIn}) {
    // Only the classic look singles out cash sales; the modern one draws all three tiles alike.
    const bool emphasised = !modern && key == kCashSales;
    auto* tile = new QFrame(inner);
    tile->setObjectName(QStringLiteral("sessionSummaryFigure"));
    tile->setProperty("tile", QStringLiteral("figure"));
    if (emphasised) tile->setProperty("emphasis", QStringLiteral("success"));
    auto* stack = new QVBoxLayout(tile);
    stack->setContentsMargins(12, 10, 12, 10);
    stack->setSpacing(4);
    auto* caption = makeLabel(tile, modern ? orvo::tr(key) : orvo::tr(key).toUpper(), QStringLiteral("muted"), modern ? 11 : 11,
                              modern ? QFont::Normal : QFont::DemiBold);
    // A large amount is drawn smaller in its tile rather than widening the three tiles past a narrow dialog.
    const QString valueRole = emphasised ? QStringLiteral("success") : QStringLiteral("strong");
    auto* value = session_ui::makeFitLabel(tile, QString(), valueRole, modern ? 18 : 20, QFont::Bold,
                                           QStringLiteral("sessionSummaryFigureValue"));
    value->setProperty("figure", key);
    if (!modern) {
      caption->setAlignment(Qt::AlignCenter);
      value->setAlignment(Qt::AlignCenter);
    }
    stack->addWidget(caption);
    stack->addWidget(value);
    tiles->addWidget(tile, 1);
    // From here on showFigures finds this label by its key.
    figures_.append({key, value});
  }
  column->addLayout(tiles);

  // 4. The drawer's cash totals; 5. the movements. Each in a titled box.
  const auto box = [&](const QString& titleKey, const QString& name) {
    auto* frame = new QFrame(inner);
    frame->setObjectName(name);
    frame->setProperty("tile", QStringLiteral("cell"));
    auto* stack = new QVBoxLayout(frame);
    stack->setContentsMargins(14, 12, 14, 12);
    stack->setSpacing(8);
    stack->addWidget(makeLabel(frame, modern ? orvo::tr(titleKey) : orvo::tr(titleKey).toUpper(),
                               modern ? QStringLiteral("strong") : QStringLiteral("muted"), modern ? 14 : 11, QFont::Bold));
    return std::pair{frame, stack};
  };
  const auto totalsBox = box(QStringLiteral("pos.session.summary_totals"), QStringLiteral("sessionSummaryTotals"));
  QFrame* totals = totalsBox.first;
  QVBoxLayout* totalsColumn = totalsBox.second;
  // Adds one caption and amount row to the totals box and registers the amount in figures_. The
  // emphasised form is used for the expected cash below the divider.
  const auto line = [&](const QString& key, bool emphasised) {
    auto* row = new QHBoxLayout;
    auto* label = makeLabel(totals, orvo::tr(key), modern ? QStringLiteral("muted") : QString(), emphasised ? 15 : 13,
                            emphasised && !modern ? QFont::Bold : QFont::Normal);
    QString role = QStringLiteral("strong");
    if (emphasised) role = modern ? QStringLiteral("accent") : QStringLiteral("success");
    auto* value = makeLabel(totals, QString(), role, emphasised ? 17 : 13, QFont::Bold, QStringLiteral("sessionSummaryLineValue"));
    value->setProperty("figure", key);
    row->addWidget(label, 1);
    row->addWidget(value);
    totalsColumn->addLayout(row);
    figures_.append({key, value});
  };
  line(kOpeningCash, false);
  line(kCashRefunds, false);
  line(kCashOut, false);
  totalsColumn->addWidget(session_ui::makeDivider(totals));
  line(kExpectedCash, true);
  column->addWidget(totals);

  const auto movementsPair = box(QStringLiteral("pos.session.summary_movements"), QStringLiteral("sessionSummaryMovements"));
  QFrame* movementsBox = movementsPair.first;
  QVBoxLayout* movementsColumn = movementsPair.second;
  // The panel's changes run as coroutines that can finish after the dialog has closed, so both
  // callbacks hold a QPointer instead of this.
  QPointer<PosSessionSummaryDialog> self(this);
  PosSessionMovementsPanel::ChangeCallback onChanged = [self] { return reloadSilently(self); };
  PosSessionMovementsPanel::Toast toast = [self](const QString& message, bool error) {
    if (self) self->tell(message, error);
  };
  panel_ = new PosSessionMovementsPanel(container_, active().id, movements_, inputs_.allowMovementEdits, modern,
                                        std::move(onChanged), std::move(toast), movementsBox);
  // runLoad builds the content only once loading_ is false, so the panel starts with its controls
  // free.
  panel_->setBusyInput(loading_);
  movementsColumn->addWidget(panel_);
  column->addWidget(movementsBox);
  column->addStretch();

  content_ = new session_ui::FitScrollArea(inner, this);
  content_->setObjectName(QStringLiteral("sessionSummaryBody"));
  pages_->addWidget(content_);
  // These two need figures_ and errorBox_ complete, and so come after all the building.
  showFigures();
  showError();
}

void PosSessionSummaryDialog::showFigures() {
  // Writes to each label registered under the key and does nothing when there is none, so the
  // order of figures_ does not matter.
  const auto set = [this](const QString& key, double value) {
    for (auto& [k, label] : figures_) {
      if (k == key) label->setText(formatSar(value));
    }
  };
  set(kCashSales, money("cash_sales"));
  set(kCardSales, cardSalesFromSessionRaw(active().raw));
  set(kCashIn, money("cash_in"));
  set(kOpeningCash, money("opening_cash"));
  set(kCashRefunds, money("cash_refunds"));
  set(kCashOut, money("cash_out"));
  set(kExpectedCash, money("expected_cash"));
}

void PosSessionSummaryDialog::showError() {
  // There is no box while the content is dropped; buildContent calls this again once a new one
  // exists.
  if (!errorBox_) return;
  errorLabel_->setText(error_.value_or(QString()));
  errorBox_->setVisible(error_.has_value());
}

// ---- print -----------------------------------------------------------------------------------------

void PosSessionSummaryDialog::printSummary() {
  // A second click while a print runs, or a click during a visible load, is ignored. The check
  // stands here as well as in the button's state, so a direct call is held back too.
  if (loading_ || printing_) return;
  printing_ = true;
  refreshFooter();
  // Spawned on the container rather than on the dialog, so closing the summary does not tie the
  // print's life to the window. Session and movements are passed as copies for the same reason.
  spawn(container_, [&] { return runPrint(this, &container_, active(), movements_); }, "session summary print");
}

// Fetches the session anew, fills its gaps from the values shown, prints, and then shows what was
// printed. Until the check on self it uses only its parameters and locals, so the print can run to
// its end without the dialog.
QCoro::Task<void> PosSessionSummaryDialog::runPrint(QPointer<PosSessionSummaryDialog> self, ProviderContainer* container,
                                                    CashierSession active, QList<CashMovement> shown) {
  std::optional<CashierSession> merged;
  QList<CashMovement> printed;
  PrintResult result;
  std::exception_ptr failure;
  try {
    // Held in a shared_ptr local so that the service lives across the wait below, whatever the
    // provider does meanwhile.
    const std::shared_ptr<CashierSessionsApi> api = container->read(cashierSessionsApiProvider);
    auto fetching = api->fetchSession(active.id);
    const CashierSession fresh = co_await std::move(fetching);
    // A figure the fresh record lacks keeps the value shown.
    merged = preserveSessionSummaryTotals(fresh, active);
    // The list on screen is printed only if the fresh record carries none; an embedded empty list
    // is printed as empty.
    printed = merged->embeddedCashMovements().value_or(shown);
    const std::shared_ptr<PosSessionSummaryPrinting> printing = container->read(posSessionSummaryPrintingProvider);
    auto sending = printing->printSessionSummaryFromSession(printed, *merged);
    result = co_await std::move(sending);
  } catch (...) {
    failure = std::current_exception();
  }
  // With the dialog closed there is nobody to tell, so the outcome is dropped, though the job may
  // well have been sent.
  if (!self) co_return;
  self->printing_ = false;
  // An exception leaves the figures on screen as they were, even if the fresh record had already
  // arrived and only the printing failed.
  if (failure) {
    self->refreshFooter();
    self->tellPrintOutcome(ApiJson::messageFor(failure), true);
    co_return;
  }
  // Done before looking at result.success: the fetch went through, so the newer figures are shown
  // even when the printer refused the job.
  self->loaded_ = std::move(merged);
  self->movements_ = printed;
  // Refresh stays enabled during a print, so a visible load may have dropped the content
  // meanwhile. The values are then only stored, and that load builds the body when it ends.
  if (self->content_) {
    self->showFigures();
    if (self->panel_) self->panel_->setMovements(self->movements_);
  }
  self->refreshFooter();
  if (result.success) {
    self->tellPrintOutcome(orvo::tr(QStringLiteral("pos.session.summary_print_sent")), false);
  } else {
    // A reason that is absent or just blanks gives way to the general failure text, so the cashier
    // never gets an empty message.
    const QString message = result.message.value_or(QString()).trimmed();
    self->tellPrintOutcome(message.isEmpty() ? orvo::tr(QStringLiteral("pos.session.summary_print_failed")) : message, true);
  }
}

// Derives the footer from the flags alone and keeps no state of its own, so it can be called at
// any time once the buttons exist. A running print marks only the print button as busy; refresh is
// held back by a visible load alone.
void PosSessionSummaryDialog::refreshFooter() {
  refresh_->setEnabled(!loading_);
  print_->setVisible(receiptPrinting_);
  print_->setBusy(printing_);
  print_->setAllowed(!loading_);
}

void PosSessionSummaryDialog::tellPrintOutcome(const QString& message, bool error) {
  // The classic summary tells how it printed in the strip at the bottom of the window; the modern one
  // in its toast, as every other message of either look.
  if (inputs_.modern) {
    tell(message, error);
  } else {
    PosMessageStrip::show(this, message, error);
  }
}

// Also serves as the movements panel's toast, so the panel's messages and the modern print outcome
// take the same way.
void PosSessionSummaryDialog::tell(const QString& message, bool error) {
  if (error) {
    showPosErrorNotification(this, message);
  } else {
    showPosNotification(this, message);
  }
}

}  // namespace orvo
