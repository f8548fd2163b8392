/*
 * Draws the cart of the selling screen from one set of inputs and reports what the cashier does as
 * signals, without changing the sale itself. setInputs stores the inputs, then refreshes header,
 * lines, footer and buttons, and applies the sizes last, because a narrow panel blanks labels the
 * refresh has just written. Line rows are reused by line id and pay buttons by method key, so a
 * field being typed in keeps its focus. The pay row is measured before a refresh and scrolled back
 * afterwards. An application-wide event filter handles taps on lines and taps outside the quantity
 * fields.
 */
#include "features/pos/widgets/pos_cart_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "core/layout/pos_layout_scope.h"
#include "core/repositories/catalog_names.h"
#include "core/utils/money.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/screens/pos_screen_routes.h"
#include "features/pos/services/pos_discount_utils.h"
#include "features/pos/widgets/pos_cart_totals.h"
#include "features/pos/widgets/pos_customer_discount_bar.h"
#include "features/pos/widgets/pos_icons.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/look.h"

namespace orvo {

namespace {

// Plain text format keeps Qt from reading a value as rich text. The object name identifies the
// label to style sheets and lookups.
QLabel* footerLabel(const QString& name, QWidget* parent, bool strong = false) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setObjectName(name);
  if (strong) label->setProperty("role", QStringLiteral("strong"));
  return label;
}

// Starts from the widget's current font, so the family stays and only the pixel size and the
// weight change. Leaving out bold switches it off.
void setPx(QWidget* widget, int px, bool bold = false) {
  QFont f = widget->font();
  f.setPixelSize(px);
  f.setBold(bold);
  widget->setFont(f);
}

// The three switches of the sale (receipt, drawer, kitchen) as checkboxes with their label; the panel
// puts back the value it is given, the tap only reports the wish.
QCheckBox* makeSwitch(const QString& name, const QString& labelKey, QWidget* parent) {
  auto* box = new QCheckBox(orvo::tr(labelKey), parent);
  box->setObjectName(name);
  box->setCursor(Qt::PointingHandCursor);
  return box;
}

// Lays the widget out at once, the layouts of its shown descendants before its own (each passes its new
// size on to the next), instead of on the layout requests still to come.
void layOutNow(QWidget* widget) {
  // Direct children are enough, as the recursion reaches the deeper ones. isHidden tests the
  // child's own flag, so children that will show with their parent are included.
  for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isHidden()) layOutNow(child);
  }
  if (QLayout* layout = widget->layout()) layout->activate();
}

// Lays its widgets out in rows, starting a new row when the next one does not fit.
class FlowBox : public QWidget {
public:
  explicit FlowBox(QWidget* parent) : QWidget(parent) {}
  // The order of the calls is the order on screen. The box becomes the Qt parent and so owns the
  // widget; items_ holds plain pointers.
  void add(QWidget* widget) {
    widget->setParent(this);
    items_.push_back(widget);
  }
  int heightForWidth(int width) const override { return place(width, false); }
  bool hasHeightForWidth() const override { return true; }
  // Before its first layout the box may have next to no width, which would put each item on its
  // own row; at least 120 is assumed for the height.
  QSize sizeHint() const override { return {width(), place(std::max(width(), 120), false)}; }
  // Must follow each change of the items' visibility or font, because both change the rows. The
  // explicit placing is needed since no resize event comes when the size stays the same.
  void relayout() {
    setFixedHeight(place(width(), false));
    place(width(), true);
  }

protected:
  void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
  // Measures and places with the same walk, so the height reported always fits the rows laid out.
  // With a width of 300 and items 120, 110 and 90 wide, each 20 high, the second ends at 238 and
  // the third would end at 336, so it starts a row at y 22 and the height is 42.
  int place(int width, bool apply) const {
    const int gapX = 8;
    const int gapY = 2;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (QWidget* item : items_) {
      if (item->isHidden()) continue;
      const QSize size = item->sizeHint();
      // The test for x > 0 lets an item wider than the whole box keep the row it starts, instead
      // of leaving an empty row above it. It is cut to the box width when placed.
      if (x > 0 && x + size.width() > width) {
        x = 0;
        y += rowHeight + gapY;
        rowHeight = 0;
      }
      if (apply) {
        const int w = std::min(size.width(), width);
        // Right-to-left mirrors the position: in a width of 300, the first item of 120 sits at 180
        // and the row grows to the left.
        item->setGeometry(rtl ? width - x - w : x, y, w, size.height());
      }
      x += size.width() + gapX;
      rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight;
  }

  std::vector<QWidget*> items_;
};

}  // namespace

// --- quantity field ---

PosCartQtyEditor::PosCartQtyEditor(const QString& lineId, QWidget* parent) : QLineEdit(parent), lineId_(lineId) {
  setObjectName(QStringLiteral("posCartQty"));
  setAlignment(Qt::AlignCenter);
  setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // textEdited comes only from the user's typing, not from setText, so a value written by setLine
  // is not reported back as a change.
  connect(this, &QLineEdit::textEdited, this, &PosCartQtyEditor::liveChange);
  connect(this, &QLineEdit::returnPressed, this, &PosCartQtyEditor::commit);
}

// Writes a quantity without needless decimals: 3 gives "3", 1.5 becomes "1.500000" and is cut to
// "1.5". The negated comparison also catches NaN, which gives "0" like zero and negative values.
// The limit of 1e15 keeps the cast to a 64-bit integer in range.
QString PosCartQtyEditor::formatQuantity(double quantity) {
  if (!(quantity > 0)) return QStringLiteral("0");
  if (quantity == std::floor(quantity) && quantity < 1e15) return QString::number(static_cast<qint64>(quantity));
  QString text = QString::number(quantity, 'f', 6);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

void PosCartQtyEditor::setLine(double quantity, bool selected, bool allowFractions) {
  quantity_ = quantity;
  // The validator is replaced only when the rule changes or none is set yet, so the usual refresh
  // leaves it alone. The missing-validator test matters on the first call, when the flag may
  // already equal the argument.
  if (fractions_ != allowFractions || !validator()) {
    fractions_ = allowFractions;
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(allowFractions ? QStringLiteral("^\\d*\\.?\\d{0,6}$") : QStringLiteral("^\\d*$")), this));
    setInputMethodHints(allowFractions ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
  }
  setProperty("selectedLine", selected);
  // While the cashier types, the typed text stays.
  if (!hasFocus()) setText(formatQuantity(quantity));
}

