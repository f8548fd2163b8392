/*
 * Shows the customer picker as a page and turns a confirmed choice, a removal or a newly created
 * customer into a change of the sale's customer. openCustomerSelectionPage() pushes the page and
 * waits for the result that finish() emits at most once. rebuildList() redraws the list half from
 * the last provider value and the search texts, rebuildDetails() the other half from chosen_. A
 * tap changes chosen_ only; the shared selection is written by confirm(), clearCustomer() and
 * addNewCustomer(), each just before finish(). Delayed and waiting steps hold the page through a
 * QPointer, since it can close meanwhile.
 */
#include "features/pos/customers/customer_selection_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/utils/api_json.h"
#include "features/pos/customers/customer_selection_rules.h"
#include "features/pos/customers/new_customer_screen.h"
#include "features/pos/customers/pos_customer_dialog_footer.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/services/pos_page_stack.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/clock.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"

namespace orvo {

namespace {

// One row of the customer list: the name in bold over the phone ("---" without one).
class CustomerPickRow : public QFrame {
public:
  CustomerPickRow(const MgmtCustomer& customer, bool chosen, std::function<void()> onTap, QWidget* parent)
      : QFrame(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("customerRow"));
    setCursor(Qt::PointingHandCursor);
    setProperty("chosen", chosen);
    const ColorTokens colors = tokensOf(this).colors;
    // The sheet is tied to the object name so that the background and the bottom line style the
    // row alone and do not cascade to the labels inside it.
    setStyleSheet(QStringLiteral("#customerRow { background: %1; border-bottom: 1px solid %2; }")
                      .arg(chosen ? colors.primarySubtle.name() : QStringLiteral("transparent"), colors.border.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    auto* name = new QLabel(customer.name, this);
    // Plain text keeps a name that contains markup characters from being rendered as rich text;
    // the phone label does the same.
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* phone = new QLabel(customer.phone.isEmpty() ? QStringLiteral("---") : customer.phone, this);
    phone->setObjectName(QStringLiteral("customerRowPhone"));
    phone->setTextFormat(Qt::PlainText);
    phone->setStyleSheet(QStringLiteral("color: %1;").arg(colors.muted.name()));
    column->addWidget(name);
    column->addWidget(phone);
  }

protected:
  // Accepting the press stops it from travelling on to the list and the scroll area behind the
  // row; the choice is made on release.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A press that is dragged off the row and released elsewhere chooses nothing, because the
    // release position is tested against the row's own rectangle.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

private:
  std::function<void()> onTap_;
};

QLabel* headerLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  font.setPixelSize(15);
  label->setFont(font);
  return label;
}

// Empties a layout for a redraw. takeAt() hands over the item, so it is deleted here, while its
// widget goes through deleteLater() because a redraw may be running inside a signal of that very
// widget. Nested layouts are emptied first: deleting a layout does not delete the widgets it
// arranged.
void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    if (QLayout* inner = item->layout()) clearLayout(inner);
    delete item;
  }
}

}  // namespace

QCoro::Task<std::optional<MgmtCustomer>> openCustomerSelectionPage(const QWidget* context, ProviderContainer& container) {
  PosPageStack* stack = context ? PosPageStack::of(context) : nullptr;
  if (!stack) co_return std::nullopt;
  auto* page = new CustomerSelectionScreen(container);
  // Connected before the page is pushed, so an early finish is not missed. The optional itself is
  // handed over as the result, which is why the cast below names std::optional<MgmtCustomer> and
  // not MgmtCustomer.
  QObject::connect(page, &CustomerSelectionScreen::finished, page,
                   [page](std::optional<MgmtCustomer> customer) { PosPageStack::close(page, customer); });
  auto showing = stack->push(page);
  const std::any result = co_await std::move(showing);
  // The pointer form of any_cast gives null instead of throwing when the result is empty or of
  // another type, so a page closed without a customer result answers none.
  if (const auto* customer = std::any_cast<std::optional<MgmtCustomer>>(&result)) co_return *customer;
  co_return std::nullopt;
}

