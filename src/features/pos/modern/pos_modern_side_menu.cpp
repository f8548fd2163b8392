/*
 * Builds the menu's widget tree once in the constructor, then keeps its texts and visibility
 * current through refresh(). open() shows a panel whose builder creates the menu and passes it the
 * shell, so the menu can dismiss its own panel. A press that leads away goes through closeThen(),
 * which dismisses first and runs the action from the event loop; such actions therefore carry
 * copies of what they need instead of the menu. Provider and language changes lead back to
 * refresh(), which reads the state anew. A static flag outlives the menu and carries the reopen
 * request across a language switch.
 */
#include "features/pos/modern/pos_modern_side_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "core/localization/app_locale.h"
#include "core/providers/app_providers.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/auth/sign_out_from_app.h"
#include "features/pos/screens/pos_screen_routes.h"
#include "features/pos/widgets/pos_menu_header.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "features/update/widgets/desktop_update_banner.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/look.h"
#include "platform/ui/pos_blurred_dialog_shell.h"

namespace orvo {

namespace {

// A white card with corners of 16 and an optional small muted title.
class SectionCard : public QWidget {
public:
  SectionCard(const QString& title, QWidget* parent) : QWidget(parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(8, 8, 8, 8);
    layout_->setSpacing(0);
    // With an empty title no label is created at all, so the entries start right at the card's top
    // margin.
    if (!title.isEmpty()) {
      auto* label = new QLabel(title, this);
      label->setProperty("role", QStringLiteral("muted"));
      QFont f = label->font();
      f.setPixelSize(11);
      f.setWeight(QFont::DemiBold);
      label->setFont(f);
      label->setContentsMargins(8, 2, 8, 4);
      layout_->addWidget(label);
    }
  }
  // Rows go straight into the card's own layout. Its parentWidget() is this card, which addEntry()
  // relies on to give a new row its parent.
  QVBoxLayout* entries() const { return layout_; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The colour is looked up at each paint, so a repaint is enough to pick up changed tokens.
    p.setBrush(tokensOf(this).colors.surface);
    p.drawRoundedRect(QRectF(rect()), 16, 16);
  }

private:
  QVBoxLayout* layout_;
};

// Text is left empty here; callers or refresh() fill it in. Without bold the label keeps the
// weight of the font it already has.
QLabel* menuLabel(int px, const char* role, QWidget* parent, bool bold = false) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);  // names from outside show as they are
  label->setProperty("role", QString::fromLatin1(role));
  QFont f = label->font();
  f.setPixelSize(px);
  if (bold) f.setWeight(QFont::DemiBold);
  label->setFont(f);
  return label;
}

// A static inside a function, so that one flag serves successive menus: the menu that sets it is
// gone by the time a new screen asks. It is a plain bool without a lock, so it belongs to the GUI
// thread.
bool& reopenRequested() {
  static bool requested = false;
  return requested;
}

// A coroutine's by-value parameters live in its frame, so the view pointer and the callback stay
// usable across the co_await. The container is a bare pointer and has to outlive the open menu.
QCoro::Task<> openMenu(ProviderContainer* container, QPointer<QWidget> view, std::function<void()> onTables) {
  if (!view) co_return;
  PosModernSidePanelSize size;
  size.width = 340;
  size.maxWidth = 440;
  size.minWidth = 300;
  size.fill = lookTokens(Look::Modern).colors.background;
  size.fromEnd = true;
  // The builder holds copies because it is called by the routes object, not here. The menu gets no
  // parent at this point; it is returned to the caller as the panel's content.
  PosDialogBuilder builder = [container, view, onTables](PosBlurredDialogShell& shell) -> QWidget* {
    return new PosModernSideMenu(*container, view, onTables, &shell);
  };
  auto showing = container->read(posScreenRoutesProvider)->showModernSidePanel(posViewContextOf(view), builder, size);
  co_await std::move(showing);
}

}  // namespace

