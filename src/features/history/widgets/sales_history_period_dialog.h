#pragma once

// The period dialog of both history screens: a start day in one month calendar, an end day in another,
// or one of eight predefined periods; OK gives the period (whole days), Cancel or a tap outside gives none.
//
//   ┌ Select period ────────────────────────────────────────────────────────┐
//   │ (05-03-2024 - 05-03-2024)                                              │
//   │ ┌ Start ──────────┐  ┌ End ────────────┐  ┌ Predefined ┐              │
//   │ │ ‹ March, 2024 › │  │ ‹ March, 2024 › │  │ [Today] …  │              │
//   │ │ Su Mo Tu …      │  │ Su Mo Tu …      │  └────────────┘              │
//   │ └─────────────────┘  └─────────────────┘                               │
//   │                                                     [✓ OK] [✕ Cancel] │
//   └────────────────────────────────────────────────────────────────────────┘
// Below 760 pixels of width the predefined panel moves under the two calendars. Choosing a start after
// the end moves the end to it, and an end before the start moves the start. Presets count calendar days
// from today on the process clock.
#include <QDate>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "features/history/models/history_period.h"
#include "features/history/models/sales_history_mapper.h"

class QGridLayout;
class QLabel;

namespace orvo {

class PosBlurredDialogShell;

// One month's day grid, weeks starting on Sunday.
class SalesHistoryMonthCalendar : public QWidget {
  Q_OBJECT

public:
  static constexpr int kCellHeight = 30;

  explicit SalesHistoryMonthCalendar(QWidget* parent = nullptr);

  void showMonth(const QDate& month, const QDate& selected, const QDate& rangeStart, const QDate& rangeEnd);
  QDate month() const { return month_; }
  // The cell of a day of the shown month, in this widget's coordinates; empty for another month.
  QRect dayRect(const QDate& day) const;
  // Leading empty cells (the weekday of the 1st, Sunday 0) and the number of lines.
  int leadingBlanks() const;
  int lineCount() const;

Q_SIGNALS:
  void dayChosen(const QDate& day);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  QSize sizeHint() const override;

private:
  QDate month_;
  QDate selected_;
  QDate rangeStart_;
  QDate rangeEnd_;
};

class SalesHistoryPeriodDialog : public QWidget {
  Q_OBJECT

public:
  // Laid out for a window `windowWidth` wide: at most 920 wide and 24 from its edges.
  SalesHistoryPeriodDialog(const HistoryDateRange& current, PosBlurredDialogShell* shell, int windowWidth,
                           QWidget* parent = nullptr);

  HistoryDateRange chosen() const { return {start_, end_}; }
  QDate startMonth() const { return startMonth_; }
  QDate endMonth() const { return endMonth_; }
  QString rangeLabel() const;
  bool predefinedBelow() const { return predefinedBelow_; }

  void selectStart(const QDate& day);
  void selectEnd(const QDate& day);
  void applyPredefined(HistoryPredefinedPeriod period);
  void moveStartMonth(int months);
  void moveEndMonth(int months);

  SalesHistoryMonthCalendar* startCalendar() const { return startCalendar_; }
  SalesHistoryMonthCalendar* endCalendar() const { return endCalendar_; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void refresh();
  void placePanels();

  PosBlurredDialogShell* shell_;
  QDate start_;
  QDate end_;
  QDate startMonth_;
  QDate endMonth_;
  QLabel* range_;
  QLabel* startTitle_;
  QLabel* endTitle_;
  SalesHistoryMonthCalendar* startCalendar_;
  SalesHistoryMonthCalendar* endCalendar_;
  QWidget* startPanel_;
  QWidget* endPanel_;
  QWidget* predefinedPanel_;
  QGridLayout* body_;
  bool predefinedBelow_ = false;
  bool placed_ = false;
};

// Opens the dialog over `context`'s window with `current`; completes with the chosen period, or none.
QCoro::Task<std::optional<HistoryDateRange>> showSalesHistoryPeriodDialog(const QWidget* context,
                                                                          HistoryDateRange current);

}  // namespace orvo
