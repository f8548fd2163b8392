#pragma once

// The columns of the two history screens: a column record and the four fixed column sets (documents and
// document lines of the sales history; sessions and session transactions of the cashier view). Every call
// builds a new list, so a table may change widths in its own copies.
//
// A column's heading is the translation of "tables." + tableKey + "." + id, cut to the column's width; the
// English label travels with the column but is never shown.
#include <QList>
#include <QString>

namespace orvo {

struct SalesHistoryColumn {
  QString id;        // the column id, also the row key of the cell text
  QString label;     // fixed English label (not shown)
  QString tableKey;  // table key of the heading translation
  double width = 100;
  bool numeric = false;   // aligned right
  bool centered = false;  // centred; wins over numeric

  bool operator==(const SalesHistoryColumn&) const = default;
};

class SalesHistoryColumns {
public:
  SalesHistoryColumns() = delete;
  static QList<SalesHistoryColumn> documents();      // table key "sales_documents"
  static QList<SalesHistoryColumn> documentItems();  // table key "sales_items"
};

class CashierViewColumns {
public:
  CashierViewColumns() = delete;
  static QList<SalesHistoryColumn> sessions();      // table key "sales_cashier_sessions"
  static QList<SalesHistoryColumn> transactions();  // table key "sales_session_transactions"
};

}  // namespace orvo
