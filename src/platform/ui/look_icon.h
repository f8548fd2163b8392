#pragma once

// A line icon in a colour role of the look: drawn from the tokens of the look it lies in, and drawn again
// when the application's look changes. Give it an `iconTile` property to sit on a square of the sheet.
#include <QLabel>

#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"

namespace orvo {

class LookIcon : public QLabel {
  Q_OBJECT

public:
  using Role = QColor ColorTokens::*;

  LookIcon(LineIcon icon, Role role, int size, QWidget* parent = nullptr);

  void setIcon(LineIcon icon);
  void setRole(Role role);
  // Mirrored for right-to-left (arrows and chevrons).
  void setMirroredInRightToLeft(bool mirrored);
  LineIcon icon() const { return icon_; }
  // Drawn mirrored: asked for and the icon lies in a right-to-left layout.
  bool drawnMirrored() const { return mirrored_ && isRightToLeft(); }
  QColor colour() const;

protected:
  void changeEvent(QEvent* event) override;

private:
  void render();

  LineIcon icon_;
  Role role_;
  int size_;
  bool mirrored_ = false;
};

}  // namespace orvo
