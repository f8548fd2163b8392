/*
 * Builds the four column sets, passing each entry through one helper that fills the record. The
 * column ids are also the keys under which the mappers store cell texts in a HistoryRow, so
 * renaming an id here without the mapper leaves the column without its text. An id such as "tax"
 * may occur in several sets, since the table key keeps their headings apart.
 */
#include "features/history/models/sales_history_columns.h"

namespace orvo {
namespace {

// One choice stands for the two flags of the record, so a column built here is never both numeric
// and centred.
enum class Align { left, right, centre };

// The texts are read as Latin-1, so a literal with characters beyond that set would come out
// garbled. Align::right gives numeric true and centered false; Align::left leaves both false.
SalesHistoryColumn column(const char* table, const char* id, const char* label, double width, Align align) {
  return SalesHistoryColumn{.id = QString::fromLatin1(id),
                            .label = QString::fromLatin1(label),
                            .tableKey = QString::fromLatin1(table),
                            .width = width,
                            .numeric = align == Align::right,
                            .centered = align == Align::centre};
}

}  // namespace

// Cells come from SalesHistoryMapper::invoiceRow. "date" and "created" show the same moment there,
// as a day and as a day with time, hence the wider second column.
QList<SalesHistoryColumn> SalesHistoryColumns::documents() {
  const char* t = "sales_documents";
  return {column(t, "id", "ID", 44, Align::centre),
          column(t, "docType", "Document type", 100, Align::left),
          column(t, "user", "User", 80, Align::left),
          column(t, "number", "Number", 72, Align::left),
          column(t, "external", "External number", 100, Align::left),
          column(t, "customer", "Customer", 110, Align::left),
          column(t, "date", "Date", 80, Align::left),
          column(t, "created", "Created", 120, Align::left),
          column(t, "pos", "POS", 48, Align::centre),
          column(t, "order", "Order number", 80, Align::left),
          column(t, "payment", "Payment type", 90, Align::left),
          column(t, "discount", "Discount", 72, Align::right),
          column(t, "totalBeforeTax", "Total before tax", 100, Align::right),
          column(t, "tax", "Tax", 64, Align::right),
          column(t, "total", "Total", 72, Align::right)};
}

// Cells come from SalesHistoryMapper::invoiceItemRows, one row for each line of the document.
QList<SalesHistoryColumn> SalesHistoryColumns::documentItems() {
  const char* t = "sales_items";
  return {column(t, "id", "ID", 44, Align::centre),
          column(t, "code", "Code", 48, Align::centre),
          column(t, "name", "Name", 110, Align::left),
          column(t, "unit", "Unit of measure", 100, Align::left),
          column(t, "quantity", "Quantity", 72, Align::right),
          column(t, "priceBeforeTax", "Price before tax", 100, Align::right),
          column(t, "tax", "Tax", 64, Align::right),
          column(t, "price", "Price", 72, Align::right),
          column(t, "totalBeforeDiscount", "Total before discount", 120, Align::right),
          column(t, "discount", "Discount", 72, Align::right),
          column(t, "total", "Total", 72, Align::right)};
}

// Cells come from SalesHistoryMapper::sessionRow. The "session" cell is a label such as "#7"; the
// plain session id travels under "rowId", which has no column.
QList<SalesHistoryColumn> CashierViewColumns::sessions() {
  const char* t = "sales_cashier_sessions";
  return {column(t, "session", "Session", 72, Align::left),
          column(t, "status", "Status", 80, Align::centre),
          column(t, "cashier", "Cashier", 110, Align::left),
          column(t, "register", "Register", 100, Align::left),
          column(t, "shift", "Shift", 90, Align::left),
          column(t, "opened", "Opened", 130, Align::left),
          column(t, "closed", "Closed", 130, Align::left),
          column(t, "openingCash", "Opening cash", 90, Align::right)};
}

// Cells come from CashierViewMapper::transactionRow. "index" shows the number its caller passes
// in, and "cashEffect" may be a dash where "amount" is a figure.
QList<SalesHistoryColumn> CashierViewColumns::transactions() {
  const char* t = "sales_session_transactions";
  return {column(t, "index", "#", 40, Align::centre),
          column(t, "time", "Time", 140, Align::left),
          column(t, "transaction", "Transaction", 120, Align::left),
          column(t, "method", "Method", 100, Align::left),
          column(t, "reference", "Reference", 90, Align::left),
          column(t, "note", "Note", 140, Align::left),
          column(t, "amount", "Amount", 100, Align::right),
          column(t, "cashEffect", "Cash Effect", 100, Align::right),
          column(t, "runningCash", "Running Cash", 110, Align::right)};
}

}  // namespace orvo
