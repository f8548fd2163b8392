/*
 * Builds the settings page twice over: first with a spinner, then, once hydrate() has read the
 * printers and the stored record, with the section view and navigation around a draft. Each edit
 * in a view comes back through onDraftChanged(), which either hands the new draft to the same view
 * or redraws the whole page when its look or compactness changes. Save queues a copy of the draft
 * on saves_, and Cancel waits for that queue before it resets the record. The coroutines outlive
 * their waits but perhaps not the page, so they check a QPointer to it before they touch members
 * again.
 */
#include "features/settings/screens/settings_screen.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

#include "core/layout/app_adaptive.h"
#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/providers/repository_providers.h"
#include "core/repositories/app_settings_repository.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/widgets/pos_notifications.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/services/pos_page_stack.h"
#include "features/settings/screens/settings_save_queue.h"
#include "features/settings/views/documents_settings_view.h"
#include "features/settings/views/general_settings_view.h"
#include "features/settings/views/order_payment_settings_view.h"
#include "features/settings/views/passcode_settings_view.h"
#include "features/settings/views/pos_terminal_settings_view.h"
#include "features/settings/views/print_settings_view.h"
#include "features/settings/views/products_settings_view.h"
#include "features/settings/views/settings_section_view.h"
#include "features/settings/widgets/settings_controls.h"
#include "features/settings/widgets/settings_navigation.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/async/with_timeout.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcSettingsScreen, "orvo.settings")

constexpr std::chrono::milliseconds kLoadLimit{8000};
// The waits of hydrate() follow each other, so their limits add up: 8 s for the printers, 8 s for
// the record and 5 s for the job sync, thus 21 s at worst before the draft appears, not counting
// the direct read used as a fallback.
constexpr std::chrono::milliseconds kSyncLimit{5000};

}  // namespace

SettingsScreen::SettingsScreen(ProviderContainer& container, std::optional<QString> initialSection, QWidget* parent)
    : QWidget(parent), container_(container), saves_(SettingsSaveQueue::create()) {
  setObjectName(QStringLiteral("settingsScreen"));
  setAttribute(Qt::WA_StyledBackground, true);
  // Set before rebuild(), which reads it, though only the spinner is drawn until the draft is
  // there.
  selectedId_ = resolveNavId(initialSection.value_or(QStringLiteral("general")));
  rebuild();
  // Loading starts after the first frame, so that the page shows its spinner before any of the
  // slow work begins.
  afterFirstFrame(this, [this] { spawn(this, [&] { return hydrate(); }, "settings hydrate"); });
}

SettingsScreen::~SettingsScreen() = default;

QString SettingsScreen::resolveNavId(const QString& id) {
  for (const SettingsNavItem& item : settingsNavItems()) {
    if (item.id == id) return id;
  }
  return QStringLiteral("general");
}

// Until hydrate() has made a draft, the published record decides, so that the spinner already
// wears the right look.
bool SettingsScreen::useModern() const {
  const AppSettings settings = draft_ ? *draft_ : container_.read(appSettingsProvider);
  return settings.screenLayout() == PosScreenLayout::modern;
}

// The mobile and gas station layouts are compact at any window size; the other two only when the
// window itself is.
bool SettingsScreen::compact() const {
  const PosScreenLayout layout = (draft_ ? *draft_ : container_.read(appSettingsProvider)).screenLayout();
  return layout == PosScreenLayout::mobile || layout == PosScreenLayout::gasStation || AppAdaptive::isCompact(this);
}

// The draft belongs to the page and not to the view, so edits made in one section survive the
// switch to another. A choice made while loading is kept too and shows once the draft is there.
void SettingsScreen::selectSection(const QString& id) {
  selectedId_ = resolveNavId(id);
  rebuild();
}

// ---- loading ---------------------------------------------------------------------------------------