// Reads and clears in one step: after a language press the first call returns true and the next
// returns false, so one press reopens the menu once.
bool PosModernSideMenu::takeReopenRequest() { return std::exchange(reopenRequested(), false); }

// Not a coroutine itself: it turns the reference and the raw view pointer into values first, since
// a reference parameter would not be copied into a coroutine frame.
QCoro::Task<> PosModernSideMenu::open(ProviderContainer& container, QWidget* view, std::function<void()> onTables) {
  return openMenu(&container, QPointer<QWidget>(view), std::move(onTables));
}

// The order matters in two places: the fields that refresh() dereferences must all be assigned
// before the watches and the final refresh() call, and the card backgrounds are switched off only
// after setWidget(). Object names double as lookup keys for entry(), so they have to stay unique
// within the menu.
PosModernSideMenu::PosModernSideMenu(ProviderContainer& container, QWidget* view, std::function<void()> onTables,
                                     PosBlurredDialogShell* shell, QWidget* parent)
    : QWidget(parent), container_(container), view_(view), onTables_(std::move(onTables)), shell_(shell),
      consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("posModernSideMenu"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(10);

  // Header card.
  auto* header = new SectionCard(QString(), this);
  auto* headerRow = new QHBoxLayout;
  header->entries()->addLayout(headerRow);
  auto* tile = new QLabel(header);
  tile->setPixmap(lineIconPixmap(LineIcon::storefront, lookTokens(Look::Modern).colors.primary, 22));
  tile->setFixedSize(36, 36);
  tile->setAlignment(Qt::AlignCenter);
  headerRow->addWidget(tile, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  names->setSpacing(1);
  title_ = menuLabel(12, "muted", header);
  title_->setObjectName(QStringLiteral("posModernMenuTitle"));
  branch_ = menuLabel(17, "title", header, true);
  branch_->setObjectName(QStringLiteral("posModernMenuBranch"));
  company_ = menuLabel(12, "muted", header);
  company_->setObjectName(QStringLiteral("posModernMenuCompany"));
  for (QLabel* label : {title_, branch_, company_}) {
    // Long branch or company names wrap onto further lines instead of forcing the panel wider.
    label->setWordWrap(true);
    names->addWidget(label);
  }
  headerRow->addLayout(names, 1);
  auto* closeButton = new PosTileButton(header);
  closeButton->setObjectName(QStringLiteral("posModernMenuClose"));
  closeButton->setIcon(LineIcon::close);
  closeButton->setIconPx(18);
  closeButton->setTone(PosTone::flat);
  closeButton->setFixedSize(34, 34);
  closeButton->setTooltipText(orvo::tr(QStringLiteral("common.close")));
  connect(closeButton, &PosTileButton::tapped, this, &PosModernSideMenu::close);
  headerRow->addWidget(closeButton, 0, Qt::AlignTop);
  column->addWidget(header);

  auto* scroll = new QScrollArea(this);
  // The list follows the viewport's width, so only its height can scroll. The header above and the
  // footer below sit in the outer column and stay in place.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget;
  auto* cards = new QVBoxLayout(list);
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(10);

  // Branch section.
  auto* branchCard = new SectionCard(QString(), list);
  // The null action makes this row inert: it shows the branch but cannot be pressed. Its label
  // stays empty until refresh() supplies the branch name.
  currentBranch_ = addEntry(branchCard->entries(), QStringLiteral("posModernMenuCurrentBranch"), LineIcon::storefront,
                            QString(), nullptr, true);
  // The address of the container itself, not of the member reference, so actions that run after
  // the menu is gone can still use it.
  ProviderContainer* c = &container_;
  changeBranch_ = addEntry(branchCard->entries(), QStringLiteral("posModernMenuChangeBranch"), LineIcon::swap,
                           orvo::tr(QStringLiteral("pos.menu.change_branch")), [this, c] {
                             closeThen([c] { spawn(c, [&] { return c->notifier(tenantProvider).requestSelection(); },
                                                   "menu.changeBranch"); });
                           });
  addEntry(branchCard->entries(), QStringLiteral("posModernMenuTables"), LineIcon::table,
           orvo::tr(QStringLiteral("pos.menu.tables")), [this] {
             // Copied out of the member now, because the queued action may run when the menu, and
             // onTables_ with it, no longer exists. An empty callback just closes the menu.
             std::function<void()> tables = onTables_;
             closeThen([tables] {
               if (tables) tables();
             });
           });
  cards->addWidget(branchCard);

  // Navigation section: pages over the selling screen.
  const auto pushPage = [this, c](std::function<QCoro::Task<>(std::shared_ptr<PosScreenRoutes>, std::shared_ptr<PosViewContext>)> open) {
    return [this, c, open] {
      QPointer<QWidget> view = view_;
      closeThen([c, view, open] {
        if (view) spawn(c, [&] { return open(c->read(posScreenRoutesProvider), posViewContextOf(view)); },
                        "menu.openPage");
      });
    };
  };
  auto* navigation = new SectionCard(QString(), list);
  navigation_ = navigation;
  navigation_->setObjectName(QStringLiteral("posModernMenuNavigation"));
  management_ = addEntry(navigation->entries(), QStringLiteral("posModernMenuManagement"), LineIcon::tools,
                         orvo::tr(QStringLiteral("pos.menu.management")),
                         pushPage([](std::shared_ptr<PosScreenRoutes> routes, std::shared_ptr<PosViewContext> view) {
                           return routes->openManagement(view, std::nullopt, false, false, true);
                         }));
  salesHistory_ = addEntry(navigation->entries(), QStringLiteral("posModernMenuSalesHistory"), LineIcon::doubleTick,
                           orvo::tr(QStringLiteral("pos.menu.sales_history")),
                           pushPage([](std::shared_ptr<PosScreenRoutes> routes, std::shared_ptr<PosViewContext> view) {
                             return routes->openSalesHistory(view);
                           }));
  cashierView_ = addEntry(navigation->entries(), QStringLiteral("posModernMenuCashierView"), LineIcon::till,
                          orvo::tr(QStringLiteral("pos.menu.view_cashier")),
                          pushPage([](std::shared_ptr<PosScreenRoutes> routes, std::shared_ptr<PosViewContext> view) {
                            return routes->openCashierView(view);
                          }));
  cards->addWidget(navigation);

  // Language card.
  auto* localeCard = new SectionCard(QString(), list);
  auto* localeRow = new QHBoxLayout;
  localeRow->setContentsMargins(8, 4, 8, 4);
  localeCard->entries()->addLayout(localeRow);
  auto* localeNames = new QVBoxLayout;
  localeNames->setSpacing(0);
  auto* languageTitle = menuLabel(14, "strong", localeCard, true);
  languageTitle->setText(orvo::tr(QStringLiteral("pos.menu.language")));
  languageName_ = menuLabel(12, "muted", localeCard);
  languageName_->setObjectName(QStringLiteral("posModernMenuLanguageName"));
  localeNames->addWidget(languageTitle);
  localeNames->addWidget(languageName_);
  localeRow->addLayout(localeNames, 1);
  language_ = new QPushButton(localeCard);
  language_->setObjectName(QStringLiteral("posModernMenuLanguage"));
  language_->setProperty("variant", QStringLiteral("outlinePrimary"));
  language_->setFixedWidth(52);
  connect(language_, &QPushButton::clicked, this, [c] {
    // The language is read at the press, not captured at construction, so the toggle starts from
    // the one in force: Arabic leads to "en", anything else to "ar".
    const bool arabic = TranslationLoader::instance().language() == TranslationLoader::kArabic;
    // Raised before the switch starts, so the request is already there if the new screen asks for
    // it while the switch is still running.
    reopenRequested() = true;
    spawn(c, [&] { return applyAndPersistLocale(*c, arabic ? QStringLiteral("en") : QStringLiteral("ar")); },
          "menu.language");
  });
  localeRow->addWidget(language_);
  cards->addWidget(localeCard);

  // User section.
  auto* userCard = new SectionCard(orvo::tr(QStringLiteral("pos.menu.user_section")), list);
  addEntry(userCard->entries(), QStringLiteral("posModernMenuUserInfo"), LineIcon::person,
           orvo::tr(QStringLiteral("pos.menu.user_info")),
           pushPage([](std::shared_ptr<PosScreenRoutes> routes, std::shared_ptr<PosViewContext> view) {
             return routes->openUserProfile(view);
           }));
  // Shared by the row in the user section and the footer's power button, so both sign out the same
  // way. Unlike the page actions it goes ahead even when the view is gone and passes the null
  // pointer on.
  const auto signOut = [this, c] {
    QPointer<QWidget> view = view_;
    closeThen([c, view] { spawn(c, [&] { return signOutFromApp(c, view); }, "menu.signOut"); });
  };
  addEntry(userCard->entries(), QStringLiteral("posModernMenuSignOut"), LineIcon::logout,
           orvo::tr(QStringLiteral("pos.menu.sign_out")), signOut, false, true);
  cards->addWidget(userCard);
  // Takes up the spare height, so the cards keep to the top when the list is shorter than the
  // viewport.
  cards->addStretch(1);
  scroll->setWidget(list);
  // setWidget() turns on background filling for the list, so this must come after it; the panel's
  // own fill then shows between the cards.
  list->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  column->addWidget(scroll, 1);

  column->addWidget(new DesktopUpdateBanner(container_, this));
  versionRow_ = new DesktopVersionUpdateRow(container_, this);
  column->addWidget(versionRow_);

  // Footer: settings, a middle button without an action (left out), sign out.
  auto* footer = new SectionCard(QString(), this);
  auto* footerRow = new QHBoxLayout;
  footer->entries()->addLayout(footerRow);
  // Equal stretch factors let the footer buttons share the width evenly. The row and card pointers
  // are captured by value, and the returned button still needs its tapped signal connected.
  const auto footerButton = [footer, footerRow](const QString& name, LineIcon icon, const QString& tip, bool destructive) {
    auto* button = new PosTileButton(footer);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconPx(20);
    button->setTone(PosTone::flat);
    if (destructive) {
      const ColorTokens colors = lookTokens(Look::Modern).colors;
      button->setCustomColors(QColor(Qt::transparent), colors.error, QColor(Qt::transparent));
      button->setTone(PosTone::custom);
    }
    button->setTooltipText(tip);
    button->setFixedHeight(40);
    footerRow->addWidget(button, 1);
    return button;
  };
  PosTileButton* settings = footerButton(QStringLiteral("posModernMenuSettings"), LineIcon::sliders,
                                         orvo::tr(QStringLiteral("pos.menu.settings")), false);
  connect(settings, &PosTileButton::tapped, this, [this, c] {
    QPointer<QWidget> view = view_;
    closeThen([c, view] {
      if (view) spawn(c, [&] { return c->read(posScreenRoutesProvider)->openSettings(posViewContextOf(view)); },
                      "menu.settings");
    });
  });
  PosTileButton* power = footerButton(QStringLiteral("posModernMenuPower"), LineIcon::power,
                                      orvo::tr(QStringLiteral("pos.menu.sign_out")), true);
  connect(power, &PosTileButton::tapped, this, signOut);
  column->addWidget(footer);

  // The delivered values are ignored: refresh() reads every source again, so the order in which
  // the providers change makes no difference.
  consumer_->watch(authProvider, [this](const AsyncValue<std::optional<AuthState>>&) { refresh(); });
  consumer_->watch(tenantProvider, [this](const AsyncValue<TenantState>&) { refresh(); });
  consumer_->watch(effectiveUserAccessProvider, [this](const UserAccess&) { refresh(); });
  consumer_->watch(appVersionProvider, [this](const AsyncValue<QString>&) { refresh(); });
  connect(&TranslationLoader::instance(), &TranslationLoader::languageChanged, this, &PosModernSideMenu::refresh);
  refresh();
}

// Builds one row and appends it to the layout, whose parent widget must already be set. An empty
// action gives an inert row. When both flags are set, destructive wins over muted: the row takes
// the error colour.
PosTileButton* PosModernSideMenu::addEntry(QVBoxLayout* layout, const QString& name, LineIcon icon, const QString& label,
                                           std::function<void()> action, bool muted, bool destructive) {
  auto* entry = new PosTileButton(layout->parentWidget());
  entry->setObjectName(name);
  entry->setArrangement(PosTileButton::Arrangement::row);
  entry->setLeading(true);
  entry->setIcon(icon);
  entry->setIconPx(17);
  entry->setLabel(label);
  entry->setLabelPx(14);
  entry->setMaxLines(2);
  entry->setPadding(10, 8, 10);
  entry->setFixedHeight(42);
  const ColorTokens colors = lookTokens(Look::Modern).colors;
  if (destructive || muted) {
    entry->setCustomColors(QColor(Qt::transparent), destructive ? colors.error : colors.muted, QColor(Qt::transparent));
    entry->setTone(PosTone::custom);
  } else {
    entry->setTone(PosTone::flat);
  }
  if (action) {
    connect(entry, &PosTileButton::tapped, this, action);
  } else {
    entry->setInert(true);
  }
  layout->addWidget(entry);
  return entry;
}

// Searches all descendants by object name, so the header's close button and the footer buttons are
// found as well as the rows. An unknown name gives null.
PosTileButton* PosModernSideMenu::entry(const QString& name) const { return findChild<PosTileButton*>(name); }

// Can be called repeatedly, as it derives everything from current state. Captions set in the
// constructor, such as those of the navigation rows, are not translated again here.
void PosModernSideMenu::refresh() {
  const PosMenuHeader header = PosMenuHeader::read(container_);
  header.showIn(title_, branch_, company_);
  const QString& branchName = header.branchName;
  // Without a branch name both branch rows disappear, while the tables row in the same card stays.
  currentBranch_->setVisible(!branchName.isEmpty());
  changeBranch_->setVisible(!branchName.isEmpty());
  currentBranch_->setLabel(orvo::tr(QStringLiteral("pos.menu.current_branch"), {{QStringLiteral("branch"), branchName}}));

  const UserAccessWidgetRef access{container_.read(effectiveUserAccessProvider)};
  management_->setVisible(access.canAccessManagementNav());
  salesHistory_->setVisible(access.canViewSalesHistoryNav());
  // The cashier view has no permission of its own here; it follows the one for the sales history.
  cashierView_->setVisible(access.canViewSalesHistoryNav());

  const bool arabic = TranslationLoader::instance().language() == TranslationLoader::kArabic;
  languageName_->setText(orvo::tr(arabic ? QStringLiteral("pos.menu.arabic") : QStringLiteral("pos.menu.english")));
  // The button names the language a press switches to, while the label beside it names the current
  // one: in Arabic it reads "EN".
  language_->setText(arabic ? QStringLiteral("EN") : QStringLiteral("AR"));

  const AsyncValue<QString> version = container_.read(appVersionProvider);
  // The label is empty while the version is loading, and also after an error, even if a value is
  // still held.
  versionRow_->setVersionLabel(version.hasValue() && !version.hasError() ? version.value() : QString());
}

void PosModernSideMenu::close() {
  // The shell is held in a QPointer, so a close after the shell has been destroyed does nothing.
  if (shell_) shell_->dismiss();
}

// The action must not be empty, since calling an empty std::function throws, and it must not
// capture the menu.
void PosModernSideMenu::closeThen(std::function<void()> action) {
  close();
  // The timer's context is qApp rather than this: with the menu as context, its destruction on
  // dismissal would cancel the pending action.
  QTimer::singleShot(0, qApp, [action] { action(); });
}

}  // namespace orvo
