#pragma once

// The settings screen's seven sections and the ways to move between them: the classic sidebar (a vertical
// list, or a strip of chips across a compact page) and the modern frame of the whole screen (navigation
// card, header, content, Save and Cancel; on phones a header with a menu that opens the navigation as a
// drawer). They report choices through callbacks and keep no selection of their own.
#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "platform/ui/line_icons.h"
#include "platform/ui/look_icon.h"

class QLabel;

namespace orvo {

class SettingsButton;

struct SettingsNavItem {
  QString id;
  QString labelKey;
};

// general, security, terminal, order_payment, products, documents, print.
const QList<SettingsNavItem>& settingsNavItems();
// The label key of the section, else the id itself.
QString settingsSectionTitle(const QString& id);
LineIcon settingsModernNavIcon(const QString& id);

// One entry of the navigation: an optional icon and the section's name from the reading start (the right
// in Arabic). The entry lays them out itself: the style sheet's text alignment mirrors a right-to-left
// button's icon apart from its text.
class SettingsNavEntry : public QPushButton {
  Q_OBJECT
public:
  // `padding` stands for the sheet's padding and border of the entry's kind.
  SettingsNavEntry(const QString& text, std::optional<LineIcon> icon, LookIcon::Role iconRole, QMargins padding,
                   QWidget* parent = nullptr);

  QLabel* label() const { return label_; }
  LookIcon* mark() const { return mark_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

private:
  QLabel* label_;
  LookIcon* mark_ = nullptr;
};

// The tint behind the phone's navigation drawer: what it covers stays in sight. A tap on it closes the
// drawer.
class SettingsDrawerScrim : public QWidget {
  Q_OBJECT
public:
  explicit SettingsDrawerScrim(QWidget* parent = nullptr);
  QColor tint() const;

Q_SIGNALS:
  void tapped();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  bool pressed_ = false;
};

class SettingsSidebar : public QWidget {
  Q_OBJECT
public:
  SettingsSidebar(const QString& selectedId, std::function<void(QString)> onSelect, bool horizontal,
                  QWidget* parent = nullptr);
};

// The Save and Cancel pair of both frames.
struct SettingsFooterActions {
  std::function<void()> save;
  std::function<void()> cancel;
  bool saving = false;
};

// A footer card: Save then Cancel, in a row at the end or stacked at full width (Save on top).
QWidget* settingsFooter(const SettingsFooterActions& actions, bool stacked, bool modern, QWidget* parent);

class SettingsModernShell : public QWidget {
  Q_OBJECT
public:
  SettingsModernShell(const QString& selectedId, std::function<void(QString)> onSelect, QWidget* content,
                      SettingsFooterActions actions, bool showFooter, QWidget* parent = nullptr);

  bool isDrawerOpen() const { return drawer_ != nullptr; }
  void openDrawer();
  void closeDrawer();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* sidebarCard(bool inDrawer);

  QString selectedId_;
  std::function<void(QString)> onSelect_;
  SettingsFooterActions actions_;
  QWidget* drawer_ = nullptr;
};

}  // namespace orvo
