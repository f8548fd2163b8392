/*
 * Edits one cart line on a single sheet: price, VAT mode, tax rate, add-ons, note, discount and
 * quantity. Handlers pass input to state_, which holds the rules, and those that change what is
 * shown then call refresh, which reads the view back from it. Tax rates may come late:
 * ensureTaxRatesReady runs after the first frame, starts a load when it finds none and runs again
 * when that load ends. Confirm validates and passes a selection to close_, cancel passes none.
 * showPosProductAddonDialog hosts the sheet, as a bottom sheet on a phone or a dialog elsewhere,
 * and awaits that answer.
 */
#include "features/pos/dialogs/pos_product_addon_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/layout/app_adaptive.h"
#include "core/layout/app_ui_zoom.h"
#include "core/localization/labels.h"
#include "core/providers/global_providers.h"
#include "core/repositories/catalog_names.h"
#include "core/services/session_storage.h"
#include "core/utils/fixed_decimals.h"
#include "core/utils/money.h"
#include "core/utils/vat_pricing.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "core/widgets/pos_notifications.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "features/management/providers/mgmt_tax_rates_provider.h"
#include "features/pos/dialogs/pos_bottom_sheet.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/dialogs/pos_flow_layout.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/async/with_timeout.h"
#include "platform/l10n/translation_loader.h"
#include "platform/net/shared_network_access_manager.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/fine_outline.h"
#include "platform/ui/look_icon.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

// The longest wait for the provider's own load, used when no company and branch are known to ask
// for.
constexpr std::chrono::seconds kTaxRatesWait{8};
// Applied twice: the download is aborted beyond it, and no more than this is read for decoding.
constexpr qint64 kThumbMaxBytes = 4 * 1024 * 1024;
constexpr qreal kChosenOutlineWidth = 1.5;

qreal held(qreal value, qreal low, qreal high) { return std::clamp(value, low, high); }

QString amountSar(double amount) { return formatMoney(amount) + QStringLiteral(" SAR"); }

// The rate in the breakdown: 15 as "15", 5.5 as "5.50".
QString rateNumber(double rate) {
  if (rate == std::floor(rate)) return QString::number(static_cast<qint64>(rate));
  return formatFixed(rate, 2);
}

// The product image, cropped to fill the square, fetched without any credentials; the placeholder stays
// when the address is not an http(s) one or the image does not come.
void loadThumb(QLabel* thumb, const QString& address, int side) {
  const QUrl url(address.trimmed());
  if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) return;
  QNetworkRequest request(url);
  request.setTransferTimeout(10000);
  QNetworkReply* reply = net::sharedNetworkAccessManager()->get(request);
  // The sheet may close before the image arrives; the reply lives on with the network manager, so
  // the label is reached through a pointer that turns null with it.
  QPointer<QLabel> target(thumb);
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
    // An abort also ends in finished(), with an error set, so the handler below frees the reply
    // and the placeholder stays.
    if (received > kThumbMaxBytes) reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, target, side] {
    // Comes first so that each early return below still frees the reply.
    reply->deleteLater();
    if (!target || reply->error() != QNetworkReply::NoError) return;
    QImage image;
    if (!image.loadFromData(reply->read(kThumbMaxBytes))) return;
    const qreal ratio = target->devicePixelRatioF();
    // Worked in device pixels to stay sharp: side 52 at ratio 1.5 makes 78. An image of 200 by 100
    // is scaled to 156 by 78 and loses 39 on the left and on the right; the ratio set on the
    // pixmap brings it back to 52 on screen.
    const int px = static_cast<int>(side * ratio);
    QImage filled = image.scaled(px, px, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    filled = filled.copy((filled.width() - px) / 2, (filled.height() - px) / 2, px, px);
    QPixmap pixmap = QPixmap::fromImage(filled);
    pixmap.setDevicePixelRatio(ratio);
    target->setPixmap(pixmap);
  });
}

// Takes the sheet as a QPointer because it can be closed during the wait. Nothing thrown gets out
// of here: whatever happens to the load, control reaches the last line.
QCoro::Task<> awaitTaxRates(QPointer<PosProductAddonSheet> sheet, ProviderContainer* container) {
  try {
    const std::shared_ptr<SessionStorage> session = container->read(sessionStorageProvider);
    const QString company = session ? session->companyId().value_or(QString()) : QString();
    const QString branch = session ? session->branchId().value_or(QString()) : QString();
    // The cache is filled per company and branch, so both ids are needed; with either missing, the
    // provider's pending value is awaited instead, for a limited time.
    if (!company.isEmpty() && !branch.isEmpty()) {
      auto cached = container->notifier(mgmtTaxRatesProvider).ensureCachedFor(company, branch);
      co_await std::move(cached);
    } else {
      auto pending = withTimeout(container->future(mgmtTaxRatesProvider), kTaxRatesWait, QStringLiteral("tax rates"));
      co_await std::move(pending);
    }
  } catch (...) {
    // A failing or slow load leaves the rates there are (maybe none) and the product's VAT rate.
  }
  // The second pass of ensureTaxRatesReady. It must run after a failure too, since it is what
  // takes the loading mark away.
  if (sheet) sheet->ensureTaxRatesReady();
}

}  // namespace

