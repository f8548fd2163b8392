/*
 * Builds the back office's invoice screen: a filter bar over a table of invoices, with a toolbar
 * above. Data comes from posTransactionsProvider, whose state is copied into state_ and drawn by
 * redraw(). User input goes the other way: typing or a custom-field change restarts a timer, and
 * its timeout sends the new filters to the provider, whose next state leads back to redraw(). Row
 * actions, loading, refreshing and paging run as spawned coroutines on the same container. The
 * widgets must exist before the provider watches are set up, because the watch callbacks write to
 * them.
 */
#include "features/management/widgets/invoices/management_invoices_view.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <tuple>

#include "core/layout/app_adaptive.h"
#include "core/localization/labels.h"
#include "core/models/branch_pos_settings.h"
#include "core/providers/session_api_providers.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/invoices/invoices_table.h"
#include "features/management/widgets/shared/management_list_body.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "features/pos/orders/pos_invoice_actions.h"
#include "features/pos/services/pos_view_context.h"
#include "features/pos/transactions/pos_invoice_custom_fields_filter.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/line_icons.h"

namespace orvo {
namespace {

const QColor kFilterIconGrey(0x9E, 0x9E, 0x9E);
// The width of the phone and IRN fields, and of every field on a phone.
constexpr int kFilterFieldWidth = 160;

// The icon sits at the leading edge, so it moves to the right side in a right-to-left layout.
// Width is left to arrangeFilterBar(), which sets it by layout.
QLineEdit* searchField(const QString& name, const QString& hintKey, LineIcon icon, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setPlaceholderText(orvo::tr(hintKey));
  field->setFrame(false);
  // No border of its own: the bar's dividers part the fields.
  field->setProperty("variant", QStringLiteral("bare"));
  // The same 36 pixels as the minimum height of the count label, so fields and count line up in
  // the wide row.
  field->setFixedHeight(36);
  QFont font = field->font();
  font.setPixelSize(12);
  field->setFont(font);
  field->addAction(lineIconSet(icon, kFilterIconGrey, 16), QLineEdit::LeadingPosition);
  return field;
}

// A 1-pixel line of the bar (between two fields, under the bar, over the count on a phone): upright in a row,
// across when the items are stacked, drawn in the back office's border colour of the look it is shown in.
class FilterRule : public QFrame {
public:
  // Fixes the thickness alone; the length comes from the layout, or from a fixed width the caller
  // sets, as the stacked dividers do.
  FilterRule(const QString& name, bool across, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    setFrameShape(across ? QFrame::HLine : QFrame::VLine);
    setFrameShadow(QFrame::Plain);
    if (across) {
      setFixedHeight(1);
    } else {
      setFixedWidth(1);
    }
  }

protected:
  // Fills the whole widget, which is one pixel thin, and leaves out QFrame's own painting. The
  // colour is looked up at each paint, so nothing has to be stored or updated when the look
  // changes.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), ManagementTableStyle::of(this).border);
  }
};

}  // namespace

