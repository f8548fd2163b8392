#pragma once

// A modal dialog over a blurred backdrop: the whole window, with the blur scrim behind the dialog's
// content. It closes with a value (finish), or without one (dismiss: a tap outside the content when the
// dialog allows it, or the dialog taken away). Whoever opened it hears the outcome exactly once, also
// when the shell is destroyed without closing.
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>

namespace orvo {

class PosBlurScrim;

class PosBlurredDialogShell : public QWidget {
  Q_OBJECT

 public:
  PosBlurredDialogShell(bool barrierDismissible, bool centerChild, QWidget* parent = nullptr);
  ~PosBlurredDialogShell() override;

  // Puts the content in (the shell owns it): centred at its size hint, or laid over the whole area.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }
  bool barrierDismissible() const { return barrierDismissible_; }
  bool centerChild() const { return centerChild_; }
  PosBlurScrim* scrim() const { return scrim_; }

  // Called once with the value the dialog closed with (empty when dismissed).
  void onFinished(std::function<void(const std::any&)> callback) { onFinished_ = std::move(callback); }
  // A check the dialog may use to refuse a dismissal by a tap outside (finish() is never refused).
  void setDismissGuard(std::function<bool()> guard) { dismissGuard_ = std::move(guard); }

  // Closes with `value` and takes the shell away. Later calls do nothing.
  void finish(std::any value);
  // Closes without a value when the guard allows it (always when there is none); answers whether it
  // closed.
  bool dismiss();
  bool isFinished() const { return finished_; }

  // The shell that `widget` lies in, or nullptr.
  static PosBlurredDialogShell* of(const QWidget* widget);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeContent();
  void report(const std::any& value);

  bool barrierDismissible_;
  bool centerChild_;
  PosBlurScrim* scrim_;
  QPointer<QWidget> content_;
  std::function<void(const std::any&)> onFinished_;
  std::function<bool()> dismissGuard_;
  bool finished_ = false;
};

}  // namespace orvo
