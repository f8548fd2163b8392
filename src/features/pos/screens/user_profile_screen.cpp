/*
 * Builds the profile page around one rule: the widgets are disposable and the state lives in
 * members, so a change of look or of user rebuilds widgets from that state. The outer frame
 * (buildFrame) is replaced when the settings switch between modern and classic; the body inside it
 * (rebuildBody) is replaced when the sign-in state or the access record changes. The body shows a
 * spinner, a message or the profile cards, depending on the authProvider value. The picture
 * arrives on its own path, through the image cache's settled signal. A reload only awaits the auth
 * notifier; new user data reaches the page through the watch on authProvider.
 */
#include "features/pos/screens/user_profile_screen.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/auth/access_rules.h"
#include "core/config/api_config.h"
#include "core/layout/app_adaptive.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/utils/api_json.h"
#include "core/widgets/pos_notifications.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/pos/modern/pos_modern_page_shell.h"
#include "features/pos/modern/pos_modern_toast_stack.h"
#include "features/pos/widgets/product_image_cache.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

const QColor kProfileMuted{0x75, 0x75, 0x75};
const QColor kProfileIcon{0x42, 0x42, 0x42};
// In logical pixels. On a wider page the cards stay at this width and are centred, see the end of
// showProfile.
constexpr int kMaxBodyWidth = 520;

// False for a missing value and for an empty one, so the optional rows are left out in both cases.
// A value of blanks only still counts as text.
bool hasText(const std::optional<QString>& value) { return value && !value->isEmpty(); }

// A white card: rounded with a soft shadow in the modern look, a thin grey border in the classic one.
QFrame* makeCard(const QString& name, bool modern) {
  // The card has no parent yet; it gets one when showProfile adds it to the content column.
  auto* card = new QFrame;
  card->setObjectName(name);
  card->setAttribute(Qt::WA_StyledBackground, true);
  // The selector names the object because QLabel is itself a QFrame: a plain QFrame rule would
  // also draw the card's border and corners around the labels inside it.
  card->setStyleSheet(modern ? QStringLiteral("QFrame#%1 { background: white; border-radius: 16px; }").arg(name)
                             : QStringLiteral("QFrame#%1 { background: white; border: 1px solid #E0E0E0; "
                                              "border-radius: 4px; }")
                                   .arg(name));
  auto* rows = new QGridLayout(card);
  rows->setContentsMargins(16, 12, 16, 12);
  rows->setHorizontalSpacing(12);
  rows->setVerticalSpacing(8);
  return card;
}

// One labelled row of a card: the translated label in a fixed muted column, the value beside it.
void addRow(QFrame* card, const QWidget* context, const QString& key, const QString& value) {
  // The cast relies on the card coming from makeCard, which gives it a grid layout.
  auto* rows = static_cast<QGridLayout*>(card->layout());
  // An empty QGridLayout already reports one row, so the first call has to subtract it: the first
  // row gets 1 - 1 = 0, the second gets 1 - 0 = 1, and so on.
  const int row = rows->rowCount() - (rows->count() == 0 ? 1 : 0);
  auto* label = new QLabel(orvo::tr(key));
  label->setObjectName(QStringLiteral("profileLabel_") + key);
  // The label column grows with the page scale but does not fall below 90 pixels. The same width
  // in each row keeps the values of a card lined up.
  label->setFixedWidth(qRound(std::max<qreal>(AppAdaptive::scale(context, 110), 90)));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  label->setStyleSheet(QStringLiteral("color: #757575; border: none;"));
  auto* shown = new QLabel(value);
  shown->setObjectName(QStringLiteral("profileValue_") + key);
  shown->setWordWrap(true);
  // Plain text keeps markup characters in user data from being read as rich text, and still
  // honours the line breaks that separate the permission keys.
  shown->setTextFormat(Qt::PlainText);
  shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
  shown->setStyleSheet(QStringLiteral("color: #212121; border: none;"));
  // The value keeps to the reading side of the page even when it is written in another script.
  const Qt::Alignment side = QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
  // AlignAbsolute is needed because Qt otherwise swaps left and right in a right-to-left widget,
  // and the value's direction, set below, can differ from the page's.
  shown->setAlignment(side | Qt::AlignAbsolute | Qt::AlignTop);
  // A value in a left-to-right script (an address, a phone number) keeps its own order on a
  // right-to-left page; it still sits on the page's reading side.
  shown->setLayoutDirection(value.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  label->setAlignment(side | Qt::AlignAbsolute | Qt::AlignTop);
  rows->addWidget(label, row, 0);
  rows->addWidget(shown, row, 1);
  rows->setColumnStretch(1, 1);
}

// Crops the image to a centred circle of side logical pixels. The pixmap holds side * dpr real
// pixels and carries the ratio, so the painter works in logical units while the picture stays
// sharp: side 88 at ratio 2 gives 176 by 176 pixels.
QPixmap circled(const QImage& image, int side, qreal dpr) {
  QPixmap out(qRound(side * dpr), qRound(side * dpr));
  out.setDevicePixelRatio(dpr);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, side, side));
  painter.setClipPath(circle);
  // Expanding makes the shorter edge fill the circle, and the surplus of the longer edge is cut
  // equally on both sides. An image of 200 by 100 for side 88 at ratio 1 becomes 176 by 88, and
  // the source square starts at x = (176 - 88) / 2 = 44.
  const QImage scaled = image.scaled(qRound(side * dpr), qRound(side * dpr), Qt::KeepAspectRatioByExpanding,
                                     Qt::SmoothTransformation);
  const QRectF source((scaled.width() - side * dpr) / 2, (scaled.height() - side * dpr) / 2, side * dpr, side * dpr);
  painter.drawImage(QRectF(0, 0, side, side), scaled, source);
  return out;
}

