#pragma once

// PosModernSideMenu: the menu of the modern selling screen, in a side panel at the right edge (340 wide,
// 300 to 440). A header card greets the user and names the branch and company; white section cards lead
// to the branch change and the tables, the back office, the sales history and the cashier view (each only
// for a user who may open it), the language, the profile and signing out; the update banner, the version
// row and a footer with settings and sign out close it. Every entry that leads somewhere closes the panel
// first and acts on the next turn; the language and update buttons act with the menu open.
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

#include "platform/ui/line_icons.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvo {

class Consumer;
class DesktopVersionUpdateRow;
class PosBlurredDialogShell;
class PosTileButton;
class ProviderContainer;

class PosModernSideMenu : public QWidget {
  Q_OBJECT

public:
  // `view` is the selling screen the menu's pages and pickers open over.
  PosModernSideMenu(ProviderContainer& container, QWidget* view, std::function<void()> onTables,
                    PosBlurredDialogShell* shell, QWidget* parent = nullptr);

  // Opens the menu over `view` and completes when it has closed.
  static QCoro::Task<> open(ProviderContainer& container, QWidget* view, std::function<void()> onTables);

  // The language button rebuilds the program's screens in the other language; the menu asks the new
  // selling screen to open it again, so it reads as if it had stayed open. The screen takes the request
  // once.
  static bool takeReopenRequest();

  PosTileButton* entry(const QString& name) const;
  QPushButton* languageButton() const { return language_; }
  QWidget* navigationCard() const { return navigation_; }

private:
  PosTileButton* addEntry(QVBoxLayout* layout, const QString& name, LineIcon icon, const QString& label,
                          std::function<void()> action, bool muted = false, bool destructive = false);
  void refresh();
  void close();
  // Closes the panel, then runs the action on the next turn.
  void closeThen(std::function<void()> action);

  ProviderContainer& container_;
  QPointer<QWidget> view_;
  std::function<void()> onTables_;
  QPointer<PosBlurredDialogShell> shell_;
  Consumer* consumer_;
  QLabel* title_;
  QLabel* branch_;
  QLabel* company_;
  PosTileButton* currentBranch_;
  PosTileButton* changeBranch_;
  QWidget* navigation_;
  PosTileButton* management_;
  PosTileButton* salesHistory_;
  PosTileButton* cashierView_;
  QLabel* languageName_;
  QPushButton* language_;
  DesktopVersionUpdateRow* versionRow_;
};

}  // namespace orvo
