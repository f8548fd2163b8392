/*
 * Shows a sale's cart with its lines, totals, options and payment buttons, and turns what the
 * cashier does there into signals without changing the cart itself. setInputs takes a whole
 * snapshot, keeps it in in_ and brings the widgets into line with it: refreshLines reuses rows by
 * line id, updateRow fills them, and refreshFooter sets the totals and buttons. A tap or a typed
 * quantity leaves as a signal, and its outcome appears when the next snapshot arrives. Two layout
 * switches, slim_ and compact_, are applied to the rows already there and read again when a row is
 * made. The constructor builds the widgets first and refreshes last, because the refreshes use
 * them without checking for null.
 */
#include "features/pos/modern/pos_modern_cart_panel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "core/repositories/catalog_names.h"
#include "features/pos/modern/pos_modern_rules.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/screens/pos_screen_routes.h"
#include "features/pos/services/pos_discount_utils.h"
#include "features/pos/widgets/pos_cart_totals.h"
#include "features/pos/widgets/pos_customer_discount_bar.h"
#include "features/pos/widgets/pos_icons.h"
#include "features/pos/widgets/pos_text_paint.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/look.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

// A left press held this long asks to edit the line; let go sooner, it is a tap that selects it.
constexpr int kLongPressMs = 500;

// The space above and below a cart line's texts; compact, four lines fit above a short screen's footer.
int rowMargin(bool compact) { return compact ? 3 : 7; }

// A null role leaves the label's role property alone, and bold false leaves the weight as it was,
// so this adds to the label's look and does not reset it.
void styleLabel(QLabel* label, int px, const char* role, bool bold = false) {
  if (role) label->setProperty("role", QString::fromLatin1(role));
  QFont f = label->font();
  f.setPixelSize(px);
  if (bold) f.setWeight(QFont::DemiBold);
  label->setFont(f);
}

// A plain-text label in the cart's type.
QLabel* styledLabel(QLabel* label, int px, const char* role, bool bold) {
  // Product names, notes and customer names are shown as typed: with the automatic format, a text
  // holding something like <b> could be read as markup.
  label->setTextFormat(Qt::PlainText);
  styleLabel(label, px, role, bold);
  return label;
}

QLabel* modernLabel(const QString& text, int px, const char* role, QWidget* parent, bool bold = false) {
  return styledLabel(new QLabel(text, parent), px, role, bold);
}

// A plain-text label that wraps at word boundaries and inside a word wider than the line, so a long note
// or add-on list grows its cart line downwards and never widens it.
class WrappingLabel : public QLabel {
public:
  // Word wrap is set for the base label, but the line breaks come from laidOut, which serves both
  // measuring and painting.
  explicit WrappingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return laidOut(width, nullptr); }
  // Asks for the width of the text on one line, with a spare pixel so that rounding does not push
  // the last word onto a second line.
  QSize sizeHint() const override {
    const int oneLine = fontMetrics().horizontalAdvance(text()) + 1;
    return {oneLine, heightForWidth(oneLine)};
  }
  // The small minimum, about four characters wide and one line high, lets the cart get narrower
  // than the text; the extra lines are then asked for through heightForWidth.
  QSize minimumSizeHint() const override { return {fontMetrics().averageCharWidth() * 4, fontMetrics().height()}; }

protected:
  // Paints with the same layout that gave the height, so the breaks on screen are the ones the row
  // made room for. The base label's own painting could break a long word differently.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    laidOut(contentsRect().width(), &painter);
  }

private:
  // The height of the text laid out `width` wide; drawn at the top of the contents when a painter is given.
  int laidOut(int width, QPainter* painter) const {
    QTextLayout layout(text(), font());
    // The text starts at the widget's leading edge, so it sits on the right in a right-to-left
    // screen, while the direction set below follows the text itself. An Arabic note in an English
    // screen is therefore ordered right to left but stays on the left side.
    QTextOption option(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // At least one pixel, because a layout pass can ask for the height at width zero before the
      // row has its size.
      line.setLineWidth(std::max(1, width));
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout.endLayout();
    if (painter) layout.draw(painter, contentsRect().topLeft());
    // Rounded up so the last line is not cut: three lines of 13.5 pixels add up to 40.5 and ask
    // for 41.
    return static_cast<int>(std::ceil(y));
  }
};

// A line's product name: one line cut with an ellipsis, or, in a slim cart, wrapped at word boundaries
// over up to two lines, the second cut with an ellipsis when the name needs more.
class NameLabel : public ElidedLabel {
public:
  explicit NameLabel(QWidget* parent) : ElidedLabel(QString(), parent) {}

  // The line count decides whether the label has a height for its width at all, so the layout has
  // to ask again, and a repaint alone would leave the second line without room.
  void setMaxLines(int lines) {
    if (lines == maxLines_) return;
    maxLines_ = lines;
    updateGeometry();
    update();
  }
  bool hasHeightForWidth() const override { return maxLines_ > 1; }
  int heightForWidth(int width) const override {
    if (maxLines_ <= 1) return ElidedLabel::heightForWidth(width);
    // Never less than one line of the font, so an empty name still holds its place.
    return std::max(fontMetrics().lineSpacing(), static_cast<int>(std::ceil(posTextHeight(block(), std::max(1, width)))));
  }
  // With two lines allowed, the minimum height is that of the name at its present width, which
  // keeps a tight column from squeezing the second line away. The minimum width stays that of the
  // single-line label.
  QSize minimumSizeHint() const override {
    const QSize one = ElidedLabel::minimumSizeHint();
    return maxLines_ > 1 ? QSize(one.width(), heightForWidth(std::max(1, width()))) : one;
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    if (maxLines_ <= 1) {
      ElidedLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    drawPosText(painter, block(), contentsRect());
  }

private:
  // The one description of the text used for both measuring and drawing, so that the height asked
  // for matches what is painted.
  PosTextBlock block() const {
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    // visualAlignment has already turned the leading edge into a real left or right; AlignAbsolute
    // keeps it from being mirrored a second time in a right-to-left screen.
    return {.text = text(), .font = font(), .maxLines = maxLines_, .alignment = horizontal | Qt::AlignTop | Qt::AlignAbsolute};
  }

  int maxLines_ = 1;
};

// Makes a square button whose outer size and icon size are set apart, so compact mode can shrink
// the button later while its icon keeps its pixels.
PosTileButton* iconButton(const QString& name, LineIcon icon, int size, int iconPx, QWidget* parent) {
  auto* button = new PosTileButton(parent);
  button->setObjectName(name);
  button->setIcon(icon);
  button->setIconPx(iconPx);
  button->setFixedSize(size, size);
  return button;
}

// One cart line: a tap selects it, a long press or a right click asks to re-customise it.
class CartLineRow : public QFrame {
public:
  static constexpr int kHighlightMs = 120;