CustomerSelectionScreen::CustomerSelectionScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("customerSelectionScreen"));
  setAutoFillBackground(true);
  const ColorTokens colors = tokensOf(this).colors;
  // Read once, not watched: the page opens on the sale's present customer, and from then on
  // chosen_ is a local choice that Cancel simply drops.
  chosen_ = container_.read(selectedPosCustomerProvider);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // Title bar.
  auto* titleBar = new QFrame(this);
  titleBar->setObjectName(QStringLiteral("customerSelectionTitle"));
  titleBar->setStyleSheet(QStringLiteral("#customerSelectionTitle { border-bottom: 1px solid %1; }").arg(colors.border.name()));
  auto* titleRow = new QHBoxLayout(titleBar);
  titleRow->setContentsMargins(16, 8, 8, 8);
  auto* brand = new QLabel(orvo::tr(QStringLiteral("app.brand")), titleBar);
  brand->setStyleSheet(QStringLiteral("color: %1;").arg(colors.muted.name()));
  titleRow->addWidget(brand);
  titleRow->addStretch(1);
  auto* close = new QPushButton(titleBar);
  close->setObjectName(QStringLiteral("customerSelectionClose"));
  close->setFlat(true);
  close->setIcon(lineIconSet(LineIcon::close, colors.onSurface, 22));
  close->setIconSize(QSize(22, 22));
  connect(close, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
  titleRow->addWidget(close);
  outer->addWidget(titleBar);

  // Body.
  bodyMessage_ = new QLabel(this);
  bodyMessage_->setObjectName(QStringLiteral("customerSelectionMessage"));
  bodyMessage_->setAlignment(Qt::AlignCenter);
  bodyMessage_->setWordWrap(true);
  bodyMessage_->setTextFormat(Qt::PlainText);
  // This message and split_ below both take the stretch; rebuildList() shows one and hides the
  // other, so whichever is visible fills the page.
  outer->addWidget(bodyMessage_, 1);
  reload_ = new QPushButton(orvo::tr(QStringLiteral("pos.customer.reload")), this);
  reload_->setObjectName(QStringLiteral("customerSelectionReload"));
  reload_->hide();
  connect(reload_, &QPushButton::clicked, this, [this] {
    spawn(container_, [&] { return container_.notifier(customersProvider).refresh(); }, "customers.reload");
  });
  outer->addWidget(reload_, 0, Qt::AlignHCenter);

  split_ = new QWidget(this);
  auto* halves = new QHBoxLayout(split_);
  halves->setContentsMargins(0, 0, 0, 0);
  halves->setSpacing(0);
  outer->addWidget(split_, 1);

  searchHalf_ = new QWidget(split_);
  auto* search = new QVBoxLayout(searchHalf_);
  search->setContentsMargins(16, 12, 16, 0);
  search->setSpacing(6);
  search->addWidget(headerLabel(orvo::tr(QStringLiteral("pos.customer.search_title")), searchHalf_));
  // The position in these two arrays is the index into fields_, and rebuildList() reads the texts
  // back by that index (0 name, 1 tax number, 2 e-mail, 3 phone, 4 loyalty card). A change of
  // order has to be made in all three places.
  const char* hints[5] = {"pos.customer.search_name", "pos.customer.search_tax", "pos.customer.search_email",
                          "pos.customer.search_phone", "pos.customer.search_loyalty"};
  const char* names[5] = {"customerSearchName", "customerSearchTax", "customerSearchEmail", "customerSearchPhone",
                          "customerSearchLoyalty"};
  for (int i = 0; i < 5; ++i) {
    auto* field = new QLineEdit(searchHalf_);
    field->setObjectName(QString::fromLatin1(names[i]));
    field->setPlaceholderText(orvo::tr(QString::fromLatin1(hints[i])));
    field->addAction(lineIconSet(LineIcon::search, colors.muted, 16), QLineEdit::LeadingPosition);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: none; border-bottom: 1px solid %1; padding: 6px 2px; "
                                        "background: transparent; } QLineEdit:focus { border-bottom: 2px solid %2; }")
                             .arg(colors.border.name(), colors.primary.name()));
    fields_[i] = field;
    search->addWidget(field);
    // Only the name field goes through onNameChanged(), which filters and also schedules the
    // back-end search; the other fields just filter again.
    if (i == 0) {
      connect(field, &QLineEdit::textChanged, this, &CustomerSelectionScreen::onNameChanged);
    } else {
      connect(field, &QLineEdit::textChanged, this, &CustomerSelectionScreen::rebuildList);
    }
  }
  auto* listScroll = new QScrollArea(searchHalf_);
  listScroll->setWidgetResizable(true);
  listScroll->setFrameShape(QFrame::NoFrame);
  list_ = new QWidget(listScroll);
  list_->setObjectName(QStringLiteral("customerSelectionList"));
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(0);
  listScroll->setWidget(list_);
  search->addWidget(listScroll, 1);
  halves->addWidget(searchHalf_, 1);

  auto* divider = new QFrame(split_);
  divider->setFrameShape(QFrame::VLine);
  divider->setStyleSheet(QStringLiteral("color: %1;").arg(colors.border.name()));
  halves->addWidget(divider);

  auto* detailsHalf = new QWidget(split_);
  auto* detailsColumn = new QVBoxLayout(detailsHalf);
  detailsColumn->setContentsMargins(16, 12, 16, 12);
  auto* detailsHeader = new QHBoxLayout;
  detailsHeader->addWidget(headerLabel(orvo::tr(QStringLiteral("pos.customer.selected_title")), detailsHalf));
  detailsHeader->addStretch(1);
  add_ = new QPushButton(lineIconSet(LineIcon::personPlus, colors.primary, 18), orvo::tr(QStringLiteral("pos.customer.add_new")),
                         detailsHalf);
  add_->setObjectName(QStringLiteral("customerAddNew"));
  add_->setCursor(Qt::PointingHandCursor);
  // addNewCustomer() is static and takes the QPointer by value, so the coroutine owns its own
  // guard and does not depend on this lambda or on the page staying alive.
  connect(add_, &QPushButton::clicked, this, [this] { spawn(this, [&] { return addNewCustomer(QPointer(this)); },
                                                            "customers.addNew"); });
  detailsHeader->addWidget(add_);
  detailsColumn->addLayout(detailsHeader);
  auto* detailsScroll = new QScrollArea(detailsHalf);
  detailsScroll->setWidgetResizable(true);
  detailsScroll->setFrameShape(QFrame::NoFrame);
  details_ = new QWidget(detailsScroll);
  details_->setObjectName(QStringLiteral("customerSelectionDetails"));
  detailsLayout_ = new QVBoxLayout(details_);
  detailsLayout_->setContentsMargins(0, 8, 0, 0);
  detailsScroll->setWidget(details_);
  detailsColumn->addWidget(detailsScroll, 1);
  halves->addWidget(detailsHalf, 1);

  footer_ = new PosCustomerDialogFooter([this] { confirm(); }, [this] { finish(std::nullopt); }, this);
  outer->addWidget(footer_);

  // Set up after the widgets, since rebuildList() writes to the message, the reload button and the
  // list layout. The value is kept in customers_ so that typing and taps can redraw the list
  // without a new load.
  consumer_->watch(customersProvider, [this](const AsyncValue<QList<MgmtCustomer>>& value) {
    customers_ = value;
    rebuildList();
  });
  // Needs footer_ as well as the details layout, because it also sets whether OK can be pressed.
  rebuildDetails();
  const QPointer<CustomerSelectionScreen> self(this);
  // Loading starts after the page has been drawn once. The page may be closed before that, hence
  // the check of self before container_ is reached through it.
  afterFirstFrame(this, [self] {
    if (self) spawn(self->container_, [&] { return self->container_.notifier(customersProvider).ensureLoaded(); },
                    "customers.ensureLoaded");
  });
}

