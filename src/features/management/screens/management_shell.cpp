/*
 * Runs the back office screen: it keeps the chosen section, builds the sidebar, header and phone
 * overlay around one content host, and swaps the page inside that host. Access updates choose the
 * start section once; after that, sidebar choices go through switchTo, which may wait for a
 * passcode before applySelection changes the state, the texts and the page. Crossing between phone
 * and desktop width rebuilds the chrome but keeps the host and its page. In the modern look a
 * switch also raises the global loader, which is shared with the rest of the program, so the shell
 * records whether it has raised it.
 */
#include "features/management/screens/management_shell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "core/layout/app_adaptive.h"
#include "core/localization/app_locale.h"
#include "core/localization/labels.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/widgets/global_loader.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/management/screens/management_modern_parts.h"
#include "features/management/screens/management_navigation.h"
#include "features/management/screens/management_section_pages.h"
#include "features/management/widgets/admin/management_sidebar.h"
#include "features/management/widgets/shared/management_modern_scope.h"
#include "features/pos/services/pos_passcode_guard.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

const QString kCashierSessions = QStringLiteral("cashier_sessions");
const QString kDashboard = QStringLiteral("dashboard");
constexpr int kLoaderDropMs = 180;

// A full-size backdrop that reports taps (the dimmed area behind the phone navigation).
class NavigationScrim : public QWidget {
public:
  // The callback is called without a null test, so it must hold a function.
  NavigationScrim(int alpha, std::function<void()> tapped, QWidget* parent)
      : QWidget(parent), alpha_(alpha), tapped_(std::move(tapped)) {
    setObjectName(QStringLiteral("navigationScrim"));
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, alpha_));
  }
  void mouseReleaseEvent(QMouseEvent*) override { tapped_(); }

private:
  int alpha_;
  std::function<void()> tapped_;
};

}  // namespace

// The content host has to exist before rebuildChrome, which places it inside the new frame, and
// phone_ has to be known because it decides what is built. The watches come last, since their
// callbacks write into the chrome.
ManagementShell::ManagementShell(ProviderContainer& container, ManagementShellOptions options, QWidget* parent)
    : QWidget(parent),
      container_(container),
      options_(std::move(options)),
      consumer_(new Consumer(this, container)),
      containerLifetime_(container.lifetime()) {
  setObjectName(options_.modern ? QStringLiteral("managementModernScreen") : QStringLiteral("managementScreen"));
  if (options_.modern) ManagementModernScope::install(this);
  contentHost_ = new QWidget;
  contentHost_->setObjectName(QStringLiteral("managementContent"));
  auto* contentLayout = new QVBoxLayout(contentHost_);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  // The parent is asked when there is one, as the shell itself has not been laid out yet.
  // resizeEvent asks again with the shell and rebuilds if the answer differs.
  phone_ = AppAdaptive::isMobile(parent ? parent : this);
  rebuildChrome();
  consumer_->watch(appSettingsProvider, [this](const AppSettings& settings) {
    const QString trimmed = settings.waiterTitle.trimmed();
    // Trimming only decides whether the title counts as set: three spaces become no title, while "
    // Staff " is kept with its spaces.
    waiterTitle_ = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(settings.waiterTitle);
    refreshTexts();
  });
  consumer_->watch(effectiveUserAccessProvider, [this](const UserAccess& access) { onAccess(access); });
  connect(&TranslationLoader::instance(), &TranslationLoader::languageChanged, this, [this] {
    refreshTexts();
    // Page texts are made when the page is built, so a new language needs a new page. State held
    // only in the old page's widgets goes with it.
    rebuildPage();
  });
}

// A shell closed while its loader is up has to lower it, or the loader would stay over the rest of
// the program. The lifetime is tested before container_ is touched, because the reference may
// outlast the container. The flag can still be set after the dashboard lowered the loader, so the
// count is read before hiding.
ManagementShell::~ManagementShell() {
  if (!loaderRaised_ || !containerLifetime_.alive()) return;
  GlobalLoaderNotifier& loader = container_.notifier(globalLoaderProvider);
  if (container_.read(globalLoaderProvider).count > 0) loader.hide();
}

// A section switch passes true, which clears raises still standing from earlier switches, so quick
// switching does not pile them up. The first dashboard passes false and adds its raise to whatever
// is already shown.
void ManagementShell::raiseLoader(bool replacing) {
  GlobalLoaderNotifier& loader = container_.notifier(globalLoaderProvider);
  if (replacing) loader.hideAll();
  loader.show(orvo::tr(QStringLiteral("common.loading")));
  loaderRaised_ = true;
}

