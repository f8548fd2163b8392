/*
 * Shows the sign-in form, in one card that moves between two pages: beside a brand panel when the
 * window is wide, or pulled up over a header on a hand-placed scrolling page when it is not. Typed
 * text goes to the login draft as it changes and is read back when a screen is built. Pressing
 * sign in checks the fields, marks the form busy and starts a coroutine, which reports back
 * through finishSignIn() if the screen still exists. Two chips float over both pages and switch
 * the API environment and the language. The card and the chips must be built before the draft is
 * restored, and sizes are worked out on show and resize, not in the constructor.
 */
#include "features/auth/screens/login_screen.h"

#include <QAction>
#include <QActionGroup>
#include <QDate>
#include <QGraphicsDropShadowEffect>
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
#include "features/auth/providers/login_draft.h"
#include "features/auth/providers/sign_in_notice.h"
#include "features/auth/providers/tenant_scope_invalidation.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/enter_activates.h"
#include "platform/ui/look_icon.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/reading_direction.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

constexpr int kCardMaxWidth = 400;
// Used twice, and the two must agree: the compact header adds it to its bottom margin, and
// placeCompact() moves the card up by it, so the card covers empty header and not the tagline.
constexpr int kCompactOverlap = 32;

// A label in a text role of the look (see look_style_sheet.h).
QLabel* makeLabel(const QString& text, const char* name, qreal px, QFont::Weight weight, const char* role,
                  QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);  // the back end's messages as they are
  label->setText(text);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  label->setProperty("role", QLatin1String(role));
  AppUiZoom::setFontPx(label, px, weight);
  return label;
}

// Runs one sign-in and turns its outcome into an optional message: empty means success. The e-mail
// and password are taken by value, so they live in the coroutine's frame across the wait whatever
// happens to the fields. The screen is a QPointer because it may be destroyed meanwhile; the
// container is a plain pointer and has to outlive the task.
QCoro::Task<void> signIn(QPointer<LoginScreen> screen, ProviderContainer* container, QString email,
                         QString password) {
  std::optional<QString> error;
  try {
    auto login = container->notifier(authProvider).login(email, password);
    co_await std::move(login);
    // Reached only when login() did not throw, so a failed attempt leaves the draft in place. The
    // draft is cleared even if the screen has gone, while the invalidation below needs the screen.
    container->notifier(loginDraftProvider).clear();
    if (screen) scheduleTenantScopeInvalidation(*container, screen);
  } catch (const AuthApiException& e) {
    const std::optional<int> status = e.statusCode();
    // A status of 401 or 422 gets the translated wrong-credentials text, whatever the server
    // wrote. Other failures, including one without a status (an empty optional equals no number),
    // show the server's own message, or the general text if that is blank.
    if (status == 401 || status == 422) {
      error = orvo::tr(QStringLiteral("pos.login.invalid_credentials"));
    } else if (e.message().trimmed().isEmpty()) {
      error = orvo::tr(QStringLiteral("pos.login.failed"));
    } else {
      error = e.message();
    }
  } catch (...) {
    // Catches what is left, so that an unexpected exception still reaches finishSignIn() and the
    // button does not stay busy.
    error = orvo::tr(QStringLiteral("pos.login.failed"));
  }
  if (!screen) co_return;
  screen->finishSignIn(error);
}

// Saves the current settings with another environment id. The record is read when the task runs
// and copied with that one field replaced, so the rest is written back as it was. Exceptions are
// not caught here and pass to whoever runs the task.
QCoro::Task<void> saveEnvironment(ProviderContainer* container, QString id) {
  const AppSettings settings = container->read(appSettingsProvider);
  auto saving = container->notifier(appSettingsProvider).save(settings.copyWith({.apiEnvironment = id}));
  co_await std::move(saving);
}

}  // namespace

// --- LoginTopBarChip ---

