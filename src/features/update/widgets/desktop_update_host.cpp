/*
 * Wraps the screens and reacts to two providers, sign-in and update state, through one method,
 * follow(). It starts the automatic update check when a user is first seen signed in, and puts a
 * veil over the window for as long as the phase is installing. Both decisions are made from the
 * providers' current values and from what this host has already done, so repeated notifications
 * are harmless.
 */
#include "features/update/widgets/desktop_update_host.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "features/auth/providers/auth_provider.h"
#include "features/update/providers/desktop_update_provider.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look.h"
#include "platform/ui/overlay_host.h"

namespace orvo {

namespace {

// The near-black veil at 80 % with a white card in the middle: a spinner, "installing" and "please wait".
class InstallLockOverlay : public QWidget {
public:
  explicit InstallLockOverlay(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("desktopUpdateInstallLock"));
    // A plain QWidget takes no focus by default; this lets the veil receive it by click or Tab.
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    // This stretch and the equal one after the card centre it vertically.
    outer->addStretch(1);
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("desktopUpdateInstallCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setProperty("surface", QStringLiteral("card"));
    card->setMaximumWidth(320);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    auto* spinner = new BusySpinner(36, tokensOf(this).colors.primary, 3.0, card);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* title = new QLabel(orvo::tr(QStringLiteral("pos.menu.update_installing")), card);
    title->setObjectName(QStringLiteral("desktopUpdateInstallTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    QFont f = title->font();
    f.setPixelSize(16);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    column->addWidget(title);
    column->addSpacing(8);
    auto* wait = new QLabel(orvo::tr(QStringLiteral("pos.menu.update_install_wait")), card);
    wait->setObjectName(QStringLiteral("desktopUpdateInstallWait"));
    wait->setProperty("role", QStringLiteral("muted"));
    wait->setAlignment(Qt::AlignCenter);
    wait->setWordWrap(true);
    QFont w = wait->font();
    w.setPixelSize(13);
    wait->setFont(w);
    column->addWidget(wait);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
  }

protected:
  // Paints only the veil; Qt draws the card on top afterwards, as it is a child widget.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QColor veil = tokensOf(this).colors.scrim;
    veil.setAlphaF(0.8);
    p.fillRect(rect(), veil);
  }
};

}  // namespace

// Both watches ignore the value they are handed, because follow() reads both providers itself; the
// order in which they report does not matter.
DesktopUpdateHost::DesktopUpdateHost(ProviderContainer& container, QWidget* parent)
    : ChildHost(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("desktopUpdateHost"));
  consumer_->watch(desktopUpdateProvider, [this](const DesktopUpdateState&) { follow(); });
  consumer_->watch(authProvider, [this](const AsyncValue<std::optional<AuthState>>&) { follow(); });
}

DesktopUpdateHost::~DesktopUpdateHost() {
  // The lock is created without this host as its parent, so it has to be released here. The
  // QPointer is null if the lock has already been deleted.
  if (lock_) lock_->deleteLater();
}

void DesktopUpdateHost::follow() {
  const AsyncValue<std::optional<AuthState>> auth = container_.read(authProvider);
  // Loading, an error, or a value holding an empty optional all count as not signed in. The order
  // matters: value() is reached only once hasValue() is true.
  const bool signedIn = auth.hasValue() && !auth.hasError() && auth.value().has_value();
  if (!checkStarted_ && signedIn) {
    // Once per run, at the first moment a user is signed in; after this turn, not inside the change.
    checkStarted_ = true;
    // The flag is set before the timer is queued, so another notification in between cannot queue
    // a second check; it is never reset, not even by a sign-out. With this host as context, the
    // timer does nothing if the host is destroyed first.
    QTimer::singleShot(0, this, [this] {
      spawn(container_, [&] { return container_.notifier(desktopUpdateProvider).checkForUpdate(false); },
            "update.autoCheck");
    });
  }
  const bool installing = container_.read(desktopUpdateProvider).phase == DesktopUpdatePhase::installing;
  if (installing && !lock_) {
    // Without an overlay host lock_ stays null, so the next notification during the install tries
    // again.
    if (OverlayHost* host = OverlayHost::of(this)) {
      lock_ = new InstallLockOverlay;
      host->showOverlay(lock_, OverlayHost::Layer::InstallLock);
    }
  } else if (!installing && lock_) {
    if (OverlayHost* host = OverlayHost::of(lock_)) host->removeOverlay(lock_);
    // A failed install goes from installing back to readyToInstall and ends here; with the pointer
    // cleared, another attempt builds a new lock.
    lock_ = nullptr;
  }
}

}  // namespace orvo