// Reports a usable number with each keystroke, so the totals can follow the typing. Empty,
// unreadable or zero text is skipped without touching the field, as it may be halfway to a number;
// commit settles it later.
void PosCartQtyEditor::liveChange(const QString& raw) {
  bool ok = false;
  double value = raw.trimmed().toDouble(&ok);
  if (!ok || !(value > 0)) return;
  if (!fractions_) {
    value = std::round(value);
    if (!(value > 0)) return;
  }
  // quantity_ is not updated here. It changes when setLine brings the owner's value back, so this
  // compares with the quantity last given to the editor.
  if (std::abs(value - quantity_) > 0.0001) Q_EMIT quantityChanged(lineId_, value);
}

// Ends an edit. Text that is no positive number is replaced by the last known quantity, so
// clearing the field cannot set a line to zero. When only whole units are allowed, 1.5 becomes 2
// and 0.4, which rounds to 0, becomes 1.
void PosCartQtyEditor::commit() {
  bool ok = false;
  double value = text().trimmed().toDouble(&ok);
  if (!ok || !(value > 0)) {
    setText(formatQuantity(quantity_));
    return;
  }
  if (!fractions_) {
    value = std::round(value);
    if (!(value > 0)) value = 1;
  }
  if (std::abs(value - quantity_) > 0.0001) Q_EMIT quantityChanged(lineId_, value);
  // The field is rewritten in the standard form, so "02.50" on a fractional line shows as "2.5".
  setText(formatQuantity(value));
}

void PosCartQtyEditor::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Leaving the field commits it. The base handler runs first, so the focus change is complete by
  // the time the signal goes out.
  commit();
}

void PosCartQtyEditor::mousePressEvent(QMouseEvent* event) {
  PosSoftKeyboard::allowIme(this);
  QLineEdit::mousePressEvent(event);
  // Sent after the base class has handled the press; the row connects it to selectLine, so
  // touching the number also selects its line.
  Q_EMIT tapped(lineId_);
}

// --- one line ---

class PosCartPanel::LineRow : public QFrame {
public:
  // Builds the widgets once for a line id; present fills them on each refresh. The panel's line
  // host is the Qt parent, and the signals of the row's controls go straight to the panel's
  // signals.
  LineRow(PosCartPanel* panel, const QString& lineId) : QFrame(panel->linesHost_), panel_(panel), lineId_(lineId) {
    setObjectName(QStringLiteral("posCartLine"));
    setProperty("lineId", lineId);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 6, 5);
    row->setSpacing(4);
    info_ = new QWidget(this);
    info_->setObjectName(QStringLiteral("posCartLineInfo"));
    info_->setCursor(Qt::PointingHandCursor);
    info_->installEventFilter(panel);
    auto* column = new QVBoxLayout(info_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    name_ = new ElidedLabel(QString(), info_);
    name_->setObjectName(QStringLiteral("posCartLineName"));
    setPx(name_, 13, true);
    unit_ = new QLabel(info_);
    unit_->setTextFormat(Qt::PlainText);
    unit_->setObjectName(QStringLiteral("posCartLineUnit"));
    unit_->setProperty("role", QStringLiteral("muted"));
    setPx(unit_, 11);
    note_ = new QLabel(info_);
    note_->setTextFormat(Qt::PlainText);
    note_->setObjectName(QStringLiteral("posCartLineNote"));
    note_->setProperty("role", QStringLiteral("muted"));
    note_->setWordWrap(true);
    note_->setMaximumHeight(30);
    setPx(note_, 11);
    detail_ = new ElidedLabel(QString(), info_);
    detail_->setObjectName(QStringLiteral("posCartLineDetail"));
    detail_->setProperty("role", QStringLiteral("muted"));
    setPx(detail_, 11);
    for (QWidget* w : std::initializer_list<QWidget*>{name_, unit_, note_, detail_}) {
      // The labels let the mouse through, so a tap on any of them arrives at info_, the widget the
      // panel's event filter compares with.
      w->setAttribute(Qt::WA_TransparentForMouseEvents);
      column->addWidget(w);
    }
    row->addWidget(info_, 1);
    delete_ = new PosTileButton(this);
    delete_->setObjectName(QStringLiteral("posCartLineDelete"));
    delete_->setIcon(LineIcon::trash);
    delete_->setIconPx(16);
    delete_->setTone(PosTone::outline);
    delete_->setFixedSize(26, 26);
    delete_->setTooltipText(orvo::tr(QStringLiteral("pos.cart.delete")));
    // The id is captured by value, and the panel is the connection's context, so the connection
    // ends when the panel is destroyed.
    QObject::connect(delete_, &PosTileButton::tapped, panel, [panel, lineId] { Q_EMIT panel->deleteLine(lineId); });
    row->addWidget(delete_, 0, Qt::AlignVCenter);
    qty_ = new PosCartQtyEditor(lineId, this);
    qty_->setFixedWidth(52);
    QObject::connect(qty_, &PosCartQtyEditor::quantityChanged, panel, &PosCartPanel::quantityChanged);
    QObject::connect(qty_, &PosCartQtyEditor::tapped, panel, &PosCartPanel::selectLine);
    row->addWidget(qty_, 0, Qt::AlignVCenter);
  }

