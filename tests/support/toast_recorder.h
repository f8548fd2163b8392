#pragma once

// Keeps the text of every toast shown while it lives, oldest first: the window's one-slot toast and the
// modern screen's toast cards. A toast goes by itself after a few seconds, and a loaded machine may take
// longer than that to reach the line that reads it: what was told is read here, where it stays.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace orvo::test {

class ToastRecorder : public QObject {
public:
  ToastRecorder() { qApp->installEventFilter(this); }
  ~ToastRecorder() override { qApp->removeEventFilter(this); }
  ToastRecorder(const ToastRecorder&) = delete;
  ToastRecorder& operator=(const ToastRecorder&) = delete;

  // The texts of the toasts shown since the start or the last clear(), each once, oldest first.
  const QStringList& shown() const { return shown_; }
  bool told(const QString& text) const { return shown_.contains(text); }
  void clear() {
    shown_.clear();
    seen_.clear();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) record(static_cast<QWidget*>(watched));
    return false;
  }

private:
  void record(QWidget* widget) {
    QString text;
    if (widget->objectName() == QLatin1String("posToast")) {
      const auto* label = widget->findChild<QLabel*>(QStringLiteral("posToastMessage"));
      if (!label) return;
      text = label->property("plainText").toString();
    } else if (widget->objectName() == QLatin1String("posModernToast")) {
      const auto* label = widget->findChild<QLabel*>(QStringLiteral("posModernToastText"));
      if (!label) return;
      text = label->text();
    } else {
      return;
    }
    // A toast shown again (its layer raised, its window shown anew) was told once.
    for (const QPointer<QWidget>& seen : seen_) {
      if (seen == widget) return;
    }
    seen_.append(widget);
    shown_.append(text);
  }

  QStringList shown_;
  QList<QPointer<QWidget>> seen_;
};

}  // namespace orvo::test