  CartLineRow(PosModernCartPanel* panel, QWidget* parent) : QFrame(parent), panel_(panel) {
    fade_ = new QVariantAnimation(this);
    fade_->setObjectName(QStringLiteral("posModernLineHighlight"));
    fade_->setDuration(kHighlightMs);
    // The animation drives shown_, and paintEvent mixes its colours from that, so a repaint at any
    // moment shows the right stage of the fade.
    QObject::connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      shown_ = value.toReal();
      update();
    });
    press_.setSingleShot(true);
    press_.setInterval(kLongPressMs);
    QObject::connect(&press_, &QTimer::timeout, this, [this] {
      // Remembers that the hold has been answered, so that letting go afterwards does not select
      // the line as well.
      fired_ = true;
      Q_EMIT panel_->editLine(line);
    });
  }

  // The row's own copy of the line, replaced by updateRow on each refresh, so an edit request
  // carries the latest quantity and options and not those the row was made with.
  CartLine line;
  // The price and discount badge sit in `details`, a line of their own under the name, in a slim cart;
  // else at the start of `controls`, before the quantity steps.
  QHBoxLayout* details = nullptr;
  QHBoxLayout* controls = nullptr;

  // Moves the same two labels between the layouts and makes no new ones, so their texts survive
  // the switch. Both layouts must be set and the named labels must exist before this is called.
  void setSlim(bool slim) {
    QWidget* parts[] = {findChild<QWidget*>(QStringLiteral("price")), findChild<QWidget*>(QStringLiteral("discount"))};
    QHBoxLayout* to = slim ? details : controls;
    for (QWidget* part : parts) {
      // The row does not record which layout holds the part, so it is taken out of both; removing
      // a widget from a layout that does not hold it changes nothing.
      details->removeWidget(part);
      controls->removeWidget(part);
    }
    // Inserted at 0 and 1, the price and then the badge come before the stretch that each layout
    // has, and before the quantity steps in `controls`.
    for (int i = 0; i < 2; ++i) to->insertWidget(i, parts[i]);
    findChild<NameLabel*>(QStringLiteral("name"))->setMaxLines(slim ? 2 : 1);
  }

  bool selected() const { return selected_; }
  // The highlight fades in or out over 120 ms on a shown row; a row not yet shown takes it at once.
  void setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    const qreal target = selected ? 1.0 : 0.0;
    fade_->stop();
    if (!isVisible()) {
      shown_ = target;
      update();
      return;
    }
    // Starts from where the highlight is now, not from an end: a row deselected when 0.4 in fades
    // from 0.4 to 0 without a jump to full colour.
    fade_->setStartValue(shown_);
    fade_->setEndValue(target);
    fade_->start();
  }

protected:
  void mousePressEvent(QMouseEvent* event) override {
    // A right click selects before it asks for the edit, so the line is already the chosen one
    // when the editor is requested. It acts on the press and leaves the hold timer alone.
    if (event->button() == Qt::RightButton) {
      Q_EMIT panel_->selectLine(line.id);
      Q_EMIT panel_->editLine(line);
      return;
    }
    if (event->button() != Qt::LeftButton) return;
    fired_ = false;
    press_.start();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Stopped before anything else, so a hold that ends early cannot fire after the finger is
    // gone.
    press_.stop();
    if (event->button() != Qt::LeftButton || fired_) return;
    // A press that slides off the row before it is let go selects nothing, as with an ordinary
    // button.
    if (rect().contains(event->position().toPoint())) Q_EMIT panel_->selectLine(line.id);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorTokens c = tokensOf(this).colors;
    // Mixes each channel, opacity included, by shown_: 0 gives the resting colour, 1 the selected
    // one, and 0.5 the colour halfway between.
    const auto mix = [this](const QColor& from, const QColor& to) {
      return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * shown_,
                              from.greenF() + (to.greenF() - from.greenF()) * shown_,
                              from.blueF() + (to.blueF() - from.blueF()) * shown_,
                              from.alphaF() + (to.alphaF() - from.alphaF()) * shown_);
    };
    p.setPen(QPen(mix(c.border, c.primary), 1));
    p.setBrush(mix(c.surface, c.primarySubtle));
    // Pulled in by half a pixel so the one-pixel border falls on whole pixels and is not clipped
    // at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  }

private:
  PosModernCartPanel* panel_;
  QTimer press_;
  bool fired_ = false;
  bool selected_ = false;
  qreal shown_ = 0;  // how far the highlight is in, 0 to 1
  QVariantAnimation* fade_;
};

