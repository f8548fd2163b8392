/*
 * Lets the cashier pick, search, create or unlink the sale's customer in a bottom sheet, and opens
 * the invoices panel in a frame of its own. Typing filters the loaded customers at once and starts
 * a delayed search through customersProvider, whose changes come back through a watch and redraw
 * the list. The choice is not returned: it is written to selectedPosCustomerProvider before the
 * sheet closes, and callers read it there after show() completes. shown_ holds the rows of the
 * last filter and ties a tapped row to its customer.
 */
#include "features/pos/phone/pos_mobile_customer_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/utils/api_json.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/phone/pos_mobile_rules.h"
#include "features/pos/phone/pos_mobile_sheet.h"
#include "features/pos/phone/pos_mobile_sheet_parts.h"
#include "features/pos/phone/pos_mobile_theme.h"
#include "features/pos/phone/pos_new_customer_page.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/transactions/pos_transactions_panel.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/look.h"
#include "platform/ui/pos_blurred_dialog_shell.h"
#include "platform/ui/pos_blur_scrim.h"
#include "platform/ui/tappable_frame.h"

namespace orvo {

// The watches are set and the first render() runs before the load is started, so the sheet opens
// with the customers already at hand or with a loading message.
PosMobileCustomerSheet::PosMobileCustomerSheet(ProviderContainer& container, PosBlurredDialogShell& shell)
    : container_(container), shell_(&shell), consumer_(new Consumer(this, container)), debounce_(new QTimer(this)) {
  setObjectName(QStringLiteral("posMobileCustomerSheet"));
  // Single shot: one pause in typing gives one search, not a repeating one.
  debounce_->setSingleShot(true);
  debounce_->setInterval(kSearchDebounceMs);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 0, 12, 12);
  column->setSpacing(8);

