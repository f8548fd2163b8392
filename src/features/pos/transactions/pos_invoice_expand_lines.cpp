/*
 * Shows an invoice's lines as cards with quantities, unit, price and, where returns are allowed, a
 * return button; a pulsing skeleton stands in while they load. invoiceLinesShown() prepares the
 * lines from the raw invoice, adding prices with VAT where they are lacking. The constructor reads
 * the lines, the loading state and the busy ids once, and the cards do not follow later changes to
 * them. A click on a return button goes to the onReturn callback with the card's line.
 */
#include "features/pos/transactions/pos_invoice_expand_lines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

#include "core/layout/app_ui_zoom.h"
#include "core/services/invoices_api.h"
#include "core/utils/money.h"
#include "core/utils/vat_pricing.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/transactions/pos_transactions_types.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/capsule_label.h"
#include "platform/ui/look.h"
#include "platform/ui/reading_direction.h"

namespace orvo {

PosInvoiceReturnBadge::PosInvoiceReturnBadge(InvoiceReturnState state, bool compact, QWidget* parent)
    : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("returnBadge"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // Without a return the badge gets no pill and a size of 0 by 0, so it takes up no room of its
  // own.
  if (state == InvoiceReturnState::none) {
    setFixedSize(0, 0);
    return;
  }
  const bool full = state == InvoiceReturnState::full;
  auto* pill = new CapsuleLabel(orvo::tr(full ? QStringLiteral("pos.transactions.returned_full")
                                        : QStringLiteral("pos.transactions.returned_partial")),
                                full ? &ColorTokens::errorSubtle : &ColorTokens::warningSubtle,
                                full ? &ColorTokens::onErrorSubtle : &ColorTokens::onWarningSubtle, this);
  pill->setObjectName(full ? QStringLiteral("returnBadgeFull") : QStringLiteral("returnBadgePartial"));
  QFont font = pill->font();
  font.setPixelSize(compact ? 10 : 11);
  font.setWeight(QFont::Bold);
  pill->setFont(font);
  row->addWidget(pill);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

PosInvoiceLinesSkeleton::PosInvoiceLinesSkeleton(QWidget* parent)
    : QWidget(parent), animation_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("linesSkeleton"));
  // One round lasts 1800 ms: the pulse climbs from 0 to 1 in the first 900 and falls back to 0 in
  // the rest, so rounds join without a jump. A loop count of -1 repeats until stopped; the
  // animation is a child of the widget and goes with it.
  animation_->setStartValue(0.0);
  animation_->setKeyValueAt(0.5, 1.0);
  animation_->setEndValue(0.0);
  animation_->setDuration(1800);
  animation_->setLoopCount(-1);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    pulse_ = value.toReal();
    update();
  });
  animation_->start();
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

qreal PosInvoiceLinesSkeleton::cardOpacity(int index, qreal pulse) {
  const qreal value = 0.35 + 0.35 * pulse - std::min(0.06 * index, 0.2);
  return std::clamp(value, 0.2, 0.7);
}

// Three cards of 46 with two gaps of 6 make 150. paintEvent() draws with the same numbers, one
// card every 52, so a change here must be made there too.
QSize PosInvoiceLinesSkeleton::sizeHint() const { return {240, 3 * 46 + 2 * 6}; }

void PosInvoiceLinesSkeleton::paintEvent(QPaintEvent*) {
  const ColorTokens colours = tokensOf(this).colors;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  for (int i = 0; i < 3; ++i) {
    const QRectF card(0, i * 52, width(), 46);
    const qreal opacity = cardOpacity(i, pulse_);
    // The pass before left the painter dimmed, so full opacity is set again for the card's
    // background.
    painter.setOpacity(1.0);
    painter.setBrush(colours.background);
    painter.drawRoundedRect(card, 6, 6);
    painter.setBrush(colours.borderStrong);
    painter.setOpacity(opacity);
    const qreal priceWidth = 60;
    // In a width of 240 the bar is 144 wide. Left to right it runs from 12 to 156 and the price
    // from 168 to 228; right to left the price runs from 12 to 72 and the bar from 84 to 228.
    // Below a width of 96 the bar would turn negative, so it stops at 0.
    const QRectF bar(rtl ? card.left() + priceWidth + 24 : card.left() + 12, card.top() + 10,
                     std::max(0.0, card.width() - priceWidth - 36), 10);
    painter.drawRoundedRect(bar, 4, 4);
    const QRectF price(rtl ? card.left() + 12 : card.right() - 12 - priceWidth, card.top() + 10, priceWidth, 10);
    painter.drawRoundedRect(price, 4, 4);
    // The lower bar has 70% of the upper bar's strength, so the first card at pulse 1 gets 0.49.
    // It is 55% as long and starts at the reading side, which is the bar's right edge in a
    // right-to-left layout.
    painter.setOpacity(std::clamp((0.35 + 0.35 * pulse_ - std::min(0.06 * i, 0.2)) * 0.7, 0.0, 1.0));
    const QRectF second(rtl ? bar.right() - bar.width() * 0.55 : bar.left(), card.top() + 26, bar.width() * 0.55, 8);
    painter.drawRoundedRect(second, 4, 4);
  }
}