// One scale serves all sizes, the smaller of width / 1280 and height / 800, each held to its
// range. A window of 1024 by 600 gives 0.8 and 0.75, so 0.75: the title would be 11.25 and is held
// at 12, the thumbnail 39 and held at 40. At 1152 by 800 the scale is 0.9 and the title 13.5.
AddonDialogMetrics AddonDialogMetrics::forWindow(QSize window, bool phone) {
  AddonDialogMetrics m;
  const qreal s = std::min(held(window.width() / 1280.0, 0.68, 1.0), held(window.height() / 800.0, 0.72, 1.0));
  m.scale = s;
  m.phone = phone;
  m.titleSize = held(15 * s, 12, 15);
  m.subtitleSize = held(11 * s, 9, 11);
  m.sectionSize = held(12 * s, 10, 12);
  m.bodySize = held(11 * s, 9, 11);
  m.badgeSize = held(9 * s, 8, 9);
  m.optionSize = held(11 * s, 9, 11);
  m.totalSize = held(16 * s, 13, 16);
  m.totalLabelSize = held(10 * s, 9, 10);
  m.qtySize = held(14 * s, 12, 14);
  m.thumbSize = held(52 * s, 40, 52);
  // On a phone the three pads come to 10 at any scale: 10 * s is at most 10, and 10 is also the
  // lower bound.
  m.headerPad = held((phone ? 10 : 12) * s, 10, 12);
  m.contentPad = held((phone ? 10 : 14) * s, 10, 14);
  m.footerPad = held((phone ? 10 : 12) * s, 10, 12);
  m.qtyBtnSize = held(28 * s, 24, 28);
  return m;
}

// options.initial has to be read before options is moved into options_, and metrics_ reads
// options_ in its turn. Members are initialised in the order the class declares them, not in the
// order of this list, so state_, options_ and metrics_ must stay declared in that order.
PosProductAddonSheet::PosProductAddonSheet(ProviderContainer* container, Product product,
                                           std::optional<ProductPackaging> packaging, double startingUnitPrice,
                                           Options options,
                                           std::function<void(std::optional<ProductAddonSelection>)> close,
                                           QWidget* parent)
    : QFrame(parent),
      container_(container),
      state_(std::move(product), std::move(packaging), startingUnitPrice, options.initial,
             TranslationLoader::instance().language()),
      options_(std::move(options)),
      metrics_(AddonDialogMetrics::forWindow(options_.window, options_.phone)),
      close_(std::move(close)) {
  setObjectName(QStringLiteral("productAddonSheet"));
  const bool modern = options_.useModern;
  setProperty("dialogCard", options_.phone ? QStringLiteral("sheet")
                                           : (modern ? QStringLiteral("modern") : QStringLiteral("classic")));
  // Comes before the parts are built: buildHeader reads this widget's colour tokens for the
  // placeholder icon.
  wearLook(this, dialogLook(modern));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // All three parts must exist before the watch and the first refresh, because refresh writes to
  // labels and buttons in the body and the footer without testing them for null.
  header_ = buildHeader();
  body_ = static_cast<QScrollArea*>(buildBody());
  footer_ = buildFooter();
  column->addWidget(header_);
  column->addWidget(body_, 1);
  column->addWidget(footer_);

  if (container_) {
    consumer_ = new Consumer(this, *container_);
    // Brings in rates that change while the sheet is open, whoever loaded them. Without a
    // container there is no watch, and the sheet works with what the product carries.
    consumer_->watch(mgmtTaxRatesProvider, [this](const AsyncValue<QList<MgmtTaxRate>>&) {
      takeTaxRates();
      refresh();
    });
  }
  refresh();
  // Waiting for the first frame lets the sheet appear before any load starts; the pointer covers a
  // sheet closed before that.
  afterFirstFrame(this, [self = QPointer<PosProductAddonSheet>(this)] {
    if (self) self->ensureTaxRatesReady();
  });
}

PosProductAddonSheet::~PosProductAddonSheet() = default;

// Adds up the parts because a scroll area's own hint does not grow to its content's full height.
// Header 80, content 500 and footer 70 give 652; with a maximum of 600 the sheet takes 600 and the
// body scrolls.
QSize PosProductAddonSheet::sizeHint() const {
  const QSize base = QFrame::sizeHint();
  if (!body_ || !body_->widget()) return base;
  const int width = std::max(base.width(), minimumWidth());
  const QWidget* content = body_->widget();
  // The chips wrap, so the content's height depends on the width and is asked for at the width the
  // sheet will have.
  const int bodyHeight = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
  const int whole = header_->sizeHint().height() + bodyHeight + footer_->sizeHint().height() + 2;
  return {width, std::min(whole, maximumHeight())};
}

QLabel* PosProductAddonSheet::label(const QString& text, qreal px, QFont::Weight weight, const char* role,
                                    QWidget* parent) {
  return dialogLabel(text, px, weight, role, parent ? parent : this);
}