// A row of controls that wraps onto further lines when they do not fit, in the reading direction.
class WrapRow : public QWidget {
public:
  explicit WrapRow(QWidget* parent) : QWidget(parent) {
    // The layout asks for a height at a given width only if the size policy says so; without this
    // flag, wrapped controls would get the room of the plain size hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  void add(QWidget* widget) {
    widget->setParent(this);
    items_ << widget;
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(width, false); }
  QSize sizeHint() const override { return {200, arrange(std::max(width(), 200), false)}; }
  // A minimum width of zero means the options never keep the cart wide; they wrap onto more lines
  // instead.
  QSize minimumSizeHint() const override { return {0, arrange(std::max(width(), 1), false)}; }
  // For when an item is shown or hidden: that changes what fits on a line without resizing this
  // widget, so resizeEvent alone would leave gaps or overlaps.
  void relayout() {
    updateGeometry();
    arrange(width(), true);
  }

protected:
  void resizeEvent(QResizeEvent*) override { arrange(width(), true); }

private:
  // Walks the shown items once and returns the height used; with `place` false it only measures,
  // so asking for a height moves nothing. With a width of 200 and items 90, 90 and 60 wide, all 20
  // high, the second starts at 102 and ends at 192, the third would start at 204 and so wraps to y
  // 24, and the height is 44.
  int arrange(int width, bool place) const {
    constexpr int kGapX = 12;
    constexpr int kGapY = 4;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = 0;
    int y = 0;
    int line = 0;
    for (QWidget* item : items_) {
      // Asks for the item's own hidden flag, not whether it is on screen, so the row can be
      // measured before the cart is first shown.
      if (item->isHidden()) continue;
      const QSize hint = item->sizeHint();
      // The first item of a line is never wrapped, even when wider than the row; it is cut to the
      // row's width below, which also avoids an empty line above it.
      if (x > 0 && x + hint.width() > width) {
        x = 0;
        y += line + kGapY;
        line = 0;
      }
      if (place) {
        const int w = std::min(hint.width(), width);
        item->setGeometry(rtl ? width - x - w : x, y, w, hint.height());
      }
      x += hint.width() + kGapX;
      line = std::max(line, hint.height());
    }
    return y + line;
  }

  QList<QWidget*> items_;
};

}  // namespace

// --- quantity control ---

PosModernQtyControl::PosModernQtyControl(const QString& lineId, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("posModernQty_") + lineId);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  minus_ = iconButton(QStringLiteral("posModernQtyMinus"), LineIcon::minus, 26, 14, this);
  plus_ = iconButton(QStringLiteral("posModernQtyPlus"), LineIcon::plus, 26, 14, this);
  text_ = modernLabel(QString(), 13, "strong", this, true);
  text_->setObjectName(QStringLiteral("posModernQtyText"));
  text_->setAlignment(Qt::AlignCenter);
  // A label has no click signal, so the press on the number is caught through eventFilter.
  text_->installEventFilter(this);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("posModernQtyField"));
  field_->setAlignment(Qt::AlignCenter);
  field_->setFrame(false);
  field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field_->hide();
  row->addWidget(minus_);
  row->addWidget(text_);
  row->addWidget(field_);
  row->addWidget(plus_);
  // The control sends the quantity it would like and keeps its own; the number changes when
  // setQuantity brings the answer back. It sets no lower limit here, so a tap at 1 sends 0 and the
  // receiver decides what that means.
  connect(minus_, &PosTileButton::tapped, this, [this] { Q_EMIT stepped(quantity_ - 1); });
  connect(plus_, &PosTileButton::tapped, this, [this] { Q_EMIT stepped(quantity_ + 1); });
  // textEdited comes from the user's typing and not from setText, so putting the filtered text
  // back does not call this again, and filling the field from code does not count as typing.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    typed_ = true;
    const QString kept = posModernQuantityInput(text, fractional_);
    if (kept != text) field_->setText(kept);
  });
  connect(field_, &QLineEdit::returnPressed, this, &PosModernQtyControl::commit);
}

void PosModernQtyControl::setCompact(bool compact) {
  const int step = stepSize(compact);
  minus_->setFixedSize(step, step);
  plus_->setFixedSize(step, step);
}

// Called on every refresh of the line, also while the cashier is typing. The fixed width, 36 for
// fractional quantities and 24 for whole ones, keeps the buttons from moving as the digits change.
void PosModernQtyControl::setQuantity(double quantity, bool fractional) {
  quantity_ = quantity;
  fractional_ = fractional;
  const int middle = fractional ? 36 : 24;
  text_->setFixedWidth(middle);
  field_->setFixedWidth(std::max(middle, 44));
  text_->setText(posModernQuantityText(quantity));
  // While typing, the field keeps what was typed.
  if (!editing_) field_->setText(text_->text());
}

void PosModernQtyControl::startEditing() {
  // Whole-number lines change through the buttons alone. A second call while typing is ignored, as
  // it would throw away what has been typed so far.
  if (!fractional_ || editing_) return;
  editing_ = true;
  typed_ = false;
  field_->setText(text_->text());
  text_->hide();
  field_->show();
  field_->setFocus(Qt::MouseFocusReason);
  // The old number is selected whole, so the first key replaces it.
  field_->selectAll();
}