  // Brings the row up to date with its line. The amount comes in as cents from the same
  // calculation as the footer totals. Blank unit and note labels are hidden, so they take no
  // height.
  void present(const CartLine& line, qint64 amountCents, bool selected, const QString& language) {
    // The row keeps its own copy of the line, which the event filter hands to editLine.
    line_ = line;
    selected_ = selected;
    name_->setText(productDisplayName(line.product, language));
    const QString unit = line.packagingUnitName.value_or(QString()).trimmed();
    unit_->setText(unit);
    unit_->setVisible(!unit.isEmpty());
    const QString note = line.foodOptions ? line.foodOptions->note.value_or(QString()).trimmed() : QString();
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    // The detail reads from left to right: a pencil when either unit price was edited, the add-ons
    // if there are any, the amount, and the discount label unless it is empty.
    QString detail;
    if (line.editedUnitPriceExclVat || line.editedUnitPriceInclVat) detail += QStringLiteral("✎ ");
    if (line.foodOptions && line.foodOptions->hasAddons()) {
      detail += line.foodOptions->addonSummary(QStringLiteral(" | ")) + QStringLiteral("   ");
    }
    detail += formatCents(amountCents);
    const QString discount = formatLineDiscountLabel(line);
    if (!discount.isEmpty()) detail += QStringLiteral("  ") + discount;
    detail_->setText(detail);
    const std::optional<ProductPackaging> packaging = line.selectedPackaging();
    // A line without a selected packaging may be sold in fractions; otherwise the packaging
    // decides.
    const bool fractions = !packaging || packaging->allowFractional;
    qty_->setLine(line.quantity, selected, fractions);
    setProperty("selected", selected);
    // The background is painted from selected_, so a change of selection needs a repaint even when
    // none of the texts changed.
    update();
  }

  const CartLine& line() const { return line_; }
  QWidget* info() const { return info_; }
  PosCartQtyEditor* quantity() const { return qty_; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const ColorTokens c = tokensOf(this).colors;
    p.fillRect(rect(), selected_ ? c.primarySubtle : c.surface);
    p.setPen(c.border);
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
  }

private:
  PosCartPanel* panel_;
  QString lineId_;
  CartLine line_;
  bool selected_ = false;
  QWidget* info_;
  ElidedLabel* name_;
  QLabel* unit_;
  QLabel* note_;
  ElidedLabel* detail_;
  PosTileButton* delete_;
  PosCartQtyEditor* qty_;
};

// --- the panel ---

QString PosCartPanel::formatLineAmount(double amount) { return formatCents(moneyCents(amount)); }

namespace {

// The panel's content: its surface and the rules under the header and above the footer.
class CartBody : public QWidget {
public:
  using QWidget::QWidget;
  // Both pointers are set by the panel once the parts are built, and stay null until then. The
  // body does not own them through these fields; it only reads their geometry for painting.
  QWidget* header = nullptr;
  QWidget* footer = nullptr;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const ColorTokens c = tokensOf(this).colors;
    p.fillRect(rect(), c.surface);
    p.setPen(c.border);
    if (header && header->isVisible()) {
      p.drawLine(QPointF(0, header->geometry().bottom() + 0.5), QPointF(width(), header->geometry().bottom() + 0.5));
    }
    if (footer) p.drawLine(QPointF(0, footer->geometry().top() - 0.5), QPointF(width(), footer->geometry().top() - 0.5));
  }
};

}  // namespace

// Builds the panel from the outside in: a scroll frame for the whole, the content column, the
// header, a scroll area for the lines and the footer. The header and the footer take content_ as
// parent, so it must exist before their builders run.
PosCartPanel::PosCartPanel(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("posCartPanel"));
  // A panel too short for its lines and footer (a phone-sized window) scrolls as a whole.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  frame_ = new QScrollArea(this);
  frame_->setObjectName(QStringLiteral("posCartFrame"));
  frame_->setWidgetResizable(true);
  frame_->setFrameShape(QFrame::NoFrame);
  frame_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new CartBody;
  content_ = body;
  content_->setObjectName(QStringLiteral("posCartContent"));
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  buildHeader();
  column->addWidget(header_);

  linesScroll_ = new QScrollArea(content_);
  // The lines keep at least this height, so in a short window the outer frame starts to scroll
  // instead of the list shrinking to nothing.
  linesScroll_->setMinimumHeight(kMinLinesHeight);
  linesScroll_->setObjectName(QStringLiteral("posCartLines"));
  linesScroll_->setWidgetResizable(true);
  linesScroll_->setFrameShape(QFrame::NoFrame);
  linesScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  linesScroll_->viewport()->setAutoFillBackground(false);
  linesHost_ = new QWidget;
  linesHost_->setAutoFillBackground(false);
  linesHost_->setObjectName(QStringLiteral("posCartLinesHost"));
  linesLayout_ = new QVBoxLayout(linesHost_);
  linesLayout_->setContentsMargins(0, 0, 0, 0);
  linesLayout_->setSpacing(0);
  noItems_ = new QLabel(orvo::tr(QStringLiteral("pos.cart.no_items")), linesHost_);
  noItems_->setObjectName(QStringLiteral("posCartNoItems"));
  noItems_->setProperty("role", QStringLiteral("muted"));
  noItems_->setAlignment(Qt::AlignCenter);
  // The note and the stretch stay the last two items of this layout. refreshLines inserts rows
  // from index 0 in front of them and finds the stretch as the last item.
  linesLayout_->addWidget(noItems_, 1);
  linesLayout_->addStretch(0);
  linesScroll_->setWidget(linesHost_);
  linesHost_->setAutoFillBackground(false);  // setWidget turns it on
  column->addWidget(linesScroll_, 1);

  buildFooter();
  column->addWidget(footer_);
  body->header = header_;
  body->footer = footer_;
  frame_->setWidget(content_);
  outer->addWidget(frame_);
  // Filtering the application is what lets the panel see presses on widgets outside itself, which
  // it needs to put the on-screen keyboard away.
  qApp->installEventFilter(this);
  // Empty inputs bring all widgets to a defined state before the owner sets real ones. This must
  // come last, as the refresh touches everything built above.
  setInputs(PosCartPanelInputs{});
}