QWidget* PosProductAddonSheet::buildHeader() {
  const bool modern = options_.useModern;
  const Product& product = state_.product();
  auto* header = new QFrame(this);
  header->setObjectName(QStringLiteral("addonHeader"));
  header->setProperty("dialogBand", QStringLiteral("header"));
  auto* row = new QHBoxLayout(header);
  const int pad = static_cast<int>(metrics_.headerPad);
  if (modern) {
    row->setContentsMargins(18, 16, 8, 14);
  } else {
    row->setContentsMargins(pad, pad, 4, pad);
  }
  row->setSpacing(static_cast<int>(metrics_.headerPad));

  const int side = static_cast<int>(std::round(metrics_.thumbSize));
  auto* thumb = new QLabel(header);
  thumb->setObjectName(QStringLiteral("addonThumb"));
  thumb->setFixedSize(side, side);
  thumb->setAlignment(Qt::AlignCenter);
  thumb->setProperty("iconTile", QStringLiteral("neutral"));
  // The placeholder goes in first; loadThumb replaces it only once an image has arrived and been
  // decoded.
  thumb->setPixmap(lineIconPixmap(LineIcon::packageBox, tokensOf(this).colors.muted,
                                  static_cast<int>(std::round(side * 0.42))));
  if (product.imageUrl && !product.imageUrl->trimmed().isEmpty()) loadThumb(thumb, *product.imageUrl, side);
  row->addWidget(thumb, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  QLabel* name = label(productDisplayName(product, state_.language()), modern ? 16 : metrics_.titleSize,
                       QFont::DemiBold, "title", header);
  name->setObjectName(QStringLiteral("addonProductName"));
  name->setWordWrap(true);
  name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);  // at most two lines
  texts->addWidget(name);
  QLabel* price = label(formatSar(product.price), modern ? 13 : metrics_.subtitleSize, QFont::Normal, "muted", header);
  price->setObjectName(QStringLiteral("addonProductPrice"));
  texts->addWidget(price);
  row->addLayout(texts, 1);

  IconPushButton* close = dialogCloseButton(QStringLiteral("dialogClose"), metrics_.phone ? 20 : 18, 32, header);
  connect(close, &QPushButton::clicked, this, [this] { close_(std::nullopt); });
  row->addWidget(close, 0, Qt::AlignTop);
  return header;
}

// The kind of button matters later: refresh recolours the icon of an IconPushButton and leaves a
// plain button's colours to its style.
QPushButton* PosProductAddonSheet::modeButton(const QString& text, bool withIcon, QWidget* parent) {
  QPushButton* button = withIcon ? new IconPushButton(LineIcon::calculator, &ColorTokens::onSurface, 14, text, parent)
                                 : new QPushButton(text, parent);
  button->setProperty("toggle", QStringLiteral("true"));
  AppUiZoom::setFontPx(button, metrics_.bodySize + 1, QFont::Medium);
  return button;
}