bool PosModernQtyControl::eventFilter(QObject* watched, QEvent* event) {
  // The press starts typing (the row around would take the release otherwise).
  if (watched == text_ && event->type() == QEvent::MouseButtonPress) {
    // Passes the press on for a whole-number line, so a tap on its number can still count as a tap
    // on the row.
    if (!fractional_) return false;
    startEditing();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void PosModernQtyControl::commit() {
  // The field opens with the label's two decimals: submitted as it opened, the line keeps its exact
  // quantity (0.125 does not become 0.13).
  const std::optional<double> value =
      typed_ ? posModernCommittedQuantity(field_->text(), fractional_) : std::nullopt;
  // Cleared before the signal goes out: if the receiver answers at once with setQuantity, the
  // field must already be free to take the new number.
  editing_ = false;
  field_->hide();
  text_->show();
  if (value) {
    // The label still shows the old quantity at this point; the new one arrives with the next
    // setQuantity, so a refused change leaves the old number standing.
    Q_EMIT set(*value);
  } else {
    // Nothing was typed, or the text gave no usable quantity: no signal is sent and the field goes
    // back to the label's number.
    field_->setText(text_->text());
  }
}

// --- panel ---

PosModernCartPanel::PosModernCartPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("posModernCart"));
  auto* column = new QVBoxLayout(this);
  column_ = column;
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(10);

  // Header.
  auto* header = new QHBoxLayout;
  header_ = header;
  header->setSpacing(10);
  avatar_ = modernLabel(QString(), 13, nullptr, this, true);
  avatar_->setObjectName(QStringLiteral("posModernCartAvatar"));
  avatar_->setAlignment(Qt::AlignCenter);
  avatar_->setFixedSize(38, 38);
  avatar_->setProperty("role", QStringLiteral("countBadge"));
  header->addWidget(avatar_);
  auto* names = new QVBoxLayout;
  names->setSpacing(0);
  // A customer's name, or the sale's own title, is cut with an ellipsis where the header is narrow.
  title_ = styledLabel(new ElidedLabel(QString(), this), 15, "title", true);
  title_->setObjectName(QStringLiteral("posModernCartTitle"));
  subtitle_ = styledLabel(new ElidedLabel(QString(), this), 12, "muted", false);
  subtitle_->setObjectName(QStringLiteral("posModernCartSubtitle"));
  names->addWidget(title_);
  names->addWidget(subtitle_);
  // The names take the spare width, which pushes the two buttons to the far edge and gives the
  // ellipsis a width to work with.
  header->addLayout(names, 1);
  kot_ = iconButton(QStringLiteral("posModernCartKot"), LineIcon::kitchen, 36, 18, this);
  kot_->setTone(PosTone::outline);
  kot_->setTooltipText(orvo::tr(QStringLiteral("pos.cart.print_kot")));
  connect(kot_, &PosTileButton::tapped, this, &PosModernCartPanel::printKot);
  header->addWidget(kot_);
  void_ = iconButton(QStringLiteral("posModernCartVoid"), LineIcon::trash, 36, 18, this);
  void_->setTone(PosTone::outline);
  void_->setTooltipText(orvo::tr(QStringLiteral("pos.cart.void_order")));
  connect(void_, &PosTileButton::tapped, this, &PosModernCartPanel::voidRequested);
  header->addWidget(void_);
  column->addLayout(header);

  // Lines, or the empty cart.
  body_ = new QStackedWidget(this);
  auto* empty = new QWidget(body_);
  empty->setObjectName(QStringLiteral("posModernCartEmpty"));
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->addStretch(1);
  auto* emptyIcon = new QLabel(empty);
  emptyIcon->setPixmap(lineIconPixmap(LineIcon::shoppingBag, lookTokens(Look::Modern).colors.muted, 36));
  emptyIcon->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyIcon);
  auto* emptyTitle = modernLabel(orvo::tr(QStringLiteral("pos.modern.cart_empty")), 15, "strong", empty, true);
  emptyTitle->setObjectName(QStringLiteral("posModernCartEmptyTitle"));
  emptyTitle->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyTitle);
  auto* emptyHint = modernLabel(orvo::tr(QStringLiteral("pos.modern.cart_empty_hint")), 12, "muted", empty);
  emptyHint->setObjectName(QStringLiteral("posModernCartEmptyHint"));
  emptyHint->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyHint);
  emptyColumn->addStretch(1);
  // The empty cart is page 0 and the list of lines page 1; refreshLines picks them by these
  // numbers, so the order of the two addWidget calls matters.
  body_->addWidget(empty);
  scroll_ = new QScrollArea(body_);
  scroll_->setObjectName(QStringLiteral("posModernCartLines"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  // Rows must fit the width they get, which is why their texts wrap or are cut; there is no
  // sideways scrolling to reach the remove button.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new QWidget;
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 4, 0);
  listLayout_->setSpacing(6);
  // The stretch stays last because refreshLines inserts rows by index in front of it; it keeps a
  // short cart's lines at the top and takes up the rest.
  listLayout_->addStretch(1);
  scroll_->setWidget(list_);
  // Has to follow setWidget, which turns the background fill of its widget on. With it off, the
  // panel's own rounded surface shows through behind the lines.
  list_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  body_->addWidget(scroll_);
  column->addWidget(body_, 1);

  // Footer.
  if (QWidget* summary = container_.read(posScreenWidgetsProvider)->customFieldsSummary(container_, this)) {
    customFields_ = summary;
    column->addWidget(summary);
  }
  discountBar_ = new PosCustomerDiscountBar(container_, this);
  discountBar_->setModernStyle();
  column->addWidget(discountBar_);
  totals_ = new QWidget(this);
  totals_->setObjectName(QStringLiteral("posModernCartTotals"));
  totalsLayout_ = new QGridLayout(totals_);
  totalsLayout_->setContentsMargins(0, 0, 0, 0);
  totalsLayout_->setVerticalSpacing(2);
  totalsLayout_->setHorizontalSpacing(14);
  // Each row's object name keeps its English id; the label reads in the screen's language.
  const std::pair<const char*, const char*> totalRows[] = {{"Subtotal", "pos.modern.subtotal"},
                                                           {"Discount", "pos.modern.discount"},
                                                           {"Tax", "pos.modern.tax"},
                                                           {"Total", "pos.modern.total"}};
  // The order fixes the indexes used elsewhere: 0 subtotal, 1 discount, 2 tax, 3 total.
  // refreshFooter and placeTotals address the rows by number, so a new row cannot be put between
  // them without changing both.
  for (const auto& [id, key] : totalRows) {
    const bool emphasised = qstrcmp(id, "Total") == 0;
    auto* row = new QWidget(totals_);
    row->setObjectName(QStringLiteral("posModernTotal_") + QLatin1String(id));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = modernLabel(orvo::tr(QLatin1String(key)), emphasised ? 15 : 12, emphasised ? "strong" : "muted", row,
                             emphasised);
    name->setObjectName(QStringLiteral("label"));
    auto* value = modernLabel(QString(), emphasised ? 17 : 12, emphasised ? "accent" : "strong", row, emphasised);
    value->setObjectName(QStringLiteral("amount"));
    layout->addWidget(name);
    layout->addStretch(1);
    layout->addWidget(value);
    totalRows_ << row;
  }
  placeTotals();
  column->addWidget(totals_);

  auto* options = new WrapRow(this);
  options_ = options;
  optInvoice_ = new QCheckBox(orvo::tr(QStringLiteral("pos.cart.print_invoice")), options_);
  optInvoice_->setObjectName(QStringLiteral("posModernOptInvoice"));
  optKitchen_ = new QCheckBox(orvo::tr(QStringLiteral("pos.cart.print_kot")), options_);
  optKitchen_->setObjectName(QStringLiteral("posModernOptKitchen"));
  optDrawer_ = new QCheckBox(orvo::tr(QStringLiteral("pos.cart.open_cash_drawer")), options_);
  optDrawer_->setObjectName(QStringLiteral("posModernOptDrawer"));
  for (QCheckBox* box : {optInvoice_, optKitchen_, optDrawer_}) options->add(box);
  // clicked is sent for the user's click and not for setChecked, so refreshFooter can set the
  // boxes from the inputs without sending the same choice back as a change.
  connect(optInvoice_, &QCheckBox::clicked, this, &PosModernCartPanel::printInvoiceChanged);
  connect(optKitchen_, &QCheckBox::clicked, this, &PosModernCartPanel::printKitchenChanged);
  connect(optDrawer_, &QCheckBox::clicked, this, &PosModernCartPanel::openCashDrawerChanged);
  column->addWidget(options_);

  methods_ = new QWidget(this);
  methods_->setObjectName(QStringLiteral("posModernPayMethods"));
  auto* methodsRow = new QHBoxLayout(methods_);
  methodsRow->setContentsMargins(0, 0, 0, 0);
  methodsRow->setSpacing(6);
  column->addWidget(methods_);
  noMethods_ = modernLabel(orvo::tr(QStringLiteral("pos.cart.no_payment_methods")), 12, "muted", this);
  noMethods_->setObjectName(QStringLiteral("posModernNoMethods"));
  column->addWidget(noMethods_);

  payRow_ = new QWidget(this);
  auto* payRow = new QHBoxLayout(payRow_);
  payRow->setContentsMargins(0, 0, 0, 0);
  payRow->setSpacing(6);
  payment_ = new PosTileButton(payRow_);
  payment_->setObjectName(QStringLiteral("posModernPayment"));
  payment_->setArrangement(PosTileButton::Arrangement::row);
  payment_->setIcon(LineIcon::payments);
  payment_->setIconPx(18);
  payment_->setLabel(orvo::tr(QStringLiteral("pos.cart.payment")));
  payment_->setLabelPx(15);
  payment_->setBold(true);
  payment_->setTone(PosTone::accent);
  payment_->setFixedHeight(46);
  connect(payment_, &PosTileButton::tapped, this, &PosModernCartPanel::paymentRequested);
  // Payment has twice the stretch of the draft button, and the bill button keeps its fixed square.
  // In a row 300 wide with all three shown, 242 are left after the square and two gaps, so about
  // 161 and 81.
  payRow->addWidget(payment_, 2);
  saveDraft_ = new PosTileButton(payRow_);
  saveDraft_->setObjectName(QStringLiteral("posModernSaveDraft"));
  saveDraft_->setLabelPx(13);
  saveDraft_->setMaxLines(2);
  saveDraft_->setTone(PosTone::outline);
  saveDraft_->setFixedHeight(46);
  connect(saveDraft_, &PosTileButton::tapped, this, &PosModernCartPanel::saveDraftRequested);
  payRow->addWidget(saveDraft_, 1);
  unpaid_ = iconButton(QStringLiteral("posModernUnpaidBill"), LineIcon::receipt, 46, 20, payRow_);
  unpaid_->setTone(PosTone::outline);
  unpaid_->setTooltipText(orvo::tr(QStringLiteral("pos.checkout.draft_bill_unpaid")));
  connect(unpaid_, &PosTileButton::tapped, this, &PosModernCartPanel::unpaidBillRequested);
  payRow->addWidget(unpaid_);
  column->addWidget(payRow_);

  addOutlineShadow(this, 24, 10, lookTokens(Look::Modern).colors.shadow);
  // Fills the texts and button states from the inputs the panel starts with. Compared with
  // themselves these show no change, so for an empty cart setInputs does not touch the lines, and
  // refreshLines is called on its own to choose the empty page.
  setInputs(in_);
  refreshLines();
  refreshFooter();
}

