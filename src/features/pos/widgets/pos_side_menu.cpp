/*
 * Shows a drawer at the end edge of the window over a dimmed veil, with the user and branch on
 * top, a scrolling list of entries and a fixed row of buttons below. It is put up through the
 * overlay host and closes by its arrow, the veil, Escape or an entry with an action. Such an entry
 * closes the menu first and runs its action on a later turn of the event loop, so actions carry
 * the container and guarded widget pointers instead of the menu. Provider changes all lead to one
 * refresh that reads the state again and sets the texts and the visible groups.
 */
#include "features/pos/widgets/pos_side_menu.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/locale_switcher.h"
#include "core/providers/app_providers.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/auth/sign_out_from_app.h"
#include "features/pos/screens/pos_screen_routes.h"
#include "features/pos/widgets/pos_menu_header.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "features/update/providers/desktop_update_provider.h"
#include "features/update/widgets/desktop_update_banner.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/look.h"
#include "platform/ui/overlay_host.h"

namespace orvo {

namespace {

// A line one pixel high. The caller adds it to a layout; the parent owns it.
QWidget* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(QStringLiteral("posMenuDivider"));
  line->setProperty("role", QStringLiteral("stepLine"));
  line->setFixedHeight(1);
  return line;
}

}  // namespace

// Takes 92% of a narrow window and stops at 300. A window of 300 gives 276, one of 1000 gives 300.
int PosSideMenu::drawerWidth(int windowWidth) { return std::min(300, static_cast<int>(windowWidth * 0.92)); }

// Returns null when the context has no overlay host, so callers must check. The focus is set after
// the menu is shown, so that Escape reaches it. The returned pointer is good only until the menu
// closes.
PosSideMenu* PosSideMenu::open(ProviderContainer& container, QWidget* context, std::function<void()> onTablePicker) {
  OverlayHost* host = OverlayHost::of(context);
  if (!host) return nullptr;
  auto* menu = new PosSideMenu(container, std::move(onTablePicker));
  // Remembered so that pages open in the view of the widget that asked for the menu, not in that
  // of the overlay's parent.
  menu->context_ = context;
  host->showOverlay(menu, OverlayHost::Layer::SidePanel);
  menu->setFocus(Qt::PopupFocusReason);
  return menu;
}