PosInvoiceExpandLines::PosInvoiceExpandLines(QList<InvoiceReturnLine> lines, bool loading, QSet<qint64> busyLineIds,
                                             ReturnAction onReturn, bool returnsAllowed, bool modern, QWidget* parent)
    : QWidget(parent), onReturn_(std::move(onReturn)), returnsAllowed_(returnsAllowed), modern_(modern) {
  setObjectName(QStringLiteral("invoiceLines"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(modern ? 12 : 36, 4, modern ? 12 : 12, 8);
  column->setSpacing(6);
  // Loading is tested before the empty list, so an invoice whose lines are still on their way does
  // not read as one without items.
  if (loading) {
    column->addWidget(new PosInvoiceLinesSkeleton(this));
    return;
  }
  if (lines.isEmpty()) {
    QLabel* none = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.no_line_items")), 12, QFont::Normal, "muted", this);
    none->setObjectName(QStringLiteral("noLineItems"));
    column->addWidget(none);
    return;
  }
  for (const InvoiceReturnLine& line : lines) column->addWidget(lineCard(line, busyLineIds.contains(line.lineId)));
}

// Builds one card: name, return details, quantities and unit in the wide column, price and button
// in the narrow one. Fully returned is tested before partly returned throughout, and it also
// strikes out the name and the price.
QWidget* PosInvoiceExpandLines::lineCard(const InvoiceReturnLine& line, bool busy) {
  const bool full = isFullyReturned(line);
  const bool partial = isPartlyReturned(line);
  auto* card = new QFrame(this);
  card->setObjectName(QStringLiteral("invoiceLine"));
  card->setProperty("lineId", line.lineId);
  card->setProperty("lineCard", full ? QStringLiteral("full") : partial ? QStringLiteral("partial") : QStringLiteral("plain"));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(10, 8, 10, 8);
  row->setSpacing(10);

  auto* left = new QVBoxLayout;
  left->setSpacing(2);
  auto* title = new QHBoxLayout;
  title->setSpacing(6);
  QLabel* name = dialogLabel(line.displayName(), 13, QFont::Bold, full ? "errorStrong" : "strong", card);
  name->setObjectName(QStringLiteral("lineName"));
  name->setWordWrap(true);
  alignToReadingStart(name);
  // Room for two lines of text plus 2 pixels: a line spacing of 16 gives 34. A longer name is cut
  // off there, so it cannot stretch the card.
  name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
  if (full) {
    QFont struck = name->font();
    struck.setStrikeOut(true);
    name->setFont(struck);
  }
  title->addWidget(name, 1);
  if (isReturned(line)) {
    title->addWidget(new PosInvoiceReturnBadge(full ? InvoiceReturnState::full : InvoiceReturnState::partial, true, card),
                     0, Qt::AlignTop);
  }
  left->addLayout(title);
  if (isReturned(line)) {
    QVariantMap args;
    args.insert(QStringLiteral("name"), line.name);
    args.insert(QStringLiteral("qty"), formatInvoiceLineQty(line.returnedQuantity));
    QLabel* detail = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.line_returned_detail"), args), 11, QFont::Bold,
                                 "error", card);
    detail->setObjectName(QStringLiteral("lineReturnedDetail"));
    left->addWidget(detail);
  }
  QVariantMap meta;
  meta.insert(QStringLiteral("qty"), formatInvoiceLineQty(line.quantity));
  meta.insert(QStringLiteral("returned"), formatInvoiceLineQty(line.returnedQuantity));
  meta.insert(QStringLiteral("returnable"), formatInvoiceLineQty(line.returnableQuantity));
  QLabel* quantities = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.line_qty_meta"), meta), 11,
                                   isReturned(line) ? QFont::DemiBold : QFont::Normal,
                                   isReturned(line) ? "warningStrong" : "muted", card);
  quantities->setObjectName(QStringLiteral("lineQuantities"));
  left->addWidget(quantities);
  // A unit made of blanks counts as none and gets no label.
  const QString unit = line.unit.value_or(QString()).trimmed();
  if (!unit.isEmpty()) {
    QVariantMap args;
    args.insert(QStringLiteral("unit"), unit);
    QString text;
    // The base quantity is named only when it is given and above 0; otherwise the text has the
    // unit alone.
    if (line.baseQuantity && *line.baseQuantity > 0) {
      args.insert(QStringLiteral("base"), formatInvoiceLineQty(*line.baseQuantity));
      text = orvo::tr(QStringLiteral("pos.packaging.invoice_unit_base"), args);
    } else {
      text = orvo::tr(QStringLiteral("pos.packaging.invoice_unit"), args);
    }
    QLabel* unitLabel = dialogLabel(text, 11, QFont::Normal, "muted", card);
    unitLabel->setObjectName(QStringLiteral("lineUnit"));
    left->addWidget(unitLabel);
  }
  row->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  right->setSpacing(4);
  QLabel* price = dialogLabel(formatSar(line.unitPrice), 13, QFont::DemiBold, full ? "errorStrong" : "strong", card);
  price->setObjectName(QStringLiteral("linePrice"));
  price->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
  if (full) {
    QFont struck = price->font();
    struck.setStrikeOut(true);
    price->setFont(struck);
  }
  right->addWidget(price, 0, Qt::AlignTrailing);
  // Without permission for returns the button is not made at all. With it, even a fully returned
  // line has one, carrying the returned text instead of the action, and canReturn() decides
  // whether it can be pressed.
  if (returnsAllowed_) {
    auto* button = new QPushButton(orvo::tr(full ? QStringLiteral("pos.transactions.returned_full")
                                           : QStringLiteral("pos.transactions.return_line_action")),
                                   card);
    button->setObjectName(QStringLiteral("returnLineButton"));
    button->setProperty("variant", QStringLiteral("textDanger"));
    AppUiZoom::setFontPx(button, 12, QFont::DemiBold);
    button->setEnabled(canReturn(line, returnsAllowed_, busy));
    if (busy) {
      // The label is measured before the spinner takes its place: one 80 pixels wide sets a
      // minimum of 96, so the emptied button does not shrink.
      const QString label = button->text();
      button->setText(QString());
      button->setMinimumWidth(button->fontMetrics().horizontalAdvance(label) + 16);
      BusySpinner::centredIn(button, 14, tokensOf(card).colors.error);
    }
    // The line is captured by value, because the list it comes from is a constructor parameter and
    // is gone by the time of a click. The callback may be empty, and a click then does nothing.
    connect(button, &QPushButton::clicked, this, [this, line] {
      if (onReturn_) onReturn_(line);
    });
    right->addWidget(button, 0, Qt::AlignTrailing);
  }
  right->addStretch(1);
  row->addLayout(right);
  return card;
}