QWidget* PosProductAddonSheet::buildBody() {
  const bool modern = options_.useModern;
  auto* scroll = new PosDialogScroll(this);
  scroll->setObjectName(QStringLiteral("addonBody"));
  QFrame* body = scroll->body();
  auto* column = new QVBoxLayout(body);
  const int pad = modern ? 18 : static_cast<int>(metrics_.contentPad);
  const int gap = static_cast<int>(metrics_.contentPad);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(gap);
  const qreal section = modern ? 13 : metrics_.sectionSize;

  // Price, VAT mode and tax rate.
  auto* priceSection = new QVBoxLayout;
  priceSection->setSpacing(6);
  priceSection->addWidget(label(orvo::tr(QStringLiteral("pos.cart.edit_price")), section, QFont::DemiBold, "strong", body));
  auto* priceRow = new QHBoxLayout;
  priceRow->setSpacing(6);
  priceRow->addWidget(label(QStringLiteral("SAR"), metrics_.bodySize + 1, QFont::Medium, "muted", body));
  // The text goes in before the signal is connected, so filling the field does not count as
  // typing.
  priceField_ = new QLineEdit(state_.priceText(), body);
  priceField_->setObjectName(QStringLiteral("addonPriceField"));
  if (modern) {
    priceField_->setProperty("field", QStringLiteral("modern"));
    priceField_->setPlaceholderText(QStringLiteral("0.00"));
  }
  AppUiZoom::setFontPx(priceField_, metrics_.bodySize + 2, QFont::Medium);
  admitOnly(priceField_, kSixDecimalsPattern);
  // Runs at each keystroke, so the state must cope with empty and half-typed text. refresh does
  // not write to this field, which leaves the text and the cursor alone.
  connect(priceField_, &QLineEdit::textChanged, this, [this](const QString& text) {
    state_.setPriceText(text);
    refresh();
  });
  priceRow->addWidget(priceField_, 1);
  priceRow->addSpacing(2);  // 8 after the field, 6 between the buttons
  excludeVat_ = modeButton(orvo::tr(QStringLiteral("pos.cart.exclude_vat")), true, body);
  excludeVat_->setObjectName(QStringLiteral("addonExcludeVat"));
  // The press goes to the state, which settles the mode. The number in the price field stays as
  // typed; what changes is how it is read into net, VAT and gross.
  connect(excludeVat_, &QPushButton::clicked, this, [this] {
    state_.pressExcludeVat();
    refresh();
  });
  priceRow->addWidget(excludeVat_);
  includeVat_ = modeButton(orvo::tr(QStringLiteral("pos.cart.include_vat")), true, body);
  includeVat_->setObjectName(QStringLiteral("addonIncludeVat"));
  connect(includeVat_, &QPushButton::clicked, this, [this] {
    state_.pressIncludeVat();
    refresh();
  });
  priceRow->addWidget(includeVat_);
  priceSection->addLayout(priceRow);
  priceSection->addWidget(label(panelLabel(QStringLiteral("vat_rate")), metrics_.bodySize + 1, QFont::Medium, "muted", body));
  // Left empty here: rebuildTaxChips fills it, as the rates may come only after the sheet is
  // shown.
  taxChips_ = new QWidget(body);
  taxChips_->setObjectName(QStringLiteral("addonTaxChips"));
  taxChipsLayout_ = new PosFlowLayout(taxChips_, 6);
  priceSection->addWidget(taxChips_);

  breakdown_ = new QFrame(body);
  breakdown_->setObjectName(QStringLiteral("addonBreakdown"));
  breakdown_->setProperty("dialogBand", QStringLiteral("box"));
  auto* lines = new QVBoxLayout(breakdown_);
  lines->setContentsMargins(10, 8, 10, 8);
  lines->setSpacing(4);
  lines->addWidget(label(orvo::tr(QStringLiteral("pos.cart.price_breakdown")), metrics_.bodySize, QFont::DemiBold, "strong", breakdown_));
  // Creates a row and hands its two labels back through the reference parameters. The net and
  // total captions stay as they are and go to locals; the VAT caption is kept in a member because
  // it carries the rate. The values are empty until refresh.
  const auto breakdownRow = [&](QLabel*& name, const QString& text, QLabel*& value, QFont::Weight weight) {
    auto* row = new QHBoxLayout;
    name = label(text, metrics_.bodySize, weight, nullptr, breakdown_);
    row->addWidget(name);
    row->addStretch(1);
    value = label({}, metrics_.bodySize, weight, nullptr, breakdown_);
    row->addWidget(value);
    lines->addLayout(row);
  };
  QLabel* netName = nullptr;
  QLabel* grossName = nullptr;
  breakdownRow(netName, orvo::tr(QStringLiteral("pos.cart.breakdown_net")), breakdownNet_, QFont::Normal);
  breakdownRow(breakdownVatLabel_, QString(), breakdownVat_, QFont::Normal);
  lines->addWidget(dialogRule(Qt::Horizontal, breakdown_));
  breakdownRow(grossName, orvo::tr(QStringLiteral("pos.cart.breakdown_total")), breakdownGross_, QFont::Bold);
  breakdownNet_->setObjectName(QStringLiteral("addonBreakdownNet"));
  breakdownVat_->setObjectName(QStringLiteral("addonBreakdownVat"));
  breakdownGross_->setObjectName(QStringLiteral("addonBreakdownGross"));
  // The box keeps its room while a rate without VAT hides it: the fields below stay where they were.
  QSizePolicy keepRoom = breakdown_->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  breakdown_->setSizePolicy(keepRoom);
  priceSection->addWidget(breakdown_);
  column->addLayout(priceSection);

  // The add-on groups.
  for (const AddonGroup& group : state_.product().addonGroups) column->addWidget(buildGroup(group, body));
  if (!state_.product().addonGroups.empty()) column->addSpacing(static_cast<int>(metrics_.contentPad * 0.6));

  // The note for the kitchen.
  auto* noteSection = new QVBoxLayout;
  noteSection->setSpacing(6);
  noteSection->addWidget(label(orvo::tr(QStringLiteral("pos.addons.special_instructions")), section, QFont::DemiBold, "strong", body));
  note_ = new QPlainTextEdit(body);
  note_->setObjectName(QStringLiteral("addonNote"));
  note_->setPlainText(state_.note());
  note_->setPlaceholderText(orvo::tr(QStringLiteral("pos.addons.special_instructions_hint")));
  if (modern) note_->setProperty("field", QStringLiteral("modern"));
  AppUiZoom::setFontPx(note_, metrics_.bodySize + 2);
  note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 2 + 16);  // two lines
  // Tab leaves the note for the next field instead of typing a tab character into it.
  note_->setTabChangesFocus(true);
  // Needs no refresh: nothing else on the sheet shows the note.
  connect(note_, &QPlainTextEdit::textChanged, this, [this] { state_.setNote(note_->toPlainText()); });
  noteSection->addWidget(note_);
  column->addLayout(noteSection);

  // The line discount.
  auto* discountSection = new QVBoxLayout;
  discountSection->setSpacing(6);
  discountSection->addWidget(label(orvo::tr(QStringLiteral("pos.discount.label")), section, QFont::DemiBold, "strong", body));
  auto* discountRow = new QHBoxLayout;
  discountRow->setSpacing(6);
  discountPrefix_ = label({}, metrics_.bodySize + 1, QFont::Medium, "muted", body);
  discountPrefix_->setObjectName(QStringLiteral("addonDiscountPrefix"));
  // As wide as the wider of its two texts, so the field beside it keeps its place when the mode changes.
  discountPrefix_->setAlignment(Qt::AlignCenter);
  // Applies the style sheet now; before the first show the hints measured below would otherwise
  // come from an unstyled font.
  discountPrefix_->ensurePolished();
  int prefixWidth = 0;
  // The text left over from the last turn of this loop does not matter, as refresh sets the one
  // for the current mode.
  for (const QString& text : {QStringLiteral("%"), orvo::tr(QStringLiteral("pos.discount.currency"))}) {
    discountPrefix_->setText(text);
    prefixWidth = std::max(prefixWidth, discountPrefix_->sizeHint().width());
  }
  discountPrefix_->setFixedWidth(prefixWidth);
  discountRow->addWidget(discountPrefix_);
  discountField_ = new QLineEdit(state_.discountText(), body);
  discountField_->setObjectName(QStringLiteral("addonDiscountField"));
  if (modern) discountField_->setProperty("field", QStringLiteral("modern"));
  AppUiZoom::setFontPx(discountField_, metrics_.bodySize + 2, QFont::Medium);
  admitOnly(discountField_, kTwoDecimalsPattern);
  connect(discountField_, &QLineEdit::textChanged, this, [this](const QString& text) {
    state_.setDiscountText(text);
    refresh();
  });
  discountRow->addWidget(discountField_, 1);
  discountRow->addSpacing(2);
  percentMode_ = modeButton(QStringLiteral("%"), false, body);
  percentMode_->setObjectName(QStringLiteral("addonDiscountPercent"));
  amountMode_ = modeButton(orvo::tr(QStringLiteral("pos.discount.currency")), false, body);
  amountMode_->setObjectName(QStringLiteral("addonDiscountAmount"));
  // Rewrites the field only when the state reports that the switch calls for it. The blocker keeps
  // the new text from coming back through textChanged as if it had been typed; the refresh that
  // this skips is made once at the end.
  const auto switchMode = [this](bool percent) {
    if (state_.switchDiscountMode(percent)) {
      const QSignalBlocker quiet(discountField_);
      discountField_->setText(state_.discountText());
      discountField_->end(false);
    }
    refresh();
  };
  connect(percentMode_, &QPushButton::clicked, this, [switchMode] { switchMode(true); });
  connect(amountMode_, &QPushButton::clicked, this, [switchMode] { switchMode(false); });
  discountRow->addWidget(percentMode_);
  discountRow->addWidget(amountMode_);
  discountSection->addLayout(discountRow);
  column->addLayout(discountSection);

  // The quantity.
  auto* qtyRow = new QHBoxLayout;
  qtyRow->setSpacing(8);
  qtyRow->addWidget(label(orvo::tr(QStringLiteral("pos.addons.quantity")), section, QFont::DemiBold, "strong", body));
  qtyRow->addStretch(1);
  const int button = modern ? 34 : static_cast<int>(std::round(metrics_.qtyBtnSize));
  const int icon = static_cast<int>(std::round(metrics_.qtySize * 0.85));
  minus_ = new IconPushButton(LineIcon::minus, &ColorTokens::textStrong, icon, {}, body);
  minus_->setObjectName(QStringLiteral("addonQtyMinus"));
  minus_->setDisabledRole(&ColorTokens::borderStrong);
  minus_->setFixedSize(button, button);
  // The state does the step and the field then copies its text. Without the blocker the copied
  // text would go to onQtyTyped as typed input; with it, refresh must be called here. The plus
  // button follows the same order.
  connect(minus_, &QPushButton::clicked, this, [this] {
    state_.stepQty(-1);
    const QSignalBlocker quiet(qtyField_);
    qtyField_->setText(state_.qtyText());
    qtyField_->end(false);
    refresh();
  });
  qtyRow->addWidget(minus_);
  qtyField_ = new QLineEdit(state_.qtyText(), body);
  qtyField_->setObjectName(QStringLiteral("addonQtyField"));
  qtyField_->setFixedWidth(74);
  qtyField_->setAlignment(Qt::AlignCenter);
  if (modern) qtyField_->setProperty("field", QStringLiteral("modern"));
  AppUiZoom::setFontPx(qtyField_, metrics_.qtySize, QFont::Bold);
  admitOnly(qtyField_, kSixDecimalsPattern);
  // Typing goes the other way round: the field leads and the state follows, so the text is not
  // written back while the cashier is still in it.
  connect(qtyField_, &QLineEdit::textChanged, this, [this](const QString& text) {
    state_.onQtyTyped(text);
    refresh();
  });
  qtyRow->addWidget(qtyField_);
  auto* plus = new IconPushButton(LineIcon::plus, &ColorTokens::textStrong, icon, {}, body);
  plus->setObjectName(QStringLiteral("addonQtyPlus"));
  plus->setFixedSize(button, button);
  connect(plus, &QPushButton::clicked, this, [this] {
    state_.stepQty(1);
    const QSignalBlocker quiet(qtyField_);
    qtyField_->setText(state_.qtyText());
    qtyField_->end(false);
    refresh();
  });
  qtyRow->addWidget(plus);
  column->addLayout(qtyRow);
  column->addStretch(1);

  // The filter lets this sheet see presses on the fields before they do; see eventFilter.
  for (QLineEdit* field : {priceField_, discountField_, qtyField_}) {
    field->installEventFilter(this);
    field->setMinimumHeight(button);
  }
  // A text edit receives its mouse events on its viewport, so a filter on note_ itself would miss
  // the presses.
  note_->viewport()->installEventFilter(this);
  return scroll;
}

