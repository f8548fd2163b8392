/*
 * Lists invoices in a grid in which an invoice can be expanded into a second row holding its
 * lines. InvoicesTable owns the invoices and the sets of expanded, loading and returning ids;
 * rebuildSource turns them into an InvoiceRowsSource, and placeLines then puts a widget on each
 * lines row. InvoiceCellDelegate paints the IRN and action cells and finds clicks by the same
 * rectangles, which it asks of the table. Actions leave through the callbacks given to the
 * constructor, while fetching lines and returning a line run as coroutines that may outlive the
 * table and therefore hold it by QPointer.
 */
#include "features/management/widgets/invoices/invoices_table.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>

#include <algorithm>

#include "core/localization/labels.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/json_readers.h"
#include "core/utils/money.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/widgets/shared/management_list_body.h"
#include "features/management/widgets/shared/management_painted_cells.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_parts.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/orders/pos_invoice_actions.h"
#include "features/pos/services/pos_view_context.h"
#include "features/pos/transactions/pos_invoice_expand_lines.h"
#include "features/pos/transactions/pos_transactions_types.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"

namespace orvo {
namespace {

// The key of the lines row that follows an expanded invoice; no invoice id starts with a control character.
const QString kLinesKeyPrefix = QStringLiteral("\x1Flines:");
const QString kMissing = QStringLiteral("—");

const QColor kGrey = QColor(0x77, 0x77, 0x77);
const QColor kIconBorder = QColor(0xDC, 0xDC, 0xDC);
const QColor kWhatsappGreen = QColor(0x25, 0xD3, 0x66);
const QColor kCancelRed = QColor(0xD3, 0x2F, 0x2F);
const QColor kPayGreen = QColor(0x5C, 0xB8, 0x5C);

// The ids are compared as plain text in invoiceCellValue, invoiceSortValue and the delegate. An id
// that those do not know would show "—" in each invoice row.
const ManagementColumnDef kInvoiceColumns[] = {
    {"irn", 140, false, true},   {"ref", 100, false, true},    {"date", 150, false, true},
    {"amount", 90, true, true},  {"status", 90, true, true},   {"actions", 156, true, false},
};

// Text of nothing but spaces comes out empty too, so it is shown as missing.
QString optionalText(const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); }

// The shown text of a cell (before "—" takes the place of an empty one).
QString invoiceCellValue(const Json& raw, const QString& columnId) {
  if (columnId == u"irn") return optionalText(resolveInvoiceIrn(raw));
  if (columnId == u"ref") return optionalText(resolveInvoiceRef(raw));
  if (columnId == u"date") return invoiceTableDate(raw);
  if (columnId == u"amount") return formatSar(resolveInvoiceTotalInclVat(raw));
  if (columnId == u"status") return invoiceStatusLabel(raw);
  return QString();
}

// The instant of the invoice's time (the field resolveInvoiceDateTime reads) in milliseconds since the
// epoch. A time with a zone is counted directly, without going through the local time zone, so that a long
// list sorts by date without converting each time.
std::optional<qint64> invoiceInstant(const Json& raw) {
  // The Julian day number of 1 January 1970, which makes the day count below start at the epoch.
  constexpr qint64 kEpochJulianDay = 2440588;
  // The first field that parses wins; one that is present but unreadable is passed over for the
  // next instead of ending the search.
  for (std::string_view key : {"date_utc", "created_at", "issued_at", "date"}) {
    const std::optional<QString> text = readOptionalText(raw, key);
    if (!text) continue;
    const std::optional<IsoDateTime> parsed = parseIsoDateTime(*text);
    if (!parsed) continue;
    if (!parsed->utcOffsetSeconds) return parsed->toDateTime().toMSecsSinceEpoch();
    // The offset is taken off because local time runs ahead of UTC by it: 03:00 on 2 January 1970
    // at +03:00 is 86,400,000 + 10,800,000 - 10,800,000 = 86,400,000, midnight UTC of that day.
    return (parsed->date.toJulianDay() - kEpochJulianDay) * 86'400'000LL + parsed->time.msecsSinceStartOfDay() -
           static_cast<qint64>(*parsed->utcOffsetSeconds) * 1000;
  }
  return std::nullopt;
}

// What the cell sorts by: the instant of the date and the number of the amount, so that neither orders as
// text; every other cell by its text.
QString invoiceSortValue(const Json& raw, const QString& columnId) {
  if (columnId == u"date") {
    const std::optional<qint64> at = invoiceInstant(raw);
    return at ? QString::number(*at) : QString();
  }
  if (columnId == u"amount") return formatMoney(resolveInvoiceTotalInclVat(raw));
  return invoiceCellValue(raw, columnId);
}

// Turns the invoices and the expanded ids into a flat list of rows, fixed once built; any change
// of either needs a new source. With invoices A and B and B expanded, rows_ holds (0, false), (1,
// false), (1, true): three rows over two invoices. An expanded id that is not among the invoices
// adds no row.
class InvoiceRowsSource final : public ManagementTableSource {
public:
  InvoiceRowsSource(QList<InvoiceRecord> invoices, const QSet<QString>& expanded) : invoices_(std::move(invoices)) {
    rows_.reserve(invoices_.size() + expanded.size());
    for (int i = 0; i < invoices_.size(); ++i) {
      rows_.push_back({i, false});
      if (!expanded.isEmpty() && expanded.contains(invoices_[i].id)) rows_.push_back({i, true});
    }
  }

