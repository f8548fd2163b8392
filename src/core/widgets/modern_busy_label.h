#pragma once

// ModernBusyLabel: the content of a modern-look button: an icon and a label, with a spinner in the
// icon's place while busy.
#include <QColor>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace orvo {

class BusySpinner;

class ModernBusyLabel : public QWidget {
  Q_OBJECT

public:
  // Takes ownership of `label` and `icon` (either may be null).
  ModernBusyLabel(QWidget* label, QWidget* icon, bool busy, const QColor& spinnerColor, qreal size,
                  QWidget* parent = nullptr);

  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  BusySpinner* spinner() const { return spinner_; }

private:
  QPointer<QWidget> icon_;
  BusySpinner* spinner_;
  bool busy_ = false;
};

}  // namespace orvo
