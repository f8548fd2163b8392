/*
 * Draws a four-digit entry pad and chains it into prompts for verifying, setting and changing a
 * passcode. Digits from the keypad and the physical keyboard go through enterDigit(), text from a
 * touch keyboard through onHiddenTextChanged(). Both fill digits_, and syncHiddenField() copies
 * the digits back into the hidden field with syncing_ set, so that the copy is not read as input.
 * The fourth digit leads to submit(), which either closes the pad or empties it for another try.
 * collectPosPasscode() wraps the caller's check to catch the accepted entry, and the prompts after
 * it await one pad per step.
 */
#include "features/pos/session_ui/pos_passcode_entry_dialog.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <memory>

#include "core/layout/app_adaptive.h"
#include "core/layout/app_ui_zoom.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "platform/async/after_first_frame.h"
#include "features/pos/session_ui/session_ui_parts.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {
namespace {

// PosPinDots keeps its fades in arrays of four, so this number and the array sizes in the header
// have to change together.
constexpr int kDigits = 4;
constexpr int kPadding = 20;

int toInt(qreal value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// ---- dots ------------------------------------------------------------------------------------------

PosPinDots::PosPinDots(bool modern, QWidget* parent) : QWidget(parent), modern_(modern), fade_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("passcodeDots"));
  setCursor(Qt::PointingHandCursor);
  fade_->setDuration(120);
  fade_->setStartValue(0.0);
  fade_->setEndValue(1.0);
  // Each dot moves from the fill it had in from_ to its target. Going from one digit to two, with
  // dot 0 already full, dot 1 stands at 0 + (1 - 0) * 0.5 = 0.5 halfway through while dot 0 stays
  // at 1.
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    const qreal t = value.toReal();
    for (int i = 0; i < kDigits; ++i) {
      const qreal target = i < filled_ ? 1.0 : 0.0;
      shown_[i] = from_[i] + (target - from_[i]) * t;
    }
    update();
  });
  connect(&LookChanges::instance(), &LookChanges::changed, this, qOverload<>(&QWidget::update));
}

void PosPinDots::setFilled(int filled) {
  filled = std::clamp(filled, 0, kDigits);
  if (filled == filled_) return;
  filled_ = filled;
  // A fade starts from what is on screen now, even midway through the previous one, so fast typing
  // makes no dot jump.
  from_ = shown_;
  fade_->stop();
  fade_->start();
}

QSize PosPinDots::sizeHint() const {
  const int dot = modern_ ? 18 : 16;
  // Dots, gaps and a margin for the glow: in the modern look 4 * 18 + 3 * 18 + 12 = 138 wide and
  // 34 high, in the classic one 130 by 32. The 6 left at each side and 8 above and below exceed
  // the glow's reach of 4 and 6.
  return {kDigits * dot + (kDigits - 1) * 18 + 12, dot + 16};
}

void PosPinDots::paintEvent(QPaintEvent*) {
  const ColorTokens colours = tokensOf(this).colors;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal dot = modern_ ? 18 : 16;
  const qreal gap = 18;
  const qreal total = kDigits * dot + (kDigits - 1) * gap;
  qreal x = (width() - total) / 2.0;
  const qreal y = (height() - dot) / 2.0;
  for (int slot = 0; slot < kDigits; ++slot, x += dot + gap) {
    // The dots fill from the start of the reading direction.
    const int i = isRightToLeft() ? kDigits - 1 - slot : slot;
    const QRectF circle(x, y, dot, dot);
    const qreal fill = shown_[i];
    if (modern_ && fill > 0) {
      QColor glow = colours.primary;
      glow.setAlphaF(0.22 * fill);
      painter.setPen(Qt::NoPen);
      painter.setBrush(glow);
      painter.drawEllipse(circle.adjusted(-4, -2, 4, 6));
    }
    painter.setPen(QPen(fill > 0.5 ? colours.primary : colours.borderStrong, 1.5));
    QColor inside = colours.primary;
    inside.setAlphaF(fill);
    painter.setBrush(fill > 0 ? QBrush(inside) : QBrush(Qt::NoBrush));
    painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
  }
}