  int rowCount() const override { return static_cast<int>(rows_.size()); }
  // Both rows of an expanded invoice share its id, so the prefix is what keeps their keys apart.
  // It is also how the rowClicked handler knows a lines row.
  QString rowKey(int row) const override {
    const Entry& entry = rows_[row];
    return entry.lines ? kLinesKeyPrefix + invoices_[entry.invoice].id : invoices_[entry.invoice].id;
  }
  QString cellText(int row, const QString& columnId) const override {
    const Entry& entry = rows_[row];
    if (entry.lines) return QString();
    const QString text = invoiceCellValue(invoices_[entry.invoice].raw, columnId);
    // The actions column stays empty, since its content is painted and "—" would stand for nothing
    // there.
    return text.isEmpty() && columnId != u"actions" ? kMissing : text;
  }
  // The lines row sorts with its invoice, so the two stay next to each other in either direction.
  QString sortText(int row, const QString& columnId) const override {
    return invoiceSortValue(invoices_[rows_[row].invoice].raw, columnId);
  }

  // A lines row answers the invoice it belongs to, which placeLines relies on. The row is a source
  // row, not a display row, and is not checked against the range here.
  const InvoiceRecord& invoiceOf(int row) const { return invoices_[rows_[row].invoice]; }
  bool isLines(int row) const { return rows_[row].lines; }

private:
  struct Entry {
    int invoice;
    bool lines;
  };
  QList<InvoiceRecord> invoices_;
  std::vector<Entry> rows_;
};

LineIcon iconOf(InvoiceTableAction action) {
  switch (action) {
    case InvoiceTableAction::sms: return LineIcon::message;
    case InvoiceTableAction::whatsapp: return LineIcon::whatsapp;
    case InvoiceTableAction::print: return LineIcon::printer;
    case InvoiceTableAction::cancel: return LineIcon::close;
    case InvoiceTableAction::pay: return LineIcon::payments;
  }
  return LineIcon::tools;
}

QString tooltipKeyOf(InvoiceTableAction action) {
  switch (action) {
    case InvoiceTableAction::sms: return QStringLiteral("pos.sms.send");
    case InvoiceTableAction::whatsapp: return QStringLiteral("pos.whatsapp.send");
    case InvoiceTableAction::print: return QStringLiteral("pos.transactions.print");
    case InvoiceTableAction::cancel: return QStringLiteral("pos.transactions.cancel_action");
    case InvoiceTableAction::pay: return QStringLiteral("pos.transactions.pay");
  }
  return QString();
}

// An icon drawn once per look of it and kept: a long list redraws many rows of the same few icons.
void drawCachedIcon(QPainter* painter, LineIcon icon, const QColor& colour, const QPointF& topLeft, int size) {
  static QHash<quint64, QPixmap> cache;
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  // The key packs the icon from bit 48, the 32 colour bits from bit 16, the size from bit 8 and
  // ten times the pixel ratio below that: size 14 at ratio 1.5 fills the low 16 bits with 14 * 256
  // + 15 = 3599. Size and scaled ratio have eight bits each, so sizes 256 apart would share a
  // pixmap. Entries are kept until the program ends.
  const quint64 key = (quint64(icon) << 48) | (quint64(colour.rgba()) << 16) | (quint64(size & 0xFF) << 8) |
                      quint64(qRound(ratio * 10) & 0xFF);
  auto found = cache.constFind(key);
  if (found == cache.cend()) found = cache.insert(key, lineIconPixmap(icon, colour, size, ratio));
  painter->drawPixmap(topLeft, *found);
}

QString badgeText(InvoiceReturnState state) {
  // Anything but full reads as partial, so a caller has to rule out none first, as paintIrn does.
  return orvo::tr(state == InvoiceReturnState::full ? QStringLiteral("pos.transactions.returned_full")
                                                     : QStringLiteral("pos.transactions.returned_partial"));
}

QFont badgeFont() {
  QFont font;
  font.setPixelSize(11);
  font.setWeight(QFont::Bold);
  return font;
}

// Paints the cells of the invoices table: the IRN with its toggle and badge, the action icons and the
// lines row's background; the other cells as every table does. Clicks on the toggle and the icons act.
class InvoiceCellDelegate final : public ManagementCellDelegate {
public:
  InvoiceCellDelegate(ManagementTable* table, InvoicesTable* owner)
      : ManagementCellDelegate(table), table_(table), owner_(owner) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ManagementTableStyle& style = ManagementTableStyle::of(table_);
    // The lines row is covered by the widget from placeLines, so only its background is drawn.
    // This test comes before the column is looked at because the row has no cells of its own.
    if (owner_->isLinesRow(index.row())) {
      painter->fillRect(option.rect, style.rowBackground);
      return;
    }
    const QString column = table_->model()->columns().value(index.column()).id;
    if (column != u"irn" && column != u"actions") {
      ManagementCellDelegate::paint(painter, option, index);
      return;
    }
    const InvoiceRecord* invoice = owner_->invoiceAtDisplayRow(index.row());
    if (!invoice) return;
    paintManagementCellFrame(painter, table_, option, index, style);
    const QRect cell = paintedCellRect(option.rect);
    // The clip, the antialiasing, the pen and the font set from here on would otherwise carry over
    // to the cells painted next with the same painter.
    painter->save();
    painter->setClipRect(cell);
    painter->setRenderHint(QPainter::Antialiasing);
    if (column == u"irn") {
      paintIrn(painter, cell, *invoice, option.direction == Qt::RightToLeft, style);
    } else {
      paintActions(painter, cell, *invoice);
    }
    painter->restore();
  }