PosSideMenu::PosSideMenu(ProviderContainer& container, std::function<void()> onTablePicker, QWidget* parent)
    : QWidget(parent),
      container_(container),
      onTablePicker_(std::move(onTablePicker)),
      consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("posSideMenu"));
  setFocusPolicy(Qt::StrongFocus);
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("posSideMenuPanel"));
  panel_->setAttribute(Qt::WA_StyledBackground);
  panel_->setProperty("surface", QStringLiteral("plain"));
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Header: "Hello, <user>", the branch in bold, the company in small grey; an arrow closes.
  auto* header = new QWidget(panel_);
  header->setObjectName(QStringLiteral("posSideMenuHeader"));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(16, 14, 8, 10);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  title_ = new QLabel(header);
  // Names are data, so they are shown literally: one containing <b> appears as typed instead of
  // turning bold. The branch and company labels do the same.
  title_->setTextFormat(Qt::PlainText);
  title_->setObjectName(QStringLiteral("posSideMenuTitle"));
  title_->setProperty("role", QStringLiteral("title"));
  title_->setWordWrap(true);
  QFont tf = title_->font();
  tf.setPixelSize(16);
  tf.setBold(true);
  title_->setFont(tf);
  branch_ = new QLabel(header);
  branch_->setTextFormat(Qt::PlainText);
  branch_->setObjectName(QStringLiteral("posSideMenuBranch"));
  QFont bf = branch_->font();
  bf.setBold(true);
  branch_->setFont(bf);
  company_ = new QLabel(header);
  company_->setTextFormat(Qt::PlainText);
  company_->setObjectName(QStringLiteral("posSideMenuCompany"));
  company_->setProperty("role", QStringLiteral("muted"));
  QFont cf = company_->font();
  cf.setPixelSize(12);
  company_->setFont(cf);
  names->addWidget(title_);
  names->addWidget(branch_);
  names->addWidget(company_);
  headerRow->addLayout(names, 1);
  auto* closeButton = new PosTileButton(header);
  closeButton->setObjectName(QStringLiteral("posSideMenuClose"));
  closeButton->setIcon(LineIcon::arrowForward);
  closeButton->setTone(PosTone::flat);
  closeButton->setFixedSize(36, 36);
  closeButton->setIconPx(20);
  closeButton->setTooltipText(orvo::tr(QStringLiteral("common.close")));
  connect(closeButton, &PosTileButton::tapped, this, &PosSideMenu::close);
  headerRow->addWidget(closeButton, 0, Qt::AlignTop);
  column->addWidget(header);

  auto* scroll = new QScrollArea(panel_);
  scroll->setObjectName(QStringLiteral("posSideMenuEntries"));
  // The list follows the width of the viewport, so it needs no horizontal scroll bar and scrolls
  // only up and down.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  // Has no parent yet; the scroll area takes ownership in setWidget() below.
  auto* entries = new QWidget;
  entries->setAutoFillBackground(false);
  auto* list = new QVBoxLayout(entries);
  list->setContentsMargins(6, 0, 6, 0);
  list->setSpacing(0);
  list->addWidget(divider(entries));

  // Holds the branch entries together with their divider, so hiding this one widget leaves no
  // stray line. The management group is built the same way.
  branchEntries_ = new QWidget(entries);
  auto* branchList = new QVBoxLayout(branchEntries_);
  branchList->setContentsMargins(0, 0, 0, 0);
  branchList->setSpacing(0);
  // Without an action a tap does nothing, as the entry only informs. Its label stays empty until
  // refresh() fills in the branch name.
  currentBranch_ = addEntry(branchList, QStringLiteral("posMenuCurrentBranch"), LineIcon::storefront, QString(), nullptr, true);
  addEntry(branchList, QStringLiteral("posMenuChangeBranch"), LineIcon::swap, orvo::tr(QStringLiteral("pos.menu.change_branch")),
           [this] {
             // The address of the container is copied out because the action runs after the menu
             // has closed, when its members may no longer be read.
             ProviderContainer* container = &container_;
             closeThen([container] { spawn(container, [&] { return container->notifier(tenantProvider).requestSelection(); },
                                           "menu.changeBranch"); });
           });
  branchList->addWidget(divider(branchEntries_));
  list->addWidget(branchEntries_);

  addEntry(list, QStringLiteral("posMenuTables"), LineIcon::table, orvo::tr(QStringLiteral("pos.menu.tables")), [this] {
    // Copied for the same reason: the member goes away with the menu. Without a picker the tap
    // just closes the drawer.
    std::function<void()> picker = onTablePicker_;
    closeThen([picker] {
      if (picker) picker();
    });
  });
  list->addWidget(divider(entries));

  // The back office and the histories open pages over the selling screen.
  // The page's view is read when the entry is tapped: while the menu is built it has no parent yet, and
  // the menu itself is gone once it closes.
  const auto pushPage = [this](std::function<QCoro::Task<>(std::shared_ptr<PosScreenRoutes>, std::shared_ptr<PosViewContext>)> open) {
    return [this, open] {
      ProviderContainer* container = &container_;
      QPointer<QWidget> context = pageContext();
      closeThen([container, context, open] {
        if (!context) return;
        spawn(container, [&] { return open(container->read(posScreenRoutesProvider), posViewContextOf(context)); },
              "menu.openPage");
      });
    };
  };
  managementEntries_ = new QWidget(entries);
  auto* managementList = new QVBoxLayout(managementEntries_);
  managementList->setContentsMargins(0, 0, 0, 0);
  managementList->setSpacing(0);
  // The page function gets the routes and the view as arguments, both looked up after the drawer
  // has closed.
  addEntry(managementList, QStringLiteral("posMenuManagement"), LineIcon::tools, orvo::tr(QStringLiteral("pos.menu.management")),
           pushPage([](std::shared_ptr<PosScreenRoutes> routes, std::shared_ptr<PosViewContext> view) {
             return routes->openManagement(view, std::nullopt, false, false, false);
           }));
  managementList->addWidget(divider(managementEntries_));
  list->addWidget(managementEntries_);

  historyEntries_ = new QWidget(entries);
  auto* historyList = new QVBoxLayout(historyEntries_);
  historyList->setContentsMargins(0, 0, 0, 0);
  historyList->setSpacing(0);
  addEntry(historyList, QStringLiteral("posMenuSalesHistory"), LineIcon::doubleTick, orvo::tr(QStringLiteral("pos.menu.sales_history")),
           pushPage([](std::shared_ptr<PosScreenRoutes> routes, std::shared_ptr<PosViewContext> view) {
             return routes->openSalesHistory(view);
           }));
  addEntry(historyList, QStringLiteral("posMenuCashierView"), LineIcon::till, orvo::tr(QStringLiteral("pos.menu.view_cashier")),
           pushPage([](std::shared_ptr<PosScreenRoutes> routes, std::shared_ptr<PosViewContext> view) {
             return routes->openCashierView(view);
           }));
  list->addWidget(historyEntries_);

  list->addSpacing(8);
  auto* locale = new LocaleSwitcher(container_, entries);
  locale->setObjectName(QStringLiteral("posMenuLocale"));
  list->addWidget(locale);

  auto* userSection = new QWidget(entries);
  auto* userRow = new QHBoxLayout(userSection);
  userRow->setContentsMargins(10, 10, 6, 4);
  auto* userLabel = new QLabel(orvo::tr(QStringLiteral("pos.menu.user_section")), userSection);
  userLabel->setObjectName(QStringLiteral("posMenuUserSection"));
  userLabel->setProperty("role", QStringLiteral("muted"));
  QFont uf = userLabel->font();
  uf.setPixelSize(12);
  uf.setBold(true);
  userLabel->setFont(uf);
  userRow->addWidget(userLabel);
  userRow->addWidget(divider(userSection), 1, Qt::AlignVCenter);
  list->addWidget(userSection);
  addEntry(list, QStringLiteral("posMenuUserInfo"), LineIcon::person, orvo::tr(QStringLiteral("pos.menu.user_info")),
           pushPage([](std::shared_ptr<PosScreenRoutes> routes, std::shared_ptr<PosViewContext> view) {
             return routes->openUserProfile(view);
           }));
  // Shared by the list entry and the power button, so both sign out in the same way. The parent is
  // read at the tap, before close() can detach or delete the menu.
  const auto signOut = [this] {
    ProviderContainer* container = &container_;
    QPointer<QWidget> context = parentWidget() ? parentWidget() : this;
    closeThen([container, context] { spawn(container, [&] { return signOutFromApp(container, context); }, "menu.signOut"); });
  };
  addEntry(list, QStringLiteral("posMenuSignOut"), LineIcon::logout, orvo::tr(QStringLiteral("pos.menu.sign_out")), signOut);
  // Takes up the spare height, so a short list stays at the top instead of spreading out.
  list->addStretch(1);
  scroll->setWidget(entries);
  entries->setAutoFillBackground(false);  // setWidget turns it on
  column->addWidget(scroll, 1);

  // From here on the widgets lie outside the scroll area, so the update banner, the version and
  // the bottom buttons stay in sight however far the list is scrolled.
  auto* banner = new DesktopUpdateBanner(container_, panel_);
  auto* bannerBox = new QWidget(panel_);
  auto* bannerLayout = new QVBoxLayout(bannerBox);
  bannerLayout->setContentsMargins(10, 6, 10, 4);
  bannerLayout->addWidget(banner);
  column->addWidget(bannerBox);
  versionRow_ = new DesktopVersionUpdateRow(container_, panel_);
  column->addWidget(versionRow_);
  column->addSpacing(6);
  column->addWidget(divider(panel_));

  auto* bottom = new QWidget(panel_);
  bottom->setObjectName(QStringLiteral("posSideMenuBottom"));
  // Room for the 44 pixel buttons plus a margin of 4 above and below.
  bottom->setFixedHeight(52);
  auto* bottomRow = new QHBoxLayout(bottom);
  bottomRow->setContentsMargins(6, 4, 6, 4);
  // Each button gets the same stretch, so the three share the width of the row evenly.
  const auto bottomButton = [bottom, bottomRow](const QString& name, LineIcon icon, const QString& tip) {
    auto* button = new PosTileButton(bottom);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconPx(22);
    button->setTone(PosTone::flat);
    button->setTooltipText(tip);
    button->setFixedHeight(44);
    bottomRow->addWidget(button, 1);
    return button;
  };
  PosTileButton* settings = bottomButton(QStringLiteral("posMenuSettings"), LineIcon::sliders, orvo::tr(QStringLiteral("pos.menu.settings")));
  connect(settings, &PosTileButton::tapped, this, [this] {
    ProviderContainer* container = &container_;
    // Guarded, because the widget may be destroyed before the action runs; the settings are then
    // not opened.
    QPointer<QWidget> context = parentWidget() ? parentWidget() : this;
    closeThen([container, context] {
      if (!context) return;
      spawn(container, [&] { return container->read(posScreenRoutesProvider)->openSettings(posViewContextOf(context)); },
            "menu.settings");
    });
  });
  bottomButton(QStringLiteral("posMenuFullscreen"), LineIcon::fullscreen, orvo::tr(QStringLiteral("pos.menu.fullscreen")));
  PosTileButton* power = bottomButton(QStringLiteral("posMenuPower"), LineIcon::power, orvo::tr(QStringLiteral("pos.menu.sign_out")));
  connect(power, &PosTileButton::tapped, this, signOut);
  column->addWidget(bottom);

  // Registered last, since refresh() touches labels and groups that must exist by then. The
  // delivered values are ignored: refresh() reads what it needs from the container, so it makes no
  // difference which provider changed.
  consumer_->watch(authProvider, [this](const AsyncValue<std::optional<AuthState>>&) { refresh(); });
  consumer_->watch(tenantProvider, [this](const AsyncValue<TenantState>&) { refresh(); });
  consumer_->watch(effectiveUserAccessProvider, [this](const UserAccess&) { refresh(); });
  consumer_->watch(appVersionProvider, [this](const AsyncValue<QString>&) { refresh(); });
  consumer_->watch(desktopUpdateProvider, [this](const DesktopUpdateState&) { refresh(); });
}

