#include "features/auth/screens/login_screen.h"

#include <QAction>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "core/config/api_config.h"
#include "core/layout/app_adaptive.h"
#include "core/layout/app_ui_zoom.h"
#include "core/localization/app_locale.h"
#include "core/services/auth_api_exception.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/sign_in_notice.h"
#include "features/auth/providers/tenant_scope_invalidation.h"
#include "features/settings/providers/app_settings_notifier.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

const QColor kAccent(0x33, 0x7A, 0xB7);
const QColor kMuted(0x64, 0x74, 0x8B);
const QColor kChipText(0x1E, 0x29, 0x3B);
constexpr int kCardMaxWidth = 400;
constexpr int kCompactOverlap = 32;

QLabel* makeLabel(const QString& text, const char* name, qreal px, QFont::Weight weight, const QString& colour,
                  QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
  AppUiZoom::setFontPx(label, px, weight);
  return label;
}

QCoro::Task<void> signIn(QPointer<LoginScreen> screen, ProviderContainer* container, QString email,
                         QString password) {
  std::optional<QString> error;
  try {
    auto login = container->notifier(authProvider).login(email, password);
    co_await std::move(login);
    if (screen) scheduleTenantScopeInvalidation(*container, screen);
  } catch (const AuthApiException& e) {
    const std::optional<int> status = e.statusCode();
    if (status == 401 || status == 422) {
      error = orvo::tr(QStringLiteral("pos.login.invalid_credentials"));
    } else if (e.message().trimmed().isEmpty()) {
      error = orvo::tr(QStringLiteral("pos.login.failed"));
    } else {
      error = e.message();
    }
  } catch (...) {
    error = orvo::tr(QStringLiteral("pos.login.failed"));
  }
  if (!screen) co_return;
  screen->finishSignIn(error);
}

QCoro::Task<void> saveEnvironment(ProviderContainer* container, QString id) {
  const AppSettings settings = container->read(appSettingsProvider);
  auto saving = container->notifier(appSettingsProvider).save(settings.copyWith({.apiEnvironment = id}));
  co_await std::move(saving);
}

}  // namespace

// --- LoginTopBarChip ---

LoginTopBarChip::LoginTopBarChip(QWidget* parent) : QToolButton(parent) {
  setPopupMode(QToolButton::InstantPopup);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  AppUiZoom::setFontPx(this, 12, QFont::DemiBold);
}

void LoginTopBarChip::setChip(const QPixmap& icon, const QString& label) {
  icon_ = icon;
  setText(label);
  updateGeometry();
  update();
}

QSize LoginTopBarChip::sizeHint() const {
  const int textWidth = fontMetrics().horizontalAdvance(text());
  return {12 + 16 + 6 + textWidth + 4 + 14 + 10, 32};
}

void LoginTopBarChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 1));
  painter.setBrush(underMouse() ? QColor(0xF8, 0xFA, 0xFC) : Qt::white);
  painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

  const bool rtl = isRightToLeft();
  const int h = height();
  // Start to end: icon, label, arrow.
  auto at = [&](int x, int w) { return rtl ? width() - x - w : x; };
  painter.drawPixmap(at(12, 16), (h - 16) / 2, icon_);
  painter.setPen(kChipText);
  painter.setFont(font());
  const int textWidth = fontMetrics().horizontalAdvance(text());
  painter.drawText(QRect(at(12 + 16 + 6, textWidth), 0, textWidth, h), Qt::AlignCenter, text());
  painter.drawPixmap(at(12 + 16 + 6 + textWidth + 4, 14), (h - 14) / 2,
                     lineIconPixmap(LineIcon::chevronDown, kMuted, 14));
}

// --- LoginBrandPanel ---

