#pragma once

// PosWorkspaceLoadingScreen: the one waiting screen of the start-up gate. Without progress it shows its
// message twice (heading and line) over a small spinner; with progress it follows the workspace
// bootstrap: "Preparing POS", the step title (or the failure), a bar, the step counter out of 9, the
// percentage, and "Retry" after a failure.
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace orvo {

class Consumer;
class ProviderContainer;
struct PosWorkspaceBootstrapState;

// A bar 10 pixels high with rounded ends, filled from the start edge; a value below 0.04 still shows a
// sliver.
class ProgressTrack : public QWidget {
  Q_OBJECT

public:
  explicit ProgressTrack(QWidget* parent = nullptr);
  void setValue(double value);
  double value() const { return value_; }
  // The filled share drawn: the value limited to 0.04..1.
  double shownShare() const;
  QSize sizeHint() const override { return {240, 10}; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  double value_ = 0;
};

class PosWorkspaceLoadingScreen : public QWidget {
  Q_OBJECT

public:
  PosWorkspaceLoadingScreen(ProviderContainer& container, const QString& message, bool showProgress,
                            std::function<void()> onRetry = {}, QWidget* parent = nullptr);

  QString message() const { return message_; }
  bool showsProgress() const { return showProgress_; }

private:
  void follow(const PosWorkspaceBootstrapState& state);

  QString message_;
  bool showProgress_;
  std::function<void()> onRetry_;
  QLabel* heading_;
  QLabel* line_;
  ProgressTrack* track_ = nullptr;
  QLabel* stepCounter_ = nullptr;
  QLabel* percent_ = nullptr;
  QPushButton* retry_ = nullptr;
  Consumer* consumer_ = nullptr;
};

}  // namespace orvo