CustomerSelectionScreen::~CustomerSelectionScreen() { searchTimer_.reset(); }

// Filters the known customers at once and restarts the delay for the back-end search. Typing "a"
// at 0 ms and "l" at 200 ms drops the first timer and sends a single search for "al" at 550 ms.
// The text is read when the timer fires, not when it starts.
void CustomerSelectionScreen::onNameChanged() {
  rebuildList();
  searchTimer_.reset();
  const QPointer<CustomerSelectionScreen> self(this);
  ProviderContainer* c = &container_;
  searchTimer_ = systemClock().startTimer(kCustomerNameSearchDelay, [self, c] {
    if (!self) return;
    const QString text = self->fields_[0]->text();
    // Dropped only after reading: the timer is this call's owner.
    QMetaObject::invokeMethod(
        self.data(), [self] { if (self) self->searchTimer_.reset(); }, Qt::QueuedConnection);
    spawn(self.data(), [&] { return c->notifier(customersProvider).search(text); }, "customers.search");
  });
}

// Redraws the list half from customers_ and the five texts. It ends in one of two states: a
// message with listed_ empty, or the split view with one row for each entry of listed_.
void CustomerSelectionScreen::rebuildList() {
  // Loading counts only while there is no value yet, so a refresh over an existing list leaves
  // that list on screen instead of replacing it with the loading text.
  const bool loading = customers_.isLoading() && !customers_.hasValue();
  // A refused or failed load says why and offers a reload, never "No customers found".
  const std::exception_ptr failure = loading ? nullptr : customersListFailure(container_, customers_);
  if (loading || failure) {
    bodyMessage_->setText(failure ? ApiJson::messageFor(failure) : orvo::tr(QStringLiteral("common.loading")));
    bodyMessage_->show();
    reload_->setVisible(failure != nullptr);
    split_->hide();
    // With listed_ empty, chooseRow() finds no valid index while the message is shown.
    listed_.clear();
    return;
  }
  bodyMessage_->hide();
  reload_->hide();
  split_->show();
  CustomerSearchFields search;
  search.name = fields_[0]->text();
  search.taxNumber = fields_[1]->text();
  search.email = fields_[2]->text();
  search.phone = fields_[3]->text();
  search.loyaltyCard = fields_[4]->text();
  listed_ = filterCustomersByFields(customers_.valueOrNull().value_or(QList<MgmtCustomer>{}), search);
  clearLayout(listLayout_);
  for (int i = 0; i < listed_.size(); ++i) {
    // The callback holds the index into listed_, not a customer. That is valid because the rows
    // and listed_ are always replaced together when the list is drawn.
    listLayout_->addWidget(
        new CustomerPickRow(listed_[i], isChosenCustomer(chosen_, listed_[i]), [this, i] { chooseRow(i); }, list_));
  }
  // Takes up the space left over, so that a short list stays at the top.
  listLayout_->addStretch(1);
}

