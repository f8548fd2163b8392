#include "features/pos/session_ui/pos_close_session_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "core/models/api_exception.h"
#include "core/utils/api_json.h"
#include "features/pos/dialogs/session_dialog_scaffold.h"
#include "features/pos/session_ui/session_amounts.h"
#include "features/pos/session_ui/session_ui_parts.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {

using session_ui::makeLabel;

PosCloseSessionDialog::PosCloseSessionDialog(const QWidget* context, PosCloseSessionStep close, bool modern,
                                             std::function<void(CloseSessionDialogOutcome)> finish, QWidget* parent)
    : QFrame(parent), modern_(modern), close_(std::move(close)), finish_(std::move(finish)) {
  setObjectName(QStringLiteral("closeSessionDialog"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("dialogCard", modern ? QStringLiteral("modern") : QStringLiteral("classic"));
  if (modern) wearLook(this, Look::Modern);
  const int maxWidth = modern ? 440 : 460;
  const int windowWidth = static_cast<int>(AppAdaptive::windowWidth(context));
  setMinimumWidth(std::max(260, windowWidth > 0 ? std::min(maxWidth, windowWidth - 48) : maxWidth));
  setMaximumSize(maxWidth, 620);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const auto onCancel = [this] { this->finish(CloseSessionDialogCancelled{}); };
  const QString title = orvo::tr(QStringLiteral("pos.session.close_title"));
  const session_ui::DialogHeader header =
      modern ? session_ui::makeModernHeader(LineIcon::lock, &ColorTokens::error, title, onCancel)
             : session_ui::makeClassicHeader(LineIcon::lock, title, onCancel);
  headerClose_ = header.close;
  column->addWidget(header.widget);

  auto* body = new QWidget;
  auto* content = new QVBoxLayout(body);
  content->setContentsMargins(20, 16, 20, 16);
  content->setSpacing(10);
  content->addWidget(makeLabel(body, orvo::tr(QStringLiteral("pos.session.counted_cash")), QStringLiteral("fieldLabel"), 13,
                               QFont::DemiBold));
  amount_ = new QLineEdit(QStringLiteral("0"), body);
  amount_->setObjectName(QStringLiteral("closeSessionAmount"));
  amount_->setPlaceholderText(QStringLiteral("0"));
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  if (modern) amount_->setProperty("field", QStringLiteral("modern"));
  filterCashAmountField(amount_);
  content->addWidget(amount_);

  errorBox_ = new QFrame(body);
  errorBox_->setObjectName(QStringLiteral("closeSessionErrorBox"));
  auto* errorRow = new QHBoxLayout(errorBox_);
  error_ = makeLabel(errorBox_, QString(), QStringLiteral("error"), 13, QFont::Normal, QStringLiteral("closeSessionError"));
  error_->setWordWrap(true);
  if (modern) {
    errorBox_->setProperty("alert", QStringLiteral("error"));
    errorRow->setContentsMargins(10, 8, 10, 8);
    errorRow->addWidget(new LookIcon(LineIcon::alertTriangle, &ColorTokens::error, 16, errorBox_), 0, Qt::AlignTop);
  } else {
    errorRow->setContentsMargins(0, 0, 0, 0);
  }
  errorRow->addWidget(error_, 1);
  errorBox_->hide();
  content->addWidget(errorBox_);
  content->addStretch();
  column->addWidget(new session_ui::FitScrollArea(body, this), 1);

  const auto onConfirm = [this] { submit(); };
  if (modern) {
    column->addWidget(session_ui::makeDivider(this));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(20, 12, 20, 16);
    bar->setSpacing(8);
    bar->addStretch();
    cancel_ = session_ui::makeButton(this, orvo::tr(QStringLiteral("common.cancel")), QString(), QStringLiteral("closeSessionCancel"));
    connect(cancel_, &QPushButton::clicked, this, onCancel);
    bar->addWidget(cancel_);
    confirm_ = new session_ui::BusyLabelButton(LineIcon::lock, orvo::tr(QStringLiteral("pos.session.close_action")),
                                               QStringLiteral("danger"), QStringLiteral("closeSessionConfirm"), this);
    connect(confirm_, &QPushButton::clicked, this, onConfirm);
    bar->addWidget(confirm_);
    column->addLayout(bar);
  } else {
    footer_ = SessionDialogScaffold::footer(PosDialogTone::danger, orvo::tr(QStringLiteral("pos.session.close_action")), false,
                                            onConfirm, onCancel);
    column->addWidget(footer_);
  }
}

QString PosCloseSessionDialog::errorText() const { return errorBox_->isHidden() ? QString() : error_->text(); }

void PosCloseSessionDialog::submit() {
  if (busy_ || finished_) return;
  const std::optional<double> amount = parseSessionCashAmount(amount_->text());
  if (!amount) {
    setError(orvo::tr(QStringLiteral("pos.session.counted_cash_invalid")));
    return;
  }
  setBusy(true);
  setError(QString());
  spawn(runClose(this, close_, *amount), "close session");
}

QCoro::Task<void> PosCloseSessionDialog::runClose(QPointer<PosCloseSessionDialog> self, PosCloseSessionStep close,
                                                  double amount) {
  bool failed = false;
  QString failure;
  std::optional<CashierSessionCloseBlockedException> blocked;
  try {
    auto closing = close(amount);
    co_await std::move(closing);
  } catch (const CashierSessionCloseBlockedException& error) {
    blocked = error;
  } catch (const ApiException& error) {
    failed = true;
    failure = error.message();
  } catch (const std::exception& error) {
    failed = true;
    failure = ApiJson::messageFor(error);
  } catch (...) {
    failed = true;
    failure = ApiJson::defaultFailureMessage();
  }
  if (!self) co_return;
  if (blocked) {
    self->finish(CloseSessionDialogBlocked{amount, *blocked});
    co_return;
  }
  if (!failed) {
    self->finish(CloseSessionDialogSuccess{});
    co_return;
  }
  self->setBusy(false);
  self->setError(failure);
}

void PosCloseSessionDialog::setBusy(bool busy) {
  busy_ = busy;
  if (headerClose_) headerClose_->setEnabled(!busy);
  if (modern_) {
    amount_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
    confirm_->setBusy(busy);
  } else {
    footer_->setBusy(busy);
  }
}

void PosCloseSessionDialog::setError(const QString& text) {
  error_->setText(text);
  errorBox_->setVisible(!text.isEmpty());
}

void PosCloseSessionDialog::finish(CloseSessionDialogOutcome outcome) {
  if (finished_) return;
  finished_ = true;
  finish_(std::move(outcome));
}

}  // namespace orvo
