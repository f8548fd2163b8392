#pragma once

// PosSideMenu: the drawer that slides in from the end edge of the classic selling screen. It names the
// signed-in user, the branch and the company, and leads to everything that is not selling: switching
// branch, the tables, the back office and the sales history (each only for a user who may open it),
// the language, the profile, the settings and signing out; it carries the desktop update banner and the
// version row. Every entry that leaves the menu closes it first and acts on the next turn.
//
// The menu is 0.92 of the window's width, at most 300; a tap on the veil beside it closes it.
#include <QPointer>
#include <QWidget>

#include <functional>

#include "platform/ui/line_icons.h"

class QLabel;
class QVBoxLayout;

namespace orvo {

class Consumer;
class DesktopVersionUpdateRow;
class PosTileButton;
class ProviderContainer;

class PosSideMenu : public QWidget {
  Q_OBJECT

public:
  // `onTablePicker` opens the host screen's table picker.
  PosSideMenu(ProviderContainer& container, std::function<void()> onTablePicker, QWidget* parent = nullptr);

  // Opens the menu over the window of `context`; the menu closes itself. Answers the menu (null when the
  // window has no overlay host).
  static PosSideMenu* open(ProviderContainer& container, QWidget* context, std::function<void()> onTablePicker);

  // 0.92 × the window's width, at most 300.
  static int drawerWidth(int windowWidth);

  void close();
  bool isClosing() const { return closing_; }
  QWidget* panel() const { return panel_; }
  PosTileButton* entry(const QString& name) const;

Q_SIGNALS:
  void closed();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  PosTileButton* addEntry(QVBoxLayout* layout, const QString& name, LineIcon icon, const QString& label,
                          std::function<void()> action, bool compact = false);
  void refresh();
  // Closes the menu and runs the action on the next turn.
  void closeThen(std::function<void()> action);
  void placePanel();
  // The view the menu's pages and flows open over: the screen it was opened from, else the window's
  // content it lies on; never the menu itself, which is gone once it closes.
  QWidget* pageContext() const;

  ProviderContainer& container_;
  std::function<void()> onTablePicker_;
  QPointer<QWidget> context_;
  Consumer* consumer_;
  QWidget* panel_;
  QLabel* title_;
  QLabel* branch_;
  QLabel* company_;
  QWidget* branchEntries_;
  PosTileButton* currentBranch_;
  QWidget* managementEntries_;
  QWidget* historyEntries_;
  DesktopVersionUpdateRow* versionRow_;
  bool closing_ = false;
};

}  // namespace orvo