ManagementInvoicesView::ManagementInvoicesView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("managementInvoicesView"));
  std::tie(frame_, toolbar_) = fillWithListFrame(this, QStringLiteral("invoicesToolbar"));

  // Under the toolbar: the three search fields with the row count, then the custom-field filter.
  auto* top = new QWidget;
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->setSpacing(0);
  filterBar_ = new QFrame(top);
  filterBar_->setObjectName(QStringLiteral("invoicesFilterBar"));
  filterBar_->setProperty("surface", QStringLiteral("card"));
  filterLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, filterBar_);
  filterLayout_->setContentsMargins(0, 0, 0, 0);
  filterLayout_->setSpacing(0);
  name_ = searchField(QStringLiteral("invoicesFilterName"), QStringLiteral("management.invoices.filter_customer_name"),
                      LineIcon::search, filterBar_);
  phone_ = searchField(QStringLiteral("invoicesFilterPhone"), QStringLiteral("management.invoices.filter_customer_phone"),
                       LineIcon::phone, filterBar_);
  irn_ = searchField(QStringLiteral("invoicesFilterIrn"), QStringLiteral("management.invoices.filter_irn"), LineIcon::priceTag,
                     filterBar_);
  count_ = new QLabel(filterBar_);
  count_->setObjectName(QStringLiteral("invoicesCount"));
  count_->setProperty("role", QStringLiteral("muted"));
  QFont countFont = count_->font();
  countFont.setPixelSize(12);
  count_->setFont(countFont);
  // Needs the three fields and the count label to exist already, since it puts them into the
  // layout that is still empty here.
  arrangeFilterBar();
  topLayout->addWidget(filterBar_);
  topLayout->addWidget(new FilterRule(QStringLiteral("invoicesFilterUnderline"), true, top));
  customFields_ = new PosInvoiceCustomFieldsFilter(container_, customValues_, false, top);
  topLayout->addWidget(customFields_);
  frame_->setNote(top);

  // The body: the table, or the load error with its retry button.
  body_ = new ManagementListBody(frame_, QStringLiteral("invoices"),
                                 {QStringLiteral("management.invoices.load_more"),
                                  QStringLiteral("management.invoices.loading_more")});
  InvoicesTable::Actions actions;
  // A transaction can finish after the view is closed, so the callback holds a QPointer and drops
  // the message when the view is gone.
  const auto callback = [self = QPointer<ManagementInvoicesView>(this)](const QString& message, bool isError) {
    if (self) self->showMessage(message, isError);
  };
  // Printing passes the invoice's id, while the other four actions hand over the record. The inner
  // lambda captures the invoice by reference, so it must have run before this handler returns.
  actions.print = [this, callback](const InvoiceRecord& invoice) {
    spawn(container_, [&] { return printInvoiceTransaction(posViewContextOf(this), container_, invoice.id, callback); },
          "invoices.print");
  };
  actions.cancel = [this, callback](const InvoiceRecord& invoice) {
    spawn(container_, [&] { return cancelInvoiceTransaction(posViewContextOf(this), container_, invoice, callback); },
          "invoices.cancel");
  };
  actions.pay = [this, callback](const InvoiceRecord& invoice) {
    spawn(container_, [&] { return payInvoiceTransaction(posViewContextOf(this), container_, invoice, callback); },
          "invoices.pay");
  };
  actions.sms = [this, callback](const InvoiceRecord& invoice) {
    spawn(container_, [&] { return sendInvoiceSmsTransaction(posViewContextOf(this), container_, invoice, callback, false); },
          "invoices.sms");
  };
  actions.whatsapp = [this, callback](const InvoiceRecord& invoice) {
    spawn(container_, [&] { return sendInvoiceWhatsappTransaction(posViewContextOf(this), container_, invoice, callback, false); },
          "invoices.whatsapp");
  };
  table_ = new InvoicesTable(container_, std::move(actions), body_);
  body_->setTable(table_);
  // The id is kept in the view as well as in the table, because redraw() applies it again after it
  // has replaced the rows.
  connect(table_, &InvoicesTable::selected, this, [this](const QString& id) {
    selectedId_ = id;
    table_->setSelectedId(id);
  });
  connect(body_->loadMoreButton(), &QPushButton::clicked, this, [this] {
    spawn(container_, [&] { return container_.notifier(posTransactionsProvider).loadMore(); }, "invoices.load_more");
  });
  table_->setFooter(body_->loadMoreBox());
  connect(body_->retryButton(), &QPushButton::clicked, this, &ManagementInvoicesView::refresh);

  searchTimer_ = new QTimer(this);
  searchTimer_->setObjectName(QStringLiteral("invoicesSearchTimer"));
  searchTimer_->setSingleShot(true);
  searchTimer_->setInterval(kSearchDelayMs);
  connect(searchTimer_, &QTimer::timeout, this, &ManagementInvoicesView::runSearch);
  // Connected to textChanged, which also fires when code sets the text, so filling a field from
  // code starts a search too.
  for (QLineEdit* field : {name_, phone_, irn_}) {
    connect(field, &QLineEdit::textChanged, this, &ManagementInvoicesView::scheduleSearch);
  }
  // The values are stored for runSearch(), handed back to the widget so that it shows them, and
  // then searched with the same delay as typed text.
  connect(customFields_, &PosInvoiceCustomFieldsFilter::valuesChanged, this, [this](const CustomFieldValueList& values) {
    customValues_ = values;
    customFields_->setValues(values);
    scheduleSearch();
  });

  consumer_ = new Consumer(this, container_);
  // Both settings sources lead to the same method, because the send icons depend on the two
  // together.
  consumer_->watch(appSettingsProvider, [this](const AppSettings&) { updateSwitches(); });
  consumer_->watch(branchPosSettingsProvider, [this](const AsyncValue<BranchPosSettings>&) { updateSwitches(); });
  consumer_->watch(posTransactionsProvider, [this](const PosTransactionsState& state) {
    state_ = state;
    redraw();
  });
  // The first load waits until the view has been drawn once; the QPointer covers a view that is
  // closed before then.
  afterFirstFrame(this, [self = QPointer<ManagementInvoicesView>(this)] {
    if (self) spawn(self->container_, [&] { return self->container_.notifier(posTransactionsProvider).load(); },
                    "invoices.load");
  });
}