  // Acts on the release of the left button and answers true only when the toggle or an icon was
  // hit. The places are worked out afresh from the cell, as in paint, so a click lands on what is
  // drawn there.
  bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const InvoiceRecord* invoice = owner_->invoiceAtDisplayRow(index.row());
    if (!invoice) return false;
    const QString column = table_->model()->columns().value(index.column()).id;
    const QPoint at = mouse->position().toPoint();
    const QRect cell = paintedCellRect(option.rect);
    if (column == u"irn" && owner_->togglePlace(cell).contains(at)) {
      // The pointer leads into the present source, which toggleExpand replaces while it still
      // needs the invoice; without the copy it would read freed memory. The action below copies
      // for the same reason, as its callback may set a new list.
      const InvoiceRecord copy = *invoice;
      owner_->toggleExpand(copy);
      return true;
    }
    if (column == u"actions") {
      for (const auto& [action, place] : owner_->actionPlaces(*invoice, cell)) {
        if (!place.contains(at)) continue;
        const InvoiceRecord copy = *invoice;
        owner_->trigger(action, copy);
        return true;
      }
    }
    return false;
  }

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() == QEvent::ToolTip && table_->model()->columns().value(index.column()).id == u"actions") {
      if (const InvoiceRecord* invoice = owner_->invoiceAtDisplayRow(index.row())) {
        for (const auto& [action, place] : owner_->actionPlaces(*invoice, option.rect)) {
          if (place.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), orvo::tr(tooltipKeyOf(action)), view);
            return true;
          }
        }
      }
      // Between the icons an older tooltip is taken down, and true keeps the base class from
      // showing one of its own for this column.
      QToolTip::hideText();
      return true;
    }
    return ManagementCellDelegate::helpEvent(event, view, option, index);
  }