// Builds a group's title line and its option chips. The chips get no text here: each is recorded
// in optionChips_, and refresh writes its name and price and marks the chosen ones.
QWidget* PosProductAddonSheet::buildGroup(const AddonGroup& group, QWidget* parent) {
  auto* section = new QWidget(parent);
  section->setObjectName(QStringLiteral("addonGroup"));
  section->setProperty("groupId", group.id);
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* titleLine = new QWidget(section);
  auto* titleFlow = new PosFlowLayout(titleLine, 6);
  QLabel* name = label(group.displayName(state_.language()), options_.useModern ? 13 : metrics_.sectionSize,
                       QFont::DemiBold, "strong", titleLine);
  name->setObjectName(QStringLiteral("addonGroupName"));
  titleFlow->addWidget(name);
  // Tells the cashier whether several options may be picked or one; the rule itself is applied by
  // the state when a chip is toggled.
  QLabel* pick = label(orvo::tr(group.isMultiSelect() ? QStringLiteral("pos.addons.pick_any") : QStringLiteral("pos.addons.pick_one")),
                       metrics_.badgeSize, QFont::DemiBold, nullptr, titleLine);
  pick->setProperty("badge", QStringLiteral("info"));
  titleFlow->addWidget(pick);
  if (group.isRequired) {
    QLabel* required = label(orvo::tr(QStringLiteral("pos.addons.required")), metrics_.badgeSize, QFont::DemiBold, nullptr, titleLine);
    required->setObjectName(QStringLiteral("addonRequiredBadge"));
    required->setProperty("badge", QStringLiteral("required"));
    titleFlow->addWidget(required);
  }
  column->addWidget(titleLine);

  auto* chips = new QWidget(section);
  auto* flow = new PosFlowLayout(chips, 6);
  for (int i = 0; i < static_cast<int>(group.options.size()); ++i) {
    const AddonOption& option = group.options[static_cast<size_t>(i)];
    auto* chip = new QPushButton(chips);
    chip->setObjectName(QStringLiteral("addonOption"));
    chip->setProperty("chip", QStringLiteral("option"));
    chip->setProperty("optionIndex", i);
    // Chosen: the accent outline, 1.5 pixels wide.
    new FineOutline(chip, &ColorTokens::optionAccent, 1.0, kChosenOutlineWidth, &RadiusTokens::control);
    AppUiZoom::setFontPx(chip, metrics_.optionSize + 1, QFont::Medium);
    const AddonGroup groupCopy = group;
    // The handler holds copies of the group and the option, and so does not depend on the
    // references of this loop. The index goes along with the option, the same pair that refresh
    // later passes to isChosen.
    connect(chip, &QPushButton::clicked, this, [this, groupCopy, option, i] {
      state_.toggle(groupCopy, option, i);
      refresh();
    });
    flow->addWidget(chip);
    optionChips_.push_back({group.id, i, option, chip});
  }
  column->addWidget(chips);
  return section;
}

