#pragma once

// The message strip: one line of news across the bottom edge of the window, dark for an outcome and red
// for a failure, above every dialog; it goes away by itself. It keeps to the window's width as the window
// is resized. One process-wide slot: a new strip replaces the visible one at once, and each strip's timer
// only ever removes its own strip. Presses on it reach what lies beneath.
#include <QColor>
#include <QString>
#include <QWidget>

#include <chrono>

class QLabel;
class QTimer;

namespace orvo {

class PosMessageStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kDisplayDuration{4000};

  // Shows `message` over the window of `context`, red when `failure`, replacing the current strip. Shows
  // nothing when the window has no overlay host.
  static void show(const QWidget* context, const QString& message, bool failure);
  // The visible strip, if any.
  static PosMessageStrip* current();
  static void dismissCurrent();

  QString message() const;
  bool isFailure() const { return failure_; }
  QColor background() const { return background_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PosMessageStrip(const QString& message, bool failure, const QColor& background);
  // Across the whole width of an area of `size`, as high as its text needs, on its bottom edge.
  void place(const QSize& size);
  void close();

  bool failure_;
  QColor background_;
  QLabel* text_;
  QTimer* expiry_;
};

}  // namespace orvo
