#pragma once

// The state of one open transactions panel (classic or modern) and everything it does, apart from
// drawing: the five search texts, the custom-field values of each tab, the tab, the table-drafts switch,
// the one debounce timer of the searches, the busy action keys, the receipt preview, the expanded invoices
// with their lines being fetched, and the lines whose return runs. The lists themselves live in the issued
// and draft invoice notifiers and outlive the panel; this state starts afresh with every panel.
//
// Nothing here waits for the panel: each step after a wait checks that the panel is still there.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/models/invoice_custom_field_filter.h"
#include "core/models/invoice_record.h"
#include "core/models/pos_draft_invoice_filters.h"
#include "core/models/pos_issued_invoice_filters.h"
#include "core/services/invoice_lines.h"
#include "features/pos/services/pos_view_context.h"
#include "features/pos/transactions/pos_transactions_types.h"

class QTimer;

namespace orvo {

class Consumer;
class ProviderContainer;

// The actions a listed invoice can offer, in the order of a desktop row.
enum class InvoiceRowAction { whatsapp, sms, openDraft, preview, print, deleteDraft, cancel, pay };

struct InvoiceRowActionContext {
  PosTransactionsListTab tab = PosTransactionsListTab::issued;
  bool canPrint = false;
  bool smsAllowed = false;
  bool whatsappAllowed = false;
};

// The actions the invoice offers. Desktop rows (and the modern cards) list them WhatsApp first and pay
// last; the classic phone card as preview, print, open draft, SMS, WhatsApp, delete or cancel, pay.
QList<InvoiceRowAction> invoiceRowActions(const Json& rawInvoice, const InvoiceRowActionContext& context,
                                          bool phoneCardOrder = false);
// ":whatsapp", ":sms", ":open", ":preview", ":print", ":delete", ":cancel", ":pay".
QString invoiceActionKeySuffix(InvoiceRowAction action);
// The action's label key ("pos.whatsapp.send", "pos.transactions.pay", ...).
QString invoiceActionLabelKey(InvoiceRowAction action);

// What the list body shows for the active tab.
struct PosTransactionsListView {
  QList<InvoiceRecord> rows;      // drafts as listed; issued invoices that pass the type and status
  std::optional<QString> error;   // "load_failed" already translated
  bool hasMore = false;
  bool initialLoading = false;
  bool isLoadingMore = false;
  bool isRefreshing = false;
  bool unfilteredEmpty = true;

  // The three states of the body.
  bool showsSpinner() const { return (initialLoading || isRefreshing) && unfilteredEmpty && !error; }
  bool showsError() const { return !showsSpinner() && error && unfilteredEmpty; }
};

class PosTransactionsController : public QObject {
  Q_OBJECT

public:
  static constexpr int kSearchDebounceMs = 400;

  // `view` is the panel's widget: actions report over it and stop once it is gone. `modern` is handed to
  // the send and return dialogs and the return's passcode prompt.
  PosTransactionsController(ProviderContainer& container, QWidget* view, PosTransactionsLayout layout, bool modern,
                            QObject* parent = nullptr);
  ~PosTransactionsController() override;

  ProviderContainer& container() const { return *container_; }
  PosTransactionsLayout layout() const { return layout_; }
  bool modern() const { return modern_; }

  // The first load of the issued list; the panel calls it after its first frame.
  void start();

  PosTransactionsListTab tab() const { return tab_; }
  void selectTab(PosTransactionsListTab tab);

  // The search fields; each change schedules its tab's reload.
  const QString& issuedCustomerName() const { return issuedName_; }
  const QString& issuedCustomerPhone() const { return issuedPhone_; }
  const QString& issuedIrn() const { return issuedIrn_; }
  const QString& draftQuery() const { return draftQuery_; }
  const QString& draftCustomerPhone() const { return draftPhone_; }
  void setIssuedCustomerName(const QString& text);
  void setIssuedCustomerPhone(const QString& text);
  void setIssuedIrn(const QString& text);
  void setDraftQuery(const QString& text);
  void setDraftCustomerPhone(const QString& text);

  // The custom-field values of the active tab; a new map is stored and the active tab reloads after the
  // pause.
  const CustomFieldValueList& activeCustomFieldValues() const;
  void setActiveCustomFieldValues(const CustomFieldValueList& values);

  bool includeTableDrafts() const { return includeTableDrafts_; }
  // Loads the first page of drafts at once.
  void setIncludeTableDrafts(bool on);

  // The filters bar's change: applied at once with the issued search texts as typed.
  void applyIssuedFilters(const PosIssuedInvoiceFilters& changed);
  PosIssuedInvoiceFilters issuedFilters() const;

