#pragma once

// CashierSessionsTable: the back office's table of cashier sessions (ManagementTable, table id
// "cashier_sessions"): the session number, an open or closed badge, the opening and closing times, and a
// view and a print button per row. Cells are painted; the buttons react to a click on their painted
// place.
//
// Times show in local time ("d MMM yyyy, HH:mm"), whatever offset the record carries. Numbers and times
// sort by value (#9 before #12, by the instant); a session without an opening time sorts after the dated
// ones when ascending.
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/models/cashier_session.h"
#include "features/management/widgets/shared/management_table_model.h"

class QTimer;

namespace orvo {

class ManagementTable;

enum class CashierSessionAction { view, print };

// "#" and the id as a whole number when it reads as one above 0 (leading zeros go), else the id.
QString cashierSessionNumber(const CashierSession& session);
// A time in local time, "d MMM yyyy, HH:mm" in the interface language; "—" for none.
QString cashierSessionTime(const std::optional<QDateTime>& at);
// The shown text of a cell.
QString cashierSessionCellValue(const CashierSession& session, const QString& columnId);
QList<ManagementTableColumn> cashierSessionColumns();
std::shared_ptr<ManagementTableSource> makeCashierSessionRows(QList<CashierSession> sessions);

class CashierSessionsTable : public QWidget {
  Q_OBJECT

public:
  using Action = std::function<void(const CashierSession&)>;

  CashierSessionsTable(Action view, Action print, QWidget* parent = nullptr);

  void setSessions(QList<CashierSession> sessions);
  const QList<CashierSession>& sessions() const { return sessions_; }
  void setPrintAllowed(bool allowed);
  bool printAllowed() const { return printAllowed_; }
  // The session whose print runs (its button shows busy); empty for none.
  void setPrintingId(const QString& sessionId);
  void setSelectedId(const QString& sessionId);
  void setFooter(QWidget* footer);
  ManagementTable* table() const { return table_; }

  // Where a row's button is, in the body's viewport coordinates (empty when not shown).
  QRect actionRect(const QString& sessionId, CashierSessionAction action) const;
  void trigger(CashierSessionAction action, const CashierSession& session);

  // Painting and hit tests (the delegate's).
  const CashierSession* sessionAtDisplayRow(int displayRow) const;
  QList<QPair<CashierSessionAction, QRect>> actionPlaces(const QRect& cell) const;
  bool isPrinting(const QString& sessionId) const { return !printingId_.isEmpty() && printingId_ == sessionId; }
  qreal spinnerAngle() const { return spinnerAngle_; }

Q_SIGNALS:
  void selected(const QString& sessionId);

private:
  ManagementTable* table_;
  Action view_;
  Action print_;
  QList<CashierSession> sessions_;
  bool printAllowed_ = false;
  QString printingId_;
  QTimer* spinner_;
  qreal spinnerAngle_ = 0;
};

}  // namespace orvo