private:
  // Lays out from the start edge: padding, toggle, 2 pixels, the IRN, 6 pixels, the badge,
  // padding. The badge has its width reserved first and the IRN is cut to the rest, so a long IRN
  // cannot push the badge out while there is room for it.
  void paintIrn(QPainter* painter, const QRect& cell, const InvoiceRecord& invoice, bool rtl,
                const ManagementTableStyle& style) const {
    const QRect toggle = owner_->togglePlace(cell);
    const bool expanded = owner_->isExpanded(invoice.id);
    drawCachedIcon(painter, expanded ? LineIcon::chevronUp : LineIcon::chevronDown, kGrey,
                   QPointF(toggle.x() + 1, toggle.y() + 1), InvoicesTable::kToggleBox - 2);
    const int pad = style.cellHorizontalPadding;
    const int textStart = pad + InvoicesTable::kToggleBox + 2;
    int room = cell.width() - textStart - pad;

    const InvoiceReturnState state = owner_->returnBadgeOf(invoice.id);
    int badgeWidth = 0;
    QString badge;
    const QFont pillFont = badgeFont();
    if (state != InvoiceReturnState::none) {
      badge = badgeText(state);
      badgeWidth = QFontMetrics(pillFont).horizontalAdvance(badge) + 12;
    }
    // With a room of 100 and a badge of 40 the IRN may take 54. If it needs only 30, the badge
    // follows it at 36 past the text's start instead of standing at the far end. A column narrower
    // than the badge gives 0, not a negative width.
    const int textRoom = std::max(0, room - (badgeWidth > 0 ? badgeWidth + 6 : 0));
    QFont font = style.cellFont();
    font.setPixelSize(12);
    painter->setFont(font);
    painter->setPen(QColor(0x33, 0x33, 0x33));
    // The IRN is resolved here again and not taken from cellText, so the rule for a missing one
    // has to be the same in both places.
    QString irn = optionalText(resolveInvoiceIrn(invoice.raw));
    if (irn.isEmpty()) irn = kMissing;
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(irn, Qt::ElideRight, textRoom);
    const int textWidth = std::min(textRoom, metrics.horizontalAdvance(shown));
    const QRect textBox = cellStartPlace(cell, textStart, textWidth, cell.height(), rtl);
    painter->drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
    if (badgeWidth > 0) {
      const LookTokens tokens = tokensOf(table_);
      const bool full = state == InvoiceReturnState::full;
      const QRect pill = cellStartPlace(cell, textStart + textWidth + 6, std::min(badgeWidth, std::max(0, room - textWidth - 6)), 16, rtl);
      QPainterPath path;
      path.addRoundedRect(QRectF(pill), 8, 8);
      painter->fillPath(path, full ? tokens.colors.errorSubtle : tokens.colors.warningSubtle);
      painter->setFont(pillFont);
      painter->setPen(full ? tokens.colors.onErrorSubtle : tokens.colors.onWarningSubtle);
      painter->drawText(pill, Qt::AlignCenter, QFontMetrics(pillFont).elidedText(badge, Qt::ElideRight, pill.width() - 4));
    }
  }

  void paintActions(QPainter* painter, const QRect& cell, const InvoiceRecord& invoice) const {
    for (const auto& [action, place] : owner_->actionPlaces(invoice, cell)) {
      // The inset of half a pixel puts the one-pixel border on pixel centres, which keeps it sharp
      // and inside the place.
      const QRectF box = QRectF(place).adjusted(0.5, 0.5, -0.5, -0.5);
      QPainterPath path;
      path.addRoundedRect(box, 3, 3);
      QColor colour = kGrey;
      if (action == InvoiceTableAction::whatsapp) colour = kWhatsappGreen;
      if (action == InvoiceTableAction::cancel) colour = kCancelRed;
      if (action == InvoiceTableAction::pay) {
        painter->fillPath(path, kPayGreen);
        colour = Qt::white;
      } else {
        painter->fillPath(path, Qt::white);
        painter->setPen(QPen(kIconBorder, 1));
        painter->drawPath(path);
      }
      // The offset of 5 and the size of 14 are not derived from kIconBox; a change of the box has
      // to change them along with it to keep the icon in the middle.
      drawCachedIcon(painter, iconOf(action), colour, QPointF(place.x() + 5, place.y() + 5), 14);
    }
  }

  ManagementTable* table_;
  InvoicesTable* owner_;
};

}  // namespace

