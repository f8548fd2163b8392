/*
 * Draws the navigation column and the title bar of the management screen. The sidebar watches the
 * user's access and the app settings, turns them into section ids and labels, and builds one tile
 * per visible section, with an optional language choice and toggle button below. Access, title,
 * language and collapse changes all go through rebuild, which does nothing when its signature is
 * unchanged, while selection is set on the tiles directly. Taps and button presses only emit
 * signals, so the owner has to answer by calling setSelected or setCollapsed.
 */
#include "features/management/widgets/admin/management_sidebar.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/layout/app_adaptive.h"
#include "core/localization/app_locale.h"
#include "core/localization/labels.h"
#include "core/localization/locale_switcher.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/management/screens/management_navigation.h"
#include "features/management/widgets/shared/management_modern_scope.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/line_icons.h"

namespace orvo {
namespace {

const QColor kSidebarAccent = QColor::fromRgba(0xFF00A1E4);
const QColor kSidebarText = QColor::fromRgba(0xFF333333);
const QColor kSidebarMuted = QColor::fromRgba(0xFF777777);
const QColor kSidebarLine = QColor::fromRgba(0xFFDCDCDC);

// Rounds the scaled length to whole pixels, as widget sizes need; the scale is read through the
// given widget.
int sidebarScaled(const QWidget* context, qreal length, qreal minimum) {
  return static_cast<int>(std::lround(AppAdaptive::scale(context, length, minimum)));
}

}  // namespace

// ---- tile -----------------------------------------------------------------------------------------

ManagementSidebarTile::ManagementSidebarTile(const QString& sectionId, LineIcon icon, const QString& label,
                                             QWidget* parent)
    : QWidget(parent), sectionId_(sectionId), icon_(icon), label_(label) {
  setObjectName(QStringLiteral("navTile_") + sectionId);
  // A collapsed tile paints its icon alone, so the tooltip and accessible name are what still tell
  // the section's label.
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  setToolTip(label);
}

void ManagementSidebarTile::setSelected(bool selected) {
  selected_ = selected;
  update();
}

void ManagementSidebarTile::setCollapsed(bool collapsed) {
  collapsed_ = collapsed;
  updateGeometry();
  update();
}

// The height is what counts here: rebuild makes it the tile's minimum, while the width comes from
// the sidebar's list layout.
QSize ManagementSidebarTile::sizeHint() const { return QSize(100, sidebarScaled(this, 40, 34)); }

// Paints the tile by hand, so right-to-left is mirrored here too. With an 18 pixel icon in a 248
// wide tile, the icon starts at x 12 and the text spans 40 to 236; right-to-left the icon starts
// at 218 and the text spans 12 to 208.
void ManagementSidebarTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (selected_) painter.fillRect(rect(), kSidebarAccent);
  const int iconSize = static_cast<int>(std::lround(18 * AppAdaptive::factor(this)));
  const QColor iconColour = selected_ ? QColor(Qt::white) : kSidebarMuted;
  if (collapsed_) {
    paintLineIcon(painter, icon_, QRectF((width() - iconSize) / 2.0, (height() - iconSize) / 2.0, iconSize, iconSize),
                  iconColour);
    return;
  }
  const bool rtl = isRightToLeft();
  const int pad = 12;
  const QRectF iconBox(rtl ? width() - pad - iconSize : pad, (height() - iconSize) / 2.0, iconSize, iconSize);
  paintLineIcon(painter, icon_, iconBox, iconColour);
  QFont font = this->font();
  font.setPixelSize(sidebarScaled(this, 14, 12));
  painter.setFont(font);
  painter.setPen(selected_ ? QColor(Qt::white) : kSidebarText);
  const int textStart = pad + iconSize + 10;
  const QRect textRect = rtl ? QRect(pad, 0, width() - textStart - pad, height())
                             : QRect(textStart, 0, width() - textStart - pad, height());
  // The label may wrap onto two lines, so it is shortened to twice the text width less 8 pixels of
  // slack: 384 for a width of 196.
  const QString shown = painter.fontMetrics().elidedText(label_, Qt::ElideRight, textRect.width() * 2 - 8);
  // AlignAbsolute stops Qt from swapping left and right again, as the side has already been chosen
  // from the layout direction.
  painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextWordWrap,
                   shown);
}

// The release must fall inside the tile, so dragging off it before letting go cancels the tap.
void ManagementSidebarTile::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped(sectionId_);
}

// ---- sidebar --------------------------------------------------------------------------------------

