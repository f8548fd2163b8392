#pragma once

// The modern selling screen's toasts: cards 320 wide with a green (success) or red (error) icon and the
// message, stacked at the bottom right of the window, newest at the bottom. Each stays five seconds
// (or until its close mark is pressed); at most three show, a fourth pushes the oldest out. At rest the
// older cards tuck behind the newest, their top edges showing; under the pointer the stack opens out.
// The stack lies in the window's overlay host, above dialogs, and takes pointer input only on its cards.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>

#include "platform/ui/line_icons.h"

namespace orvo {

class PosModernToastStack : public QWidget {
  Q_OBJECT

public:
  static constexpr int kCardWidth = 320;
  static constexpr int kMaxCards = 3;
  static constexpr std::chrono::milliseconds kDefaultDuration{5000};

  // The stack over the window of `context`, made on first use; nullptr when the window has no overlay
  // host.
  static PosModernToastStack* of(const QWidget* context);
  // Shows a card on the stack of `context`'s window.
  static void show(const QWidget* context, const QString& message, LineIcon icon, bool error);

  void add(const QString& message, LineIcon icon, bool error);
  // The messages shown, oldest first, and whether each is an error.
  QStringList messages() const;
  QList<bool> errors() const;
  void clear();

  // How long a card stays (tests shorten or lengthen it); applies to cards shown afterwards.
  static void setDisplayDuration(std::chrono::milliseconds duration);
  bool isExpanded() const { return expanded_; }

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  explicit PosModernToastStack(QWidget* parent);
  void place();
  void removeCard(QWidget* card);

  QList<QPointer<QWidget>> cards_;
  bool expanded_ = false;
};

}  // namespace orvo
