#pragma once

// The four-digit passcode pad that guards sensitive actions at the till, and the prompts the passcode
// settings build on it. The pad never stores, hashes or compares a passcode: it hands each complete
// entry to the caller's check, and what it shows of an entry is four dots. Nothing typed is logged.
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVariantAnimation;

namespace orvo {

// Four circles; the first `filled` ones in the accent colour. A change of fill fades over 120 ms.
class PosPinDots : public QWidget {
  Q_OBJECT

public:
  explicit PosPinDots(bool modern, QWidget* parent = nullptr);

  void setFilled(int filled);
  int filled() const { return filled_; }
  QSize sizeHint() const override;

Q_SIGNALS:
  void tapped();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  bool modern_;
  int filled_ = 0;
  std::array<qreal, 4> shown_{};  // 0 hollow … 1 filled, as drawn now
  std::array<qreal, 4> from_{};
  QVariantAnimation* fade_;
};

// The pad: title, subtitle, the dots, the error line and a keypad of 1–9, an empty key, 0 and
// backspace. Digits come from the keypad, the hardware keyboard (digit keys; Backspace and Delete
// remove the last one; Enter submits four) and the touch keyboard through a hidden field; the fourth
// digit submits at once. An accepted entry closes the pad with true, the close control with false; a
// refused one shows "settings.passcode.invalid" and empties the pad.
class PosPasscodeEntryDialog : public QFrame {
  Q_OBJECT

public:
  using Check = std::function<bool(const QString&)>;

  PosPasscodeEntryDialog(const QWidget* context, const QString& title, const QString& subtitle, Check check,
                         bool modern, std::function<void(bool)> close, QWidget* parent = nullptr);

  int digitCount() const { return static_cast<int>(digits_.size()); }
  QString errorText() const;
  QLineEdit* hiddenField() const { return hidden_; }
  QAbstractButton* closeControl() const { return closeControl_; }

  void enterDigit(int digit);
  void deleteDigit();
  // Hands the four digits to the check (nothing with fewer).
  void submit();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Handles a key of the physical keyboard; true when it was consumed.
  bool handleKey(QKeyEvent* event);
  void onHiddenTextChanged(const QString& text);
  void syncHiddenField();
  void setError(const QString& text);
  void refresh();
  void takeFocus();
  QString joined() const;

  Check check_;
  std::function<void(bool)> close_;
  QList<int> digits_;
  QLineEdit* hidden_;
  PosPinDots* dots_;
  QLabel* error_;
  QAbstractButton* closeControl_ = nullptr;
  bool syncing_ = false;
  bool closed_ = false;
};

// Shows the pad (a tap outside does not close it) and answers the entry the check accepted, or none
// when it was closed. With `useModern` it wears the modern look whatever the screen's.
QCoro::Task<std::optional<QString>> collectPosPasscode(const QWidget* context, QString title, QString subtitle,
                                                       bool useModern, std::function<bool(const QString&)> check);

// The pad titled "settings.passcode.enter_title" / "settings.passcode.enter_subtitle": true only when an
// entry the check accepted was made.
QCoro::Task<bool> showPosPasscodeVerifyDialog(const QWidget* context, bool useModern,
                                              std::function<bool(const QString&)> check);

// A new passcode and its confirmation (which must repeat it); none when a step is closed or `context`
// went away.
QCoro::Task<std::optional<QString>> promptEnablePosPasscodeValue(QPointer<QWidget> context, bool useModern);
// The current passcode (judged by `currentCheck`), then a new one and its confirmation; none when a
// step is closed or `context` went away.
QCoro::Task<std::optional<QString>> promptChangePosPasscode(QPointer<QWidget> context, bool useModern,
                                                            std::function<bool(const QString&)> currentCheck);

}  // namespace orvo