// Marks a row as the choice without touching the sale. chosen_ is a copy, so it survives a later
// filter that no longer lists the customer.
void CustomerSelectionScreen::chooseRow(int row) {
  if (row < 0 || row >= listed_.size()) return;
  chosen_ = listed_[row];
  // Queued because a tap calls this from the row's own mouse handler, and rebuilding replaces that
  // row. Both halves are redrawn: the list for the highlight, the details for the new customer.
  QMetaObject::invokeMethod(this, [self = QPointer(this)] {
    if (!self) return;
    self->rebuildList();
    self->rebuildDetails();
  }, Qt::QueuedConnection);
}

void CustomerSelectionScreen::rebuildDetails() {
  clearLayout(detailsLayout_);
  // The old button has just been given up for deletion, so the pointer is reset; removeButton()
  // answers null while no customer is chosen.
  remove_ = nullptr;
  footer_->setOkEnabled(chosen_.has_value());
  const ColorTokens colors = tokensOf(this).colors;
  if (!chosen_) {
    detailsLayout_->addStretch(1);
    auto* icon = new QLabel(details_);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(lineIconPixmap(LineIcon::infoCircle, colors.error, 40));
    detailsLayout_->addWidget(icon);
    // "No customer chosen", never "no customers found" beside a listed list.
    for (const char* key : {"pos.customer.none_chosen", "pos.customer.select_from_list"}) {
      auto* text = new QLabel(orvo::tr(QString::fromLatin1(key)), details_);
      text->setAlignment(Qt::AlignCenter);
      text->setStyleSheet(QStringLiteral("color: %1;").arg(colors.error.name()));
      detailsLayout_->addWidget(text);
    }
    detailsLayout_->addStretch(1);
    return;
  }
  auto* name = new QLabel(chosen_->name, details_);
  name->setObjectName(QStringLiteral("customerDetailsName"));
  name->setTextFormat(Qt::PlainText);
  name->setWordWrap(true);
  QFont big = name->font();
  big.setBold(true);
  big.setPixelSize(22);
  name->setFont(big);
  detailsLayout_->addWidget(name);
  const std::pair<const char*, QString> rows[] = {
      {"pos.customer.tax_number", chosen_->taxNumber}, {"pos.customer.email", chosen_->email},
      {"pos.customer.phone", chosen_->phone},          {"pos.customer.country", chosen_->country},
      {"pos.customer.address", chosen_->displayAddress()}};
  for (const auto& [key, value] : rows) {
    // A detail that is empty or only spaces gets no row, so the customer's blank fields leave no
    // gaps.
    if (value.trimmed().isEmpty()) continue;
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(orvo::tr(QString::fromLatin1(key)), details_);
    label->setFixedWidth(110);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colors.muted.name()));
    auto* text = new QLabel(value, details_);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    row->addWidget(label);
    row->addWidget(text, 1);
    detailsLayout_->addLayout(row);
  }
  remove_ = new QPushButton(orvo::tr(QStringLiteral("pos.customer.remove")), details_);
  remove_->setObjectName(QStringLiteral("customerRemove"));
  remove_->setFlat(true);
  remove_->setCursor(Qt::PointingHandCursor);
  remove_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; }").arg(colors.error.name()));
  connect(remove_, &QPushButton::clicked, this, &CustomerSelectionScreen::clearCustomer);
  auto* removeRow = new QHBoxLayout;
  removeRow->addWidget(remove_);
  removeRow->addStretch(1);
  detailsLayout_->addLayout(removeRow);
  detailsLayout_->addStretch(1);
}