QWidget* PosProductAddonSheet::buildFooter() {
  const bool modern = options_.useModern;
  const bool phone = metrics_.phone;
  auto* footer = new QFrame(this);
  footer->setObjectName(QStringLiteral("addonFooter"));
  footer->setProperty("dialogBand", QStringLiteral("footer"));
  const int pad = modern ? 16 : static_cast<int>(metrics_.footerPad);

  auto* totals = new QVBoxLayout;
  totals->setSpacing(1);
  totals->addWidget(label(orvo::tr(QStringLiteral("pos.addons.total")), modern ? 12 : metrics_.totalLabelSize,
                          QFont::Medium, "muted", footer));
  total_ = label({}, modern ? 18 : metrics_.totalSize, QFont::Bold, "title", footer);
  total_->setObjectName(QStringLiteral("addonTotal"));
  totals->addWidget(total_);
  totalBreakdown_ = label({}, metrics_.badgeSize, QFont::Normal, "muted", footer);
  totalBreakdown_->setObjectName(QStringLiteral("addonTotalBreakdown"));
  // Its line is kept while there are no add-ons, so the footer's buttons stay where they were.
  QSizePolicy keepLine = totalBreakdown_->sizePolicy();
  keepLine.setRetainSizeWhenHidden(true);
  totalBreakdown_->setSizePolicy(keepLine);
  totals->addWidget(totalBreakdown_);

  auto* cancel = new QPushButton(orvo::tr(QStringLiteral("common.cancel")), footer);
  cancel->setObjectName(QStringLiteral("dialogCancel"));
  connect(cancel, &QPushButton::clicked, this, [this] { close_(std::nullopt); });
  // The label follows isEdit, but the action is the same in both cases: submit hands over a whole
  // selection, and the caller decides what becomes of it.
  auto* confirm = new QPushButton(
      orvo::tr(options_.isEdit ? QStringLiteral("pos.addons.save_changes") : QStringLiteral("pos.addons.add_to_order")),
      footer);
  confirm->setObjectName(QStringLiteral("dialogPrimary"));
  confirm->setProperty("variant", modern ? QStringLiteral("primary") : QStringLiteral("success"));
  connect(confirm, &QPushButton::clicked, this, &PosProductAddonSheet::submit);
  for (QPushButton* button : {cancel, confirm}) {
    // These sizes are for the classic look; the modern one leaves the buttons' size to its style.
    if (!modern) {
      AppUiZoom::setFontPx(button, 13, QFont::DemiBold);
      button->setFixedHeight(phone ? 38 : 40);
      if (!phone) button->setFixedWidth(138);
    }
  }

  // A phone has the totals above two buttons of equal width. Elsewhere all is in one row, where
  // the totals take the spare width and push the buttons to the end.
  if (phone) {
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(10);
    column->addLayout(totals);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);
  } else {
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(10);
    row->addLayout(totals, 1);
    row->addWidget(cancel);
    row->addWidget(confirm);
  }
  return footer;
}

bool PosProductAddonSheet::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    // A press on the note arrives from its viewport and is mapped back to the note, as the
    // keyboard calls expect the text widget itself.
    QWidget* field = watched == note_->viewport() ? note_ : qobject_cast<QWidget*>(watched);
    if (field && PosSoftKeyboard::isEditableText(field)) PosSoftKeyboard::allowIme(field);
  }
  // The press is passed on, so the field still takes focus and places its cursor.
  return QFrame::eventFilter(watched, event);
}

void PosProductAddonSheet::takeTaxRates() {
  if (!container_) return;
  const AsyncValue<QList<MgmtTaxRate>> value = container_->read(mgmtTaxRatesProvider);
  // A provider without a value, still loading or failed, counts as an empty list, which the
  // callers treat as having no rates.
  state_.setTaxRates(value.valueOrNull().value_or(QList<MgmtTaxRate>{}));
}