  auto* header = new QHBoxLayout;
  PosTileButton* close =
      mobileIconButton(QStringLiteral("posMobileCustomerClose"), LineIcon::close, 18, 36, PosTone::plain, this);
  header->addWidget(close);
  header->addWidget(
      mobileSheetLabel(orvo::tr(QStringLiteral("pos.mobile.select_customer")), this, QStringLiteral("title")), 1);
  addNew_ = new PosTileButton(this);
  addNew_->setObjectName(QStringLiteral("posMobileCustomerAddNew"));
  addNew_->setLabel(orvo::tr(QStringLiteral("pos.customer.add_new")));
  addNew_->setTone(PosTone::flat);
  addNew_->setFixedHeight(36);
  header->addWidget(addNew_);
  column->addLayout(header);

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("posMobileCustomerSearch"));
  search_->setPlaceholderText(orvo::tr(QStringLiteral("pos.mobile.search_customer")));
  search_->addAction(lineIconSet(LineIcon::search, tokensOf(this).colors.muted, 18), QLineEdit::LeadingPosition);
  column->addWidget(search_);

  chosen_ = new TappableFrame(this);
  chosen_->setObjectName(QStringLiteral("posMobileChosenCustomer"));
  chosen_->setAttribute(Qt::WA_StyledBackground);
  chosen_->setProperty("surface", QStringLiteral("card"));
  auto* chosenRow = new QHBoxLayout(chosen_);
  chosenRow->setContentsMargins(10, 6, 6, 6);
  auto* check = new QLabel(chosen_);
  check->setPixmap(lineIconPixmap(LineIcon::checkCircle, tokensOf(this).colors.primary, 20));
  chosenRow->addWidget(check);
  auto* names = new QVBoxLayout;
  names->setSpacing(0);
  chosenName_ = mobileSheetLabel(QString(), chosen_, QStringLiteral("strong"));
  chosenPhone_ = mobileSheetLabel(QString(), chosen_, QStringLiteral("muted"));
  chosenPhone_->setObjectName(QStringLiteral("posMobileChosenCustomerPhone"));
  names->addWidget(chosenName_);
  names->addWidget(chosenPhone_);
  chosenRow->addLayout(names, 1);
  remove_ = removeCustomerButton(QStringLiteral("posMobileCustomerRemove"), chosen_);
  chosenRow->addWidget(remove_);
  column->addWidget(chosen_);
  column->addWidget(dialogRule(Qt::Horizontal, this));

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("posMobileCustomerList"));
  list_->setFrameShape(QFrame::NoFrame);
  // Holds because render() gives each row the same 52 pixel height; the view may then measure one
  // row and use that for the rest. Rows of different heights would be laid out wrongly.
  list_->setUniformItemSizes(true);
  list_->setIconSize(QSize(22, 22));
  column->addWidget(list_, 1);
  message_ = mobileSheetLabel(QString(), this, QStringLiteral("muted"));
  message_->setObjectName(QStringLiteral("posMobileCustomerMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  column->addWidget(message_, 1);
  reload_ = new QPushButton(orvo::tr(QStringLiteral("pos.customer.reload")), this);
  reload_->setObjectName(QStringLiteral("posMobileCustomerReload"));
  reload_->hide();
  ProviderContainer* c = &container_;
  // Captures the container and not the sheet, so a reload still running when the sheet closes has
  // no sheet pointer to use. The result arrives through the watch on customersProvider.
  connect(reload_, &QPushButton::clicked, this, [c] {
    spawn(c, [&] { return c->notifier(customersProvider).refresh(); }, "customers.reload");
  });
  column->addWidget(reload_, 0, Qt::AlignHCenter);

  // Closing this way leaves the selected customer as it was.
  connect(close, &PosTileButton::tapped, this, [this] { shell_->dismiss(); });
  connect(search_, &QLineEdit::textChanged, this, [this](const QString&) {
    render();  // the local filter follows at once
    scheduleSearch();
  });
  const QPointer<PosMobileCustomerSheet> self(this);
  // The timer hands over to a coroutine, which gets the QPointer by value and so does not rely on
  // the sheet still being there.
  connect(debounce_, &QTimer::timeout, this, [self] { spawn(self.data(), [&] { return searchFlow(self); },
                                                            "phone.customerSearch"); });
  // The list's rows are added in the order of shown_, so the row number is also the index into it.
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { selectRow(list_->row(item)); });
  // A tap on the card of the present customer selects the same customer again, which simply closes
  // the sheet with the link kept.
  connect(chosen_, &TappableFrame::tapped, this, [this] {
    if (const std::optional<MgmtCustomer> customer = container_.read(selectedPosCustomerProvider)) selectCustomer(*customer);
  });
  connect(remove_, &PosTileButton::tapped, this, &PosMobileCustomerSheet::clearCustomer);
  connect(addNew_, &PosTileButton::tapped, this, [self] { spawn(self.data(), [&] { return newCustomerFlow(self); },
                                                                "phone.newCustomer"); });

  const auto later = [this](const auto&) { render_.request(); };
  consumer_->watch(customersProvider, later);
  consumer_->watch(selectedPosCustomerProvider, later);
  // Put off until the event loop runs again, so the load starts after construction is complete.
  // The sheet is the timer's context, so nothing is loaded if it is deleted before then.
  QTimer::singleShot(0, this, [c] { spawn(c, [&] { return c->notifier(customersProvider).ensureLoaded(); },
                                          "phone.customers"); });
  render();
}

// A pending search ends with the sheet.
PosMobileCustomerSheet::~PosMobileCustomerSheet() { debounce_->stop(); }

// Completes on any way of closing and does not say which one it was; a caller that needs the
// outcome reads selectedPosCustomerProvider afterwards, as the checkout sheet's customerFlow()
// does.
QCoro::Task<> PosMobileCustomerSheet::show(const QWidget* context, ProviderContainer& container) {
  ProviderContainer* c = &container;
  auto showing = showPosMobileSheet<bool>(context, 0.88, [c](PosBlurredDialogShell& shell) -> QWidget* {
    return new PosMobileCustomerSheet(*c, shell);
  });
  co_await std::move(showing);
}

// start() on a running timer begins the interval anew, so a quick run of keystrokes leads to one
// search after the last of them.
void PosMobileCustomerSheet::scheduleSearch() { debounce_->start(); }

