#pragma once

// The chips that narrow the issued-invoice list by date, invoice type and payment status. The bar keeps
// nothing: it shows the filters it is given and hands every choice on as a changed copy. The classic panel
// shows square chips in light blue and grey, the modern dialog pills in its theme's colours.
#include <QDate>
#include <QFrame>
#include <QList>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/pos_issued_invoice_filters.h"

class QLabel;
class QPushButton;

namespace orvo {

class PosFlowLayout;

// The custom chip's label: "Custom range" without a range; else the start as "d MMM", or start and end
// joined by " – " when they fall on different days.
QString customRangeChipLabel(const std::optional<PosInvoiceDateRange>& range);

// The dates the range picker offers: from 1 January five years back to tomorrow.
QDate firstPickableDate(const QDate& today);
QDate lastPickableDate(const QDate& today);

class PosIssuedTransactionsFiltersBar : public QFrame {
  Q_OBJECT

public:
  explicit PosIssuedTransactionsFiltersBar(bool pill, QWidget* parent = nullptr);

  void setFilters(const PosIssuedInvoiceFilters& filters);
  const PosIssuedInvoiceFilters& filters() const { return filters_; }

  // What each chip sends (also when it is already selected).
  PosIssuedInvoiceFilters withPreset(PosInvoiceDatePreset preset) const;
  PosIssuedInvoiceFilters cleared() const;
  PosIssuedInvoiceFilters withCustomRange(const QDate& start, const QDate& end) const;

Q_SIGNALS:
  void filtersChanged(const PosIssuedInvoiceFilters& filters);

private:
  QPushButton* chip(const QString& name, const QString& text, PosFlowLayout* row);
  void refresh();
  void pickRange();
  static QCoro::Task<> pickInto(QPointer<PosIssuedTransactionsFiltersBar> self, QDate start, QDate end, bool modern);

  bool pill_;
  PosIssuedInvoiceFilters filters_;
  QList<QPair<QPushButton*, PosInvoiceDatePreset>> presetChips_;
  QPushButton* customChip_;
  QPushButton* clear_;
  QList<QPair<QPushButton*, PosInvoiceTypeFilter>> typeChips_;
  QList<QPair<QPushButton*, PosInvoiceStatusFilter>> statusChips_;
  bool picking_ = false;
};

// The date-range picker: two calendars limited to the pickable dates, starting at the given range. The
// chosen days (start not after end), or nothing when dismissed.
QCoro::Task<std::optional<QPair<QDate, QDate>>> showPosDateRangePicker(const QWidget* context, QDate start, QDate end,
                                                                      bool modern);

}  // namespace orvo