// The panel paints its own rounded surface; the colour is read at each paint, so it follows the
// look the widget has at that time.
void PosModernCartPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(tokensOf(this).colors.surface);
  p.drawRoundedRect(QRectF(rect()), 22, 22);
}

void PosModernCartPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Compact depends on the panel's own height, not the window's. applyCompact returns at once when
  // the answer is the same, so dragging a window edge does not lay out the rows at every step.
  applyCompact(height() < kCompactBelow);
}

// Changes the rows that exist now; a row made later reads slim_ in makeRow, so the flag has to be
// stored even when the cart is empty.
void PosModernCartPanel::applySlim(bool slim) {
  if (slim == slim_) return;
  slim_ = slim;
  header_->setSpacing(slim ? 6 : 10);
  for (QWidget* row : std::as_const(rows_)) static_cast<CartLineRow*>(row)->setSlim(slim);
}

// Resizes what is already built. The same sizes are chosen again in makeRow and refreshFooter for
// rows and payment buttons made later, so a changed number has to be changed there too.
void PosModernCartPanel::applyCompact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  const int margin = compact ? 8 : 12;
  column_->setContentsMargins(margin, margin, margin, margin);
  column_->setSpacing(compact ? 5 : 10);
  avatar_->setFixedSize(compact ? 30 : 38, compact ? 30 : 38);
  for (PosTileButton* button : {kot_, void_}) button->setFixedSize(compact ? 30 : 36, compact ? 30 : 36);
  const int pay = compact ? 40 : 46;
  payment_->setFixedHeight(pay);
  saveDraft_->setFixedHeight(pay);
  unpaid_->setFixedSize(pay, pay);
  // Four or more methods put the icon above the label and need taller buttons. The threshold must
  // match the one in refreshFooter, or a resize would give stacked buttons the height of the plain
  // ones.
  const bool stacked = shownMethods_.size() >= 4;
  for (PosTileButton* button : methodButtons_) button->setFixedHeight(stacked ? (compact ? 50 : 58) : pay);
  listLayout_->setSpacing(compact ? 3 : 6);
  for (QWidget* row : std::as_const(rows_)) {
    row->layout()->setContentsMargins(10, rowMargin(compact), 6, rowMargin(compact));
    row->findChild<PosModernQtyControl*>()->setCompact(compact);
    const int step = PosModernQtyControl::stepSize(compact);
    row->findChild<PosTileButton*>(QStringLiteral("posModernLineRemove"))->setFixedSize(step, step);
  }
  // Comes after compact_ is set, since placeTotals reads it to choose the arrangement.
  placeTotals();
}

