#pragma once

// A check box whose name is cut with "…" to the width it is given, so that a long name (an add-on group may
// be named with up to 255 characters) never widens the form around it. A suffix (a count, say) stays whole
// after the cut name. text() keeps the whole name and the suffix; the whole name is the tooltip too.
#include <QCheckBox>

namespace orvo {

class ElidingCheckBox : public QCheckBox {
  Q_OBJECT

public:
  ElidingCheckBox(const QString& name, const QString& suffix, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The text as drawn at the current width.
  QString shownText() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int textRoom() const;

  QString name_;
  QString suffix_;
};

}  // namespace orvo