// Only creates and connects the header; its texts, tones and sizes that depend on the sale are set
// in refreshHeader and applySizes. Each button's tap is passed on as a signal of the panel.
void PosCartPanel::buildHeader() {
  header_ = new QWidget(content_);
  header_->setObjectName(QStringLiteral("posCartHeader"));
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(4, 3, 4, 3);
  row->setSpacing(4);
  deleteSelected_ = new PosTileButton(header_);
  deleteSelected_->setObjectName(QStringLiteral("posCartDeleteSelected"));
  deleteSelected_->setArrangement(PosTileButton::Arrangement::row);
  deleteSelected_->setIcon(LineIcon::close);
  deleteSelected_->setLabel(orvo::tr(QStringLiteral("pos.cart.delete")));
  deleteSelected_->setTone(PosTone::outline);
  connect(deleteSelected_, &PosTileButton::tapped, this, &PosCartPanel::deleteSelected);
  row->addWidget(deleteSelected_, 2);
  customerCell_ = new ElidedLabel(QString(), header_);
  customerCell_->setObjectName(QStringLiteral("posCartCustomerName"));
  customerCell_->setAlignment(Qt::AlignCenter);
  customerCell_->setProperty("role", QStringLiteral("strong"));
  row->addWidget(customerCell_, 3);
  kot_ = new PosTileButton(header_);
  kot_->setObjectName(QStringLiteral("posCartKot"));
  kot_->setIcon(LineIcon::kitchen);
  kot_->setLabel(orvo::tr(QStringLiteral("pos.cart.print_kot")));
  kot_->setMaxLines(2);
  kot_->setShrinkToFit(true);
  kot_->setPadding(2, 2, 1);
  kot_->setFixedWidth(52);
  connect(kot_, &PosTileButton::tapped, this, &PosCartPanel::printKot);
  row->addWidget(kot_);
  void_ = new PosTileButton(header_);
  void_->setObjectName(QStringLiteral("posCartVoid"));
  void_->setIcon(LineIcon::ban);
  void_->setLabel(orvo::tr(QStringLiteral("pos.cart.void_order")));
  void_->setMaxLines(2);
  void_->setShrinkToFit(true);
  void_->setPadding(2, 2, 1);
  void_->setTone(PosTone::danger);
  void_->setFixedWidth(52);
  connect(void_, &PosTileButton::tapped, this, &PosCartPanel::voidOrder);
  row->addWidget(void_);
}

