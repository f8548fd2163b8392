/*
 * Asks how a sale is to be settled and answers with one action: a payment method, keeping the sale
 * open, or splitting it. buildDialog stacks the total, the method tiles in pairs and the two fixed
 * tiles on a card, and every tile's tap goes through one shared function that finishes the dialog.
 * Closing finishes it with an empty answer. The tiles paint themselves, working out their colours
 * at each paint from their enabled flag, the method's own colours and the tokens of the look.
 */
#include "features/pos/dialogs/pos_payment_methods_dialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <any>

#include "core/layout/app_ui_zoom.h"
#include "core/utils/money.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_icon.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

QColor withAlpha(QColor color, qreal opacity) {
  color.setAlphaF(color.alphaF() * opacity);
  return color;
}

}  // namespace

// The enabled flag is the tile's own and is not passed to QWidget::setEnabled, so Qt goes on
// delivering mouse and key events to a disabled tile. The handlers below must therefore test the
// flag themselves.
PosPaymentTile::PosPaymentTile(LineIcon icon, QString label, std::optional<QColor> textColor,
                               std::optional<QColor> background, bool enabled, QWidget* parent)
    : QWidget(parent), icon_(icon), label_(std::move(label)), text_(textColor), background_(background),
      enabled_(enabled) {
  setFixedHeight(56);
  setMinimumWidth(80);
  setCursor(enabled_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(enabled_ ? Qt::StrongFocus : Qt::NoFocus);
  // The label is painted, not held by a child widget, so assistive tools learn it from here.
  setAccessibleName(label_);
  AppUiZoom::setFontPx(this, 13, QFont::DemiBold);
}

QColor PosPaymentTile::foreground() const {
  // The method's colours count only as a pair. One alone, set against a colour of the look, could
  // leave the label unreadable, so fill() and outline() make the same test and the three stay in
  // agreement.
  if (text_ && background_) return enabled_ ? *text_ : withAlpha(*text_, 0.45);
  const ColorTokens colors = tokensOf(this).colors;
  return enabled_ ? colors.onSurface : colors.muted;
}

QColor PosPaymentTile::fill() const {
  if (text_ && background_) return enabled_ ? *background_ : withAlpha(*background_, 0.55);
  const ColorTokens colors = tokensOf(this).colors;
  return enabled_ ? colors.surface : withAlpha(colors.neutralTile, 0.5);
}

QColor PosPaymentTile::outline() const {
  if (text_ && background_) return withAlpha(*text_, 0.35);
  return tokensOf(this).colors.border;
}

// ┌──────────────────────────┐
// │      [icon]  Label…      │   icon 18, 8 apart, the pair centred; the label cut to the room left
// └──────────────────────────┘
void PosPaymentTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inwards, a pen one pixel wide covers whole pixels; on the bare edge the line
  // would blur over two and lose its outer half.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(outline(), 1));
  painter.setBrush(fill());
  painter.drawRoundedRect(box, 10, 10);
  // The focus ring lies one pixel further in, with radius 9 against 10, so that it follows the
  // corners without covering the outline.
  if (hasFocus()) {
    painter.setPen(QPen(tokensOf(this).colors.primary, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 9, 9);
  }

  constexpr int kIcon = 18;
  constexpr int kGap = 8;
  const QFontMetrics metrics(font());
  // Leaves at least 12 pixels free on each side of the pair: a tile 160 wide has 110 for its
  // label. The floor at 0 guards a tile narrower than the icon and its margins.
  const int room = std::max(0, width() - 24 - kIcon - kGap);
  const QString shown = metrics.elidedText(label_, Qt::ElideRight, room);
  const int textWidth = metrics.horizontalAdvance(shown);
  const int whole = kIcon + kGap + textWidth;
  // In a tile 160 wide with 60 of text the pair takes 86 and starts at 37: icon at 37, text at 63.
  // Right to left it is mirrored: text at 37, icon at 105, still 8 apart.
  const int start = (width() - whole) / 2;
  const bool rtl = isRightToLeft();
  const int iconX = rtl ? width() - start - kIcon : start;
  const int textX = rtl ? start : start + kIcon + kGap;
  painter.drawPixmap(iconX, (height() - kIcon) / 2, lineIconPixmap(icon_, foreground(), kIcon, devicePixelRatioF()));
  painter.setPen(foreground());
  // The rectangle is exactly as wide as the cut text, so the side it is aligned to moves nothing.
  painter.drawText(QRect(textX, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

void PosPaymentTile::mouseReleaseEvent(QMouseEvent* event) {
  // A tap counts on release, and only with the pointer still over the tile: dragging off before
  // letting go calls it off.
  if (enabled_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped();
}

void PosPaymentTile::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (enabled_ && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    Q_EMIT tapped();
    return;
  }
  // Other keys, and every key on a disabled tile, go to the base class, which leaves them for the
  // parent widgets to handle.
  QWidget::keyPressEvent(event);
}

namespace {

// Adding the tiles to the layout also moves them from their first parent to the row, which then
// owns them.
QWidget* tileRow(QWidget* first, QWidget* second, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  // Every tile takes half the row whatever its label: a lone last tile sits beside an empty filler.
  QWidget* other = second ? second : new QWidget(row);
  for (QWidget* cell : {first, other}) {
    // Ignored drops the tiles' size hints from the reckoning, so the equal stretch alone splits
    // the row; with another policy a long label would widen its tile.
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(cell, 1);
  }
  if (!second) other->setObjectName(QStringLiteral("paymentTileFiller"));
  return row;
}

QWidget* buildDialog(PosBlurredDialogShell& dialog, QSize area, bool canSplit, const std::vector<PosPaymentMethod>& methods,
                     double total) {
  QPointer<PosBlurredDialogShell> shell(&dialog);
  // The chosen action is built in place as the dialog's answer (a PosPaymentModalAction in the std::any).
  const auto answer = [shell](auto action) {
    // An std::any can be read back only as the exact type it holds. Passing the bare action would
    // store, say, a PosOpenSaleAction, which is not the PosPaymentModalAction the dialog is asked
    // for.
    if (shell) shell->finish(std::any(std::in_place_type<PosPaymentModalAction>, std::move(action)));
  };
  QFrame* card = dialogCard(QStringLiteral("paymentMethodsDialog"), Look::Modern, true);
  card->setFixedWidth(std::min(400, std::max(280, area.width() - 32)));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(card);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(20, 14, 12, 14);
  headerRow->setSpacing(10);
  headerRow->addWidget(new LookIcon(LineIcon::wallet, &ColorTokens::primary, 20, header));
  QLabel* title = dialogLabel(orvo::tr(QStringLiteral("pos.cart.payment_methods")), 17, QFont::DemiBold, "title", header);
  title->setObjectName(QStringLiteral("dialogTitle"));
  headerRow->addWidget(title, 1);
  IconPushButton* close = dialogCloseButton(QStringLiteral("dialogClose"), 18, 32, header);
  QObject::connect(close, &QPushButton::clicked, card, [shell] {
    if (shell) shell->finish({});
  });
  headerRow->addWidget(close);
  column->addWidget(header);
  column->addWidget(dialogRule(Qt::Horizontal, card));

  auto* totalPanel = new QWidget(card);
  auto* totalRow = new QHBoxLayout(totalPanel);
  totalRow->setContentsMargins(20, 14, 20, 14);
  totalRow->addWidget(dialogLabel(orvo::tr(QStringLiteral("pos.cart.total")), 14, QFont::Medium, "muted", totalPanel));
  totalRow->addStretch(1);
  QLabel* amount = dialogLabel(formatMoney(total), 22, QFont::Bold, "accent", totalPanel);
  amount->setObjectName(QStringLiteral("paymentTotal"));
  totalRow->addWidget(amount);
  column->addWidget(totalPanel);
  column->addWidget(dialogRule(Qt::Horizontal, card));

  auto* methodsPanel = new QWidget(card);
  auto* methodsColumn = new QVBoxLayout(methodsPanel);
  methodsColumn->setContentsMargins(20, 14, 20, 14);
  methodsColumn->setSpacing(8);
  methodsColumn->addWidget(dialogLabel(orvo::tr(QStringLiteral("pos.cart.payment")), 13, QFont::DemiBold, "muted", methodsPanel));
  std::vector<PosPaymentTile*> tiles;
  for (const PosPaymentMethod& method : methods) {
    // A colour that does not parse comes back empty, and the tile then falls back to the look's
    // colours.
    const std::optional<QColor> text = parseHexColor(method.textColor);
    const std::optional<QColor> background = parseHexColor(method.backgroundColor);
    auto* tile = new PosPaymentTile(paymentMethodLineIcon(method), method.label, text, background, true, methodsPanel);
    tile->setObjectName(QStringLiteral("paymentMethodTile"));
    tile->setProperty("methodKey", method.methodKey);
    // A copy for the handler, which outlives this loop.
    const QString key = method.methodKey;
    QObject::connect(tile, &PosPaymentTile::tapped, card, [answer, key] { answer(PosPayWithMethodAction{key}); });
    tiles.push_back(tile);
  }
  // Three methods give a row of two and a row of one with a filler; no methods give no rows, and
  // the heading stands alone.
  for (size_t i = 0; i < tiles.size(); i += 2) {
    methodsColumn->addWidget(tileRow(tiles[i], i + 1 < tiles.size() ? tiles[i + 1] : nullptr, methodsPanel));
  }
  column->addWidget(methodsPanel);
  column->addWidget(dialogRule(Qt::Horizontal, card));

  auto* fixedPanel = new QWidget(card);
  auto* fixedColumn = new QVBoxLayout(fixedPanel);
  fixedColumn->setContentsMargins(20, 14, 20, 18);
  auto* open = new PosPaymentTile(LineIcon::longReceipt, orvo::tr(QStringLiteral("pos.cart.open")), std::nullopt, std::nullopt,
                                  true, fixedPanel);
  open->setObjectName(QStringLiteral("paymentOpenTile"));
  QObject::connect(open, &PosPaymentTile::tapped, card, [answer] { answer(PosOpenSaleAction{}); });
  // Without a possible split the tile keeps its place but is drawn muted and gives no tap.
  auto* split = new PosPaymentTile(LineIcon::walletCards, orvo::tr(QStringLiteral("pos.cart.split")), std::nullopt,
                                   std::nullopt, canSplit, fixedPanel);
  split->setObjectName(QStringLiteral("paymentSplitTile"));
  QObject::connect(split, &PosPaymentTile::tapped, card, [answer] { answer(PosSplitSaleAction{}); });
  fixedColumn->addWidget(tileRow(open, split, fixedPanel));
  column->addWidget(fixedPanel);
  return card;
}

}  // namespace

QCoro::Task<std::optional<PosPaymentModalAction>> showPosModernPaymentMethodsDialog(const QWidget* context,
                                                                                   bool canSplit,
                                                                                   std::vector<PosPaymentMethod> methods,
                                                                                   double total) {
  const QSize area = dialogArea(context);
  // The builder takes over the methods, so the reference buildDialog receives is to the builder's
  // own list, not to this coroutine's parameter.
  PosDialogBuilder builder = [canSplit, methods = std::move(methods), total, area](PosBlurredDialogShell& dialog) {
    return buildDialog(dialog, area, canSplit, methods, total);
  };
  auto shown = showPosBlurredDialog<PosPaymentModalAction>(context, std::move(builder));
  co_return co_await std::move(shown);
}

}  // namespace orvo