QPixmap personCircle(int side, qreal dpr) {
  QPixmap out(qRound(side * dpr), qRound(side * dpr));
  out.setDevicePixelRatio(dpr);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xE0, 0xE0, 0xE0));
  painter.drawEllipse(QRectF(0, 0, side, side));
  const int icon = side / 2;
  painter.drawPixmap(QRectF((side - icon) / 2.0, (side - icon) / 2.0, icon, icon),
                     lineIconPixmap(LineIcon::person, kProfileMuted, icon, dpr), QRectF());
  return out;
}

}  // namespace

UserProfileScreen::UserProfileScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(&container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("userProfileScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // Read before buildFrame, which picks the look from modern_. The outer layout must exist by then
  // too, since buildFrame adds the frame to it.
  modern_ = container.read(appSettingsProvider).screenLayout() == PosScreenLayout::modern;
  buildFrame();
  consumer_->watch(appSettingsProvider, [this](const AppSettings& settings) {
    const bool modern = settings.screenLayout() == PosScreenLayout::modern;
    // The settings record holds more than the layout; without this test any other settings change
    // would throw the whole frame away and lose the scroll position.
    if (modern == modern_) return;
    modern_ = modern;
    buildFrame();
  });
  consumer_->watch(authProvider, [this](const auto&) { rebuildBody(); });
  consumer_->watch(effectiveUserAccessProvider, [this](const UserAccess& access) {
    // Kept in a member because showProfile also runs for auth and layout changes, when no access
    // record is passed in.
    access_ = access;
    rebuildBody();
  });
  // The cache is shared, so the signal also reports other pictures; only the address of the
  // current avatar matters. Having this screen as context ends the connection when the screen is
  // destroyed.
  connect(&ProductImageCache::instance(), &ProductImageCache::settled, this, [this](const QString& url) {
    if (url == avatarUrl_) updateAvatar();
  });
}

UserProfileScreen::~UserProfileScreen() = default;

// Builds the page for the current look and fills it from the members. It can run again at any
// time, even during a reload: the last three calls carry the busy state, the failure text and the
// user over to the new widgets.
void UserProfileScreen::buildFrame() {
  if (frame_) {
    // The old frame leaves the layout at once, but is destroyed only from the event loop, so that
    // a handler of one of its widgets that is still running can finish.
    frame_->hide();
    frame_->setParent(nullptr);
    frame_->deleteLater();
  }
  // These widgets belong to the old frame and go with it. back_ matters most: the modern branch
  // does not set it again, and updateBackArrow would then use a deleted button.
  bodyContent_ = nullptr;
  avatar_ = nullptr;
  back_ = nullptr;

  refresh_ = new QToolButton;
  refresh_->setObjectName(QStringLiteral("userProfileRefresh"));
  refresh_->setAutoRaise(true);
  refresh_->setIconSize(QSize(22, 22));
  refresh_->setFixedSize(40, 40);
  refresh_->setCursor(Qt::PointingHandCursor);
  refresh_->setStyleSheet(modern_ ? QStringLiteral("QToolButton { background: white; border: 1px solid #E5E7EB; "
                                                   "border-radius: 12px; } QToolButton:hover { background: #F3F4F6; }")
                                  : QStringLiteral("QToolButton { background: transparent; border: none; "
                                                   "border-radius: 20px; } QToolButton:hover { background: "
                                                   "rgba(255, 255, 255, 40); }"));
  spinner_ = BusySpinner::centredIn(refresh_, 18, modern_ ? kProfileIcon : QColor(Qt::white));
  connect(refresh_, &QToolButton::clicked, this, [this] { spawn(this, [&] { return refresh(); }, "profile.refresh"); });

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("userProfileScroll"));
  // The holder follows the viewport's width, so long labels wrap, and takes at least its height,
  // which the centred messages need.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("userProfileBody"));
  holder->setAttribute(Qt::WA_StyledBackground, true);
  holder->setStyleSheet(QStringLiteral("QWidget#userProfileBody { background: %1; }")
                            .arg(modern_ ? QStringLiteral("transparent") : QStringLiteral("#F5F5F5")));
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  bodyLayout_ = new QVBoxLayout(holder);
  bodyLayout_->setContentsMargins(16, 16, 16, 16);
  scroll->setWidget(holder);

  failureLabel_ = new QLabel;
  failureLabel_->setObjectName(QStringLiteral("userProfileFailure"));
  failureLabel_->setWordWrap(true);
  failureLabel_->setTextFormat(Qt::PlainText);
  failureLabel_->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px; padding: 8px 16px 0 16px;"));
  failureLabel_->hide();

  auto* pageBody = new QWidget;
  auto* column = new QVBoxLayout(pageBody);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Outside the scroll area, so the failure text stays in view while the cards scroll.
  column->addWidget(failureLabel_);
  column->addWidget(scroll, 1);

  if (modern_) {
    auto* shell = new PosModernPageShell(orvo::tr("pos.profile.title"), LineIcon::person, pageBody, refresh_);
    // The close control of either look ends in the same closeRequested signal, so the owner of the
    // page need not know which one is shown.
    connect(shell, &PosModernPageShell::closeRequested, this, &UserProfileScreen::closeRequested);
    frame_ = shell;
  } else {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("userProfileClassicPage"));
    page->setAttribute(Qt::WA_StyledBackground, true);
    page->setStyleSheet(QStringLiteral("QWidget#userProfileClassicPage { background: #F5F5F5; }"));
    auto* appBar = new QWidget;
    appBar->setObjectName(QStringLiteral("userProfileAppBar"));
    appBar->setAttribute(Qt::WA_StyledBackground, true);
    appBar->setStyleSheet(QStringLiteral("QWidget#userProfileAppBar { background: #1976D2; }"));
    appBar->setFixedHeight(56);
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(4, 0, 8, 0);
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("userProfileBack"));
    back->setAutoRaise(true);
    back->setFixedSize(40, 40);
    back->setIconSize(QSize(22, 22));
    // Only the classic look gets here, so the copied sheet is the transparent, round one made for
    // the app bar.
    back->setStyleSheet(refresh_->styleSheet());
    back_ = back;
    connect(back, &QToolButton::clicked, this, &UserProfileScreen::closeRequested);
    auto* title = new QLabel(orvo::tr("pos.profile.title"));
    title->setObjectName(QStringLiteral("userProfileTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: 500;"));
    bar->addWidget(back);
    bar->addWidget(title, 1);
    bar->addWidget(refresh_);
    auto* column2 = new QVBoxLayout(page);
    column2->setContentsMargins(0, 0, 0, 0);
    column2->setSpacing(0);
    column2->addWidget(appBar);
    column2->addWidget(pageBody, 1);
    frame_ = page;
  }
  // The updates below need the new refresh_, spinner_, failureLabel_ and bodyLayout_, so they come
  // after the frame is complete.
  layout()->addWidget(frame_);
  updateBackArrow();
  updateRefreshButton();
  rebuildBody();
}

void UserProfileScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) updateBackArrow();
}

void UserProfileScreen::updateBackArrow() {
  // Null in the modern look, which has no app bar.
  if (!back_) return;
  // The arrow points to the start edge: left, or right in a right-to-left page.
  back_->setIcon(lineIconSetFor(LineIcon::arrowBack, Qt::white, 22, this));
}

// Copies refreshing_ and failure_ into the widgets. Call it after changing either one, as nothing
// else keeps them in step.
void UserProfileScreen::updateRefreshButton() {
  if (!refresh_) return;
  // An empty icon clears the button's face, so that only the spinner centred in it is seen during
  // a reload.
  refresh_->setIcon(refreshing_ ? QIcon()
                                : QIcon(lineIconPixmap(LineIcon::refresh, modern_ ? kProfileIcon : QColor(Qt::white), 22,
                                             refresh_->devicePixelRatioF())));
  spinner_->setVisible(refreshing_);
  // The classic button is disabled while a reload runs; the modern one stays but does nothing.
  if (!modern_) refresh_->setEnabled(!refreshing_);
  failureLabel_->setText(failure_);
  // The test of modern_ also covers a failure kept from the modern look after a switch to the
  // classic one: the text stays in failure_ but is not shown.
  failureLabel_->setVisible(modern_ && !failure_.isEmpty());
}

