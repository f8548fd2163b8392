#pragma once

// The title bar and the button bar of the classic-look dialogs of the selling side (open and close
// session, the blockers, the passcode pad, split payment, confirm):
//
//   ┌──────────────────────────────────────────────┐
//   │ [icon]  Title                           [×]  │  header: close runs the close action (disabled
//   ├──────────────────────────────────────────────┤          without one)
//   │ ...                                          │
//   ├──────────────────────────────────────────────┤
//   │                      [ Cancel ] [✓ Primary ] │  footer: while busy a spinner replaces the check
//   └──────────────────────────────────────────────┘          and both buttons are disabled
//
// The primary button's tone tells the kind of step: green to go ahead (open a session), red for a
// destructive one (close a session), blue to acknowledge.
#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>

#include "platform/ui/line_icons.h"

class QPushButton;

namespace orvo {

class BusySpinner;
class IconPushButton;

enum class PosDialogTone { primary, success, danger };

// The tone of a colour the system gives a confirming button: its greens, its reds, else primary.
PosDialogTone dialogToneForColor(const QColor& color);
// Whether a confirm colour is one of the destructive reds (ARGB FFD9534F or FFDC2626).
bool isDestructiveConfirmColor(const QColor& color);

class PosDialogFooter : public QFrame {
  Q_OBJECT

public:
  PosDialogFooter(PosDialogTone tone, const QString& primaryLabel, bool busy, std::function<void()> onPrimary,
                  std::function<void()> onCancel, QWidget* parent = nullptr);

  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  // Sets the primary action (none disables the button).
  void setPrimaryAction(std::function<void()> onPrimary);
  QPushButton* primaryButton() const;
  QPushButton* cancelButton() const { return cancel_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void refresh();
  void placeSpinner();

  bool busy_ = false;
  std::function<void()> onPrimary_;
  std::function<void()> onCancel_;
  QPushButton* cancel_;
  IconPushButton* primary_;
  BusySpinner* spinner_;
};

class SessionDialogScaffold {
public:
  SessionDialogScaffold() = delete;

  // The title bar; `onClose` empty disables the close button.
  static QFrame* header(LineIcon icon, std::function<void()> onClose, const QString& title, QWidget* parent = nullptr);
  static PosDialogFooter* footer(PosDialogTone tone, const QString& primaryLabel, bool busy,
                                 std::function<void()> onPrimary, std::function<void()> onCancel,
                                 QWidget* parent = nullptr);
};

}  // namespace orvo
