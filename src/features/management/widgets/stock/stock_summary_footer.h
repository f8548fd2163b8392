#pragma once

// StockSummaryFooter: the totals strip under the stock table, 54 high, white with a 1-pixel top line in the
// accent colour. It holds two blocks placed under their columns as the table lays them out now:
//
//   | ... | Cost price | Cost | Cost incl. tax | Value | Value incl. tax |
//   +-----+-----------------------------------+-------------------------+
//         |        Total cost:  -671.74       |    Total:  -776.09      |
//         | Total cost inc. tax:  -750.00     | Total inc. tax: -870.00 |
//
// A block starts at its first column and is as wide as its run of columns, so it follows a stretched or
// resized column and the table's sideways scroll; a wheel over the strip scrolls the table.
#include <QLabel>
#include <QString>
#include <QWidget>

#include <array>

namespace orvo {

class ManagementTable;

// A label that shows as much of its text as fits, ending with an ellipsis; text() keeps the whole text.
class StockTotalLabel : public QLabel {
  Q_OBJECT

public:
  explicit StockTotalLabel(const QString& text, QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
};

class StockSummaryFooter : public QWidget {
  Q_OBJECT

public:
  static constexpr int kHeight = 54;
  enum Total { cost, costInclTax, value, valueInclTax };

  explicit StockSummaryFooter(ManagementTable* table, QWidget* parent = nullptr);

  void setTotals(double cost, double costInclTax, double value, double valueInclTax);
  // The label and the amount of one total as shown.
  QLabel* label(Total total) const { return labels_[total]; }
  QLabel* amount(Total total) const { return amounts_[total]; }
  // The cost block (cost price to cost incl. tax) and the value block (value to value incl. tax).
  QWidget* costBlock() const { return blocks_[0]; }
  QWidget* valueBlock() const { return blocks_[1]; }
  // Places the blocks under their columns again.
  void relayout();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  // The span of the columns from `first` through `last` in this strip's coordinates; empty when either is
  // not laid out.
  QRect runOf(const QString& first, const QString& last) const;

  ManagementTable* table_;
  std::array<QWidget*, 2> blocks_{};
  std::array<QLabel*, 4> labels_{};
  std::array<QLabel*, 4> amounts_{};
};

}  // namespace orvo