// Builds one row of the list. The layout must already be set on a widget, because that widget
// becomes the entry's parent. An empty action leaves the tap unconnected.
PosTileButton* PosSideMenu::addEntry(QVBoxLayout* layout, const QString& name, LineIcon icon, const QString& label,
                                     std::function<void()> action, bool compact) {
  auto* entry = new PosTileButton(layout->parentWidget());
  entry->setObjectName(name);
  entry->setArrangement(PosTileButton::Arrangement::row);
  entry->setLeading(true);
  entry->setTone(PosTone::flat);
  entry->setIcon(icon);
  entry->setIconPx(21);
  entry->setLabel(label);
  // A compact entry: less space and a smaller label in medium weight.
  entry->setLabelPx(compact ? 13 : 14);
  entry->setLabelWeight(compact ? QFont::Medium : QFont::Normal);
  entry->setPadding(10, compact ? 8 : 11, 10);
  // Icon height plus the padding above and below: 21 + 2 * 8 = 37 for a compact entry, 21 + 2 * 11
  // = 43 for a normal one. Change these together with the icon size and the padding set above.
  entry->setFixedHeight(compact ? 21 + 16 : 21 + 22);
  if (action) connect(entry, &PosTileButton::tapped, this, action);
  layout->addWidget(entry);
  return entry;
}

