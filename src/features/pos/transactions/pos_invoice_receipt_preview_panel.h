#pragma once

// The pane that shows how an invoice's receipt prints, beside the transactions list (or over it on a
// narrow modern dialog, or in the phone sheet). It loads nothing: its owner hands it the preview state
// and the close and retry actions. The receipt is drawn at the paper width of the saved printers.
#include <QFrame>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

#include "features/pos/transactions/pos_transactions_types.h"

class QLabel;
class QStackedLayout;

namespace orvo {

class ProviderContainer;

// The receipt of a preview at the saved paper width: the template's sections or blocks, or its HTML when
// that is preferred or is all there is, or "nothing to preview".
QWidget* buildPosTemplatePreviewContent(const PosTemplatePreview& preview, ProviderContainer& container,
                                        QWidget* parent = nullptr);

class PosInvoiceReceiptPreviewPanel : public QFrame {
  Q_OBJECT

public:
  PosInvoiceReceiptPreviewPanel(ProviderContainer& container, bool modern, std::function<void()> onClose,
                                std::function<void()> onRetry, QWidget* parent = nullptr);

  // The state to show; the body is drawn again only when what it shows changed.
  void setState(const InvoicePreviewState& state);
  const InvoicePreviewState& state() const { return state_; }

  // Which of the four bodies is shown.
  enum class Body { none, spinner, error, content, empty };
  Body body() const { return body_; }

private:
  void rebuildBody();

  ProviderContainer* container_;
  bool modern_;
  std::function<void()> onRetry_;
  InvoicePreviewState state_;
  bool stateSet_ = false;
  Body body_ = Body::none;
  QLabel* title_;
  QWidget* bodyHost_;
  QWidget* bodyWidget_ = nullptr;
};

// The phone layout's preview: a sheet that loads the invoice's preview after it is shown, with a retry,
// and closes on its close button. Completes when the sheet is closed.
QCoro::Task<> showPosMobileReceiptPreviewSheet(const QWidget* context, ProviderContainer& container, QString invoiceId,
                                               QString title);

}  // namespace orvo
