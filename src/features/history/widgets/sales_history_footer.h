#pragma once

// The bar at the bottom of both history screens: a count and a total on the start side, a red close
// button on the end side (stacked across the width on a phone-sized window). It sums nothing itself.
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QSpacerItem;
class QPushButton;

namespace orvo {

class SalesHistoryFooter : public QWidget {
  Q_OBJECT

public:
  // `closeLabelKey` none: the footer's own "sales_history.close".
  SalesHistoryFooter(QString countLabelKey, QString totalLabelKey, std::optional<QString> closeLabelKey,
                     std::function<void()> onClose, QWidget* parent = nullptr);

  void setSummary(int count, double total);
  QString countText() const;
  QString totalText() const;
  QPushButton* closeButton() const { return close_; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void placeParts();

  QBoxLayout* layout_;
  QSpacerItem* gap_;
  QString countKey_;
  QString totalKey_;
  QLabel* count_;
  QLabel* total_;
  QPushButton* close_;
};

}  // namespace orvo