// Adds a price including VAT to each line that has a price but no such amount, then parses the
// lines. The changes are made to copies, so the raw invoice stays as it came.
QList<InvoiceReturnLine> invoiceLinesShown(const Json& rawInvoice) {
  const auto amountAt = [](const Json& line, const char* key) {
    // A missing key and a null both read as 0, which the tests below take as not given. contains()
    // has to come first, since [] on a constant object needs the key to exist.
    return line.contains(key) && !line[key].is_null() ? parseMoney(line[key]) : 0.0;
  };
  Json items = Json::array();
  for (Json line : InvoicesApi::extractLineItems(rawInvoice)) {
    const bool inclVat = amountAt(line, "price_incl_vat") > 0 || amountAt(line, "unit_price_incl_vat") > 0 ||
                         amountAt(line, "display_price_incl_vat") > 0;
    // price is preferred when above 0: a price of 0 with a unit_price of 20 gives 20.
    const double price = amountAt(line, "price") > 0 ? amountAt(line, "price") : amountAt(line, "unit_price");
    if (!inclVat && price > 0) {
      double rate = vatRateFromRecord(line);
      // The line's "vat" value is tried only when the record itself yields no rate. Rates are
      // percentages, so a price of 100 at 15 becomes 115; with no rate at all the price is taken
      // over unchanged.
      if (rate <= 0 && line.contains("vat")) rate = tryVatRateFromValues({&line["vat"]}).value_or(0);
      line["price_incl_vat"] = rate > 0 ? price * (1 + rate / 100) : price;
    }
    items.push_back(std::move(line));
  }
  return parseInvoiceReturnLines(Json{{"items", std::move(items)}});
}

}  // namespace orvo
