/*
 * Builds the widgets that move between settings sections: a classic sidebar or chip strip, and a
 * modern shell of cards with a header, content and footer. Both take their entries from one static
 * list, so ids, labels and object names agree between them. A click hands the section id to the
 * onSelect callback and restyles nothing, because the selected entry is fixed while the widget is
 * built; showing another selection takes a new widget. On a phone the shell lays its navigation
 * over itself as a drawer, built on opening and scheduled for deletion on closing, and a non-null
 * drawer_ is what marks it as open.
 */
#include "features/settings/widgets/settings_navigation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "core/layout/app_ui_zoom.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/settings/widgets/settings_controls.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/drag_scrolling.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

// Built on the first call and shared from then on, so the returned reference stays valid. The
// order here is the order on screen in both frames.
const QList<SettingsNavItem>& settingsNavItems() {
  static const QList<SettingsNavItem> items = {
      {QStringLiteral("general"), QStringLiteral("settings.nav.general")},
      {QStringLiteral("security"), QStringLiteral("settings.nav.security")},
      {QStringLiteral("terminal"), QStringLiteral("settings.nav.terminal")},
      {QStringLiteral("order_payment"), QStringLiteral("settings.nav.order_payment")},
      {QStringLiteral("products"), QStringLiteral("settings.nav.products")},
      {QStringLiteral("documents"), QStringLiteral("settings.nav.documents")},
      {QStringLiteral("print"), QStringLiteral("settings.nav.print")},
  };
  return items;
}

// Returns a translation key, not display text: "print" gives "settings.nav.print", which the
// caller still has to pass through orvo::tr. An unknown id comes back unchanged.
QString settingsSectionTitle(const QString& id) {
  for (const SettingsNavItem& item : settingsNavItems()) {
    if (item.id == id) return item.labelKey;
  }
  return id;
}

// The ids are matched by hand against settingsNavItems(); a section added there without a line
// here gets the tools icon.
LineIcon settingsModernNavIcon(const QString& id) {
  if (id == QLatin1String("general")) return LineIcon::sliders;
  if (id == QLatin1String("security")) return LineIcon::shield;
  if (id == QLatin1String("terminal")) return LineIcon::till;
  if (id == QLatin1String("order_payment")) return LineIcon::wallet;
  if (id == QLatin1String("products")) return LineIcon::packageBox;
  if (id == QLatin1String("documents")) return LineIcon::receipt;
  if (id == QLatin1String("print")) return LineIcon::printer;
  return LineIcon::tools;
}

// ---- entries and the drawer's tint ------------------------------------------------------------------

SettingsNavEntry::SettingsNavEntry(const QString& text, std::optional<LineIcon> icon, LookIcon::Role iconRole,
                                   QMargins padding, QWidget* parent)
    : QPushButton(parent) {
  // The name is drawn by a child label and the button's own text stays empty, so assistive tools
  // need it set here.
  setAccessibleName(text);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(padding);
  row->setSpacing(8);
  // Without an icon mark_ stays null, as in the classic sidebar, so users of mark() have to allow
  // for that.
  if (icon) {
    mark_ = new LookIcon(*icon, iconRole, 18, this);
    mark_->setObjectName(QStringLiteral("settingsNavIcon"));
    // Mouse events over the icon, and over the label below, go to the button itself, which makes
    // the whole entry one target for hover and click.
    mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark_);
  }
  label_ = new QLabel(text, this);
  label_->setObjectName(QStringLiteral("settingsNavLabel"));
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(label_);
  // The rest of the entry lies after the name: the entry reads from its start edge.
  row->addStretch(1);
}

// QPushButton would work out its size from its own text and icon, which are both unset here. The
// row layout knows the real contents and the padding.
QSize SettingsNavEntry::sizeHint() const { return layout()->sizeHint(); }

QSize SettingsNavEntry::minimumSizeHint() const { return layout()->minimumSize(); }

namespace {

// The drawer's tint: the scrim colour at the strength the dialogs' backdrops use for theirs.
constexpr qreal kDrawerTintOpacity = 0.4;

}  // namespace

SettingsDrawerScrim::SettingsDrawerScrim(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("settingsDrawerScrim"));
  // The colour is looked up at each paint, so a change of look needs no more than a repaint.
  connect(&LookChanges::instance(), &LookChanges::changed, this, qOverload<>(&QWidget::update));
}

// setAlphaF replaces whatever alpha the scrim token carries; the two are not multiplied. 0.4 comes
// to about 102 of 255.
QColor SettingsDrawerScrim::tint() const {
  QColor tint = tokensOf(this).colors.scrim;
  tint.setAlphaF(static_cast<float>(kDrawerTintOpacity));
  return tint;
}

