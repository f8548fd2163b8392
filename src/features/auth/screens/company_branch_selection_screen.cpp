/*
 * Lets the user pick a company and one of its branches, and hands the pair to the tenant notifier.
 * The picks live in company_ and branch_, apart from the tenant state, which brings the lists, the
 * phase and the error message. Each change, whether a tap, a new tenant state or the end of a
 * request, updates those members first and then calls render(), which sets the widgets from them.
 * Requests run as coroutines that hold the screen by QPointer and report back through
 * branchesLoaded() and confirmationEnded(). The flags loadingBranches_ and confirming_ are raised
 * before a request starts and lowered by those two.
 */
#include "features/auth/screens/company_branch_selection_screen.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/layout/app_ui_zoom.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/auth/sign_out_from_app.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/async/post_to_event_loop.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/capsule_label.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/enter_activates.h"
#include "platform/ui/look_icon.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {

namespace {

constexpr int kCardMaxWidth = 520;

QString t(const char* key) { return orvo::tr(QString::fromLatin1(key)); }

// A label in a text role of the look (see look_style_sheet.h).
QLabel* label(const QString& text, const char* name, qreal px, QFont::Weight weight, const char* role,
              QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);  // company and branch names and messages from outside as they are
  l->setText(text);
  l->setObjectName(QLatin1String(name));
  l->setWordWrap(true);
  // An empty role sets no property at all; alert() asks for that.
  if (*role) l->setProperty("role", QLatin1String(role));
  AppUiZoom::setFontPx(l, px, weight);
  return l;
}

