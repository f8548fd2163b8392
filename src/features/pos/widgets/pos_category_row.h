#pragma once

// PosCategoryRow: the strip of category tiles above the product grid (88 pixels high, a one-pixel rule
// below, scrolling sideways). Each tile is 88 wide: a category symbol, the name in the current language
// on two lines at most and, when the category announces products, their count in small grey text. A tap
// chooses the category. Only the tiles in view are painted; without categories the row takes no space.
#include <QAbstractScrollArea>
#include <QString>

#include <vector>

#include "core/models/pos_category.h"

namespace orvo {

class PosCategoryRow : public QAbstractScrollArea {
  Q_OBJECT

public:
  static constexpr int kHeight = 88;
  static constexpr int kTileWidth = 88;
  static constexpr int kPadding = 4;
  static constexpr int kGap = 2;

  explicit PosCategoryRow(QWidget* parent = nullptr);

  void setCategories(const std::vector<PosCategory>& categories);
  void setLanguage(const QString& languageCode);
  int tileCount() const { return static_cast<int>(categories_.size()); }
  // A tile's rectangle in the viewport's coordinates (as scrolled now).
  QRect tileRect(int index) const;
  const PosCategory* categoryAt(int index) const;

Q_SIGNALS:
  void categoryChosen(const PosCategory& category);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

private:
  void relayout();
  int tileAt(const QPoint& pos) const;

  std::vector<PosCategory> categories_;
  QString language_ = QStringLiteral("en");
  int hovered_ = -1;
  int pressed_ = -1;
};

}  // namespace orvo