// Falls back to the parent when no context was given or it has been destroyed. The result can
// still be null, which the page actions check before use.
QWidget* PosSideMenu::pageContext() const {
  if (context_) return context_.data();
  return parentWidget();
}

// Searches the whole panel by object name, so it finds the close button and the bottom buttons as
// well as the list entries. Null for an unknown name.
PosTileButton* PosSideMenu::entry(const QString& name) const { return panel_->findChild<PosTileButton*>(name); }

// Sets everything from the current state and keeps nothing of its own, so it can run any number of
// times and in any order of provider changes.
void PosSideMenu::refresh() {
  const PosMenuHeader header = PosMenuHeader::read(container_);
  header.showIn(title_, branch_, company_);
  const QString& branchName = header.branchName;
  // Without a branch name both the current branch and the entry for changing it disappear.
  branchEntries_->setVisible(!branchName.isEmpty());
  currentBranch_->setLabel(orvo::tr(QStringLiteral("pos.menu.current_branch"), {{QStringLiteral("branch"), branchName}}));

  // Access is read anew each time, so a change of rights shows or hides the groups while the menu
  // is open.
  const UserAccessWidgetRef access{container_.read(effectiveUserAccessProvider)};
  managementEntries_->setVisible(access.canAccessManagementNav());
  historyEntries_->setVisible(access.canViewSalesHistoryNav());

  const AsyncValue<QString> version = container_.read(appVersionProvider);
  // While the version is loading, or after an error, the row gets an empty label instead of an old
  // value.
  versionRow_->setVersionLabel(version.hasValue() && !version.hasError() ? version.value() : QString());
}