void PosPinDots::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  Q_EMIT tapped();
}

// ---- the pad ---------------------------------------------------------------------------------------

PosPasscodeEntryDialog::PosPasscodeEntryDialog(const QWidget* context, const QString& title, const QString& subtitle,
                                               Check check, bool modern, std::function<void(bool)> close,
                                               QWidget* parent)
    : QFrame(parent), check_(std::move(check)), close_(std::move(close)) {
  setObjectName(QStringLiteral("passcodeDialog"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("dialogCard", modern ? QStringLiteral("modern") : QStringLiteral("classic"));
  if (modern) wearLook(this, Look::Modern);

  const int maxWidth = AppAdaptive::isMobile(context) ? 360 : 400;
  const int sideMargin = toInt(AppAdaptive::scale(context, 24, 12));
  const int windowWidth = toInt(AppAdaptive::windowWidth(context));
  // The card shrinks to the window less its margins: a 360 px mobile window with margins of 12
  // gives min(360, 336) = 336. A window width of 0 or less falls back to the full width, and 220
  // is the floor.
  const int width = windowWidth > 0 ? std::min(maxWidth, windowWidth - 2 * sideMargin) : maxWidth;
  setMinimumWidth(std::max(220, width));
  setMaximumWidth(maxWidth);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const auto onClose = [this] {
    // closed_ is shared with submit(), so close_ is called once whichever way the pad ends.
    if (closed_) return;
    closed_ = true;
    close_(false);
  };
  const session_ui::DialogHeader header =
      modern ? session_ui::makeModernHeader(LineIcon::lock, &ColorTokens::primary, title, onClose, true)
             : session_ui::makeClassicHeader(LineIcon::lock, title, onClose);
  column->addWidget(header.widget);
  closeControl_ = header.close;
  // Neither this control nor the pad keys take focus, so a click leaves it on the hidden field and
  // typing goes on.
  if (header.close) header.close->setFocusPolicy(Qt::NoFocus);

  auto* body = new QWidget(this);
  auto* content = new QVBoxLayout(body);
  content->setContentsMargins(kPadding, 16, kPadding, kPadding);
  content->setSpacing(12);

  auto* sub = session_ui::makeLabel(body, subtitle, QStringLiteral("muted"), 13, QFont::Normal,
                                    QStringLiteral("passcodeSubtitle"));
  sub->setAlignment(Qt::AlignCenter);
  sub->setWordWrap(true);
  content->addWidget(sub);

  dots_ = new PosPinDots(modern, body);
  content->addWidget(dots_, 0, Qt::AlignHCenter);

  // The field the touch keyboard types into: present and focused, never seen. It shows dots even to
  // the accessibility layer and keeps nothing for copying or prediction.
  hidden_ = new QLineEdit(body);
  hidden_->setObjectName(QStringLiteral("passcodeHiddenField"));
  hidden_->setFixedSize(1, 1);
  hidden_->setMaxLength(kDigits);
  hidden_->setEchoMode(QLineEdit::Password);
  hidden_->setContextMenuPolicy(Qt::NoContextMenu);
  hidden_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
  // A hidden widget cannot hold the focus, so the field stays shown and is drawn fully
  // transparent.
  auto* invisible = new QGraphicsOpacityEffect(hidden_);
  invisible->setOpacity(0.0);
  hidden_->setGraphicsEffect(invisible);
  content->addWidget(hidden_, 0, Qt::AlignHCenter);

  error_ = session_ui::makeLabel(body, QString(), QStringLiteral("error"), 13, QFont::Normal,
                                 QStringLiteral("passcodeError"));
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  // Its line is kept while there is no message, so a refused entry moves none of the keys.
  error_->setMinimumHeight(error_->fontMetrics().lineSpacing());
  QSizePolicy keepLine = error_->sizePolicy();
  keepLine.setRetainSizeWhenHidden(true);
  error_->setSizePolicy(keepLine);
  error_->hide();
  content->addWidget(error_);

  // The keypad: rows of three, an empty key before 0 and backspace after it.
  const int gap = toInt(AppAdaptive::scale(context, 10, 8));
  const int available = std::max(maximumWidth(), minimumWidth()) - 2 * kPadding;
  // Three keys and two gaps have to fit the card at its minimum width. At 336 with gaps of 10 that
  // is (296 - 20) / 3 = 92, which the modern look caps at 72; at 220 with gaps of 8 it is 164 / 3
  // = 54.
  const int fitting = (std::min(available, minimumWidth() - 2 * kPadding) - 2 * gap) / 3;
  const int side = modern ? std::clamp(fitting, 48, 72) : std::min(toInt(AppAdaptive::scale(context, 64, 52)), fitting);
  const int digitPx = std::max(18, toInt(22 * AppAdaptive::factor(context)));
  // A keypad keeps its digits' order in right-to-left text too.
  auto* keypad = new QWidget(body);
  keypad->setObjectName(QStringLiteral("passcodeKeypad"));
  keypad->setLayoutDirection(Qt::LeftToRight);
  auto* pad = new QGridLayout(keypad);
  pad->setContentsMargins(0, 0, 0, 0);
  pad->setHorizontalSpacing(gap);
  pad->setVerticalSpacing(gap);
  const auto key = [&](const QString& name, const QString& text) {
    auto* button = new QToolButton(keypad);
    button->setObjectName(name);
    button->setProperty("padKey", modern ? QStringLiteral("modern") : QStringLiteral("classic"));
    button->setFixedSize(side, side);
    button->setFocusPolicy(Qt::NoFocus);
    button->setText(text);
    AppUiZoom::setFontPx(button, digitPx, QFont::DemiBold);
    return button;
  };
  for (int digit = 0; digit <= 9; ++digit) {
    QToolButton* button = key(QStringLiteral("passcodeKey%1").arg(digit), QString::number(digit));
    // 1 to 9 fill three rows and 0 sits under 8: digit 6 goes to row 5 / 3 = 1, column 5 % 3 = 2.
    const int row = digit == 0 ? 3 : (digit - 1) / 3;
    const int columnIndex = digit == 0 ? 1 : (digit - 1) % 3;
    pad->addWidget(button, row, columnIndex);
    connect(button, &QToolButton::clicked, this, [this, digit] { enterDigit(digit); });
  }
  QToolButton* empty = key(QStringLiteral("passcodeEmptyKey"), QString());
  empty->setProperty("padKey", QStringLiteral("empty"));
  empty->setCursor(Qt::ArrowCursor);
  pad->addWidget(empty, 3, 0);
  QToolButton* backspace = key(QStringLiteral("passcodeBackspace"), QString());
  backspace->setIcon(lineIconSet(LineIcon::backspace, tokensOf(this).colors.textStrong, 22));
  backspace->setIconSize(QSize(22, 22));
  backspace->setToolTip(QString());
  pad->addWidget(backspace, 3, 2);
  connect(backspace, &QToolButton::clicked, this, &PosPasscodeEntryDialog::deleteDigit);
  content->addWidget(keypad, 0, Qt::AlignHCenter);
  column->addWidget(body);

  connect(hidden_, &QLineEdit::textChanged, this, &PosPasscodeEntryDialog::onHiddenTextChanged);
  connect(dots_, &PosPinDots::tapped, this, [this] {
    PosSoftKeyboard::allowIme(this);
    takeFocus();
  });
  // The filter on the field sees a key before the field does, so a digit is taken once, by
  // handleKey(). The filter on the dialog itself serves when the focus is on the pad rather than
  // the field.
  hidden_->installEventFilter(this);
  installEventFilter(this);
  setFocusPolicy(Qt::StrongFocus);
  // takeFocus() needs the field to be visible, which it is not yet during construction.
  afterFirstFrame(this, [this] { takeFocus(); });
}

QString PosPasscodeEntryDialog::errorText() const { return error_->text(); }

// The entry is text and not a number, so leading zeros survive: 0, 0, 7, 1 gives "0071".
QString PosPasscodeEntryDialog::joined() const {
  QString text;
  for (int digit : digits_) text += QChar(u'0' + digit);
  return text;
}

void PosPasscodeEntryDialog::enterDigit(int digit) {
  if (closed_ || digit < 0 || digit > 9 || digits_.size() >= kDigits) return;
  digits_.append(digit);
  setError(QString());
  syncHiddenField();
  refresh();
  if (digits_.size() == kDigits) submit();
}

void PosPasscodeEntryDialog::deleteDigit() {
  // On an empty pad this returns before the error is cleared, so backspace after a refused entry
  // leaves the message standing.
  if (closed_ || digits_.isEmpty()) return;
  digits_.removeLast();
  setError(QString());
  syncHiddenField();
  refresh();
}

void PosPasscodeEntryDialog::submit() {
  if (closed_ || digits_.size() != kDigits) return;
  if (check_(joined())) {
    closed_ = true;
    close_(true);
    return;
  }
  // The digits go first, because syncHiddenField() and refresh() both read them; cleared, they
  // empty the field and the dots.
  digits_.clear();
  setError(orvo::tr(QStringLiteral("settings.passcode.invalid")));
  syncHiddenField();
  refresh();
  takeFocus();
}

bool PosPasscodeEntryDialog::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == hidden_ || watched == this) && event->type() == QEvent::KeyPress) {
    return handleKey(static_cast<QKeyEvent*>(event));
  }
  return QFrame::eventFilter(watched, event);
}