// Adds the footer's parts from top to bottom in the order they appear. What depends on the sale is
// filled in by refreshFooter and refreshButtons, the sizes by applySizes.
void PosCartPanel::buildFooter() {
  footer_ = new QWidget(content_);
  footer_->setObjectName(QStringLiteral("posCartFooter"));
  footerLayout_ = new QVBoxLayout(footer_);
  footerLayout_->setContentsMargins(10, 6, 10, 8);
  footerLayout_->setSpacing(4);

  customFields_ = container_.read(posScreenWidgetsProvider)->customFieldsSummary(container_, footer_);
  // The screen's widget set may supply no custom fields summary, so the pointer can be null here
  // and in refreshFooter.
  if (customFields_) footerLayout_->addWidget(customFields_);
  discountBar_ = new PosCustomerDiscountBar(container_, footer_);
  footerLayout_->addWidget(discountBar_);

  auto* totals = new QWidget(footer_);
  totals->setObjectName(QStringLiteral("posCartTotals"));
  auto* grid = new QGridLayout(totals);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);
  subtotalLabel_ = footerLabel(QStringLiteral("posCartSubtotalLabel"), totals);
  subtotalValue_ = footerLabel(QStringLiteral("posCartSubtotal"), totals);
  discountLabel_ = footerLabel(QStringLiteral("posCartDiscountLabel"), totals);
  discountValue_ = footerLabel(QStringLiteral("posCartDiscount"), totals);
  taxLabel_ = footerLabel(QStringLiteral("posCartTaxLabel"), totals);
  taxValue_ = footerLabel(QStringLiteral("posCartTax"), totals);
  subtotalLabel_->setText(orvo::tr(QStringLiteral("pos.cart.subtotal")));
  discountLabel_->setText(orvo::tr(QStringLiteral("pos.cart.discount")));
  taxLabel_->setText(orvo::tr(QStringLiteral("pos.cart.tax")));
  auto* divider = new QFrame(totals);
  divider->setObjectName(QStringLiteral("posCartTotalsDivider"));
  divider->setFrameShape(QFrame::HLine);
  divider->setProperty("role", QStringLiteral("stepLine"));
  divider->setFixedHeight(1);
  totalLabel_ = footerLabel(QStringLiteral("posCartTotalLabel"), totals, true);
  totalValue_ = footerLabel(QStringLiteral("posCartTotal"), totals, true);
  totalLabel_->setText(orvo::tr(QStringLiteral("pos.cart.total")) + QStringLiteral(":"));
  int r = 0;
  for (auto [label, value] : {std::pair{subtotalLabel_, subtotalValue_}, std::pair{discountLabel_, discountValue_},
                              std::pair{taxLabel_, taxValue_}}) {
    grid->addWidget(label, r, 0);
    grid->addWidget(value, r, 1, Qt::AlignTrailing | Qt::AlignVCenter);
    ++r;
  }
  grid->addWidget(divider, r++, 0, 1, 2);
  grid->addWidget(totalLabel_, r, 0);
  grid->addWidget(totalValue_, r, 1, Qt::AlignTrailing | Qt::AlignVCenter);
  grid->setColumnStretch(0, 1);
  for (QLabel* value : {subtotalValue_, discountValue_, taxValue_, totalValue_}) {
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setLayoutDirection(Qt::LeftToRight);  // "-12.50" reads the same in both languages
  }
  footerLayout_->addWidget(totals);

  auto* flow = new FlowBox(footer_);
  switches_ = flow;
  switches_->setObjectName(QStringLiteral("posCartSwitches"));
  printInvoiceSwitch_ = makeSwitch(QStringLiteral("posCartPrintInvoice"), QStringLiteral("pos.cart.print_invoice"), flow);
  drawerSwitch_ = makeSwitch(QStringLiteral("posCartOpenDrawer"), QStringLiteral("pos.cart.open_cash_drawer"), flow);
  kitchenSwitch_ = makeSwitch(QStringLiteral("posCartPrintKitchen"), QStringLiteral("pos.cart.print_kot"), flow);
  flow->add(printInvoiceSwitch_);
  flow->add(drawerSwitch_);
  flow->add(kitchenSwitch_);
  // Qt has already flipped the box when clicked arrives. With printInvoice true, the tap clears
  // the tick, the handler sets it again and asks for false; the box changes only when new inputs
  // say so. setChecked does not emit clicked, so this cannot loop.
  connect(printInvoiceSwitch_, &QCheckBox::clicked, this, [this] {
    printInvoiceSwitch_->setChecked(inputs_.printInvoice);
    Q_EMIT printInvoiceChanged(!inputs_.printInvoice);
  });
  connect(drawerSwitch_, &QCheckBox::clicked, this, [this] {
    drawerSwitch_->setChecked(inputs_.openCashDrawer);
    Q_EMIT openCashDrawerChanged(!inputs_.openCashDrawer);
  });
  connect(kitchenSwitch_, &QCheckBox::clicked, this, [this] {
    kitchenSwitch_->setChecked(inputs_.printKitchen);
    Q_EMIT printKitchenChanged(!inputs_.printKitchen);
  });
  footerLayout_->addWidget(switches_);

  payRow_ = new QWidget(footer_);
  payRow_->setObjectName(QStringLiteral("posCartPayRow"));
  payLayout_ = new QHBoxLayout(payRow_);
  payLayout_->setContentsMargins(0, 0, 0, 0);
  // The note shares the pay row's layout with the buttons, and refreshButtons shows it only when
  // there are no payment methods.
  noPaymentMethods_ = new QLabel(orvo::tr(QStringLiteral("pos.cart.no_payment_methods")), payRow_);
  noPaymentMethods_->setObjectName(QStringLiteral("posCartNoPaymentMethods"));
  noPaymentMethods_->setProperty("role", QStringLiteral("muted"));
  noPaymentMethods_->setAlignment(Qt::AlignCenter);
  noPaymentMethods_->setWordWrap(true);
  payLayout_->addWidget(noPaymentMethods_);
  footerLayout_->addWidget(payRow_);

  auto* openSplit = new QWidget(footer_);
  auto* openSplitLayout = new QHBoxLayout(openSplit);
  openSplitLayout->setContentsMargins(0, 0, 0, 0);
  open_ = new PosTileButton(openSplit);
  open_->setObjectName(QStringLiteral("posCartOpen"));
  open_->setArrangement(PosTileButton::Arrangement::row);
  open_->setIcon(LineIcon::folderOpen);
  open_->setTone(PosTone::outline);
  connect(open_, &PosTileButton::tapped, this, &PosCartPanel::openOrder);
  split_ = new PosTileButton(openSplit);
  split_->setObjectName(QStringLiteral("posCartSplit"));
  split_->setArrangement(PosTileButton::Arrangement::row);
  split_->setIcon(LineIcon::split);
  split_->setTone(PosTone::outline);
  connect(split_, &PosTileButton::tapped, this, &PosCartPanel::splitPayment);
  openSplitLayout->addWidget(open_, 1);
  openSplitLayout->addWidget(split_, 1);
  footerLayout_->addWidget(openSplit);

  draftRow_ = new QWidget(footer_);
  draftRow_->setObjectName(QStringLiteral("posCartDraftRow"));
  auto* draftLayout = new QHBoxLayout(draftRow_);
  draftLayout->setContentsMargins(0, 0, 0, 0);
  saveDraft_ = new PosTileButton(draftRow_);
  saveDraft_->setObjectName(QStringLiteral("posCartSaveDraft"));
  saveDraft_->setArrangement(PosTileButton::Arrangement::row);
  saveDraft_->setTone(PosTone::highlighted);
  connect(saveDraft_, &PosTileButton::tapped, this, &PosCartPanel::saveDraft);
  unpaidBill_ = new PosTileButton(draftRow_);
  unpaidBill_->setObjectName(QStringLiteral("posCartUnpaidBill"));
  unpaidBill_->setIcon(LineIcon::printer);
  unpaidBill_->setTone(PosTone::outline);
  unpaidBill_->setTooltipText(orvo::tr(QStringLiteral("pos.checkout.print_unpaid_bill")));
  connect(unpaidBill_, &PosTileButton::tapped, this, &PosCartPanel::printUnpaidBill);
  draftLayout->addWidget(saveDraft_, 1);
  draftLayout->addWidget(unpaidBill_);
  footerLayout_->addWidget(draftRow_);
}

// Answers null for a key without a button, and looks it up with find so that no empty entry is
// added to the map.
PosTileButton* PosCartPanel::payButton(const QString& methodKey) const {
  auto it = payButtons_.find(methodKey);
  return it == payButtons_.end() ? nullptr : it->second;
}

PosCartQtyEditor* PosCartPanel::quantityEditor(const QString& lineId) const {
  auto it = rows_.find(lineId);
  return it == rows_.end() ? nullptr : it->second->quantity();
}