// Shows either the list or a message in its place. The cases are tested in a fixed order: a failed
// load, no data yet, no match, and then the rows. The first three return early, so each has to
// leave the list hidden.
void PosMobileCustomerSheet::render() {
  const std::optional<MgmtCustomer> selected = container_.read(selectedPosCustomerProvider);
  chosen_->setVisible(selected.has_value());
  if (selected) {
    chosenName_->setText(selected->name);
    chosenPhone_->setText(selected->phone);
    chosenPhone_->setVisible(!selected->phone.isEmpty());
  }
  const AsyncValue<QList<MgmtCustomer>> customers = container_.read(customersProvider);
  const auto showMessage = [this](const QString& text) {
    list_->hide();
    message_->setText(text);
    message_->show();
  };
  // Hidden on each redraw and shown again only for a failure, so the button does not linger once a
  // reload has worked.
  reload_->hide();
  // Tested before hasValue(), so a failure takes precedence over customers that are still held
  // from an earlier load.
  if (const std::exception_ptr failure = customersListFailure(container_, customers)) {
    // A refused or failed load says why and offers a reload, never "No customers found".
    showMessage(ApiJson::messageFor(failure));
    reload_->show();
    return;
  }
  if (!customers.hasValue()) {
    showMessage(customers.hasError() ? ApiJson::messageFor(customers.error()) : orvo::tr(QStringLiteral("common.loading")));
    return;
  }
  // Kept as a member because selectRow() and shownNames() need exactly the customers that the list
  // shows.
  shown_ = posMobileFilterCustomers(customers.value(), search_->text());
  if (shown_.isEmpty()) {
    showMessage(orvo::tr(QStringLiteral("pos.mobile.no_customers")));
    return;
  }
  message_->hide();
  list_->show();
  list_->clear();
  const ColorTokens colors = tokensOf(this).colors;
  const QIcon plain = lineIconSet(LineIcon::person, colors.muted, 22);
  const QIcon chosenIcon = lineIconSet(LineIcon::person, colors.primary, 22);
  for (const MgmtCustomer& customer : shown_) {
    const bool isChosen = posMobileIsChosenCustomer(selected, customer);
    // A dash stands in for a missing phone, so each row keeps its second line and matches the
    // uniform height.
    const QString phone = customer.phone.isEmpty() ? QStringLiteral("—") : customer.phone;
    auto* item = new QListWidgetItem(isChosen ? chosenIcon : plain,
                                     customer.name + QLatin1Char('\n') + phone + (isChosen ? QStringLiteral("  ✓") : QString()));
    item->setData(Qt::UserRole, isChosen);
    item->setSizeHint(QSize(0, 52));
    if (isChosen) item->setBackground(colors.primarySubtle);
    list_->addItem(item);
  }
}

QStringList PosMobileCustomerSheet::shownNames() const {
  QStringList names;
  // shown_ is not emptied when a failure or loading message replaces the list, so the hidden list
  // is what tells that no names are on screen.
  if (list_->isHidden()) return names;
  for (const MgmtCustomer& customer : shown_) names.append(customer.name);
  return names;
}

// isHidden() looks at the label's own state, whereas isVisible() would also be false while the
// sheet around it is not on screen yet.
QString PosMobileCustomerSheet::message() const { return message_->isHidden() ? QString() : message_->text(); }

// Rows outside shown_ are ignored, among them the -1 that QListWidget::row() gives for an item it
// does not hold. With three customers shown, rows 0 to 2 are accepted.
void PosMobileCustomerSheet::selectRow(int row) {
  if (row < 0 || row >= shown_.size()) return;
  selectCustomer(shown_.at(row));
}

// The customer is stored before the shell finishes, so code waiting on show() finds the new choice
// when it goes on.
void PosMobileCustomerSheet::selectCustomer(const MgmtCustomer& customer) {
  container_.notifier(selectedPosCustomerProvider).setState(customer);
  shell_->finish(true);
}

// Removing the customer closes the sheet just as a pick does, again with the provider changed
// first.
void PosMobileCustomerSheet::clearCustomer() {
  container_.notifier(selectedPosCustomerProvider).clear();
  shell_->finish(true);
}