// Made for two passes. The first takes the rates at hand and, finding none, starts the load and
// returns; awaitTaxRates then calls again. The flag keeps the second pass from starting another
// load, so an empty answer ends the wait instead of repeating it. With rates at hand, or without a
// container, the first pass goes straight to the end.
void PosProductAddonSheet::ensureTaxRatesReady() {
  if (!taxReadyStarted_) {
    taxReadyStarted_ = true;
    takeTaxRates();
    if (state_.taxRates().isEmpty() && container_) {
      // Set before the refresh, so that the chips' place shows the loading dots while the task
      // runs.
      state_.setTaxRatesLoading(true);
      refresh();
      spawn(container_, [&] { return awaitTaxRates(QPointer<PosProductAddonSheet>(this), container_); },
            "add-on sheet tax rates");
      return;
    }
  } else {
    takeTaxRates();
  }
  // The code is chosen before the loading mark goes, and one refresh then shows both changes
  // together.
  state_.ensureTaxCodeSelected();
  state_.setTaxRatesLoading(false);
  refresh();
}

void PosProductAddonSheet::rebuildTaxChips() {
  const QList<MgmtTaxRate>& rates = state_.taxRates();
  const bool placeholder = state_.taxRatesLoading() && rates.isEmpty();
  // Tells apart two cases that both have an empty list: still loading, and loaded with none. It is
  // empty when there are real chips.
  const QString marker = placeholder ? QStringLiteral("loading") : (rates.isEmpty() ? QStringLiteral("none") : QString());
  // refresh comes through here at each keystroke, so chips are rebuilt only when the rates or the
  // marker have changed. Rebuilding each time would replace the very chip being clicked and lose
  // its focus. An empty layout is filled in any case.
  if (rates == chipRates_ && taxChips_->property("shows").toString() == marker && taxChipsLayout_->count() > 0) return;
  chipRates_ = rates;
  taxChips_->setProperty("shows", marker);
  // The old chips are hidden now but deleted later, so refresh may still find them among the
  // children in this pass.
  taxChipsLayout_->clear();
  if (placeholder) {
    QLabel* dots = label(QStringLiteral("…"), metrics_.bodySize + 2, QFont::Normal, "muted", taxChips_);
    dots->setObjectName(QStringLiteral("addonTaxLoading"));
    dots->setFixedHeight(36);
    taxChipsLayout_->addWidget(dots);
    return;
  }
  if (rates.isEmpty()) {
    QLabel* none = label(panelLabel(QStringLiteral("no_tax_codes")), metrics_.bodySize + 1, QFont::Normal, "muted", taxChips_);
    none->setObjectName(QStringLiteral("addonNoTaxCodes"));
    taxChipsLayout_->addWidget(none);
    return;
  }
  for (const MgmtTaxRate& rate : rates) {
    // A rate with a blank label is named after its percentage, so no chip is left without text.
    const QString text = rate.label.trimmed().isEmpty() ? vatRateLabel(rate.vatRate) : rate.label;
    auto* chip = new QPushButton(text, taxChips_);
    chip->setObjectName(QStringLiteral("addonTaxChip"));
    chip->setProperty("chip", QStringLiteral("tax"));
    chip->setProperty("taxCode", rate.code);
    AppUiZoom::setFontPx(chip, metrics_.bodySize + 1, QFont::Medium);
    const QString code = rate.code;
    connect(chip, &QPushButton::clicked, this, [this, code] {
      state_.chooseTaxRate(code);
      refresh();
    });
    taxChipsLayout_->addWidget(chip);
  }
}