// The order decides when several hold: a cancelled invoice that was paid reads as cancelled, and a
// settled one never as a draft. When none of the three holds, the payment status from the data is
// shown as it is, untranslated.
QString invoiceStatusLabel(const Json& rawInvoice) {
  if (isInvoiceCancelled(rawInvoice)) return orvo::tr(QStringLiteral("management.invoices.status_cancelled"));
  if (isInvoicePaymentSettled(rawInvoice)) return orvo::tr(QStringLiteral("management.invoices.status_paid"));
  if (isInvoiceDraft(rawInvoice)) return orvo::tr(QStringLiteral("management.invoices.status_draft"));
  const QString payment = pickInvoicePaymentStatus(rawInvoice);
  return payment.isEmpty() ? kMissing : payment;
}

// The order of the list is the order of the icons. With everything allowed an open invoice gets
// all five, a settled one four, without pay, and a cancelled one print alone. Painting, clicks,
// tooltips and actionRect all go through this list, so an action left out here can be neither seen
// nor hit.
QList<InvoiceTableAction> invoiceTableActions(const Json& rawInvoice, bool printAllowed, bool smsAllowed,
                                              bool whatsappAllowed) {
  const bool cancelled = isInvoiceCancelled(rawInvoice);
  const bool settled = isInvoicePaymentSettled(rawInvoice);
  QList<InvoiceTableAction> actions;
  if (!cancelled && smsAllowed) actions << InvoiceTableAction::sms;
  if (!cancelled && whatsappAllowed) actions << InvoiceTableAction::whatsapp;
  if (printAllowed) actions << InvoiceTableAction::print;
  if (!cancelled) actions << InvoiceTableAction::cancel;
  if (!cancelled && !settled) actions << InvoiceTableAction::pay;
  return actions;
}

QList<ManagementTableColumn> invoiceTableColumns() {
  return managementColumnsFrom(QStringLiteral("invoices"), kInvoiceColumns);
}

std::shared_ptr<ManagementTableSource> makeInvoiceRows(QList<InvoiceRecord> invoices, QSet<QString> expanded) {
  return std::make_shared<InvoiceRowsSource>(std::move(invoices), expanded);
}

QString invoiceTableDate(const Json& rawInvoice) {
  const std::optional<QDateTime> at = resolveInvoiceDateTime(rawInvoice);
  // The empty text becomes "—" in cellText.
  if (!at || !at->isValid()) return QString();
  return managementLocalTime(*at);
}

// ---- table ------------------------------------------------------------------------------------------

InvoicesTable::InvoicesTable(ProviderContainer& container, Actions actions, QWidget* parent)
    : QWidget(parent), container_(container), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("invoicesTable"));
  table_ = fillWithManagementGrid(this, QStringLiteral("invoicesGrid"), invoiceTableColumns());
  table_->view()->setItemDelegate(new InvoiceCellDelegate(table_, this));
  // Connected before the first rebuildSource. A reset drops the widgets set on the view's cells,
  // so each one, whatever caused it, has to place the lines again.
  connect(table_->model(), &QAbstractItemModel::modelReset, this, &InvoicesTable::placeLines);
  connect(table_, &ManagementTable::rowClicked, this, [this](const QString& key) {
    // A lines row has no invoice id as its key, so a click on it selects nothing.
    if (key.startsWith(kLinesKeyPrefix)) return;
    Q_EMIT selected(key);
  });
  rebuildSource();
}