ManagementSidebar::ManagementSidebar(ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), container_(container), options_(std::move(options)), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("managementSidebar"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Created without a parent because setWidget hands it to the scroll area, which then owns it.
  list_ = new QWidget;
  list_->setObjectName(QStringLiteral("sidebarList"));
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 6, 0, 6);
  listLayout_->setSpacing(0);
  scroll_->setWidget(list_);
  // These calls must follow setWidget, which switches the list's background filling on. Left on,
  // it would cover the grey that the sidebar paints behind the tiles.
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setAutoFillBackground(false);
  list_->setAutoFillBackground(false);
  layout_->addWidget(scroll_, 1);
  consumer_->watch(effectiveUserAccessProvider, [this](const UserAccess& access) {
    access_ = access;
    rebuild();
  });
  consumer_->watch(appSettingsProvider, [this](const AppSettings& settings) {
    // A title of blanks counts as none, so the label function gets nullopt; any other title is
    // passed on untrimmed.
    const std::optional<QString> title =
        settings.waiterTitle.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(settings.waiterTitle);
    // Other settings change without touching the labels, so they are ignored once tiles exist.
    // With no tiles yet, the list is built even if the title is equal.
    if (title == waiterTitle_ && !tiles_.isEmpty()) return;
    waiterTitle_ = title;
    rebuild();
  });
  connect(&TranslationLoader::instance(), &TranslationLoader::languageChanged, this, [this] { rebuild(); });
  // Sets the width here as well, so it does not depend on a rebuild having run.
  applyWidth();
}

// Brings the tiles, the language choice and the toggle in line with the access, title, language
// and collapse state. The old widgets are released with deleteLater, so one that is still emitting
// the signal that led here can finish.
void ManagementSidebar::rebuild() {
  const QStringList ids = visibleManagementSections(access_);
  QStringList labels;
  for (const QString& id : ids) labels << managementNavLabel(id, waiterTitle_);
  // Holds what a rebuild depends on. Ids a and b labelled A and B, open, in English, give
  // "a\nb\tA\nB0en". The language is part of it because the language row must be made anew even if
  // no label differs. The selection is left out, as setSelected updates the tiles itself; a new
  // input that changes the entries must be added here.
  const QString signature = ids.join(QLatin1Char('\n')) + QLatin1Char('\t') + labels.join(QLatin1Char('\n')) +
                            QString::number(options_.collapsed) + TranslationLoader::instance().language();
  if (signature == signature_) return;  // the same entries: the tiles stay
  signature_ = signature;
  for (ManagementSidebarTile* tile : tiles_) tile->deleteLater();
  tiles_.clear();
  while (QLayoutItem* item = listLayout_->takeAt(0)) delete item;
  for (int i = 0; i < ids.size(); ++i) {
    const QString& id = ids[i];
    auto* tile = new ManagementSidebarTile(id, managementNavIcon(id), labels[i], list_);
    tile->setSelected(id == options_.selected);
    tile->setCollapsed(options_.collapsed);
    // Without a minimum, the resizable scroll area could squeeze the tiles to fit instead of
    // scrolling.
    tile->setMinimumHeight(tile->sizeHint().height());
    // A tap passes the id on but does not highlight the tile; that waits for setSelected.
    connect(tile, &ManagementSidebarTile::tapped, this, &ManagementSidebar::sectionChosen);
    listLayout_->addWidget(tile);
    tiles_ << tile;
  }
  // Keeps the tiles at the top when the list is short. The loop above takes the stretch out again
  // on the next rebuild, so stretches do not pile up.
  listLayout_->addStretch(1);

  // Language switch and toggle row, below the list.
  if (language_) {
    language_->deleteLater();
    language_ = nullptr;
    // The combo box is a child of the row being deleted, so its pointer has to be cleared along
    // with it.
    compactChoice_ = nullptr;
  }
  if (toggle_) {
    toggle_->deleteLater();
    toggle_ = nullptr;
  }
  // A collapsed sidebar has no room for a language choice, so neither form is made and language_
  // stays null.
  if (!options_.collapsed) {
    if (options_.compact) {
      auto* row = new QWidget(this);
      row->setObjectName(QStringLiteral("compactLocaleSwitcher"));
      auto* rowLayout = new QHBoxLayout(row);
      rowLayout->setContentsMargins(12, 8, 12, 8);
      auto* icon = new QLabel(row);
      icon->setPixmap(lineIconPixmap(LineIcon::language, kSidebarMuted, 18));
      compactChoice_ = new QComboBox(row);
      compactChoice_->setObjectName(QStringLiteral("compactLanguageChoice"));
      compactChoice_->addItem(orvo::tr(QStringLiteral("pos.menu.english")), QStringLiteral("en"));
      compactChoice_->addItem(orvo::tr(QStringLiteral("pos.menu.arabic")), QStringLiteral("ar"));
      // The index follows the order of the two items added above; a language other than "ar" shows
      // the first.
      compactChoice_->setCurrentIndex(TranslationLoader::instance().language() == QStringLiteral("ar") ? 1 : 0);
      // activated comes from the user's choice, not from setCurrentIndex, and also when the
      // current entry is picked again.
      connect(compactChoice_, &QComboBox::activated, this, [this](int index) {
        const QString code = compactChoice_->itemData(index).toString();
        spawn(container_, [&] { return applyAndPersistLocale(container_, code); }, "management compact language");
      });
      rowLayout->addWidget(icon);
      rowLayout->addWidget(compactChoice_, 1);
      language_ = row;
    } else {
      language_ = new LocaleSwitcher(container_, this);
    }
    // Added after the scroll area and before the toggle, which fixes the order from top to bottom.
    layout_->addWidget(language_);
  }
  if (options_.hasToggle) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("sidebarToggle"));
    button->setAutoRaise(true);
    button->setProperty("variant", QStringLiteral("icon"));
    button->setIcon(managementLineIcon(options_.collapsed ? LineIcon::chevronRight : LineIcon::arrowBack, kSidebarMuted, 20, this));
    button->setMinimumHeight(sidebarScaled(this, 44, 38));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(button, &QToolButton::clicked, this, &ManagementSidebar::toggleRequested);
    toggle_ = button;
    layout_->addWidget(toggle_);
  }
  applyWidth();
  update();
}

