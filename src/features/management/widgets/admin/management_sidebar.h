#pragma once

// The classic back office's sidebar and header. Neither keeps state: the shell passes the selected
// section, the flags and the actions, and hears the chosen section back.
//
// ManagementSidebar lists the sections the user may open (visibleManagementSections of the effective
// access, so nothing while the access loads), labelled "management.nav." + id (the waiters entry by the
// settings' waiter title), then the language switch (compact: a drop-down; full: LocaleSwitcher) unless
// collapsed, and a collapse toggle row when the shell gives one.
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/models/user_access.h"
#include "platform/ui/line_icons.h"

class QComboBox;
class QLabel;
class QToolButton;
class QScrollArea;
class QVBoxLayout;

namespace orvo {

class Consumer;
class ProviderContainer;

class ManagementSidebarTile : public QWidget {
  Q_OBJECT

public:
  ManagementSidebarTile(const QString& sectionId, LineIcon icon, const QString& label, QWidget* parent = nullptr);
  void setSelected(bool selected);
  void setCollapsed(bool collapsed);
  bool isSelected() const { return selected_; }
  QString label() const { return label_; }
  QString sectionId() const { return sectionId_; }
  QSize sizeHint() const override;

Q_SIGNALS:
  void tapped(const QString& sectionId);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QString sectionId_;
  LineIcon icon_;
  QString label_;
  bool selected_ = false;
  bool collapsed_ = false;
};

class ManagementSidebar : public QWidget {
  Q_OBJECT

public:
  struct Options {
    QString selected;
    bool collapsed = false;
    bool hasToggle = true;  // false: no toggle row (phone drawer)
    bool compact = false;   // the compact language drop-down instead of the full switch
  };

  ManagementSidebar(ProviderContainer& container, Options options, QWidget* parent = nullptr);

  void setSelected(const QString& sectionId);
  void setCollapsed(bool collapsed);
  bool isCollapsed() const { return options_.collapsed; }
  QStringList listedSections() const;
  ManagementSidebarTile* tile(const QString& sectionId) const;
  QWidget* toggleRow() const { return toggle_; }
  QWidget* languageSwitch() const { return language_; }
  QComboBox* compactLanguageChoice() const { return compactChoice_; }

Q_SIGNALS:
  void sectionChosen(const QString& sectionId);
  void toggleRequested();

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void rebuild();
  void applyWidth();

  ProviderContainer& container_;
  Options options_;
  Consumer* consumer_;
  UserAccess access_;
  std::optional<QString> waiterTitle_;
  QScrollArea* scroll_;
  QWidget* list_;
  QVBoxLayout* listLayout_;
  QList<ManagementSidebarTile*> tiles_;
  QString signature_;
  QWidget* language_ = nullptr;
  QComboBox* compactChoice_ = nullptr;
  QWidget* toggle_ = nullptr;
  QVBoxLayout* layout_;
};

// The title bar above the content: the leading menu (three bars) or back arrow, the title, and an
// optional close button.
class ManagementHeader : public QWidget {
  Q_OBJECT

public:
  ManagementHeader(const QString& title, bool menuIcon, bool showClose, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  void setShowClose(bool showClose);
  QString title() const;
  QToolButton* leadingButton() const { return leading_; }
  QToolButton* closeButton() const { return close_; }

Q_SIGNALS:
  // The leading button: the menu action with the menu icon, else leaving the back office.
  void leadingPressed();
  void closePressed();

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  LineIcon leadingIcon_ = LineIcon::arrowBack;
  QLabel* title_;
  QToolButton* leading_;
  QToolButton* close_;
};

}  // namespace orvo