// Fills the body with a spinner, or with the text when not busy; the text is ignored while busy.
// The previous body must be gone already, as bodyContent_ is simply overwritten.
void UserProfileScreen::showCentred(const QString& text, bool busy) {
  auto* centre = new QWidget;
  auto* column = new QVBoxLayout(centre);
  column->addStretch(1);
  if (busy) {
    auto* spinner = new BusySpinner(32, QColor(0x19, 0x76, 0xD2), 3.0);
    spinner->setObjectName(QStringLiteral("userProfileLoading"));
    column->addWidget(spinner, 0, Qt::AlignHCenter);
  } else {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("userProfileMessage"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
  }
  column->addStretch(1);
  bodyContent_ = centre;
  bodyLayout_->addWidget(centre, 1);
  // A layout shows a newly added child only on a later pass of the event loop; this makes it
  // visible now.
  centre->show();
}

void UserProfileScreen::rebuildBody() {
  // There is no body to fill until buildFrame has run once.
  if (!bodyLayout_) return;
  // Only labels and a spinner live in the body: it goes at once, so that nothing stale stays findable.
  delete bodyContent_;
  bodyContent_ = nullptr;
  // The label died with the body. The cache's signal may arrive while a message is shown, and
  // updateAvatar relies on null to ignore it.
  avatar_ = nullptr;
  // A local copy, so the user passed by reference to showProfile stays valid for the whole call.
  const AsyncValue<std::optional<AuthState>> auth = container_->read(authProvider);
  if (auth.isLoading()) {
    showCentred({}, true);
  } else if (auth.hasError()) {
    // Two levels of absence meet here: no value at all, and a value holding an empty optional.
    // Both count as not logged in.
    showCentred(auth.errorMessage(), false);
  } else if (!auth.hasValue() || !auth.value()) {
    showCentred(orvo::tr("pos.profile.not_logged_in"), false);
  } else {
    showProfile(auth.value()->user);
  }
}

void UserProfileScreen::showProfile(const AuthUser& user) {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("userProfileContent"));
  content->setMaximumWidth(kMaxBodyWidth);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(qRound(AppAdaptive::scale(this, 12, 8)));

  avatar_ = new QLabel;
  avatar_->setObjectName(QStringLiteral("userProfileAvatar"));
  const int side = qRound(AppAdaptive::scale(this, 88, 64));
  // The fixed size takes effect at once, so updateAvatar can read the side from the label's width
  // before any layout pass.
  avatar_->setFixedSize(side, side);
  column->addWidget(avatar_, 0, Qt::AlignHCenter);
  // Cleared first, so a user without a picture does not inherit the address of the one shown
  // before.
  avatarUrl_.clear();
  if (hasText(user.avatar)) {
    // The prefix matches both http and https addresses, which are used as they are; something like
    // "avatars/7.png" is turned into a storage address.
    avatarUrl_ = user.avatar->startsWith(QLatin1String("http")) ? *user.avatar : ApiConfig::storageUrl(*user.avatar);
  }
  updateAvatar();

  auto* name = new QLabel(user.name);
  name->setObjectName(QStringLiteral("userProfileName"));
  name->setTextFormat(Qt::PlainText);
  name->setWordWrap(true);
  name->setAlignment(Qt::AlignCenter);
  name->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600; color: #212121;")
                          .arg(qRound(AppAdaptive::scale(this, 22, 18))));
  column->addWidget(name);
  if (hasText(user.roleName)) {
    auto* role = new QLabel(*user.roleName);
    role->setObjectName(QStringLiteral("userProfileRole"));
    role->setTextFormat(Qt::PlainText);
    role->setAlignment(Qt::AlignCenter);
    role->setStyleSheet(QStringLiteral("font-size: 12px; color: #757575;"));
    column->addWidget(role);
  }

  QFrame* identity = makeCard(QStringLiteral("profileIdentityCard"), modern_);
  // The email row has no test, so this card has at least one row; the same holds for the access
  // row below.
  addRow(identity, this, QStringLiteral("pos.profile.email"), user.email);
  if (hasText(user.username)) addRow(identity, this, QStringLiteral("pos.profile.username"), *user.username);
  if (hasText(user.phone)) addRow(identity, this, QStringLiteral("pos.profile.phone"), *user.phone);
  if (hasText(user.status)) addRow(identity, this, QStringLiteral("pos.profile.status"), *user.status);

  QFrame* access = makeCard(QStringLiteral("profileAccessCard"), modern_);
  addRow(access, this, QStringLiteral("pos.profile.access"), describeUserAccess(access_));
  if (hasText(access_.roleName)) addRow(access, this, QStringLiteral("pos.profile.branch_role"), *access_.roleName);
  if (!access_.permissionKeys.isEmpty()) {
    // Sorted in a copy, which leaves access_ as it was received. The order is by character code,
    // so capitals come before small letters. The keys share one row, one key per line.
    QStringList keys = access_.permissionKeys;
    std::sort(keys.begin(), keys.end());
    addRow(access, this, QStringLiteral("pos.profile.permissions"), keys.join(QLatin1Char('\n')));
  }

  QFrame* tenant = makeCard(QStringLiteral("profileTenantCard"), modern_);
  if (hasText(user.companyName)) addRow(tenant, this, QStringLiteral("pos.profile.company"), *user.companyName);
  if (hasText(user.companyId)) addRow(tenant, this, QStringLiteral("pos.profile.company_id"), *user.companyId);
  if (hasText(user.branchName)) addRow(tenant, this, QStringLiteral("pos.profile.branch"), *user.branchName);
  if (hasText(user.branchId)) addRow(tenant, this, QStringLiteral("pos.profile.branch_id"), *user.branchId);
  // With no company or branch data the card is still shown, as an empty strip. 24 is the sum of
  // its top and bottom margins, 12 + 12.
  if (tenant->layout()->count() == 0) tenant->setMinimumHeight(24);

  for (QFrame* card : {identity, access, tenant}) {
    // Only the modern cards need it; the classic ones are set off by their border.
    if (modern_) addSoftShadow(card, 18, 4, QColor(0, 0, 0, 20));
    column->addWidget(card);
  }
  column->addStretch(1);

  auto* centred = new QWidget;
  auto* row = new QHBoxLayout(centred);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  // The weight of 100 against 1 on each side gives a narrow page almost wholly to the content: of
  // 408 pixels it gets about 400. On a page of 1020 it stops at its maximum of 520, and the side
  // stretches share the other 500.
  row->addWidget(content, 100);
  row->addStretch(1);
  bodyContent_ = centred;
  bodyLayout_->addWidget(centred, 1);
  centred->show();
}

