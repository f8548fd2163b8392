#pragma once

// The back office: one full-screen page above the selling screen, in the classic look (ManagementScreen)
// or the modern look (ManagementModernScreen), with the same behaviour. A header with the section's
// title, a navigation list of the sections the user may open, and exactly one page for the chosen
// section, built anew on every switch.
//
// Opening it (the application pushes it on its page stack and pops it on closeRequested()):
//
//   ManagementShell* shell = createManagementShell(container, {.initialSection = "customers",
//                                                              .openNewCustomer = true, .modern = true},
//                                                  parent);
//   connect(shell, &ManagementShell::closeRequested, stack, [stack, shell] { stack->pop(shell); });
//
// Start: the initial section (the dashboard when none) when the user's access opens it, else the first
// listed section; nothing is chosen while the access loads. An initial "cashier_sessions" starts on that
// section's fallback and asks the passcode of viewCashierSession after the first frame; a right passcode
// switches to it. A switch to "cashier_sessions" always asks the passcode first; a refused one keeps the
// section (and, on a phone, the open navigation).
//
// Loader (modern shell only): a switch lowers every level of the global loader and raises one with
// "common.loading"; 180 ms after the next frame the shell lowers it again when that section is still
// chosen. The dashboard keeps it until its report is there (its stand-in lowers it at once).
//
// Widths below 768 logical pixels: the navigation lies in a drawer (classic) or an overlay over a dimmed
// backdrop (modern), opened from the header's menu button and closed by a choice.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/user_access.h"
#include "platform/async/lifetime.h"

namespace orvo {

class Consumer;
class ManagementHeader;
class ManagementSidebar;
class ManagementModernSidebarCard;
class ManagementModernHeaderCard;
class ProviderContainer;

struct ManagementShellOptions {
  std::optional<QString> initialSection;  // none: the dashboard
  bool openNewProduct = false;            // handed to the products page
  bool openNewCustomer = false;           // handed to the customers page
  bool modern = false;                    // ManagementModernScreen, else ManagementScreen
};

class ManagementShell : public QWidget {
  Q_OBJECT

public:
  ~ManagementShell() override;

  bool isModern() const { return options_.modern; }
  // The chosen section; empty while none could be chosen yet.
  QString selectedSection() const { return selected_; }
  QString headerTitle() const;
  QStringList listedSections() const;
  bool isSidebarCollapsed() const { return collapsed_; }
  // The phone drawer (classic) or navigation overlay (modern) is open.
  bool isNavigationOpen() const { return navigationOpen_; }
  bool isPhoneLayout() const { return phone_; }
  // The page of the chosen section.
  QWidget* page() const { return page_; }

  // What a tap on a section tile does (modern _selectSection, classic _onNavSelected).
  void selectSection(const QString& sectionId);
  void setSidebarCollapsed(bool collapsed);
  void openNavigation();
  void closeNavigation();

Q_SIGNALS:
  // The header's back or close button: the host closes the page.
  void closeRequested();
  void sectionChanged(const QString& sectionId);

protected:
  ManagementShell(ProviderContainer& container, ManagementShellOptions options, QWidget* parent);

  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  static QCoro::Task<> switchTo(QPointer<ManagementShell> shell, QString sectionId);
  static QCoro::Task<> openInitialCashierSessions(QPointer<ManagementShell> shell);

  void onAccess(const UserAccess& access);
  void chooseStart();
  void applySelection(const QString& sectionId);
  void scheduleLoaderDrop(const QString& sectionId);
  // Raises the global loader for a section change (`replacing` closes what is open first).
  void raiseLoader(bool replacing);
  void rebuildChrome();
  void rebuildPage();
  void refreshTexts();
  void layoutOverlay();

  ProviderContainer& container_;
  ManagementShellOptions options_;
  Consumer* consumer_;
  UserAccess access_;
  std::optional<QString> waiterTitle_;
  QString selected_;
  bool started_ = false;
  // The global loader this shell raised and has not dropped yet; a shell that goes drops it, or the overlay
  // would block the window for good. The container's lifetime says whether it can still be reached then.
  bool loaderRaised_ = false;
  Lifetime containerLifetime_;
  bool collapsed_ = false;
  bool navigationOpen_ = false;
  bool phone_ = false;
  bool chromeBuilt_ = false;

  QWidget* frame_ = nullptr;        // the chrome around the content
  QWidget* contentHost_ = nullptr;  // holds the page
  QWidget* page_ = nullptr;
  ManagementSidebar* sidebar_ = nullptr;
  ManagementHeader* header_ = nullptr;
  ManagementModernSidebarCard* modernSidebar_ = nullptr;
  ManagementModernHeaderCard* modernHeader_ = nullptr;
  QWidget* scrim_ = nullptr;          // phone: the dimmed backdrop
  QWidget* overlayPanel_ = nullptr;   // phone: the drawer or overlay sidebar
};

// The classic back office.
class ManagementScreen final : public ManagementShell {
  Q_OBJECT

public:
  ManagementScreen(ProviderContainer& container, ManagementShellOptions options, QWidget* parent = nullptr);
};

// The modern back office; everything below it draws in the modern look (ManagementModernScope).
class ManagementModernScreen final : public ManagementShell {
  Q_OBJECT

public:
  ManagementModernScreen(ProviderContainer& container, ManagementShellOptions options, QWidget* parent = nullptr);
};

// The shell of options.modern's look, ready to be pushed as a full-screen page.
ManagementShell* createManagementShell(ProviderContainer& container, ManagementShellOptions options,
                                       QWidget* parent = nullptr);

}  // namespace orvo