InvoicesTable::~InvoicesTable() = default;

void InvoicesTable::setInvoices(QList<InvoiceRecord> invoices) {
  // A list that goes on from the one shown (the next page, or the same list again) keeps the reader's
  // place; another list starts at its top.
  bool goesOn = invoices.size() >= invoices_.size();
  // With A and B shown, A, B, C goes on and A, C does not. A shorter list has already failed the
  // size test, which also keeps invoices[i] within its range.
  for (qsizetype i = 0; goesOn && i < invoices_.size(); ++i) goesOn = invoices[i].id == invoices_[i].id;
  QTableView* view = table_->view();
  // Read before rebuildSource, which gives the view new content and may move both scrollbars.
  const int top = view->verticalScrollBar()->value();
  const int side = view->horizontalScrollBar()->value();
  invoices_ = std::move(invoices);
  rebuildSource();
  if (!goesOn) return;
  // The layout has to be done now: a scrollbar limits a value to its range, and until the new rows
  // are laid out that range may be too short for the old place.
  view->doItemsLayout();
  view->verticalScrollBar()->setValue(top);
  view->horizontalScrollBar()->setValue(side);
}

void InvoicesTable::setPrintAllowed(bool allowed) {
  if (printAllowed_ == allowed) return;
  printAllowed_ = allowed;
  // A repaint is enough, as the icons and their places are worked out at each paint and the rows
  // do not depend on what is allowed.
  table_->view()->viewport()->update();
}

void InvoicesTable::setSendAllowed(bool sms, bool whatsapp) {
  if (smsAllowed_ == sms && whatsappAllowed_ == whatsapp) return;
  smsAllowed_ = sms;
  whatsappAllowed_ = whatsapp;
  table_->view()->viewport()->update();
}

void InvoicesTable::setSelectedId(const QString& invoiceId) { table_->setSelectedKey(invoiceId); }

void InvoicesTable::setFooter(QWidget* footer) { table_->setTrailing(footer); }

void InvoicesTable::rebuildSource() {
  auto source = std::make_shared<InvoiceRowsSource>(invoices_, expanded_);
  // source_ is set before the table gets the source, because a model reset raised by setSource
  // runs placeLines, which reads source_. In the other order it would match the new rows with the
  // old invoices.
  source_ = source;
  table_->setSource(std::move(source));
}

// Goes from the row on screen to the source row, since sorting can make them differ. The cast
// holds because rebuildSource is what fills source_. The pointer is good only until the next
// rebuildSource; whoever keeps the invoice longer has to copy it.
const InvoiceRecord* InvoicesTable::invoiceAtDisplayRow(int displayRow) const {
  const int row = table_->model()->sourceRow(displayRow);
  if (row < 0 || !source_) return nullptr;
  return &static_cast<const InvoiceRowsSource*>(source_.get())->invoiceOf(row);
}

bool InvoicesTable::isLinesRow(int displayRow) const {
  const int row = table_->model()->sourceRow(displayRow);
  return row >= 0 && source_ && static_cast<const InvoiceRowsSource*>(source_.get())->isLines(row);
}

// Centres the row of icons in the cell. If the box were 24 and the gap 4, three icons would take
// 80, and in a cell 156 wide they would start at 38, 66 and 94. An invoice without actions gives
// an empty list, which also avoids counting -1 gaps.
QList<QPair<InvoiceTableAction, QRect>> InvoicesTable::actionPlaces(const InvoiceRecord& invoice,
                                                                    const QRect& cell) const {
  const QList<InvoiceTableAction> actions = invoiceTableActions(invoice.raw, printAllowed_, smsAllowed_, whatsappAllowed_);
  QList<QPair<InvoiceTableAction, QRect>> places;
  const int count = static_cast<int>(actions.size());
  if (count == 0) return places;
  const int total = count * kIconBox + (count - 1) * kIconGap;
  const int start = (cell.width() - total) / 2;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  for (int i = 0; i < count; ++i) {
    places.append({actions[i], cellStartPlace(cell, start + i * (kIconBox + kIconGap), kIconBox, kIconBox, rtl)});
  }
  return places;
}

