/*
 * Lets the cashier divide one total between two payment methods and answers the split. The same
 * panel serves three settings: a classic dialog, a bottom sheet on mobile, and a modern dialog
 * with an extra way to keep the order open. Each edit recomputes the remaining and change rows;
 * completing runs the rules again on the field texts and either shows an error in place or closes.
 * The panel closes through a callback taking std::any, so the type it puts in must be the one the
 * opening function awaits: SplitPaymentResult for classic, PosModernSplitPaymentAction for modern.
 */
#include "features/pos/dialogs/pos_split_payment_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "core/models/pos_payment_method.h"
#include "core/utils/money.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/dialogs/pos_bottom_sheet.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/dialogs/pos_split_payment_rules.h"
#include "features/pos/dialogs/session_dialog_scaffold.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_icon.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

QString amountText(double amount) {
  return orvo::tr(QStringLiteral("pos.checkout.split_total"), {{QStringLiteral("total"), formatMoney(amount)}});
}

// Hands the value label back through the reference so that the caller can update it later. The
// label is a child of the row and is deleted with it, so the pointer must not outlive the row.
QWidget* labelledRow(const QString& label, QLabel*& value, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dialogLabel(label, 13, QFont::Normal, "muted", row));
  layout->addStretch(1);
  value = dialogLabel({}, 14, QFont::DemiBold, "strong", row);
  layout->addWidget(value);
  return row;
}

}  // namespace