void SettingsDrawerScrim::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), tint());
}

// Accepting the press keeps it from travelling up to the widgets that the drawer covers. Each
// press overwrites the flag, so pressing another button while the left one is held gives up the
// tap.
void SettingsDrawerScrim::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

// A tap needs a left press and a left release inside the scrim; after a press the release arrives
// here even if the pointer has left, hence the check of the position. The signal goes out last,
// once the flag is reset, because its receiver closes the drawer that holds this widget.
void SettingsDrawerScrim::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (tap) Q_EMIT tapped();
}

// ---- classic ---------------------------------------------------------------------------------------

SettingsSidebar::SettingsSidebar(const QString& selectedId, std::function<void(QString)> onSelect, bool horizontal,
                                 QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("settingsSidebar"));
  // A subclass of QWidget does not paint a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground, true);
  setProperty("settingsNav", horizontal ? QStringLiteral("strip") : QStringLiteral("list"));
  // Captures by reference, so it may be used only within this constructor. The owner differs by
  // form: the sidebar itself for tiles, the inner strip for chips.
  const auto makeItem = [&](const SettingsNavItem& item, QWidget* owner) {
    // The sheet's padding and border of a chip (5 by 12 and 1) and of a tile (9 by 12).
    const QMargins padding = horizontal ? QMargins(13, 6, 13, 6) : QMargins(12, 9, 12, 9);
    auto* button = new SettingsNavEntry(orvo::tr(item.labelKey), std::nullopt, &ColorTokens::onSurface, padding, owner);
    button->setObjectName(QStringLiteral("settingsNav_") + item.id);
    button->setProperty("settingsNavItem", horizontal ? QStringLiteral("chip") : QStringLiteral("tile"));
    setSelectedStyle(button, item.id == selectedId);
    button->setCursor(Qt::PointingHandCursor);
    AppUiZoom::setFontPx(button, 13, item.id == selectedId ? QFont::DemiBold : QFont::Normal);
    // The handler runs long after the constructor has returned, so it keeps its own copies of the
    // callback and the id. An empty callback makes the click do nothing.
    connect(button, &QPushButton::clicked, button, [onSelect, id = item.id] {
      if (onSelect) onSelect(id);
    });
    return button;
  };
  if (!horizontal) {
    setFixedWidth(static_cast<int>(AppAdaptive::space(parent, 220, 160)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 10, 8, 10);
    column->setSpacing(2);
    for (const SettingsNavItem& item : settingsNavItems()) column->addWidget(makeItem(item, this));
    // Takes up the spare height, so the tiles stay together at the top.
    column->addStretch(1);
    return;
  }
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Both scroll bars are switched off, so dragging is what brings chips beyond the edge of a
  // narrow page into reach.
  enableDragScrolling(scroll);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* strip = new QWidget(scroll);
  strip->setProperty("settingsNav", QStringLiteral("strip"));
  strip->setAttribute(Qt::WA_StyledBackground, true);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(10, 8, 10, 8);
  row->setSpacing(6);
  for (const SettingsNavItem& item : settingsNavItems()) row->addWidget(makeItem(item, strip));
  row->addStretch(1);
  scroll->setWidget(strip);
  // Measured after the chips are added, since an empty strip would give too small a hint. With a
  // hint of 46 the area becomes 60 high, and it is not measured again later.
  scroll->setFixedHeight(strip->sizeHint().height() + 14);
  // The chosen section's chip in view once the strip is laid out.
  if (auto* chosen = strip->findChild<QPushButton*>(QStringLiteral("settingsNav_") + selectedId)) {
    // The timer fires from the event loop, when the constructor is over and either widget may
    // already be gone; a QPointer then reads as null and the scroll is skipped. An id that matches
    // no section finds no chip and sets no timer.
    QPointer<QScrollArea> area(scroll);
    QPointer<QPushButton> target(chosen);
    QTimer::singleShot(0, scroll, [area, target] {
      if (area && target) area->ensureWidgetVisible(target, 24, 0);
    });
  }
  outer->addWidget(scroll);
}

