/*
 * Picks the one screen that fills the window by checking conditions in a fixed order: sign-in,
 * tenant, settings bootstrap, then, inside PosReadyGate, the layout choice and the workspace. Both
 * gates work alike: watched providers call rebuild(), which reads the current state afresh and
 * names a step, and show() makes a widget when that step differs from the one on screen. AuthGate
 * also copies the settings' language into the loader, and keeps its last two steps inside one
 * PosWaiterCallHost. TenantErrorView is the screen for a tenant that failed to resolve.
 */
#include "features/auth/screens/auth_gate.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>
#include <memory>

#include "core/layout/app_ui_zoom.h"
#include "core/localization/app_locale.h"
#include "core/providers/global_providers.h"
#include "core/providers/local_settings_bootstrap.h"
#include "core/utils/api_json.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/auth/screens/company_branch_selection_screen.h"
#include "features/auth/screens/layout_selection_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/screens/pos_workspace_loading_screen.h"
#include "features/auth/sign_out_from_app.h"
#include "features/pos/providers/pos_workspace_bootstrap_provider.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/widgets/pos_waiter_call_host.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/post_to_event_loop.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/enter_activates.h"

namespace orvo {

namespace {

// The coroutine keeps a copy of the pointer, so the container must live until the retry has ended.
QCoro::Task<void> retryTenant(ProviderContainer* container) {
  auto retrying = container->notifier(tenantProvider).retry();
  co_await std::move(retrying);
}

QStackedLayout* makeStack(QWidget* owner) {
  auto* stack = new QStackedLayout(owner);
  stack->setContentsMargins(0, 0, 0, 0);
  return stack;
}

// Shows `next` on the stack in place of `current`, which is deleted on the next turn.
void replaceCurrent(QStackedLayout* stack, QPointer<QWidget>& current, QWidget* next) {
  // The new screen is current before the old one goes, so the stack has no empty moment. The old
  // one is not deleted at once because the call may come from a signal of a button inside it.
  stack->addWidget(next);
  stack->setCurrentWidget(next);
  if (current) current->deleteLater();
  current = next;
}

}  // namespace

// --- TenantErrorView ---

TenantErrorView::TenantErrorView(const QString& message, std::function<void()> retry, std::function<void()> signOut,
                                 QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("tenantErrorView"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("surface", QStringLiteral("page"));
  auto* layout = new QVBoxLayout(this);
  layout->addStretch();
  message_ = new QLabel(this);
  message_->setTextFormat(Qt::PlainText);  // the back end's message as it is
  message_->setText(message);
  message_->setObjectName(QStringLiteral("tenantErrorMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  AppUiZoom::setFontPx(message_, 15);
  layout->addWidget(message_);
  layout->addSpacing(16);
  auto* button = new QPushButton(QStringLiteral("Retry"), this);
  button->setObjectName(QStringLiteral("tenantRetry"));
  button->setProperty("variant", QStringLiteral("primary"));
  button->setMinimumHeight(40);
  enterActivates(button);
  // The view knows nothing of the tenant: what the buttons do comes in from the gate, and an empty
  // function makes the button do nothing.
  connect(button, &QPushButton::clicked, this, [retry = std::move(retry)] {
    if (retry) retry();
  });
  layout->addWidget(button, 0, Qt::AlignHCenter);
  layout->addSpacing(8);
  auto* out = new QPushButton(orvo::tr(QStringLiteral("pos.menu.sign_out")), this);
  out->setObjectName(QStringLiteral("tenantErrorSignOut"));
  out->setMinimumHeight(40);
  out->setProperty("variant", QStringLiteral("link"));
  enterActivates(out);
  connect(out, &QPushButton::clicked, this, [signOut = std::move(signOut)] {
    if (signOut) signOut();
  });
  layout->addWidget(out, 0, Qt::AlignHCenter);
  layout->addStretch();
}

QString TenantErrorView::message() const { return message_->text(); }

// --- PosReadyGate ---

PosReadyGate::PosReadyGate(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)), stack_(makeStack(this)) {
  setObjectName(QStringLiteral("posReadyGate"));
  // The workspace loads while the layout choice is still shown.
  afterFirstFrame(this, [this] { ensureStarted(); });
  consumer_->watch(appSettingsProvider, [this](const AppSettings&) { rebuild(); });
  consumer_->watch(posWorkspaceBootstrapProvider, [this](const PosWorkspaceBootstrapState&) { rebuild(); });
}

void PosReadyGate::ensureStarted() { container_.notifier(posWorkspaceBootstrapProvider).ensureStarted(); }

// The layout choice comes first whatever the workspace does, so a workspace that is ready or
// failed stays behind it until a layout is selected.
void PosReadyGate::rebuild() {
  if (!container_.read(appSettingsProvider).layoutSelected) {
    show(QStringLiteral("layout"), [this] { return new LayoutSelectionScreen(container_); });
    return;
  }
  const PosWorkspaceBootstrapState state = container_.read(posWorkspaceBootstrapProvider);
  switch (state.phase) {
    case PosWorkspaceBootstrapPhase::ready:
      show(QStringLiteral("pos"), [this] { return new PosScreen(container_); });
      return;
    case PosWorkspaceBootstrapPhase::failed: {
      const QString message = state.error.value_or(QStringLiteral("Failed to load POS data"));
      // The message is part of the step, so a second failure with another text gets a new screen,
      // while the same text keeps the one shown.
      show(QStringLiteral("failed:") + message, [this, message] {
        return new PosWorkspaceLoadingScreen(container_, message, true, [this] {
          container_.notifier(posWorkspaceBootstrapProvider).retry();
        });
      });
      return;
    }
    case PosWorkspaceBootstrapPhase::idle:
      // Started on a later turn, because this rebuild may itself be running inside a notification
      // of the same provider. Meanwhile the idle phase shows the loading screen, just as running
      // does.
      postToEventLoop(this, [this] { ensureStarted(); });
      break;
    case PosWorkspaceBootstrapPhase::running:
      break;
  }
  show(QStringLiteral("loading"), [this] {
    return new PosWorkspaceLoadingScreen(container_, QStringLiteral("Loading POS data…"), true);
  });
}

void PosReadyGate::show(const QString& step, const std::function<QWidget*()>& make) {
  // current_ is a QPointer and turns null when the screen is destroyed from elsewhere; the same
  // step then makes a new one.
  if (step == step_ && current_) return;
  step_ = step;
  replaceCurrent(stack_, current_, make());
  // Sent last, so that a slot asking currentStep() or currentScreen() gets the new answers.
  Q_EMIT stepChanged(step);
}

// --- AuthGate ---

AuthGate::AuthGate(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)), stack_(makeStack(this)) {
  setObjectName(QStringLiteral("authGate"));
  afterFirstFrame(this, [this] { syncLocale(); });
  consumer_->listen(appSettingsProvider, [this](const std::optional<AppSettings>& previous, const AppSettings& next) {
    // A change of the language is copied at once, without the question about a kept Arabic that
    // syncLocale() asks. Noting it here lets a later syncLocale() with the same code return early.
    if (!previous || previous->languageCode != next.languageCode) {
      lastLanguage_ = next.languageCode;
      languageCopied_ = true;
      syncLocaleFromSettings(container_);
    }
  });
  consumer_->watch(authProvider, [this](const auto&) { rebuild(); });
  consumer_->watch(tenantProvider, [this](const auto&) { rebuild(); });
}

void AuthGate::syncLocale() {
  const AppSettings settings = container_.read(appSettingsProvider);
  const QString code = settings.languageCode;
  // The flag is needed beside the code: lastLanguage_ starts empty, so an empty language code
  // would otherwise count as copied already.
  if (languageCopied_ && code == lastLanguage_) return;
  // Leaves languageCopied_ false, so nothing is recorded as copied while the kept language stands.
  if (keepsArabicForTheBootstrap(settings)) return;
  lastLanguage_ = code;
  languageCopied_ = true;
  syncLocaleFromSettings(container_);
}

// True while the language in the loader must be left alone. exists() is asked before read(), so
// that the question does not itself start the bootstrap.
bool AuthGate::keepsArabicForTheBootstrap(const AppSettings& settings) const {
  // Until the settings bootstrap has run, an Arabic that the loader kept from an earlier run stays: the
  // bootstrap carries it into the record, and copying the record's language into the loader first would
  // overwrite the kept language and lose it.
  const bool bootstrapRun =
      container_.exists(localSettingsBootstrapProvider) && !container_.read(localSettingsBootstrapProvider).isLoading();
  if (bootstrapRun) return false;
  try {
    const std::shared_ptr<PreferenceStore> preferences = container_.read(sharedPreferencesProvider);
    return preferences && carriesKeptArabicOver(*preferences, settings);
  } catch (const std::exception&) {
    return false;  // no preference store: nothing was kept
  }
}

void AuthGate::rebuild() {
  const auto auth = container_.read(authProvider);
  // Covers the first load alone. A reload that still carries a value or an error goes on to the
  // checks below, so a signed-in user keeps the current screen.
  if (auth.isLoading() && !auth.hasValue() && !auth.hasError()) {
    show(QStringLiteral("signingIn"), QString(), [this] {
      return new PosWorkspaceLoadingScreen(container_, QStringLiteral("Signing in…"), false);
    });
    return;
  }
  // An error counts as signed out even when an older value is still there, and so does a value
  // that holds no AuthState.
  if (auth.hasError() || !auth.hasValue() || !auth.value().has_value()) {
    show(QStringLiteral("login"), QString(), [this] { return new LoginScreen(container_); });
    return;
  }

  const auto tenant = container_.read(tenantProvider);
  const auto loadingWorkspace = [this] {
    show(QStringLiteral("tenantLoading"), QString(), [this] {
      return new PosWorkspaceLoadingScreen(container_, QStringLiteral("Loading workspace…"), false);
    });
  };
  // Stricter than for the sign-in: a tenant that loads again shows the loading screen even if it
  // has a previous value.
  if (tenant.isLoading()) {
    loadingWorkspace();
    return;
  }
  if (tenant.hasError()) {
    const QString message = ApiJson::messageFor(tenant.error());
    // The message is the key, so a retry that fails with another text replaces the view although
    // the step keeps its name.
    show(QStringLiteral("tenantError"), message, [this, message] {
      return new TenantErrorView(
          message, [this] { spawn(container_, [&] { return retryTenant(&container_); }, "tenant retry"); },
          [this] { spawn(container_, [&] { return signOutFromApp(&container_, QPointer<QWidget>(this)); }, "sign out"); });
    });
    return;
  }
  const TenantState state = tenant.value();
  if (state.phase == TenantPhase::ready) {
    // A ready phase without both a company and a branch is treated as still loading.
    if (!state.selectedCompany || !state.selectedBranch) {
      loadingWorkspace();
      return;
    }
  } else if (state.phase == TenantPhase::needsSelection || state.phase == TenantPhase::noAlternatives ||
             state.phase == TenantPhase::error) {
    // The three phases share one step, so going from needsSelection to error and back keeps the
    // screen and the picks made on it.
    show(QStringLiteral("selection"), QString(), [this] { return new CompanyBranchSelectionScreen(container_); });
    return;
  } else {
    loadingWorkspace();
    return;
  }

  // The tenant is ready: the settings bootstrap runs the first time the gate gets here.
  if (!bootstrapWatched_) {
    // Set before the watch, so a rebuild coming from within that call cannot register a second
    // one.
    bootstrapWatched_ = true;
    consumer_->watch(localSettingsBootstrapProvider, [this](const AsyncValue<bool>&) { rebuild(); });
  }
  // Asks about loading alone: a bootstrap that ended in an error also leads on to the selling
  // part.
  if (container_.read(localSettingsBootstrapProvider).isLoading()) {
    showInWaiterHost(QStringLiteral("settingsLoading"), [this] {
      return new PosWorkspaceLoadingScreen(container_, QStringLiteral("Loading settings…"), false);
    });
  } else {
    showInWaiterHost(QStringLiteral("ready"), [this] { return new PosReadyGate(container_); });
  }
}

void AuthGate::show(const QString& step, const QString& key, const std::function<QWidget*()>& make) {
  if (step == step_ && key == key_ && current_) return;
  step_ = step;
  key_ = key;
  replaceCurrent(stack_, current_, make());
  // The host, if there was one, has just been replaced and is about to be deleted. Forgetting it
  // makes the next ready tenant start with a new host.
  waiterHost_ = nullptr;
  Q_EMIT stepChanged(step);
}

void AuthGate::showInWaiterHost(const QString& step, const std::function<QWidget*()>& make) {
  // A host that is already current stays, so the move from "settingsLoading" to "ready" exchanges
  // its child alone.
  if (!waiterHost_ || current_ != waiterHost_) {
    auto* host = new PosWaiterCallHost(container_);
    replaceCurrent(stack_, current_, host);
    waiterHost_ = host;
    // A new host has no child yet. With the old step left in place, a host lost at "ready" would
    // be followed by an empty one, as the comparison below would return.
    step_.clear();
  }
  if (step == step_) return;
  step_ = step;
  // Steps in the host carry no key; an old error message must not linger for a later comparison in
  // show().
  key_.clear();
  waiterHost_->setChild(make());
  Q_EMIT stepChanged(step);
}

}  // namespace orvo
