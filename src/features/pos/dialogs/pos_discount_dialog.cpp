/*
 * Builds the discount form and keeps its widgets in step with a PosDiscountKeypad, which holds the
 * tab, the mode and the typed text. Typing in the field reaches the keypad through textChanged;
 * on-screen keys, tabs and mode toggles change the keypad first and then write its text back to
 * the field. refresh() redraws the rest from the keypad's state. apply() asks the keypad for the
 * outcome, passes it to the caller's callbacks and ends the dialog through `close_`. show() puts
 * the form in a blurred shell and waits until that shell has finished.
 */
#include "features/pos/dialogs/pos_discount_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/layout/app_ui_zoom.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "core/widgets/pos_notifications.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/look_icon.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/soft_shadow.h"
#include "platform/ui/tappable_frame.h"

namespace orvo {

namespace {

// The dynamic property `property` set to `value` is what the style sheet can tell the kinds of
// button apart by: tab, mode toggle or keypad key.
QPushButton* flatButton(const QString& text, const char* property, const char* value, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setProperty(property, QString::fromLatin1(value));
  button->setFocusPolicy(Qt::NoFocus);  // the value field keeps the keyboard
  return button;
}

}  // namespace

// `keypad_` is filled from `request_`, not from the `request` parameter, which has been moved from
// by then. This relies on `request_` being declared before `keypad_` in the class, since members
// are initialised in that order.
PosDiscountDialog::PosDiscountDialog(PosDiscountDialogRequest request, std::function<void()> close, QWidget* parent)
    : QFrame(parent),
      request_(std::move(request)),
      close_(std::move(close)),
      keypad_(DiscountKeypadInputs{request_.lines, request_.selectedLineId, request_.cartDiscountPercent,
                                   request_.cartDiscountAmount, request_.lineDiscountPercent,
                                   request_.lineDiscountAmount}) {
  setObjectName(QStringLiteral("discountDialog"));
  const bool modern = request_.useModern;
  setProperty("dialogCard", modern ? QStringLiteral("keypadModern") : QStringLiteral("keypad"));
  wearLook(this, dialogLook(modern));
  // Comes after wearLook(), so that tokensOf(this) gives the shadow colour of the look this card
  // wears.
  if (modern) addSoftShadow(this, 24, 8, tokensOf(this).colors.shadow);
  // The form filters its own events too, so eventFilter() sees presses on the card itself as well
  // as those on the field.
  installEventFilter(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(12);

  // Tabs.
  auto* tabs = new QHBoxLayout;
  tabs->setSpacing(0);
  cartTab_ = flatButton(orvo::tr(QStringLiteral("pos.discount.cart_tab")), "tab", "true", this);
  cartTab_->setObjectName(QStringLiteral("discountCartTab"));
  itemTab_ = flatButton(orvo::tr(QStringLiteral("pos.discount.item_tab")), "tab", "true", this);
  itemTab_->setObjectName(QStringLiteral("discountItemTab"));
  connect(cartTab_, &QPushButton::clicked, this, [this] { switchTab(DiscountTab::cart); });
  connect(itemTab_, &QPushButton::clicked, this, [this] { switchTab(DiscountTab::item); });
  tabs->addWidget(cartTab_, 1);
  tabs->addWidget(itemTab_, 1);
  column->addLayout(tabs);

  auto* inner = new QVBoxLayout;
  inner->setContentsMargins(16, 0, 16, 0);
  inner->setSpacing(12);

  // Title and the mode toggles.
  auto* header = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  title_ = dialogLabel({}, 14, QFont::DemiBold, "title", this);
  title_->setObjectName(QStringLiteral("discountTitle"));
  titles->addWidget(title_);
  // One line, cut with an ellipsis, whose room is kept on the cart tab too: switching tabs moves nothing.
  itemName_ = new ElidedLabel(QString(), this);
  AppUiZoom::setFontPx(itemName_, 15, QFont::DemiBold);
  itemName_->setProperty("role", QStringLiteral("accent"));
  itemName_->setObjectName(QStringLiteral("discountItemName"));
  // Measured after the 15 px font is set. refresh() later drops to 12 px for the "no item" text,
  // which fits in the same height, so the row does not change between the two.
  itemName_->setFixedHeight(itemName_->fontMetrics().lineSpacing());
  QSizePolicy keepLine = itemName_->sizePolicy();
  keepLine.setRetainSizeWhenHidden(true);
  itemName_->setSizePolicy(keepLine);
  titles->addWidget(itemName_);
  header->addLayout(titles, 1);
  percentToggle_ = flatButton(QStringLiteral("%"), "modeToggle", "true", this);
  percentToggle_->setObjectName(QStringLiteral("discountPercentMode"));
  amountToggle_ = flatButton(orvo::tr(QStringLiteral("pos.discount.currency")), "modeToggle", "true", this);
  amountToggle_->setObjectName(QStringLiteral("discountAmountMode"));
  for (QPushButton* toggle : {percentToggle_, amountToggle_}) {
    toggle->setFixedSize(36, 32);
    header->addWidget(toggle, 0, Qt::AlignTop);
  }
  connect(percentToggle_, &QPushButton::clicked, this, [this] { switchMode(DiscountInputMode::percent); });
  connect(amountToggle_, &QPushButton::clicked, this, [this] { switchMode(DiscountInputMode::amount); });
  inner->addLayout(header);

  // The value.
  inner->addWidget(dialogLabel(orvo::tr(QStringLiteral("pos.discount.label")), 12, QFont::Medium, "muted", this));
  auto* valueRow = new QHBoxLayout;
  valueRow->setSpacing(8);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("discountValue"));
  AppUiZoom::setFontPx(field_, 22, QFont::DemiBold);
  if (modern) field_->setProperty("field", QStringLiteral("modern"));
  // The pattern admits several points as well as digits; text that does not parse as a number is
  // applied as 0. The validator holds back edits made by the user, not text set from code, so what
  // press() writes is not checked against it.
  admitOnly(field_, kDigitsAndPointsPattern);
  field_->installEventFilter(this);
  // This also runs for setText() from code, when the keypad already holds the same text. It cannot
  // loop, because refresh() never writes to the field. It is connected before the first setText()
  // below, so the opening value passes through here too.
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
    keypad_.setText(text);
    refresh();
  });
  // Qt emits returnPressed only while the validator accepts the text; the keypad's own enter key
  // calls apply() directly.
  connect(field_, &QLineEdit::returnPressed, this, &PosDiscountDialog::apply);
  valueRow->addWidget(field_, 1);
  suffix_ = dialogLabel({}, 18, QFont::DemiBold, "muted", this);
  suffix_->setObjectName(QStringLiteral("discountSuffix"));
  valueRow->addWidget(suffix_);
  inner->addLayout(valueRow);

  // The keypad: digits on the left, backspace, esc and a tall enter on the right.
  auto* pad = new QWidget(this);
  pad->setFixedHeight(216);
  pad->setLayoutDirection(Qt::LeftToRight);  // a keypad reads 7 8 9 in either language
  auto* grid = new QGridLayout(pad);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(6);
  const char* keys[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"-", "0", "."}};
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      const QString key = QString::fromLatin1(keys[row][col]);
      QPushButton* button = flatButton(key, "keypadKey", "true", pad);
      button->setObjectName(QStringLiteral("discountKey_") + key);
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      AppUiZoom::setFontPx(button, 18, QFont::DemiBold);
      // `key` is captured by value because it is a local of this loop pass, gone long before the
      // button is clicked.
      connect(button, &QPushButton::clicked, this, [this, key] { press(key); });
      grid->addWidget(button, row, col);
    }
  }
  auto* back = new IconPushButton(LineIcon::backspace, &ColorTokens::textStrong, 20, {}, pad);
  back->setObjectName(QStringLiteral("discountKey_back"));
  back->setProperty("keypadKey", QStringLiteral("true"));
  back->setFocusPolicy(Qt::NoFocus);
  back->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  connect(back, &QPushButton::clicked, this, [this] { press(QStringLiteral("back")); });
  grid->addWidget(back, 0, 3);
  QPushButton* esc = flatButton(QStringLiteral("esc"), "keypadKey", "true", pad);
  esc->setObjectName(QStringLiteral("discountKey_esc"));
  esc->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  AppUiZoom::setFontPx(esc, 15, QFont::DemiBold);
  connect(esc, &QPushButton::clicked, this, [this] { press(QStringLiteral("esc")); });
  grid->addWidget(esc, 1, 3);
  auto* enter = new IconPushButton(LineIcon::enterKey, &ColorTokens::onPrimary, 22, {}, pad);
  enter->setObjectName(QStringLiteral("discountKey_enter"));
  enter->setProperty("keypadKey", QStringLiteral("enter"));
  enter->setFocusPolicy(Qt::NoFocus);
  enter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  connect(enter, &QPushButton::clicked, this, [this] { press(QStringLiteral("enter")); });
  // Starts at row 2 and spans two rows, so it fills the last column below backspace in row 0 and
  // esc in row 1.
  grid->addWidget(enter, 2, 3, 2, 1);
  for (int col = 0; col < 4; ++col) grid->setColumnStretch(col, 1);
  inner->addWidget(pad);

  // Clear every discount.
  auto* clear = new TappableFrame(this);
  clear->setObjectName(QStringLiteral("discountClear"));
  clear->setCursor(Qt::PointingHandCursor);
  auto* clearRow = new QHBoxLayout(clear);
  clearRow->setContentsMargins(0, 4, 0, 0);
  clearRow->setSpacing(6);
  clearRow->addStretch(1);
  clearRow->addWidget(new LookIcon(LineIcon::trash, &ColorTokens::error, 16, clear));
  clearRow->addWidget(dialogLabel(orvo::tr(QStringLiteral("pos.discount.clear")), 13, QFont::Medium, "error", clear));
  clearRow->addStretch(1);
  // The keypad is left as it is, since the form closes straight after the callback. close_() comes
  // last here, as in press() and apply(): nothing touches the form's members after it, so closing
  // may tear the form down.
  connect(clear, &TappableFrame::tapped, this, [this] {
    if (request_.onClearAll) request_.onClearAll();
    close_();
  });
  inner->addWidget(clear);
  column->addLayout(inner);

  // buffer() is never blank, so the field opens with the discount already in force or with "0".
  field_->setText(keypad_.buffer());
  refresh();
  // The form may be closed before the first frame is shown; the QPointer is null by then and the
  // focus call is skipped.
  afterFirstFrame(this, [field = QPointer<QLineEdit>(field_)] {
    if (field) field->setFocus();
  });
}

