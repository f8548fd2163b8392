#pragma once

// The toast: a short message in a coloured box at the top end corner of the window, above every
// dialog, that goes away by itself. It never covers a control of an open panel or dialog: where one sits
// in that corner (the close button of a panel at the window's left edge in a right-to-left screen), the
// toast takes the other top corner, or else moves down below the controls it would cover. One process-wide slot: a new toast replaces the visible one at once
// (toasts never queue), and each toast's timer only ever removes its own toast.
#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <chrono>

class QLabel;
class QTimer;
class QToolButton;

namespace orvo {

class PosToast : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kDefaultDuration{3000};

  // Shows `message` on `background` over the window of `context`, replacing the current toast. Shows
  // nothing when the window has no overlay host. Never waits.
  static void show(const QWidget* context, const QString& message, const QColor& background);
  // The visible toast, if any.
  static PosToast* current();
  // Removes the visible toast at once.
  static void dismissCurrent();
  // How long a toast stays (tests shorten it); applies to toasts shown afterwards.
  static void setDisplayDuration(std::chrono::milliseconds duration);
  static std::chrono::milliseconds displayDuration();

  QString message() const;
  QColor background() const { return background_; }
  // Milliseconds until this toast goes by itself.
  int remainingTime() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PosToast(const QString& message, const QColor& background);
  // Places the box for a window of `area` with the text running right to left or not, clear of the
  // `controls` (boxes in the window) where it can be.
  void place(const QSize& area, bool rightToLeft, const QList<QRect>& controls);
  void close();

  QColor background_;
  QLabel* text_;
  QToolButton* closeButton_;
  QTimer* expiry_;
};

}  // namespace orvo
