#pragma once

// Keeps a product search field focused so that a barcode scanner's keystrokes always land in it: after
// the view first shows, whenever the field loses the focus, and when the view asks again. It steps back
// while scanner mode is off, while a dialog, panel or another page lies over the view, and while the
// cashier types in another text field. While attached, the field is the soft keyboard's scanner field,
// whose touch keyboard stays hidden.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvo {

class PosBarcodeSearchFocusController : public QObject {
public:
  static constexpr int kDefaultDelayMs = 16;
  static constexpr int kRefocusAfterLossMs = 120;

  // `isEnabled` is the scanner switch (read each time); `isMounted` whether the owning view is still
  // shown; `contextOf` the view's widget (the field's window when not given).
  PosBarcodeSearchFocusController(QWidget* focusField, std::function<bool()> isEnabled,
                                  std::function<bool()> isMounted, std::function<QWidget*()> contextOf = {},
                                  QObject* parent = nullptr);
  ~PosBarcodeSearchFocusController() override;

  // Registers the field with the soft keyboard, follows its focus, and asks for the focus once the
  // view has been drawn. Nothing when already attached.
  void attach();
  // Stops following; unregisters the field when it is still the soft keyboard's scanner field.
  void detach();
  bool isAttached() const { return attached_; }

  // After `delayMs`, takes the focus for the field when every condition still holds then, and keeps the
  // touch keyboard away. Nothing while scanner mode is off.
  void requestFocus(int delayMs = kDefaultDelayMs);
  // The requests whose delay has not ended yet.
  int pendingRequests() const { return pending_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void takeFocusNow();
  bool viewIsOnTop() const;
  bool anotherEditableHasFocus() const;

  QPointer<QWidget> field_;
  std::function<bool()> isEnabled_;
  std::function<bool()> isMounted_;
  std::function<QWidget*()> contextOf_;
  bool attached_ = false;
  int pending_ = 0;
};

}  // namespace orvo