// Redraws the tabs, title, item name, toggles and suffix from the keypad's state. It leaves the
// field's text alone, which lets the textChanged handler call it.
void PosDiscountDialog::refresh() {
  const bool cart = keypad_.tab() == DiscountTab::cart;
  setSelectedStyle(cartTab_, cart);
  setSelectedStyle(itemTab_, !cart);
  title_->setText(orvo::tr(cart ? QStringLiteral("pos.discount.apply_cart") : QStringLiteral("pos.discount.apply_item")));
  if (cart) {
    itemName_->hide();
  } else {
    // Empty both when no line is selected and when the selected id is not among the cart's lines;
    // either way the muted hint takes the place of the product name.
    const std::optional<CartLine> line = keypad_.selectedLine();
    itemName_->setText(line ? line->product.name : orvo::tr(QStringLiteral("pos.discount.no_item_selected")));
    setStyleProperty(itemName_, "role", line ? QStringLiteral("accent") : QStringLiteral("muted"));
    AppUiZoom::setFontPx(itemName_, line ? 15 : 12, line ? QFont::DemiBold : QFont::Normal);
    itemName_->show();
  }
  const bool percent = keypad_.mode() == DiscountInputMode::percent;
  setSelectedStyle(percentToggle_, percent);
  setSelectedStyle(amountToggle_, !percent);
  suffix_->setText(percent ? QStringLiteral("%") : orvo::tr(QStringLiteral("pos.discount.currency")));
}

