#pragma once

// InvoicesTable: the back office's table of issued invoices (ManagementTable, table id "invoices"): IRN
// with the expand toggle and the return badge, reference, date, amount, status and the action icons
// (SMS, WhatsApp, print, cancel, pay). Under an expanded row the invoice's lines stand with a return
// button per line.
//
// Cells are painted, not built of widgets, so a long list sorts and draws without a widget per row; the
// toggle and the action icons react to a click on their painted place. An expanded invoice gets a second
// row right after its own (it carries the same sort value, so sorting never separates them) spanning the
// table, which holds the lines.
//
// Sorting goes by value: the date by its instant, the amount by its number, the IRN and reference by
// their text (a missing one first when ascending); the cells show "—" for a missing value.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "core/models/invoice_record.h"
#include "core/services/invoice_lines.h"
#include "features/management/widgets/shared/management_table_model.h"

namespace orvo {

class ManagementTable;
class PosInvoiceExpandLines;
class ProviderContainer;

enum class InvoiceTableAction { sms, whatsapp, print, cancel, pay };

// The status cell: "cancelled" or "canceled" gives the cancelled text (the same test that hides the
// actions of a cancelled invoice), then paid, then draft, then the payment status as sent, else "—".
QString invoiceStatusLabel(const Json& rawInvoice);
// The icons the row shows, in their order.
QList<InvoiceTableAction> invoiceTableActions(const Json& rawInvoice, bool printAllowed, bool smsAllowed,
                                              bool whatsappAllowed);
// The six columns: irn, ref, date, amount, status, actions (not sortable).
QList<ManagementTableColumn> invoiceTableColumns();
// The rows of the invoices (an expanded one followed by its lines row), keyed by invoice id.
std::shared_ptr<ManagementTableSource> makeInvoiceRows(QList<InvoiceRecord> invoices, QSet<QString> expanded = {});
// The date cell: the invoice's time in local time, "d MMM yyyy, HH:mm" in the interface language.
QString invoiceTableDate(const Json& rawInvoice);

class InvoicesTable : public QWidget {
  Q_OBJECT

public:
  using Action = std::function<void(const InvoiceRecord&)>;
  struct Actions {
    Action print;
    Action cancel;
    Action pay;
    Action sms;
    Action whatsapp;
  };

  static constexpr int kIconBox = 24;
  static constexpr int kIconGap = 2;
  static constexpr int kToggleBox = 18;

  InvoicesTable(ProviderContainer& container, Actions actions, QWidget* parent = nullptr);
  ~InvoicesTable() override;

  void setInvoices(QList<InvoiceRecord> invoices);
  const QList<InvoiceRecord>& invoices() const { return invoices_; }
  void setPrintAllowed(bool allowed);
  void setSendAllowed(bool sms, bool whatsapp);
  void setSelectedId(const QString& invoiceId);
  // Shown under the rows (the load-more button); the table takes it.
  void setFooter(QWidget* footer);

  ManagementTable* table() const { return table_; }

  // What a row shows and where, in the body's viewport coordinates (empty when not shown).
  QList<InvoiceTableAction> actionsOf(const QString& invoiceId) const;
  QRect actionRect(const QString& invoiceId, InvoiceTableAction action) const;
  QRect toggleRect(const QString& invoiceId) const;
  InvoiceReturnState returnBadgeOf(const QString& invoiceId) const;
  bool isExpanded(const QString& invoiceId) const { return expanded_.contains(invoiceId); }
  bool isLoadingLines(const QString& invoiceId) const { return loadingLines_.contains(invoiceId); }
  PosInvoiceExpandLines* linesOf(const QString& invoiceId) const;

  // The toggle: folds an expanded invoice; unfolds another, fetching it once when the listed record
  // carries no lines or lines without their returned quantities.
  void toggleExpand(const InvoiceRecord& invoice);
  void trigger(InvoiceTableAction action, const InvoiceRecord& invoice);

  // Painting and hit tests of the cells (the delegate's).
  const InvoiceRecord* invoiceAtDisplayRow(int displayRow) const;
  bool isLinesRow(int displayRow) const;
  QList<QPair<InvoiceTableAction, QRect>> actionPlaces(const InvoiceRecord& invoice, const QRect& cell) const;
  QRect togglePlace(const QRect& cell) const;

Q_SIGNALS:
  void selected(const QString& invoiceId);

private:
  static QCoro::Task<> fetchLines(QPointer<InvoicesTable> self, ProviderContainer* container, QString invoiceId,
                                  bool refetch);
  static QCoro::Task<> runReturn(QPointer<InvoicesTable> self, ProviderContainer* container, InvoiceRecord invoice,
                                 InvoiceReturnLine line);
  void onReturnLine(const InvoiceRecord& invoice, const InvoiceReturnLine& line);
  void showMessage(const QString& text, bool isError);
  void rebuildSource();
  void placeLines();

  ProviderContainer& container_;
  Actions actions_;
  ManagementTable* table_;
  QList<InvoiceRecord> invoices_;
  std::shared_ptr<const ManagementTableSource> source_;
  bool printAllowed_ = false;
  bool smsAllowed_ = true;
  bool whatsappAllowed_ = true;
  QSet<QString> expanded_;
  QSet<QString> loadingLines_;
  QSet<qint64> returningLines_;
  QHash<QString, QPointer<PosInvoiceExpandLines>> lines_;
};

}  // namespace orvo