bool PosPasscodeEntryDialog::handleKey(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      // A held key counts once. Its repeats are still consumed, or the line edit would delete
      // further digits by itself.
      if (!event->isAutoRepeat()) deleteDigit();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!event->isAutoRepeat() && digits_.size() == kDigits) submit();
      return true;
    default:
      break;
  }
  const QString text = event->text();
  // The typed character decides, not the key code. A character other than 0 to 9 goes on to the
  // field, where onHiddenTextChanged() strips it.
  if (text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9') {
    if (!event->isAutoRepeat()) enterDigit(text.at(0).unicode() - u'0');
    return true;
  }
  return false;
}

void PosPasscodeEntryDialog::onHiddenTextChanged(const QString& text) {
  // setText() emits textChanged at once, so without syncing_ each write made here or by
  // syncHiddenField() would come back as new input.
  if (syncing_ || closed_) return;
  QString digitsOnly;
  for (QChar c : text) {
    if (c >= u'0' && c <= u'9') digitsOnly += c;
  }
  if (digitsOnly.size() > kDigits) {
    syncing_ = true;
    hidden_->setText(digitsOnly.left(kDigits));
    hidden_->setCursorPosition(kDigits);
    syncing_ = false;
    return;
  }
  if (digitsOnly != text) {
    syncing_ = true;
    hidden_->setText(digitsOnly);
    hidden_->setCursorPosition(static_cast<int>(digitsOnly.size()));
    syncing_ = false;
  }
  // Nothing new was typed, for instance only a letter that was just stripped; a message on show
  // then stays.
  if (digitsOnly == joined()) return;
  // The whole entry is replaced, so text that arrives in one piece and deletions made by the touch
  // keyboard need no case of their own.
  digits_.clear();
  for (QChar c : digitsOnly) digits_.append(c.unicode() - u'0');
  setError(QString());
  refresh();
  if (digits_.size() == kDigits) submit();
}