// Runs one on-screen key. "esc" and "enter" return early because they may close the form; the
// others edit the keypad's text and then copy it to the field.
void PosDiscountDialog::press(const QString& key) {
  if (key == QLatin1String("esc")) {
    close_();
    return;
  }
  if (key == QLatin1String("enter")) {
    apply();
    return;
  }
  if (key == QLatin1String("back")) {
    keypad_.backspace();
  } else {
    keypad_.appendKey(key);
  }
  // Keys work on the end of the text wherever the cursor stands: with the cursor after the 1 in
  // "12", pressing 3 gives "123". The field is rewritten only if the text changed, so a refused
  // second point leaves it alone. The cursor then goes to the end, where typing on a real keyboard
  // carries on.
  if (field_->text() != keypad_.text()) field_->setText(keypad_.text());
  field_->setFocus();
  field_->end(false);
}

void PosDiscountDialog::switchTab(DiscountTab tab) {
  keypad_.switchTab(tab);
  if (field_->text() != keypad_.text()) field_->setText(keypad_.text());
  // Needed even though setText() can trigger a refresh through textChanged: when both tabs hold
  // the same text, say "0", the field does not change and no signal comes, so the tab and title
  // would stay as they were.
  refresh();
}

// A change of mode resets the text to "0". If it was "0" already the field sends no signal, and
// only the explicit refresh() updates the toggles and the suffix.
void PosDiscountDialog::switchMode(DiscountInputMode mode) {
  keypad_.switchMode(mode);
  if (field_->text() != keypad_.text()) field_->setText(keypad_.text());
  refresh();
}

