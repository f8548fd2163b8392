/*
 * Draws one invoice of the transactions list as a table row or a card, in a classic or a modern
 * look. invoiceRowModel takes a snapshot of what the controller knows about the invoice, and
 * setModel compares it with the one shown and rebuilds the whole content when it differs. The
 * builders share the cells, the action buttons and the unfolded lines, and differ in how they
 * arrange them. Clicks go to the controller and do not alter the row directly; a change becomes
 * visible when a new model is set. Pointers to buttons are therefore good only until the next
 * rebuild.
 */
#include "features/pos/transactions/pos_invoice_rows.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/layout/app_ui_zoom.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/money.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/dialogs/pos_flow_layout.h"
#include "features/pos/transactions/pos_invoice_expand_lines.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/look_icon.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/reading_direction.h"
#include "platform/ui/tappable_frame.h"

namespace orvo {

namespace {

const QString kDash = QStringLiteral("—");

// A missing, empty or blank text becomes the dash, anything else is trimmed: "  A1 " gives "A1".
QString orDash(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty() ? text->trimmed() : kDash; }

LineIcon iconOf(InvoiceRowAction action) {
  switch (action) {
    case InvoiceRowAction::whatsapp:
      return LineIcon::whatsapp;
    case InvoiceRowAction::sms:
      return LineIcon::message;
    case InvoiceRowAction::openDraft:
      return LineIcon::folderOpen;
    case InvoiceRowAction::preview:
      return LineIcon::eye;
    case InvoiceRowAction::print:
      return LineIcon::printer;
    case InvoiceRowAction::deleteDraft:
      return LineIcon::trash;
    case InvoiceRowAction::cancel:
      return LineIcon::ban;
    case InvoiceRowAction::pay:
      return LineIcon::banknote;
  }
  // Reached only by a value outside the enumerators. The switch has no default branch, so a
  // compiler that warns about unhandled enumerators points here when an action is added.
  return LineIcon::eye;
}

// Reuses the suffix that also forms the busy key, without its first character: a suffix "_abc"
// would give "actionabc".
QString actionName(InvoiceRowAction action) { return QStringLiteral("action") + invoiceActionKeySuffix(action).mid(1); }

// These two actions stand out in both looks: on a filled button in the classic one, by the primary
// colour alone in the modern one.
bool filledInClassic(InvoiceRowAction action) {
  return action == InvoiceRowAction::openDraft || action == InvoiceRowAction::pay;
}

// A null role leaves the property unset, so no role rule of the style sheet applies. The text is
// cut with an ellipsis when the column is too narrow, which lets callers give the cell any width.
QLabel* cell(const QString& text, qreal px, QFont::Weight weight, const char* role, QWidget* parent) {
  auto* label = new ElidedLabel(text, parent);
  AppUiZoom::setFontPx(label, px, weight);
  if (role) label->setProperty("role", QString::fromLatin1(role));
  return label;
}

// The total with the invoice's return badge: the badge beside the total while the column has room for both,
// under it when it has not, and left out when the column is narrower than the badge itself. The cell takes its column's share of the row, never the width of what it holds,
// so it stays under its head whether a badge is shown or not.
class AmountCell : public QWidget {
public:
  // Takes over the total and the badge, which the caller made under another parent. The badge may
  // be null, and the cell then holds the total alone. The closing stretch takes the spare room,
  // which keeps both at the start of the cell.
  AmountCell(QLabel* total, QWidget* badge, QWidget* parent)
      : QWidget(parent), total_(total), badge_(badge), layout_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    setObjectName(QStringLiteral("rowAmount"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kGap);
    // The total keeps its text's width while the column has it, and is cut with an ellipsis when not.
    total_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    total_->setParent(this);
    layout_->addWidget(total_, 0, Qt::AlignLeading | Qt::AlignVCenter);
    if (badge_) {
      badge_->setParent(this);
      layout_->addWidget(badge_, 0, Qt::AlignLeading | Qt::AlignVCenter);
    }
    layout_->addStretch(1);
  }

protected:
  // Decides from the size hints, not from the current sizes, so the result depends only on the
  // cell's width. With a total of 80 and a badge of 50, the two need 80 + 6 + 50 = 136: at 136
  // they stand side by side, at 135 the badge goes under the total, and below 50 it is hidden.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (!badge_) return;
    const int badgeWidth = badge_->sizeHint().width();
    const bool beside = total_->sizeHint().width() + kGap + badgeWidth <= width();
    const QBoxLayout::Direction direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Set only on a real change, so that a plain resize does not set off another layout pass.
    if (layout_->direction() != direction) layout_->setDirection(direction);
    // A column too narrow for the whole pill shows none rather than a cut piece of it.
    const bool fits = badgeWidth <= width();
    // True when the badge is hidden though it fits, or shown though it does not. isHidden tells
    // the badge's own setting; isVisible would also be false while a parent is not yet on screen.
    if (badge_->isHidden() == fits) badge_->setVisible(fits);
  }

private:
  static constexpr int kGap = 6;
  QLabel* total_;
  QWidget* badge_;
  QBoxLayout* layout_;
};

}  // namespace

