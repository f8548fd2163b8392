#pragma once

// The lines of an invoice unfolded under its row: one card per line with what was sold, what is already
// returned and what may still be returned, and a return button per line; three pulsing placeholders while
// the lines are fetched. And the pill that marks an invoice or a line as partly or fully returned.
#include <QFrame>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>

#include "core/services/invoice_lines.h"
#include "core/utils/json.h"

class QVariantAnimation;

namespace orvo {

// The lines an invoice shows under its row, each priced per unit including VAT whichever way the invoice
// reached the list: a line that carries only its price excluding VAT ("price", else "unit_price", as an
// invoice just created or a listed one does) gets its VAT rate added ("vat_rate" and the other rate keys,
// else its "vat"); a line that carries a price including VAT above 0 keeps it.
QList<InvoiceReturnLine> invoiceLinesShown(const Json& rawInvoice);

class PosInvoiceReturnBadge : public QWidget {
  Q_OBJECT

public:
  // Nothing for `none`; "Returned" on a red pill for `full`, "Partly returned" on an amber one for `partial`.
  PosInvoiceReturnBadge(InvoiceReturnState state, bool compact, QWidget* parent = nullptr);
  InvoiceReturnState state() const { return state_; }

private:
  InvoiceReturnState state_;
};

// The three placeholder cards shown while an invoice's lines load; their opacity pulses 900 ms each way.
class PosInvoiceLinesSkeleton : public QWidget {
  Q_OBJECT

public:
  explicit PosInvoiceLinesSkeleton(QWidget* parent = nullptr);
  // The opacity of card `index` (0, 1, 2) at `pulse` (0..1): 0.35 + 0.35 × pulse − min(0.06 × index, 0.2),
  // kept within 0.2 and 0.7.
  static qreal cardOpacity(int index, qreal pulse);
  qreal pulse() const { return pulse_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QVariantAnimation* animation_;
  qreal pulse_ = 0;
};

class PosInvoiceExpandLines : public QWidget {
  Q_OBJECT

public:
  using ReturnAction = std::function<void(const InvoiceReturnLine&)>;

  PosInvoiceExpandLines(QList<InvoiceReturnLine> lines, bool loading, QSet<qint64> busyLineIds, ReturnAction onReturn,
                        bool returnsAllowed, bool modern, QWidget* parent = nullptr);

  // Derived per line.
  static bool isReturned(const InvoiceReturnLine& line) { return line.returnedQuantity > 0; }
  static bool isFullyReturned(const InvoiceReturnLine& line) {
    return line.quantity > 0 && line.returnableQuantity <= 0 && isReturned(line);
  }
  static bool isPartlyReturned(const InvoiceReturnLine& line) { return isReturned(line) && !isFullyReturned(line); }
  static bool canReturn(const InvoiceReturnLine& line, bool returnsAllowed, bool busy) {
    return returnsAllowed && line.lineId > 0 && line.returnableQuantity > 0 && !busy;
  }

private:
  QWidget* lineCard(const InvoiceReturnLine& line, bool busy);

  ReturnAction onReturn_;
  bool returnsAllowed_;
  bool modern_;
};

}  // namespace orvo