QCoro::Task<> SettingsScreen::hydrate() {
  QPointer<SettingsScreen> self(this);
  // Taken into a local because members may not be read after a wait during which the page was
  // destroyed.
  ProviderContainer* container = &container_;
  // The published record is the fallback: it becomes the draft when neither read of the stored
  // record succeeds.
  AppSettings candidate = container->read(appSettingsProvider);
  const std::shared_ptr<PrinterFacade> facade = container->read(printerFacadeProvider);
  try {
    auto loading = withTimeout(facade->ensureLoaded(), kLoadLimit, QStringLiteral("saved printers"));
    co_await std::move(loading);
  } catch (...) {
    qCInfo(lcSettingsScreen) << "[Settings] saved printers not loaded in time";
  }
  const std::shared_ptr<AppSettingsRepository> repository = container->read(appSettingsRepositoryProvider);
  std::optional<AppSettings> stored;
  try {
    auto reading = withTimeout(repository->loadAsync(), kLoadLimit, QStringLiteral("settings record"));
    stored = co_await std::move(reading);
  } catch (...) {
    // A timeout lands here as well as a read error, and the blocking read gets a second try. When
    // that fails too, stored stays empty and nothing is published or synced.
    try {
      stored = repository->load();
    } catch (...) {
      qCInfo(lcSettingsScreen) << "[Settings] stored record unreadable; the published record stays";
    }
  }
  if (stored) {
    candidate = *stored;
    // Published before the sync and before the page is checked, so the rest of the program gets
    // the stored record even if the page was closed meanwhile.
    container->notifier(appSettingsProvider).setState(candidate);
    try {
      auto syncing = withTimeout(facade->syncJobsToDevices(candidate.printJobs), kSyncLimit, QStringLiteral("print jobs"));
      co_await std::move(syncing);
    } catch (...) {
      qCInfo(lcSettingsScreen) << "[Settings] print jobs not synced in time";
    }
  }
  // From here on members are used, which needs a living page; everything above works on locals.
  if (!self) co_return;
  const QString language = TranslationLoader::instance().language();
  // The language now in use wins over the stored one, but only for the two codes named here: with
  // "en" stored and "ar" running, the draft starts with "ar". Only the draft gets it; the record
  // published above keeps its own code.
  if ((language == QLatin1String("ar") || language == QLatin1String("en")) && language != candidate.languageCode) {
    candidate.languageCode = language;
  }
  // Both are set before rebuild(): loaded_ makes it draw the sections, and makeSectionView() then
  // dereferences draft_.
  draft_ = candidate;
  loaded_ = true;
  rebuild();
}

// ---- building --------------------------------------------------------------------------------------