QString invoiceRowIrn(const InvoiceRecord& invoice) { return orDash(resolveInvoiceIrn(invoice.raw)); }

QString invoiceRowRef(const InvoiceRecord& invoice) { return orDash(resolveInvoiceRef(invoice.raw)); }

// The reference is trimmed only for the test and is returned as it stands.
QString invoiceRowDraftRef(const InvoiceRecord& invoice) {
  const QString ref = resolveDraftTempRef(invoice.id, invoice.raw);
  return ref.trimmed().isEmpty() ? kDash : ref;
}

QString invoiceRowPhone(const InvoiceRecord& invoice) { return orDash(resolveInvoiceCustomerPhone(invoice.raw)); }

// Collects everything the row needs into one value, so that two snapshots can be compared and the
// drawing code asks the controller for nothing. The flag passed with the actions is true for the
// classic card alone.
InvoiceRowModel invoiceRowModel(const PosTransactionsController& controller, const InvoiceRecord& invoice,
                                InvoiceRowStyle style) {
  InvoiceRowModel model;
  model.invoice = invoice;
  model.tab = controller.tab();
  model.actions = invoiceRowActions(invoice.raw, controller.actionContext(), style == InvoiceRowStyle::classicCard);
  for (InvoiceRowAction action : model.actions) {
    // The key joins the invoice's id and the action's suffix, so one invoice can have several busy
    // actions, and the same action on another invoice does not mark this one.
    if (controller.isBusy(invoice.id + invoiceActionKeySuffix(action))) model.busy << action;
  }
  model.previewed = controller.isPreviewed(invoice.id);
  model.expanded = controller.isExpanded(invoice.id);
  model.linesLoading = controller.linesLoading(invoice.id);
  // The lines being returned matter only while they are on view. Keeping just those that belong to
  // this invoice means that a return on another invoice leaves this model equal and the row is not
  // rebuilt.
  if (model.expanded) {
    for (const InvoiceReturnLine& line : invoiceLinesShown(invoice.raw)) {
      if (controller.returningLines().contains(line.lineId)) model.returningLines.insert(line.lineId);
    }
  }
  return model;
}