LoginTopBarChip::LoginTopBarChip(QWidget* parent) : QToolButton(parent) {
  setCursor(Qt::PointingHandCursor);
  // Hover makes Qt repaint the chip as the pointer enters and leaves; paintEvent() needs that,
  // since it picks the fill from underMouse().
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  AppUiZoom::setFontPx(this, 12, QFont::DemiBold);
  connect(this, &QToolButton::clicked, this, &LoginTopBarChip::openMenu);
  // The chip paints its colours itself, so a change of look shows only after a repaint.
  connect(&LookChanges::instance(), &LookChanges::changed, this, qOverload<>(&QWidget::update));
}

void LoginTopBarChip::setChip(LineIcon icon, const QString& label) {
  icon_ = icon;
  setText(label);
  // sizeHint() depends on the text's width, so the row has to ask for it again after a new label.
  updateGeometry();
  update();
}

void LoginTopBarChip::setChoices(QMenu* menu) { menu_ = menu; }

// Global position for the menu. With a window from 0 to 1000 and a chip at x 800, 100 wide, a
// 180-pixel menu starts at 800 + 100 - 180 = 720. With the chip at x 50 the sum is -30, which is
// moved to 0. Right to left, the chip's left edge is its end edge, so the menu starts there. The
// height is not limited.
QPoint LoginTopBarChip::menuPosition(QSize menuSize) const {
  // Below the chip, its end edge on the chip's end edge, and kept inside the window.
  const QWidget* top = window();
  const QRect area(top->mapToGlobal(QPoint(0, 0)), top->size());
  const QPoint below = mapToGlobal(QPoint(0, height() + 4));
  int x = isRightToLeft() ? below.x() : below.x() + width() - menuSize.width();
  // QRect::right() is the last pixel inside, hence the + 1. The left limit is applied last, so a
  // menu wider than the window keeps its left edge visible.
  x = std::max(area.left(), std::min(x, area.right() + 1 - menuSize.width()));
  return {x, below.y()};
}

void LoginTopBarChip::openMenu() {
  if (!menu_) return;
  // A menu is a window of its own, and Qt does not pass a widget's direction on to child windows,
  // so it is copied at each opening.
  menu_->setLayoutDirection(layoutDirection());
  menu_->popup(menuPosition(menu_->sizeHint()));
}

QSize LoginTopBarChip::sizeHint() const {
  const int textWidth = fontMetrics().horizontalAdvance(text());
  // Start padding, icon, gap, text, gap, arrow, end padding. Text 40 pixels wide gives 102.
  // paintEvent() places its parts with the same numbers, so a change here has to be made there
  // too.
  return {12 + 16 + 6 + textWidth + 4 + 14 + 10, 32};
}

void LoginTopBarChip::paintEvent(QPaintEvent*) {
  const ColorTokens colours = tokensOf(this).colors;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The 2-pixel focus pen reaches 1 pixel to either side of its path, so the box is drawn in by 1
  // to keep the outline from being cut off at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  painter.setPen(QPen(hasFocus() ? colours.primary : colours.border, hasFocus() ? 2 : 1));
  painter.setBrush(underMouse() ? colours.background : colours.surface);
  painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

  // Positions below are counted from the start edge, and the helper mirrors them for right to
  // left: in a chip 102 wide, the icon at 12 with width 16 lands at 102 - 12 - 16 = 74.
  const bool rtl = isRightToLeft();
  const int h = height();
  // Start to end: icon, label, arrow.
  auto at = [&](int x, int w) { return rtl ? width() - x - w : x; };
  painter.drawPixmap(at(12, 16), (h - 16) / 2, lineIconPixmap(icon_, colours.primary, 16));
  painter.setPen(colours.onSurface);
  painter.setFont(font());
  const int textWidth = fontMetrics().horizontalAdvance(text());
  painter.drawText(QRect(at(12 + 16 + 6, textWidth), 0, textWidth, h), Qt::AlignCenter, text());
  painter.drawPixmap(at(12 + 16 + 6 + textWidth + 4, 14), (h - 14) / 2,
                     lineIconPixmap(LineIcon::chevronDown, colours.muted, 14));
}

// --- LoginBrandPanel ---

