#pragma once

// The rows of the history tables and the local filters of the sales history. A row is a map from column
// id to a ready display text, plus:
//   "rowId"        the row's identity (selection and taps), never shown;
//   X + "Tone"     emphasis of column X's cell: "positive", "negative", "emphasis" (or "bold"), or empty;
//   X + "Sort"     for time columns: what the cell sorts by (milliseconds since the epoch, empty without a
//                  time), since a day-first text such as "05-03-2024" does not order as the time does;
//   "cancelled"    "1" for a cancelled invoice, whose document type, number and total show in red with its
//                  document type marked as cancelled (the mark first, so a narrow column still shows it).
// A value missing from the source shows as "—". Everything here is pure.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/models/cashier_session.h"
#include "core/models/cashier_session_transaction.h"
#include "core/models/invoice_record.h"
#include "core/utils/json.h"

namespace orvo {

using HistoryRow = QHash<QString, QString>;

inline const QString kHistoryDash = QStringLiteral("\u2014");

// A period of whole days (both ends included).
struct HistoryDateRange {
  QDate start;
  QDate end;

  bool operator==(const HistoryDateRange&) const = default;
};

// "yyyy-MM-dd" from the date's own fields: the date format of every query of the histories.
QString historyQueryDate(const QDate& date);
// "dd-MM-yyyy - dd-MM-yyyy": the period as the history screens and the period dialog show it.
QString historyRangeLabel(const HistoryDateRange& range);
// "dd-MM-yyyy".
QString historyDayLabel(const QDate& date);

class SalesHistoryMapper {
public:
  SalesHistoryMapper() = delete;

  static HistoryRow invoiceRow(const InvoiceRecord& record);
  // What the invoice adds to the history's total: its total including VAT, nothing when it was cancelled
  // (it was not sold).
  static double soldTotal(const Json& invoice);
  static QList<HistoryRow> invoiceItemRows(const InvoiceRecord& record);
  static HistoryRow sessionRow(const CashierSession& session);

  // "rowId", else "id", else empty.
  static QString invoiceRowId(const HistoryRow& row);
  // "rowId", else "session", else empty.
  static QString sessionRowId(const HistoryRow& row);

  // An empty user id matches every invoice; else one of "user_id", "created_by_id", "created_by",
  // "cashier_id", "opened_by_id" or the "user" object's "id" must read exactly as it.
  static bool invoiceMatchesUser(const InvoiceRecord& record, const QString& userId);
  // The trimmed, lower-cased query within the documentNumberHaystack.
  static bool invoiceMatchesDocumentNumber(const InvoiceRecord& record, const QString& query);
  // The id, reference, IRN, and the external and order numbers given as texts, joined by blanks, lower-cased.
  static QString documentNumberHaystack(const InvoiceRecord& record);
  // By calendar day, both ends included; an invoice without a time is inside every range.
  static bool invoiceInDateRange(const InvoiceRecord& record, const QDate& start, const QDate& end);
  static bool sessionInDateRange(const CashierSession& session, const QDate& start, const QDate& end);

  // The first non-blank trimmed text of the keys, else "—".
  static QString pick(const Json& map, std::initializer_list<std::string_view> keys);
  // Whether the invoice comes from the point of sale.
  static bool isPos(const Json& raw);
  // "#" and the id: an integer above 0 in its plain form (007 gives #7), else the id text.
  static QString sessionLabel(const QString& id);
};

class CashierViewMapper {
public:
  CashierViewMapper() = delete;

  static HistoryRow sessionRow(const CashierSession& session) { return SalesHistoryMapper::sessionRow(session); }
  static HistoryRow transactionRow(const CashierSessionTransaction& transaction, int index);
  // "#,##0.00".
  static QString money(double value);
};

}  // namespace orvo