// Sets up an empty frame; the content comes with the first setModel. The style is fixed for the
// row's life and decides here which of two properties the style sheet can match, one for cards and
// one for table rows. The controller is kept as a plain pointer and must outlive the row.
PosInvoiceRow::PosInvoiceRow(PosTransactionsController* controller, InvoiceRowStyle style, QWidget* parent)
    : QFrame(parent), controller_(controller), style_(style) {
  setObjectName(QStringLiteral("invoiceRow"));
  const bool card = style == InvoiceRowStyle::classicCard || style == InvoiceRowStyle::modernCard;
  setProperty(card ? "invoiceCard" : "invoiceRow", QStringLiteral("true"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

// Gives null when the current model does not offer the action. The pointer must not be kept across
// setModel, because a rebuild replaces the buttons.
QPushButton* PosInvoiceRow::actionButton(InvoiceRowAction action) const {
  for (const auto& [candidate, button] : buttons_) {
    if (candidate == action) return button;
  }
  return nullptr;
}

void PosInvoiceRow::setModel(const InvoiceRowModel& model) {
  // An equal model leaves the widgets alone, so spinners keep turning and a pressed button stays
  // in place. The built_ flag makes sure the first model is drawn even if it equals a default one.
  if (built_ && model == model_) return;
  model_ = model;
  built_ = true;
  setProperty("invoiceId", model.invoice.id);
  // The modern look tints the whole row of the previewed invoice; the classic one marks only its action.
  const bool tinted = model.previewed && (style_ == InvoiceRowStyle::modernRow || style_ == InvoiceRowStyle::modernCard);
  setStyleProperty(this, "previewed", tinted ? QStringLiteral("true") : QStringLiteral("false"));
  rebuild();
}

void PosInvoiceRow::rebuild() {
  // The list points into the old content, so it is emptied before that content goes.
  buttons_.clear();
  if (content_) {
    // A rebuild can be started by a click on a button inside this very content. Deleting it later
    // lets that click finish, and hiding it takes it off the screen and out of the layout's
    // reckoning at once.
    content_->hide();
    content_->deleteLater();
  }
  // Must be in place before a builder runs, since the builders use content_ as the parent of what
  // they make.
  content_ = new QWidget(this);
  layout()->addWidget(content_);
  switch (style_) {
    case InvoiceRowStyle::classicRow:
      buildRow(false);
      break;
    case InvoiceRowStyle::modernRow:
      buildRow(true);
      break;
    case InvoiceRowStyle::classicCard:
      buildClassicCard();
      break;
    case InvoiceRowStyle::modernCard:
      buildModernCard();
      break;
  }
}

// Makes one action button for all four styles; withLabel is true only on the classic card. The
// colour and the look are settled first, then the size, then the busy state, which covers the icon
// and text already set. Each call also adds the button to buttons_, so it should be made once per
// action and rebuild.
QPushButton* PosInvoiceRow::actionControl(InvoiceRowAction action, bool withLabel) {
  const bool modern = style_ == InvoiceRowStyle::modernRow || style_ == InvoiceRowStyle::modernCard;
  const bool busy = model_.busy.contains(action);
  const bool highlighted = action == InvoiceRowAction::preview && model_.previewed;
  IconPushButton::Role role = &ColorTokens::muted;
  QString look = QStringLiteral("plain");
  if (modern) {
    look = QStringLiteral("ghost");
    // In the modern look only the icon's colour sets actions apart. Sending by WhatsApp, deleting
    // a draft, the two main actions and the preview now open have their own colours; the others
    // stay muted.
    if (action == InvoiceRowAction::whatsapp) {
      role = &ColorTokens::whatsapp;
    } else if (action == InvoiceRowAction::deleteDraft) {
      role = &ColorTokens::error;
    } else if (filledInClassic(action) || highlighted) {
      role = &ColorTokens::primary;
    }
  } else if (filledInClassic(action)) {
    // Tested ahead of the highlight, but the two cannot meet: only the preview action can be
    // highlighted, and it is not one of the filled ones.
    look = QStringLiteral("filled");
    role = &ColorTokens::onStatus;
  } else if (highlighted) {
    look = QStringLiteral("highlighted");
    role = &ColorTokens::primary;
  } else if (action == InvoiceRowAction::whatsapp) {
    // Plain on the phone card, in the WhatsApp green on a desktop row.
    role = withLabel ? &ColorTokens::muted : &ColorTokens::whatsapp;
  } else if (action == InvoiceRowAction::deleteDraft || action == InvoiceRowAction::cancel) {
    role = &ColorTokens::error;
    // A labelled button carries the warning in its whole look, a bare icon only in its colour.
    if (withLabel) look = QStringLiteral("danger");
  }
  const QString label = orvo::tr(invoiceActionLabelKey(action));
  auto* button = new IconPushButton(iconOf(action), role, withLabel ? 16 : 16, withLabel ? label : QString(), content_);
  button->setObjectName(actionName(action));
  button->setToolTip(label);
  // The property's name separates labelled card buttons from icon buttons in the style sheet, and
  // its value picks the variant.
  button->setProperty(withLabel ? "cardAction" : "rowAction", look);
  if (withLabel) {
    // The full label is kept apart from the button's text, because eventFilter replaces that text
    // with a shortened one and needs the original when the button grows again.
    button->setProperty("fullText", label);
    button->installEventFilter(this);
    AppUiZoom::setFontPx(button, 11, QFont::Bold);
    button->setFixedHeight(36);
    button->setMinimumWidth(36);
    // With the text's width ignored, a long label cannot widen its button at the cost of its
    // neighbours; the minimum of 36 keeps it large enough to press.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  } else {
    button->setFixedSize(30, 30);
  }
  // The spinner takes the place of the icon and the label, while the tooltip still names the
  // action. On a filled button it uses the colour meant for that background. The button stays
  // enabled, so the click handler checks for busy itself.
  if (busy) {
    button->setIconShown(false);
    if (withLabel) button->setText(QString());
    const ColorTokens colours = tokensOf(this).colors;
    BusySpinner::centredIn(button, 14, look == QLatin1String("filled") ? colours.onStatus : colours.primary);
  }
  // A copy for the click handler: the controller may set a new model on this row while the action
  // runs, and model_ would then change under it.
  const InvoiceRecord invoice = model_.invoice;
  connect(button, &QPushButton::clicked, this, [this, action, invoice] {
    // A busy action does not react; the controller also refuses a second run of one key.
    if (model_.busy.contains(action)) return;
    controller_->trigger(action, invoice);
  });
  buttons_ << qMakePair(action, static_cast<QPushButton*>(button));
  return button;
}

// Watches the labelled buttons and passes each event on, so the button still handles its own
// resize.
bool PosInvoiceRow::eventFilter(QObject* watched, QEvent* event) {
  // A card's labelled button shows as much of its label as fits, with an ellipsis.
  if (event->type() == QEvent::Resize) {
    if (auto* button = qobject_cast<QPushButton*>(watched); button && button->property("fullText").isValid()) {
      const QString full = button->property("fullText").toString();
      // An empty text alone does not settle it, so a spinner must be there too. Without this check
      // a resize would write the label back under the spinner.
      const bool busy = button->text().isEmpty() && !full.isEmpty() && button->findChild<BusySpinner*>();
      if (!busy) {
        // Leaves room for the icon and 16 px of padding: a button 100 wide with a 16 px icon has
        // 100 − 16 − 16 = 68 for text. A very narrow button would give a negative number, which is
        // raised to 0. Setting the text here does not cause another resize, because the button's
        // width ignores its text.
        const int room = button->width() - button->iconSize().width() - 16;
        button->setText(button->fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, room)));
      }
    }
  }
  return QFrame::eventFilter(watched, event);
}

QWidget* PosInvoiceRow::linesView() {
  const bool modern = style_ == InvoiceRowStyle::modernRow || style_ == InvoiceRowStyle::modernCard;
  // All three conditions must hold: the invoice is issued, it is not cancelled, and the row stands
  // in the list of issued invoices. Otherwise the lines are shown without the possibility of a
  // return.
  const bool returnsAllowed = isInvoiceIssued(model_.invoice.raw) && !isInvoiceCancelled(model_.invoice.raw) &&
                              model_.tab == PosTransactionsListTab::issued;
  const InvoiceRecord invoice = model_.invoice;
  PosTransactionsController* controller = controller_;
  // The return callback holds the controller and a copy of the invoice instead of the row, so it
  // does not depend on the model the row has by then. The view belongs to content_ and goes with
  // it at the next rebuild.
  return new PosInvoiceExpandLines(
      invoiceLinesShown(invoice.raw), model_.linesLoading, model_.returningLines,
      [controller, invoice](const InvoiceReturnLine& line) { controller->onReturnLine(invoice, line); }, returnsAllowed,
      modern, content_);
}

// Lays out a table row: a chevron of fixed width, the text columns by their shares, and the
// actions at the end in a fixed width. The unfolded lines follow below in the same content widget,
// across the full width.
void PosInvoiceRow::buildRow(bool modern) {
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* line = new QWidget(content_);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(6, 6, 10, 6);
  row->setSpacing(8);

  auto* chevron = new IconPushButton(model_.expanded ? LineIcon::chevronUp : LineIcon::chevronDown, &ColorTokens::muted,
                                     16, QString(), line);
  chevron->setObjectName(QStringLiteral("expandToggle"));
  chevron->setProperty("rowAction", QStringLiteral("ghost"));
  chevron->setFixedSize(kInvoiceChevronWidth, kInvoiceChevronWidth);
  const InvoiceRecord invoice = model_.invoice;
  connect(chevron, &QPushButton::clicked, this, [this, invoice] { controller_->toggleExpand(invoice); });
  row->addWidget(chevron);

  const bool drafts = model_.tab == PosTransactionsListTab::drafts;
  // Each column takes its share of the row (its flex), whatever the width of its text, as the table head's
  // cells do: the cells of every row stand under their heads.
  const auto flex = [row](QWidget* cellWidget, int share) {
    // Only the horizontal policy is given up; the cell's own vertical one is kept, so the row's
    // height still follows its content.
    cellWidget->setSizePolicy(QSizePolicy::Ignored, cellWidget->sizePolicy().verticalPolicy());
    row->addWidget(cellWidget, share);
  };
  // Drafts have five columns with shares 2, 3, 2, 3 and 2, other lists four with 2, 2, 3 and 2. Of
  // 900 px for the columns, a draft's total gets 900 × 2 / 12 = 150 and another invoice's 900 × 2
  // / 9 = 200. A share changed here has to change in the table head too.
  if (drafts) {
    flex(cell(invoiceRowDraftRef(invoice), 13, QFont::DemiBold, "strong", line), 2);
    flex(cell(displayInvoiceCustomerName(invoice.raw), 13, QFont::Normal, nullptr, line), 3);
    flex(cell(invoiceRowPhone(invoice), 13, QFont::Normal, nullptr, line), 2);
  } else {
    QLabel* irn = cell(invoiceRowIrn(invoice), 13, QFont::DemiBold, "strong", line);
    irn->setObjectName(QStringLiteral("rowIrn"));
    flex(irn, 2);
    QLabel* ref = cell(invoiceRowRef(invoice), 13, QFont::Normal, nullptr, line);
    ref->setObjectName(QStringLiteral("rowRef"));
    flex(ref, 2);
  }
  QLabel* date = cell(formatInvoiceListDateTime(resolveInvoiceDateTime(invoice.raw)), 12, QFont::Normal, "muted", line);
  date->setObjectName(QStringLiteral("rowDate"));
  flex(date, 3);
  // The total, with the invoice's return badge beside or under it.
  QLabel* total = cell(formatSar(resolveInvoiceTotalInclVat(invoice.raw)), 13, QFont::DemiBold, "strong", line);
  total->setObjectName(QStringLiteral("rowTotal"));
  // Stays null for drafts and for invoices without a return, which AmountCell accepts. No empty
  // badge is made, as it would still claim its gap beside the total.
  QWidget* badge = nullptr;
  if (!drafts) {
    const InvoiceReturnState state = resolveInvoiceReturnState(invoice.raw);
    if (state != InvoiceReturnState::none) badge = new PosInvoiceReturnBadge(state, true, line);
  }
  flex(new AmountCell(total, badge, line), 2);

  auto* actions = new QWidget(line);
  actions->setObjectName(QStringLiteral("rowActions"));
  // The width is the same however many actions an invoice offers; if it followed the buttons, the
  // columns before it would shift from row to row. The stretch below pushes the buttons to the
  // end.
  actions->setFixedWidth(modern ? kModernActionsWidth : kClassicActionsWidth);
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->setSpacing(modern ? 2 : 4);
  actionRow->addStretch(1);
  for (InvoiceRowAction action : model_.actions) actionRow->addWidget(actionControl(action, false));
  row->addWidget(actions);
  column->addWidget(line);
  if (model_.expanded) column->addWidget(linesView());
}

void PosInvoiceRow::buildClassicCard() {
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);
  const InvoiceRecord invoice = model_.invoice;
  const bool drafts = model_.tab == PosTransactionsListTab::drafts;

  // The whole head of the card is the toggle, so the chevron inside it is a mere icon and not a
  // button. It bears the same object name as the chevron button of the other styles.
  auto* top = new TappableFrame(content_);
  top->setObjectName(QStringLiteral("expandToggle"));
  auto* topColumn = new QVBoxLayout(top);
  topColumn->setContentsMargins(0, 0, 0, 0);
  topColumn->setSpacing(2);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(6);
  titleRow->addWidget(new LookIcon(model_.expanded ? LineIcon::chevronUp : LineIcon::chevronDown, &ColorTokens::muted, 16, top));
  // The reference takes the spare width and is shortened when space runs out, so that the total
  // beside it can keep its full text.
  titleRow->addWidget(cell(drafts ? invoiceRowDraftRef(invoice) : invoiceRowIrn(invoice), 14, QFont::Bold, "title", top), 1);
  QLabel* total = dialogLabel(formatSar(resolveInvoiceTotalInclVat(invoice.raw)), 14, QFont::Bold, "strong", top);
  total->setObjectName(QStringLiteral("rowTotal"));
  titleRow->addWidget(total);
  topColumn->addLayout(titleRow);
  // A draft names the customer and phone here, other invoices their second reference. A missing
  // phone or reference appears as a dash, so the line is not left blank.
  const QString second = drafts ? displayInvoiceCustomerName(invoice.raw) + QStringLiteral(" · ") + invoiceRowPhone(invoice)
                                : invoiceRowRef(invoice);
  topColumn->addWidget(cell(second, 12, QFont::Normal, nullptr, top));
  topColumn->addWidget(cell(formatInvoiceListDateTime(resolveInvoiceDateTime(invoice.raw)), 11, QFont::Normal, "muted", top));
  connect(top, &TappableFrame::tapped, this, [this, invoice] { controller_->toggleExpand(invoice); });
  column->addWidget(top);

  // On this card the lines open between the head and the buttons; the other styles put them last.
  if (model_.expanded) column->addWidget(linesView());

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  // Equal stretch and ignored text widths give equal buttons: three of them in 300 px with two
  // gaps of 6 get (300 − 12) / 3 = 96 each.
  for (InvoiceRowAction action : model_.actions) buttons->addWidget(actionControl(action, true), 1);
  column->addLayout(buttons);
}