QRect InvoicesTable::togglePlace(const QRect& cell) const {
  const ManagementTableStyle& style = ManagementTableStyle::of(table_);
  return cellStartPlace(cell, style.cellHorizontalPadding, kToggleBox, kToggleBox, layoutDirection() == Qt::RightToLeft);
}

QList<InvoiceTableAction> InvoicesTable::actionsOf(const QString& invoiceId) const {
  for (const InvoiceRecord& invoice : invoices_) {
    if (invoice.id == invoiceId) return invoiceTableActions(invoice.raw, printAllowed_, smsAllowed_, whatsappAllowed_);
  }
  return {};
}

// The empty rectangle stands for three cases alike: no such cell, no invoice at its row, or an
// action this invoice does not offer.
QRect InvoicesTable::actionRect(const QString& invoiceId, InvoiceTableAction action) const {
  QRect cell;
  const int row = managementCellRect(table_, invoiceId, QStringLiteral("actions"), &cell);
  const InvoiceRecord* invoice = row < 0 ? nullptr : invoiceAtDisplayRow(row);
  if (!invoice) return {};
  for (const auto& [which, place] : actionPlaces(*invoice, cell)) {
    if (which == action) return place;
  }
  return {};
}

QRect InvoicesTable::toggleRect(const QString& invoiceId) const {
  QRect cell;
  if (managementCellRect(table_, invoiceId, QStringLiteral("irn"), &cell) < 0) return {};
  return togglePlace(cell);
}

// Searches the list from its start, and paintIrn calls it for each IRN cell it draws.
InvoiceReturnState InvoicesTable::returnBadgeOf(const QString& invoiceId) const {
  for (const InvoiceRecord& invoice : invoices_) {
    if (invoice.id == invoiceId) return resolveInvoiceReturnState(invoice.raw);
  }
  return InvoiceReturnState::none;
}

// Null unless the invoice is expanded and listed. placeLines makes new widgets each time it runs,
// so the pointer should not be kept.
PosInvoiceExpandLines* InvoicesTable::linesOf(const QString& invoiceId) const { return lines_.value(invoiceId); }

void InvoicesTable::trigger(InvoiceTableAction action, const InvoiceRecord& invoice) {
  const Action* run = nullptr;
  switch (action) {
    case InvoiceTableAction::sms: run = &actions_.sms; break;
    case InvoiceTableAction::whatsapp: run = &actions_.whatsapp; break;
    case InvoiceTableAction::print: run = &actions_.print; break;
    case InvoiceTableAction::cancel: run = &actions_.cancel; break;
    case InvoiceTableAction::pay: run = &actions_.pay; break;
  }
  // A callback that was not given leaves the click without effect.
  if (run && *run) (*run)(invoice);
}

// The invoice is still read after rebuildSource has replaced the source, so the caller must not
// pass a reference into that source. Collapsing leaves a running fetch alone; it ends by itself
// and clears its loading mark.
void InvoicesTable::toggleExpand(const InvoiceRecord& invoice) {
  if (expanded_.contains(invoice.id)) {
    expanded_.remove(invoice.id);
    rebuildSource();
    return;
  }
  expanded_.insert(invoice.id);
  // Listed lines without their returned quantities would offer returns already made: such a row is
  // fetched once like a row without lines, and the fetched record (with them) is listed in its place.
  const bool fetch = invoiceLinesNeedHydration(invoice.raw);
  // Marked before rebuildSource, so that the lines row already shows as loading when it first
  // appears.
  if (fetch) loadingLines_.insert(invoice.id);
  rebuildSource();
  if (fetch) {
    // The lambda refers to locals and so must be called before this method returns. fetchLines
    // takes its arguments by value, and &container_ is the address of the container itself, not of
    // a member, so neither depends on the table living on.
    spawn(container_, [&] { return fetchLines(QPointer<InvoicesTable>(this), &container_, invoice.id, invoiceRawHasLineItems(invoice.raw)); },
          "invoices.lines");
  }
}

