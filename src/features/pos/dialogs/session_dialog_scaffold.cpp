/*
 * Builds the bars above and below a classic dialog's content and maps confirm colours to button
 * tones. The footer keeps its two actions and a busy flag, and refresh derives the look of both
 * buttons from them, so a setter changes the state first and then calls refresh. Clicks read the
 * stored actions at that moment, while the header's close action is fixed when the bar is built.
 */
#include "features/pos/dialogs/session_dialog_scaffold.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "features/pos/dialogs/pos_dialog_parts.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look_icon.h"

namespace orvo {

// Colours match exactly, alpha included: qRgb gives full opacity, so a translucent green falls
// through to primary.
PosDialogTone dialogToneForColor(const QColor& color) {
  const QRgb rgb = color.rgba();
  if (rgb == qRgb(0x5C, 0xB8, 0x5C) || rgb == qRgb(0x16, 0xA3, 0x4A)) return PosDialogTone::success;
  if (isDestructiveConfirmColor(color)) return PosDialogTone::danger;
  return PosDialogTone::primary;
}

bool isDestructiveConfirmColor(const QColor& color) {
  const QRgb rgb = color.rgba();
  return rgb == qRgb(0xD9, 0x53, 0x4F) || rgb == qRgb(0xDC, 0x26, 0x26);
}

namespace {

// The returned word becomes the button's "variant" property. Primary breaks out to the last
// return, which also answers for a value outside the enum.
const char* variantOf(PosDialogTone tone) {
  switch (tone) {
    case PosDialogTone::success:
      return "success";
    case PosDialogTone::danger:
      return "danger";
    case PosDialogTone::primary:
      break;
  }
  return "primary";
}

}  // namespace

PosDialogFooter::PosDialogFooter(PosDialogTone tone, const QString& primaryLabel, bool busy,
                                 std::function<void()> onPrimary, std::function<void()> onCancel, QWidget* parent)
    : QFrame(parent), busy_(busy), onPrimary_(std::move(onPrimary)), onCancel_(std::move(onCancel)) {
  setObjectName(QStringLiteral("dialogFooter"));
  setProperty("dialogBand", QStringLiteral("footer"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(8);
  row->addStretch(1);

  cancel_ = new QPushButton(orvo::tr(QStringLiteral("common.cancel")), this);
  cancel_->setObjectName(QStringLiteral("dialogCancel"));
  // The busy flag is checked here as well as in refresh, so a click signalled while busy runs
  // nothing.
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (onCancel_ && !busy_) onCancel_();
  });
  row->addWidget(cancel_);

  primary_ = new IconPushButton(LineIcon::check, &ColorTokens::onStatus, 16, primaryLabel, this);
  primary_->setObjectName(QStringLiteral("dialogPrimary"));
  primary_->setProperty("variant", QString::fromLatin1(variantOf(tone)));
  primary_->setDisabledRole(&ColorTokens::muted);
  // The handler looks up onPrimary_ on each click, so setPrimaryAction can swap the action without
  // a new connection.
  connect(primary_, &QPushButton::clicked, this, [this] {
    if (onPrimary_ && !busy_) onPrimary_();
  });
  row->addWidget(primary_);

  // A child of the button, so it moves with it and placeSpinner works in the button's own
  // coordinates.
  spinner_ = new BusySpinner(14, tokensOf(this).colors.onStatus, 2.0, primary_);
  spinner_->hide();
  // The button gets its final size from the layout later, so the spinner is placed again on each
  // resize. Install the filter only once spinner_ exists, as placeSpinner uses it.
  primary_->installEventFilter(this);
  // Applies the initial busy flag and disables a button whose action is empty.
  refresh();
}

QPushButton* PosDialogFooter::primaryButton() const { return primary_; }

void PosDialogFooter::setBusy(bool busy) {
  busy_ = busy;
  refresh();
}

void PosDialogFooter::setPrimaryAction(std::function<void()> onPrimary) {
  onPrimary_ = std::move(onPrimary);
  refresh();
}

// Brings both buttons in line with busy_ and the stored actions. A button without an action stays
// disabled even when the footer is not busy.
void PosDialogFooter::refresh() {
  cancel_->setEnabled(!busy_ && static_cast<bool>(onCancel_));
  primary_->setEnabled(!busy_ && static_cast<bool>(onPrimary_));
  primary_->setProperty("busy", busy_ ? QStringLiteral("true") : QStringLiteral("false"));
  // A style sheet rule that selects on a property is not evaluated again when the property
  // changes; unpolishing and polishing makes the new "busy" value count.
  primary_->style()->unpolish(primary_);
  primary_->style()->polish(primary_);
  if (busy_) {
    // The spinner takes the check icon's place at the start of the button.
    primary_->setIconShown(false);
    // Placed before it is shown, so it does not appear at an old position.
    placeSpinner();
    spinner_->show();
    spinner_->raise();
  } else {
    spinner_->hide();
    primary_->setIconShown(true);
  }
}

void PosDialogFooter::placeSpinner() {
  // One 14 is the spinner's size, the other its margin from the starting edge. In a button 120
  // wide and 40 high, x is 14 left to right and 92 right to left, and y is 13.
  const int x = primary_->isRightToLeft() ? primary_->width() - 14 - 14 : 14;
  spinner_->move(x, (primary_->height() - 14) / 2);
}

// Returning false lets the button handle its own resize too.
bool PosDialogFooter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == primary_ && event->type() == QEvent::Resize) placeSpinner();
  return false;
}

QFrame* SessionDialogScaffold::header(LineIcon icon, std::function<void()> onClose, const QString& title,
                                      QWidget* parent) {
  auto* bar = new QFrame(parent);
  bar->setObjectName(QStringLiteral("dialogHeader"));
  bar->setProperty("dialogBand", QStringLiteral("header"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(16, 10, 8, 10);
  row->setSpacing(10);
  auto* mark = new LookIcon(icon, &ColorTokens::muted, 20, bar);
  row->addWidget(mark);
  QLabel* heading = dialogLabel(title, 16, QFont::DemiBold, "title", bar);
  heading->setObjectName(QStringLiteral("dialogTitle"));
  heading->setWordWrap(true);
  row->addWidget(heading, 1);
  IconPushButton* close = dialogCloseButton(QStringLiteral("dialogClose"), 18, 32, bar);
  close->setEnabled(static_cast<bool>(onClose));
  // The bar is the connection's context, so the connection ends with it; the lambda holds its own
  // copy of the action.
  if (onClose) QObject::connect(close, &QPushButton::clicked, bar, [onClose] { onClose(); });
  row->addWidget(close);
  return bar;
}

// The footer belongs to `parent`; without one the caller must delete it or place it in a layout
// that adopts it.
PosDialogFooter* SessionDialogScaffold::footer(PosDialogTone tone, const QString& primaryLabel, bool busy,
                                               std::function<void()> onPrimary, std::function<void()> onCancel,
                                               QWidget* parent) {
  return new PosDialogFooter(tone, primaryLabel, busy, std::move(onPrimary), std::move(onCancel), parent);
}

}  // namespace orvo