QString ManagementShell::headerTitle() const {
  // An empty selection means that no section has been opened yet, so the header names the back
  // office itself.
  if (selected_.isEmpty()) return orvo::tr(QStringLiteral("pos.menu.management"));
  return managementSectionTitle(selected_, waiterTitle_);
}

QStringList ManagementShell::listedSections() const { return visibleManagementSections(access_); }

void ManagementShell::onAccess(const UserAccess& access) {
  access_ = access;
  refreshTexts();  // the lists follow the access; the chosen section stays
  // started_ stays false until some section can be opened, so an access that is still loading
  // opens nothing and the next update tries again. Once it is set, later access updates do not
  // move the user to another section.
  if (!started_) chooseStart();
}

void ManagementShell::chooseStart() {
  const std::optional<QString> start = managementStartSection(options_.initialSection, access_);
  if (!start) return;
  started_ = true;
  // managementStartSection does not return the sessions page, so the wish for it is remembered
  // here. With "cashier_sessions" requested and view.invoice held, the dashboard opens first and
  // the passcode is asked on top of it; a refusal leaves the dashboard in place.
  const bool askCashierSessions = options_.initialSection == kCashierSessions &&
                                  passesManagementGate(kCashierSessions, access_);
  // Raised before applySelection, because the dashboard page built there is what lowers it. When
  // the passcode is about to be asked, no loader is raised, so none covers the question.
  if (options_.modern && *start == kDashboard && !askCashierSessions) raiseLoader(false);
  applySelection(*start);
  if (askCashierSessions) {
    // The shell may be destroyed before the first frame, so the callback holds a QPointer and
    // tests it.
    QPointer<ManagementShell> self(this);
    afterFirstFrame(this, [self] {
      if (self) spawn(self.data(), [&] { return openInitialCashierSessions(self); }, "management initial cashier sessions");
    });
  }
}

// The shell comes in as a QPointer instead of through this, because it can be destroyed while the
// coroutine waits for the passcode. The look is copied to a local before the wait for the same
// reason.
QCoro::Task<> ManagementShell::openInitialCashierSessions(QPointer<ManagementShell> shell) {
  ProviderContainer& container = shell->container_;
  const bool modern = shell->options_.modern;
  const bool allowed = co_await verifyPosPasscodeForAction(posViewContextOf(shell.data()), container,
                                                           PosPasscodeAction::viewCashierSession, modern);
  // After the wait the shell must be tested again before it is used.
  if (!allowed || !shell) co_return;
  if (modern) {
    shell->raiseLoader(true);
    shell->closeNavigation();
  }
  shell->applySelection(kCashierSessions);
  if (modern) shell->scheduleLoaderDrop(kCashierSessions);
}

void ManagementShell::selectSection(const QString& sectionId) {
  spawn(this, [&] { return switchTo(QPointer<ManagementShell>(this), sectionId); }, "management section switch");
}

// Both parameters are taken by value and so live in the coroutine's frame; a reference to the
// caller's id could dangle during the passcode wait.
QCoro::Task<> ManagementShell::switchTo(QPointer<ManagementShell> shell, QString sectionId) {
  if (!shell) co_return;
  const bool modern = shell->options_.modern;
  // The classic drawer closes as soon as a choice is made, before any passcode, the section shown included.
  if (!modern && shell->phone_) shell->closeNavigation();
  // Choosing the section already shown neither rebuilds its page nor asks for the passcode again.
  if (sectionId == shell->selected_) {
    if (modern) shell->closeNavigation();
    co_return;
  }
  // The passcode is asked before the selection changes, so a refusal leaves the present section
  // and page untouched. In the modern look the phone overlay stays open too, since it is closed
  // further down.
  if (sectionId == kCashierSessions) {
    ProviderContainer& container = shell->container_;
    const bool allowed = co_await verifyPosPasscodeForAction(posViewContextOf(shell.data()), container,
                                                             PosPasscodeAction::viewCashierSession, modern);
    if (!allowed || !shell) co_return;
  }
  if (modern) {
    shell->raiseLoader(true);
    shell->closeNavigation();
  }
  shell->applySelection(sectionId);
  // The dashboard is left out because its page lowers the loader when its report arrives, and a
  // fixed delay could drop it too early.
  if (modern && sectionId != kDashboard) shell->scheduleLoaderDrop(sectionId);
}