// The provider is set before finish(), so code waiting on the page already finds the new customer
// in the sale when it resumes. Without a choice nothing happens and the page stays open.
void CustomerSelectionScreen::confirm() {
  if (!chosen_) return;
  container_.notifier(selectedPosCustomerProvider).setState(*chosen_);
  finish(chosen_);
}

// Takes the customer off the sale and ends with none, the same answer as Cancel. A caller that
// must tell the two apart has to look at the provider.
void CustomerSelectionScreen::clearCustomer() {
  container_.notifier(selectedPosCustomerProvider).clear();
  finish(std::nullopt);
}

// The one way out for OK, Cancel, close, removal and creation. done_ lets the first call through
// and ignores later ones, and dropping the timer cancels a name search that has not started.
void CustomerSelectionScreen::finish(std::optional<MgmtCustomer> customer) {
  if (done_) return;
  done_ = true;
  searchTimer_.reset();
  Q_EMIT finished(std::move(customer));
}

QCoro::Task<> CustomerSelectionScreen::addNewCustomer(QPointer<CustomerSelectionScreen> self) {
  if (!self || self->done_) co_return;
  ProviderContainer* container = &self->container_;
  auto creating = openNewCustomerPage(self, *container);
  const std::optional<MgmtCustomer> created = co_await std::move(creating);
  // Checked again after the wait: the page may have been closed meanwhile, or the form cancelled.
  // In either case the sale keeps the customer it had.
  if (!self || self->done_ || !created) co_return;
  container->notifier(selectedPosCustomerProvider).setState(*created);
  // A created customer skips the details half and OK; it goes straight to the sale and closes this
  // page too.
  self->finish(created);
}

}  // namespace orvo
