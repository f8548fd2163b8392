#pragma once

// The small painted parts of the table pickers: the grid that lays the tiles out, the filter chips, the
// status pills and the action chips of a tile. Their colours are state colours of the tables palette,
// given by the picker that builds them.
#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "features/pos/tables_ui/tables_ui_icons.h"

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace orvo {

class BusySpinner;

// Lays its tiles out in rows: `columns` equal columns `gap` apart inside `inset`, each tile as tall as
// its width over `aspectRatio` (or a fixed height). Grows as tall as its rows need, so that a scroll
// area around it scrolls.
class TileGrid : public QWidget {
  Q_OBJECT

public:
  explicit TileGrid(QWidget* parent = nullptr);

  // Classic: a column count and an aspect ratio from the panel's width.
  void setAspectLayout(int columns, double aspectRatio, double inset, double gap);
  // Modern: the columns follow the grid's width, tiles of a fixed height.
  void setFixedHeightLayout(double inset, double gap, double tileHeight);
  // Modern: fewer columns where tiles would be narrower than this (tiles still at most 168 wide).
  void setMinimumTileWidth(double width);
  // Shows these tiles, in this order (the grid takes them); tiles it held and is not given are deleted.
  void setTiles(const QList<QWidget*>& tiles);
  const QList<QWidget*>& tiles() const { return tiles_; }
  int columns() const { return columns_; }
  double tileWidth() const { return tileWidth_; }
  double tileHeight() const { return tileHeight_; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void relayout();

  QList<QWidget*> tiles_;
  bool fixedHeight_ = false;
  int columns_ = 1;
  double aspectRatio_ = 1.6;
  double inset_ = 16;
  double gap_ = 10;
  double fixedTileHeight_ = 148;
  double minimumTileWidth_ = 0;
  double tileWidth_ = 0;
  double tileHeight_ = 0;
};

// A filter chip of the classic picker: its label on white in a light frame, or, when chosen, tinted with
// its colour at 12 %, framed in its colour, the label bold. One line, cut with an ellipsis.
class TableFilterChip : public QAbstractButton {
  Q_OBJECT

public:
  TableFilterChip(const QColor& color, const QColor& idleFrame, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QColor color() const { return color_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor color_;
  QColor idleFrame_;
  bool selected_ = false;
};

// A table's status: its text in a colour on a 12 % tint of it.
class TableStatusPill : public QWidget {
  Q_OBJECT

public:
  explicit TableStatusPill(QWidget* parent = nullptr);
  void setStatus(const QString& text, const QColor& color);
  QString text() const { return text_; }
  QColor color() const { return color_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString text_;
  QColor color_;
};

// One action of a tile: a label (and an optional icon) in its colour on a pale tint of it, framed in it.
// While its action runs a small spinner in its colour stands in for the label; while another action of
// the same table runs it is dimmed and takes no clicks.
class TableActionChip : public QAbstractButton {
  Q_OBJECT

public:
  TableActionChip(const QString& label, const QColor& color, std::optional<LineIcon> icon, QWidget* parent = nullptr);
  // `running`: this action runs; `enabled`: no action runs on the table.
  void setState(bool running, bool enabled);
  bool isRunning() const { return running_; }
  // Modern: dimmed to 45 % over 120 ms while disabled, the label bold.
  void setFadesWhenDisabled(bool fades);
  qreal shownOpacity() const;
  QColor color() const { return color_; }
  // The font the label is painted in: the chip's own, smaller (down to kSmallestLabelPx) where the label
  // would not fit it; and the label as painted (cut with an ellipsis only when even that is too wide).
  QFont labelFont() const;
  QString shownLabel() const;
  // The width a chip needs to show `label` whole in its smallest font.
  static int widthToRead(const QString& label);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr int kLabelPadding = 3;  // on each side of the label
  static constexpr int kSmallestLabelPx = 9;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor color_;
  std::optional<LineIcon> icon_;
  bool running_ = false;
  bool fades_ = false;
  BusySpinner* spinner_;
  QGraphicsOpacityEffect* dim_ = nullptr;
  QPropertyAnimation* fade_ = nullptr;
};

}  // namespace orvo