LoginBrandPanel::LoginBrandPanel(bool compact, QWidget* parent) : QWidget(parent), compact_(compact) {
  setObjectName(compact ? QStringLiteral("loginMobileHeader") : QStringLiteral("loginBrandPanel"));
  auto* layout = new QVBoxLayout(this);
  const int markSize = compact ? static_cast<int>(AppAdaptive::scale(parent, 56, 44)) : 72;
  if (compact) {
    layout->setContentsMargins(24, 56, 24, kCompactOverlap + 28);
    layout->setSpacing(10);
  } else {
    layout->setContentsMargins(56, 56, 56, 40);
    layout->setSpacing(14);
    layout->addStretch(2);
  }
  auto* mark = new QLabel(this);
  mark->setObjectName(QStringLiteral("loginBrandMark"));
  mark->setFixedSize(markSize, markSize);
  mark->setAlignment(Qt::AlignCenter);
  mark->setPixmap(lineIconPixmap(LineIcon::storefront, Qt::white, markSize / 2));
  mark->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.16); border-radius: %1px;").arg(markSize / 4));
  layout->addWidget(mark, 0, compact ? Qt::AlignHCenter : Qt::AlignLeading);

  // The start edge of the screen, whatever the direction of the text itself ("OrvoPos" stays on the
  // right in Arabic).
  const Qt::Alignment start = Qt::AlignAbsolute | (QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
  const Qt::Alignment textAlign = compact ? Qt::AlignHCenter : start;
  auto* brand = makeLabel(orvo::tr(QStringLiteral("app.brand")), "loginBrandName",
                          compact ? AppAdaptive::scale(parent, 26, 22) : 34, QFont::Bold, QStringLiteral("#FFFFFF"), this);
  brand->setAlignment(textAlign);
  layout->addWidget(brand);
  auto* tagline = makeLabel(orvo::tr(QStringLiteral("pos.login.tagline")), "loginTagline",
                            compact ? AppAdaptive::scale(parent, 14, 12) : 17, QFont::Normal,
                            QStringLiteral("rgba(255,255,255,0.85)"), this);
  tagline->setAlignment(textAlign);
  layout->addWidget(tagline);

  if (!compact) {
    layout->addStretch(3);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    auto* shield = new QLabel(this);
    shield->setPixmap(lineIconPixmap(LineIcon::shield, QColor(255, 255, 255, 200), 20));
    footer->addWidget(shield);
    footer->addWidget(makeLabel(orvo::tr(QStringLiteral("pos.login.subtitle")), "loginBrandFooter", 13, QFont::Normal,
                                QStringLiteral("rgba(255,255,255,0.75)"), this),
                      1);
    layout->addLayout(footer);
  }
}

void LoginBrandPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  QPainterPath shape;
  if (compact_) {
    // Rounded lower corners.
    const qreal r = 28;
    shape.moveTo(area.topLeft());
    shape.lineTo(area.topRight());
    shape.lineTo(area.right(), area.bottom() - r);
    shape.quadTo(area.bottomRight(), QPointF(area.right() - r, area.bottom()));
    shape.lineTo(area.left() + r, area.bottom());
    shape.quadTo(area.bottomLeft(), QPointF(area.left(), area.bottom() - r));
    shape.closeSubpath();
  } else {
    shape.addRect(area);
  }
  QLinearGradient gradient(area.topLeft(), area.bottomRight());
  gradient.setColorAt(0, QColor(0x0B, 0x25, 0x45));
  gradient.setColorAt(0.55, QColor(0x13, 0x3C, 0x6E));
  gradient.setColorAt(1, QColor(0x1F, 0x5E, 0xA8));
  painter.fillPath(shape, gradient);
  painter.setClipPath(shape);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 14));
  const qreal big = std::max(area.width(), area.height()) * 0.55;
  painter.drawEllipse(QPointF(area.right() - big * 0.25, area.top() + big * 0.2), big * 0.6, big * 0.6);
  painter.setBrush(QColor(255, 255, 255, 10));
  painter.drawEllipse(QPointF(area.left() + big * 0.1, area.bottom() - big * 0.05), big * 0.45, big * 0.45);
}

// --- LoginScreen ---