LoginBrandPanel::LoginBrandPanel(bool compact, QWidget* parent) : QWidget(parent), compact_(compact) {
  setObjectName(compact ? QStringLiteral("loginMobileHeader") : QStringLiteral("loginBrandPanel"));
  auto* layout = new QVBoxLayout(this);
  const int markSize = compact ? static_cast<int>(AppAdaptive::scale(parent, 56, 44)) : 72;
  if (compact) {
    // The bottom margin comes to 60; the card covers 32 of it, which leaves 28 pixels of brand
    // colour between the tagline and the card.
    layout->setContentsMargins(24, 56, 24, kCompactOverlap + 28);
    layout->setSpacing(10);
  } else {
    layout->setContentsMargins(56, 56, 56, 40);
    layout->setSpacing(14);
    // Together with the stretch of 3 before the footer, this splits the spare height 2 to 3: of
    // 500 spare pixels, 200 go above the mark and 300 below the tagline. The content so sits a
    // little above the middle.
    layout->addStretch(2);
  }
  // The icon is told which colour token to use, not a colour. It is drawn at half the tile's size,
  // 36 in a tile of 72.
  auto* mark = new LookIcon(LineIcon::storefront, &ColorTokens::onBrand, markSize / 2, this);
  mark->setObjectName(QStringLiteral("loginBrandMark"));
  mark->setProperty("iconTile", QStringLiteral("brand"));
  mark->setFixedSize(markSize, markSize);
  layout->addWidget(mark, 0, compact ? Qt::AlignHCenter : Qt::AlignLeading);

  // The start edge of the screen, whatever the direction of the text itself ("OrvoPos" stays on the
  // right in Arabic).
  const Qt::Alignment start = readingStartAlignment(QGuiApplication::isRightToLeft());
  const Qt::Alignment textAlign = compact ? Qt::AlignHCenter : start;
  auto* brand = makeLabel(orvo::tr(QStringLiteral("app.brand")), "loginBrandName",
                          compact ? AppAdaptive::scale(parent, 26, 22) : 34, QFont::Bold, "onBrand", this);
  brand->setAlignment(textAlign);
  layout->addWidget(brand);
  auto* tagline = makeLabel(orvo::tr(QStringLiteral("pos.login.tagline")), "loginTagline",
                            compact ? AppAdaptive::scale(parent, 14, 12) : 17, QFont::Normal, "onBrandMuted", this);
  tagline->setAlignment(textAlign);
  layout->addWidget(tagline);

  if (!compact) {
    layout->addStretch(3);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    footer->addWidget(new LookIcon(LineIcon::shield, &ColorTokens::onBrandMuted, 20, this));
    footer->addWidget(makeLabel(orvo::tr(QStringLiteral("pos.login.subtitle")), "loginBrandFooter", 13, QFont::Normal,
                                "onBrandMuted", this),
                      1);
    layout->addLayout(footer);
  }
  connect(&LookChanges::instance(), &LookChanges::changed, this, qOverload<>(&QWidget::update));
}

void LoginBrandPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  QPainterPath shape;
  if (compact_) {
    // Rounded lower corners.
    const qreal r = 28;
    // Each lower corner is a curve with the corner point as its control point. What lies outside
    // the shape is left unpainted, so the page shows through there.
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
  const ColorTokens colours = tokensOf(this).colors;
  QLinearGradient gradient(area.topLeft(), area.bottomRight());
  gradient.setColorAt(0, colours.brandStart);
  gradient.setColorAt(0.55, colours.brandMiddle);
  gradient.setColorAt(1, colours.brandEnd);
  painter.fillPath(shape, gradient);
  // The circles below reach past the panel's edges; the clip keeps them inside the shape, rounded
  // corners included.
  painter.setClipPath(shape);
  painter.setPen(Qt::NoPen);
  // Two faint circles of the brand's own ink.
  QColor faint = colours.onBrand;
  faint.setAlpha(14);
  painter.setBrush(faint);
  // Both circles scale with the longer side. For a panel of 800 by 600 this is 440: the first
  // circle has radius 264 around (690, 88), near the top right, the second radius 198 around (44,
  // 578), near the bottom left.
  const qreal big = std::max(area.width(), area.height()) * 0.55;
  painter.drawEllipse(QPointF(area.right() - big * 0.25, area.top() + big * 0.2), big * 0.6, big * 0.6);
  faint.setAlpha(10);
  painter.setBrush(faint);
  painter.drawEllipse(QPointF(area.left() + big * 0.1, area.bottom() - big * 0.05), big * 0.45, big * 0.45);
}