// Each total on its own row; compact, the subtotal, discount and tax share the first row and the total
// has the second.
void PosModernCartPanel::placeTotals() {
  // Rows are taken out before they are placed again so none is held twice. The stretches are reset
  // as well because the grid remembers them, and a column left over from the other arrangement
  // would keep its share of the width.
  for (QWidget* row : totalRows_) totalsLayout_->removeWidget(row);
  for (int c = 0; c < 3; ++c) totalsLayout_->setColumnStretch(c, 0);
  if (!compact_) {
    for (int i = 0; i < totalRows_.size(); ++i) totalsLayout_->addWidget(totalRows_.at(i), i, 0, 1, 3);
    totalsLayout_->setColumnStretch(0, 1);
    return;
  }
  int column = 0;
  for (int i = 0; i < 3; ++i) {
    QWidget* row = totalRows_.at(i);
    // A hidden discount does not use up a column: the subtotal is in column 0, the tax moves up to
    // column 1, and the two share the width. With a discount the tax is in column 2.
    if (row->isHidden()) {
      totalsLayout_->addWidget(row, 2, 0);  // out of the way until it shows
      continue;
    }
    totalsLayout_->setColumnStretch(column, 1);
    totalsLayout_->addWidget(row, 0, column++);
  }
  // The total spans the three columns, so its amount reaches the far edge however many share the
  // row above.
  totalsLayout_->addWidget(totalRows_.at(3), 1, 0, 1, 3);
}

void PosModernCartPanel::setInputs(const PosModernCartInputs& in) {
  // Compared before in_ is overwritten, or nothing would ever look changed. A new selection or
  // language counts too, since both show in the rows; the row count catches rows that are out of
  // step with the lines.
  const bool linesChanged = in.lines != in_.lines || in.selectedLineId != in_.selectedLineId ||
                            in.languageCode != in_.languageCode || rows_.size() != in.lines.size();
  in_ = in;
  const std::optional<QString> name = in.customer ? std::optional<QString>(in.customer->name) : std::nullopt;
  avatar_->setText(posModernInitials(name));
  // A customer whose name is empty or only spaces gets the walk-in title, so the header is never
  // blank.
  title_->setText(in.customer && !in.customer->name.trimmed().isEmpty() ? in.customer->name
                                                                         : orvo::tr(QStringLiteral("pos.modern.walk_in_sale")));
  subtitle_->setText(in.subtitle);
  kot_->setVisible(in.kitchenOption);
  kot_->setEnabled(!in.lines.isEmpty());
  void_->setEnabled(!in.lines.isEmpty());
  discountBar_->setCustomer(in.customer);
  if (linesChanged) refreshLines();
  // Runs even when the lines are the same, because busy, the discount, the options and the payment
  // methods can change on their own.
  refreshFooter();
}

QWidget* PosModernCartPanel::makeRow(const CartLine& line) {
  // The name across the whole row, its packaging unit on a line of its own under it, the note and add-ons
  // wrapped at the same width; then the price, the quantity steps, the total and the remove mark. A name
  // of a few words is read whole at the cart's starting width instead of sharing its line with the
  // controls.
  //
  //   | Grilled Halloumi Vegetable Platter              |
  //   | Piece                                           |
  //   | No onions, the sauce on the side please         |
  //   | 14.95 × 1   [-10%]         (-) 1 (+)  14.95  x  |
  //
  // In a slim cart the name may take two lines, and the price a line of its own:
  //
  //   | Grilled Halloumi Vegetable      |
  //   | Platter                         |
  //   | Piece                           |
  //   | 14.95 × 1   [-10%]              |
  //   |           (-) 1 (+)  14.95  x   |
  auto* row = new CartLineRow(this, list_);
  row->setObjectName(QStringLiteral("posModernCartLine_") + line.id);
  auto* layout = new QVBoxLayout(row);
  const int v = rowMargin(compact_);
  layout->setContentsMargins(10, v, 6, v);
  layout->setSpacing(1);
  // The texts are left empty here; updateRow finds each label by its object name and fills it, so
  // these names must stay in step with the ones used there and in setSlim.
  auto* name = new NameLabel(row);
  styleLabel(name, 13, "strong", true);
  name->setObjectName(QStringLiteral("name"));
  auto* unit = new ElidedLabel(QString(), row);
  styleLabel(unit, 11, "muted");
  unit->setObjectName(QStringLiteral("unit"));
  auto* note = new WrappingLabel(row);
  styleLabel(note, 11, "accent");
  note->setObjectName(QStringLiteral("note"));
  auto* addons = new WrappingLabel(row);
  styleLabel(addons, 11, "accent");
  addons->setObjectName(QStringLiteral("addons"));
  for (QLabel* label : std::initializer_list<QLabel*>{name, unit, note, addons}) layout->addWidget(label);

  auto* details = new QHBoxLayout;
  details->setSpacing(6);
  details->addStretch(1);
  layout->addLayout(details);
  auto* controls = new QHBoxLayout;
  controls->setSpacing(6);
  auto* price = new ElidedLabel(QString(), row);
  styleLabel(price, 11, "muted");
  price->setObjectName(QStringLiteral("price"));
  auto* badge = modernLabel(QString(), 10, "error", row, true);
  badge->setObjectName(QStringLiteral("discount"));
  // Its own width while the row has room, cut with an ellipsis when it has not.
  price->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  controls->addWidget(price);
  controls->addWidget(badge);
  controls->addStretch(1);
  auto* qty = new PosModernQtyControl(line.id, row);
  qty->setCompact(compact_);
  // The handlers keep a copy of the id: `line` is a reference that need not outlive this call,
  // while the row goes on through many refreshes.
  const QString id = line.id;
  connect(qty, &PosModernQtyControl::stepped, this, [this, id](double q) { Q_EMIT quantityChanged(id, q); });
  connect(qty, &PosModernQtyControl::set, this, [this, id](double q) { Q_EMIT quantityChanged(id, q); });
  controls->addWidget(qty);
  auto* total = modernLabel(QString(), 13, "strong", row, true);
  total->setObjectName(QStringLiteral("total"));
  // A common least width lines the totals and the quantity steps up from row to row for amounts
  // that fit in it; a longer amount widens its own row.
  total->setMinimumWidth(56);
  total->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  total->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
  controls->addWidget(total);
  const int step = PosModernQtyControl::stepSize(compact_);
  auto* remove = iconButton(QStringLiteral("posModernLineRemove"), LineIcon::close, step, 14, row);
  remove->setTone(PosTone::flat);
  connect(remove, &PosTileButton::tapped, this, [this, id] { Q_EMIT deleteLine(id); });
  controls->addWidget(remove);
  layout->addLayout(controls);
  row->details = details;
  row->controls = controls;
  // Done last, because setSlim uses both layouts and looks up the name, price and badge that were
  // added above.
  if (slim_) row->setSlim(true);
  return row;
}