// Can run repeatedly: it empties the layout, throws away the old rules and adds the same fields
// and count again, so typed text and connections survive a change of layout.
void ManagementInvoicesView::arrangeFilterBar() {
  // Set first, because the rest of the method reads it and resizeEvent() compares against it.
  phoneLayout_ = AppAdaptive::isMobile(this);
  // takeAt() hands over the layout item, which must be deleted here; the widget inside stays a
  // child of the bar. The rules are therefore deleted by their object name, or old ones would pile
  // up with each rearrangement.
  while (QLayoutItem* item = filterLayout_->takeAt(0)) {
    if (QWidget* w = item->widget(); w && (w->objectName() == u"invoicesFilterDivider" || w->objectName() == u"invoicesCountRule")) {
      w->deleteLater();
    }
    delete item;
  }
  filterLayout_->setDirection(phoneLayout_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  // Wide: the name takes the free width and the phone and IRN 160 each; on a phone all three are 160 wide,
  // stacked with dividers between them.
  name_->setMinimumWidth(phoneLayout_ ? kFilterFieldWidth : 0);
  // Minimum and maximum of 160 together act as a fixed width on a phone. Going back to the wide
  // layout has to lift both, or the name field would stay at 160.
  name_->setMaximumWidth(phoneLayout_ ? kFilterFieldWidth : QWIDGETSIZE_MAX);
  for (QLineEdit* field : {phone_, irn_}) field->setFixedWidth(kFilterFieldWidth);
  // An empty alignment lets a widget fill its cell; the leading one keeps the 160-wide fields at
  // the start edge of the stack.
  const Qt::Alignment start = phoneLayout_ ? Qt::AlignLeading : Qt::Alignment();
  const auto divider = [this] {
    auto* line = new FilterRule(QStringLiteral("invoicesFilterDivider"), phoneLayout_, filterBar_);
    if (phoneLayout_) line->setFixedWidth(kFilterFieldWidth);
    filterLayout_->addWidget(line, 0, phoneLayout_ ? Qt::AlignLeading : Qt::Alignment());
  };
  filterLayout_->addWidget(name_, phoneLayout_ ? 0 : 1, start);
  divider();
  filterLayout_->addWidget(phone_, 0, start);
  divider();
  filterLayout_->addWidget(irn_, 0, start);
  // Wide: the count in a 36-high box with a divider on its start side; on a phone under a rule across the
  // bar, 8 above and below it.
  if (phoneLayout_) {
    // Added without a fixed width or alignment, so it spans the bar, unlike the 160-wide dividers
    // between the fields.
    filterLayout_->addWidget(new FilterRule(QStringLiteral("invoicesCountRule"), true, filterBar_));
  } else {
    divider();
  }
  count_->setAlignment(phoneLayout_ ? (Qt::AlignLeading | Qt::AlignVCenter) : Qt::AlignCenter);
  count_->setMinimumHeight(36);
  // The margins count towards the minimum height: on a phone 36 less 8 above and 8 below leaves at
  // least 20 pixels for the text.
  count_->setContentsMargins(12, phoneLayout_ ? 8 : 0, 12, phoneLayout_ ? 8 : 0);
  filterLayout_->addWidget(count_);
}

// Rearranges just when the phone or wide verdict flips, not at every change of size.
void ManagementInvoicesView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (AppAdaptive::isMobile(this) != phoneLayout_) arrangeFilterBar();
}

