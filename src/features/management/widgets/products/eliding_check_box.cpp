#include "features/management/widgets/products/eliding_check_box.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace orvo {

namespace {
// Past this a long name is cut even when the form could give it more: the form's width is its panel's.
constexpr int kPreferredTextWidth = 220;
}  // namespace

ElidingCheckBox::ElidingCheckBox(const QString& name, const QString& suffix, QWidget* parent)
    : QCheckBox(name + suffix, parent), name_(name), suffix_(suffix) {
  setToolTip(name);
}

int ElidingCheckBox::textRoom() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  const QRect contents = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
  // A little to spare: a cut right-to-left name and a left-to-right count are shaped as one line.
  const int spare = 2 * fontMetrics().averageCharWidth();
  return std::max(0, contents.width() - fontMetrics().horizontalAdvance(suffix_) - spare);
}

QString ElidingCheckBox::shownText() const {
  return fontMetrics().elidedText(name_, Qt::ElideRight, textRoom()) + suffix_;
}

QSize ElidingCheckBox::sizeHint() const {
  const QSize whole = QCheckBox::sizeHint();
  const int textWidth = fontMetrics().horizontalAdvance(text());
  const int extra = std::max(0, textWidth - kPreferredTextWidth);
  return {whole.width() - extra, whole.height()};
}

QSize ElidingCheckBox::minimumSizeHint() const {
  const QSize whole = QCheckBox::minimumSizeHint();
  const int textWidth = fontMetrics().horizontalAdvance(text());
  const int suffixWidth = fontMetrics().horizontalAdvance(suffix_);
  return {std::max(0, whole.width() - textWidth + suffixWidth + fontMetrics().horizontalAdvance(QChar(0x2026))),
          whole.height()};
}

void ElidingCheckBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text = shownText();
  painter.drawControl(QStyle::CE_CheckBox, option);
}

}  // namespace orvo
