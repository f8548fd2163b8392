#pragma once

// The transactions panel: the branch's issued invoices (newest first, paged, searchable and filterable)
// and its saved drafts, in two tabs, with the actions on each invoice, the lines of an invoice with
// returns, and a receipt preview beside the list. The classic selling screen opens it as a dialog, the
// phone layout embeds it as cards; the modern selling screen opens its twin in the component-kit look,
// which lays itself out as cards on a screen narrower than 600 logical pixels.
#include <QFrame>
#include <QHash>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

#include "features/pos/services/pos_next_turn.h"
#include "features/pos/transactions/pos_invoice_rows.h"
#include "features/pos/transactions/pos_transactions_controller.h"
#include "features/pos/transactions/pos_transactions_types.h"
#include "platform/ui/line_icons.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvo {

class BusySpinner;
class PosInvoiceCustomFieldsFilter;
class PosInvoiceReceiptPreviewPanel;
class PosIssuedTransactionsFiltersBar;
class ProviderContainer;

class PosTransactionsPanel : public QFrame {
  Q_OBJECT

public:
  // `onClose` runs from the header's close button and after a draft was opened into the cart. `modern`
  // draws the component-kit twin (its layout chosen by setCompact, not by `layout`).
  PosTransactionsPanel(ProviderContainer& container, PosTransactionsLayout layout, std::function<void()> onClose,
                       bool modern = false, QWidget* parent = nullptr);
  ~PosTransactionsPanel() override;

  PosTransactionsController& controller() const { return *controller_; }
  bool isModern() const { return modern_; }
  // The modern twin on a screen narrower than 600: cards, a stacked toolbar, the preview over the list.
  void setCompact(bool compact);
  bool isCompact() const { return compact_; }
  // The width the panel asks for: 860 (modern 900), 1180 while a preview is beside the list.
  int preferredWidth() const;

  // Draws the state again now (it is otherwise drawn on the event-loop turn after a change).
  void renderNow();

Q_SIGNALS:
  // The preview opened or closed beside the list: the dialog around the panel changes its width.
  void preferredWidthChanged();

protected:
  void showEvent(QShowEvent* event) override;

private:
  QWidget* buildHeader();
  QWidget* buildTabs();
  QWidget* buildToolbar();
  QWidget* buildBody();
  QWidget* tableHeader(PosTransactionsListTab tab);
  QLineEdit* searchField(const QString& name, LineIcon icon);
  void arrangeFields();
  void scheduleRender();
  void render();
  void renderBody(const PosTransactionsListView& list);
  InvoiceRowStyle rowStyle() const;

  ProviderContainer* container_;
  PosTransactionsLayout layout_;
  std::function<void()> onClose_;
  bool modern_;
  bool compact_ = false;
  bool started_ = false;
  PosNextTurn render_{this, [this] { render(); }};
  PosTransactionsController* controller_;

  QWidget* listColumn_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* issuedTab_ = nullptr;
  QPushButton* draftsTab_ = nullptr;
  QWidget* fieldsHost_ = nullptr;
  QLineEdit* issuedName_ = nullptr;
  QLineEdit* issuedPhone_ = nullptr;
  QLineEdit* issuedIrn_ = nullptr;
  QLineEdit* draftQuery_ = nullptr;
  QLineEdit* draftPhone_ = nullptr;
  QPushButton* refresh_ = nullptr;
  BusySpinner* refreshSpinner_ = nullptr;
  PosInvoiceCustomFieldsFilter* customFields_ = nullptr;
  PosIssuedTransactionsFiltersBar* filtersBar_ = nullptr;
  QCheckBox* tableDrafts_ = nullptr;

  QWidget* spinnerState_ = nullptr;
  QWidget* emptyState_ = nullptr;
  QWidget* errorState_ = nullptr;
  QLabel* errorText_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* listWidget_ = nullptr;
  QVBoxLayout* listLayout_ = nullptr;
  QWidget* tableHeader_ = nullptr;
  std::optional<PosTransactionsListTab> tableHeaderTab_;
  QHash<QString, PosInvoiceRow*> rows_;
  QWidget* loadMoreRow_ = nullptr;
  QPushButton* loadMore_ = nullptr;

  QWidget* previewDivider_ = nullptr;
  PosInvoiceReceiptPreviewPanel* preview_ = nullptr;
  bool previewShown_ = false;
};

// The classic dialog: the panel over a blurred backdrop (a tap outside closes it), light grey, at most
// 1180 by 640, 24 from the sides and 32 from the top and bottom. Completes when it closes.
QCoro::Task<> showPosTransactionsDialog(const QWidget* context, ProviderContainer& container);
// The modern twin, centred: 900 by 620 (1180 wide with a preview); on a screen narrower than 600 the
// screen width less 16 (280..560) by the height less 32 (280..760). Completes when it closes.
QCoro::Task<> showPosModernTransactionsDialog(const QWidget* context, ProviderContainer& container);

// The size of the dialog around the panel in an area of `area`.
QSize posTransactionsDialogSize(const QSize& area, bool modern, bool previewOpen);

}  // namespace orvo