void PosPasscodeEntryDialog::syncHiddenField() {
  const QString text = joined();
  if (hidden_->text() == text) return;
  syncing_ = true;
  hidden_->setText(text);
  hidden_->setCursorPosition(static_cast<int>(text.size()));
  syncing_ = false;
}

void PosPasscodeEntryDialog::setError(const QString& text) {
  error_->setText(text);
  error_->setVisible(!text.isEmpty());
}

void PosPasscodeEntryDialog::refresh() { dots_->setFilled(static_cast<int>(digits_.size())); }

void PosPasscodeEntryDialog::takeFocus() {
  if (!closed_ && hidden_->isVisible()) hidden_->setFocus(Qt::OtherFocusReason);
}

// ---- entry points ----------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> collectPosPasscode(const QWidget* context, QString title, QString subtitle,
                                                       bool useModern, std::function<bool(const QString&)> check) {
  // The accepted entry is kept here, not in the dialog, and handed back once the dialog closed.
  auto accepted = std::make_shared<std::optional<QString>>();
  // The shared pointer is held by this check and by the coroutine, so the check can write to it
  // however long the dialog lives. A refused entry is not stored.
  PosPasscodeEntryDialog::Check wrapped = [accepted, check](const QString& code) {
    if (!check(code)) return false;
    *accepted = code;
    return true;
  };
  PosDialogBuilder builder = [context, title, subtitle, wrapped, useModern](PosBlurredDialogShell& shell) -> QWidget* {
    QPointer<PosBlurredDialogShell> guard(&shell);
    return new PosPasscodeEntryDialog(context, title, subtitle, wrapped, useModern, [guard](bool result) {
      if (guard) guard->finish(result);
    });
  };
  auto shown = showPosBlurredDialog<bool>(context, std::move(builder), PosDialogOptions{.barrierDismissible = false});
  const std::optional<bool> closedWith = co_await std::move(shown);
  if (closedWith.value_or(false) && accepted->has_value()) co_return *accepted;
  co_return std::nullopt;
}

