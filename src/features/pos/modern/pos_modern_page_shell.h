#pragma once

// PosModernPageShell: the frame of a full-screen page in the modern look (the back office, the sales
// history, the cashier view, the user's profile). On the light grey page, 14 pixels in (8 below 768
// wide): a white header card with the page's icon, its title, an optional extra action and a close
// button, then, 12 pixels below, a white content card holding the page's body and filling the rest.
//
//   ┌──────────────────────────────────────────────┐
//   │ ◆  Title                         [extra] [✕] │  header card (radius 16)
//   └──────────────────────────────────────────────┘
//   ┌──────────────────────────────────────────────┐
//   │ body                                         │  content card (radius 22), body clipped to it
//   └──────────────────────────────────────────────┘
//
// The shell knows nothing about how pages are stacked: its close button emits closeRequested, and the
// owner of the page (the page stack) pops it if it may. Usage:
//
//   auto* shell = new PosModernPageShell(orvo::tr("pos.menu.sales_history"), LineIcon::doubleTick, body);
//   connect(shell, &PosModernPageShell::closeRequested, stack, [stack, shell] { stack->pop(shell); });
#include <QString>
#include <QWidget>

#include "platform/ui/line_icons.h"

class QLabel;

namespace orvo {

class PosTileButton;

class PosModernPageShell : public QWidget {
  Q_OBJECT

public:
  // Takes ownership of `body` and of `trailingAction` (an extra button shown before the close button;
  // none when null).
  PosModernPageShell(const QString& title, LineIcon icon, QWidget* body, QWidget* trailingAction = nullptr,
                     QWidget* parent = nullptr);

  QWidget* body() const { return body_; }
  QString title() const;
  void setTitle(const QString& title);
  PosTileButton* closeButton() const { return close_; }
  QWidget* trailingAction() const { return trailing_; }

  // The outer margin for a window `windowWidth` wide: 8 below 768, else 14.
  static int outerMargin(int windowWidth);

Q_SIGNALS:
  // The close button was pressed; the page's owner decides whether the page goes.
  void closeRequested();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* header_;
  QWidget* content_;
  QWidget* body_;
  QWidget* trailing_;
  QLabel* title_;
  PosTileButton* close_;
};

}  // namespace orvo
