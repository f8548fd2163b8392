/*
 * Shows the customers in a side panel, puts the row clicked into the sale and answers the caller
 * with it. Two things lead to a redraw by rebuild(): a change of customersProvider, whose value is
 * copied into customers_, and a keystroke, which filters that copy. A keystroke also restarts a
 * timer that later sends the text to the provider. The panel's buttons and rows close it through
 * finish(), which drops the timer first. showPosModernCustomerDialog waits for that answer and
 * opens customer management when a new customer was asked for.
 */
#include "features/pos/tables_ui/pos_modern_customer_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/screens/pos_screen_routes.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/tables_ui_parts.h"
#include "core/settings/models/pos_screen_layout.h"
#include "core/utils/api_json.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/clock.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"

namespace orvo {

QList<MgmtCustomer> filterCustomers(const QList<MgmtCustomer>& customers, const QString& query) {
  const QString wanted = query.trimmed().toLower();
  if (wanted.isEmpty()) return customers;
  QList<MgmtCustomer> kept;
  for (const MgmtCustomer& customer : customers) {
    // Joining the fields lets a query run from one into the next: name "Sara" and English name
    // "Lee" match "sara lee". An empty field between two others leaves two blanks there, so a
    // query with one blank does not match across it.
    const QString haystack = QStringList{customer.name,  customer.nameEn,    customer.nameAr,   customer.code,
                                         customer.phone, customer.email,     customer.taxNumber, customer.loyaltyCard}
                                 .join(QLatin1Char(' '))
                                 .toLower();
    if (haystack.contains(wanted)) kept << customer;
  }
  return kept;
}

bool isSaleCustomer(const std::optional<MgmtCustomer>& saleCustomer, const MgmtCustomer& row) {
  if (!saleCustomer) return false;
  // With an id there is no fall back to the name, so a namesake is not marked too. Without an id,
  // each row of that name is marked.
  if (!saleCustomer->id.isEmpty()) return saleCustomer->id == row.id;
  return saleCustomer->name == row.name;
}

PosModernCustomerPanel::PosModernCustomerPanel(ProviderContainer& container, PosBlurredDialogShell& shell,
                                               QWidget* parent)
    : QWidget(parent), container_(container), shell_(&shell) {
  setObjectName(QStringLiteral("modernCustomerPanel"));
  // Read once, so the marked row stays the customer the sale had when the panel was built.
  saleCustomer_ = container.read(selectedPosCustomerProvider);
  const ColorTokens colors = lookTokens(Look::Modern).colors;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(panelHeader(Look::Modern, LineIcon::person, colors.primary,
                                orvo::tr(QStringLiteral("pos.customer.search_title")), [this] { finish({}); }, nullptr,
                                this));

  auto* top = new QVBoxLayout;
  top->setContentsMargins(16, 4, 16, 12);
  top->setSpacing(10);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("customerSearch"));
  search_->setProperty("field", QStringLiteral("modern"));
  search_->setPlaceholderText(orvo::tr(QStringLiteral("pos.customer.search_name")));
  search_->setMinimumHeight(40);
  search_->addAction(QIcon(lineIconPixmap(LineIcon::search, colors.muted, 16)), QLineEdit::LeadingPosition);
  connect(search_, &QLineEdit::textChanged, this, &PosModernCustomerPanel::onSearch);
  top->addWidget(search_);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  auto* remove = new QPushButton(orvo::tr(QStringLiteral("pos.customer.remove")), this);
  remove->setObjectName(QStringLiteral("customerRemove"));
  connect(remove, &QPushButton::clicked, this, [this] {
    // The answer is the same empty one as for "Cancel"; only the provider's state tells a removal
    // from a dismissal.
    container_.notifier(selectedPosCustomerProvider).clear();
    finish({});
  });
  auto* addNew = new QPushButton(orvo::tr(QStringLiteral("pos.customer.add_new")), this);
  addNew->setObjectName(QStringLiteral("customerAddNew"));
  addNew->setProperty("variant", QStringLiteral("primary"));
  connect(addNew, &QPushButton::clicked, this, [this] { finish({std::nullopt, true}); });
  for (QPushButton* button : {remove, addNew}) {
    // The Ignored policy drops the text's width from the layout, so the equal stretch gives both
    // buttons the same width in any language.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setMinimumHeight(38);
    buttons->addWidget(button, 1);
  }
  top->addLayout(buttons);
  column->addLayout(top);
  column->addWidget(dialogRule(Qt::Horizontal, this));

