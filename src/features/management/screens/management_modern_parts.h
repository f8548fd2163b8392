#pragma once

// The modern back office's header card and sidebar card. Both are drawn by the shell's state; they hold
// none of their own.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "platform/ui/line_icons.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvo {

// A white rounded card with the soft shadow of the selling page shell.
class ManagementModernCard : public QWidget {
  Q_OBJECT

public:
  ManagementModernCard(int radius, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int radius_;
};

// One section tile: expanded, an icon and the label (the chosen one tinted, with a medium label);
// collapsed, the icon alone (filled when chosen).
class ManagementModernNavTile : public QWidget {
  Q_OBJECT

public:
  ManagementModernNavTile(const QString& sectionId, LineIcon icon, const QString& label, QWidget* parent = nullptr);
  void setSelected(bool selected);
  void setCollapsed(bool collapsed);
  bool isSelected() const { return selected_; }
  QString sectionId() const { return sectionId_; }
  QString label() const { return label_; }

Q_SIGNALS:
  void tapped(const QString& sectionId);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  QString sectionId_;
  LineIcon icon_;
  QString label_;
  bool selected_ = false;
  bool collapsed_ = false;
  bool hovered_ = false;
};

// The sidebar card: the title and the collapse toggle (or, in the phone overlay, a close button), a
// divider, the section tiles, and while expanded the language card.
class ManagementModernSidebarCard : public ManagementModernCard {
  Q_OBJECT

public:
  static constexpr int kExpandedWidth = 260;
  static constexpr int kCollapsedWidth = 72;

  explicit ManagementModernSidebarCard(bool inOverlay, QWidget* parent = nullptr);

  // Rebuilds the tiles: ids with their labels, the chosen id, collapsed or not.
  void present(const QStringList& sectionIds, const QStringList& labels, const QString& selected, bool collapsed);
  QStringList listedSections() const;
  ManagementModernNavTile* tile(const QString& sectionId) const;
  QWidget* languageCard() const { return language_; }
  QPushButton* languageButton() const { return languageButton_; }
  QToolButton* toggleButton() const { return toggle_; }

Q_SIGNALS:
  void sectionChosen(const QString& sectionId);
  void toggleRequested();
  void closeRequested();
  // The language the button offers ("en" or "ar").
  void languageRequested(const QString& code);

private:
  bool inOverlay_;
  QLabel* title_;
  QToolButton* toggle_;
  QWidget* list_;
  QVBoxLayout* listLayout_;
  QList<ManagementModernNavTile*> tiles_;
  QString signature_;
  QWidget* language_;
  QLabel* languageLabel_;
  QPushButton* languageButton_;
};

// The header card: the leading button (desktop: back; phone: menu), the title, and on phones a close
// button.
class ManagementModernHeaderCard : public ManagementModernCard {
  Q_OBJECT

public:
  ManagementModernHeaderCard(bool phone, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  QString title() const;
  QToolButton* leadingButton() const { return leading_; }
  QToolButton* closeButton() const { return close_; }

Q_SIGNALS:
  void leadingPressed();
  void closePressed();

protected:
  void changeEvent(QEvent* event) override;

private:
  LineIcon leadingIcon_ = LineIcon::arrowBack;
  QLabel* title_;
  QToolButton* leading_;
  QToolButton* close_ = nullptr;
};

}  // namespace orvo
