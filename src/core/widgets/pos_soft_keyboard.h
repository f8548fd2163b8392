#pragma once

// PosSoftKeyboard: the operating system's touch keyboard as the program drives it. It shows when the
// cashier taps a text field (when the settings allow it), stays away while the barcode scanner owns the
// product search field, goes away on a tap elsewhere or when a dialog or screen opens or closes, and
// publishes how much of the window it covers so that the content moves up by that much.
//
// Process-wide state and operations, one set for the program. Delayed re-checks are one-shot timers
// that are never cancelled: each tests the state when it fires, so a later show or hide makes earlier
// ones do nothing. No operation reports a failure: a missing or failing keyboard channel leaves the
// keyboard as it is (and the inset at 0).
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace orvo {

class TouchKeyboardChannel;

// Publishes PosSoftKeyboard::manualInset.
class SoftKeyboardInset : public QObject {
  Q_OBJECT

public:
  double value() const { return value_; }

Q_SIGNALS:
  void changed(double inset);

private:
  friend class PosSoftKeyboard;
  double value_ = 0.0;
};

class PosSoftKeyboard {
public:
  PosSoftKeyboard() = delete;

  // Runs `fn` after `ms` milliseconds on the event loop.
  using Scheduler = std::function<void(int ms, std::function<void()> fn)>;

  // The touch keyboard may be shown (the settings' enableVirtualKeyboard; set by the root view).
  static inline bool virtualKeyboardEnabled = false;
  // The keyboard is wanted for a focused field.
  static inline bool imeWanted = false;
  // Raised by each hide; a hide's re-checks run only while no later hide happened.
  static inline int hideGeneration = 0;
  // Where focus is parked after a hide, so a hardware keyboard or scanner keeps a target.
  static inline QPointer<QWidget> keyboardSink;
  // The product search field, registered by the barcode search focus controller, and its scanner
  // switch (the settings' barcodeScannerEnabled).
  static inline QPointer<QWidget> barcodeSearchFocus;
  static inline std::function<bool()> scannerEnabled;

  // The window part covered by the touch keyboard, logical pixels.
  static double manualInset();
  static SoftKeyboardInset& insetListenable();
  // Changes of less than 0.5 are not published.
  static void setInset(double inset);
  // The height of the toolkit's own input panel where it reports one, else 0.
  static double platformInset();

  // The keyboard channel to the runner (none: every call is a no-op).
  static void setChannel(std::shared_ptr<TouchKeyboardChannel> channel);
  static std::shared_ptr<TouchKeyboardChannel> channel();
  // Where the delays run (tests record them and fire them by hand); none gives one-shot Qt timers.
  static void setScheduler(Scheduler scheduler);
  // Back to the starting state (tests).
  static void resetState();

  // The user entered a text field; shows the keyboard when allowed.
  static void allowIme(QWidget* context);
  // Dismisses the keyboard and the field's focus.
  static QCoro::Task<void> hide();
  // Hides the keyboard but keeps the field's focus (and, while an editable text has it, its input).
  static QCoro::Task<void> suppressSoftKeyboardOnly();
  // Hides the keyboard and forgets the wish for it.
  static QCoro::Task<void> blockOnScreenKeyboardOnly();
  // The scanner field has taken focus: keep the keyboard away for the next half second.
  static void suppressAfterScannerFocus();
  // The cashier tapped the product search field.
  static void onBarcodeSearchTap();
  // Measures the keyboard again for the view of `context`.
  static QCoro::Task<void> refreshInset(QPointer<QWidget> context);

  // Whether the scanner switch is registered and on and the search field is registered.
  static bool scannerFieldBlocksKeyboard();
  // The search field is `widget` or one of its ancestors.
  static bool isBarcodeSearchFocus(const QWidget* widget);
  // `globalPos` lies over the search field (edges included).
  static bool pointerOverBarcodeSearch(const QPoint& globalPos);
  // The focused widget is an editable text or lies inside one.
  static bool editableHasFocus();
  // `widget` is an editable text (line edit, text edit, spin box that is not read-only) or lies in one.
  static bool isEditableText(const QWidget* widget);

  // The delays of the re-checks, milliseconds.
  static constexpr int kScannerRechecks[] = {40, 120, 280, 500};
  static constexpr int kHideRechecks[] = {40, 120, 280};
  static constexpr int kInsetFirstWait = 220;
  static constexpr int kInsetSecondWait = 350;
  static constexpr double kMaxInset = 480;

private:
  static void schedule(int ms, std::function<void()> fn);
};

// Whether a hardware keyboard is present. Not asked of the platform: a counter terminal always counts
// as having one (or a scanner acting as one).
class ExternalKeyboard {
public:
  ExternalKeyboard() = delete;
  static QCoro::Task<void> prewarm();
  static bool isPresent() { return present_; }

private:
  static inline bool present_ = false;
};

}  // namespace orvo
