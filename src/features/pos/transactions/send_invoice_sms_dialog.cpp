/*
 * Builds the send dialog for either channel, checks the number, runs the request and reports the
 * outcome to whoever opened it. Edits in the widgets go straight into the share form, and send
 * reads the number, country and PDF choice back from there. The request runs in a static coroutine
 * that holds copies and a guarded pointer, so the dialog may disappear while it runs. On success
 * the close callback ends the dialog with true; on failure the controls come back with the error
 * text. The functions at the end open the dialog in a blurred shell and decide whether to offer it
 * after a sale.
 */
#include "features/pos/transactions/send_invoice_sms_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include "core/layout/app_ui_zoom.h"
#include "core/models/api_exception.h"
#include "core/models/branch_pos_settings.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/session_api_providers.h"
#include "core/services/invoices_api.h"
#include "core/utils/api_json.h"
#include "core/utils/phone_numbers.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look_icon.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/modern_field_style.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

// The phone field's input rule: each character must be one the country admits; the text may not grow
// beyond the country's limit, but a number typed before a change of country can still be shortened.
class PhoneFieldValidator : public QValidator {
public:
  // The validator keeps a pointer to the dialog's form rather than a copy, so a country chosen
  // later changes the rule without a new validator.
  PhoneFieldValidator(const SendInvoiceShareForm& form, QLineEdit* field) : QValidator(field), form_(&form), field_(field) {}

  State validate(QString& input, int&) const override {
    const bool prefixed = form_->usesDialPrefix();
    for (QChar c : input) {
      // Only the ASCII digits pass. Arabic-Indic digits are refused with and without a prefix,
      // because they are neither 0-9 nor one of the separators below.
      const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
      if (digit) continue;
      if (prefixed) return Invalid;
      if (c != QLatin1Char('+') && c != QLatin1Char('-') && !c.isSpace()) return Invalid;
    }
    const std::optional<int> max = form_->maxPhoneLength();
    if (max && input.size() > *max && input.size() >= field_->text().size()) return Invalid;
    return Acceptable;
  }

private:
  const SendInvoiceShareForm* form_;
  QLineEdit* field_;
};

}  // namespace