  void scheduleIssuedReload();
  void scheduleDraftReload();
  bool reloadPending() const;
  PosIssuedInvoiceFilters issuedSearchFilters(const PosIssuedInvoiceFilters& filters) const;
  PosDraftInvoiceFilters draftFilters() const;
  // Refreshes the active tab's list from the back end.
  void reloadActive();
  // The active tab's next page.
  void loadMore();

  static QList<InvoiceRecord> filtered(const QList<InvoiceRecord>& invoices, const PosIssuedInvoiceFilters& filters);
  PosTransactionsListView activeList() const;

  // Settings that decide the actions.
  bool canPrintInvoice() const;
  bool smsAllowed() const;
  bool whatsappAllowed() const;
  InvoiceRowActionContext actionContext() const;

  // Busy action keys (invoice id + ":" + action).
  bool isBusy(const QString& key) const { return busyKeys_.contains(key); }
  // Runs the action under its key: nothing while the key is busy; the key is freed afterwards, also when
  // the action fails (the failure then goes on).
  QCoro::Task<> run(QString key, std::function<QCoro::Task<>()> action);
  // Starts the action of a row (a press).
  void trigger(InvoiceRowAction action, const InvoiceRecord& invoice);

  // Expansion of an invoice's lines.
  bool isExpanded(const QString& invoiceId) const { return expanded_.contains(invoiceId); }
  bool linesLoading(const QString& invoiceId) const { return linesLoading_.contains(invoiceId); }
  void toggleExpand(const InvoiceRecord& invoice);
  const QSet<qint64>& returningLines() const { return returningLines_; }
  void onReturnLine(const InvoiceRecord& invoice, const InvoiceReturnLine& line);

  // The receipt preview.
  const InvoicePreviewState& preview() const { return preview_; }
  bool isPreviewed(const QString& invoiceId) const { return preview_.invoiceId == invoiceId; }
  void closePreview();
  void reloadPreview();
  // The phone layout shows a preview in a sheet: the panel gives the sheet, which completes when closed.
  void setPreviewSheet(std::function<QCoro::Task<>(QString invoiceId, QString title)> sheet) {
    previewSheet_ = std::move(sheet);
  }

  // The outcome of an action as a toast over the panel: errors red, anything else dark. Nothing once the
  // panel is gone.
  void showMessage(const QString& message, bool isError);

Q_SIGNALS:
  // The panel's own state or one of the lists it reads changed.
  void changed();
  // A draft was opened into the cart: the panel's route should close.
  void closeRequested();

private:
  static QCoro::Task<> runGuarded(QPointer<PosTransactionsController> self, QString key,
                                  std::function<QCoro::Task<>()> action);
  static QCoro::Task<> fetchLines(QPointer<PosTransactionsController> self, ProviderContainer* container,
                                  PosTransactionsListTab tab, QString invoiceId);
  static QCoro::Task<> returnLine(QPointer<PosTransactionsController> self, ProviderContainer* container,
                                  std::shared_ptr<PosViewContext> view, InvoiceRecord invoice, InvoiceReturnLine line,
                                  bool modern);
  static QCoro::Task<> loadPreview(QPointer<PosTransactionsController> self, ProviderContainer* container,
                                   QString invoiceId);
  static QCoro::Task<> openDraft(QPointer<PosTransactionsController> self, ProviderContainer* container,
                                 std::shared_ptr<PosViewContext> view, InvoiceRecord invoice);
  static QCoro::Task<> previewAction(QPointer<PosTransactionsController> self, InvoiceRecord invoice);
  std::shared_ptr<PosViewContext> viewContext() const;
  std::function<void(const QString&, bool)> messageCallback() const;
  // Stores a search text of `tab`; a changed one reloads that tab after the pause.
  void setSearchText(QString& field, const QString& text, PosTransactionsListTab tab);
  void scheduleReload(PosTransactionsListTab tab);
  void fireReload();
  void loadDrafts();

  ProviderContainer* container_;
  QPointer<QWidget> view_;
  PosTransactionsLayout layout_;
  bool modern_;
  Consumer* consumer_;

  QString issuedName_;
  QString issuedPhone_;
  QString issuedIrn_;
  QString draftQuery_;
  QString draftPhone_;
  CustomFieldValueList issuedCustomFields_;
  CustomFieldValueList draftCustomFields_;
  PosTransactionsListTab tab_ = PosTransactionsListTab::issued;
  bool includeTableDrafts_ = false;
  QTimer* debounce_;
  PosTransactionsListTab pendingReload_ = PosTransactionsListTab::issued;
  QSet<QString> busyKeys_;
  InvoicePreviewState preview_;
  QSet<QString> expanded_;
  QSet<QString> linesLoading_;
  QSet<qint64> returningLines_;
  std::function<QCoro::Task<>(QString, QString)> previewSheet_;
};

}  // namespace orvo
