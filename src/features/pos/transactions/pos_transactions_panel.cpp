/*
 * Shows issued invoices and saved drafts in one panel, and wraps that panel in the classic and
 * modern dialogs. Data runs in a circle: tabs, search fields and filters call the controller, its
 * changed signal schedules render(), and render() writes the controller's state back into the
 * widgets. The constructor therefore has to build the widgets before the first render(), which
 * dereferences them. Loading starts only once the panel is first shown. renderBody() reuses row
 * widgets by invoice id, while setCompact() discards them because a row gets its style on
 * construction.
 */
#include "features/pos/transactions/pos_transactions_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/layout/app_ui_zoom.h"
#include "platform/ui/elided_label.h"
#include "core/utils/clamp_safe.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/transactions/pos_invoice_custom_fields_filter.h"
#include "features/pos/transactions/pos_invoice_receipt_preview_panel.h"
#include "features/pos/transactions/pos_issued_transactions_filters_bar.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look_icon.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/modern_field_style.h"
#include "platform/ui/reading_direction.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

constexpr int kClassicWidth = 860;
constexpr int kModernWidth = 900;
constexpr int kPreviewWidth = 1180;

}  // namespace

// The narrow modern case clamps, so it stays at 280 or more even when the area is smaller; the
// other cases are capped by the area. An area of 390 by 844 gives 374 by 760 in the modern look.
// In the classic look 1024 by 700 gives 860 by 636, or 976 wide once the preview is open.
QSize posTransactionsDialogSize(const QSize& area, bool modern, bool previewOpen) {
  if (modern) {
    if (area.width() < 600) {
      return {clampSafe(area.width() - 16, 280, 560), clampSafe(area.height() - 32, 280, 760)};
    }
    return {std::min(previewOpen ? kPreviewWidth : kModernWidth, area.width()), std::min(620, area.height())};
  }
  const int width = std::min(previewOpen ? kPreviewWidth : kClassicWidth, std::max(0, area.width() - 48));
  return {width, std::min(640, std::max(0, area.height() - 64))};
}

// The initialiser list tests the modern parameter, because layout_ is declared, and so
// initialised, before modern_. The modern look replaces whatever layout was passed with the dialog
// one. The container is kept by pointer and captured by reference, so it has to outlive the panel.
PosTransactionsPanel::PosTransactionsPanel(ProviderContainer& container, PosTransactionsLayout layout,
                                           std::function<void()> onClose, bool modern, QWidget* parent)
    : QFrame(parent), container_(&container), layout_(modern ? PosTransactionsLayout::dialog : layout),
      onClose_(std::move(onClose)), modern_(modern) {
  setObjectName(QStringLiteral("transactionsPanel"));
  setProperty("surface", QStringLiteral("invoices"));
  // Comes before the build functions: buildToolbar() connects signals straight to the controller
  // and reads its custom field values.
  controller_ = new PosTransactionsController(container, this, layout_, modern, this);
  QPointer<PosTransactionsPanel> self(this);
  if (layout_ == PosTransactionsLayout::mobile) {
    controller_->setPreviewSheet([self, &container](QString invoiceId, QString title) {
      return showPosMobileReceiptPreviewSheet(self, container, std::move(invoiceId), std::move(title));
    });
  }
  connect(controller_, &PosTransactionsController::changed, this, &PosTransactionsPanel::scheduleRender);
  connect(controller_, &PosTransactionsController::closeRequested, this, [this] {
    if (onClose_) onClose_();
  });

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  listColumn_ = new QWidget(this);
  auto* column = new QVBoxLayout(listColumn_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildHeader());
  if (modern_) column->addWidget(dialogRule(Qt::Horizontal, listColumn_));
  column->addWidget(buildTabs());
  column->addWidget(buildToolbar());
  if (!modern_) column->addWidget(dialogRule(Qt::Horizontal, listColumn_));
  column->addWidget(buildBody(), 1);
  // Against the preview's stretch of 4 the list gets about five ninths of the width: 1180 splits
  // into roughly 655 and 524.
  outer->addWidget(listColumn_, 5);

  previewDivider_ = dialogRule(Qt::Vertical, this);
  outer->addWidget(previewDivider_);
  preview_ = new PosInvoiceReceiptPreviewPanel(
      container, modern_, [this] { controller_->closePreview(); }, [this] { controller_->reloadPreview(); }, this);
  outer->addWidget(preview_, 4);
  // Matches previewShown_ starting as false. render() hides the preview only when the open state
  // differs from that flag, so a preview left visible here would stay on screen.
  previewDivider_->hide();
  preview_->hide();
  render();
}

