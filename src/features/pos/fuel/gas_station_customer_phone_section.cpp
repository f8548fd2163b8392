/*
 * Links a customer to a fuel sale, either by a phone number typed behind a fixed prefix or by
 * showing the registered customer already selected. The selected customer and the SMS choice live
 * in the container's providers; the widget watches both and redraws from them. Typing goes through
 * onEdited, which cleans the text, remembers it in held_ and reports the composed number through
 * onPhoneChanged. Removing the registered customer empties the field, the provider and the
 * reported number together.
 */
#include "features/pos/fuel/gas_station_customer_phone_section.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "core/mappers/pos_customer_mapper.h"
#include "core/utils/phone_numbers.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"

namespace orvo {

namespace {

// The most digits the field holds; the prefix label is not part of them.
constexpr int kMaxLocalDigits = 9;

// Extra digits are cut from the end, so the first nine stay.
QString keptDigits(const QString& text) { return digitsOnlyPhone(text).left(kMaxLocalDigits); }

}  // namespace

GasStationCustomerPhoneSection::GasStationCustomerPhoneSection(ProviderContainer& container, QString initialPhone,
                                                               std::function<void(const QString&)> onPhoneChanged,
                                                               std::function<void()> onFullCustomer, QWidget* parent)
    : QWidget(parent),
      container_(container),
      consumer_(new Consumer(this, container)),
      onPhoneChanged_(std::move(onPhoneChanged)) {
  setObjectName(QStringLiteral("gasCustomerPhoneSection"));
  const ColorTokens colors = tokensOf(this).colors;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* head = new QHBoxLayout;
  auto* label = new QLabel(orvo::tr(QStringLiteral("pos.gas_station.link_customer")), this);
  label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(colors.muted.name()));
  head->addWidget(label);
  head->addStretch(1);
  fullCustomer_ = new QPushButton(orvo::tr(QStringLiteral("pos.gas_station.full_customer")), this);
  fullCustomer_->setObjectName(QStringLiteral("gasFullCustomer"));
  fullCustomer_->setFlat(true);
  fullCustomer_->setCursor(Qt::PointingHandCursor);
  fullCustomer_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; font-size: 12px; }").arg(colors.primary.name()));
  // The callback lives in this connection alone, unlike onPhoneChanged_, which several methods
  // call. An empty one makes the button do nothing.
  connect(fullCustomer_, &QPushButton::clicked, this, [onFullCustomer = std::move(onFullCustomer)] {
    if (onFullCustomer) onFullCustomer();
  });
  head->addWidget(fullCustomer_);
  column->addLayout(head);

  // The registered customer's card.
  card_ = new QFrame(this);
  card_->setObjectName(QStringLiteral("gasRegisteredCustomer"));
  card_->setStyleSheet(QStringLiteral("#gasRegisteredCustomer { background: %1; border: 1px solid %2; border-radius: 2px; }")
                           .arg(colors.primarySubtle.name(), colors.primary.name()));
  auto* cardRow = new QHBoxLayout(card_);
  cardRow->setContentsMargins(10, 6, 6, 6);
  auto* person = new QLabel(card_);
  person->setPixmap(lineIconPixmap(LineIcon::person, colors.primary, 20));
  cardRow->addWidget(person);
  auto* names = new QVBoxLayout;
  names->setSpacing(0);
  // One line, cut with an ellipsis: a long name leaves the remove button in reach.
  cardName_ = new ElidedLabel(QString(), card_);
  cardName_->setObjectName(QStringLiteral("gasRegisteredCustomerName"));
  QFont bold = cardName_->font();
  bold.setBold(true);
  cardName_->setFont(bold);
  cardPhone_ = new QLabel(card_);
  // A label guesses by itself whether its text is rich; plain format shows the stored phone
  // exactly as it is.
  cardPhone_->setTextFormat(Qt::PlainText);
  names->addWidget(cardName_);
  names->addWidget(cardPhone_);
  cardRow->addLayout(names, 1);
  remove_ = new QPushButton(card_);
  remove_->setObjectName(QStringLiteral("gasRemoveCustomer"));
  remove_->setFlat(true);
  remove_->setIcon(lineIconSet(LineIcon::close, colors.onSurface, 16));
  remove_->setToolTip(orvo::tr(QStringLiteral("pos.customer.remove")));
  connect(remove_, &QPushButton::clicked, this, &GasStationCustomerPhoneSection::clearRegistered);
  cardRow->addWidget(remove_);
  column->addWidget(card_);

  // The phone field behind "+966".
  field_ = new QWidget(this);
  auto* fieldRow = new QHBoxLayout(field_);
  fieldRow->setContentsMargins(0, 0, 0, 0);
  fieldRow->setSpacing(0);
  auto* prefix = new QLabel(QStringLiteral("+966"), field_);
  prefix->setObjectName(QStringLiteral("gasPhonePrefix"));
  prefix->setAlignment(Qt::AlignCenter);
  prefix->setFixedHeight(40);
  prefix->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; padding: 0 10px;")
                            .arg(colors.background.name(), colors.border.name()));
  fieldRow->addWidget(prefix);
  phone_ = new QLineEdit(field_);
  phone_->setObjectName(QStringLiteral("gasPhoneField"));
  phone_->setPlaceholderText(orvo::tr(QStringLiteral("pos.gas_station.phone_hint")));
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phone_->setFixedHeight(40);
  // Digits run left to right even when the application's layout is right to left.
  phone_->setLayoutDirection(Qt::LeftToRight);
  // held_ and the field must start equal, since onEdited falls back on held_ when a full number
  // gets another digit.
  held_ = keptDigits(initialPhone);
  phone_->setText(held_);
  // textEdited fires for the user's edits only, not for setText or clear. The initial number is
  // therefore not reported, and onEdited can rewrite the field without calling itself.
  connect(phone_, &QLineEdit::textEdited, this, &GasStationCustomerPhoneSection::onEdited);
  fieldRow->addWidget(phone_, 1);
  // Keeps the prefix to the left of the number in a right-to-left layout as well.
  field_->setLayoutDirection(Qt::LeftToRight);
  column->addWidget(field_);

  linkedHint_ = new QLabel(
      orvo::tr(QStringLiteral("pos.gas_station.phone_linked_hint"), {{QStringLiteral("name"), QStringLiteral("Cash Customer")}}),
      this);
  linkedHint_->setObjectName(QStringLiteral("gasPhoneLinkedHint"));
  linkedHint_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(colors.muted.name()));
  column->addWidget(linkedHint_);

  sms_ = new QCheckBox(orvo::tr(QStringLiteral("pos.sms.send_on_checkout")), this);
  sms_->setObjectName(QStringLiteral("gasSendSms"));
  ProviderContainer* c = &container_;
  // The check box writes to the provider and the watch below writes the provider's value back, so
  // the two agree whichever side changes.
  connect(sms_, &QCheckBox::toggled, this, [c](bool on) { c->notifier(sendInvoiceSmsOnCheckoutProvider).setState(on); });
  auto* smsRow = new QHBoxLayout;
  smsRow->addWidget(sms_);
  smsRow->addStretch(1);
  column->addLayout(smsRow);

  // The value passed in is ignored, because refresh reads the provider itself.
  consumer_->watch(selectedPosCustomerProvider, [this](const std::optional<MgmtCustomer>&) { refresh(); });
  consumer_->watch(sendInvoiceSmsOnCheckoutProvider, [this](const bool& on) {
    // Without the blocker, setChecked would emit toggled and write the value just received back
    // into the provider.
    const QSignalBlocker quiet(sms_);
    sms_->setChecked(on);
  });
}