// The flag makes a second call harmless, for example Escape right after a tap, so closed() is sent
// once. Without a host the deletion is deferred, because this often runs inside the tap signal of
// a child button that must survive until its handler returns.
void PosSideMenu::close() {
  if (closing_) return;
  closing_ = true;
  hide();
  Q_EMIT closed();
  if (OverlayHost* host = OverlayHost::of(this)) {
    host->removeOverlay(this);
  } else {
    deleteLater();
  }
}

// The action must not be empty, as it is called unchecked, and must not use the menu.
void PosSideMenu::closeThen(std::function<void()> action) {
  close();
  // After the next turn, once the drawer is gone.
  QTimer::singleShot(0, qApp, [action] { action(); });
}

// Puts the drawer at the end edge. In a menu filling a window 1280 wide the panel is 300 wide and
// starts at x = 980; right to left it starts at x = 0.
void PosSideMenu::placePanel() {
  const int w = drawerWidth(window() ? window()->width() : width());
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  panel_->setGeometry(rtl ? 0 : width() - w, 0, w, height());
}

void PosSideMenu::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The panel is in no layout, so it has to be placed by hand at each new size.
  placePanel();
}

void PosSideMenu::mousePressEvent(QMouseEvent* event) {
  // A tap on the veil beside the drawer closes it.
  if (!panel_->geometry().contains(event->position().toPoint())) {
    // Accepted so that the press does not travel on to the widgets above the menu in the parent
    // chain. The base handler is skipped, since the menu is already closing.
    event->accept();
    close();
    return;
  }
  QWidget::mousePressEvent(event);
}

// Works while the menu has the focus, or when a focused child leaves the key unhandled and it
// travels up to here.
void PosSideMenu::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The veil covers the whole menu first, then the panel's area is filled with the surface colour,
// so the drawer itself is not dimmed. The alpha of 0.35 replaces whatever alpha the scrim colour
// brings.
void PosSideMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const ColorTokens c = tokensOf(this).colors;
  QColor veil = c.scrim;
  veil.setAlphaF(0.35);
  p.fillRect(rect(), veil);
  p.fillRect(panel_->geometry(), c.surface);
}

}  // namespace orvo