QWidget* PosCartPanel::lineRow(const QString& lineId) const {
  auto it = rows_.find(lineId);
  return it == rows_.end() ? nullptr : it->second;
}

// The order matters. The pay row's place is read while the old layout still stands, refreshButtons
// writes full labels that applySizes then blanks on a narrow panel, and the scroll correction
// comes last, when all heights are known.
void PosCartPanel::setInputs(const PosCartPanelInputs& inputs) {
  const std::optional<int> payRowTop = payRowTopInView();
  inputs_ = inputs;
  refreshHeader();
  refreshLines();
  refreshFooter();
  refreshButtons();
  applySizes();
  if (payRowTop) keepPayRowAt(*payRowTop);
}

// Gives the pay row's top relative to the visible part of the frame. There is none while the panel
// is not visible, and then setInputs leaves the scroll position alone.
std::optional<int> PosCartPanel::payRowTopInView() const {
  if (!isVisible()) return std::nullopt;
  return payRow_->mapTo(frame_->viewport(), QPoint(0, 0)).y();
}

// Scrolls so that the pay buttons stay under the cashier's finger when rows above them come or go.
// If the row stood at 400 and a new discount row pushes it to 418, the bar moves on by 18 and the
// row is back at 400. The bar limits the value to its range, so without room to scroll the row
// does move.
void PosCartPanel::keepPayRowAt(int top) {
  QScrollBar* bar = frame_->verticalScrollBar();
  // The rows that came or went are laid out now (the footer's inner rows first), and the frame sizes the
  // column to them, so the pay row's new place is known before anything is painted.
  layOutNow(footer_);
  content_->layout()->activate();
  QEvent relayout(QEvent::LayoutRequest);
  // sendEvent handles the request at once, where a posted one would wait for the event loop. The
  // scroll area then updates its content size and the bar's range, which the measurement below
  // relies on.
  QCoreApplication::sendEvent(frame_, &relayout);
  const int moved = payRow_->mapTo(frame_->viewport(), QPoint(0, 0)).y() - top;
  if (moved != 0) bar->setValue(bar->value() + moved);
}

void PosCartPanel::refreshHeader() {
  header_->setVisible(inputs_.showHeader);
  deleteSelected_->setEnabled(inputs_.selectedLineId.has_value());
  const QString customer = inputs_.customerName.trimmed();
  customerCell_->setText(customer);
  customerCell_->setVisible(!customer.isEmpty());
  kot_->setVisible(inputs_.kitchenJobEnabled);
  const bool kotBusy = inputs_.busyAction == QStringLiteral("kot_print");
  // The kitchen button works only with lines in the cart, printing allowed and no print running.
  // Otherwise it turns pale and inert, and while its own action runs it also shows as busy.
  const bool kotActive = !inputs_.lines.isEmpty() && !kotBusy && inputs_.canPrintKot;
  kot_->setTone(kotActive ? PosTone::accent : PosTone::pale);
  kot_->setInert(!kotActive);
  kot_->setBusy(kotBusy);
}

// Matches rows to lines by id. A row found in rows_ moves over to kept, a missing one is created,
// and what remains in rows_ belongs to lines that have left the cart. Reusing a row keeps its
// quantity field alive, so typing goes on across the refresh that the typing itself causes.
void PosCartPanel::refreshLines() {
  const PosCartDisplayTotals totals =
      posCartDisplayTotals(inputs_.lines, inputs_.cartDiscountAmount, inputs_.cartDiscountPercent);
  std::map<QString, LineRow*> kept;
  for (int i = 0; i < inputs_.lines.size(); ++i) {
    const CartLine& line = inputs_.lines[i];
    LineRow* row = nullptr;
    if (auto it = rows_.find(line.id); it != rows_.end()) {
      row = it->second;
      rows_.erase(it);
    } else {
      row = new LineRow(this, line.id);
    }
    // In cart order, before the "no items" note and the stretch.
    linesLayout_->removeWidget(row);
    linesLayout_->insertWidget(i, row);
    // lineCents has the same order as the lines, so the index i pairs each row with its amount.
    row->present(line, totals.lineCents[i], inputs_.selectedLineId == line.id, inputs_.languageCode);
    row->setVisible(true);
    kept[line.id] = row;
  }
  for (auto& [id, row] : rows_) {
    row->hide();
    // The refresh may have been set off by a signal from this very row, such as its delete button,
    // so the row is hidden now and destroyed only later.
    row->deleteLater();
  }
  rows_ = std::move(kept);
  noItems_->setVisible(inputs_.lines.isEmpty());
  // With an empty cart the note takes all the height and is centred in it. With lines the stretch
  // at the end takes the spare height and keeps the rows at the top.
  linesLayout_->setStretch(linesLayout_->count() - 1, inputs_.lines.isEmpty() ? 0 : 1);
}

void PosCartPanel::refreshFooter() {
  if (customFields_) customFields_->setVisible(true);
  const bool discountBar = inputs_.customer && inputs_.customer->hasUsableDiscounts();
  // The bar gets a customer only when that customer has usable discounts; otherwise it is given
  // none, which also clears the previous customer.
  discountBar_->setCustomer(discountBar ? inputs_.customer : std::nullopt);
  const PosCartDisplayTotals totals =
      posCartDisplayTotals(inputs_.lines, inputs_.cartDiscountAmount, inputs_.cartDiscountPercent);
  subtotalValue_->setText(formatCents(totals.subtotalCents));
  discountLabel_->setVisible(totals.showsDiscount);
  discountValue_->setVisible(totals.showsDiscount);
  // The discount is held as a positive amount and shown with a minus sign.
  discountValue_->setText(formatCents(-totals.discountCents));
  taxValue_->setText(formatCents(totals.taxCents));
  totalValue_->setText(formatCents(totals.totalCents));

  printInvoiceSwitch_->setVisible(inputs_.receiptJobEnabled);
  printInvoiceSwitch_->setChecked(inputs_.printInvoice);
  drawerSwitch_->setVisible(inputs_.cashDrawerConfigured);
  drawerSwitch_->setChecked(inputs_.openCashDrawer);
  kitchenSwitch_->setVisible(inputs_.kitchenJobEnabled);
  kitchenSwitch_->setChecked(inputs_.printKitchen);
  switches_->setVisible(inputs_.receiptJobEnabled || inputs_.cashDrawerConfigured || inputs_.kitchenJobEnabled);
  // Some switches may just have been shown or hidden, so the rows and the fixed height of the box
  // are worked out again.
  static_cast<FlowBox*>(switches_)->relayout();
}

