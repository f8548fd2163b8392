#pragma once

// The session summary: who and where (the session info given at opening), three headline figures (cash
// sales, card sales, cash in), the drawer's cash totals and the cash movements with their editor. Every
// figure is the back end's (the card sales found in the record wherever it put them). The summary
// reloads the session, prints it on the receipt printers and closes.
//
// One dialog serves both looks; the modern one differs in its frame, its identity tiles, its figure
// cards and lines, and in telling the print's outcome through its own toast rather than the message strip
// at the bottom of the window.
#include <QFrame>
#include <QList>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "core/models/cash_movement.h"
#include "core/models/cashier_session.h"
#include "core/models/pos_session_info.h"

class QLabel;
class QStackedLayout;
class QPushButton;

namespace orvo {

class Consumer;
class PosSessionMovementsPanel;
class ProviderContainer;

namespace session_ui {
class BusyLabelButton;
}

// Gives the session again (none: take the one the summary was opened with).
using PosSessionRefresher = std::function<QCoro::Task<std::optional<CashierSession>>()>;
using PosMovementsLoader = std::function<QCoro::Task<QList<CashMovement>>()>;

class PosSessionSummaryDialog : public QFrame {
  Q_OBJECT

public:
  struct Inputs {
    PosSessionInfo info;
    CashierSession session;
    PosMovementsLoader loadMovements;
    PosSessionRefresher refreshSession;
    bool allowMovementEdits = true;  // classic only: false from the back office
    bool modern = false;
  };

  PosSessionSummaryDialog(ProviderContainer& container, const QWidget* context, Inputs inputs,
                          std::function<void()> close, QWidget* parent = nullptr);
  ~PosSessionSummaryDialog() override;

  // The load: with the indicator the body yields to a progress indicator (and the movements editor
  // starts afresh); a silent one keeps it and never clears the error.
  void load(bool showLoading = true);
  void printSummary();

  bool isLoading() const { return loading_; }
  bool isPrinting() const { return printing_; }
  QString errorText() const { return error_.value_or(QString()); }
  // The loaded session, else the one given at opening.
  const CashierSession& active() const { return loaded_ ? *loaded_ : inputs_.session; }
  const QList<CashMovement>& movements() const { return movements_; }
  PosSessionMovementsPanel* movementsPanel() const { return panel_; }
  // Never taller than the dialog's limit, however long the body (it scrolls).
  int heightForWidth(int width) const override { return std::min(QFrame::heightForWidth(width), maximumHeight()); }

  // The shown value of a figure by its label key ("pos.session.summary_cash_sales", ...).
  QString figure(const QString& labelKey) const;

private:
  static QCoro::Task<void> runLoad(QPointer<PosSessionSummaryDialog> self, PosSessionRefresher refresh,
                                   PosMovementsLoader loadMovements, CashierSession fallback, bool showLoading);
  static QCoro::Task<void> runPrint(QPointer<PosSessionSummaryDialog> self, ProviderContainer* container,
                                    CashierSession active, QList<CashMovement> shown);
  static QCoro::Task<void> reloadSilently(QPointer<PosSessionSummaryDialog> self);
  void buildContent();
  void dropContent();
  void showFigures();
  void showError();
  void refreshFooter();
  void tell(const QString& message, bool error);
  void tellPrintOutcome(const QString& message, bool error);
  double money(const char* key) const;

  ProviderContainer& container_;
  Inputs inputs_;
  std::function<void()> close_;
  std::optional<CashierSession> loaded_;
  QList<CashMovement> movements_;
  bool loading_ = true;
  bool printing_ = false;
  std::optional<QString> error_;
  bool receiptPrinting_ = true;

  QStackedLayout* pages_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* errorBox_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QList<std::pair<QString, QLabel*>> figures_;
  PosSessionMovementsPanel* panel_ = nullptr;
  QPushButton* refresh_ = nullptr;
  session_ui::BusyLabelButton* print_ = nullptr;
  QPushButton* done_ = nullptr;
  Consumer* consumer_ = nullptr;
};

}  // namespace orvo