// Reads the field when the timer fires, so the search uses the latest text. Nothing of the sheet
// is used after the wait, so self needs no second test; the result reaches the list through the
// watch.
QCoro::Task<> PosMobileCustomerSheet::searchFlow(QPointer<PosMobileCustomerSheet> self) {
  if (!self) co_return;
  auto searching = self->container_.notifier(customersProvider).search(self->search_->text());
  co_await std::move(searching);
}

QCoro::Task<> PosMobileCustomerSheet::newCustomerFlow(QPointer<PosMobileCustomerSheet> self) {
  if (!self) co_return;
  ProviderContainer* c = &self->container_;
  // The form lies over the sheets; this sheet steps aside while it is open.
  QPointer<PosBlurredDialogShell> sheet(PosBlurredDialogShell::of(self));
  // Held in a QPointer and tested before each use, as the shell may be missing from the start or
  // be deleted while the form is open.
  if (sheet) sheet->hide();
  auto opening = c->read(posNewCustomerPageProvider)->open(posViewContextOf(self), *c);
  const std::optional<MgmtCustomer> created = co_await std::move(opening);
  // Comes before the check of the result, so a cancelled form brings the cashier back to the
  // customer list. A created customer is then selected, which closes the sheet.
  if (sheet) sheet->show();
  if (!self || !created) co_return;
  self->selectCustomer(*created);
}

// --- the invoice sheet ---

namespace {

// The panel at the bottom, 0.96 of the window's height, over the blurred backdrop; a tap on the
// backdrop closes it.
class PosMobileTransactionsFrame : public QWidget {
public:
  // The box has no layout around it; resizeEvent() sets its place and size. The panel inside it
  // closes the sheet through the shell's finish(), while a tap on the backdrop uses dismiss().
  PosMobileTransactionsFrame(PosBlurredDialogShell& shell, ProviderContainer& container) : shell_(&shell) {
    setObjectName(QStringLiteral("posMobileTransactionsSheet"));
    box_ = new QWidget(this);
    box_->setObjectName(QStringLiteral("posMobileTransactionsBox"));
    box_->setAttribute(Qt::WA_StyledBackground);
    box_->setProperty("surface", QStringLiteral("invoices"));
    auto* column = new QVBoxLayout(box_);
    column->setContentsMargins(0, 8, 0, 0);
    PosBlurredDialogShell* s = &shell;
    panel_ = new PosTransactionsPanel(container, PosTransactionsLayout::mobile, [s] { s->finish(true); }, false, box_);
    column->addWidget(panel_);
  }
  PosTransactionsPanel* panel() const { return panel_; }

protected:
  void resizeEvent(QResizeEvent*) override {
    // The height is cut to whole pixels and the top is worked out from the result, so the box
    // always meets the bottom edge: a frame 810 high gives 777 (from 777.6) with the top at 33.
    const int h = static_cast<int>(height() * 0.96);
    box_->setGeometry(0, height() - h, width(), h);
  }
  // Qt passes a mouse event that a child does not accept on to its parent, so releases inside the
  // box can arrive here as well; the geometry test keeps them from closing the sheet. Both the
  // box's geometry and the event's position are in this frame's coordinates.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && !box_->geometry().contains(event->position().toPoint())) shell_->dismiss();
  }

private:
  PosBlurredDialogShell* shell_;
  QWidget* box_;
  PosTransactionsPanel* panel_;
};

}  // namespace

QCoro::Task<> showPosMobileTransactionsSheet(const QWidget* context, ProviderContainer& container) {
  ProviderContainer* c = &container;
  // The frame positions its own box at the bottom, so the dialog is told not to centre it. The
  // lambda copies the container's pointer, and the container must outlive the sheet.
  auto showing = showPosBlurredDialog<bool>(
      context, [c](PosBlurredDialogShell& shell) -> QWidget* { return new PosMobileTransactionsFrame(shell, *c); },
      PosDialogOptions{.barrierDismissible = true, .centerChild = false});
  co_await std::move(showing);
}

}  // namespace orvo