void PosCartPanel::refreshButtons() {
  // One pay button per method, in the methods' order; kept by key.
  QStringList order;
  for (const PosPaymentMethod& method : inputs_.paymentMethods) {
    // A key that occurs twice gets a single button. In the loop below the later method overwrites
    // the earlier one, and applySizes takes the label from the last match too.
    if (!order.contains(method.methodKey)) order << method.methodKey;
  }
  // The buttons are rebuilt only when the keys or their order change. Otherwise the same buttons
  // are updated, so one that is being tapped is not replaced.
  if (order != payOrder_) {
    for (auto& [key, button] : payButtons_) {
      button->hide();
      // This can run inside a tap on one of these buttons, so they are destroyed later and not on
      // the spot.
      button->deleteLater();
    }
    payButtons_.clear();
    for (const QString& key : order) {
      auto* button = new PosTileButton(payRow_);
      button->setObjectName(QStringLiteral("posPay_%1").arg(key));
      button->setArrangement(PosTileButton::Arrangement::row);
      button->setProperty("methodKey", key);
      connect(button, &PosTileButton::tapped, this, [this, key] { Q_EMIT payWithMethod(key); });
      payLayout_->addWidget(button, 1);
      payButtons_[key] = button;
    }
    payOrder_ = order;
  }
  noPaymentMethods_->setVisible(inputs_.paymentMethods.isEmpty());
  const ColorTokens c = tokensOf(this).colors;
  for (const PosPaymentMethod& method : inputs_.paymentMethods) {
    PosTileButton* button = payButtons_[method.methodKey];
    if (!button) continue;
    const bool cash = method.methodKey == QStringLiteral("cash");
    // The method's own colours, else green for cash and white for the rest.
    const std::optional<QColor> background = parseHexColor(method.backgroundColor);
    const std::optional<QColor> text = parseHexColor(method.textColor);
    const QColor fill = background.value_or(cash ? c.success : c.surface);
    const QColor fg = text.value_or(cash ? c.onStatus : c.onSurface);
    QColor border;
    // A text colour of the method's own decides the border, at 45 percent opacity, even for cash.
    // Cash without own colours gets the success border, and the rest the normal one.
    if (text) {
      border = *text;
      border.setAlphaF(0.45);
    } else if (cash && !background) {
      border = c.successBorder;
    } else {
      border = c.border;
    }
    button->setCustomColors(fill, fg, border);
    button->setLabel(method.label);
    button->setIcon(lineIconOf(paymentMethodMaterialIcon(method)));
    // The busy action names the method, for example "pay:cash", so only that button shows
    // progress, while checkoutBusy makes all of them inert.
    button->setBusy(inputs_.busyAction == QStringLiteral("pay:") + method.methodKey);
    button->setInert(inputs_.checkoutBusy);
  }
  open_->setLabel(orvo::tr(QStringLiteral("pos.cart.open")));
  open_->setBusy(inputs_.busyAction == QStringLiteral("open"));
  open_->setInert(inputs_.checkoutBusy);
  split_->setLabel(orvo::tr(QStringLiteral("pos.cart.split")));
  split_->setBusy(inputs_.busyAction == QStringLiteral("split"));
  split_->setInert(inputs_.checkoutBusy);

  const bool hasLines = !inputs_.lines.isEmpty();
  // The unpaid bill needs permission and something to print, either an active draft or lines. It
  // counts towards showing the row only when drafts can be saved or direct printing is on.
  const bool unpaidDue = inputs_.canPrintUnpaidBill && (inputs_.hasActiveDraft || hasLines) &&
                         (inputs_.showSaveDraft || inputs_.showDirectUnpaidBillPrint);
  draftRow_->setVisible(inputs_.showSaveDraft || unpaidDue);
  QSizePolicy draftPolicy = draftRow_->sizePolicy();
  // When asked to, the hidden row keeps its room, so the buttons above do not jump when it
  // appears.
  draftPolicy.setRetainSizeWhenHidden(inputs_.keepDraftRowRoom);
  draftRow_->setSizePolicy(draftPolicy);
  saveDraft_->setVisible(inputs_.showSaveDraft);
  saveDraft_->setLabel(orvo::tr(inputs_.hasActiveDraft ? QStringLiteral("pos.checkout.update_draft")
                                                 : QStringLiteral("pos.checkout.save_draft")));
  saveDraft_->setBusy(inputs_.busyAction == QStringLiteral("save_draft"));
  saveDraft_->setInert(inputs_.checkoutBusy || !hasLines);
  saveDraft_->setTone(hasLines ? PosTone::highlighted : PosTone::pale);
  // The condition is wider than the row's. With saving and direct printing both off, the button
  // may count as shown here, but its hidden row keeps it off the screen.
  unpaidBill_->setVisible(inputs_.canPrintUnpaidBill && (inputs_.hasActiveDraft || hasLines));
  unpaidBill_->setBusy(inputs_.busyAction == QStringLiteral("unpaid_bill"));
  unpaidBill_->setInert(inputs_.checkoutBusy);
}

