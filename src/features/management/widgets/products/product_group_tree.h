#pragma once

// ProductGroupTree: the group list at the start of the catalogue pages. From the top: the root tile
// ("Products" unless the caller names it, with a "−" sign before its folder), the group tiles in the given
// order in a scrolling list (indented, disabled groups struck through under a crossed-out folder), and the
// bucket tile for items without a group when the caller gives a bucket key (it shows the bucket label and
// reports the key). A tap reports the tile's value.
//
// In reorder mode with a reorder callback each group tile starts with a drag handle, and a drag from that
// handle (only there) moves the tile: the drop reports the old index and the new index counted before the
// tile is taken out, so a move downwards reports one past its final place.
//
//   ┌──────────────────────────────┐
//   │ − ▣ Products                 │  root, indent 0
//   │ ┌──────────────────────────┐ │
//   │ │ ⠿   ▢ Sandwiches         │ │  groups, indent 22 (handle in reorder mode)
//   │ │     ▢ D̶e̶s̶s̶e̶r̶t̶s̶            │ │
//   │ └──────────────────────────┘ │
//   │     ▢ Uncategorized          │  bucket, below the list
//   └──────────────────────────────┘
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace orvo {

class ProductGroupTile;

class ProductGroupTree : public QWidget {
  Q_OBJECT

public:
  struct State {
    QStringList groups;
    QString selected;
    std::optional<QString> rootLabel;    // none: "Products"
    std::optional<QString> bucketKey;    // none: no bucket tile
    std::optional<QString> bucketLabel;  // none: "Uncategorized"
    QSet<QString> inactive;
    bool reorderMode = false;
    bool reorderable = false;  // a reorder callback is given
  };

  explicit ProductGroupTree(QWidget* parent = nullptr);
  void setState(State state);
  const State& state() const { return state_; }

  // The values of the tiles from the top (root, groups, bucket) and the tiles themselves.
  QStringList values() const;
  ProductGroupTile* rootTile() const { return root_; }
  ProductGroupTile* bucketTile() const { return bucket_; }
  QList<ProductGroupTile*> groupTiles() const { return tiles_; }
  ProductGroupTile* tileFor(const QString& value) const;
  // Whether the group tiles carry drag handles now.
  bool showsHandles() const { return state_.reorderMode && state_.reorderable; }

  // What a handle drag does: the dragged tile's index, then the pointer's y over the list (in the list's
  // coordinates) as it moves, then the drop. A drop that would leave the tile where it is reports nothing.
  void beginDrag(int index);
  void dragTo(int listY);
  void endDrag();
  void cancelDrag();
  int dragIndex() const { return dragIndex_; }
  int dropIndex() const { return dropIndex_; }
  QWidget* listWidget() const { return listBox_; }

Q_SIGNALS:
  void selected(const QString& value);
  void reordered(int oldIndex, int newIndex);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void rebuild();
  void updateDropMarker();

  State state_;
  ProductGroupTile* root_ = nullptr;
  ProductGroupTile* bucket_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* listBox_ = nullptr;
  QVBoxLayout* listLayout_ = nullptr;
  QWidget* dropMarker_ = nullptr;
  QList<ProductGroupTile*> tiles_;
  int dragIndex_ = -1;
  int dropIndex_ = -1;
};

// One tile: an optional drag handle, the "−" sign (root only), a folder and the label on one line.
class ProductGroupTile : public QWidget {
  Q_OBJECT

public:
  struct Look {
    QString label;
    QString value;
    bool selected = false;
    bool inactive = false;
    bool root = false;
    bool handle = false;
    int indent = 0;
    int index = -1;
  };

  ProductGroupTile(Look look, QWidget* parent = nullptr);
  const Look& look() const { return look_; }
  // The handle's area (empty without a handle).
  QRect handleRect() const;
  QSize sizeHint() const override;

Q_SIGNALS:
  void tapped(const QString& value);
  void handlePressed(int index);
  void handleMoved(QPoint globalPos);
  void handleReleased();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  Look look_;
  bool dragging_ = false;
};

}  // namespace orvo