// A send icon needs the app setting and the branch setting. While the branch settings have no
// value, the app setting decides alone: SMS on in the app shows the icon, and it goes away once a
// branch arrives with showSmsButton false. Printing depends on the app's receipt job and not on
// the branch.
void ManagementInvoicesView::updateSwitches() {
  const AppSettings settings = container_.read(appSettingsProvider);
  const std::optional<BranchPosSettings> branch = container_.read(branchPosSettingsProvider).valueOrNull();
  const bool sms = settings.showInvoiceSmsButton && (!branch || branch->showSmsButton);
  const bool whatsapp = settings.showInvoiceWhatsappButton && (!branch || branch->showWhatsappButton);
  table_->setPrintAllowed(isPrintJobEnabled(settings.printJobs, QString::fromLatin1(PrintJobSetting::kReceipt)));
  table_->setSendAllowed(sms, whatsapp);
}

// Draws state_ in a fixed order: count and toolbar first, so they are current in every outcome,
// then one of loading or error, the table, or the empty text.
void ManagementInvoicesView::redraw() {
  const PosTransactionsState& state = state_;
  visible_.clear();
  // The loaded invoices are matched against the filters again here. With 50 loaded and 3 matching,
  // the table gets 3 rows and the count says 3.
  for (const InvoiceRecord& invoice : state.invoices) {
    if (state.filters.matches(invoice)) visible_.append(invoice);
  }
  count_->setText(orvo::tr(QStringLiteral("management.invoices.item_count"),
                           {{QStringLiteral("count"), static_cast<int>(visible_.size())}}));
  // The tools are built again when the refreshing flag flips, or when the toolbar has no buttons
  // yet, which covers the first draw. Other state changes, such as a loaded page, leave the
  // buttons alone.
  if (refreshing_ != state.isRefreshing || toolbar_->buttons().isEmpty()) {
    refreshing_ = state.isRefreshing;
    toolbar_->setTools(managementListTools(QStringLiteral("invoices"), refreshing_, [this] { refresh(); }));
  }

  // Judged by the loaded list, not by visible_, so a filter that hides all rows does not count as
  // an empty list here.
  const bool listEmpty = state.invoices.isEmpty();
  if (body_->showLoadingOrError(state.initialLoading || state.isRefreshing, listEmpty, state.error,
                                QStringLiteral("pos.transactions.load_failed"))) {
    return;
  }
  // The selection follows the rows, since the id has to be applied to the list just set.
  if (!visible_.isEmpty()) {
    table_->setInvoices(visible_);
    table_->setSelectedId(selectedId_);
    body_->showTable(state.hasMore, state.isLoadingMore);
    return;
  }
  // Reached with no visible row. Invoices loaded but none matching, or nothing loaded under an API
  // search, gives the "no matches" text; nothing loaded without such a search gives the "empty"
  // one.
  frame_->showEmpty(orvo::tr(!listEmpty || state.filters.hasApiSearch() ? QStringLiteral("management.invoices.no_matches")
                                                                        : QStringLiteral("management.invoices.empty")));
}

void ManagementInvoicesView::refresh() {
  spawn(container_, [&] { return container_.notifier(posTransactionsProvider).refreshFromApi(); }, "invoices.refresh");
}

// Starting a running timer restarts it, so three quick keystrokes lead to one search,
// kSearchDelayMs after the last.
void ManagementInvoicesView::scheduleSearch() { searchTimer_->start(); }

// The search texts go as typed; the date, type and status chosen in the selling screen's list stay.
void ManagementInvoicesView::runSearch() {
  // Read when the timer fires and not at the keystroke, so filters changed elsewhere during the
  // delay are kept; just the four values below are replaced.
  PosIssuedInvoiceFilters filters = container_.read(posTransactionsProvider).filters;
  filters.customerName = name_->text();
  filters.customerPhone = phone_->text();
  filters.irn = irn_->text();
  filters.customFieldValues = customValues_;
  spawn(container_, [&] { return container_.notifier(posTransactionsProvider).applyFilters(filters); },
        "invoices.search");
}

void ManagementInvoicesView::showMessage(const QString& text, bool isError) { showListMessage(this, text, isError); }

}  // namespace orvo