LoginScreen::LoginScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("loginScreen"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#loginScreen { background: #F5F8FB; }"));
  pages_ = new QStackedLayout(this);
  pages_->setContentsMargins(0, 0, 0, 0);

  // Wide: the brand panel on the start side, the form centred on the end side.
  widePage_ = new QWidget(this);
  auto* row = new QHBoxLayout(widePage_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(new LoginBrandPanel(false, widePage_), 1);
  auto* wideScroll = new QScrollArea(widePage_);
  wideScroll->setWidgetResizable(true);
  wideScroll->setFrameShape(QFrame::NoFrame);
  wideScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  wideFormHolder_ = new QWidget;
  wideFormHolder_->setObjectName(QStringLiteral("loginWideForm"));
  wideFormHolder_->setStyleSheet(QStringLiteral("#loginWideForm { background: #F5F8FB; }"));
  auto* holder = new QVBoxLayout(wideFormHolder_);
  holder->setContentsMargins(32, 72, 32, 32);
  holder->addStretch(1);
  wideFormRow_ = new QHBoxLayout;
  wideFormRow_->addStretch(1);
  wideFormRow_->addStretch(1);
  holder->addLayout(wideFormRow_);
  holder->addStretch(1);
  wideScroll->setWidget(wideFormHolder_);
  row->addWidget(wideScroll, 1);
  pages_->addWidget(widePage_);

  // Compact: the header on top and the card pulled up over its lower edge.
  compactScroll_ = new QScrollArea(this);
  compactScroll_->setFrameShape(QFrame::NoFrame);
  compactScroll_->setWidgetResizable(false);
  compactScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  compactScroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  compactPage_ = new QWidget;
  compactPage_->setObjectName(QStringLiteral("loginCompactPage"));
  compactPage_->setStyleSheet(QStringLiteral("#loginCompactPage { background: #F5F8FB; }"));
  compactScroll_->setWidget(compactPage_);
  pages_->addWidget(compactScroll_);

  card_ = buildFormCard();
  buildChips();
  consumer_->watch(appSettingsProvider, [this](const AppSettings&) { refreshChips(); });
  // Why the form is back when the program ended the session by itself.
  consumer_->watch(signInNoticeProvider, [this](const std::optional<QString>& notice) {
    if (notice && !signingIn_) setError(orvo::tr(*notice));
  });
  arrange();
}

QWidget* LoginScreen::buildFormCard() {
  auto* card = new QWidget;
  card->setObjectName(QStringLiteral("loginFormCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  card->setMaximumWidth(kCardMaxWidth);
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  card->setStyleSheet(QStringLiteral("#loginFormCard { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 18px; }"));
  addSoftShadow(card, 28, 8, QColor(15, 23, 42, 28));

  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(28, 28, 28, 22);
  layout->setSpacing(0);

  title_ = makeLabel(orvo::tr(QStringLiteral("pos.login.title")), "loginTitle", 26, QFont::Bold, QStringLiteral("#0F172A"), card);
  layout->addWidget(title_);
  layout->addSpacing(6);
  layout->addWidget(makeLabel(orvo::tr(QStringLiteral("pos.login.subtitle")), "loginSubtitle", 13, QFont::Normal,
                              QStringLiteral("#64748B"), card));
  layout->addSpacing(20);

  errorBox_ = new QWidget(card);
  errorBox_->setObjectName(QStringLiteral("loginErrorBox"));
  errorBox_->setAttribute(Qt::WA_StyledBackground);
  errorBox_->setStyleSheet(QStringLiteral(
      "#loginErrorBox { background: #FDECEC; border: 1px solid #F5C2C0; border-radius: 10px; }"));
  auto* errorRow = new QHBoxLayout(errorBox_);
  errorRow->setContentsMargins(12, 10, 12, 10);
  errorRow->setSpacing(10);
  auto* errorIcon = new QLabel(errorBox_);
  errorIcon->setPixmap(lineIconPixmap(LineIcon::errorCircle, QColor(0xC6, 0x28, 0x28), 18));
  errorIcon->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
  errorLabel_ = makeLabel(QString(), "loginErrorText", 13, QFont::Medium, QStringLiteral("#B3261E"), errorBox_);
  errorLabel_->setStyleSheet(QStringLiteral("color: #B3261E; background: transparent; border: none;"));
  errorRow->addWidget(errorLabel_, 1);
  errorBox_->hide();
  layout->addWidget(errorBox_);
  layout->addSpacing(4);

  auto field = [&](const QString& caption, LineIcon icon, const char* name, QLabel*& errorLabel) {
    layout->addSpacing(12);
    layout->addWidget(makeLabel(caption, "loginFieldCaption", 12, QFont::DemiBold, QStringLiteral("#334155"), card));
    layout->addSpacing(6);
    auto* edit = new QLineEdit(card);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumHeight(44);
    edit->addAction(QIcon(lineIconPixmap(icon, kMuted, 18)), QLineEdit::LeadingPosition);
    edit->setStyleSheet(QStringLiteral("QLineEdit { border-radius: 10px; padding: 4px 8px; }"));
    AppUiZoom::setFontPx(edit, 14);
    layout->addWidget(edit);
    errorLabel = makeLabel(QString(), "loginFieldError", 12, QFont::Normal, QStringLiteral("#C62828"), card);
    errorLabel->setObjectName(QString::fromLatin1(name) + QStringLiteral("Error"));
    errorLabel->hide();
    layout->addSpacing(4);
    layout->addWidget(errorLabel);
    return edit;
  };
  email_ = field(orvo::tr(QStringLiteral("pos.login.email")), LineIcon::mail, "loginEmail", emailError_);
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  password_ = field(orvo::tr(QStringLiteral("pos.login.password")), LineIcon::lock, "loginPassword", passwordError_);
  password_->setEchoMode(QLineEdit::Password);
  eye_ = password_->addAction(QIcon(), QLineEdit::TrailingPosition);
  eye_->setObjectName(QStringLiteral("loginPasswordToggle"));
  connect(eye_, &QAction::triggered, this, &LoginScreen::togglePassword);
  passwordHidden_ = false;
  togglePassword();  // hidden at first, with its icon and tooltip

  connect(email_, &QLineEdit::returnPressed, this, [this] { password_->setFocus(Qt::TabFocusReason); });
  connect(password_, &QLineEdit::returnPressed, this, &LoginScreen::login);

  layout->addSpacing(22);
  signIn_ = new QPushButton(orvo::tr(QStringLiteral("pos.login.sign_in")), card);
  signIn_->setObjectName(QStringLiteral("loginSignIn"));
  signIn_->setProperty("variant", QStringLiteral("primary"));
  signIn_->setCursor(Qt::PointingHandCursor);
  signIn_->setFixedHeight(52);
  signIn_->setStyleSheet(QStringLiteral("QPushButton { border-radius: 12px; }"));
  AppUiZoom::setFontPx(signIn_, 15, QFont::DemiBold);
  spinner_ = BusySpinner::centredIn(signIn_, 22, Qt::white, 2.5);
  spinner_->hide();
  connect(signIn_, &QPushButton::clicked, this, &LoginScreen::login);
  layout->addWidget(signIn_);

  layout->addSpacing(20);
  auto* footer = makeLabel(orvo::tr(QStringLiteral("pos.login.copyright"), {{QStringLiteral("year"), QDate::currentDate().year()}}),
                           "loginCopyright", 11, QFont::Normal, QStringLiteral("#94A3B8"), card);
  footer->setAlignment(Qt::AlignCenter);
  layout->addWidget(footer);
  return card;
}

void LoginScreen::buildChips() {
  chips_ = new QWidget(this);
  chips_->setObjectName(QStringLiteral("loginChips"));
  auto* row = new QHBoxLayout(chips_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);

  envChip_ = new LoginTopBarChip(chips_);
  envChip_->setObjectName(QStringLiteral("loginApiToggle"));
  envChip_->setToolTip(orvo::tr(QStringLiteral("pos.login.api_server")));
  auto* envMenu = new QMenu(envChip_);
  envMenu->setObjectName(QStringLiteral("loginApiMenu"));
  for (const ApiEnvironmentOption& option : ApiConfig::environments()) {
    QAction* action = envMenu->addAction(orvo::tr(option.labelKey));
    action->setData(option.id);
    connect(action, &QAction::triggered, this, [this, id = option.id] { chooseEnvironment(id); });
  }
  envChip_->setMenu(envMenu);
  row->addWidget(envChip_);

  localeChip_ = new LoginTopBarChip(chips_);
  localeChip_->setObjectName(QStringLiteral("loginLocaleToggle"));
  localeChip_->setToolTip(orvo::tr(QStringLiteral("pos.menu.language")));
  auto* localeMenu = new QMenu(localeChip_);
  localeMenu->setObjectName(QStringLiteral("loginLocaleMenu"));
  for (const auto& [code, key] : {std::pair{TranslationLoader::kEnglish, "pos.menu.english"},
                                  std::pair{TranslationLoader::kArabic, "pos.menu.arabic"}}) {
    QAction* action = localeMenu->addAction(orvo::tr(QString::fromLatin1(key)));
    action->setData(code);
    connect(action, &QAction::triggered, this, [this, code = code] { chooseLanguage(code); });
  }
  localeChip_->setMenu(localeMenu);
  row->addWidget(localeChip_);
  refreshChips();
}

void LoginScreen::refreshChips() {
  const ApiEnvironmentOption current = ApiConfig::environmentById(container_.read(appSettingsProvider).apiEnvironment);
  envChip_->setChip(lineIconPixmap(LineIcon::server, kAccent, 16), orvo::tr(current.labelKey));
  const bool arabic = TranslationLoader::instance().language() == TranslationLoader::kArabic;
  localeChip_->setChip(lineIconPixmap(LineIcon::globe, kAccent, 16),
                       arabic ? QStringLiteral("AR") : QStringLiteral("EN"));
  chips_->adjustSize();
  placeChips();
}

void LoginScreen::chooseEnvironment(const QString& id) {
  const QString current = ApiConfig::environmentById(container_.read(appSettingsProvider).apiEnvironment).id;
  if (id == current) return;
  spawn(saveEnvironment(&container_, id), "api environment switch");
}

void LoginScreen::chooseLanguage(const QString& code) {
  spawn(applyAndPersistLocale(container_, code), "language switch");
}

void LoginScreen::resizeEvent(QResizeEvent*) { arrange(); }

void LoginScreen::arrange() {
  const bool wide = width() >= kWideFrom;
  if (!arranged_ || wide != wide_) {
    arranged_ = true;
    wide_ = wide;
    if (wide) {
      card_->setParent(wideFormHolder_);
      wideFormRow_->insertWidget(1, card_, 100);  // as wide as it may be, centred between the stretches
      AppUiZoom::setFontPx(title_, 26, QFont::Bold);
      pages_->setCurrentWidget(widePage_);
    } else {
      if (!compactHeader_) compactHeader_ = new LoginBrandPanel(true, compactPage_);
      card_->setParent(compactPage_);
      AppUiZoom::setFontPx(title_, 22, QFont::Bold);
      pages_->setCurrentWidget(compactScroll_);
    }
    card_->show();
  }
  if (!wide_) placeCompact();
  placeChips();
}

void LoginScreen::placeCompact() {
  const int viewWidth = compactScroll_->viewport()->width() > 0 ? compactScroll_->viewport()->width() : width();
  const int headerHeight = compactHeader_->sizeHint().height();
  compactHeader_->setGeometry(0, 0, viewWidth, headerHeight);
  const int cardWidth = std::min(kCardMaxWidth, viewWidth - 32);
  const int fitted = card_->layout()->totalHeightForWidth(cardWidth);
  const int cardHeight = fitted > 0 ? fitted : card_->sizeHint().height();
  const int top = headerHeight - kCompactOverlap;
  card_->setGeometry((viewWidth - cardWidth) / 2, top, cardWidth, cardHeight);
  compactPage_->resize(viewWidth, std::max(compactScroll_->viewport()->height(), top + cardHeight + 24));
  card_->raise();
}

void LoginScreen::placeChips() {
  if (!chips_) return;
  const QSize size = chips_->sizeHint();
  const int x = isRightToLeft() ? 16 : width() - 16 - size.width();
  chips_->setGeometry(x, 16, size.width(), size.height());
  chips_->raise();
}

bool LoginScreen::validate() {
  const bool emailOk = !email_->text().trimmed().isEmpty();
  const bool passwordOk = !password_->text().isEmpty();
  emailError_->setText(orvo::tr(QStringLiteral("pos.login.required_email")));
  emailError_->setVisible(!emailOk);
  email_->setProperty("invalid", !emailOk);
  repolish(email_);
  passwordError_->setText(orvo::tr(QStringLiteral("pos.login.required_password")));
  passwordError_->setVisible(!passwordOk);
  password_->setProperty("invalid", !passwordOk);
  repolish(password_);
  if (!wide_) placeCompact();
  return emailOk && passwordOk;
}

void LoginScreen::login() {
  if (!validate() || signingIn_) return;
  setSigningIn(true);
  setError(std::nullopt);
  spawn(signIn(QPointer<LoginScreen>(this), &container_, email_->text().trimmed(), password_->text()), "sign in");
}

void LoginScreen::finishSignIn(const std::optional<QString>& error) {
  if (error) setError(error);
  setSigningIn(false);
}

void LoginScreen::setError(const std::optional<QString>& error) {
  error_ = error;
  errorLabel_->setText(error.value_or(QString()));
  errorBox_->setVisible(error.has_value());
  if (!wide_) placeCompact();
}

void LoginScreen::setSigningIn(bool running) {
  signingIn_ = running;
  signIn_->setEnabled(!running);
  signIn_->setText(running ? QString() : orvo::tr(QStringLiteral("pos.login.sign_in")));
  spinner_->setVisible(running);
}

void LoginScreen::togglePassword() {
  passwordHidden_ = !passwordHidden_;
  password_->setEchoMode(passwordHidden_ ? QLineEdit::Password : QLineEdit::Normal);
  // An open eye while the text is hidden, a crossed-out eye while it shows.
  eye_->setIcon(QIcon(lineIconPixmap(passwordHidden_ ? LineIcon::eye : LineIcon::eyeOff, kMuted, 18)));
  eye_->setToolTip(orvo::tr(passwordHidden_ ? QStringLiteral("pos.login.show_password") : QStringLiteral("pos.login.hide_password")));
}

}  // namespace orvo