void SettingsScreen::rebuild() {
  // What the page is built for is remembered in the three built fields; onDraftChanged() and
  // resizeEvent() compare against them to tell whether a redraw is due.
  const bool modern = useModern();
  builtModern_ = modern;
  builtCompact_ = compact();
  builtPhone_ = AppAdaptive::isMobile(this);
  wearLook(this, modern ? Look::Modern : Look::Classic);
  SettingsModernScope::mark(this, modern);
  setProperty("settingsPage", modern ? QStringLiteral("modern") : QStringLiteral("classic"));
  if (frame_) {
    // The call may come from a widget inside this frame, such as a navigation entry, so the frame
    // can't be deleted on the spot. It is hidden at once, or it would stay visible beside its
    // successor until the event loop deletes it.
    frame_->hide();
    frame_->deleteLater();
  }
  // The view is a child of the old frame, so the plain pointer would dangle; it stays null while
  // loading and in the terminal section.
  view_ = nullptr;
  // A widget takes only one layout, so the old one has to go before the new one is installed.
  // Deleting it leaves the widgets it arranged alone.
  delete layout();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  frame_ = new QWidget(this);
  frame_->setObjectName(QStringLiteral("settingsFrame"));
  SettingsModernScope::mark(frame_, modern);
  outer->addWidget(frame_);
  auto* frameLayout = new QVBoxLayout(frame_);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  frameLayout->setSpacing(0);

  // There is no draft yet, so no section view may be made.
  if (!loaded_) {
    if (modern) frame_->setProperty("surface", QStringLiteral("page"));
    frame_->setAttribute(Qt::WA_StyledBackground, true);
    auto* spinner = new BusySpinner(32, tokensOf(this).colors.primary, 3.0, frame_);
    spinner->setObjectName(QStringLiteral("settingsLoading"));
    frameLayout->addWidget(spinner, 0, Qt::AlignCenter);
    return;
  }

  // The terminal section gets no draft, so Save and Cancel have nothing to act on there.
  const bool showFooter = selectedId_ != QLatin1String("terminal");
  // The present saving_ goes along, because a section change or resize can build a new footer
  // while a save is still running.
  SettingsFooterActions actions{[this] { save(); }, [this] { cancel(); }, saving_};
  if (modern) {
    // The shell holds the content; the view is made inside a holder first so it sees the modern scope.
    auto* holder = new QWidget(frame_);
    SettingsModernScope::mark(holder, true);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(makeSectionView(holder));
    frameLayout->addWidget(new SettingsModernShell(selectedId_, [this](QString id) { selectSection(id); }, holder,
                                                   actions, showFooter, frame_));
    return;
  }

  // Classic: header, then the sidebar (a list at the start, or a strip of chips when compact) and the content,
  // then the footer.
  frame_->setAttribute(Qt::WA_StyledBackground, true);
  frame_->setProperty("surface", QStringLiteral("plain"));
  auto* header = new QWidget(frame_);
  header->setObjectName(QStringLiteral("settingsHeader"));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(16, 10, 10, 10);
  headerRow->addWidget(dialogLabel(orvo::tr(QStringLiteral("settings.title")), 18, QFont::DemiBold, "title", header), 1);
  auto* close = new IconPushButton(LineIcon::close, &ColorTokens::onSurface, 20, {}, header);
  close->setObjectName(QStringLiteral("settingsHeaderClose"));
  close->setProperty("variant", QStringLiteral("ghost"));
  close->setFixedSize(36, 36);
  close->setToolTip(orvo::tr(QStringLiteral("common.close")));
  // The cross behaves as Cancel: the draft is dropped and the stored record reloaded.
  connect(close, &QPushButton::clicked, this, [this] { cancel(); });
  headerRow->addWidget(close);
  frameLayout->addWidget(header);
  frameLayout->addWidget(dialogRule(Qt::Horizontal, frame_));

  const bool isCompact = builtCompact_;
  auto* body = new QWidget(frame_);
  // The casts give both branches of the conditional one common type, which it needs to compile.
  QBoxLayout* bodyLayout = isCompact ? static_cast<QBoxLayout*>(new QVBoxLayout(body))
                                     : static_cast<QBoxLayout*>(new QHBoxLayout(body));
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->setSpacing(0);
  bodyLayout->addWidget(new SettingsSidebar(selectedId_, [this](QString id) { selectSection(id); }, isCompact, body));
  if (isCompact) {
    bodyLayout->addWidget(dialogRule(Qt::Horizontal, body));
  } else {
    bodyLayout->addWidget(dialogRule(Qt::Vertical, body));
  }
  bodyLayout->addWidget(makeSectionView(body), 1);
  frameLayout->addWidget(body, 1);
  if (showFooter) {
    frameLayout->addWidget(dialogRule(Qt::Horizontal, frame_));
    frameLayout->addWidget(settingsFooter(actions, isCompact, false, frame_));
  }
}

// Needs a draft for each section but the terminal one, which works on the container alone and
// leaves view_ null. The other views get a copy of the draft and report changes through the
// callback.
QWidget* SettingsScreen::makeSectionView(QWidget* parent) {
  if (selectedId_ == QLatin1String("terminal")) {
    auto* terminal = new PosTerminalSettingsView(container_, parent);
    return terminal;
  }
  const AppSettings draft = *draft_;
  SettingsSectionView::ChangeCallback onChange = [this](AppSettings next) { onDraftChanged(std::move(next)); };
  SettingsSectionView* view = nullptr;
  if (selectedId_ == QLatin1String("security")) {
    view = new PasscodeSettingsView(container_, draft, onChange, parent);
  } else if (selectedId_ == QLatin1String("print")) {
    // This view shares the page's queue, so a write it puts there keeps its order with Save, and
    // Cancel waits for it too.
    view = new PrintSettingsView(container_, draft, onChange, saves_, parent);
  } else if (selectedId_ == QLatin1String("order_payment")) {
    view = new OrderPaymentSettingsView(container_, draft, onChange, parent);
  } else if (selectedId_ == QLatin1String("products")) {
    view = new ProductsSettingsView(container_, draft, onChange, parent);
  } else if (selectedId_ == QLatin1String("documents")) {
    view = new DocumentsSettingsView(container_, draft, onChange, parent);
  } else {
    // Takes "general" and whatever has no branch above.
    view = new GeneralSettingsView(container_, draft, onChange, parent);
  }
  view_ = view;
  return view;
}