void ManagementShell::scheduleLoaderDrop(const QString& sectionId) {
  // After the next frame, wait 180 ms; the drop belongs to this switch only.
  QPointer<ManagementShell> self(this);
  QTimer::singleShot(0, this, [self, sectionId] {
    if (!self) return;
    QTimer::singleShot(kLoaderDropMs, self, [self, sectionId] {
      // A later switch makes an older timer harmless. Going from products to customers within 180
      // ms replaces the first loader; the products timer then finds customers selected and does
      // nothing, and the customers timer lowers the one that is left.
      if (self && self->selected_ == sectionId) {
        self->container_.notifier(globalLoaderProvider).hide();
        self->loaderRaised_ = false;
      }
    });
  });
}

// The selection is stored first because both the texts and the page are built from it. The signal
// goes out last, so listeners find the new page in place.
void ManagementShell::applySelection(const QString& sectionId) {
  selected_ = sectionId;
  refreshTexts();
  rebuildPage();
  Q_EMIT sectionChanged(sectionId);
}

void ManagementShell::rebuildPage() {
  // A language change can arrive before any section is chosen, and then there is no page to
  // replace.
  if (selected_.isEmpty()) return;
  if (page_) {
    // Hiding takes the old page out of the layout at once, while deleteLater keeps it alive until
    // control returns to the event loop, in case the switch was started from one of its own
    // handlers.
    page_->hide();
    page_->deleteLater();
  }
  ManagementPageArgs args;
  args.container = &container_;
  args.modern = options_.modern;
  args.openNewProduct = options_.openNewProduct;
  args.openNewCustomer = options_.openNewCustomer;
  page_ = buildManagementSectionPage(selected_, args, contentHost_);
  contentHost_->layout()->addWidget(page_);
  page_->show();
}

void ManagementShell::setSidebarCollapsed(bool collapsed) {
  if (collapsed_ == collapsed) return;
  collapsed_ = collapsed;
  // Only the classic sidebar is told directly; the modern one receives the new state through
  // refreshTexts. collapsed_ also outlives a chrome rebuild, so a sidebar built later starts in
  // the same state.
  if (sidebar_) sidebar_->setCollapsed(collapsed);
  refreshTexts();
}

void ManagementShell::openNavigation() {
  // The overlay exists on phones alone, so on a desktop width there is nothing to open.
  if (!phone_ || navigationOpen_) return;
  navigationOpen_ = true;
  layoutOverlay();
}

void ManagementShell::closeNavigation() {
  if (!navigationOpen_) return;
  navigationOpen_ = false;
  layoutOverlay();
}

// Pushes the access, selection, waiter title and collapsed state into whatever chrome exists.
// Parts not built for the current look and width are null and are skipped, so it can be called at
// any point after the content host is made.
void ManagementShell::refreshTexts() {
  const QStringList ids = visibleManagementSections(access_);
  const QString title = headerTitle();
  if (header_) {
    header_->setTitle(title);
    header_->setShowClose(phone_ || selected_ != kDashboard);
  }
  if (sidebar_) sidebar_->setSelected(selected_);
  // The overlay panel is one of two classes depending on the look; qobject_cast gives null for the
  // other class and for a missing panel.
  if (auto* drawer = qobject_cast<ManagementSidebar*>(overlayPanel_)) drawer->setSelected(selected_);
  if (modernHeader_) modernHeader_->setTitle(title);
  QStringList labels;
  for (const QString& id : ids) labels << managementNavLabel(id, waiterTitle_);
  if (modernSidebar_) modernSidebar_->present(ids, labels, selected_, collapsed_);
  if (auto* overlay = qobject_cast<ManagementModernSidebarCard*>(overlayPanel_)) {
    // The overlay is presented expanded whatever collapsed_ says, as collapsing belongs to the
    // desktop sidebar.
    overlay->present(ids, labels, selected_, false);
  }
}

