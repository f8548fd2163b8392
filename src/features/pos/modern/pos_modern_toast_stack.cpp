#include "features/pos/modern/pos_modern_toast_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include "features/pos/widgets/pos_tile_button.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/click_through.h"
#include "platform/ui/look.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

std::chrono::milliseconds& toastDuration() {
  static std::chrono::milliseconds value = PosModernToastStack::kDefaultDuration;
  return value;
}

constexpr int kEdge = 16;
constexpr int kGap = 8;
constexpr int kPeek = 10;  // how much of an older card shows above the newer one at rest

// One card: white, corners of 16, the icon in the status colour, the message and a close mark.
class ToastCard : public QWidget {
public:
  ToastCard(const QString& message, LineIcon icon, bool error, QWidget* parent)
      : QWidget(parent), message_(message), error_(error) {
    setObjectName(QStringLiteral("posModernToast"));
    setFixedWidth(PosModernToastStack::kCardWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 8, 12);
    row->setSpacing(10);
    const ColorTokens c = tokensOf(parent).colors;
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(lineIconPixmap(icon, error ? c.error : c.success, 18));
    iconLabel->setFixedSize(18, 18);
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    text_ = new QLabel(message, this);
    text_->setObjectName(QStringLiteral("posModernToastText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setProperty("role", QStringLiteral("strong"));
    row->addWidget(text_, 1);
    close_ = new PosTileButton(this);
    close_->setObjectName(QStringLiteral("posModernToastClose"));
    close_->setIcon(LineIcon::close);
    close_->setIconPx(14);
    close_->setTone(PosTone::flat);
    close_->setFixedSize(24, 24);
    close_->setTooltipText(orvo::tr(QStringLiteral("common.close")));
    row->addWidget(close_, 0, Qt::AlignTop);
    addSoftShadow(this, 22, 8, c.shadow);
  }

  QString message() const { return message_; }
  bool isError() const { return error_; }
  PosTileButton* closeButton() const { return close_; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorTokens c = tokensOf(this).colors;
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
  }

private:
  QString message_;
  bool error_;
  QLabel* text_;
  PosTileButton* close_;
};

}  // namespace

PosModernToastStack::PosModernToastStack(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("posModernToastStack"));
  setAttribute(Qt::WA_TranslucentBackground);
  // A press beside a card's close mark reaches the control under the stack (the Payment button lies
  // there in the cart's corner).
  passPressesThrough(this);
}

PosModernToastStack* PosModernToastStack::of(const QWidget* context) {
  OverlayHost* host = OverlayHost::of(context);
  if (!host) return nullptr;
  for (QWidget* overlay : host->overlays(OverlayHost::Layer::Toast)) {
    if (auto* stack = qobject_cast<PosModernToastStack*>(overlay)) return stack;
  }
  auto* stack = new PosModernToastStack(host);
  host->showOverlay(stack, OverlayHost::Layer::Toast, OverlayHost::Placement::Free);
  connect(host, &OverlayHost::areaResized, stack, &PosModernToastStack::place);
  return stack;
}

void PosModernToastStack::show(const QWidget* context, const QString& message, LineIcon icon, bool error) {
  if (PosModernToastStack* stack = of(context)) stack->add(message, icon, error);
}

void PosModernToastStack::add(const QString& message, LineIcon icon, bool error) {
  auto* card = new ToastCard(message, icon, error, this);
  cards_.append(card);
  while (cards_.size() > kMaxCards) removeCard(cards_.first());
  connect(card->closeButton(), &PosTileButton::tapped, this, [this, card] { removeCard(card); });
  QTimer::singleShot(toastDuration(), card, [this, card] { removeCard(card); });
  card->show();
  QWidget::show();
  raise();
  place();
  // The stack entered its layer empty, so the layer stayed hidden, and a widget under a hidden parent
  // is moved without telling anyone: shown again at its size, the host shows its layer.
  if (!isVisible()) {
    if (OverlayHost* host = OverlayHost::of(this)) host->showOverlay(this, OverlayHost::Layer::Toast, OverlayHost::Placement::Free);
  }
}

void PosModernToastStack::removeCard(QWidget* card) {
  cards_.removeAll(QPointer<QWidget>(card));
  cards_.removeAll(QPointer<QWidget>());
  if (card) {
    card->hide();
    card->deleteLater();
  }
  place();
}

void PosModernToastStack::clear() {
  const QList<QPointer<QWidget>> cards = cards_;
  for (const QPointer<QWidget>& card : cards) removeCard(card);
}

QStringList PosModernToastStack::messages() const {
  QStringList out;
  for (const QPointer<QWidget>& card : cards_) {
    if (card) out << static_cast<ToastCard*>(card.data())->message();
  }
  return out;
}

QList<bool> PosModernToastStack::errors() const {
  QList<bool> out;
  for (const QPointer<QWidget>& card : cards_) {
    if (card) out << static_cast<ToastCard*>(card.data())->isError();
  }
  return out;
}

void PosModernToastStack::setDisplayDuration(std::chrono::milliseconds duration) { toastDuration() = duration; }

void PosModernToastStack::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  expanded_ = true;
  place();
}

void PosModernToastStack::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  expanded_ = false;
  place();
}

void PosModernToastStack::place() {
  QWidget* host = parentWidget();
  if (!host) return;
  QList<QWidget*> cards;
  for (const QPointer<QWidget>& card : cards_) {
    if (!card) continue;
    // As tall as its wrapped message needs at the card's width, every line whole (a child widget's
    // adjustSize() would take the label's guess at a width instead).
    card->ensurePolished();
    card->resize(kCardWidth, card->hasHeightForWidth() ? card->heightForWidth(kCardWidth) : card->sizeHint().height());
    cards << card;
  }
  if (cards.isEmpty()) {
    resize(0, 0);
    return;
  }
  // Open: one below the other, the newest lowest. At rest: each older card 10 pixels above the next,
  // behind it.
  QList<int> tops;
  int height = 0;
  if (expanded_) {
    for (QWidget* card : cards) {
      tops << height;
      height += card->height() + kGap;
    }
    height -= kGap;
  } else {
    for (int i = 0; i < cards.size(); ++i) tops << i * kPeek;
    height = tops.last() + cards.last()->height();
  }
  // Bottom right whatever the writing direction.
  setGeometry(host->width() - kCardWidth - kEdge, host->height() - height - kEdge, kCardWidth, height);
  for (int i = 0; i < cards.size(); ++i) {
    cards[i]->move(0, tops[i]);
    cards[i]->raise();
  }
}

}  // namespace orvo