// Brings one row up to date from its line, whether the row is new or reused, so everything that
// can change between two snapshots has to be set here and not in makeRow.
void PosModernCartPanel::updateRow(QWidget* widget, const CartLine& line, bool selected) {
  auto* row = static_cast<CartLineRow*>(widget);
  row->line = line;
  row->setSelected(selected);
  // Sets a label's text and hides it when there is none, so a line without a unit, note or add-ons
  // is only as tall as its name and controls.
  const auto set = [row](const char* name, const QString& text) {
    auto* label = row->findChild<QLabel*>(QString::fromLatin1(name));
    label->setText(text);
    label->setVisible(!text.isEmpty());
  };
  set("name", productDisplayName(line.product, in_.languageCode));
  const std::optional<ProductPackaging> packaging = line.selectedPackaging();
  set("unit", packaging ? packaging->unitName.trimmed() : QString());
  const CartLineFoodOptions options = line.foodOptions.value_or(CartLineFoodOptions{});
  set("note", options.note.value_or(QString()).trimmed());
  set("addons", options.hasAddons() ? options.addonSummary(QStringLiteral(" · ")) : QString());
  // The unit and the line as the invoice prices them, as the classic rows and the footer show them.
  set("price", formatCents(posLineUnitCents(line)) + QStringLiteral(" × ") + posModernQuantityText(line.quantity));
  set("discount", formatLineDiscountLabel(line));
  set("total", formatCents(posLineAmountCents(line)));
  // The total keeps its place whatever its text, unlike the labels that go away when empty.
  row->findChild<QLabel*>(QStringLiteral("total"))->show();
  auto* qty = row->findChild<PosModernQtyControl*>();
  // A line without a packaging may be sold in fractions; with one, the packaging's own setting
  // decides whether the number can be typed.
  qty->setQuantity(line.quantity, !packaging || packaging->allowFractional);
  row->update();
}

// Matches rows to lines by id and keeps a row whose line is still there, so a quantity being typed
// or a fading highlight survives a refresh. Line ids must be unique in a cart, since rows_ holds
// one row for each.
void PosModernCartPanel::refreshLines() {
  body_->setCurrentIndex(in_.lines.isEmpty() ? 0 : 1);
  QHash<QString, QWidget*> kept;
  for (const CartLine& line : in_.lines) {
    // Taking the row out of rows_ leaves there just the rows whose line is gone, which the next
    // loop removes.
    QWidget* row = rows_.take(line.id);
    if (!row) row = makeRow(line);
    kept.insert(line.id, row);
  }
  for (QWidget* gone : std::as_const(rows_)) {
    listLayout_->removeWidget(gone);
    // Deleted later and not at once, because the refresh may have been set off by a button inside
    // this very row, whose handler is still running.
    gone->deleteLater();
  }
  rows_ = kept;
  // The rows in the cart's order, each with its own line.
  for (int i = 0; i < in_.lines.size(); ++i) {
    const CartLine& line = in_.lines.at(i);
    QWidget* row = rows_.value(line.id);
    // Taken out first so the layout does not hold the row twice. After step i the first i + 1
    // places are final: going from A, B, C to C, A, B, the first step already gives C, A, B and
    // the others put their rows back in place.
    listLayout_->removeWidget(row);
    listLayout_->insertWidget(i, row);
    updateRow(row, line, in_.selectedLineId && *in_.selectedLineId == line.id);
  }
}