// Runs once when the profile is built and again when the cache settles the address. The first run
// usually draws the person symbol if the picture is not loaded yet; the second asks the cache
// again and swaps the picture in. A failed load leaves the symbol.
void UserProfileScreen::updateAvatar() {
  if (!avatar_) return;
  const int side = avatar_->width();
  const qreal dpr = devicePixelRatioF();
  // Reset first, so it is true only when the branch that draws the picture was reached.
  avatarShown_ = false;
  if (!avatarUrl_.isEmpty()) {
    QImage image;
    if (ProductImageCache::instance().request(avatarUrl_, &image) == ProductImageCache::Status::loaded &&
        !image.isNull()) {
      avatar_->setPixmap(circled(image, side, dpr));
      avatarShown_ = true;
      return;
    }
  }
  avatar_->setPixmap(personCircle(side, dpr));
}

QCoro::Task<> UserProfileScreen::refresh() {
  if (refreshing_) co_return;
  // The page can be closed and destroyed during the wait, so self must be tested before any member
  // is touched afterwards.
  QPointer<UserProfileScreen> self(this);
  refreshing_ = true;
  // An earlier failure disappears as soon as a new attempt starts, not when it ends.
  failure_.clear();
  updateRefreshButton();
  ProviderContainer* container = container_;
  std::exception_ptr failure;
  try {
    co_await container->notifier(authProvider).refreshProfile();
  } catch (...) {
    // Stored rather than handled here, so that the test for a destroyed page comes first for
    // success and failure alike.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    const QString text = ApiJson::messageFor(failure);
    // The look is read after the wait, so a switch made meanwhile decides where the failure
    // appears. Only the modern look keeps the text, for the label above the cards.
    if (modern_) {
      failure_ = text;
      PosModernToastStack::show(this, text, LineIcon::alertTriangle, true);
    } else {
      showPosErrorNotification(this, text);
    }
  }
  // Reached after success and failure alike; otherwise the guard at the top would block later
  // reloads.
  refreshing_ = false;
  updateRefreshButton();
}

}  // namespace orvo