QCoro::Task<bool> showPosPasscodeVerifyDialog(const QWidget* context, bool useModern,
                                              std::function<bool(const QString&)> check) {
  auto asking = collectPosPasscode(context, orvo::tr(QStringLiteral("settings.passcode.enter_title")),
                                   orvo::tr(QStringLiteral("settings.passcode.enter_subtitle")), useModern, std::move(check));
  const std::optional<QString> code = co_await std::move(asking);
  co_return code.has_value();
}

QCoro::Task<std::optional<QString>> promptEnablePosPasscodeValue(QPointer<QWidget> context, bool useModern) {
  if (!context) co_return std::nullopt;
  // Any entry passes here, and the pad submits only complete ones, so chosen holds four digits.
  std::function<bool(const QString&)> anyCode = [](const QString&) { return true; };
  auto first = collectPosPasscode(context, orvo::tr(QStringLiteral("settings.passcode.set_title")),
                                  orvo::tr(QStringLiteral("settings.passcode.set_subtitle")), useModern, anyCode);
  const std::optional<QString> chosen = co_await std::move(first);
  // The widget can be destroyed while the pad is awaited, so the QPointer is tested again before
  // it serves as the next dialog's context.
  if (!chosen || !context) co_return std::nullopt;
  const QString code = *chosen;
  // The first entry is compared inside the second pad: a mismatch shows the error there and lets
  // the user try again, and the first entry is not asked for anew.
  std::function<bool(const QString&)> same = [code](const QString& entered) { return entered == code; };
  auto second = collectPosPasscode(context, orvo::tr(QStringLiteral("settings.passcode.confirm_title")),
                                   orvo::tr(QStringLiteral("settings.passcode.confirm_subtitle")), useModern, same);
  const std::optional<QString> confirmed = co_await std::move(second);
  if (!confirmed || !context) co_return std::nullopt;
  co_return code;
}

QCoro::Task<std::optional<QString>> promptChangePosPasscode(QPointer<QWidget> context, bool useModern,
                                                            std::function<bool(const QString&)> currentCheck) {
  if (!context) co_return std::nullopt;
  auto current = collectPosPasscode(context, orvo::tr(QStringLiteral("settings.passcode.old_title")),
                                    orvo::tr(QStringLiteral("settings.passcode.old_subtitle")), useModern,
                                    std::move(currentCheck));
  const std::optional<QString> old = co_await std::move(current);
  // Closing the first pad ends the change here. A wrong current passcode does not get this far,
  // since that pad stays open until an entry is accepted or it is closed.
  if (!old || !context) co_return std::nullopt;
  auto next = promptEnablePosPasscodeValue(context, useModern);
  co_return co_await std::move(next);
}

}  // namespace orvo