void PosModernCartPanel::refreshFooter() {
  // Totals as the invoice will carry them (the classic panel's display totals): they add up, and the
  // tax is what the invoice charges after the cart discount.
  const PosCartDisplayTotals totals = posCartDisplayTotals(in_.lines, in_.cartDiscountAmount, in_.cartDiscountPercent);
  const auto setRow = [this](int index, const QString& amount, bool shown) {
    QWidget* row = totalRows_.at(index);
    row->findChild<QLabel*>(QStringLiteral("amount"))->setText(amount);
    row->setVisible(shown);
  };
  // Read before setRow changes it. Compact totals are placed by which rows show, so the grid is
  // rebuilt when the discount appears or goes, and left alone otherwise.
  const bool discountWasShown = !totalRows_.at(1)->isHidden();
  setRow(0, formatCents(totals.subtotalCents), true);
  // The discount is held as a positive number of cents and shown negated, so the column reads as a
  // sum.
  setRow(1, formatCents(-totals.discountCents), totals.showsDiscount);
  setRow(2, formatCents(totals.taxCents), true);
  setRow(3, formatCents(totals.totalCents), true);
  if (discountWasShown != totals.showsDiscount) placeTotals();

  options_->setVisible(in_.invoiceOption || in_.kitchenOption || in_.drawerOption);
  optInvoice_->setVisible(in_.invoiceOption);
  optInvoice_->setChecked(in_.printInvoice);
  optKitchen_->setVisible(in_.kitchenOption);
  optKitchen_->setChecked(in_.printKitchen);
  optDrawer_->setVisible(in_.drawerOption);
  optDrawer_->setChecked(in_.openCashDrawer);
  // Comes after the boxes are shown or hidden, since the wrapping depends on which of them take
  // room.
  static_cast<WrapRow*>(options_)->relayout();

  const bool cartEmpty = in_.lines.isEmpty();
  const bool mayAct = !cartEmpty && !in_.busy;
  // Buttons are rebuilt only when the list of methods differs, so an ordinary cart change keeps
  // them and just sets their state below. The old ones are deleted later because a tap on one of
  // them may have led here.
  if (shownMethods_ != in_.paymentMethods) {
    for (PosTileButton* button : methodButtons_) button->deleteLater();
    methodButtons_.clear();
    shownMethods_ = in_.paymentMethods;
    // This `compact` means four or more methods side by side, which need the stacked arrangement;
    // compact_ is the short panel. The two combine in the height: four methods are 58 high, or 50
    // in a short panel, and three are 46, or 40.
    const bool compact = shownMethods_.size() >= 4;
    for (const PosPaymentMethod& method : shownMethods_) {
      auto* button = new PosTileButton(methods_);
      button->setObjectName(QStringLiteral("posModernPay_") + method.methodKey);
      button->setArrangement(compact ? PosTileButton::Arrangement::stacked : PosTileButton::Arrangement::row);
      button->setIcon(paymentMethodLineIcon(method));
      button->setIconPx(18);
      button->setLabel(method.label);
      button->setLabelPx(12);
      button->setMaxLines(compact ? 4 : 2);
      button->setFixedHeight(compact ? (compact_ ? 50 : 58) : (compact_ ? 40 : 46));
      const std::optional<QColor> fg = parseHexColor(method.textColor);
      const std::optional<QColor> bg = parseHexColor(method.backgroundColor);
      // Custom colours are used only when both the text and the background can be read; with just
      // one of them the button takes the plain tone, as a single colour could leave the label hard
      // to read.
      if (fg && bg) {
        button->setCustomColors(*bg, *fg, *bg);
        button->setTone(PosTone::custom);
      } else {
        button->setTone(PosTone::plain);
      }
      const QString key = method.methodKey;
      connect(button, &PosTileButton::tapped, this, [this, key] { Q_EMIT payWithMethod(key); });
      static_cast<QHBoxLayout*>(methods_->layout())->addWidget(button, 1);
      methodButtons_ << button;
    }
  }
  methods_->setVisible(!shownMethods_.isEmpty());
  noMethods_->setVisible(shownMethods_.isEmpty());
  // Buttons and methods were filled in the same loop, so index i means the same method in both
  // lists.
  for (int i = 0; i < methodButtons_.size(); ++i) {
    PosTileButton* button = methodButtons_.at(i);
    button->setEnabled(mayAct);
    button->setBusy(in_.busy);
    const PosPaymentMethod& method = shownMethods_.at(i);
    const std::optional<QColor> fg = parseHexColor(method.textColor);
    const std::optional<QColor> bg = parseHexColor(method.backgroundColor);
    if (fg && bg) {
      QColor f = *fg;
      QColor b = *bg;
      // Custom colours do not follow the plain and pale tones, so a button that cannot be used is
      // faded here through its opacity, on copies, leaving the method's colours as they are.
      if (!mayAct) {
        f.setAlphaF(0.45);
        b.setAlphaF(0.55);
      }
      button->setCustomColors(b, f, b);
    } else {
      button->setTone(mayAct ? PosTone::plain : PosTone::pale);
    }
  }

  const bool hasMethods = !shownMethods_.isEmpty();
  // The row stays while any of its three buttons has a use, so saving a draft is possible even
  // where no payment method is set up.
  payRow_->setVisible(hasMethods || in_.saveDraftSwitch || in_.unpaidAction);
  payment_->setVisible(hasMethods);
  payment_->setEnabled(mayAct);
  saveDraft_->setVisible(in_.saveDraftSwitch);
  saveDraft_->setLabel(orvo::tr(in_.draftOpen ? QStringLiteral("pos.checkout.update_draft")
                                              : QStringLiteral("pos.checkout.save_draft")));
  saveDraft_->setEnabled(mayAct);
  unpaid_->setVisible(in_.unpaidAction);
  // Unlike payment and the draft, this does not need lines in the cart; it waits only while the
  // panel is busy.
  unpaid_->setEnabled(!in_.busy);
}

PosModernQtyControl* PosModernCartPanel::quantityControl(const QString& lineId) const {
  QWidget* row = rows_.value(lineId);
  // Null for a line that is not in the cart, so callers have to check before they use it.
  return row ? row->findChild<PosModernQtyControl*>() : nullptr;
}

QStringList PosModernCartPanel::totalLabels() const {
  QStringList out;
  for (QWidget* row : totalRows_) {
    // isHidden looks at the row's own flag, so the answer is right even before the panel itself is
    // on screen.
    if (!row->isHidden()) out << row->findChild<QLabel*>(QStringLiteral("label"))->text();
  }
  return out;
}

// The label is compared with the translated text, so callers pass it in the screen's language, as
// totalLabels returns it. An unknown label and a hidden row, such as a discount of nothing, both
// give an empty string.
QString PosModernCartPanel::totalAmount(const QString& label) const {
  for (QWidget* row : totalRows_) {
    if (!row->isHidden() && row->findChild<QLabel*>(QStringLiteral("label"))->text() == label) {
      return row->findChild<QLabel*>(QStringLiteral("amount"))->text();
    }
  }
  return {};
}

PosTileButton* PosModernCartPanel::methodButton(const QString& methodKey) const {
  for (PosTileButton* button : methodButtons_) {
    // The method key is found again through the object name given in refreshFooter, so the prefix
    // must be the same in both places.
    if (button->objectName() == QStringLiteral("posModernPay_") + methodKey) return button;
  }
  return nullptr;
}

// The first button stands for the row, since the buttons are given one common height; 0 means
// there are no methods.
int PosModernCartPanel::methodRowHeight() const { return methodButtons_.isEmpty() ? 0 : methodButtons_.first()->height(); }

// Lists the boxes this sale offers, ticked or not, in the order in which they are laid out.
QList<QCheckBox*> PosModernCartPanel::printOptions() const {
  QList<QCheckBox*> out;
  for (QCheckBox* box : {optInvoice_, optKitchen_, optDrawer_}) {
    if (!box->isHidden()) out << box;
  }
  return out;
}

}  // namespace orvo