// isHidden reports the widget's own hidden flag, so the answer holds even before the window is
// shown, when isVisible would still be false.
bool GasStationCustomerPhoneSection::showsRegisteredCard() const { return !card_->isHidden(); }

bool GasStationCustomerPhoneSection::showsLinkedHint() const { return !linkedHint_->isHidden(); }

// Sets the number from code, cut to nine digits like typed text. onPhoneChanged_ is not called, so
// a caller that needs the number reported must do it.
void GasStationCustomerPhoneSection::setPhoneText(const QString& text) {
  held_ = keptDigits(text);
  phone_->setText(held_);
}

// Cleans each edit against the last accepted digits. With "501234567" held, a tenth digit typed
// anywhere restores the held number; with only "5012" held, a long paste is cut to its first nine
// digits.
void GasStationCustomerPhoneSection::onEdited(const QString& text) {
  const QString digits = digitsOnlyPhone(text);
  // A full number takes no further digit: one typed or pasted inside it would push its last ones out.
  const QString kept = digits.size() > kMaxLocalDigits && held_.size() == kMaxLocalDigits ? held_ : keptDigits(text);
  if (kept != text) {
    // Letters, blanks, dashes and a tenth digit do not stay; the cursor stays where the typing was.
    const int dropped = static_cast<int>(text.size() - kept.size());
    // Typing 8 after "501" in "501234567" gives ten characters with the cursor at 4; one is
    // dropped, so the cursor returns to 3. The clamp covers edits that drop more characters than
    // stand before the cursor.
    const int cursor = std::clamp(phone_->cursorPosition() - dropped, 0, static_cast<int>(kept.size()));
    // setText moves the cursor to the end, so the position is worked out before it and set after
    // it.
    phone_->setText(kept);
    phone_->setCursorPosition(cursor);
  }
  // The next edit is compared with this value, so it must be stored even when the text needed no
  // change.
  held_ = kept;
  // Reported after each edit, even one whose characters were all dropped, and in composed form
  // rather than as the bare local digits.
  if (onPhoneChanged_) onPhoneChanged_(composeSaPhoneFromLocalInput(kept));
}

// Runs from the card's remove button. The field is emptied before the provider, so it is already
// blank when the card gives way to it.
void GasStationCustomerPhoneSection::clearRegistered() {
  held_.clear();
  phone_->clear();
  container_.notifier(selectedPosCustomerProvider).clear();
  // Clearing the field does not emit textEdited, so the empty number has to be reported here.
  if (onPhoneChanged_) onPhoneChanged_(QString());
}

// Shows either the card or the phone field, never both, depending on whether the selected customer
// has a registered id.
void GasStationCustomerPhoneSection::refresh() {
  const std::optional<MgmtCustomer> customer = container_.read(selectedPosCustomerProvider);
  const bool registered = PosCustomerMapper::hasRegisteredId(customer);
  card_->setVisible(registered);
  field_->setVisible(!registered);
  // Reading through `customer` relies on hasRegisteredId being false when no customer is selected.
  if (registered) {
    cardName_->setText(customer->name);
    cardPhone_->setText(customer->phone);
    cardPhone_->setVisible(!customer->phone.isEmpty());
  }
  // The hint is for a selected customer who has no registered id but whose phone holds digits;
  // with nobody selected it stays hidden.
  linkedHint_->setVisible(!registered && customer && hasPhoneDigits(customer->phone));
}

}  // namespace orvo