// Unlike the classic card, this one has no tappable head: a chevron button among the actions
// unfolds the lines, and the action buttons are bare icons.
void PosInvoiceRow::buildModernCard() {
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(4);
  const InvoiceRecord invoice = model_.invoice;
  const bool drafts = model_.tab == PosTransactionsListTab::drafts;

  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(cell(drafts ? invoiceRowDraftRef(invoice) : invoiceRowIrn(invoice), 14, QFont::DemiBold, "title", content_), 1);
  QLabel* total = dialogLabel(formatSar(resolveInvoiceTotalInclVat(invoice.raw)), 14, QFont::Bold, "strong", content_);
  total->setObjectName(QStringLiteral("rowTotal"));
  titleRow->addWidget(total);
  column->addLayout(titleRow);
  QLabel* name = dialogLabel(displayInvoiceCustomerName(invoice.raw), 12, QFont::Normal, nullptr, content_);
  name->setWordWrap(true);
  alignToReadingStart(name);
  // Caps the wrapped name at two lines plus 2 px of slack: a line spacing of 15 gives 32. A longer
  // name is cut off there, so one invoice cannot stretch its card.
  name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
  column->addWidget(name);
  // A draft keeps its phone line even when it shows only the dash, while a missing reference drops
  // its line altogether.
  if (drafts) {
    column->addWidget(cell(invoiceRowPhone(invoice), 12, QFont::Normal, "muted", content_));
  } else if (const std::optional<QString> ref = resolveInvoiceRef(invoice.raw); ref && !ref->trimmed().isEmpty()) {
    column->addWidget(cell(orvo::tr(QStringLiteral("pos.transactions.col_ref")) + QStringLiteral(": ") + ref->trimmed(), 12,
                           QFont::Normal, "muted", content_));
  }
  column->addWidget(cell(formatInvoiceListDateTime(resolveInvoiceDateTime(invoice.raw)), 11, QFont::Normal, "muted", content_));

  auto* actions = new QWidget(content_);
  actions->setObjectName(QStringLiteral("rowActions"));
  // Turned against the screen's direction so that the flow starts at the end edge and the buttons
  // gather there.
  actions->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
  auto* flow = new PosFlowLayout(actions, 2);
  // Placed from the end: the items toggle first, then the actions.
  QList<QWidget*> controls;
  auto* items = new IconPushButton(model_.expanded ? LineIcon::chevronUp : LineIcon::chevronDown, &ColorTokens::muted, 16,
                                   QString(), actions);
  items->setObjectName(QStringLiteral("expandToggle"));
  items->setToolTip(orvo::tr(QStringLiteral("pos.transactions.items")));
  items->setProperty("rowAction", QStringLiteral("ghost"));
  items->setFixedSize(30, 30);
  connect(items, &QPushButton::clicked, this, [this, invoice] { controller_->toggleExpand(invoice); });
  controls << items;
  for (InvoiceRowAction action : model_.actions) controls << actionControl(action, false);
  // Added in reverse to make up for the turned direction. With the toggle and actions A and B, the
  // order of adding is B, A, toggle; on a left-to-right screen B comes to the right edge and the
  // group reads toggle, A, B. The buttons were made under content_, so they move to the flow's
  // widget here, and each gets the screen's own direction back in place of the turned one.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    (*it)->setParent(actions);
    (*it)->setLayoutDirection(layoutDirection());
    flow->addWidget(*it);
  }
  column->addWidget(actions);
  if (model_.expanded) column->addWidget(linesView());
}

}  // namespace orvo
