#pragma once

// The pieces the cashier-session dialogs are built from: labels with a role of the look, the dialog
// card, the modern header, divider lines and buttons whose label yields to a spinner while their action
// runs. Every colour comes from the look (roles and variants the style sheet knows).
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QString>

#include <exception>
#include <functional>

#include "platform/async/shared_task.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"
#include "platform/ui/look_icon.h"

class QAbstractButton;
class QFrame;
class QLabel;
class QToolButton;

namespace orvo {

class BusySpinner;
class ModernBusyLabel;

namespace session_ui {

// A label with a role of the sheet ("title", "muted", "error", ...; empty: the body colour), its size in
// logical pixels and its weight.
QLabel* makeLabel(QWidget* parent, const QString& text, const QString& role, qreal px,
                  QFont::Weight weight = QFont::Normal, const QString& objectName = {});

// The same as a one-line figure: when its text is wider than the label, it is drawn smaller to fit (never
// larger than its font), so a large amount stays whole in a narrow tile instead of widening the tile.
QLabel* makeFitLabel(QWidget* parent, const QString& text, const QString& role, qreal px,
                     QFont::Weight weight = QFont::Normal, const QString& objectName = {});

// The title of a field on the line above it (bold, 13 px).
QLabel* makeFieldLabel(QWidget* parent, const QString& text);

// A one-pixel line across (or, vertical, down).
QFrame* makeDivider(QWidget* parent, bool vertical = false);

// A dialog card in the classic or the modern look: its own surface, at most `maxWidth` × `maxHeight`, and
// at least 260 wide yet 48 narrower than the window (`context`'s) where the window is narrow.
void setUpDialogCard(QFrame* card, const QWidget* context, bool modern, int maxWidth, int maxHeight);

// The text a failed step of a session dialog shows: an ApiException's message, the user-facing text of
// any other exception, else the general failure text.
QString stepFailureText(std::exception_ptr error);

// Starts a session dialog's step (open, close) so that it runs to its end even when the dialog goes
// meanwhile (a tap outside while it is busy): the request already sent is followed through and the session
// state learns its outcome; only the dialog's wait for the answer is dropped with the dialog.
SharedTask<void> startStepToItsEnd(const std::function<QCoro::Task<void>()>& step);

// A title bar: the icon (in a tinted square when `iconTile`), the title and a close control; a divider
// below. The close control runs `onClose`.
struct DialogHeader {
  QWidget* widget = nullptr;
  QAbstractButton* close = nullptr;
};
DialogHeader makeModernHeader(LineIcon icon, LookIcon::Role iconRole, const QString& title,
                              std::function<void()> onClose, bool iconTile = false);
// The classic title bar of the session dialogs (the shared dialog frame's header).
DialogHeader makeClassicHeader(LineIcon icon, const QString& title, std::function<void()> onClose);

// A push button of a variant of the sheet ("primary", "success", "danger", "outlineDanger",
// "outlinePrimary", "link"; empty: the plain outlined button).
QPushButton* makeButton(QWidget* parent, const QString& text, const QString& variant, const QString& objectName);

// A small borderless icon button (edit, delete, close) with its tooltip.
QToolButton* makeIconButton(QWidget* parent, LineIcon icon, LookIcon::Role role, const QString& tooltip,
                            const QString& objectName, int size = 18);

// A button that shows a small spinner in place of its text (and is disabled) while busy.
class SpinnerButton : public QPushButton {
  Q_OBJECT

public:
  SpinnerButton(const QString& text, const QString& variant, const QString& objectName, QWidget* parent = nullptr);

  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  // Enabled while not busy and `enabled`.
  void setAllowed(bool enabled);
  void setLabel(const QString& text);

private:
  void refresh();

  QString label_;
  BusySpinner* spinner_;
  bool busy_ = false;
  bool allowed_ = true;
};

// A modern button whose content is an icon and a label; while busy a spinner stands in the icon's place
// and the button is disabled.
class BusyLabelButton : public QPushButton {
  Q_OBJECT

public:
  BusyLabelButton(LineIcon icon, const QString& text, const QString& variant, const QString& objectName,
                  QWidget* parent = nullptr);

  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  // Enabled while not busy and `enabled`.
  void setAllowed(bool enabled);
  QString label() const;

private:
  void refresh();

  QLabel* text_;
  ModernBusyLabel* content_;
  bool busy_ = false;
  bool allowed_ = true;
};

// A scroll area as tall as its content wants (so a dialog shrinks to fit and scrolls only when the
// window is short).
class FitScrollArea : public QScrollArea {
  Q_OBJECT

public:
  explicit FitScrollArea(QWidget* content, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  // A change of the content's size tells the dialog around, so it grows (an error line appears).
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// A label of at most `maxLines` lines whose last line ends in an ellipsis when the text is longer; the
// whole text stays available as text() and as the tooltip.
class ClampedLabel : public QLabel {
  Q_OBJECT

public:
  ClampedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

  void setText(const QString& text);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  // The lines as drawn at `width`, the last one elided when the text goes on.
  QStringList lines(int width) const;

  int maxLines_;
};

// One line of text drawn smaller, to the label's width, when it is wider (makeFitLabel); its smallest size
// leaves the width to the layout.
class FitLabel : public QLabel {
  Q_OBJECT

public:
  explicit FitLabel(QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
};

// "SAR " and two decimals.
QString money(double amount);

}  // namespace session_ui
}  // namespace orvo
