#pragma once

// One listed invoice of the transactions views: a table row (desktop) or a card (phone, and the narrow
// modern dialog), with the actions that fit the invoice, a spinner on an action while it runs, and the
// invoice's lines unfolded under it. A row draws itself again only when what it shows changed.
#include <QFrame>
#include <QList>
#include <QSet>

#include "core/models/invoice_record.h"
#include "features/pos/transactions/pos_transactions_controller.h"

class QPushButton;

namespace orvo {

enum class InvoiceRowStyle { classicRow, classicCard, modernRow, modernCard };

// What one row shows.
struct InvoiceRowModel {
  InvoiceRecord invoice;
  PosTransactionsListTab tab = PosTransactionsListTab::issued;
  QList<InvoiceRowAction> actions;
  QList<InvoiceRowAction> busy;
  bool previewed = false;
  bool expanded = false;
  bool linesLoading = false;
  QSet<qint64> returningLines;

  bool operator==(const InvoiceRowModel&) const = default;
};

// The row model of an invoice in the controller's current state.
InvoiceRowModel invoiceRowModel(const PosTransactionsController& controller, const InvoiceRecord& invoice,
                                InvoiceRowStyle style);

// The texts a row shows.
QString invoiceRowIrn(const InvoiceRecord& invoice);          // the IRN or "—"
QString invoiceRowRef(const InvoiceRecord& invoice);          // the reference or "—"
QString invoiceRowDraftRef(const InvoiceRecord& invoice);     // the id, else the reference, else "—"
QString invoiceRowPhone(const InvoiceRecord& invoice);        // the customer phone or "—"

// The widths of the desktop table.
inline constexpr int kInvoiceChevronWidth = 28;
inline constexpr int kClassicActionsWidth = 248;
inline constexpr int kModernActionsWidth = 268;

class PosInvoiceRow : public QFrame {
  Q_OBJECT

public:
  PosInvoiceRow(PosTransactionsController* controller, InvoiceRowStyle style, QWidget* parent = nullptr);

  void setModel(const InvoiceRowModel& model);
  const InvoiceRowModel& model() const { return model_; }
  // The control of an action, when the row offers it.
  QPushButton* actionButton(InvoiceRowAction action) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void rebuild();
  void buildRow(bool modern);
  void buildClassicCard();
  void buildModernCard();
  QPushButton* actionControl(InvoiceRowAction action, bool withLabel);
  QWidget* linesView();

  PosTransactionsController* controller_;
  InvoiceRowStyle style_;
  InvoiceRowModel model_;
  bool built_ = false;
  QWidget* content_ = nullptr;
  QList<QPair<InvoiceRowAction, QPushButton*>> buttons_;
};

}  // namespace orvo
