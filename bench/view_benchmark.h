#pragma once

// What the benchmarks of drawn views share: a viewport drawn into a canvas as a frame on screen would be,
// the rounds of typing and scrolling they time, and Qt's own table (a bare QTableView over a
// QSortFilterProxyModel) as the floor the tables are measured against.
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QString>
#include <QTableView>
#include <QWidget>

#include <utility>

namespace orvo::bench {

inline void drawViewport(QWidget* viewport, QImage& canvas) {
  QPainter painter(&canvas);
  viewport->render(&painter);
}

// A canvas the size of `viewport` with the viewport's first frame drawn in it.
inline QImage firstFrame(QWidget* viewport) {
  QImage canvas(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  drawViewport(viewport, canvas);
  return canvas;
}

// Moves `bar` on by `step`, back to the top once that would pass the end.
inline void scrollOn(QScrollBar* bar, int step) {
  bar->setValue(bar->value() + step > bar->maximum() ? 0 : bar->value() + step);
}

// One keystroke a round: `shorter` typed, then `longer`, and back, each text handed to `type`.
template <typename Type>
void typeBackAndForth(benchmark::State& state, const QString& shorter, const QString& longer, Type type) {
  bool isLonger = false;
  for (auto _ : state) {
    type(isLonger ? longer : shorter);
    isLonger = !isLonger;
  }
}

// `model` in a bare QTableView as large as the tables measured, 1200 by 700, with rows of a fixed 29 pixels.
inline void showPlainView(QTableView& view, QAbstractItemModel* model) {
  view.resize(1200, 700);
  view.setModel(model);
  view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view.verticalHeader()->setDefaultSectionSize(29);
  view.show();
}

// The floor of a table: `Model` under a QSortFilterProxyModel that sorts and filters without regard to case,
// on `filterColumn` (-1: every column), in a bare view with its first frame drawn.
template <typename Model>
struct PlainTable {
  Model model;
  QSortFilterProxyModel proxy;
  QTableView view;
  QImage canvas;

  template <typename... ModelArgs>
  explicit PlainTable(int filterColumn, ModelArgs&&... modelArgs) : model(std::forward<ModelArgs>(modelArgs)...) {
    proxy.setSourceModel(&model);
    proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setFilterKeyColumn(filterColumn);
    showPlainView(view, &proxy);
    canvas = firstFrame(view.viewport());
  }

  void draw() { drawViewport(view.viewport(), canvas); }
};

// The floor's header tap: each round `column` sorted by `role`, the other way from the round before, and
// the viewport drawn.
template <typename Model>
void plainSortRounds(benchmark::State& state, PlainTable<Model>& plain, int column, int role) {
  plain.proxy.setSortRole(role);
  Qt::SortOrder order = Qt::AscendingOrder;
  for (auto _ : state) {
    plain.proxy.sort(column, order);
    order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    plain.draw();
  }
}

// The floor's keystroke: the proxy's fixed-string filter typed back and forth, the viewport drawn each time.
template <typename Model>
void plainKeystrokeRounds(benchmark::State& state, PlainTable<Model>& plain, const QString& shorter,
                          const QString& longer) {
  typeBackAndForth(state, shorter, longer, [&plain](const QString& text) {
    plain.proxy.setFilterFixedString(text);
    plain.draw();
  });
}

}  // namespace orvo::bench