void ManagementShell::rebuildChrome() {
  // The content host survives; everything around it is built for the current width class.
  contentHost_->setParent(nullptr);
  // The host was detached first because deleting the frame deletes its children, and the page
  // would go with them. The scrim and the overlay panel are children of the shell, not of the
  // frame, so they need their own deletes.
  delete frame_;
  delete scrim_;
  delete overlayPanel_;
  frame_ = nullptr;
  scrim_ = nullptr;
  overlayPanel_ = nullptr;
  // These four pointed into the frame just deleted. They must be null again, because refreshTexts
  // tests them to learn what exists.
  sidebar_ = nullptr;
  header_ = nullptr;
  modernSidebar_ = nullptr;
  modernHeader_ = nullptr;
  navigationOpen_ = false;

  frame_ = new QWidget(this);
  frame_->setObjectName(QStringLiteral("managementFrame"));
  auto requestClose = [this] { Q_EMIT closeRequested(); };

  if (options_.modern) {
    const int pad = phone_ ? 8 : 14;
    auto* outer = new QHBoxLayout(frame_);
    outer->setContentsMargins(pad, pad, pad, pad);
    outer->setSpacing(12);
    if (!phone_) {
      modernSidebar_ = new ManagementModernSidebarCard(false, frame_);
      connect(modernSidebar_, &ManagementModernSidebarCard::sectionChosen, this, &ManagementShell::selectSection);
      connect(modernSidebar_, &ManagementModernSidebarCard::toggleRequested, this,
              [this] { setSidebarCollapsed(!collapsed_); });
      connect(modernSidebar_, &ManagementModernSidebarCard::languageRequested, this, [this](const QString& code) {
        spawn(container_, [&] { return applyAndPersistLocale(container_, code); }, "management language");
      });
      outer->addWidget(modernSidebar_);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(phone_ ? 10 : 12);
    modernHeader_ = new ManagementModernHeaderCard(phone_, frame_);
    if (phone_) {
      connect(modernHeader_, &ManagementModernHeaderCard::leadingPressed, this, &ManagementShell::openNavigation);
      connect(modernHeader_, &ManagementModernHeaderCard::closePressed, this, requestClose);
    } else {
      connect(modernHeader_, &ManagementModernHeaderCard::leadingPressed, this, requestClose);
    }
    column->addWidget(modernHeader_);
    auto* card = new ManagementModernCard(22, frame_);
    card->setObjectName(QStringLiteral("contentCard"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    // Adding the host to this layout puts it back into the widget tree after the detachment above.
    cardLayout->addWidget(contentHost_);
    column->addWidget(card, 1);
    outer->addLayout(column, 1);
    if (phone_) {
      // The scrim and panel are parented to the shell so that they can cover the whole frame.
      // Alpha 89 of 255 is about 35 percent black; the classic scrim's 138 is about 54 percent.
      scrim_ = new NavigationScrim(89, [this] { closeNavigation(); }, this);
      auto* overlay = new ManagementModernSidebarCard(true, this);
      connect(overlay, &ManagementModernSidebarCard::sectionChosen, this, &ManagementShell::selectSection);
      connect(overlay, &ManagementModernSidebarCard::closeRequested, this, &ManagementShell::closeNavigation);
      connect(overlay, &ManagementModernSidebarCard::languageRequested, this, [this](const QString& code) {
        spawn(container_, [&] { return applyAndPersistLocale(container_, code); }, "management language");
      });
      overlayPanel_ = overlay;
    }
  } else {
    auto* outer = new QHBoxLayout(frame_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (!phone_) {
      sidebar_ = new ManagementSidebar(container_, {.selected = selected_, .collapsed = collapsed_, .hasToggle = true,
                                                    .compact = false},
                                       frame_);
      connect(sidebar_, &ManagementSidebar::sectionChosen, this, &ManagementShell::selectSection);
      connect(sidebar_, &ManagementSidebar::toggleRequested, this, [this] { setSidebarCollapsed(!collapsed_); });
      outer->addWidget(sidebar_);
      auto* divider = new QWidget(frame_);
      divider->setFixedWidth(1);
      divider->setAutoFillBackground(true);
      QPalette palette = divider->palette();
      palette.setColor(QPalette::Window, QColor::fromRgba(0xFFDCDCDC));
      divider->setPalette(palette);
      outer->addWidget(divider);
    }
    auto* column = new QWidget(frame_);
    column->setObjectName(QStringLiteral("managementColumn"));
    column->setAutoFillBackground(true);
    QPalette white = column->palette();
    white.setColor(QPalette::Window, Qt::white);
    column->setPalette(white);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    // The close button is hidden only on a desktop dashboard. refreshTexts applies the same
    // condition on later changes, so the two must stay in step.
    header_ = new ManagementHeader(headerTitle(), phone_, phone_ || selected_ != kDashboard, column);
    if (phone_) {
      connect(header_, &ManagementHeader::leadingPressed, this, &ManagementShell::openNavigation);
    } else {
      connect(header_, &ManagementHeader::leadingPressed, this, requestClose);
    }
    connect(header_, &ManagementHeader::closePressed, this, requestClose);
    columnLayout->addWidget(header_);
    columnLayout->addWidget(contentHost_, 1);
    outer->addWidget(column, 1);
    if (phone_) {
      scrim_ = new NavigationScrim(138, [this] { closeNavigation(); }, this);
      auto* drawer = new ManagementSidebar(container_, {.selected = selected_, .collapsed = false, .hasToggle = false,
                                                        .compact = true},
                                           this);
      drawer->setObjectName(QStringLiteral("managementDrawer"));
      // layoutOverlay reads this width back from the panel instead of working it out again.
      drawer->setFixedWidth(static_cast<int>(std::lround(AppAdaptive::scale(this, 280, 240))));
      connect(drawer, &ManagementSidebar::sectionChosen, this, &ManagementShell::selectSection);
      overlayPanel_ = drawer;
    }
  }
  // The frame is not in a layout, so its size is set by hand here and in resizeEvent.
  frame_->setGeometry(rect());
  // A child added to a widget that is already visible stays hidden until it is shown, which
  // matters when a resize causes the rebuild.
  frame_->show();
  chromeBuilt_ = true;
  // The modern sidebars are built without sections and get them from this call. It must follow the
  // building of all parts, and layoutOverlay then places the new overlay closed.
  refreshTexts();
  layoutOverlay();
}

// The scrim is raised before the panel, which leaves the panel on top and both above the frame.
// Call it again after a change of size, direction or navigationOpen_.
void ManagementShell::layoutOverlay() {
  if (scrim_) {
    scrim_->setGeometry(rect());
    scrim_->setVisible(navigationOpen_);
    if (navigationOpen_) scrim_->raise();
  }
  if (overlayPanel_) {
    const int width = overlayPanel_->width() > 0 ? overlayPanel_->width() : 260;
    const int panelWidth = options_.modern ? ManagementModernSidebarCard::kExpandedWidth : width;
    // In right-to-left layouts the panel sits at the right edge: a shell 390 wide with a 260 panel
    // gives x = 130. Otherwise x is 0.
    const int x = isRightToLeft() ? this->width() - panelWidth : 0;
    overlayPanel_->setGeometry(x, 0, panelWidth, height());
    overlayPanel_->setVisible(navigationOpen_);
    if (navigationOpen_) overlayPanel_->raise();
  }
}

void ManagementShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool phone = AppAdaptive::isMobile(this);
  if (phone != phone_) {
    // phone_ is updated before the rebuild, which reads it to choose the parts.
    phone_ = phone;
    rebuildChrome();
  }
  if (frame_) frame_->setGeometry(rect());
  layoutOverlay();
}

void ManagementShell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), options_.modern ? QColor::fromRgba(0xFFEEF1F6) : QColor::fromRgba(0xFFEDEDED));
}

void ManagementShell::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A direction change moves the overlay to the other edge without any resize, so it is placed
  // again here.
  if (event->type() == QEvent::LayoutDirectionChange) {
    refreshTexts();
    layoutOverlay();
  }
}

// The look is set while the base class argument is being worked out, because the base constructor
// already reads options_.modern to build the chrome. Whatever the caller put in that field is
// overridden.
ManagementScreen::ManagementScreen(ProviderContainer& container, ManagementShellOptions options, QWidget* parent)
    : ManagementShell(container, [&options] {
        options.modern = false;
        return options;
      }(), parent) {}

ManagementModernScreen::ManagementModernScreen(ProviderContainer& container, ManagementShellOptions options,
                                               QWidget* parent)
    : ManagementShell(container, [&options] {
        options.modern = true;
        return options;
      }(), parent) {}

// The new shell belongs to the parent; with a null parent the caller has to delete it.
ManagementShell* createManagementShell(ProviderContainer& container, ManagementShellOptions options, QWidget* parent) {
  if (options.modern) return new ManagementModernScreen(container, std::move(options), parent);
  return new ManagementScreen(container, std::move(options), parent);
}

}  // namespace orvo