PosTransactionsPanel::~PosTransactionsPanel() = default;

// Qt sends a show event each time the panel reappears, so started_ limits the controller's start()
// to the first one.
void PosTransactionsPanel::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  if (started_) return;
  started_ = true;
  // After the first frame: the issued list loads (the device's recent invoices, fetched first when none).
  QPointer<PosTransactionsController> controller(controller_);
  // With the panel as its context the timer does not fire once the panel is destroyed; the
  // QPointer separately covers the controller.
  QTimer::singleShot(0, this, [controller] {
    if (controller) controller->start();
  });
}

QWidget* PosTransactionsPanel::buildHeader() {
  auto* header = new QFrame(listColumn_);
  header->setObjectName(QStringLiteral("transactionsHeader"));
  header->setProperty("surface", QStringLiteral("invoicesBar"));
  auto* row = new QHBoxLayout(header);
  const bool small = layout_ == PosTransactionsLayout::mobile;
  row->setContentsMargins(16, small ? 8 : 12, 10, small ? 8 : 12);
  row->setSpacing(10);
  auto* icon = new LookIcon(LineIcon::longReceipt, modern_ ? &ColorTokens::primary : &ColorTokens::muted, 22, header);
  if (modern_) {
    icon->setProperty("iconTile", QStringLiteral("primary"));
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
  }
  row->addWidget(icon);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  QLabel* title = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.title")), small ? 16 : 18, QFont::DemiBold, "title", header);
  title->setObjectName(QStringLiteral("transactionsTitle"));
  titles->addWidget(title);
  // Only the modern look creates count_; it stays null otherwise, and render() tests it before
  // writing.
  if (modern_) {
    count_ = dialogLabel(QString(), 12, QFont::Normal, "muted", header);
    count_->setObjectName(QStringLiteral("transactionsCount"));
    // A fixed English text: placed at the reading start in either language.
    alignToReadingStart(count_);
    titles->addWidget(count_);
  }
  row->addLayout(titles, 1);
  IconPushButton* close = dialogCloseButton(QStringLiteral("transactionsClose"), 18, 34, header);
  connect(close, &QPushButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  row->addWidget(close);
  return header;
}

QWidget* PosTransactionsPanel::buildTabs() {
  auto* tabs = new QFrame(listColumn_);
  tabs->setObjectName(QStringLiteral("transactionsTabs"));
  tabs->setProperty("surface", modern_ ? QStringLiteral("invoices") : QStringLiteral("invoicesBar"));
  auto* row = new QHBoxLayout(tabs);
  row->setContentsMargins(modern_ ? 16 : 0, modern_ ? 12 : 0, modern_ ? 16 : 0, modern_ ? 4 : 0);
  row->setSpacing(modern_ ? 8 : 0);
  // A click only tells the controller; the selected look follows in render(). The click handler
  // copies value, since the references this helper captures end with buildTabs(). Classic tabs
  // share the width through a stretch of 1, while modern chips keep their own width.
  const auto tab = [&](const QString& name, const QString& key, PosTransactionsListTab value) {
    auto* button = new QPushButton(orvo::tr(key), tabs);
    button->setObjectName(name);
    button->setProperty(modern_ ? "tabChip" : "tab", QStringLiteral("true"));
    button->setMinimumHeight(modern_ ? 32 : 40);
    connect(button, &QPushButton::clicked, this, [this, value] { controller_->selectTab(value); });
    row->addWidget(button, modern_ ? 0 : 1);
    return button;
  };
  issuedTab_ = tab(QStringLiteral("tabIssued"), QStringLiteral("pos.transactions.tab_issued"), PosTransactionsListTab::issued);
  draftsTab_ = tab(QStringLiteral("tabDrafts"), QStringLiteral("pos.transactions.tab_drafts"), PosTransactionsListTab::drafts);
  if (modern_) row->addStretch(1);
  return tabs;
}

QLineEdit* PosTransactionsPanel::searchField(const QString& name, LineIcon icon) {
  auto* field = new QLineEdit(fieldsHost_);
  field->setObjectName(name);
  field->setFixedHeight(modern_ ? 42 : 36);
  field->addAction(lineIconSet(icon, tokensOf(this).colors.muted, 16), QLineEdit::LeadingPosition);
  field->setClearButtonEnabled(false);
  if (modern_) applyModernFieldStyle(field);
  return field;
}

QWidget* PosTransactionsPanel::buildToolbar() {
  auto* toolbar = new QFrame(listColumn_);
  toolbar->setObjectName(QStringLiteral("transactionsToolbar"));
  toolbar->setProperty("surface", modern_ ? QStringLiteral("invoices") : QStringLiteral("invoicesBar"));
  auto* column = new QVBoxLayout(toolbar);
  column->setContentsMargins(modern_ ? 16 : 12, 10, modern_ ? 16 : 12, 10);
  column->setSpacing(8);

  // The fields of both tabs exist at once and render() shows those of the active tab. It never
  // writes their text, so what was typed remains in a hidden field when the tab changes.
  fieldsHost_ = new QWidget(toolbar);
  issuedName_ = searchField(QStringLiteral("searchIssuedName"), LineIcon::person);
  issuedName_->setPlaceholderText(orvo::tr(QStringLiteral("pos.transactions.filter_customer_name")));
  issuedPhone_ = searchField(QStringLiteral("searchIssuedPhone"), LineIcon::phone);
  issuedPhone_->setPlaceholderText(orvo::tr(QStringLiteral("pos.transactions.filter_customer_phone")));
  issuedIrn_ = searchField(QStringLiteral("searchIssuedIrn"), LineIcon::hash);
  issuedIrn_->setPlaceholderText(orvo::tr(QStringLiteral("pos.transactions.filter_irn")));
  draftQuery_ = searchField(QStringLiteral("searchDraftQuery"), LineIcon::search);
  draftQuery_->setPlaceholderText(orvo::tr(QStringLiteral("pos.transactions.filter_customer_or_ref")));
  draftPhone_ = searchField(QStringLiteral("searchDraftPhone"), LineIcon::phone);
  draftPhone_->setPlaceholderText(orvo::tr(QStringLiteral("pos.transactions.filter_customer_phone")));
  connect(issuedName_, &QLineEdit::textChanged, controller_, &PosTransactionsController::setIssuedCustomerName);
  connect(issuedPhone_, &QLineEdit::textChanged, controller_, &PosTransactionsController::setIssuedCustomerPhone);
  connect(issuedIrn_, &QLineEdit::textChanged, controller_, &PosTransactionsController::setIssuedIrn);
  connect(draftQuery_, &QLineEdit::textChanged, controller_, &PosTransactionsController::setDraftQuery);
  connect(draftPhone_, &QLineEdit::textChanged, controller_, &PosTransactionsController::setDraftCustomerPhone);

  // Created as an IconPushButton although refresh_ is declared as a plain QPushButton; render()
  // casts it back to hide the icon, so the type here must not change alone.
  refresh_ = new IconPushButton(LineIcon::refresh, &ColorTokens::muted, 18, QString(), fieldsHost_);
  refresh_->setObjectName(QStringLiteral("transactionsRefresh"));
  refresh_->setProperty("rowAction", modern_ ? QStringLiteral("ghost") : QStringLiteral("plain"));
  refresh_->setFixedSize(modern_ ? 42 : 36, modern_ ? 42 : 36);
  refreshSpinner_ = BusySpinner::centredIn(refresh_, 16, tokensOf(this).colors.primary);
  refreshSpinner_->hide();
  connect(refresh_, &QPushButton::clicked, this, [this] { controller_->reloadActive(); });
  arrangeFields();
  column->addWidget(fieldsHost_);

  customFields_ = new PosInvoiceCustomFieldsFilter(*container_, controller_->activeCustomFieldValues(), modern_, toolbar);
  connect(customFields_, &PosInvoiceCustomFieldsFilter::valuesChanged, controller_,
          &PosTransactionsController::setActiveCustomFieldValues);
  column->addWidget(customFields_);

  filtersBar_ = new PosIssuedTransactionsFiltersBar(modern_, toolbar);
  connect(filtersBar_, &PosIssuedTransactionsFiltersBar::filtersChanged, controller_,
          &PosTransactionsController::applyIssuedFilters);
  column->addWidget(filtersBar_);

  tableDrafts_ = new QCheckBox(orvo::tr(QStringLiteral("pos.transactions.filter_include_table_drafts")), toolbar);
  tableDrafts_->setObjectName(QStringLiteral("includeTableDrafts"));
  // Uses clicked rather than toggled, because render() calls setChecked(), which emits toggled but
  // not clicked. Drawing the state thus never loops back into the controller.
  connect(tableDrafts_, &QCheckBox::clicked, this, [this](bool on) { controller_->setIncludeTableDrafts(on); });
  column->addWidget(tableDrafts_, 0, Qt::AlignLeading);
  return toolbar;
}

// Lays the existing widgets out again for the current width mode, so their text and connections
// survive. It needs the five fields and the refresh button to exist already. The two first fields
// share a row, where render() keeps one of them hidden.
void PosTransactionsPanel::arrangeFields() {
  // A widget holds one layout at a time, so the old one has to go before a new one can be
  // installed. Deleting a layout leaves its widgets alive, and on the first call the pointer is
  // null, which does nothing.
  delete fieldsHost_->layout();
  auto* rows = new QVBoxLayout(fieldsHost_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(8);
  auto* first = new QHBoxLayout;
  first->setSpacing(8);
  first->addWidget(issuedName_, 1);
  first->addWidget(draftQuery_, 1);
  // Narrow layouts stack the fields: the modern twin below 600 and the phone layout.
  if ((modern_ && compact_) || layout_ == PosTransactionsLayout::mobile) {
    first->addWidget(refresh_);
    rows->addLayout(first);
    // Undoes the fixed widths of the wide arrangement: setFixedWidth() sets both the minimum and
    // the maximum, so a field that was 160 wide would otherwise stay that way after stacking.
    for (QLineEdit* field : {issuedPhone_, draftPhone_, issuedIrn_}) {
      field->setMinimumWidth(0);
      field->setMaximumWidth(QWIDGETSIZE_MAX);
      rows->addWidget(field);
    }
    return;
  }
  issuedPhone_->setFixedWidth(modern_ ? 160 : 150);
  draftPhone_->setFixedWidth(modern_ ? 160 : 150);
  issuedIrn_->setFixedWidth(modern_ ? 140 : 130);
  first->addWidget(issuedPhone_);
  first->addWidget(draftPhone_);
  first->addWidget(issuedIrn_);
  first->addWidget(refresh_);
  rows->addLayout(first);
}

// Puts the spinner, the empty text, the error and the list in one column, and renderBody() decides
// which is visible. The returned widget is an outer holder, so the modern margins lie outside the
// rounded frame.
QWidget* PosTransactionsPanel::buildBody() {
  auto* body = new QFrame(listColumn_);
  body->setObjectName(QStringLiteral("transactionsBody"));
  body->setProperty("surface", QStringLiteral("invoicesList"));
  if (modern_) body->setProperty("rounded", QStringLiteral("true"));
  auto* frameHolder = new QWidget(listColumn_);
  auto* holderLayout = new QVBoxLayout(frameHolder);
  holderLayout->setContentsMargins(modern_ ? 16 : 0, 0, modern_ ? 16 : 0, modern_ ? 16 : 0);
  holderLayout->addWidget(body);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);

  spinnerState_ = new QWidget(body);
  spinnerState_->setObjectName(QStringLiteral("transactionsLoading"));
  auto* spinnerColumn = new QVBoxLayout(spinnerState_);
  spinnerColumn->addStretch(1);
  spinnerColumn->addWidget(new BusySpinner(26, tokensOf(this).colors.primary, 2.5, spinnerState_), 0, Qt::AlignCenter);
  spinnerColumn->addStretch(1);
  column->addWidget(spinnerState_, 1);

  emptyState_ = new QWidget(body);
  emptyState_->setObjectName(QStringLiteral("transactionsEmpty"));
  auto* emptyColumn = new QVBoxLayout(emptyState_);
  emptyColumn->addStretch(1);
  if (modern_) emptyColumn->addWidget(new LookIcon(LineIcon::longReceipt, &ColorTokens::muted, 32, emptyState_), 0, Qt::AlignCenter);
  QLabel* emptyText = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.empty")), 14, QFont::Normal, "muted", emptyState_);
  emptyText->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyText);
  emptyColumn->addStretch(1);
  column->addWidget(emptyState_, 1);

  errorState_ = new QWidget(body);
  errorState_->setObjectName(QStringLiteral("transactionsError"));
  auto* errorColumn = new QVBoxLayout(errorState_);
  errorColumn->addStretch(1);
  if (modern_) {
    errorColumn->addWidget(new LookIcon(LineIcon::alertTriangle, &ColorTokens::muted, 32, errorState_), 0, Qt::AlignCenter);
  }
  errorText_ = dialogLabel(QString(), 14, QFont::Normal, "muted", errorState_);
  errorText_->setObjectName(QStringLiteral("transactionsErrorText"));
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setWordWrap(true);
  errorColumn->addWidget(errorText_);
  auto* retry = new QPushButton(orvo::tr(QStringLiteral("common.retry")), errorState_);
  retry->setObjectName(QStringLiteral("transactionsRetry"));
  connect(retry, &QPushButton::clicked, this, [this] { controller_->reloadActive(); });
  errorColumn->addWidget(retry, 0, Qt::AlignCenter);
  errorColumn->addStretch(1);
  column->addWidget(errorState_, 1);

  scroll_ = new QScrollArea(body);
  scroll_->setObjectName(QStringLiteral("transactionsScroll"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  listWidget_ = new QFrame;
  listWidget_->setObjectName(QStringLiteral("transactionsList"));
  if (layout_ == PosTransactionsLayout::dialog) listWidget_->setProperty("surface", QStringLiteral("invoicesList"));
  listLayout_ = new QVBoxLayout(listWidget_);
  // A modern panel starts out wide, so only the phone layout gets card spacing here; setCompact()
  // sets the same values when the modern one turns narrow.
  const bool cards = layout_ == PosTransactionsLayout::mobile;
  listLayout_->setContentsMargins(cards ? 8 : 0, cards ? 8 : 0, cards ? 8 : 0, 8);
  listLayout_->setSpacing(cards ? 8 : 0);
  loadMoreRow_ = new QWidget(listWidget_);
  loadMoreRow_->setObjectName(QStringLiteral("loadMoreRow"));
  auto* loadRow = new QHBoxLayout(loadMoreRow_);
  loadRow->setContentsMargins(0, 10, 0, 4);
  loadMore_ = new QPushButton(loadMoreRow_);
  loadMore_->setObjectName(QStringLiteral("loadMore"));
  loadMore_->setMinimumWidth(160);
  connect(loadMore_, &QPushButton::clicked, this, [this] { controller_->loadMore(); });
  loadRow->addStretch(1);
  loadRow->addWidget(loadMore_);
  loadRow->addStretch(1);
  // This row and the stretch after it stay last: renderBody() inserts the header and the rows by
  // index in front of them. The stretch keeps a short list at the top.
  listLayout_->addWidget(loadMoreRow_);
  listLayout_->addStretch(1);
  scroll_->setWidget(listWidget_);
  column->addWidget(scroll_, 1);
  return frameHolder;
}

// Builds the heads for one tab, as the columns differ. The stretches add up to 12 for drafts and 9
// for issued invoices, so the date, with 3, takes a quarter or a third of the width that the fixed
// parts leave.
QWidget* PosTransactionsPanel::tableHeader(PosTransactionsListTab tab) {
  auto* header = new QFrame(listWidget_);
  header->setObjectName(QStringLiteral("transactionsTableHead"));
  header->setProperty("surface", QStringLiteral("invoicesTableHead"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(6, 8, 10, 8);
  row->setSpacing(8);
  auto* blank = new QWidget(header);
  blank->setFixedWidth(kInvoiceChevronWidth);
  row->addWidget(blank);
  // Each head takes its column's share of the row whatever its text's width, as the rows' cells do, and cuts
  // a text too long for it with an ellipsis.
  const auto head = [&](const char* key, int stretch) {
    auto* label = new ElidedLabel(orvo::tr(QLatin1String("pos.transactions.") + QLatin1String(key)), header);
    AppUiZoom::setFontPx(label, 12, QFont::DemiBold);
    label->setProperty("role", QStringLiteral("columnHead"));
    label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
    row->addWidget(label, stretch);
    return label;
  };
  if (tab == PosTransactionsListTab::drafts) {
    head("col_ref", 2);
    head("col_customer_name", 3);
    head("col_customer_phone", 2);
  } else {
    head("col_irn", 2);
    head("col_ref", 2);
  }
  head("col_date", 3);
  head("col_amount", 2);
  QLabel* actions = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.col_actions")), 12, QFont::DemiBold, "columnHead", header);
  actions->setFixedWidth(modern_ ? kModernActionsWidth : kClassicActionsWidth);
  actions->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
  row->addWidget(actions);
  return header;
}

void PosTransactionsPanel::setCompact(bool compact) {
  // The modern frame calls this on each resize, so an unchanged mode must return before any row is
  // thrown away.
  if (!modern_ || compact == compact_) return;
  compact_ = compact;
  arrangeFields();
  // The rows change their style: they are made anew.
  for (PosInvoiceRow* row : rows_) row->deleteLater();
  // renderBody() takes rows out of this map for reuse; leaving the old ones in would bring back
  // widgets made for the other style and about to be deleted.
  rows_.clear();
  if (tableHeader_) {
    tableHeader_->deleteLater();
    tableHeader_ = nullptr;
    // Without the reset, renderBody() would find the tab unchanged on the way back to the wide
    // form and leave the table without its header.
    tableHeaderTab_.reset();
  }
  listLayout_->setContentsMargins(compact ? 8 : 0, compact ? 8 : 0, compact ? 8 : 0, 8);
  listLayout_->setSpacing(compact ? 8 : 0);
  render();
}

int PosTransactionsPanel::preferredWidth() const {
  const bool preview = controller_->preview().isOpen();
  if (modern_) return preview ? kPreviewWidth : kModernWidth;
  return preview ? kPreviewWidth : kClassicWidth;
}

InvoiceRowStyle PosTransactionsPanel::rowStyle() const {
  if (modern_) return compact_ ? InvoiceRowStyle::modernCard : InvoiceRowStyle::modernRow;
  return layout_ == PosTransactionsLayout::mobile ? InvoiceRowStyle::classicCard : InvoiceRowStyle::classicRow;
}

void PosTransactionsPanel::scheduleRender() { render_.request(); }

void PosTransactionsPanel::renderNow() { render(); }

// Redraws from the controller's whole state, so it can run at any time after construction; the
// constructor, setCompact(), renderNow() and the scheduled turn all use it.
void PosTransactionsPanel::render() {
  const PosTransactionsListTab tab = controller_->tab();
  const bool issued = tab == PosTransactionsListTab::issued;
  setSelectedStyle(issuedTab_, issued);
  setSelectedStyle(draftsTab_, !issued);
  issuedName_->setVisible(issued);
  issuedPhone_->setVisible(issued);
  issuedIrn_->setVisible(issued);
  draftQuery_->setVisible(!issued);
  draftPhone_->setVisible(!issued);
  customFields_->setValues(controller_->activeCustomFieldValues());
  filtersBar_->setVisible(issued);
  filtersBar_->setFilters(controller_->issuedFilters());
  tableDrafts_->setVisible(!issued);
  tableDrafts_->setChecked(controller_->includeTableDrafts());

  const PosTransactionsListView list = controller_->activeList();
  refresh_->setEnabled(!list.isRefreshing);
  static_cast<IconPushButton*>(refresh_)->setIconShown(!list.isRefreshing);
  refreshSpinner_->setVisible(list.isRefreshing);
  if (count_) count_->setText(QString::number(list.rows.size()) + QStringLiteral(" invoices"));
  renderBody(list);

  // The preview: beside the list on the desktop, over the whole content on a narrow modern dialog.
  const InvoicePreviewState& preview = controller_->preview();
  // An open preview in the phone layout belongs to the sheet set up in the constructor, so it does
  // not count as open here.
  const bool open = preview.isOpen() && layout_ == PosTransactionsLayout::dialog;
  preview_->setState(preview);
  // Only a real change emits preferredWidthChanged, so ordinary redraws do not make the dialog
  // work out its size again. The signal comes last, once the flag and the visibility are settled.
  if (open != previewShown_) {
    previewShown_ = open;
    preview_->setVisible(open);
    previewDivider_->setVisible(open && !compact_);
    listColumn_->setVisible(!(open && compact_));
    Q_EMIT preferredWidthChanged();
  } else if (open) {
    // The preview stayed open, but setCompact() may have changed the mode: going narrow hides list
    // and divider, going wide brings both back.
    previewDivider_->setVisible(!compact_);
    listColumn_->setVisible(!compact_);
  } else {
    listColumn_->setVisible(true);
  }
}

void PosTransactionsPanel::renderBody(const PosTransactionsListView& list) {
  const bool spinner = list.showsSpinner();
  const bool error = list.showsError();
  const bool empty = !spinner && !error && list.rows.isEmpty();
  spinnerState_->setVisible(spinner);
  errorState_->setVisible(error);
  emptyState_->setVisible(empty);
  scroll_->setVisible(!spinner && !error && !empty);
  if (error) errorText_->setText(list.error.value_or(QString()));
  // Returns without touching rows_; the hidden widgets stay and are taken up again if their ids
  // are in the next list.
  if (spinner || error || empty) return;

  const InvoiceRowStyle style = rowStyle();
  const bool table = style == InvoiceRowStyle::classicRow || style == InvoiceRowStyle::modernRow;
  const PosTransactionsListTab tab = controller_->tab();
  // An empty tableHeaderTab_ differs from every tab, so the first table and the first one after
  // setCompact() get a new header; otherwise it is rebuilt only when the tab changes.
  if (table && tableHeaderTab_ != tab) {
    if (tableHeader_) tableHeader_->deleteLater();
    tableHeader_ = tableHeader(tab);
    tableHeaderTab_ = tab;
    listLayout_->insertWidget(0, tableHeader_);
  }

  // Rows follow the list's order; a row is kept while its invoice is listed and drawn again only when
  // what it shows changed.
  QHash<QString, PosInvoiceRow*> kept;
  // Example in a table: with widgets for A, B and C and a new list B, D, A, the loop takes B,
  // creates D and takes A. C is left in rows_ and is deleted, and the others go in at positions 1,
  // 2 and 3, below the header.
  QList<PosInvoiceRow*> ordered;
  for (const InvoiceRecord& invoice : list.rows) {
    // A repeated id is drawn once. take() would find nothing the second time, so a second widget
    // would replace the first in kept and leave that one untracked.
    if (kept.contains(invoice.id)) continue;
    PosInvoiceRow* row = rows_.take(invoice.id);
    if (!row) row = new PosInvoiceRow(controller_, style, listWidget_);
    row->setModel(invoiceRowModel(*controller_, invoice, style));
    kept.insert(invoice.id, row);
    ordered << row;
  }
  // Whatever take() did not pull out is no longer listed. deleteLater() puts the deletion off to
  // the event loop, so a row is not destroyed while one of its own handlers may still be running.
  for (PosInvoiceRow* gone : rows_) {
    listLayout_->removeWidget(gone);
    gone->deleteLater();
  }
  rows_ = kept;
  // Takes the rows out of the layout but not out of the widget tree, so the next loop can set the
  // order from scratch; for a new row this does nothing.
  for (PosInvoiceRow* row : ordered) listLayout_->removeWidget(row);
  int at = table && tableHeader_ ? 1 : 0;
  for (PosInvoiceRow* row : ordered) {
    listLayout_->insertWidget(at++, row);
    row->show();
  }

  loadMoreRow_->setVisible(list.hasMore);
  loadMore_->setEnabled(!list.isLoadingMore);
  loadMore_->setText(orvo::tr(list.isLoadingMore ? QStringLiteral("pos.transactions.loading_more")
                                           : QStringLiteral("pos.transactions.load_more")));
}

namespace {

// The frame the dialog shows: the panel at the size the area and the preview ask for.
class TransactionsDialogFrame : public QFrame {
public:
  TransactionsDialogFrame(ProviderContainer& container, bool modern, std::function<void()> close) : modern_(modern) {
    setObjectName(QStringLiteral("transactionsDialog"));
    setProperty("dialogCard", modern ? QStringLiteral("modern") : QStringLiteral("classic"));
    wearLook(this, dialogLook(modern));
    if (modern) addSoftShadow(this, 24, 8, tokensOf(this).colors.shadow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(modern ? 1 : 0, modern ? 1 : 0, modern ? 1 : 0, modern ? 1 : 0);
    panel_ = new PosTransactionsPanel(container, PosTransactionsLayout::dialog, std::move(close), modern, this);
    layout->addWidget(panel_);
    // Marks the layout as outdated so that sizeHint() is asked again; its answer depends on
    // whether the preview is open.
    connect(panel_, &PosTransactionsPanel::preferredWidthChanged, this, [this] { panel_->updateGeometry(); });
  }

  QSize sizeHint() const override {
    // Before a parent exists, 1280 by 800 stands in, which gives 860 by 640 or, in the modern
    // look, 900 by 620.
    const QSize area = parentWidget() ? parentWidget()->size() : QSize(1280, 800);
    return posTransactionsDialogSize(area, modern_, panel_->controller().preview().isOpen());
  }
  QSize minimumSizeHint() const override { return {0, 0}; }
  // The size follows the area, not the content.
  bool hasHeightForWidth() const override { return false; }

protected:
  void resizeEvent(QResizeEvent* event) override {
    QFrame::resizeEvent(event);
    // Measures the parent, not the frame, with the limit that posTransactionsDialogSize() uses, so
    // size and card form switch together: an area 599 wide gives a 560 wide dialog of cards, 600
    // gives a 600 wide table.
    if (modern_ && parentWidget()) panel_->setCompact(parentWidget()->width() < 600);
  }
  bool event(QEvent* event) override {
    // Sets the mode as soon as a parent is known, without waiting for a resize. The event still
    // goes on to QFrame.
    if (event->type() == QEvent::ParentChange && modern_ && parentWidget()) {
      panel_->setCompact(parentWidget()->width() < 600);
    }
    return QFrame::event(event);
  }

private:
  bool modern_;
  PosTransactionsPanel* panel_;
};

// Stays suspended until the dialog closes. The builder holds container by reference, so the
// container must outlive the dialog.
QCoro::Task<> showTransactions(const QWidget* context, ProviderContainer& container, bool modern) {
  PosDialogBuilder builder = [&container, modern](PosBlurredDialogShell& dialog) -> QWidget* {
    // If the shell is gone when the close callback runs, this pointer is null and the callback
    // does nothing.
    QPointer<PosBlurredDialogShell> shell(&dialog);
    return new TransactionsDialogFrame(container, modern, [shell] {
      if (shell) shell->finish(true);
    });
  };
  auto shown = showPosBlurredDialog<bool>(context, std::move(builder));
  // The bool result is dropped, so the caller learns that the dialog closed but not how.
  co_await std::move(shown);
}

}  // namespace

QCoro::Task<> showPosTransactionsDialog(const QWidget* context, ProviderContainer& container) {
  return showTransactions(context, container, false);
}

QCoro::Task<> showPosModernTransactionsDialog(const QWidget* context, ProviderContainer& container) {
  return showTransactions(context, container, true);
}

}  // namespace orvo