// An alert box: the sheet colours it by its kind; its text is in `text`.
QFrame* alert(LineIcon icon, bool destructive, QLabel*& text, QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setObjectName(destructive ? QStringLiteral("tenantErrorAlert") : QStringLiteral("tenantInfoAlert"));
  box->setProperty("alert", destructive ? QStringLiteral("error") : QStringLiteral("info"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  row->addWidget(new LookIcon(icon, destructive ? &ColorTokens::onErrorSubtle : &ColorTokens::onPrimarySubtle, 18, box),
                 0, Qt::AlignTop);
  // Handed out through the reference, so the caller can change the text later while the box itself
  // stays.
  text = label(QString(), "tenantAlertText", 13, QFont::Medium, "", box);
  row->addWidget(text, 1);
  return box;
}

// A section's header: its number, ". " and its title, and under them a hint in small muted text.
QWidget* sectionHeader(int number, const QString& title, QLabel*& hint, QWidget* parent) {
  auto* header = new QWidget(parent);
  header->setObjectName(QStringLiteral("tenantSectionHeader"));
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(label(QString::number(number) + QStringLiteral(". ") + title, "tenantSectionTitle", 15,
                          QFont::DemiBold, "strong", header));
  // Starts empty; showHint() fills it on each render.
  hint = label(QString(), "tenantSectionHint", 12, QFont::Normal, "muted", header);
  column->addWidget(hint);
  return header;
}

void showHint(QLabel* hint, const std::optional<QString>& text) {
  hint->setText(text.value_or(QString()));
  // A hidden label takes no room in the layout, so a section without a hint has no gap under its
  // title.
  hint->setVisible(text.has_value());
}

// Empties a list of rows; the rows go on the next turn, as one of them may be the sender of the signal
// that led here.
void clearRows(QVBoxLayout* rows) {
  // takeAt() passes the layout item to the caller, and deleting that item does not delete its
  // widget, so the two are freed separately.
  while (QLayoutItem* item = rows->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Hidden now, since the deletion comes later and the old row would otherwise show beside the
      // new ones.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
}

// Company is taken by value, so the coroutine has its own copy when the user picks another one
// meanwhile. The screen is a QPointer because the gate can replace it during the wait.
QCoro::Task<void> loadBranchesOf(QPointer<CompanyBranchSelectionScreen> screen, ProviderContainer* container,
                                 Company company) {
  try {
    auto loading = container->notifier(tenantProvider).loadBranchesForCompany(company);
    co_await std::move(loading);
  } catch (...) {
    // The tenant state carries the failure as its error phase.
  }
  // Reached after a failure too, so the loading row does not stay for good. The id tells the
  // screen which pick this answer belongs to.
  if (screen) screen->branchesLoaded(company.id);
}

// Nothing is caught here: a failure leaves the coroutine and goes to whoever spawned it.
QCoro::Task<void> retryResolution(ProviderContainer* container) {
  auto retrying = container->notifier(tenantProvider).retry();
  co_await std::move(retrying);
}

QCoro::Task<void> confirmPair(QPointer<CompanyBranchSelectionScreen> screen, ProviderContainer* container,
                              Company company, Branch branch) {
  try {
    auto confirming = container->notifier(tenantProvider).confirmSelection(company, branch);
    co_await std::move(confirming);
  } catch (...) {
    // Not reported on this screen.
  }
  // Called on success as well as on failure. After a success the gate may already have put another
  // screen in place, and then the pointer is null.
  if (screen) screen->confirmationEnded();
}

QCoro::Task<void> cancelSwitch(ProviderContainer* container) {
  auto cancelling = container->notifier(tenantProvider).cancelSwitch();
  co_await std::move(cancelling);
}

}  // namespace

// --- SelectableTile ---

SelectableTile::SelectableTile(LineIcon icon, const QString& title, const QString& subtitle, bool selected, bool locked,
                               QWidget* parent)
    : TappableFrame(parent), title_(title), locked_(locked) {
  // Locked takes away the tap, the hand cursor and the keyboard focus together, so a locked row is
  // a plain statement of what is chosen.
  setTappable(!locked);
  setObjectName(QStringLiteral("selectableTile"));
  setProperty("tile", QStringLiteral("row"));
  setCursor(locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
  setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
  auto* row = new QHBoxLayout(this);
  // The 10 above and below appear again in the fixed height at the end: 40 for the square, 20 for
  // these margins and 4 more make 64. A change here or to the square must be carried over there.
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(12);
  auto* square = new LookIcon(icon, &ColorTokens::primary, 20, this);
  square->setProperty("iconTile", QStringLiteral("primary"));
  square->setFixedSize(40, 40);
  row->addWidget(square);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new ElidedLabel(title, this);
  name->setObjectName(QStringLiteral("tileTitle"));
  name->setProperty("role", QStringLiteral("strong"));
  AppUiZoom::setFontPx(name, 14, QFont::DemiBold);
  texts->addWidget(name);
  // Without a subtitle there is no second label, and the title has the height to itself.
  if (!subtitle.isEmpty()) {
    auto* detail = new ElidedLabel(subtitle, this);
    detail->setObjectName(QStringLiteral("tileSubtitle"));
    detail->setProperty("role", QStringLiteral("muted"));
    AppUiZoom::setFontPx(detail, 12);
    texts->addWidget(detail);
  }
  row->addLayout(texts, 1);

  // The badge and the chevron are both made for each row, and setSelected() decides which one
  // shows.
  auto* badge = new CapsuleLabel(QStringLiteral("\u2713 ") + t("pos.tenant.selected_badge"), &ColorTokens::primarySubtle,
                                 &ColorTokens::onPrimarySubtle, this);
  badge->setObjectName(QStringLiteral("tileSelectedBadge"));
  AppUiZoom::setFontPx(badge, 11, QFont::DemiBold);
  badge_ = badge;
  row->addWidget(badge_);
  auto* chevron = new LookIcon(LineIcon::chevronRight, &ColorTokens::muted, 18, this);
  chevron->setObjectName(QStringLiteral("tileChevron"));
  chevron->setMirroredInRightToLeft(true);
  chevron_ = chevron;
  row->addWidget(chevron_);
  // The row is as high as its icon square whatever it shows at its end, so choosing it moves nothing.
  setFixedHeight(40 + 2 * 10 + 2 * 2);
  // Set to the opposite first, or setSelected() would see no change and return before it had
  // styled the row and hidden the badge or the chevron.
  selected_ = !selected;
  setSelected(selected);
}

void SelectableTile::setSelected(bool selected) {
  // render() calls this for the rows of a list on each change, so rows that stay as they were are
  // not styled again.
  if (selected == selected_) return;
  selected_ = selected;
  setStyleProperty(this, "selected", selected);
  badge_->setVisible(selected);
  // One of three looks: a selected row has the badge, an unselected one that can be tapped has the
  // chevron, and an unselected locked one has neither.
  chevron_->setVisible(!selected && !locked_);
}

// --- CompanyBranchSelectionScreen ---

CompanyBranchSelectionScreen::CompanyBranchSelectionScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("companyBranchSelectionScreen"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("surface", QStringLiteral("page"));
  // This screen always wears the component kit's look.
  wearLook(this, Look::Modern);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  // The body grows to the size of the window, which gives the two stretches something to share;
  // when the content is taller, it scrolls.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll_);
  // Made without a parent because setWidget() gives it to the scroll area.
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("tenantBody"));
  body->setAttribute(Qt::WA_StyledBackground);
  body->setProperty("surface", QStringLiteral("page"));
  scroll_->setWidget(body);
  auto* page = new QVBoxLayout(body);
  page->setContentsMargins(24, 16, 24, 24);
  page->setSpacing(0);

  // Top bar: the back button while switching, the brand mark and the name.
  auto* topBar = new QWidget(body);
  topBar->setObjectName(QStringLiteral("tenantTopBar"));
  auto* bar = new QHBoxLayout(topBar);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(10);
  back_ = new QToolButton(topBar);
  back_->setObjectName(QStringLiteral("tenantBackButton"));
  back_->setProperty("variant", QStringLiteral("icon"));
  const QPixmap arrow = lineIconPixmap(LineIcon::arrowBack, tokensOf(this).colors.textStrong, 20);
  // The picture is drawn once, here, and mirrored by hand when the layout runs right to left.
  back_->setIcon(QIcon(isRightToLeft() ? arrow.transformed(QTransform().scale(-1, 1)) : arrow));
  back_->setToolTip(t("pos.tenant.back"));
  connect(back_, &QToolButton::clicked, this, &CompanyBranchSelectionScreen::goBack);
  bar->addWidget(back_);
  auto* mark = new LookIcon(LineIcon::storefront, &ColorTokens::onPrimary, 18, topBar);
  mark->setProperty("iconTile", QStringLiteral("solid"));
  mark->setFixedSize(30, 30);
  bar->addWidget(mark);
  bar->addWidget(label(t("app.brand"), "tenantBrand", 16, QFont::Bold, "strong", topBar));
  bar->addStretch();
  page->addWidget(topBar);
  page->addSpacing(24);
  page->addStretch(1);  // the block below sits in the middle of a tall window

  auto* centre = new QVBoxLayout;
  centre->setSpacing(0);
  // Title and subtitle start empty because their words depend on the phase and on whether the user
  // is switching; render() sets them.
  title_ = label(QString(), "tenantTitle", 24, QFont::Bold, "title", body);
  title_->setAlignment(Qt::AlignCenter);
  centre->addWidget(title_);
  centre->addSpacing(6);
  subtitle_ = label(QString(), "tenantSubtitle", 14, QFont::Normal, "subtitle", body);
  subtitle_->setAlignment(Qt::AlignCenter);
  centre->addWidget(subtitle_);
  centre->addSpacing(20);

  // Step strip: 1 — 2.
  auto* steps = new QWidget(body);
  steps->setObjectName(QStringLiteral("tenantSteps"));
  auto* strip = new QHBoxLayout(steps);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(10);
  // Makes the two pills, with the line added after the first so that it lies between them. What a
  // badge shows is left to render().
  for (int i = 0; i < 2; ++i) {
    auto* pill = new QWidget(steps);
    pill->setObjectName(QStringLiteral("tenantStep%1").arg(i + 1));
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    stepBadges_[i] = new QLabel(pill);
    stepBadges_[i]->setObjectName(QStringLiteral("tenantStepBadge"));
    stepBadges_[i]->setProperty("role", QStringLiteral("stepBadge"));
    stepBadges_[i]->setFixedSize(26, 26);
    stepBadges_[i]->setAlignment(Qt::AlignCenter);
    AppUiZoom::setFontPx(stepBadges_[i], 13, QFont::DemiBold);
    row->addWidget(stepBadges_[i]);
    stepTitles_[i] = label(i == 0 ? t("pos.tenant.step_company") : t("pos.tenant.step_branch"), "tenantStepTitle", 13,
                           QFont::DemiBold, "stepTitle", pill);
    // label() turns wrapping on; in the narrow strip a title has to stay on one line.
    stepTitles_[i]->setWordWrap(false);
    row->addWidget(stepTitles_[i]);
    strip->addWidget(pill);
    if (i == 0) {
      stepLine_ = new QFrame(steps);
      stepLine_->setObjectName(QStringLiteral("tenantStepLine"));
      stepLine_->setProperty("role", QStringLiteral("stepLine"));
      stepLine_->setFixedSize(48, 2);
      strip->addWidget(stepLine_, 0, Qt::AlignVCenter);
    }
  }
  centre->addWidget(steps, 0, Qt::AlignHCenter);
  centre->addSpacing(20);

  // The card.
  auto* card = new QFrame(body);
  card->setObjectName(QStringLiteral("tenantCard"));
  card->setProperty("surface", QStringLiteral("card"));
  card->setMaximumWidth(kCardMaxWidth);
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(20, 20, 20, 20);
  cardLayout->setSpacing(10);

  errorAlert_ = alert(LineIcon::errorCircle, true, errorText_, card);
  cardLayout->addWidget(errorAlert_);
  // A failed load is no dead end: it can be asked for again, or the user signs out.
  errorActions_ = new QWidget(card);
  errorActions_->setObjectName(QStringLiteral("tenantErrorActions"));
  auto* actions = new QHBoxLayout(errorActions_);
  actions->setContentsMargins(0, 0, 0, 0);
  actions->setSpacing(8);
  auto* again = new QPushButton(t("common.retry"), errorActions_);
  again->setObjectName(QStringLiteral("tenantRetryLoad"));
  again->setMinimumHeight(40);
  enterActivates(again);
  connect(again, &QPushButton::clicked, this, &CompanyBranchSelectionScreen::retry);
  actions->addWidget(again, 1);
  signOut_ = new QPushButton(t("pos.menu.sign_out"), errorActions_);
  signOut_->setObjectName(QStringLiteral("tenantSignOut"));
  signOut_->setMinimumHeight(40);
  enterActivates(signOut_);
  connect(signOut_, &QPushButton::clicked, this, &CompanyBranchSelectionScreen::signOut);
  actions->addWidget(signOut_, 1);
  cardLayout->addWidget(errorActions_);
  // A local is enough, since this text does not change after construction; for the error box the
  // label is kept in errorText_.
  QLabel* infoText = nullptr;
  infoAlert_ = alert(LineIcon::infoCircle, false, infoText, card);
  infoText->setText(t("pos.tenant.no_alternatives_message"));
  cardLayout->addWidget(infoAlert_);

  // The companies have a widget of their own so that header and rows can be hidden together. The
  // branch parts sit in the card directly and are shown or hidden one by one.
  companySection_ = new QWidget(card);
  auto* companies = new QVBoxLayout(companySection_);
  companies->setContentsMargins(0, 0, 0, 8);
  companies->setSpacing(10);
  companies->addWidget(sectionHeader(1, t("pos.tenant.step_company"), companyHint_, companySection_));
  companyRows_ = new QVBoxLayout;
  companyRows_->setSpacing(10);
  companies->addLayout(companyRows_);
  cardLayout->addWidget(companySection_);

  cardLayout->addWidget(sectionHeader(2, t("pos.tenant.step_branch"), branchHint_, card));
  branchesLoading_ = new QWidget(card);
  branchesLoading_->setObjectName(QStringLiteral("tenantBranchesLoading"));
  auto* loadingRow = new QHBoxLayout(branchesLoading_);
  loadingRow->setContentsMargins(0, 8, 0, 8);
  loadingRow->addStretch();
  loadingRow->addWidget(new BusySpinner(18, tokensOf(this).colors.primary, 2.0, branchesLoading_));
  loadingRow->addWidget(label(t("pos.tenant.loading_branches"), "tenantLoadingBranches", 13, QFont::Normal, "muted",
                              branchesLoading_));
  loadingRow->addStretch();
  cardLayout->addWidget(branchesLoading_);
  branchEmpty_ = label(QString(), "tenantEmptyHint", 13, QFont::Normal, "emptyHint", card);
  branchEmpty_->setAlignment(Qt::AlignCenter);
  branchEmpty_->setMinimumHeight(56);
  cardLayout->addWidget(branchEmpty_);
  branchRows_ = new QVBoxLayout;
  branchRows_->setSpacing(10);
  cardLayout->addLayout(branchRows_);

  cardLayout->addSpacing(8);
  confirm_ = new QPushButton(card);
  confirm_->setObjectName(QStringLiteral("tenantConfirm"));
  confirm_->setProperty("variant", QStringLiteral("primary"));
  confirm_->setMinimumHeight(44);
  confirm_->setCursor(Qt::PointingHandCursor);
  AppUiZoom::setFontPx(confirm_, 14, QFont::DemiBold);
  // render() finds this spinner by its object name and uses the result unchecked, so the name must
  // match there, and the spinner must exist before the first render() at the end of the
  // constructor.
  BusySpinner::centredIn(confirm_, 18, tokensOf(this).colors.onPrimary)->setObjectName(QStringLiteral("tenantConfirmSpinner"));
  enterActivates(confirm_);
  connect(confirm_, &QPushButton::clicked, this, &CompanyBranchSelectionScreen::confirm);
  cardLayout->addWidget(confirm_);
  backToPos_ = new QPushButton(t("pos.tenant.back_to_pos"), card);
  backToPos_->setObjectName(QStringLiteral("tenantBackToPos"));
  backToPos_->setMinimumHeight(44);
  enterActivates(backToPos_);
  connect(backToPos_, &QPushButton::clicked, this, &CompanyBranchSelectionScreen::goBack);
  cardLayout->addWidget(backToPos_);

  auto* cardRow = new QHBoxLayout;
  // With shares of 1, 100 and 1 the card gets nearly the whole width until it reaches its maximum
  // of 520. In a row 1020 wide the remaining 500 then go to the two sides, about 250 each.
  cardRow->addStretch(1);
  cardRow->addWidget(card, 100);
  cardRow->addStretch(1);
  centre->addLayout(cardRow);
  page->addLayout(centre);
  page->addStretch(1);

  // The picks are taken over after the first frame, as this may start a request for branches.
  // Until then the render() below has filled the screen.
  afterFirstFrame(this, [this] { syncFromTenant(); });
  consumer_->listen(tenantProvider, [this](const auto&, const auto& next) {
    // A state that carries no value, such as a first load, leaves the picks and the screen as they
    // are.
    if (const auto value = next.valueOrNull()) followTenant(*value);
  });
  // Last in the constructor, because it touches nearly all the widgets made above.
  render();
}

TenantState CompanyBranchSelectionScreen::tenant() const {
  // With no value there is a default state instead, so callers can read lists and phase without
  // asking first.
  return container_.read(tenantProvider).valueOrNull().value_or(TenantState{});
}

void CompanyBranchSelectionScreen::syncFromTenant() {
  const auto value = container_.read(tenantProvider).valueOrNull();
  if (!value) return;
  const TenantState& state = *value;
  // Only what the user has not picked yet is taken: under load the first frame can come after a tap.
  if (!company_) {
    // A company the tenant has already selected goes before a lone entry in the list; with two or
    // more entries and no selection the choice stays open.
    if (state.selectedCompany) {
      company_ = state.selectedCompany;
    } else if (state.companies.size() == 1) {
      company_ = state.companies.first();
    }
  }
  // Comes after the company, since whether the state's branches count depends on the company just
  // taken.
  if (!branch_ && isStateOf(state, company_)) {
    if (state.selectedBranch) {
      branch_ = state.selectedBranch;
    } else if (state.branches.size() == 1) {
      branch_ = state.branches.first();
    }
  }
  // An empty list is asked for once: the flag is false here and raised on the next line, so a load
  // already begun by a tap is not doubled, and the render below shows the loading row.
  const bool loadBranches = company_ && state.branches.isEmpty() && !loadingBranches_;
  if (loadBranches) loadingBranches_ = true;
  render();
  if (loadBranches) {
    spawn(container_, [&] { return loadBranchesOf(QPointer<CompanyBranchSelectionScreen>(this), &container_, *company_); },
          "load branches");
  }
}

// Runs on each tenant state with a value. A company on screen is not replaced, but a branch
// selected in the state does replace the one picked here; a lone branch just fills an empty place.
void CompanyBranchSelectionScreen::followTenant(const TenantState& state) {
  if (state.selectedCompany && !company_) company_ = state.selectedCompany;
  // The state's branches count only while they are the branches of the company on screen.
  if (isStateOf(state, company_)) {
    if (state.selectedBranch) {
      branch_ = state.selectedBranch;
    } else if (state.branches.size() == 1 && !branch_) {
      branch_ = state.branches.first();
    }
  }
  render();
}

// Tells whether the branches in the state may be used for this company. With company "7" the
// answer is yes if the state has selected "7" or nothing, and no if it has selected "9". Without a
// company it is no.
bool CompanyBranchSelectionScreen::isStateOf(const TenantState& state, const std::optional<Company>& company) {
  return company && (!state.selectedCompany || state.selectedCompany->id == company->id);
}

// Decides both whether the button is enabled and whether confirm() goes ahead, so the two cannot
// disagree.
bool CompanyBranchSelectionScreen::canConfirm() const {
  if (!company_ || !branch_ || confirming_ || loadingBranches_) return false;
  // A branch that names another company is refused. One with an absent or empty company id passes
  // here and is left to the list check below.
  if (branch_->companyId && !branch_->companyId->isEmpty() && *branch_->companyId != company_->id) return false;
  const TenantState state = tenant();
  if (!isStateOf(state, company_)) return false;
  // The pick must still be in the current list: if "b3" was picked and a new list holds "b1" and
  // "b2", the answer is no until another branch is chosen. Ids are compared, as the lists may have
  // been loaded again.
  for (const Branch& listed : state.branches) {
    if (listed.id == branch_->id) return true;
  }
  return false;
}

void CompanyBranchSelectionScreen::retry() {
  const TenantState state = tenant();
  // Two kinds of failure share the button. With a company chosen and the list of companies at
  // hand, the branches alone are loaded again; otherwise the whole tenant is resolved anew.
  if (company_ && !state.companies.isEmpty()) {
    // The branches of the company on screen failed to load: ask for them again.
    loadingBranches_ = true;
    render();
    spawn(container_, [&] { return loadBranchesOf(QPointer<CompanyBranchSelectionScreen>(this), &container_, *company_); },
          "load branches");
    return;
  }
  spawn(container_, [&] { return retryResolution(&container_); }, "tenant retry");
}

void CompanyBranchSelectionScreen::signOut() {
  // The button is not disabled during a confirmation, so the tap is dropped here.
  if (confirming_) return;
  spawn(container_, [&] { return signOutFromApp(&container_, QPointer<QWidget>(this)); }, "sign out");
}

void CompanyBranchSelectionScreen::pickCompany(const Company& company) {
  // Tapping the chosen company again keeps the picked branch and starts no load.
  if (company_ && company_->id == company.id) return;
  company_ = company;
  // The old branch belongs to the company just left. It goes before the render, so the second step
  // loses its tick and the button is disabled at once.
  branch_.reset();
  loadingBranches_ = true;
  // Rendered before the request starts: the old branch rows disappear and the loading row takes
  // their place. The tapped company tile survives this, because the company list has not changed.
  render();
  spawn(container_, [&] { return loadBranchesOf(QPointer<CompanyBranchSelectionScreen>(this), &container_, company); },
        "load branches");
}

void CompanyBranchSelectionScreen::pickBranch(const Branch& branch) {
  branch_ = branch;
  render();
  bringConfirmIntoView();
}

// Ends the load for one company. If "1" and then "2" are tapped, the answer for "1" finds "2" on
// screen and returns with the loading row still up; the answer for "2" then clears it.
void CompanyBranchSelectionScreen::branchesLoaded(const QString& companyId) {
  // The answer for a company picked before the one on screen changes nothing.
  if (!company_ || company_->id != companyId) return;
  const TenantState state = tenant();
  if (isStateOf(state, company_)) {
    // No branch row can be tapped during the load, so this does not override a fresh pick. With
    // two or more branches and none selected, branch_ stays as it is.
    if (state.selectedBranch) {
      branch_ = state.selectedBranch;
    } else if (state.branches.size() == 1) {
      branch_ = state.branches.first();
    }
  }
  // Lowered before the render, which would otherwise keep the rows back and the button disabled.
  loadingBranches_ = false;
  render();
  bringConfirmIntoView();
}

void CompanyBranchSelectionScreen::confirm() {
  if (!canConfirm()) return;
  // Raised before the render and the request, so a second tap fails in canConfirm() and the
  // spinner shows at once.
  confirming_ = true;
  render();
  // The pair goes into the coroutine as copies, so later changes to company_ and branch_ do not
  // reach a confirmation under way.
  spawn(container_, [&] { return confirmPair(QPointer<CompanyBranchSelectionScreen>(this), &container_, *company_, *branch_); },
        "confirm tenant");
}

void CompanyBranchSelectionScreen::confirmationEnded() {
  // After a failure the picks are still there, so the user can press the button again.
  confirming_ = false;
  render();
}

void CompanyBranchSelectionScreen::goBack() {
  // Serves the arrow at the top and the button at the bottom. There is something to go back to
  // only while switching, and a confirmation under way is not interrupted.
  if (confirming_ || !tenant().switchingWorkspace) return;
  spawn(container_, [&] { return cancelSwitch(&container_); }, "cancel switch");
}

// Brings the widgets in line with the picks, the flags and the tenant state. It changes none of
// the picks or flags, so it can be called after any change and as often as needed.
void CompanyBranchSelectionScreen::render() {
  const TenantState state = tenant();
  const bool noAlternatives = state.phase == TenantPhase::noAlternatives;
  const bool switching = state.switchingWorkspace;

  back_->setVisible(switching);
  back_->setEnabled(!confirming_);
  title_->setText(switching ? t("pos.tenant.switch_title") : t("pos.tenant.title"));
  // Having no alternatives outranks switching here, so a user who wanted to switch reads why there
  // is nothing to choose.
  subtitle_->setText(noAlternatives ? t("pos.tenant.no_alternatives_subtitle")
                                    : (switching ? t("pos.tenant.switch_subtitle") : t("pos.tenant.subtitle")));

  // Step strip: a done step shows a tick in place of its number.
  const bool active[2] = {true, company_.has_value()};
  // With a company but no branch yet, active is {true, true} and done is {true, false}: step 1
  // shows a tick, and step 2 is lit with its number.
  const bool done[2] = {company_.has_value(), branch_.has_value()};
  for (int i = 0; i < 2; ++i) {
    setStyleProperty(stepBadges_[i], "active", active[i] || done[i]);
    setStyleProperty(stepTitles_[i], "active", active[i] || done[i]);
    if (done[i]) {
      stepBadges_[i]->setPixmap(lineIconPixmap(LineIcon::check, tokensOf(this).colors.onPrimary, 16));
    } else {
      // A QLabel holds either a picture or a text, and setting one drops the other. The picture is
      // emptied first; in the reverse order the number would be wiped.
      stepBadges_[i]->setPixmap(QPixmap());
      stepBadges_[i]->setText(QString::number(i + 1));
    }
  }
  setStyleProperty(stepLine_, "active", company_.has_value());

  // The box depends on the message and the buttons under it on the phase, so a message can appear
  // without the buttons.
  const bool failed = state.errorMessage && !state.errorMessage->isEmpty();
  errorText_->setText(state.errorMessage.value_or(QString()));
  errorAlert_->setVisible(failed);
  // Hidden during a load of branches, which keeps a second retry from being started on top of the
  // first.
  errorActions_->setVisible(state.phase == TenantPhase::error && !loadingBranches_);
  signOut_->setVisible(!switching);
  infoAlert_->setVisible(noAlternatives);

  renderCompanies(state, noAlternatives);
  renderBranches(state, noAlternatives);

  confirm_->setVisible(!noAlternatives);
  // The words give way to the spinner, which sits in the middle of the button.
  confirm_->setText(confirming_ ? QString() : (switching ? t("pos.tenant.apply_switch") : t("pos.tenant.continue")));
  setStyleProperty(confirm_, "busy", confirming_);
  confirm_->setEnabled(canConfirm());
  confirm_->findChild<BusySpinner*>(QStringLiteral("tenantConfirmSpinner"))->setVisible(confirming_);
  backToPos_->setVisible(switching);
  backToPos_->setEnabled(!confirming_);
  // Comes last because the rows may have just been made anew, and new widgets are not yet in the
  // right place in the tab order.
  orderTabs();
}

void CompanyBranchSelectionScreen::renderCompanies(const TenantState& state, bool noAlternatives) {
  companySection_->setVisible(!state.companies.isEmpty());
  // One company, or no alternatives at all, leaves nothing to choose: a single locked row is shown
  // in place of the list.
  const bool choosable = state.companies.size() >= 2 && !noAlternatives;
  showHint(companyHint_, choosable ? std::optional(t("pos.tenant.tap_company")) : std::nullopt);
  // Beyond this line the list has an entry, which the first() below relies on.
  if (state.companies.isEmpty()) return;

  QStringList shown;
  std::optional<Company> locked;
  if (!choosable) {
    // The locked row shows the company on screen if there is one, then the one the tenant
    // selected, then the first in the list.
    locked = company_ ? *company_ : (state.selectedCompany ? *state.selectedCompany : state.companies.first());
    // The entry records the kind of row together with the id, so going from a locked row to a list
    // and back counts as a change.
    shown << QStringLiteral("locked:") + locked->id;
  } else {
    for (const Company& company : state.companies) shown << company.id;
  }
  if (shown != shownCompanies_) {
    // The list itself changed: new rows. Otherwise the rows stay and only their selection follows.
    shownCompanies_ = shown;
    clearRows(companyRows_);
    // The old tiles are deleted on a later turn. Their pointers have to go now, as the loop below
    // and orderTabs() walk this list.
    companyTiles_.clear();
    if (locked) {
      auto* tile = new SelectableTile(LineIcon::building, locked->name, locked->address.value_or(QString()).trimmed(),
                                      true, true, companySection_);
      companyRows_->addWidget(tile);
      companyTiles_ << tile;
    } else {
      for (const Company& company : state.companies) {
        auto* tile = new SelectableTile(LineIcon::building, company.name,
                                        company.address.value_or(QString()).trimmed(), false, false, companySection_);
        // Ties the tile to its company; the selection loop below compares this id with the one
        // picked.
        tile->setProperty("companyId", company.id);
        // The lambda holds its own copy of the company, since the state passed in is gone by the
        // time of a tap.
        connect(tile, &SelectableTile::tapped, this, [this, company] { pickCompany(company); });
        companyRows_->addWidget(tile);
        companyTiles_ << tile;
      }
    }
  }
  // A locked tile was made selected and carries no id, so the loop would take its selection away.
  if (!locked) {
    for (SelectableTile* tile : companyTiles_) {
      tile->setSelected(company_ && company_->id == tile->property("companyId").toString());
    }
  }
}

void CompanyBranchSelectionScreen::renderBranches(const TenantState& state, bool noAlternatives) {
  std::optional<QString> hint;
  if (!company_) {
    hint = t("pos.tenant.select_company_first");
  } else if (!noAlternatives && state.branches.size() >= 2) {
    hint = t("pos.tenant.tap_branch");
  }
  showHint(branchHint_, hint);

  // Branches in the state that belong to another company count as none.
  const bool ownBranches = isStateOf(state, company_) && !state.branches.isEmpty();
  branchesLoading_->setVisible(loadingBranches_);
  // Loading row, empty hint and branch rows exclude one another: the first shows during a load,
  // the second when the load is over without branches for this company, the rows in the remaining
  // case.
  branchEmpty_->setVisible(!loadingBranches_ && !ownBranches);
  branchEmpty_->setText(!company_ ? t("pos.tenant.select_company_first") : t("pos.tenant.no_branches"));

  QStringList shown;
  // Also true for an empty list; shown then stays empty and no row is made.
  const bool locked = noAlternatives || state.branches.size() < 2;
  // During a load the list of rows is empty, and the comparison below then removes those of the
  // previous company.
  if (!loadingBranches_ && ownBranches) {
    if (locked) {
      shown << QStringLiteral("locked:") + state.branches.first().id;
    } else {
      for (const Branch& branch : state.branches) shown << branch.id;
    }
  }
  if (shown != shownBranches_) {
    shownBranches_ = shown;
    clearRows(branchRows_);
    branchTiles_.clear();
    if (!shown.isEmpty() && locked) {
      const Branch& first = state.branches.first();
      auto* tile = new SelectableTile(LineIcon::branch, first.name.isEmpty() ? QStringLiteral("—") : first.name,
                                      first.address.value_or(QString()).trimmed(), true, true, this);
      // The layout belongs to the card, so adding the tile moves it there from the screen it was
      // made with.
      branchRows_->addWidget(tile);
      branchTiles_ << tile;
    } else if (!shown.isEmpty()) {
      for (const Branch& branch : state.branches) {
        QString detail = branch.address.value_or(QString()).trimmed();
        // The phone number stands in when there is no address; if both are blank the tile has no
        // second line.
        if (detail.isEmpty()) detail = branch.phone.value_or(QString()).trimmed();
        auto* tile = new SelectableTile(LineIcon::branch, branch.name, detail, false, false, this);
        tile->setProperty("branchId", branch.id);
        // As with the companies, the branch is copied into the lambda to outlive this call.
        connect(tile, &SelectableTile::tapped, this, [this, branch] { pickBranch(branch); });
        branchRows_->addWidget(tile);
        branchTiles_ << tile;
      }
    }
  }
  // The locked branch tile is left out here for the same reason as the locked company: it has no
  // id to compare.
  if (!locked) {
    for (SelectableTile* tile : branchTiles_) {
      tile->setSelected(branch_ && branch_->id == tile->property("branchId").toString());
    }
  }
}

// Tab goes through the rows in the order shown, then to the buttons.
void CompanyBranchSelectionScreen::orderTabs() {
  QList<QWidget*> chain{back_};
  for (SelectableTile* tile : companyTiles_) chain << tile;
  for (SelectableTile* tile : branchTiles_) chain << tile;
  // Hidden and disabled widgets may be in the chain, because Qt passes over them when Tab is
  // pressed. The retry button has no member of its own and is found by its object name, which must
  // match the one set in the constructor.
  chain << errorActions_->findChild<QPushButton*>(QStringLiteral("tenantRetryLoad")) << signOut_ << confirm_
        << backToPos_;
  // setTabOrder() places the second widget behind the first, so the pairs must run from front to
  // back. Two company rows and no branches give 7 widgets and 6 calls.
  for (int i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

// On a short window the chosen company's branches push "Continue" below the fold; bring it back in.
void CompanyBranchSelectionScreen::bringConfirmIntoView() {
  // Put off to a later turn, because the rows just added have not been laid out when the callers
  // get here.
  postToEventLoop(this, [this] {
    // With no alternatives the button is hidden and there is nothing to scroll to.
    if (!confirm_->isVisible()) return;
    // The new rows are laid out first, so the button's place is the final one.
    scroll_->widget()->layout()->activate();
    // Delivers the layout requests still waiting in the queue, for whichever widget they are
    // meant; otherwise the scroll area would work with the old height of the body.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The 24 keeps the button clear of the window's edge, by as much as the page's own bottom
    // margin.
    scroll_->ensureWidgetVisible(confirm_, 0, 24);
  });
}

}  // namespace orvo