// The footer is parented but not placed: the caller adds it to a layout. `actions` is read once,
// so a change of `saving` shows only in a newly built footer.
QWidget* settingsFooter(const SettingsFooterActions& actions, bool stacked, bool modern, QWidget* parent) {
  auto* footer = new QFrame(parent);
  footer->setObjectName(QStringLiteral("settingsFooter"));
  if (modern) footer->setProperty("surface", QStringLiteral("card"));
  auto* save = new SettingsButton(SettingsButton::Kind::primary, orvo::tr(QStringLiteral("common.save")), LineIcon::check,
                                  actions.save, footer);
  save->setObjectName(QStringLiteral("settingsSave"));
  if (!modern) save->setProperty("variant", QStringLiteral("success"));
  auto* cancel = new SettingsButton(SettingsButton::Kind::outline, orvo::tr(QStringLiteral("common.cancel")),
                                    LineIcon::close, actions.cancel, footer);
  cancel->setObjectName(QStringLiteral("settingsCancel"));
  // In the classic frame both buttons carry a status variant, so their icons switch to the colour
  // role meant for status backgrounds.
  if (!modern) {
    cancel->setProperty("variant", QStringLiteral("danger"));
    cancel->setIconRole(&ColorTokens::onStatus);
    save->setIconRole(&ColorTokens::onStatus);
  }
  save->setBusy(actions.saving);
  // Cancel is locked while a save is running, so the page cannot be left through it halfway.
  cancel->setEnabled(!actions.saving);
  if (stacked) {
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    for (SettingsButton* button : {save, cancel}) {
      button->setButtonHeight(44);
      button->setFullWidth(true);
      column->addWidget(button);
    }
  } else {
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    // The leading stretch pushes both buttons to the end of the row, which is the left side in a
    // right-to-left layout.
    row->addStretch(1);
    for (SettingsButton* button : {save, cancel}) {
      button->setMinimumWidth(120);
      row->addWidget(button);
    }
  }
  return footer;
}

// ---- modern ----------------------------------------------------------------------------------------

namespace {

// The card is created without a place: callers put it in a layout or set its geometry. The shadow
// colour comes from the parent's tokens at the moment of creation.
QFrame* modernCard(QWidget* parent, const char* name) {
  auto* card = new QFrame(parent);
  card->setObjectName(QString::fromLatin1(name));
  card->setProperty("surface", QStringLiteral("card"));
  addSoftShadow(card, 22, 8, tokensOf(parent).colors.shadow);
  return card;
}

// What closing means is up to the caller: the same button cancels the settings or just shuts the
// drawer. An empty callback is allowed and does nothing.
QPushButton* closeButton(QWidget* parent, const char* name, std::function<void()> onPress) {
  auto* button = new IconPushButton(LineIcon::close, &ColorTokens::muted, 18, {}, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setProperty("variant", QStringLiteral("ghost"));
  button->setFixedSize(34, 34);
  button->setToolTip(orvo::tr(QStringLiteral("common.close")));
  QObject::connect(button, &QPushButton::clicked, button, [onPress = std::move(onPress)] {
    if (onPress) onPress();
  });
  return button;
}

}  // namespace

SettingsModernShell::SettingsModernShell(const QString& selectedId, std::function<void(QString)> onSelect,
                                         QWidget* content, SettingsFooterActions actions, bool showFooter,
                                         QWidget* parent)
    : QWidget(parent), selectedId_(selectedId), onSelect_(std::move(onSelect)), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("settingsModernShell"));
  setAttribute(Qt::WA_StyledBackground, true);
  setProperty("surface", QStringLiteral("page"));
  // Decided once, from the parent. It settles the margins, the menu button, the stacking of the
  // footer and whether the sidebar card is present, so another form factor needs a new shell.
  const bool phone = AppAdaptive::isMobile(parent);
  const int margin = phone ? 8 : 14;

  auto* header = modernCard(this, "settingsHeaderCard");
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(12, 8, 8, 8);
  if (phone) {
    auto* menu = new IconPushButton(LineIcon::menu, &ColorTokens::onSurface, 20, {}, header);
    menu->setObjectName(QStringLiteral("settingsMenuButton"));
    menu->setProperty("variant", QStringLiteral("ghost"));
    menu->setFixedSize(36, 36);
    connect(menu, &QPushButton::clicked, this, &SettingsModernShell::openDrawer);
    headerRow->addWidget(menu);
  }
  QLabel* title = dialogLabel(orvo::tr(settingsSectionTitle(selectedId)), 17, QFont::DemiBold, "title", header);
  title->setObjectName(QStringLiteral("settingsHeaderTitle"));
  headerRow->addWidget(title, 1);
  // Uses actions_, since the parameter has been moved from by now. This button, the sidebar's
  // close button and the footer's Cancel share one callback.
  headerRow->addWidget(closeButton(header, "settingsHeaderClose", actions_.cancel));

  auto* contentCard = modernCard(this, "settingsContentCard");
  auto* contentLayout = new QVBoxLayout(contentCard);
  contentLayout->setContentsMargins(1, 1, 1, 1);
  // The layout makes contentCard the parent of `content`, so from here on the card owns it.
  contentLayout->addWidget(content);

  // Has no parent yet because a widget takes only one top-level layout; outer->addLayout adopts it
  // below.
  auto* column = new QVBoxLayout();
  column->setSpacing(12);
  column->addWidget(header);
  column->addWidget(contentCard, 1);
  if (showFooter) column->addWidget(settingsFooter(actions_, phone, true, this));

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(margin, margin, margin, margin);
  outer->setSpacing(12);
  if (!phone) outer->addWidget(sidebarCard(false));
  outer->addLayout(column, 1);
}

