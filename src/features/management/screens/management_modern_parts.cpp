/*
 * Builds the pieces of the modern management layout: a white rounded card, the navigation tile,
 * and the sidebar and header cards based on that card. The widgets hold no navigation logic;
 * clicks leave as signals, and the owner answers by calling present() or setTitle(). present() is
 * where the sidebar takes its entries, selection, width and translated texts, so it has to be
 * called again after any of them changes. Tiles paint themselves from their selected, collapsed
 * and hovered flags, and each change of a flag asks for a repaint.
 */
#include "features/management/screens/management_modern_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/management/screens/management_navigation.h"
#include "features/management/widgets/shared/management_modern_scope.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {
namespace {

// fromRgba() reads alpha, red, green, blue, so the leading FF means opaque: 0xFF2563EB is red 37,
// green 99, blue 235.
const QColor kModernPrimary = QColor::fromRgba(0xFF2563EB);
const QColor kModernMuted = QColor::fromRgba(0xFF64748B);
const QColor kModernText = QColor::fromRgba(0xFF0F172A);
const QColor kModernBorder = QColor::fromRgba(0xFFE2E8F0);
const QColor kModernSecondary = QColor::fromRgba(0xFFF1F5F9);

// Sizes are in pixels, not points. The weight uses Qt's numeric scale, where 400 is normal, 500
// medium and 600 demi-bold.
QFont modernFont(int size, int weight) {
  QFont font;
  font.setPixelSize(size);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

// The parent owns the button. Its click is not connected here; each caller that needs one does
// that.
QToolButton* modernIconButton(LineIcon icon, const char* name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(lineIconSet(icon, kModernText, 20));
  button->setIconSize(QSize(20, 20));
  button->setMinimumSize(36, 36);
  button->setProperty("variant", QStringLiteral("icon"));
  return button;
}

}  // namespace

ManagementModernCard::ManagementModernCard(int radius, QWidget* parent) : QWidget(parent), radius_(radius) {
  // The shadow colour is the text colour (15, 23, 42) with alpha 20 of 255, about 8 percent.
  addSoftShadow(this, 24, 6, QColor(15, 23, 42, 20));
}

// Fills just the rounded shape and leaves the corners outside it unpainted.
void ManagementModernCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

// ---- tile -----------------------------------------------------------------------------------------

ManagementModernNavTile::ManagementModernNavTile(const QString& sectionId, LineIcon icon, const QString& label,
                                                 QWidget* parent)
    : QWidget(parent), sectionId_(sectionId), icon_(icon), label_(label) {
  setObjectName(QStringLiteral("navTile_") + sectionId);
  // The label is painted rather than held in a child widget, so assistive tools get it from here.
  // The tooltip also names the tile when it is collapsed to its icon.
  setAccessibleName(label);
  setToolTip(label);
  setCursor(Qt::PointingHandCursor);
  // Matches the 40 pixel square that paintEvent() draws in collapsed mode.
  setFixedHeight(40);
}

void ManagementModernNavTile::setSelected(bool selected) {
  selected_ = selected;
  update();
}

void ManagementModernNavTile::setCollapsed(bool collapsed) {
  collapsed_ = collapsed;
  update();
}

void ManagementModernNavTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
  painter.setPen(Qt::NoPen);
  if (collapsed_) {
    // Centred across the width: a tile 60 wide puts the square at x = 10. The icon, 18 wide, is
    // centred in it by stepping back 9 from the middle.
    const QRectF square((width() - 40) / 2.0, 0, 40, 40);
    if (selected_) {
      painter.setBrush(kModernPrimary);
      painter.drawRoundedRect(square, 10, 10);
    } else if (hovered_) {
      painter.setBrush(kModernSecondary);
      painter.drawRoundedRect(square, 10, 10);
    }
    paintLineIcon(painter, icon_, QRectF(square.center().x() - 9, square.center().y() - 9, 18, 18),
                  selected_ ? QColor(Qt::white) : kModernMuted);
    return;
  }
  if (selected_ || hovered_) {
    painter.setBrush(selected_ ? kModernSecondary : QColor::fromRgba(0xFFF8FAFC));
    painter.drawRoundedRect(box, 10, 10);
  }
  const bool rtl = isRightToLeft();
  // Mirrored by hand for right-to-left. In a tile 240 wide the box runs from 2 to 238, so the icon
  // spans 14 to 32 left-to-right and 208 to 226 right-to-left.
  const QRectF icon(rtl ? box.right() - 12 - 18 : box.left() + 12, box.center().y() - 9, 18, 18);
  paintLineIcon(painter, icon_, icon, selected_ ? kModernPrimary : kModernMuted);
  painter.setFont(modernFont(14, selected_ ? 500 : 400));
  painter.setPen(selected_ ? kModernText : kModernMuted);
  // The 50 taken off the width is 42 for the icon side and 8 for the far margin. With the same 240
  // wide tile the text spans 44 to 230, or 10 to 196 when mirrored, 12 away from the icon in both
  // cases.
  const QRectF text = rtl ? QRectF(box.left() + 8, box.top(), box.width() - 50, box.height())
                          : QRectF(box.left() + 42, box.top(), box.width() - 50, box.height());
  // AlignAbsolute keeps Qt from swapping left and right a second time in a right-to-left layout.
  // The label is cut with the metrics of the font set above, so the font must be set first.
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                   painter.fontMetrics().elidedText(label_, Qt::ElideRight, static_cast<int>(text.width())));
}