// The phone comes before the country here, but the form takes the country first. Both are optional
// strings, so the compiler would not notice them swapped. form_ is complete before the body runs,
// and the widgets below take their first values from it.
SendInvoiceSmsDialog::SendInvoiceSmsDialog(ProviderContainer& container, InvoiceShareChannel channel,
                                           QString invoiceId, std::optional<QString> initialPhone,
                                           std::optional<QString> initialCountry, bool useModern,
                                           std::function<void(std::any)> close, QWidget* parent)
    : QFrame(parent), container_(&container), form_(channel, initialCountry, initialPhone),
      invoiceId_(std::move(invoiceId)), modern_(useModern), close_(std::move(close)) {
  const bool whatsapp = channel == InvoiceShareChannel::whatsapp;
  setObjectName(QStringLiteral("sendInvoiceDialog"));
  setProperty("dialogCard", useModern ? QStringLiteral("modern") : QStringLiteral("classic"));
  wearLook(this, dialogLook(useModern));
  if (useModern) {
    setMinimumWidth(340);
    setMaximumWidth(400);
    addSoftShadow(this, 24, 8, tokensOf(this).colors.shadow);
  } else {
    setFixedWidth(360 + 48);
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(24, 20, useModern ? 16 : 24, useModern ? 14 : 8);
  header->setSpacing(10);
  if (useModern) {
    header->addWidget(new LookIcon(whatsapp ? LineIcon::whatsapp : LineIcon::message,
                                   whatsapp ? &ColorTokens::whatsapp : &ColorTokens::primary, 20, this));
  }
  QLabel* title = dialogLabel(orvo::tr(form_.titleKey()), useModern ? 17 : 19, QFont::DemiBold, "title", this);
  title->setObjectName(QStringLiteral("dialogTitle"));
  header->addWidget(title, 1);
  if (useModern) {
    auto* closeIcon = new IconPushButton(LineIcon::close, &ColorTokens::muted, 16, QString(), this);
    closeIcon->setObjectName(QStringLiteral("dialogClose"));
    closeIcon->setProperty("variant", QStringLiteral("ghost"));
    closeIcon->setFixedSize(30, 30);
    connect(closeIcon, &QPushButton::clicked, this, [this] { close_(false); });
    closeIcon_ = closeIcon;
    header->addWidget(closeIcon);
  }
  column->addLayout(header);
  if (useModern) column->addWidget(dialogRule(Qt::Horizontal, this));

  auto* body = new QVBoxLayout;
  body->setContentsMargins(24, useModern ? 16 : 4, 24, 8);
  body->setSpacing(8);
  QLabel* hint = dialogLabel(orvo::tr(form_.hintKey()), 13, QFont::Normal, "muted", this);
  hint->setObjectName(QStringLiteral("sendHint"));
  hint->setWordWrap(true);
  body->addWidget(hint);

  body->addWidget(dialogLabel(orvo::tr(QStringLiteral("pos.sms.country")), 13, QFont::DemiBold, "fieldLabel", this));
  countryBox_ = new QComboBox(this);
  countryBox_->setObjectName(QStringLiteral("sendCountry"));
  countryBox_->setMinimumHeight(useModern ? 40 : 36);
  if (useModern) applyModernFieldStyle(countryBox_);
  for (const CountryDialCode& entry : form_.countries()) countryBox_->addItem(entry.label(), entry.iso);
  // The box selects the resolved country, not the raw one, since the raw code may be missing from
  // this channel's list and findData would then answer -1.
  const int chosen = countryBox_->findData(form_.resolvedCountry());
  countryBox_->setCurrentIndex(chosen >= 0 ? chosen : 0);
  // activated fires only for a choice made by the user, so setting the index above does not run
  // chooseCountry.
  connect(countryBox_, &QComboBox::activated, this,
          [this](int index) { chooseCountry(countryBox_->itemData(index).toString()); });
  body->addWidget(countryBox_);

  body->addWidget(dialogLabel(orvo::tr(QStringLiteral("pos.sms.phone")), 13, QFont::DemiBold, "fieldLabel", this));
  auto* phoneRow = new QHBoxLayout;
  phoneRow->setSpacing(6);
  prefix_ = dialogLabel(QString(), 14, QFont::DemiBold, "strong", this);
  prefix_->setObjectName(QStringLiteral("sendPrefix"));
  prefix_->setProperty("dialogBand", QStringLiteral("box"));
  prefix_->setAlignment(Qt::AlignCenter);
  prefix_->setMinimumHeight(useModern ? 40 : 36);
  prefix_->setMinimumWidth(64);
  // The prefix and the number read left to right even in a right-to-left interface, so the "+"
  // stays in front of the dial code.
  prefix_->setLayoutDirection(Qt::LeftToRight);
  phoneRow->addWidget(prefix_);
  phone_ = new QLineEdit(form_.phoneText(), this);
  phone_->setObjectName(QStringLiteral("sendPhone"));
  phone_->setMinimumHeight(useModern ? 40 : 36);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phone_->setLayoutDirection(Qt::LeftToRight);
  phone_->setValidator(new PhoneFieldValidator(form_, phone_));
  if (useModern) applyModernFieldStyle(phone_);
  // The form follows every change of the text, so send never has to read the field. The modern
  // look clears an old error as soon as the number is edited; the classic look keeps it until the
  // next attempt.
  connect(phone_, &QLineEdit::textChanged, this, [this](const QString& text) {
    form_.setPhoneText(text);
    if (modern_) showError(std::nullopt);
  });
  // With a validator set, Qt emits returnPressed only while the text is acceptable. Enter and the
  // button otherwise take the same path through send.
  connect(phone_, &QLineEdit::returnPressed, this, &SendInvoiceSmsDialog::send);
  phoneRow->addWidget(phone_, 1);
  body->addLayout(phoneRow);

  error_ = dialogLabel(QString(), 12, QFont::Normal, "error", this);
  error_->setObjectName(QStringLiteral("sendError"));
  error_->setWordWrap(true);
  error_->hide();
  body->addWidget(error_);

  if (whatsapp) {
    // Only WhatsApp has this checkbox. For SMS attachPdf_ stays null, which is why setSending
    // tests it before use.
    attachPdf_ = new QCheckBox(orvo::tr(QStringLiteral("pos.whatsapp.attach_pdf")), this);
    attachPdf_->setObjectName(QStringLiteral("sendAttachPdf"));
    attachPdf_->setChecked(form_.attachPdf());
    connect(attachPdf_, &QCheckBox::toggled, this, [this](bool on) { form_.setAttachPdf(on); });
    body->addWidget(attachPdf_);
  }
  column->addLayout(body);
  if (useModern) column->addWidget(dialogRule(Qt::Horizontal, this));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(24, 12, 24, 18);
  buttons->setSpacing(8);
  buttons->addStretch(1);
  cancel_ = new QPushButton(orvo::tr(QStringLiteral("common.cancel")), this);
  cancel_->setObjectName(QStringLiteral("dialogCancel"));
  if (!useModern) cancel_->setProperty("variant", QStringLiteral("link"));
  connect(cancel_, &QPushButton::clicked, this, [this] { close_(false); });
  buttons->addWidget(cancel_);
  send_ = new QPushButton(orvo::tr(QStringLiteral("pos.sms.send")), this);
  send_->setObjectName(QStringLiteral("dialogPrimary"));
  send_->setProperty("variant", QStringLiteral("primary"));
  // The width is pinned while the button still shows its text. setSending empties the text, and
  // without this minimum the button could shrink around the spinner.
  send_->setMinimumWidth(send_->sizeHint().width());
  connect(send_, &QPushButton::clicked, this, &SendInvoiceSmsDialog::send);
  buttons->addWidget(send_);
  column->addLayout(buttons);
  spinner_ = BusySpinner::centredIn(send_, 16, tokensOf(this).colors.onPrimary);
  spinner_->hide();

  // The prefix and the input hints depend on the resolved country, so this runs once both widgets
  // exist and again after each choice of country.
  syncPhoneField();
}

// isHidden looks at the label's own flag and not at its parents, so the answer is right even
// before the dialog is on screen.
QString SendInvoiceSmsDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

// The typed number is left as it is; only the rules around it change with the country.
void SendInvoiceSmsDialog::chooseCountry(const QString& iso) {
  form_.setCountry(iso);
  syncPhoneField();
  if (modern_) showError(std::nullopt);
}

void SendInvoiceSmsDialog::syncPhoneField() {
  prefix_->setVisible(form_.usesDialPrefix());
  prefix_->setText(form_.dialPrefix());
  phone_->setInputMethodHints(form_.usesDialPrefix() ? Qt::ImhDigitsOnly : Qt::ImhDialableCharactersOnly);
}

void SendInvoiceSmsDialog::showError(const std::optional<QString>& text) {
  error_->setText(text.value_or(QString()));
  // An empty text hides the label as well, so no blank row is left in the body.
  error_->setVisible(text.has_value() && !text->isEmpty());
}

// Switches the dialog between editing and waiting. While sending, both ways to cancel are disabled
// too, so the user cannot dismiss it from these controls until the request has ended. The close
// icon exists only in the modern look and may be null.
void SendInvoiceSmsDialog::setSending(bool sending) {
  sending_ = sending;
  for (QWidget* control : {static_cast<QWidget*>(countryBox_), static_cast<QWidget*>(phone_),
                           static_cast<QWidget*>(cancel_)}) {
    control->setEnabled(!sending);
  }
  if (attachPdf_) attachPdf_->setEnabled(!sending);
  if (closeIcon_) closeIcon_->setEnabled(!sending);
  send_->setText(sending ? QString() : orvo::tr(QStringLiteral("pos.sms.send")));
  send_->setProperty("busy", sending ? QStringLiteral("true") : QStringLiteral("false"));
  // The style depends on the "busy" property, and Qt does not restyle a widget by itself when a
  // dynamic property changes.
  repolish(send_);
  spinner_->setVisible(sending);
}

void SendInvoiceSmsDialog::send() {
  // The Enter key and the button both lead here, so this guard keeps a second press from starting
  // a second request.
  if (sending_) return;
  const QString phone = form_.normalizedPhone();
  if (!hasPhoneDigits(phone)) {
    showError(orvo::tr(QStringLiteral("pos.sms.phone_required")));
    return;
  }
  // The flag is set before the request starts, so the guard above already holds while it is being
  // started.
  setSending(true);
  showError(std::nullopt);
  // Everything the request needs is read from the form now, including the translated failure text,
  // because the dialog may be gone when the answer arrives.
  spawn(container_, [&] { return sendRequest(QPointer<SendInvoiceSmsDialog>(this), container_, form_.channel(), form_.attachPdf(),
                    form_.resolvedCountry(), invoiceId_, phone, orvo::tr(form_.failureKey())); },
        "invoices.send");
}

// Static, with its strings taken by value, so that nothing after a suspension depends on the
// dialog being alive. The container is used only before the first await, and self is tested after
// it.
QCoro::Task<> SendInvoiceSmsDialog::sendRequest(QPointer<SendInvoiceSmsDialog> self, ProviderContainer* container,
                                                InvoiceShareChannel channel, bool attachPdf, QString country,
                                                QString invoiceId, QString phone, QString fallback) {
  std::optional<QString> failure;
  try {
    const std::shared_ptr<InvoicesApi> invoices = container->read(invoicesApiProvider);
    if (channel == InvoiceShareChannel::whatsapp) {
      auto sending = invoices->sendInvoiceWhatsapp(attachPdf, country, invoiceId, phone);
      co_await std::move(sending);
    } else {
      auto sending = invoices->sendInvoiceSms(country, invoiceId, phone);
      co_await std::move(sending);
    }
  } catch (const ApiException& e) {
    // The message of an ApiException is shown as it is; any other standard exception is turned
    // into text with the translated fallback at hand.
    failure = e.message();
  } catch (const std::exception& e) {
    failure = ApiJson::messageFor(e, fallback);
  }
  // A dialog closed meanwhile drops the outcome.
  if (!self) co_return;
  if (!failure) {
    // The dialog may be destroyed by this call, so nothing touches self afterwards. The controls
    // stay disabled on this path, since the dialog is finished.
    self->close_(true);
    co_return;
  }
  self->setSending(false);
  self->showError(failure);
}

namespace {

QCoro::Task<bool> showShareDialog(const QWidget* context, ProviderContainer& container, InvoiceShareChannel channel,
                                  std::optional<QString> country, std::optional<QString> phone, QString invoiceId,
                                  bool useModern) {
  // The strings are captured by value because the builder outlives this statement, moved into the
  // dialog call. The container is captured by reference and must outlive the dialog.
  PosDialogBuilder builder = [&container, channel, country, phone, invoiceId, useModern](PosBlurredDialogShell& dialog) -> QWidget* {
    QPointer<PosBlurredDialogShell> shell(&dialog);
    // The close callback holds the shell through a guarded pointer, so a late call after the shell
    // has gone does nothing. The values passed to it are bools, matching the type asked for below.
    return new SendInvoiceSmsDialog(container, channel, invoiceId, phone, country, useModern, [shell](std::any value) {
      if (shell) shell->finish(std::move(value));
    });
  };
  auto shown = showPosBlurredDialog<bool>(context, std::move(builder),
                                          PosDialogOptions{.barrierDismissible = false, .centerChild = true});
  const std::optional<bool> answer = co_await std::move(shown);
  // A dialog that ends without an answer counts as not sent.
  co_return answer.value_or(false);
}

}  // namespace

QCoro::Task<bool> showSendInvoiceSmsDialog(const QWidget* context, ProviderContainer& container,
                                           std::optional<QString> country, std::optional<QString> phone,
                                           QString invoiceId, bool useModern) {
  return showShareDialog(context, container, InvoiceShareChannel::sms, std::move(country), std::move(phone),
                         std::move(invoiceId), useModern);
}

QCoro::Task<bool> showSendInvoiceWhatsappDialog(const QWidget* context, ProviderContainer& container,
                                                std::optional<QString> country, std::optional<QString> phone,
                                                QString invoiceId, bool useModern) {
  return showShareDialog(context, container, InvoiceShareChannel::whatsapp, std::move(country), std::move(phone),
                         std::move(invoiceId), useModern);
}

QCoro::Task<> maybeShowPostCheckoutInvoiceSms(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                              PosCheckoutResult result, bool useModern) {
  // The checks run from cheap to specific and each one ends the offer silently: a failed sale, the
  // two app settings, the branch switch, a blank invoice id, and last a view that is no longer on
  // screen.
  if (!result.success) co_return;
  const AppSettings settings = container.read(appSettingsProvider);
  if (!settings.promptInvoiceSmsAfterSale || !settings.showInvoiceSmsButton) co_return;
  const AsyncValue<BranchPosSettings> branch = container.read(branchPosSettingsProvider);
  // The branch can only veto once its settings have loaded without an error; until then the app
  // settings alone decide.
  if (!branch.isLoading() && branch.hasValue() && !branch.hasError() && !branch.value().showSmsButton) co_return;
  const QString invoiceId = result.invoiceId.value_or(QString()).trimmed();
  if (invoiceId.isEmpty()) co_return;
  if (!view || !view->isMounted() || !view->widget()) co_return;
  // A missing or blank customer country becomes "SA"; any other is passed on untrimmed, since the
  // form normalizes it.
  const QString country = result.customerCountry && !result.customerCountry->trimmed().isEmpty()
                              ? *result.customerCountry
                              : QStringLiteral("SA");
  auto showing = showSendInvoiceSmsDialog(view->widget(), container, country, result.customerPhone.value_or(QString()),
                                          invoiceId, useModern);
  co_await std::move(showing);
}

}  // namespace orvo
