#pragma once

// A one-line label that cuts its text with an ellipsis (at the end in the reading direction) when it is
// narrower than the text; the whole text stays available as text() and as the tooltip. The text is plain
// text, never markup.
#include <QLabel>

namespace orvo {

class ElidedLabel : public QLabel {
  Q_OBJECT

public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;
  QString shownText() const;

protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvo
