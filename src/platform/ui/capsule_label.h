#pragma once

// A short text on a capsule (a badge, a pill): both ends fully round whatever the script's line height,
// in a fill and a text colour role of the look.
#include <QLabel>

#include "platform/ui/look.h"

namespace orvo {

class CapsuleLabel : public QLabel {
  Q_OBJECT

public:
  using Role = QColor ColorTokens::*;

  CapsuleLabel(const QString& text, Role fill, Role ink, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  Role fill_;
  Role ink_;
};

}  // namespace orvo