// --- LoginScreen ---

LoginScreen::LoginScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("loginScreen"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("surface", QStringLiteral("page"));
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
  wideFormHolder_ = new QWidget;
  wideFormHolder_->setObjectName(QStringLiteral("loginWideForm"));
  wideFormHolder_->setAttribute(Qt::WA_StyledBackground);
  wideFormHolder_->setProperty("surface", QStringLiteral("page"));
  auto* holder = new QVBoxLayout(wideFormHolder_);
  holder->setContentsMargins(32, 72, 32, 32);
  holder->addStretch(1);
  wideFormRow_ = new QHBoxLayout;
  // Two equal stretches with nothing between them yet; arrange() inserts the card at index 1, so
  // their order and number matter.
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
  // The page inside is not sized by the scroll area, because placeCompact() sets its size by hand
  // to let the card overlap the header.
  compactScroll_->setWidgetResizable(false);
  compactScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  compactPage_ = new QWidget;
  compactPage_->setObjectName(QStringLiteral("loginCompactPage"));
  compactPage_->setAttribute(Qt::WA_StyledBackground);
  compactPage_->setProperty("surface", QStringLiteral("page"));
  compactScroll_->setWidget(compactPage_);
  pages_->addWidget(compactScroll_);

  // The order counts: restoreDraft() writes into the fields the card creates, and the settings
  // watch calls refreshChips(), which uses the chips and their menus.
  card_ = buildFormCard();
  buildChips();
  restoreDraft();
  consumer_->watch(appSettingsProvider, [this](const AppSettings&) { refreshChips(); });
  // Why the form is back when the program ended the session by itself.
  consumer_->watch(signInNoticeProvider, [this](const std::optional<QString>& notice) {
    // The notice holds a translation key. It is passed over while a sign-in runs, so an old reason
    // does not appear over the attempt in progress; an empty notice leaves the present message
    // alone.
    if (notice && !signingIn_) setError(orvo::tr(*notice));
  });
  connect(&LookChanges::instance(), &LookChanges::changed, this, &LoginScreen::followLook);
  // Laid out once its real size is known (resizeEvent / showEvent), not at the default size first.
}