// Without a selected line on the item tab this shows a notice and keeps the form open. Otherwise
// the callback of the outcome's target runs, if it is set, and the form closes whether or not
// there was one. A value of 0 is handed over like any other.
void PosDiscountDialog::apply() {
  const DiscountApply outcome = keypad_.apply();
  if (outcome.missingLine) {
    showPosNotification(this, orvo::tr(QStringLiteral("pos.discount.no_item_selected")));
    return;
  }
  if (outcome.target == DiscountTab::cart) {
    if (request_.onApplyCart) request_.onApplyCart(outcome.isPercent, outcome.value);
  } else if (request_.onApplyLine) {
    request_.onApplyLine(outcome.lineId, outcome.isPercent, outcome.value);
  }
  close_();
}

// Returns false on every path, so presses still reach their widget. Only a press on the field
// itself calls allowIme(); the focus given from code, after the first frame or in press(), does
// not. A press on the card hides the soft keyboard.
bool PosDiscountDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == field_) {
      PosSoftKeyboard::allowIme(field_);
    } else if (watched == this) {
      spawn(this, [&] { return PosSoftKeyboard::hide(); }, "discount keypad keyboard");
    }
  }
  return false;
}

QCoro::Task<void> PosDiscountDialog::show(const QWidget* context, PosDiscountDialogRequest request) {
  const QSize area = dialogArea(context);
  PosDialogBuilder builder = [request = std::move(request), area](PosBlurredDialogShell& dialog) -> QWidget* {
    QPointer<PosBlurredDialogShell> shell(&dialog);
    // The captured request is const inside this lambda, so the form gets its own copy. The close
    // callback holds the shell through a QPointer and does nothing once the shell is gone. The
    // true passed to finish() only ends the dialog, as the result is dropped below.
    auto* view = new PosDiscountDialog(request, [shell] {
      if (shell) shell->finish(true);
    });
    // Takes the area's width less 48, held between 260 and 340: 1024 gives 340, 360 gives 312 and
    // 280 gives 260. The empty area of a missing context also ends at 260.
    view->setFixedWidth(std::min(340, std::max(260, area.width() - 48)));
    return view;
  };
  auto shown = showPosBlurredDialog<bool>(context, std::move(builder));
  co_await std::move(shown);
}

}  // namespace orvo