void SettingsScreen::onDraftChanged(AppSettings next) {
  draft_ = std::move(next);
  // The look and the compact frame follow the draft's layout at once.
  if (useModern() != builtModern_ || compact() != builtCompact_) {
    rebuild();
    return;
  }
  // Same look and frame: the view is kept and only told of the new draft, so its widgets can hold
  // on to focus and cursor.
  if (view_) view_->setDraft(*draft_);
}

void SettingsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // While loading, the centred spinner suits any size. Afterwards only crossing a size class
  // redraws, not each resize step.
  if (loaded_ && (AppAdaptive::isMobile(this) != builtPhone_ || compact() != builtCompact_)) rebuild();
}

// ---- save and cancel -------------------------------------------------------------------------------

void SettingsScreen::save() {
  // Nothing to store before the draft is loaded, and a second click during a save is ignored.
  if (!draft_ || saving_) return;
  saving_ = true;
  showSaving();
  QPointer<SettingsScreen> self(this);
  // Copied now, so that the write stores the draft as it was at the click, however long it waits
  // in the queue.
  const AppSettings draft = *draft_;
  saves_->enqueue([self, draft] { return saveStep(self, draft); });
}

// The buttons are looked up by name because each rebuild() makes new ones; where there is no
// footer, the loops simply find none.
void SettingsScreen::showSaving() {
  for (SettingsButton* button : findChildren<SettingsButton*>(QStringLiteral("settingsSave"))) button->setBusy(saving_);
  for (SettingsButton* button : findChildren<SettingsButton*>(QStringLiteral("settingsCancel"))) {
    button->setEnabled(!saving_);
  }
}

QCoro::Task<> SettingsScreen::saveStep(QPointer<SettingsScreen> self, AppSettings draft) {
  // Earlier writes may have taken a while, so the page can be gone by the time this one's turn
  // comes.
  if (!self) co_return;
  auto saving = self->runSave(std::move(draft));
  co_await std::move(saving);
}

QCoro::Task<> SettingsScreen::runSave(AppSettings draft) {
  QPointer<SettingsScreen> self(this);
  ProviderContainer* container = &container_;
  // Compared before saving, since afterwards the published record may already hold the draft's
  // value and the change would go unseen.
  const bool environmentChanged = container->read(appSettingsProvider).apiEnvironment != draft.apiEnvironment;
  std::exception_ptr failure;
  try {
    auto saving = container->notifier(appSettingsProvider).save(draft);
    co_await std::move(saving);
    if (self) TranslationLoader::instance().setLanguage(draft.languageCode);
  } catch (...) {
    // Only kept here, so that the page is checked once for both outcomes before anything is shown
    // on it.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    // The page stays open with its draft.
    showApiErrorNotification(this, failure);
    // Cleared so that the user can try Save again.
    saving_ = false;
    showSaving();
    co_return;
  }
  if (environmentChanged) {
    showPosNotification(this, orvo::tr(QStringLiteral("settings.general.api_server_changed")));
  } else {
    showPosSuccessNotification(this, orvo::tr(QStringLiteral("settings.general.saved")));
  }
  close();
  // Closing may destroy the page, so it is checked once more before its members are touched.
  if (self) {
    saving_ = false;
    showSaving();
  }
}

void SettingsScreen::cancel() { spawn(this, [&] { return runCancel(); }, "settings cancel"); }

QCoro::Task<> SettingsScreen::runCancel() {
  QPointer<SettingsScreen> self(this);
  ProviderContainer* container = &container_;
  // The local share keeps the queue alive during the wait even if the page goes.
  const std::shared_ptr<SettingsSaveQueue> saves = saves_;
  // A save that runs ends first, so that the reload reads what it stored.
  auto waiting = saves->idle();
  co_await std::move(waiting);
  try {
    // Runs whether or not the page still exists; only the message and the closing depend on it.
    auto resetting = container->notifier(appSettingsProvider).reset();
    co_await std::move(resetting);
  } catch (...) {
    if (self) showApiErrorNotification(this, std::current_exception());
    // After a failed reset the page stays open with its draft.
    co_return;
  }
  if (self) close();
}

void SettingsScreen::close() {
  // Sent before the stack closes the page, so that listeners still find it whole.
  Q_EMIT closed();
  PosPageStack::close(this);
}

}  // namespace orvo