  list_ = new QWidget;
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(16, 12, 16, 12);
  listLayout_->setSpacing(6);
  QScrollArea* scroll = plainScrollArea(list_, this);
  scroll->setObjectName(QStringLiteral("customerList"));
  column->addWidget(scroll, 1);

  column->addWidget(dialogRule(Qt::Horizontal, this));
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(16, 12, 16, 14);
  footer->addStretch(1);
  auto* cancel = new QPushButton(orvo::tr(QStringLiteral("common.cancel")), this);
  cancel->setObjectName(QStringLiteral("customerCancel"));
  connect(cancel, &QPushButton::clicked, this, [this] { finish({}); });
  footer->addWidget(cancel);
  column->addLayout(footer);

  consumer_ = new Consumer(this, container);
  // Set up after search_ and listLayout_ exist, because rebuild() uses both.
  consumer_->watch(customersProvider, [this](const AsyncValue<QList<MgmtCustomer>>& customers) {
    customers_ = customers;
    rebuild();
  });
  ProviderContainer* c = &container_;
  afterFirstFrame(this, [c] { spawn(c, [&] { return c->notifier(customersProvider).ensureLoaded(); },
                                    "customers.ensureLoaded"); });
}

// Defined here because the header only forward-declares ClockTimer, and unique_ptr needs the
// complete type to delete it.
PosModernCustomerPanel::~PosModernCustomerPanel() = default;

QList<MgmtCustomer> PosModernCustomerPanel::shownCustomers() const {
  // Without a value the list is empty. The provider's rows are filtered again by the typed text,
  // so a row that matches on none of filterCustomers' fields stays hidden.
  return filterCustomers(customers_.valueOrNull().value_or(QList<MgmtCustomer>{}), search_->text());
}

// Redraws from the rows at hand, then replaces the waiting timer, so a burst of typing leads to
// one request. With keystrokes at 0, 200 and 400 ms, the search starts at about 750 ms with the
// last text. The text goes out untrimmed, and clearing the field sends an empty one.
void PosModernCustomerPanel::onSearch(const QString& text) {
  rebuild();
  searchTimer_.reset();
  ProviderContainer* c = &container_;
  QPointer<PosModernCustomerPanel> self(this);
  searchTimer_ = systemClock().startTimer(kCustomerSearchDebounce, [self, c, text] {
    // The panel may have been destroyed while the timer was waiting.
    if (!self) return;
    spawn(self.data(), [&] { return c->notifier(customersProvider).search(text); }, "customers.search");
  });
}