// Builds header, body and footer from top to bottom, with the modern flag choosing between own
// widgets and the shared session scaffold. Neither the look nor the total changes afterwards; the
// total is fixed for the life of the panel.
PosSplitPaymentPanel::PosSplitPaymentPanel(SplitPaymentPair pair, double total, bool modern,
                                           std::function<void(std::any)> close, QWidget* parent)
    : QFrame(parent), pair_(std::move(pair)), total_(total), modern_(modern), close_(std::move(close)) {
  setObjectName(QStringLiteral("splitPaymentDialog"));
  setProperty("dialogCard", modern ? QStringLiteral("modern") : QStringLiteral("classic"));
  wearLook(this, dialogLook(modern));
  const SplitPaymentMethods methods = splitPaymentMethods(pair_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Header.
  const auto dismiss = [this] { close_({}); };
  // Both headers and both footers share the dismiss handler, which closes with an empty std::any:
  // the cashier left without an answer.
  if (modern) {
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("dialogHeader"));
    header->setProperty("dialogBand", QStringLiteral("plain"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 12, 8);
    row->setSpacing(10);
    row->addWidget(new LookIcon(LineIcon::wallet, &ColorTokens::primary, 20, header));
    QLabel* title = dialogLabel(orvo::tr(QStringLiteral("pos.checkout.split_title")), 17, QFont::DemiBold, "title", header);
    title->setObjectName(QStringLiteral("dialogTitle"));
    row->addWidget(title, 1);
    auto* closeButton = new IconPushButton(LineIcon::close, &ColorTokens::muted, 18, {}, header);
    closeButton->setObjectName(QStringLiteral("dialogClose"));
    closeButton->setProperty("variant", QStringLiteral("ghost"));
    closeButton->setToolTip(orvo::tr(QStringLiteral("common.close")));
    closeButton->setFixedSize(32, 32);
    connect(closeButton, &QPushButton::clicked, this, dismiss);
    row->addWidget(closeButton);
    column->addWidget(header);
  } else {
    column->addWidget(
        SessionDialogScaffold::header(LineIcon::payments, dismiss, orvo::tr(QStringLiteral("pos.checkout.split_title")), this));
  }

  // Body.
  auto* scroll = new PosDialogScroll(this);
  QFrame* body = scroll->body();
  auto* content = new QVBoxLayout(body);
  content->setContentsMargins(modern ? 20 : 16, 14, modern ? 20 : 16, 14);
  content->setSpacing(12);

  auto* due = new QFrame(body);
  due->setObjectName(QStringLiteral("splitTotalBox"));
  due->setProperty("dialogBand", QStringLiteral("box"));
  auto* dueRow = new QHBoxLayout(due);
  dueRow->setContentsMargins(12, 10, 12, 10);
  dueRow->addWidget(dialogLabel(orvo::tr(QStringLiteral("pos.checkout.split_total_due")), 13, QFont::Medium, "muted", due));
  dueRow->addStretch(1);
  QLabel* dueValue = dialogLabel(amountText(total_), 18, QFont::Bold, "title", due);
  dueValue->setObjectName(QStringLiteral("splitTotalDue"));
  dueRow->addWidget(dueValue);
  content->addWidget(due);

  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(12);
  fields->setVerticalSpacing(6);
  // Puts the method's label in row 0 and its field in row 1 of the given column, so the two fields
  // line up. The lambda captures by reference and may be used only inside this constructor.
  const auto addField = [&](int col, const QString& method, const char* hintKey, const char* name) {
    fields->addWidget(dialogLabel(formatPaymentMethodLabel(method), 13, QFont::DemiBold, "fieldLabel", body), 0, col);
    auto* field = new QLineEdit(body);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(orvo::tr(QString::fromLatin1(hintKey)));
    field->setProperty("field", modern ? QStringLiteral("modern") : QStringLiteral("amount"));
    field->setMinimumHeight(40);
    admitOnly(field, kTwoDecimalsPattern);
    // onAmountChanged reads both fields, but cash_ and card_ are assigned only after addField
    // returns. Giving a field a starting text in here, after this connect, would run it too early.
    connect(field, &QLineEdit::textChanged, this, &PosSplitPaymentPanel::onAmountChanged);
    // Enter in either field does the same as the complete button, including its error display.
    connect(field, &QLineEdit::returnPressed, this, &PosSplitPaymentPanel::complete);
    fields->addWidget(field, 1, col);
    return field;
  };
  cash_ = addField(0, methods.cash, "pos.checkout.split_cash_hint", "splitCashField");
  card_ = addField(1, methods.card, "pos.checkout.split_card_hint", "splitCardField");
  content->addLayout(fields);

  QLabel* info = dialogLabel(orvo::tr(QStringLiteral("pos.checkout.split_info")), 12, QFont::Normal, "muted", body);
  info->setWordWrap(true);
  content->addWidget(info);

  // labelledRow fills remainingValue_ during this call, so the name for the value label can be set
  // only afterwards. The same holds for the change row.
  remainingRow_ = labelledRow(orvo::tr(QStringLiteral("pos.checkout.split_remaining")), remainingValue_, body);
  remainingRow_->setObjectName(QStringLiteral("splitRemainingRow"));
  remainingValue_->setObjectName(QStringLiteral("splitRemaining"));
  content->addWidget(remainingRow_);
  changeRow_ = labelledRow(orvo::tr(QStringLiteral("pos.mobile.change")), changeValue_, body);
  changeRow_->setObjectName(QStringLiteral("splitChangeRow"));
  changeValue_->setObjectName(QStringLiteral("splitChange"));
  changeValue_->setProperty("role", modern ? QStringLiteral("accent") : QStringLiteral("success"));
  changeValue_->setText(QString());
  content->addWidget(changeRow_);

  errorBox_ = new QFrame(body);
  errorBox_->setObjectName(QStringLiteral("splitErrorBox"));
  auto* errorRow = new QHBoxLayout(errorBox_);
  errorRow->setSpacing(8);
  // The modern look shows the error as a box with an icon, the classic look as plain coloured text
  // without inner margins. Both use the same errorBox_ and error_, so showError needs no case for
  // the look.
  if (modern) {
    errorBox_->setProperty("alert", QStringLiteral("error"));
    errorRow->setContentsMargins(12, 10, 12, 10);
    errorRow->addWidget(new LookIcon(LineIcon::errorCircle, &ColorTokens::onErrorSubtle, 18, errorBox_), 0, Qt::AlignTop);
  } else {
    errorRow->setContentsMargins(0, 0, 0, 0);
  }
  error_ = dialogLabel({}, 13, QFont::Medium, modern ? nullptr : "error", errorBox_);
  error_->setObjectName(QStringLiteral("splitError"));
  error_->setWordWrap(true);
  errorRow->addWidget(error_, 1);
  content->addWidget(errorBox_);
  content->addStretch(1);
  // The rows that come and go while the cashier types and completes keep their room while hidden (the
  // error two lines of it): the dialog keeps its size and place, and "Complete payment" stays under the
  // pointer.
  error_->setMinimumHeight(2 * error_->fontMetrics().lineSpacing());
  // sizePolicy returns a copy, so the changed policy has to be set back on the row. The cast gives
  // the list a single element type, as errorBox_ is a QFrame.
  for (QWidget* row : {remainingRow_, changeRow_, static_cast<QWidget*>(errorBox_)}) {
    QSizePolicy policy = row->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    row->setSizePolicy(policy);
  }
  column->addWidget(scroll, 1);

  // Footer.
  if (modern) {
    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("dialogFooter"));
    footer->setProperty("dialogBand", QStringLiteral("plain"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 10, 20, 18);
    row->setSpacing(8);
    // Exists only in the modern look. It closes with an open action and does not read the fields,
    // so amounts already typed are not checked or passed on.
    auto* open = new IconPushButton(LineIcon::longReceipt, &ColorTokens::onSurface, 16, orvo::tr(QStringLiteral("pos.cart.open")), footer);
    open->setObjectName(QStringLiteral("splitKeepOpen"));
    connect(open, &QPushButton::clicked, this,
            [this] { close_(PosModernSplitPaymentAction{PosModernSplitOpenAction{}}); });
    row->addWidget(open);
    row->addStretch(1);
    auto* cancel = new QPushButton(orvo::tr(QStringLiteral("common.cancel")), footer);
    cancel->setObjectName(QStringLiteral("dialogCancel"));
    connect(cancel, &QPushButton::clicked, this, dismiss);
    row->addWidget(cancel);
    auto* done = new QPushButton(orvo::tr(QStringLiteral("pos.checkout.split_complete")), footer);
    done->setObjectName(QStringLiteral("dialogPrimary"));
    done->setProperty("variant", QStringLiteral("primary"));
    connect(done, &QPushButton::clicked, this, &PosSplitPaymentPanel::complete);
    row->addWidget(done);
    column->addWidget(footer);
  } else {
    // The scaffold's footer gets the same two outcomes as the modern one: complete for the main
    // button and dismiss for leaving.
    column->addWidget(SessionDialogScaffold::footer(PosDialogTone::success, orvo::tr(QStringLiteral("pos.checkout.split_complete")),
                                                    false, [this] { complete(); }, dismiss, this));
  }
  // Must stay last: it reads both fields and sets the rows and the error box, so these have to
  // exist. It gives them their opening state before the first key press.
  onAmountChanged();
}

// Asks isHidden rather than isVisible, because isVisible is also false while the dialog itself is
// not on screen. An error set before the panel is shown is thus still reported.
QString PosSplitPaymentPanel::errorText() const { return errorBox_->isHidden() ? QString() : error_->text(); }

// Runs on each edit of either field and first clears the last error, since that error was about
// the earlier amounts.
void PosSplitPaymentPanel::onAmountChanged() {
  showError({});
  const SplitPaymentAmounts amounts = splitPaymentAmounts(total_, cash_->text(), card_->text());
  // The remaining row appears once either amount exceeds 0.02: a card amount of 0.02 leaves it
  // hidden, 0.03 shows it. The value is written even while the row is hidden, so it is right as
  // soon as the row appears.
  remainingRow_->setVisible(amounts.cardAmount > 0.02 || amounts.cashTender > 0.02);
  remainingValue_->setText(amountText(amounts.remainingAfterCard));
  // Change needs a cash amount above 0.02 as well. The 0.001 limit keeps a floating-point
  // remainder from showing as change, while a real 0.01 still shows.
  changeRow_->setVisible(amounts.cashTender > 0.02 && amounts.change > 0.001);
  changeValue_->setText(amountText(amounts.change));
}

// An empty text hides the box but not its space, because of the size policy set in the
// constructor.
void PosSplitPaymentPanel::showError(const QString& text) {
  error_->setText(text);
  errorBox_->setVisible(!text.isEmpty());
}

// Works from the field texts again rather than from what onAmountChanged last showed. On a failure
// the panel stays open with both amounts as typed, so the cashier can correct them.
void PosSplitPaymentPanel::complete() {
  std::variant<SplitPaymentResult, SplitPaymentError> outcome =
      buildSplitPaymentResult(pair_, total_, cash_->text(), card_->text());
  if (const auto* failure = std::get_if<SplitPaymentError>(&outcome)) {
    showError(orvo::tr(failure->key, failure->args));
    return;
  }
  // The variant has two alternatives and the error was ruled out above, so this get cannot throw.
  SplitPaymentResult result = std::get<SplitPaymentResult>(std::move(outcome));
  // std::any gives its value back only as the exact type stored, so the modern result has to be
  // wrapped in the action type before it is passed on.
  if (modern_) {
    close_(PosModernSplitPaymentAction{PosModernSplitCompleteAction{std::move(result)}});
  } else {
    close_(std::move(result));
  }
}

namespace {

// Returns a function that the dialog or sheet calls later with its shell, so everything is
// captured by value. The pair is copied into the panel, not moved, because the captured values of
// this lambda are const.
PosDialogBuilder panelBuilder(SplitPaymentPair pair, double total, bool modern, bool sheet, QSize area) {
  return [pair = std::move(pair), total, modern, sheet, area](PosBlurredDialogShell& dialog) -> QWidget* {
    // The panel's callback may be called after the shell is gone; the QPointer is then null and
    // the answer is dropped.
    QPointer<PosBlurredDialogShell> shell(&dialog);
    auto* panel = new PosSplitPaymentPanel(pair, total, modern, [shell](std::any value) {
      if (shell) shell->finish(std::move(value));
    });
    if (sheet) {
      // Replaces the "classic" value set by the panel's constructor. The sheet path returns before
      // the width and height limits, which are meant for a floating dialog.
      panel->setProperty("dialogCard", QStringLiteral("sheet"));
      return panel;
    }
    // The minimum width is the area less 48, held to 280..460: an area 1280 wide gives 460, 400
    // gives 352, and 300 gives 280. The area was measured on opening, so a later resize does not
    // change it.
    panel->setMinimumWidth(std::min(460, std::max(280, area.width() - 48)));
    panel->setMaximumSize(520, 560);
    if (modern) addSoftShadow(panel, 24, 8, tokensOf(panel).colors.shadow);
    return panel;
  };
}

}  // namespace

// The modern look is checked before the screen size, so it stays a dialog on mobile too. In each
// branch context is used here only before the first co_await; keep it so, as the widget may be
// gone by the time the cashier answers.
QCoro::Task<std::optional<SplitPaymentResult>> showPosSplitPaymentDialog(const QWidget* context, SplitPaymentPair pair,
                                                                         double total, bool useModern) {
  if (useModern) {
    auto modern = showPosModernSplitPaymentDialog(context, std::move(pair), total);
    const std::optional<PosModernSplitPaymentAction> action = co_await std::move(modern);
    if (action) {
      // Keeping the order open and leaving the dialog both come back as no result here. A caller
      // that must tell them apart has to use showPosModernSplitPaymentDialog.
      if (const auto* complete = std::get_if<PosModernSplitCompleteAction>(&*action)) co_return complete->result;
    }
    co_return std::nullopt;
  }
  if (AppAdaptive::isMobile(context)) {
    auto sheet = showPosBottomSheet<SplitPaymentResult>(context, panelBuilder(std::move(pair), total, false, true, dialogArea(context)));
    co_return co_await std::move(sheet);
  }
  auto dialog = showPosBlurredDialog<SplitPaymentResult>(context, panelBuilder(std::move(pair), total, false, false, dialogArea(context)));
  co_return co_await std::move(dialog);
}

// Answers the action itself, complete or open, or nothing when the dialog was left.
QCoro::Task<std::optional<PosModernSplitPaymentAction>> showPosModernSplitPaymentDialog(const QWidget* context,
                                                                                        SplitPaymentPair pair,
                                                                                        double total) {
  auto dialog =
      showPosBlurredDialog<PosModernSplitPaymentAction>(context, panelBuilder(std::move(pair), total, true, false, dialogArea(context)));
  co_return co_await std::move(dialog);
}

}  // namespace orvo