// Builds the navigation for both places. The card starts as a child of the shell; the constructor
// puts it in the row, openDrawer moves it into the drawer.
QWidget* SettingsModernShell::sidebarCard(bool inDrawer) {
  QFrame* card = modernCard(this, inDrawer ? "settingsDrawerCard" : "settingsSidebarCard");
  card->setFixedWidth(260);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(4);
  auto* head = new QHBoxLayout();
  head->addWidget(dialogLabel(orvo::tr(QStringLiteral("settings.title")), 16, QFont::DemiBold, "title", card), 1);
  if (inDrawer) {
    head->addWidget(closeButton(card, "settingsDrawerClose", [this] { closeDrawer(); }));
  } else {
    head->addWidget(closeButton(card, "settingsSidebarClose", actions_.cancel));
  }
  column->addLayout(head);
  column->addWidget(dialogRule(Qt::Horizontal, card));
  for (const SettingsNavItem& item : settingsNavItems()) {
    const bool selected = item.id == selectedId_;
    // The sheet's padding (6 by 10) and border (1) of a modern entry.
    auto* tile = new SettingsNavEntry(orvo::tr(item.labelKey), settingsModernNavIcon(item.id),
                                      selected ? &ColorTokens::primary : &ColorTokens::muted, QMargins(11, 7, 11, 7), card);
    tile->setObjectName(QStringLiteral("settingsNav_") + item.id);
    tile->setProperty("settingsNavItem", QStringLiteral("modern"));
    setSelectedStyle(tile, selected);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(38);
    AppUiZoom::setFontPx(tile, 13, selected ? QFont::Medium : QFont::Normal);
    // The drawer closes before the choice is reported, so the callback already finds
    // isDrawerOpen() false. closeDrawer only schedules the deletion, which lets the clicked tile
    // finish its own signal.
    connect(tile, &QPushButton::clicked, this, [this, inDrawer, id = item.id] {
      if (inDrawer) closeDrawer();
      if (onSelect_) onSelect_(id);
    });
    column->addWidget(tile);
  }
  column->addStretch(1);
  return card;
}

// A second call while the drawer is open does nothing. The drawer belongs to no layout, so it can
// cover the other cards, and its geometry has to be set by hand.
void SettingsModernShell::openDrawer() {
  if (drawer_) return;
  drawer_ = new QWidget(this);
  drawer_->setObjectName(QStringLiteral("settingsDrawer"));
  // Created before the card moves in, so the card lies above it and gets its own clicks; only taps
  // beside the card reach the scrim.
  auto* scrim = new SettingsDrawerScrim(drawer_);
  connect(scrim, &SettingsDrawerScrim::tapped, this, &SettingsModernShell::closeDrawer);
  QWidget* card = sidebarCard(true);
  card->setParent(drawer_);
  drawer_->setGeometry(rect());
  scrim->setGeometry(drawer_->rect());
  // The card sits at the reading start. In a shell 400 wide the card of 260 starts at x = 140 for
  // right-to-left and at 0 otherwise.
  const int x = layoutDirection() == Qt::RightToLeft ? width() - card->width() : 0;
  card->setGeometry(x, 0, card->width(), height());
  drawer_->show();
  drawer_->raise();
}

// Often called from a signal of a widget inside the drawer (scrim, close button, tile), which must
// not be destroyed while it is still emitting, hence deleteLater. Hiding makes the drawer vanish
// at once, and clearing the pointer lets openDrawer build a new one before the old one is deleted.
void SettingsModernShell::closeDrawer() {
  if (!drawer_) return;
  drawer_->hide();
  drawer_->deleteLater();
  drawer_ = nullptr;
}

void SettingsModernShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout resizes the drawer, so an open one is rebuilt to fit the new size.
  if (drawer_) {
    closeDrawer();
    openDrawer();
  }
}

}  // namespace orvo