// Static and given the table as a QPointer, because the table may be closed during the wait; self
// is checked before it is touched again. The invoices held by the table are not changed here: a
// fetched record appears once setInvoices brings it. The loading mark goes after a failure too, or
// the row would stay loading.
QCoro::Task<> InvoicesTable::fetchLines(QPointer<InvoicesTable> self, ProviderContainer* container, QString invoiceId,
                                        bool refetch) {
  try {
    auto fetching = container->notifier(posTransactionsProvider).ensureInvoiceLines(invoiceId, refetch);
    co_await std::move(fetching);
  } catch (...) {
    // The listed record stays; its lines (or none) are what the row shows.
  }
  if (!self) co_return;
  self->loadingLines_.remove(invoiceId);
  self->placeLines();
}

void InvoicesTable::onReturnLine(const InvoiceRecord& invoice, const InvoiceReturnLine& line) {
  // A line whose return is still running is ignored, so a second click cannot start the same
  // return twice. The id is entered before placeLines, which hands the set to the new widgets.
  if (returningLines_.contains(line.lineId)) return;
  returningLines_.insert(line.lineId);
  placeLines();
  spawn(container_, [&] { return runReturn(QPointer<InvoicesTable>(this), &container_, invoice, line); },
        "invoices.return_line");
}

// The invoice and the line are taken by value, since the list and the widget they came from may be
// replaced during the wait. Messages pass through the QPointer and are dropped once the table is
// gone.
QCoro::Task<> InvoicesTable::runReturn(QPointer<InvoicesTable> self, ProviderContainer* container,
                                       InvoiceRecord invoice, InvoiceReturnLine line) {
  const auto callback = [self](const QString& message, bool isError) {
    if (self) self->showMessage(message, isError);
  };
  std::exception_ptr failure;
  try {
    auto returning = returnInvoiceLineTransaction(posViewContextOf(self.data()), *container, invoice, line, callback);
    co_await std::move(returning);
  } catch (...) {
    // The failure is held back until the line is released, so that the return can be tried again,
    // and is then passed on to whoever awaits this task.
    failure = std::current_exception();
  }
  if (self) {
    self->returningLines_.remove(line.lineId);
    self->placeLines();
  }
  if (failure) std::rethrow_exception(failure);
}

void InvoicesTable::showMessage(const QString& text, bool isError) { showListMessage(this, text, isError); }

// Puts the lines of every expanded invoice in the row after it: across the table, as tall as they need.
void InvoicesTable::placeLines() {
  QTableView* view = table_->view();
  ManagementTableModel* model = table_->model();
  // Spans belong to row numbers, so those of the former order are removed first; otherwise they
  // would stretch over rows that now hold invoices. Clearing lines_ only forgets the widgets,
  // which belong to the view.
  view->clearSpans();
  lines_.clear();
  const int columns = model->columnCount();
  for (int row = 0; row < model->rowCount(); ++row) {
    if (!isLinesRow(row)) continue;
    const InvoiceRecord* invoice = invoiceAtDisplayRow(row);
    if (!invoice) continue;
    // The callback below outlives this pass and perhaps the source, so it captures its own copy of
    // the invoice and not the pointer.
    const InvoiceRecord listed = *invoice;
    const bool returnsAllowed = isInvoiceIssued(listed.raw) && !isInvoiceCancelled(listed.raw);
    auto* lines = new PosInvoiceExpandLines(
        invoiceLinesShown(listed.raw), loadingLines_.contains(listed.id), returningLines_,
        [this, listed](const InvoiceReturnLine& line) { onReturnLine(listed, line); }, returnsAllowed, false);
    lines->setProperty("invoiceId", listed.id);
    // A span of a single cell is no span, and Qt warns when one is set.
    if (columns > 1) view->setSpan(row, 0, 1, columns);
    view->setIndexWidget(model->index(row, 0), lines);
    // The view does not size a row by its cell widget, so the height is set by hand: a hint of 80
    // gives 81, and one of 10 is raised to 25.
    view->verticalHeader()->resizeSection(row, std::max(lines->sizeHint().height(), 24) + 1);
    lines_.insert(listed.id, lines);
  }
}

}  // namespace orvo
