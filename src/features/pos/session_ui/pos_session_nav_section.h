#pragma once

// The session block of the phone and filling-station headers: a spinner while the session state is being
// changed; for an open session how long it has been open, the cashier and the register, a tap on which
// runs the summary; otherwise a button that runs the open flow ("pos.session.no_terminal_hint" while the
// device has no terminal). While an open session with an opening time is shown, a timer on the process
// clock redraws the running time every 30 seconds.
#include <QWidget>

#include <functional>
#include <memory>

#include "core/models/pos_session_info.h"

class QLabel;
class QPushButton;
class QStackedLayout;

namespace orvo {

class BusySpinner;
class ClockTimer;
class ProviderContainer;
class Consumer;
class TappableFrame;

enum class PosSessionNavVariant { compact };

class PosSessionNavSection : public QWidget {
  Q_OBJECT

public:
  PosSessionNavSection(bool darkBackground, std::function<void()> onSummary, std::function<void()> onOpen,
                       PosSessionNavVariant variant = PosSessionNavVariant::compact, QWidget* parent = nullptr);
  ~PosSessionNavSection() override;

  // The block as the selling screens use it: it follows posSessionProvider and runs the session flows
  // of posSessionActionsProvider over itself (`modern` picks their dialogs' look).
  static PosSessionNavSection* forSellingScreen(ProviderContainer& container, bool darkBackground, bool modern,
                                                QWidget* parent = nullptr);

  // New input. The running-time timer starts afresh only when the open flag or the opening time changed.
  void setState(const PosSessionInfo& info, bool busy);

  QString durationText() const;
  bool hasDurationTimer() const { return durationTimer_ != nullptr; }
  // Draws the running time again.
  void redraw();

  // The label of the open button: `label` when it has at most 28 characters, else the open action's.
  static QString openButtonLabel(const QString& label);

protected:
  void changeEvent(QEvent* event) override;

private:
  void paintOpenIcon();
  void syncDurationTimer();
  void armDurationTimer();
  void showPage(int page);

  bool dark_;
  std::function<void()> onSummary_;
  std::function<void()> onOpen_;
  PosSessionInfo info_;
  bool busy_ = false;
  bool initialised_ = false;
  std::unique_ptr<ClockTimer> durationTimer_;

  QStackedLayout* pages_;
  BusySpinner* spinner_;
  TappableFrame* stack_;
  QLabel* duration_;
  QLabel* cashier_;
  QLabel* register_;
  QPushButton* open_ = nullptr;
  Consumer* consumer_ = nullptr;
};

}  // namespace orvo