// Sets the sizes that depend on the panel's space or the layout metrics. Runs after each refresh
// and each resize, and must come after refreshButtons, because that writes the full labels.
void PosCartPanel::applySizes() {
  const bool compact = isCompact();
  const bool narrow = isNarrow();
  const int sizeClass = narrow ? 2 : (compact ? 1 : 0);
  const int buttonHeight = compact ? 34 : 40;
  const int textPx = compact ? 12 : 14;
  const int gap = compact ? 3 : 4;
  const PosLayoutScope* scope = PosLayoutScope::find(this);
  // Without a layout scope around the panel, a header of 38 with a font of 12 is assumed.
  const double headerHeight = scope ? scope->metrics().cartHeaderHeight : 38;
  const double headerFont = scope ? scope->metrics().cartHeaderFontSize : 12;
  header_->setFixedHeight(qRound(headerHeight));
  deleteSelected_->setLabelPx(headerFont);
  deleteSelected_->setIconPx(headerFont + 6);
  kot_->setLabelPx(headerFont - 1);
  // The icon grows with the font but leaves 22 pixels of the header for the label and padding.
  // With a header of 38 and a font of 12 it is the smaller of 20 and 16, so 16.
  kot_->setIconPx(std::min(headerFont + 8, headerHeight - 22));
  void_->setLabelPx(headerFont - 1);
  void_->setIconPx(std::min(headerFont + 8, headerHeight - 22));
  setPx(customerCell_, qRound(headerFont + 1), true);
  footerLayout_->setSpacing(compact ? 4 : 6);
  payLayout_->setSpacing(gap);
  for (auto& [key, button] : payButtons_) {
    button->setFixedHeight(buttonHeight);
    button->setLabelPx(textPx);
    button->setIconPx(compact ? 16 : 18);
    // Narrow: icons only.
    const PosPaymentMethod* method = nullptr;
    for (const PosPaymentMethod& m : inputs_.paymentMethods) {
      if (m.methodKey == key) method = &m;
    }
    // Pay labels are written in both cases, so they return by themselves when the panel widens. On
    // a narrow panel the name moves to the tooltip.
    button->setLabel(narrow ? QString() : (method ? method->label : QString()));
    if (narrow && method) button->setTooltipText(method->label);
  }
  for (PosTileButton* button : {open_, split_}) {
    button->setFixedHeight(buttonHeight);
    button->setLabelPx(textPx);
    button->setIconPx(compact ? 16 : 18);
  }
  // These two labels are only blanked here. refreshButtons writes them again, which is why
  // resizeEvent calls it when the size class changes.
  if (narrow) {
    open_->setLabel(QString());
    split_->setLabel(QString());
    open_->setTooltipText(orvo::tr(QStringLiteral("pos.cart.open")));
    split_->setTooltipText(orvo::tr(QStringLiteral("pos.cart.split")));
  }
  saveDraft_->setFixedHeight(buttonHeight);
  draftRow_->setFixedHeight(buttonHeight);  // also the room it keeps while hidden
  saveDraft_->setLabelPx(textPx);
  unpaidBill_->setFixedSize(buttonHeight, buttonHeight);
  unpaidBill_->setIconPx(compact ? 16 : 18);
  setPx(subtotalLabel_, compact ? 12 : 13);
  setPx(subtotalValue_, compact ? 12 : 13);
  setPx(discountLabel_, compact ? 12 : 13);
  setPx(discountValue_, compact ? 12 : 13);
  setPx(taxLabel_, compact ? 12 : 13);
  setPx(taxValue_, compact ? 12 : 13);
  setPx(totalLabel_, compact ? 14 : 16, true);
  setPx(totalValue_, compact ? 17 : 20, true);
  for (QCheckBox* box : {printInvoiceSwitch_, drawerSwitch_, kitchenSwitch_}) setPx(box, compact ? 11 : 12);
  // The fonts of the switches have just changed, and with them the widths that decide where the
  // rows break.
  static_cast<FlowBox*>(switches_)->relayout();
  lastSizeClass_ = sizeClass;
}

void PosCartPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int sizeClass = isNarrow() ? 2 : (isCompact() ? 1 : 0);
  // The comparison is with the class of the last applySizes call. Coming from narrow to wide, the
  // labels of open and split must be written again before the sizes are applied.
  if (sizeClass != lastSizeClass_) refreshButtons();
  applySizes();
}

void PosCartPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tokensOf(this).colors.surface);
}

// Sees the events of the whole application, so each branch first checks that the event concerns
// this panel. It swallows nothing: the base class answers false, and the event goes on to its
// target.
bool PosCartPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    // A tap on the left part of a line edits it.
    for (auto& [id, row] : rows_) {
      if (watched == row->info()) {
        const CartLine line = row->line();
        // The signal waits for the event loop, so the release is fully delivered before a listener
        // opens an editor. The line is copied, since the row may be refreshed or removed by then,
        // and the guarded pointer covers the panel itself.
        QTimer::singleShot(0, this, [self = QPointer<PosCartPanel>(this), line] {
          if (self) Q_EMIT self->editLine(line);
        });
        break;
      }
    }
  } else if (event->type() == QEvent::MouseButtonPress) {
    // A tap outside every quantity field puts the on-screen keyboard away (its focus loss commits).
    auto* target = qobject_cast<QWidget*>(watched);
    // Presses in other windows, such as the keyboard's if it has its own, are left out, and so are
    // presses on a quantity field, which keeps the keyboard in use.
    if (target && isVisible() && target->window() == window() && !qobject_cast<PosCartQtyEditor*>(target)) {
      // Only a quantity field of this panel that has the focus counts. A press on another editable
      // text keeps the keyboard up, because typing goes on there.
      if (auto* focused = qobject_cast<PosCartQtyEditor*>(QApplication::focusWidget());
          focused && isAncestorOf(focused) && !PosSoftKeyboard::isEditableText(target)) {
        spawn(this, [&] { return PosSoftKeyboard::hide(); }, "selling.cart.hideKeyboard");
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace orvo
