/*
 * Shows the cart on the phone as a sheet with a fixed frame, built once in the constructor, around
 * a list of lines that render() builds anew from the cart state. Data runs in a circle: a button
 * changes cartProvider, the watch on it requests another pass through render_, and render() reads
 * the state again, so tiles hold a snapshot and are not updated in place. Leaving for payment goes
 * through the shell, which closes the sheet before the checkout callback runs. The lookup methods
 * at the end find a line's tile and its parts by object name, so those names are part of how the
 * class works.
 */
#include "features/pos/phone/pos_mobile_cart_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/utils/money.h"
#include "features/pos/checkout/pos_invoice_body.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/phone/pos_mobile_rules.h"
#include "features/pos/phone/pos_mobile_sheet.h"
#include "features/pos/phone/pos_mobile_sheet_parts.h"
#include "features/pos/phone/pos_mobile_theme.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/services/gas_station_quantity.h"
#include "features/pos/services/pos_line_amounts.h"
#include "features/pos/tables_ui/pos_custom_fields_dialog.h"
#include "features/pos/widgets/pos_customer_discount_bar.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"

namespace orvo {

namespace {

// The filled look marks plus as the stronger of the two; minus gets the plain tone.
PosTileButton* quantityButton(const QString& name, LineIcon icon, bool filled, QWidget* parent) {
  return mobileIconButton(name, icon, 16, 34, filled ? PosTone::success : PosTone::plain, parent);
}

// One cart line: a tap outside the two buttons edits it.
class CartLineTile : public QWidget {
public:
  CartLineTile(const CartLine& line, QWidget* parent) : QWidget(parent) {
    // lineTile() finds the tile by this prefix and the line id, so both places have to change
    // together.
    setObjectName(QStringLiteral("posMobileCartLine_") + line.id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    auto* first = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* name = mobileSheetLabel(line.product.name, this, QStringLiteral("strong"));
    name->setWordWrap(true);
    names->addWidget(name);
    const QString unit = line.packagingUnitName.value_or(QString()).trimmed();
    if (!unit.isEmpty()) names->addWidget(mobileSheetLabel(unit, this, QStringLiteral("muted")));
    if (line.foodOptions && line.foodOptions->hasAddons()) {
      QLabel* addons = mobileSheetLabel(line.foodOptions->addonSummary(), this, QStringLiteral("accent"));
      addons->setWordWrap(true);
      // Limits the wrapped add-ons to about two text lines: with a line spacing of 17 the limit is
      // 2 * 17 + 2 = 36 pixels, and longer text is cut off.
      addons->setMaximumHeight(addons->fontMetrics().lineSpacing() * 2 + 2);
      names->addWidget(addons);
    }
    const QString note = line.foodOptions ? line.foodOptions->note.value_or(QString()).trimmed() : QString();
    if (!note.isEmpty()) {
      QLabel* noteLabel = mobileSheetLabel(note, this, QStringLiteral("muted"));
      QFont italic = noteLabel->font();
      italic.setItalic(true);
      // The italic font is set before the height limit is worked out, so the metrics below are
      // those of the font that is drawn.
      noteLabel->setFont(italic);
      noteLabel->setWordWrap(true);
      noteLabel->setMaximumHeight(noteLabel->fontMetrics().lineSpacing() * 2 + 2);
      names->addWidget(noteLabel);
    }
    first->addLayout(names, 1);
    // The cents become a double before the division; as integers, 1250 / 100 would lose the half
    // and give 12 instead of 12.5.
    QLabel* total = mobileSheetLabel(posMobileMoney(static_cast<double>(posLineAmountCents(line)) / 100), this, QStringLiteral("strong"));
    total->setObjectName(QStringLiteral("posMobileCartLineTotal"));
    first->addWidget(total, 0, Qt::AlignTop);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    QLabel* unitPrice = mobileSheetLabel(posMobileMoney(static_cast<double>(posLineUnitCents(line)) / 100), this, QStringLiteral("muted"));
    second->addWidget(unitPrice);
    // An edit of either form of the unit price, with or without VAT, is enough to show the pencil.
    if (line.editedUnitPriceExclVat || line.editedUnitPriceInclVat) {
      auto* pencil = new QLabel(this);
      pencil->setObjectName(QStringLiteral("posMobileCartLineEdited"));
      pencil->setPixmap(lineIconPixmap(LineIcon::pencil, tokensOf(this).colors.muted, 14));
      second->addWidget(pencil);
    }
    second->addStretch(1);
    // The names of the buttons and the quantity repeat from tile to tile, so a search for them has
    // to start at one tile, as plusOf() and its neighbours do.
    minus = quantityButton(QStringLiteral("posMobileCartMinus"), LineIcon::minus, false, this);
    quantity = mobileSheetLabel(formatCartQuantity(line.quantity), this, QStringLiteral("strong"));
    quantity->setObjectName(QStringLiteral("posMobileCartQuantity"));
    quantity->setAlignment(Qt::AlignCenter);
    // The minimum width keeps the buttons from shifting when the quantity goes from 9 to 10.
    quantity->setMinimumWidth(40);
    plus = quantityButton(QStringLiteral("posMobileCartPlus"), LineIcon::plus, true, this);
    second->addWidget(minus);
    second->addWidget(quantity);
    second->addWidget(plus);
    column->addLayout(second);
  }

  // Set by render() after the tile is built; while it is empty, a tap does nothing.
  std::function<void()> onTap;
  PosTileButton* minus = nullptr;
  PosTileButton* plus = nullptr;
  QLabel* quantity = nullptr;

protected:
  // Qt sends the release to the widget that took the press even when the pointer has left it, so
  // the rect test drops a press that was dragged off the tile.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
  }
};

}  // namespace

// The container is held by reference and the shell by plain pointer, so both have to outlive the
// sheet. The consumer is a child of the sheet and goes with it.
PosMobileCartSheet::PosMobileCartSheet(ProviderContainer& container, PosBlurredDialogShell& shell, bool busy,
                                       Actions actions)
    : container_(container), shell_(&shell), busy_(busy), actions_(std::move(actions)),
      consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("posMobileCartSheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 0, 12, 12);
  column->setSpacing(8);

  auto* header = new QHBoxLayout;
  PosTileButton* close =
      mobileIconButton(QStringLiteral("posMobileCartClose"), LineIcon::close, 18, 40, PosTone::plain, this);
  header->addWidget(close);
  QLabel* title = mobileSheetLabel(orvo::tr(QStringLiteral("pos.mobile.cart_title")), this, QStringLiteral("title"));
  header->addWidget(title, 1);
  clear_ = new PosTileButton(this);
  clear_->setObjectName(QStringLiteral("posMobileCartClear"));
  clear_->setLabel(orvo::tr(QStringLiteral("pos.mobile.clear_cart")));
  clear_->setTone(PosTone::flat);
  clear_->setCustomColors(Qt::transparent, tokensOf(this).colors.error, Qt::transparent);
  clear_->setTone(PosTone::custom);
  clear_->setFixedHeight(36);
  header->addWidget(clear_);
  column->addLayout(header);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("posMobileCartLines"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new QWidget;
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(0);
  // This stretch stays the last item of the layout. It pushes the lines to the top, and render()
  // relies on it both when clearing and when inserting.
  listLayout_->addStretch(1);
  scroll->setWidget(list_);
  // setWidget() switches on the list's own background filling, so it has to be turned off after
  // that call; the sheet's background then shows behind the lines.
  scroll->viewport()->setAutoFillBackground(false);
  list_->setAutoFillBackground(false);
  column->addWidget(scroll, 1);
  emptyText_ = mobileSheetLabel(orvo::tr(QStringLiteral("pos.cart.no_items")), this, QStringLiteral("muted"));
  emptyText_->setObjectName(QStringLiteral("posMobileCartEmpty"));
  emptyText_->setAlignment(Qt::AlignCenter);
  // Has the same stretch as the scroll area; render() shows one of the two, so the rows below keep
  // their place.
  column->addWidget(emptyText_, 1);

  column->addWidget(dialogRule(Qt::Horizontal, this));
  column->addWidget(new PosCustomFieldsSummary(container_, true, this));
  discountBar_ = new PosCustomerDiscountBar(container_, this);
  column->addWidget(discountBar_);
  auto* totalRow = new QHBoxLayout;
  totalRow->addWidget(
      mobileSheetLabel(orvo::tr(QStringLiteral("pos.mobile.total_label")), this, QStringLiteral("strong")), 1);
  total_ = mobileSheetLabel(QString(), this, QStringLiteral("title"));
  total_->setObjectName(QStringLiteral("posMobileCartTotal"));
  totalRow->addWidget(total_);
  column->addLayout(totalRow);
  proceed_ = new PosTileButton(this);
  proceed_->setObjectName(QStringLiteral("posMobileProceed"));
  proceed_->setTone(PosTone::success);
  proceed_->setBold(true);
  proceed_->setCornerRadius(PosMobileTheme::kBorderRadius);
  proceed_->setFixedHeight(52);
  column->addWidget(proceed_);

  ProviderContainer* c = &container_;
  connect(close, &PosTileButton::tapped, this, [this] { shell_->dismiss(); });
  // The capture comes second so that it meets the cart already emptied; in the other order the tab
  // would be captured with the old lines.
  connect(clear_, &PosTileButton::tapped, this, [c] {
    c->notifier(cartProvider).voidOrder();
    c->notifier(posOrderTabsProvider).captureActiveTab();
  });
  connect(proceed_, &PosTileButton::tapped, this, [this] {
    // Reads the cart again at the tap, since the button's enabled state dates from the last
    // render.
    if (busy_ || container_.read(cartProvider).lines.isEmpty()) return;
    // The callback is copied out first because finish() closes the sheet and its members may not
    // outlast that. The timer uses qApp as its context, as a timer tied to the sheet would be
    // cancelled with it, and the zero delay lets the current event finish before checkout starts.
    const std::function<void()> checkout = actions_.checkout;
    shell_->finish(true);
    if (checkout) QTimer::singleShot(0, qApp, checkout);
  });
  // The new value is ignored because render() reads the providers itself; a generic parameter lets
  // one lambda serve both watches.
  const auto later = [this](const auto&) { render_.request(); };
  consumer_->watch(cartProvider, later);
  consumer_->watch(selectedPosCustomerProvider, later);
  // The first fill comes last in the constructor, as render() uses the list, labels, discount bar
  // and buttons created above.
  render();
}

QCoro::Task<> PosMobileCartSheet::show(const QWidget* context, ProviderContainer& container, bool busy, Actions actions) {
  ProviderContainer* c = &container;
  // The actions are copied into the builder, while the container is passed as a pointer and has to
  // live until the sheet has closed. The sheet's bool result is not used, so closing and
  // proceeding look the same to the caller.
  auto showing = showPosMobileSheet<bool>(context, 0.82, [c, busy, actions](PosBlurredDialogShell& shell) -> QWidget* {
    return new PosMobileCartSheet(*c, shell, busy, actions);
  });
  co_await std::move(showing);
}

void PosMobileCartSheet::render() {
  const CartState cart = container_.read(cartProvider);
  // Stops at the one item that is the stretch. Three lines make three tiles, two rules and the
  // stretch, so five of the six items are removed.
  while (listLayout_->count() > 1) {
    QLayoutItem* item = listLayout_->takeAt(0);
    if (QWidget* w = item->widget()) {
      // The pass may have been set off by a button inside one of these tiles, so the widget is
      // deleted later and not on the spot. Until then it is still a child of the list under its
      // old name, and the mark tells lineTile() to pass over it.
      w->setProperty("_gone", true);
      w->hide();
      w->deleteLater();
    }
    // takeAt() hands the layout item to the caller, and deleting it does not delete the widget it
    // held.
    delete item;
  }
  ProviderContainer* c = &container_;
  for (int i = 0; i < cart.lines.size(); ++i) {
    const CartLine& line = cart.lines.at(i);
    // Inserting at count - 1 lands just before the stretch, which keeps the lines in cart order;
    // the first line gets no rule above it.
    if (i > 0) listLayout_->insertWidget(listLayout_->count() - 1, dialogRule(Qt::Horizontal, list_));
    auto* tile = new CartLineTile(line, list_);
    const QString id = line.id;
    const double quantity = line.quantity;
    // Id and quantity are copied because the local cart ends with this method. The new quantity
    // starts from the one drawn: a tile showing 3 sends 4 for plus and 2 for minus. With the tile
    // as context, the connection ends when the tile does.
    connect(tile->plus, &PosTileButton::tapped, tile, [c, id, quantity] {
      c->notifier(cartProvider).updateLineQuantity(id, quantity + 1);
    });
    connect(tile->minus, &PosTileButton::tapped, tile, [c, id, quantity] {
      c->notifier(cartProvider).updateLineQuantity(id, quantity - 1);
    });
    const std::function<void(const CartLine&)> edit = actions_.editLine;
    // Holds its own copy of the line, so the callback gets the line as it was drawn.
    tile->onTap = [edit, line] {
      if (edit) edit(line);
    };
    listLayout_->insertWidget(listLayout_->count() - 1, tile);
  }
  const bool empty = cart.lines.isEmpty();
  emptyText_->setVisible(empty);
  // The list's parent is the scroll area's viewport and the parent of that is the scroll area,
  // which is what has to be hidden.
  list_->parentWidget()->parentWidget()->setVisible(!empty);
  clear_->setEnabled(!empty);
  clear_->setInert(empty);
  discountBar_->setCustomer(container_.read(selectedPosCustomerProvider));
  total_->setText(posMobileMoney(cartAmountDue(cart.lines, cart.cartDiscountAmount, cart.cartDiscountPercent)));
  proceed_->setLabel(orvo::tr(QStringLiteral("pos.mobile.proceed_to_payment"),
                              {{QStringLiteral("count"), QString::number(posMobileItemCount(cart.lines))}}));
  proceed_->setBusy(busy_);
  // The same two conditions as the guard in the proceed handler; busy_ keeps its value from
  // opening, so a sheet opened busy stays without a way to proceed.
  proceed_->setEnabled(!empty && !busy_);
}

PosTileButton* PosMobileCartSheet::plusOf(const QString& lineId) const {
  QWidget* tile = lineTile(lineId);
  return tile ? tile->findChild<PosTileButton*>(QStringLiteral("posMobileCartPlus")) : nullptr;
}

PosTileButton* PosMobileCartSheet::minusOf(const QString& lineId) const {
  QWidget* tile = lineTile(lineId);
  return tile ? tile->findChild<PosTileButton*>(QStringLiteral("posMobileCartMinus")) : nullptr;
}

// Gives an empty string when the line has no tile, just as plusOf() and minusOf() give null.
QString PosMobileCartSheet::quantityTextOf(const QString& lineId) const {
  QWidget* tile = lineTile(lineId);
  QLabel* label = tile ? tile->findChild<QLabel*>(QStringLiteral("posMobileCartQuantity")) : nullptr;
  return label ? label->text() : QString();
}

// After a render, the old and the new tile of a line can exist side by side under one name until
// the deferred deletion runs; the mark picks out the current one. Tiles are direct children of the
// list, so the search need not go deeper.
QWidget* PosMobileCartSheet::lineTile(const QString& lineId) const {
  for (QWidget* tile : list_->findChildren<QWidget*>(QStringLiteral("posMobileCartLine_") + lineId, Qt::FindDirectChildrenOnly)) {
    if (!tile->property("_gone").toBool()) return tile;
  }
  return nullptr;
}

}  // namespace orvo