// Brings the view in line with state_ and is safe to repeat: it writes no text into the input
// fields, so it cannot disturb typing. The order counts: a tax code is settled first, then the
// chips are built, then they are marked, and the prices below are worked out with that rate.
void PosProductAddonSheet::refresh() {
  if (!state_.taxRates().isEmpty()) state_.ensureTaxCodeSelected();
  rebuildTaxChips();
  const std::optional<MgmtTaxRate> chosen = state_.selectedTaxRate();
  for (QPushButton* chip : taxChips_->findChildren<QPushButton*>(QStringLiteral("addonTaxChip"))) {
    const QString code = chip->property("taxCode").toString();
    // With no listed rate chosen, the chip is compared with the bare code the state holds.
    setSelectedStyle(chip, chosen ? chosen->code == code : state_.selectedTaxCode() == code);
  }

  const bool vatEnabled = state_.vatButtonsEnabled();
  excludeVat_->setEnabled(vatEnabled);
  includeVat_->setEnabled(vatEnabled);
  const auto markMode = [](QPushButton* button, bool selected) {
    setSelectedStyle(button, selected);
    // The icon is drawn in a colour role of its own and must change with the button's fill. The
    // percent and amount buttons have no icon and are passed over by the cast.
    if (auto* icon = qobject_cast<IconPushButton*>(button)) {
      icon->setIconRole(selected ? &ColorTokens::onPrimary : &ColorTokens::onSurface);
    }
  };
  markMode(excludeVat_, state_.vatMode() == AddonPriceVatMode::excludeVat);
  markMode(includeVat_, state_.vatMode() == AddonPriceVatMode::includeVat);

  const double rate = state_.effectiveVatRate();
  const AddonResolvedPrice price = state_.resolvedPrice();
  // Hidden for a price of zero or a rate of zero, where there is no VAT to split off. The texts
  // are set all the same, so they are right when it comes back.
  breakdown_->setVisible(state_.enteredPrice() > 0 && rate > 0);
  breakdownNet_->setText(amountSar(price.net));
  breakdownVatLabel_->setText(orvo::tr(QStringLiteral("pos.cart.breakdown_vat"), {{QStringLiteral("rate"), rateNumber(rate)}}));
  breakdownVat_->setText(amountSar(price.vat));
  breakdownGross_->setText(amountSar(price.gross));

  for (const OptionChip& chip : optionChips_) {
    // The price with VAT follows the tax rate chosen.
    const double optionPrice = chip.option.price;
    // An option at zero or below reads as free and shows no figure.
    const QString priceText = optionPrice > 0 ? QStringLiteral("+") + formatSar(state_.optionPriceInclVat(optionPrice))
                                              : orvo::tr(QStringLiteral("pos.addons.free"));
    const QString text = chip.option.displayName(state_.language()) + QStringLiteral(" · ") + priceText;
    // Only a changed text is written, and its size is then settled anew; most refreshes leave the
    // chips' text as it is, and the layout with it.
    if (chip.chip->text() != text) {
      chip.chip->setText(text);
      holdSizeAcrossSelection(chip.chip);
    }
    setSelectedStyle(chip.chip, state_.isChosen(chip.groupId, chip.option, chip.index));
  }

  const bool percent = state_.discountIsPercent();
  markMode(percentMode_, percent);
  markMode(amountMode_, !percent);
  discountPrefix_->setText(percent ? QStringLiteral("%") : orvo::tr(QStringLiteral("pos.discount.currency")));
  discountField_->setPlaceholderText(options_.useModern ? (percent ? QStringLiteral("0") : QStringLiteral("0.00")) : QString());

  minus_->setEnabled(state_.canDecrease());

  // What the cart's row, its footer and the invoice will show for the line.
  total_->setText(formatSar(static_cast<double>(state_.lineTotalCents()) / 100));
  // One unit: its price and what the add-ons add, adding up to what a unit of the line charges.
  const AddonUnitBreakdown unit = state_.unitBreakdown();
  // Shown only when the add-ons add something; otherwise the total is the unit price times the
  // quantity, less any discount, with nothing to break down.
  totalBreakdown_->setVisible(state_.addonsTotal() > 0);
  totalBreakdown_->setText(orvo::tr(QStringLiteral("pos.addons.total_breakdown"),
                                    {{QStringLiteral("base"), formatSar(static_cast<double>(unit.baseCents) / 100)},
                                     {QStringLiteral("addons"), formatSar(static_cast<double>(unit.addonsCents) / 100)}}));
}

// A problem is reported and the sheet stays open with everything entered. Only input that passes
// validate reaches buildSelection; isError merely picks the kind of notification.
void PosProductAddonSheet::submit() {
  if (const std::optional<AddonSheetProblem> problem = state_.validate()) {
    const QString message = orvo::tr(problem->key, problem->args);
    if (problem->isError) {
      showPosErrorNotification(this, message);
    } else {
      showPosNotification(this, message);
    }
    return;
  }
  close_(state_.buildSelection());
}

QCoro::Task<std::optional<ProductAddonSelection>> showPosProductAddonDialog(
    const QWidget* context, ProviderContainer* container, Product product, std::optional<ProductPackaging> packaging,
    double startingUnitPrice, std::optional<ProductAddonSelection> initial, bool isEdit, bool useModern) {
  const bool phone = AppAdaptive::isMobile(context);
  const QSize area = dialogArea(context);
  // Copies all it needs, as it is moved into the host. The container is copied as a bare pointer
  // and must outlive the sheet.
  PosDialogBuilder builder = [=](PosBlurredDialogShell& dialog) -> QWidget* {
    QPointer<PosBlurredDialogShell> shell(&dialog);
    PosProductAddonSheet::Options options{
        .initial = initial, .isEdit = isEdit, .useModern = useModern, .phone = phone, .window = area};
    auto* sheet = new PosProductAddonSheet(container, product, packaging, startingUnitPrice, options,
                                           [shell](std::optional<ProductAddonSelection> selection) {
                                             // When the shell is already gone there is nobody left
                                             // to answer, and the selection is dropped.
                                             if (!shell) return;
                                             if (selection) {
                                               shell->finish(*selection);
                                             } else {
                                               // An empty value means closed without an answer,
                                               // which the caller receives as an empty optional.
                                               shell->finish({});
                                             }
                                           });
    if (!phone) {
      const QSize window = options.window;
      const int maxWidth = useModern ? 520 : 480;
      // A modern sheet is 520 wide in a window of 1280, 368 in one of 400 and 300 in one of 320.
      sheet->setFixedWidth(std::min(maxWidth, std::max(300, window.width() - 32)));
      // In a window 800 high the limit is 720 for the modern look and 704 for the classic.
      // sizeHint reads this limit, and beyond it the body scrolls.
      sheet->setMaximumHeight(static_cast<int>(window.height() * (useModern ? 0.90 : 0.88)));
      if (useModern) addSoftShadow(sheet, 24, 8, tokensOf(sheet).colors.shadow);
    }
    return sheet;
  };
  std::optional<ProductAddonSelection> answer;
  if (phone) {
    auto sheet = showPosBottomSheet<ProductAddonSelection>(context, std::move(builder));
    answer = co_await std::move(sheet);
  } else {
    auto dialog = showPosBlurredDialog<ProductAddonSelection>(context, std::move(builder));
    answer = co_await std::move(dialog);
  }
  // Done on both paths and after a cancel too: the keyboard may still be up for a field that no
  // longer exists, and the caller goes on only once the hiding is finished.
  auto hide = PosSoftKeyboard::hide();
  co_await std::move(hide);
  co_return answer;
}

}  // namespace orvo