void ManagementModernNavTile::mouseReleaseEvent(QMouseEvent* event) {
  // Dragging off the tile before letting go cancels the tap. The tile does not select itself; the
  // owner does that through setSelected().
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped(sectionId_);
}

void ManagementModernNavTile::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void ManagementModernNavTile::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

// ---- sidebar card ---------------------------------------------------------------------------------

ManagementModernSidebarCard::ManagementModernSidebarCard(bool inOverlay, QWidget* parent)
    : ManagementModernCard(22, parent), inOverlay_(inOverlay) {
  setObjectName(inOverlay ? QStringLiteral("modernSidebarOverlay") : QStringLiteral("modernSidebar"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 14, 12, 12);
  layout->setSpacing(8);
  auto* top = new QHBoxLayout;
  title_ = new QLabel(orvo::tr(QStringLiteral("pos.menu.management")), this);
  title_->setObjectName(QStringLiteral("sidebarTitle"));
  title_->setFont(modernFont(18, 600));
  top->addWidget(title_, 1);
  toggle_ = modernIconButton(inOverlay ? LineIcon::close : LineIcon::chevronRight,
                             inOverlay ? "sidebarClose" : "sidebarToggle", this);
  top->addWidget(toggle_);
  layout->addLayout(top);
  auto* line = new QWidget(this);
  line->setFixedHeight(1);
  // A plain QWidget paints its palette's window colour only with this on; without it the dividing
  // line would not show.
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, kModernBorder);
  line->setPalette(palette);
  layout->addWidget(line);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new QWidget;
  list_->setObjectName(QStringLiteral("sidebarList"));
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(2);
  scroll->setWidget(list_);
  // These have to come after setWidget(), which turns automatic background filling on for the
  // list. Left on, it would cover the card's white.
  scroll->viewport()->setAutoFillBackground(false);
  list_->setAutoFillBackground(false);
  scroll->setAutoFillBackground(false);
  // The stretch gives the list all spare height, which keeps the language row at the bottom.
  layout->addWidget(scroll, 1);

  language_ = new QWidget(this);
  language_->setObjectName(QStringLiteral("languageCard"));
  auto* languageRow = new QHBoxLayout(language_);
  languageRow->setContentsMargins(10, 8, 10, 8);
  auto* languageIcon = new QLabel(language_);
  languageIcon->setPixmap(lineIconPixmap(LineIcon::language, kModernMuted, 18));
  languageLabel_ = new QLabel(language_);
  languageLabel_->setObjectName(QStringLiteral("languageLabel"));
  languageButton_ = new QPushButton(language_);
  languageButton_->setObjectName(QStringLiteral("languageButton"));
  languageButton_->setCursor(Qt::PointingHandCursor);
  languageButton_->setProperty("variant", QStringLiteral("outlinePrimary"));
  languageRow->addWidget(languageIcon);
  languageRow->addWidget(languageLabel_, 1);
  languageRow->addWidget(languageButton_);
  layout->addWidget(language_);

  // Emits the request without changing anything here; the icon and width follow when the owner
  // calls present().
  connect(toggle_, &QToolButton::clicked, this, [this] {
    if (inOverlay_) {
      Q_EMIT closeRequested();
    } else {
      Q_EMIT toggleRequested();
    }
  });
  connect(languageButton_, &QPushButton::clicked, this, [this] {
    // The language is looked up at click time, not captured, so the request is right after earlier
    // switches: Arabic asks for English, anything else asks for Arabic.
    const bool arabic = TranslationLoader::instance().language() == QStringLiteral("ar");
    Q_EMIT languageRequested(arabic ? QStringLiteral("en") : QStringLiteral("ar"));
  });
}

