#pragma once

// What the screen shows of a window against a fresh draw of the same widgets. The screen's picture is the
// one the platform holds for the window (its backing store, read as the screen reads it) once every repaint
// asked for has been drawn; the fresh draw renders the whole window again now. A kept picture that outlived
// what it showed, or a region never drawn again, shows as a difference.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace orvo::test {

// Lets the window draw what it was asked to: the posted repaints and whatever they post in turn.
inline void drawPending() {
  for (int round = 0; round < 4; ++round) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::processEvents();
  }
}

// The window as the screen shows it, in 32-bit RGB.
inline QImage screenPictureOf(QWidget* window) {
  drawPending();
  QScreen* screen = window->screen();
  const QImage shown = screen ? screen->grabWindow(window->winId()).toImage() : QImage();
  return shown.convertToFormat(QImage::Format_RGB32);
}

// The window drawn afresh now into a picture of its own, at the same pixel ratio. Every widget is told first
// that it changed, so no picture Qt keeps of a widget (the drawing a graphics effect starts from) stands in for
// it.
inline QImage freshDrawOf(QWidget* window) {
  window->update();
  for (QWidget* widget : window->findChildren<QWidget*>()) widget->update();
  const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  drawPending();
  return fresh;
}

// Where two pictures of the same window differ (in device pixels), or nothing when they are the same.
inline std::optional<QRegion> differenceBetween(const QImage& shown, const QImage& fresh) {
  if (shown.size() != fresh.size()) return QRegion(QRect(QPoint(0, 0), shown.size().expandedTo(fresh.size())));
  QRegion differs;
  for (int y = 0; y < shown.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
    int start = -1;
    for (int x = 0; x <= shown.width(); ++x) {
      const bool same = x == shown.width() || (a[x] & 0xFFFFFF) == (b[x] & 0xFFFFFF);
      if (!same && start < 0) start = x;
      if (same && start >= 0) {
        differs += QRect(start, y, x - start, 1);
        start = -1;
      }
    }
  }
  if (differs.isEmpty()) return std::nullopt;
  return differs;
}

}  // namespace orvo::test