// Fixed at 56 scaled (at least 48) when collapsed, otherwise 248 scaled (at least 190).
void ManagementSidebar::applyWidth() {
  setFixedWidth(options_.collapsed ? sidebarScaled(this, 56, 48) : sidebarScaled(this, 248, 190));
}

// The id is also stored in the options, so tiles made by a later rebuild get the same highlight.
// An id that has no tile leaves nothing highlighted.
void ManagementSidebar::setSelected(const QString& sectionId) {
  options_.selected = sectionId;
  for (ManagementSidebarTile* tile : tiles_) tile->setSelected(tile->sectionId() == sectionId);
}

void ManagementSidebar::setCollapsed(bool collapsed) {
  if (options_.collapsed == collapsed) return;
  options_.collapsed = collapsed;
  rebuild();
}

QStringList ManagementSidebar::listedSections() const {
  QStringList ids;
  for (ManagementSidebarTile* tile : tiles_) ids << tile->sectionId();
  return ids;
}

// Null when the section is not listed for the current access. The pointer should not be kept,
// because a rebuild replaces the tiles.
ManagementSidebarTile* ManagementSidebar::tile(const QString& sectionId) const {
  for (ManagementSidebarTile* tile : tiles_) {
    if (tile->sectionId() == sectionId) return tile;
  }
  return nullptr;
}

void ManagementSidebar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgba(0xFFF5F5F5));
  // The toggle is a direct child, so its y is already in sidebar coordinates; the line runs along
  // its top edge across the full width.
  if (toggle_) painter.fillRect(QRect(0, toggle_->y(), width(), 1), kSidebarLine);
}

void ManagementSidebar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The scale is read through the widget, so the width is worked out again under a new parent.
  if (event->type() == QEvent::ParentChange) applyWidth();
}

// ---- header ---------------------------------------------------------------------------------------

ManagementHeader::ManagementHeader(const QString& title, bool menuIcon, bool showClose, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("managementHeader"));
  setFixedHeight(sidebarScaled(this, 48, 42));
  leading_ = new QToolButton(this);
  // The flag picks the button's name and icon only; both forms emit leadingPressed, and the owner
  // decides between opening a menu and going back.
  leading_->setObjectName(menuIcon ? QStringLiteral("headerMenu") : QStringLiteral("headerBack"));
  leading_->setAutoRaise(true);
  leading_->setProperty("variant", QStringLiteral("icon"));
  const int iconSize = static_cast<int>(std::lround(20 * AppAdaptive::factor(this)));
  leadingIcon_ = menuIcon ? LineIcon::menu : LineIcon::arrowBack;
  leading_->setIcon(managementLineIcon(leadingIcon_, kSidebarText, iconSize, this));
  leading_->setIconSize(QSize(iconSize, iconSize));
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("headerTitle"));
  title_->setTextFormat(Qt::PlainText);
  QFont font = title_->font();
  font.setPixelSize(sidebarScaled(this, 15, 13));
  title_->setFont(font);
  close_ = new QToolButton(this);
  close_->setObjectName(QStringLiteral("headerClose"));
  close_->setAutoRaise(true);
  close_->setProperty("variant", QStringLiteral("icon"));
  close_->setIcon(lineIconSet(LineIcon::close, kSidebarText, iconSize));
  close_->setVisible(showClose);
  auto* row = new QHBoxLayout(this);
  // The bottom margin of 1 keeps the buttons and title off the line that paintEvent draws in the
  // last pixel row.
  row->setContentsMargins(8, 0, 8, 1);
  row->addWidget(leading_);
  row->addWidget(title_, 1);
  row->addWidget(close_);
  connect(leading_, &QToolButton::clicked, this, &ManagementHeader::leadingPressed);
  connect(close_, &QToolButton::clicked, this, &ManagementHeader::closePressed);
}

void ManagementHeader::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) {
    // The leading icon is made again for the new direction, from the icon kept in leadingIcon_;
    // the close icon is left as it is.
    const int iconSize = static_cast<int>(std::lround(20 * AppAdaptive::factor(this)));
    leading_->setIcon(managementLineIcon(leadingIcon_, kSidebarText, iconSize, this));
  }
}

void ManagementHeader::setTitle(const QString& title) { title_->setText(title); }

// While hidden, the button takes no space in the row and the title stretches into it.
void ManagementHeader::setShowClose(bool showClose) { close_->setVisible(showClose); }

QString ManagementHeader::title() const { return title_->text(); }

void ManagementHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.fillRect(QRect(0, height() - 1, width(), 1), kSidebarLine);
}

}  // namespace orvo