void PosModernCustomerPanel::rebuild() {
  while (QLayoutItem* item = listLayout_->takeAt(0)) {
    // Taking an item out of the layout does not delete its widget. The deletion is deferred
    // because a redraw can come while a button of this list is still handling its click. The
    // stretch at the end has no widget.
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  const QList<MgmtCustomer> shown = shownCustomers();
  // The spinner needs both a running load and no matching row, so rows at hand stay visible during
  // a search, and a query without a match shows the spinner until the load ends.
  if (customers_.isLoading() && shown.isEmpty()) {
    auto* ring = new BusySpinner(26, lookTokens(Look::Modern).colors.primary, 3.0, list_);
    ring->setObjectName(QStringLiteral("customerLoading"));
    listLayout_->addWidget(ring, 0, Qt::AlignHCenter);
  } else if (const std::exception_ptr failure = customersListFailure(container_, customers_)) {
    // A refused or failed load says why and offers a reload, never "No customers found".
    QLabel* why = plainTextLabel(ApiJson::messageFor(failure), 13, QFont::Normal, "muted", list_);
    why->setObjectName(QStringLiteral("customerLoadFailure"));
    why->setAlignment(Qt::AlignCenter);
    why->setWordWrap(true);
    listLayout_->addWidget(why);
    auto* reload = new QPushButton(orvo::tr(QStringLiteral("pos.customer.reload")), list_);
    reload->setObjectName(QStringLiteral("customerReload"));
    ProviderContainer* c = &container_;
    connect(reload, &QPushButton::clicked, this, [c] {
      spawn(c, [&] { return c->notifier(customersProvider).refresh(); }, "customers.reload");
    });
    listLayout_->addWidget(reload, 0, Qt::AlignHCenter);
  } else if (shown.isEmpty()) {
    QLabel* none = plainTextLabel(orvo::tr(QStringLiteral("pos.customer.not_selected")), 13, QFont::Normal, "muted",
                                  list_);
    none->setObjectName(QStringLiteral("customerNone"));
    none->setAlignment(Qt::AlignCenter);
    none->setWordWrap(true);
    listLayout_->addWidget(none);
  } else {
    for (const MgmtCustomer& customer : shown) {
      auto* row = new ModernChoiceButton(std::nullopt, customer.name, customer.phone,
                                         isSaleCustomer(saleCustomer_, customer), list_);
      row->setObjectName(QStringLiteral("customerRow"));
      row->setProperty("customerId", customer.id);
      // The customer is captured by value, since the list it comes from ends with this call while
      // the row lives on.
      connect(row, &QPushButton::clicked, this, [this, customer] {
        container_.notifier(selectedPosCustomerProvider).setState(customer);
        finish({customer, false});
      });
      listLayout_->addWidget(row);
    }
  }
  listLayout_->addStretch(1);
}

void PosModernCustomerPanel::finish(Answer answer) {
  // Dropped before closing, so a search still waiting is not sent for a panel that is done.
  searchTimer_.reset();
  if (!shell_) return;
  // An empty Answer is passed on as no answer at all, so "Cancel" and "Remove" reach the awaiting
  // caller as an empty optional.
  if (!answer.customer && !answer.addNew) {
    shell_->finish({});
    return;
  }
  shell_->finish(answer);
}

QCoro::Task<std::optional<MgmtCustomer>> showPosModernCustomerDialog(const QWidget* context,
                                                                    ProviderContainer& container) {
  ProviderContainer* c = &container;
  // The view can be destroyed while the panel is open, and the guarded pointer shows that after
  // the wait. The container has no such guard and must outlive this task.
  QPointer<QWidget> view(const_cast<QWidget*>(context));
  PosDialogBuilder builder = [c](PosBlurredDialogShell& shell) -> QWidget* { return new PosModernCustomerPanel(*c, shell); };
  // The widths are given as preferred, largest and smallest.
  auto shown = showPosModernSidePanel<PosModernCustomerPanel::Answer>(context, std::move(builder), 440, 560, 320);
  const std::optional<PosModernCustomerPanel::Answer> answer = co_await std::move(shown);
  if (!answer) co_return std::nullopt;
  if (answer->addNew) {
    if (!view) co_return std::nullopt;
    const bool modern = c->read(appSettingsProvider).screenLayout() == PosScreenLayout::modern;
    auto opening = c->read(posScreenRoutesProvider)
                       ->openManagement(posViewContextOf(view), QStringLiteral("customers"), false, true, modern);
    co_await std::move(opening);
    // A customer added in management is not reported here; the caller gets none, as after a
    // cancel.
    co_return std::nullopt;
  }
  co_return answer->customer;
}

}  // namespace orvo
