#pragma once

// ProductGroupSplit: two panes side by side with a draggable handle between them (a group tree beside a
// table, or a list beside its editor panel), used by the catalogue pages and the administration sections.
// On phone widths (below 768) the panes stack: the group chips when the caller gives groups, a selected
// value and an on-select, else the start pane in a band 148 high (scaled, at least 120) over a line; the
// end pane fills the rest.
//
// Width of the start pane, with the handle w (8 modern, 6 classic) and the width W:
//   U = W − w (0 … W); M = min(fraction × U, U − minimum end width); m = minimum start width (0 … U);
//   M' = safeClamp(M, m, U); shown width L = safeClamp(current width, m, M').
// The current width starts at the initial width, follows drags (mirrored right to left) and takes a new
// initial width the host sets while no drag runs.
//
// ProductGroupChips: the phone strip of group chips: the root ("Products" unless set), every group, then
// the bucket key (shown by its label, "Uncategorized" when none); a tap reports the chip's value.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "platform/ui/drag_handle.h"

class QScrollArea;

namespace orvo {

class ProductGroupChips;

// v into lo … hi, defined for crossed bounds and for values that are not finite (see the .cpp).
double safeClampWidth(double v, double lo, double hi);

class ProductGroupSplitHandle : public DragHandle {
  Q_OBJECT

public:
  explicit ProductGroupSplitHandle(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
};

class ProductGroupSplit : public QWidget {
  Q_OBJECT

public:
  struct Options {
    double initialLeftWidth = 142;
    double minLeftWidth = 100;
    double minRightWidth = 220;
    double maxLeftFraction = 0.35;
    // The phone chips; all three of groups, selected and onSelect are needed to show them.
    std::optional<QStringList> groups;
    std::optional<QString> selected;
    std::function<void(const QString&)> onSelect;
    std::optional<QString> bucketKey;
    std::optional<QString> bucketLabel;
    // The first chip: the tree's root, shown as it is. A page whose root is not "Products" passes its own, so
    // that the chip leads back to the page's root rather than to a node no list has.
    QString rootValue = QStringLiteral("Products");
    // Stacked without chips, the left pane's band is this much taller than a tree's (a left pane that
    // holds more than a tree).
    double stackedExtraHeight = 0;
  };

  // Takes both panes.
  ProductGroupSplit(QWidget* left, QWidget* right, Options options, QWidget* parent = nullptr);

  // New groups and selection for the phone chips (only for a split given an on-select).
  void setChipGroups(const QStringList& groups, const QString& selected);
  // The host's new initial width: taken as the current width unless a drag runs.
  void setInitialLeftWidth(double width);
  double currentLeftWidth() const { return leftWidth_; }
  // L of the last layout.
  double shownLeftWidth() const { return shownLeft_; }
  bool isDragging() const { return dragging_; }
  bool isStacked() const { return stacked_; }
  ProductGroupSplitHandle* handle() const { return handle_; }
  ProductGroupChips* chips() const { return chips_; }

  // What the handle does.
  void beginDrag();
  void dragBy(double dx);
  void endDrag();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void relayout();

  QWidget* left_;
  QWidget* right_;
  Options options_;
  ProductGroupSplitHandle* handle_;
  ProductGroupChips* chips_ = nullptr;
  double leftWidth_;
  double shownLeft_ = 0;
  double lastMin_ = 0;
  double lastMax_ = 0;
  bool dragging_ = false;
  bool stacked_ = false;
};

class ProductGroupChips : public QWidget {
  Q_OBJECT

public:
  ProductGroupChips(QStringList groups, QString selected, std::optional<QString> bucketKey,
                    std::optional<QString> bucketLabel, QWidget* parent = nullptr,
                    const QString& rootValue = QStringLiteral("Products"));
  // The chips' values and labels in order.
  QStringList values() const;
  QStringList labels() const;
  QWidget* chip(int index) const;

Q_SIGNALS:
  void selected(const QString& value);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QScrollArea* scroll_;
  QList<QWidget*> chips_;
  QStringList values_;
  QStringList labels_;
};

}  // namespace orvo