// The two lists run in parallel; a label missing at the end shows as empty text, because value()
// returns a default. The collapsed flag has no effect in the overlay.
void ManagementModernSidebarCard::present(const QStringList& sectionIds, const QStringList& labels,
                                       const QString& selected, bool collapsed) {
  const bool expanded = inOverlay_ || !collapsed;
  setFixedWidth(expanded ? kExpandedWidth : kCollapsedWidth);
  title_->setVisible(expanded);
  title_->setText(orvo::tr(QStringLiteral("pos.menu.management")));
  if (!inOverlay_) {
    toggle_->setIcon(managementLineIcon(collapsed ? LineIcon::chevronRight : LineIcon::arrowBack, kModernText, 20, this));
  }
  // The label names the language in use, while the button below shows the code of the one it
  // switches to.
  languageLabel_->setText(orvo::tr(TranslationLoader::instance().language() == QStringLiteral("ar")
                                       ? QStringLiteral("pos.menu.arabic")
                                       : QStringLiteral("pos.menu.english")));
  languageButton_->setText(TranslationLoader::instance().language() == QStringLiteral("ar") ? QStringLiteral("EN")
                                                                                         : QStringLiteral("AR"));
  language_->setVisible(expanded);
  // Tiles are kept while the same entries show; only the chosen one changes.
  const QString signature = sectionIds.join(QLatin1Char('\n')) + QLatin1Char('\t') + labels.join(QLatin1Char('\n')) +
                            (expanded ? QStringLiteral("+") : QStringLiteral("-"));
  // For ids a and b with labels X and Y the signature holds a, b, a tab, X, Y and then a plus or
  // minus sign. Labels are part of it, so a language change rebuilds the tiles; the selection is
  // not, so choosing a section keeps them.
  if (signature == signature_) {
    for (ManagementModernNavTile* tile : tiles_) tile->setSelected(tile->sectionId() == selected);
    return;
  }
  signature_ = signature;
  // Deferred because present() may run in answer to a tile's own tapped signal, and deleting that
  // tile at once would destroy it while it is still emitting.
  for (ManagementModernNavTile* tile : tiles_) tile->deleteLater();
  tiles_.clear();
  while (QLayoutItem* item = listLayout_->takeAt(0)) delete item;
  // The loop above also removed the old trailing stretch, so the new tiles start at the top.
  // Deleting a layout item does not delete its widget; deleteLater() takes care of the tiles.
  for (int i = 0; i < sectionIds.size(); ++i) {
    auto* tile = new ManagementModernNavTile(sectionIds[i], managementNavIcon(sectionIds[i]), labels.value(i), list_);
    tile->setSelected(sectionIds[i] == selected);
    tile->setCollapsed(!expanded);
    connect(tile, &ManagementModernNavTile::tapped, this, &ManagementModernSidebarCard::sectionChosen);
    listLayout_->addWidget(tile);
    tiles_ << tile;
  }
  // Takes up the spare height below, so the tiles stay together at the top.
  listLayout_->addStretch(1);
}

QStringList ManagementModernSidebarCard::listedSections() const {
  QStringList ids;
  for (ManagementModernNavTile* tile : tiles_) ids << tile->sectionId();
  return ids;
}

// Returns null for a section that is not listed. The pointer should not be kept across present(),
// which may replace the tiles.
ManagementModernNavTile* ManagementModernSidebarCard::tile(const QString& sectionId) const {
  for (ManagementModernNavTile* tile : tiles_) {
    if (tile->sectionId() == sectionId) return tile;
  }
  return nullptr;
}

// ---- header card ----------------------------------------------------------------------------------

ManagementModernHeaderCard::ManagementModernHeaderCard(bool phone, QWidget* parent)
    : ManagementModernCard(16, parent) {
  setObjectName(QStringLiteral("modernHeader"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 8, 10, 8);
  // Kept as a member because changeEvent() has to draw the same icon again later.
  leadingIcon_ = phone ? LineIcon::menu : LineIcon::arrowBack;
  leading_ = modernIconButton(leadingIcon_, phone ? "headerMenu" : "headerBack", this);
  leading_->setIcon(managementLineIcon(leadingIcon_, kModernText, 20, this));
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("headerTitle"));
  // Titles are shown literally, so text that looks like markup is not interpreted.
  title_->setTextFormat(Qt::PlainText);
  title_->setFont(modernFont(16, 600));
  row->addWidget(leading_);
  row->addWidget(title_, 1);
  // The wide form has no close button, and close_ is not assigned here in that case.
  if (phone) {
    close_ = modernIconButton(LineIcon::close, "headerClose", this);
    row->addWidget(close_);
    connect(close_, &QToolButton::clicked, this, &ManagementModernHeaderCard::closePressed);
  }
  connect(leading_, &QToolButton::clicked, this, &ManagementModernHeaderCard::leadingPressed);
}

void ManagementModernHeaderCard::changeEvent(QEvent* event) {
  ManagementModernCard::changeEvent(event);
  // The leading icon is built for the widget's current direction, so it is made anew when the
  // direction flips.
  if (event->type() == QEvent::LayoutDirectionChange) {
    leading_->setIcon(managementLineIcon(leadingIcon_, kModernText, 20, this));
  }
}

void ManagementModernHeaderCard::setTitle(const QString& title) { title_->setText(title); }

QString ManagementModernHeaderCard::title() const { return title_->text(); }

}  // namespace orvo