// Builds the card with its fields, error box and button, and returns it hidden. It belongs to the
// screen for now and gets its place, and its real parent, in arrange().
QWidget* LoginScreen::buildFormCard() {
  auto* card = new QWidget(this);  // placed by arrange() once the screen's size is known
  card->hide();
  card->setObjectName(QStringLiteral("loginFormCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  card->setProperty("surface", QStringLiteral("card"));
  card->setMaximumWidth(kCardMaxWidth);
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The effect is kept because its colour is fixed when made; followLook() sets it again when the
  // look changes.
  shadow_ = addSoftShadow(card, 28, 8, tokensOf(this).colors.shadow);

  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(28, 28, 28, 22);
  layout->setSpacing(0);

  title_ = makeLabel(orvo::tr(QStringLiteral("pos.login.title")), "loginTitle", 26, QFont::Bold, "title", card);
  layout->addWidget(title_);
  layout->addSpacing(6);
  layout->addWidget(
      makeLabel(orvo::tr(QStringLiteral("pos.login.subtitle")), "loginSubtitle", 13, QFont::Normal, "subtitle", card));
  layout->addSpacing(20);

  auto* errorBox = new QFrame(card);
  errorBox_ = errorBox;
  errorBox->setObjectName(QStringLiteral("loginErrorBox"));
  errorBox->setProperty("alert", QStringLiteral("error"));
  auto* errorRow = new QHBoxLayout(errorBox);
  errorRow->setContentsMargins(12, 10, 12, 10);
  errorRow->setSpacing(10);
  errorRow->addWidget(new LookIcon(LineIcon::errorCircle, &ColorTokens::onErrorSubtle, 18, errorBox), 0, Qt::AlignTop);
  errorLabel_ = makeLabel(QString(), "loginErrorText", 13, QFont::Medium, "", errorBox);
  errorRow->addWidget(errorLabel_, 1);
  errorBox->hide();
  layout->addWidget(errorBox);
  layout->addSpacing(4);

  // Adds one caption, input and hidden error line to the card. The input is returned and the error
  // label handed out through the reference, so one call fills both members. The error label's name
  // is built from the input's: "loginEmail" gives "loginEmailError".
  auto field = [&](const QString& caption, const char* name, QLabel*& errorLabel) {
    layout->addSpacing(12);
    auto* label = makeLabel(caption, "loginFieldCaption", 12, QFont::DemiBold, "fieldLabel", card);
    layout->addWidget(label);
    layout->addSpacing(6);
    auto* edit = new QLineEdit(card);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumHeight(44);
    label->setBuddy(edit);
    AppUiZoom::setFontPx(edit, 14);
    layout->addWidget(edit);
    errorLabel = makeLabel(QString(), "loginFieldError", 12, QFont::Normal, "fieldError", card);
    errorLabel->setObjectName(QString::fromLatin1(name) + QStringLiteral("Error"));
    errorLabel->hide();
    layout->addSpacing(4);
    layout->addWidget(errorLabel);
    return edit;
  };
  email_ = field(orvo::tr(QStringLiteral("pos.login.email")), "loginEmail", emailError_);
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  // The actions start with empty icons; refreshFieldIcons() paints them in the look's colour,
  // first through the togglePassword() call below.
  emailIcon_ = email_->addAction(QIcon(), QLineEdit::LeadingPosition);
  password_ = field(orvo::tr(QStringLiteral("pos.login.password")), "loginPassword", passwordError_);
  password_->setEchoMode(QLineEdit::Password);
  passwordIcon_ = password_->addAction(QIcon(), QLineEdit::LeadingPosition);
  eye_ = password_->addAction(QIcon(), QLineEdit::TrailingPosition);
  eye_->setObjectName(QStringLiteral("loginPasswordToggle"));
  connect(eye_, &QAction::triggered, this, &LoginScreen::togglePassword);
  // Set to the opposite of what is wanted, because the toggle flips it. The toggle touches the
  // icons of both fields, so it has to come after the three actions exist. It also calls
  // keepDraft(), which must still be held back by restoring_ here, or empty fields would replace
  // the draft before it is read.
  passwordHidden_ = false;
  togglePassword();  // hidden at first, with its icon and tooltip

  connect(email_, &QLineEdit::returnPressed, this, [this] { password_->setFocus(Qt::TabFocusReason); });
  connect(password_, &QLineEdit::returnPressed, this, &LoginScreen::login);
  connect(email_, &QLineEdit::textChanged, this, &LoginScreen::keepDraft);
  connect(password_, &QLineEdit::textChanged, this, &LoginScreen::keepDraft);

  layout->addSpacing(22);
  signIn_ = new QPushButton(orvo::tr(QStringLiteral("pos.login.sign_in")), card);
  signIn_->setObjectName(QStringLiteral("loginSignIn"));
  signIn_->setProperty("variant", QStringLiteral("primary"));
  signIn_->setCursor(Qt::PointingHandCursor);
  // The fixed height keeps the button the same size when its text is taken away for the spinner.
  signIn_->setFixedHeight(52);
  AppUiZoom::setFontPx(signIn_, 15, QFont::DemiBold);
  spinner_ = BusySpinner::centredIn(signIn_, 22, tokensOf(this).colors.onPrimary, 2.5);
  spinner_->setObjectName(QStringLiteral("loginSignInSpinner"));
  spinner_->hide();
  enterActivates(signIn_);
  connect(signIn_, &QPushButton::clicked, this, &LoginScreen::login);
  layout->addWidget(signIn_);

  layout->addSpacing(20);
  auto* footer = makeLabel(orvo::tr(QStringLiteral("pos.login.copyright"), {{QStringLiteral("year"), QDate::currentDate().year()}}),
                           "loginCopyright", 11, QFont::Normal, "muted", card);
  footer->setAlignment(Qt::AlignCenter);
  layout->addWidget(footer);
  setTabOrder(email_, password_);
  setTabOrder(password_, signIn_);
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
  // An action group is exclusive by default, so ticking one environment clears the tick of the one
  // before.
  auto* envGroup = new QActionGroup(envMenu);
  for (const ApiEnvironmentOption& option : ApiConfig::environments()) {
    QAction* action = envMenu->addAction(orvo::tr(option.labelKey));
    action->setData(option.id);
    action->setCheckable(true);
    envGroup->addAction(action);
    // Connected to triggered, which fires when the user picks an entry but not on setChecked().
    // The ticks that refreshChips() sets therefore never start a switch. The id is captured by
    // value, since the loop variable does not outlive the loop.
    connect(action, &QAction::triggered, this, [this, id = option.id] { chooseEnvironment(id); });
  }
  envChip_->setChoices(envMenu);
  row->addWidget(envChip_);

  localeChip_ = new LoginTopBarChip(chips_);
  localeChip_->setObjectName(QStringLiteral("loginLocaleToggle"));
  localeChip_->setToolTip(orvo::tr(QStringLiteral("pos.menu.language")));
  auto* localeMenu = new QMenu(localeChip_);
  localeMenu->setObjectName(QStringLiteral("loginLocaleMenu"));
  auto* localeGroup = new QActionGroup(localeMenu);
  for (const auto& [code, key] : {std::pair{TranslationLoader::kEnglish, "pos.menu.english"},
                                  std::pair{TranslationLoader::kArabic, "pos.menu.arabic"}}) {
    QAction* action = localeMenu->addAction(orvo::tr(QString::fromLatin1(key)));
    action->setData(code);
    action->setCheckable(true);
    localeGroup->addAction(action);
    connect(action, &QAction::triggered, this, [this, code = code] { chooseLanguage(code); });
  }
  localeChip_->setChoices(localeMenu);
  row->addWidget(localeChip_);
  refreshChips();
}

// Brings the chips' labels and menu ticks in line with the present state: the environment comes
// from the settings, the language from the translation loader. Runs once at the end of
// buildChips() and again through the settings watch, so a saved switch appears without the chooser
// touching the chips.
void LoginScreen::refreshChips() {
  const ApiEnvironmentOption current = ApiConfig::environmentById(container_.read(appSettingsProvider).apiEnvironment);
  envChip_->setChip(LineIcon::server, orvo::tr(current.labelKey));
  for (QAction* action : envChip_->choices()->actions()) action->setChecked(action->data().toString() == current.id);
  const QString language = TranslationLoader::instance().language();
  // Arabic shows as AR and whatever else is loaded as EN.
  localeChip_->setChip(LineIcon::globe,
                       language == TranslationLoader::kArabic ? QStringLiteral("AR") : QStringLiteral("EN"));
  for (QAction* action : localeChip_->choices()->actions()) action->setChecked(action->data().toString() == language);
  // A new label changes the row's width, and the row is held at the end edge, so its position has
  // to be worked out again too.
  chips_->adjustSize();
  placeChips();
}

void LoginScreen::chooseEnvironment(const QString& id) {
  // Compared with the environment the stored id resolves to, the same one refreshChips() ticks, so
  // choosing the ticked entry saves nothing.
  const QString current = ApiConfig::environmentById(container_.read(appSettingsProvider).apiEnvironment).id;
  if (id == current) return;
  spawn(container_, [&] { return saveEnvironment(&container_, id); }, "api environment switch");
}

void LoginScreen::chooseLanguage(const QString& code) {
  spawn(container_, [&] { return applyAndPersistLocale(container_, code); }, "language switch");
}

void LoginScreen::resizeEvent(QResizeEvent*) { arrange(); }

void LoginScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  arrange();  // laid out for the window's width each time it shows, not only the first time
  // Later showings leave the focus where it is.
  if (!focusPlaced_) {
    // A cashier types at once: the e-mail field has the focus when the form first shows.
    focusPlaced_ = true;
    email_->setFocus(Qt::OtherFocusReason);
  }
}

// Renews the colours that were handed over as fixed values when the form was built: the shadow,
// the spinner and the icons drawn into pixmaps.
void LoginScreen::followLook() {
  shadow_->setColor(tokensOf(this).colors.shadow);
  spinner_->setColor(tokensOf(this).colors.onPrimary);
  refreshFieldIcons();
}

void LoginScreen::refreshFieldIcons() {
  const QColor muted = tokensOf(this).colors.muted;
  emailIcon_->setIcon(QIcon(lineIconPixmap(LineIcon::mail, muted, 18)));
  passwordIcon_->setIcon(QIcon(lineIconPixmap(LineIcon::lock, muted, 18)));
  eye_->setIcon(QIcon(lineIconPixmap(passwordHidden_ ? LineIcon::eye : LineIcon::eyeOff, muted, 18)));
}

// Fills the fields from the draft that keepDraft() stored, perhaps from an earlier screen.
void LoginScreen::restoreDraft() {
  const LoginDraft draft = container_.read(loginDraftProvider);
  email_->setText(draft.email);
  password_->setText(draft.password);
  // One flag says shown, the other hidden, so equal values mean they disagree: a draft with the
  // password shown (true) meets a hidden field (true) and is toggled once. With false and true
  // they already match.
  if (draft.passwordShown == passwordHidden_) togglePassword();
  // Cleared last: setText() and togglePassword() both lead to keepDraft(), which would otherwise
  // write half-restored values back.
  restoring_ = false;
}

void LoginScreen::keepDraft() {
  if (restoring_) return;
  container_.notifier(loginDraftProvider).set({email_->text(), password_->text(), !passwordHidden_});
}

// Chooses the page by width and moves the one card into it, so text, focus order and errors are
// not kept twice. The move happens on the first run and when the width crosses kWideFrom, which
// itself counts as wide; other calls just place things again.
void LoginScreen::arrange() {
  const bool wide = width() >= kWideFrom;
  if (!arranged_ || wide != wide_) {
    arranged_ = true;
    wide_ = wide;
    if (wide) {
      card_->setParent(wideFormHolder_);
      // The stretch of 100 against 1 and 1 asks for nearly the whole row: of 576 pixels about 565,
      // which the card's maximum cuts to 400, leaving 88 on either side. Moving the card to the
      // compact page takes it out of this row, so index 1 is right again next time.
      wideFormRow_->insertWidget(1, card_, 100);  // as wide as it may be, centred between the stretches
      AppUiZoom::setFontPx(title_, 26, QFont::Bold);
      pages_->setCurrentWidget(widePage_);
    } else {
      // Made on first need and then kept. It is created before the page becomes current, so it
      // appears with the page; a child added to a visible parent stays hidden until shown.
      if (!compactHeader_) compactHeader_ = new LoginBrandPanel(true, compactPage_);
      card_->setParent(compactPage_);
      AppUiZoom::setFontPx(title_, 22, QFont::Bold);
      pages_->setCurrentWidget(compactScroll_);
    }
    // setParent() hides a widget, so the card has to be shown again after each move.
    card_->show();
  }
  if (!wide_) {
    // The page just made current has not been given its geometry by the stack yet (a form shown in
    // place of another screen gets no further resize): give it now, so the card is placed for the real
    // width, not the scroll area's first default size.
    compactScroll_->setGeometry(rect());
    placeCompact();
  }
  placeChips();
}

// Lays out the compact page by hand. A view 390 wide gives a card of 358 at x 16; one 600 wide
// gives the full 400 at x 100. With a header 260 high the card starts at 228, and a card 500 high
// needs a page of 228 + 500 + 24 = 752, raised to the viewport's height if that is more. Uses the
// header that arrange() creates.
void LoginScreen::placeCompact() {
  const int viewWidth = compactScroll_->viewport()->width() > 0 ? compactScroll_->viewport()->width() : width();
  const int headerHeight = compactHeader_->sizeHint().height();
  compactHeader_->setGeometry(0, 0, viewWidth, headerHeight);
  const int cardWidth = std::min(kCardMaxWidth, viewWidth - 32);
  // The labels wrap, so the height depends on the width: a longer error or a narrower window makes
  // the card taller. The size hint serves when the layout gives no positive height.
  const int fitted = card_->layout()->totalHeightForWidth(cardWidth);
  const int cardHeight = fitted > 0 ? fitted : card_->sizeHint().height();
  const int top = headerHeight - kCompactOverlap;
  card_->setGeometry((viewWidth - cardWidth) / 2, top, cardWidth, cardHeight);
  compactPage_->resize(viewWidth, std::max(compactScroll_->viewport()->height(), top + cardHeight + 24));
  // The header is a sibling that can be created after the card and would then cover the
  // overlapping part.
  card_->raise();
}

// The chips are in no layout: they sit 16 pixels from the top and the end edge, above the current
// page. A row 210 wide in a window of 1000 starts at 774. The check covers calls made before
// buildChips().
void LoginScreen::placeChips() {
  if (!chips_) return;
  const QSize size = chips_->sizeHint();
  const int x = isRightToLeft() ? 16 : width() - 16 - size.width();
  chips_->setGeometry(x, 16, size.width(), size.height());
  chips_->raise();
}

bool LoginScreen::validate() {
  // Both fields are checked before returning, so two empty ones are marked together. Spaces alone
  // do not count as an e-mail, but do count as a password, which is sent as typed. The address's
  // form is not checked.
  const bool emailOk = !email_->text().trimmed().isEmpty();
  const bool passwordOk = !password_->text().isEmpty();
  emailError_->setText(orvo::tr(QStringLiteral("pos.login.required_email")));
  emailError_->setVisible(!emailOk);
  setStyleProperty(email_, "invalid", !emailOk);
  passwordError_->setText(orvo::tr(QStringLiteral("pos.login.required_password")));
  passwordError_->setVisible(!passwordOk);
  setStyleProperty(password_, "invalid", !passwordOk);
  // Showing or hiding an error line changes the card's height, which no layout follows on the
  // compact page.
  if (!wide_) placeCompact();
  return emailOk && passwordOk;
}

void LoginScreen::login() {
  // The button is disabled during a sign-in, but Enter in the password field still arrives here;
  // signingIn_ stops a second attempt.
  if (!validate() || signingIn_) return;
  // Set before the task starts, so that finishSignIn() is what ends the busy state, even if the
  // task finishes at once.
  setSigningIn(true);
  setError(std::nullopt);
  spawn(container_, [&] { return signIn(QPointer<LoginScreen>(this), &container_, email_->text().trimmed(), password_->text()); },
        "sign in");
}

// The end of an attempt, called by signIn(). Without an error the box stays as login() left it,
// empty and hidden, and the button is freed as well.
void LoginScreen::finishSignIn(const std::optional<QString>& error) {
  if (error) setError(error);
  setSigningIn(false);
  // The focus left the button while it was disabled; a failed sign-in brings it back to the password.
  if (error) password_->setFocus(Qt::OtherFocusReason);
}

void LoginScreen::setError(const std::optional<QString>& error) {
  error_ = error;
  errorLabel_->setText(error.value_or(QString()));
  // The box follows whether a message is present, not whether its text is empty.
  errorBox_->setVisible(error.has_value());
  if (!wide_) placeCompact();
}

void LoginScreen::setSigningIn(bool running) {
  signingIn_ = running;
  // Busy keeps the button's fill (a disabled primary button would turn grey) under a spinner.
  setStyleProperty(signIn_, "busy", running);
  signIn_->setEnabled(!running);
  // The text gives way to the spinner, which is centred in the same button, and comes back when
  // the attempt ends.
  signIn_->setText(running ? QString() : orvo::tr(QStringLiteral("pos.login.sign_in")));
  spinner_->setVisible(running);
}

void LoginScreen::togglePassword() {
  passwordHidden_ = !passwordHidden_;
  password_->setEchoMode(passwordHidden_ ? QLineEdit::Password : QLineEdit::Normal);
  // An open eye while the text is hidden, a crossed-out eye while it shows.
  eye_->setToolTip(orvo::tr(passwordHidden_ ? QStringLiteral("pos.login.show_password") : QStringLiteral("pos.login.hide_password")));
  refreshFieldIcons();
  // Whether the password is shown belongs to the draft, so a toggle is stored just like typing.
  keepDraft();
}

}  // namespace orvo
