#include "features/auth/screens/company_branch_selection_screen.h"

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
#include "platform/ui/busy_spinner.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {

namespace {

// The component kit's light blue scheme.
const QColor kPrimary(0x25, 0x63, 0xEB);
const QColor kMuted(0x64, 0x74, 0x8B);
constexpr int kCardMaxWidth = 520;

QString t(const char* key) { return orvo::tr(QString::fromLatin1(key)); }

QLabel* label(const QString& text, const char* name, qreal px, QFont::Weight weight, const char* colour,
              QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setWordWrap(true);
  l->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(QLatin1String(colour)));
  AppUiZoom::setFontPx(l, px, weight);
  return l;
}

QWidget* alert(LineIcon icon, const QString& text, bool destructive, QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setObjectName(destructive ? QStringLiteral("tenantErrorAlert") : QStringLiteral("tenantInfoAlert"));
  box->setStyleSheet(destructive
                         ? QStringLiteral("QFrame { background: #FEF2F2; border: 1px solid #FECACA; border-radius: 10px; }")
                         : QStringLiteral("QFrame { background: #EFF6FF; border: 1px solid #BFDBFE; border-radius: 10px; }"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  auto* mark = new QLabel(box);
  mark->setPixmap(lineIconPixmap(icon, destructive ? QColor(0xB9, 0x1C, 0x1C) : QColor(0x1D, 0x4E, 0xD8), 18));
  mark->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
  row->addWidget(mark, 0, Qt::AlignTop);
  row->addWidget(label(text, "tenantAlertText", 13, QFont::Medium, destructive ? "#B91C1C" : "#1D4ED8", box), 1);
  return box;
}

QWidget* sectionHeader(int number, const QString& title, const std::optional<QString>& hint, QWidget* parent) {
  auto* header = new QWidget(parent);
  header->setObjectName(QStringLiteral("tenantSectionHeader"));
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(label(QString::number(number) + QStringLiteral(". ") + title, "tenantSectionTitle", 15,
                          QFont::DemiBold, "#0F172A", header));
  if (hint) column->addWidget(label(*hint, "tenantSectionHint", 12, QFont::Normal, "#64748B", header));
  return header;
}

QWidget* emptyHint(const QString& text, QWidget* parent) {
  auto* hint = label(text, "tenantEmptyHint", 13, QFont::Normal, "#64748B", parent);
  hint->setAlignment(Qt::AlignCenter);
  hint->setMinimumHeight(56);
  hint->setStyleSheet(QStringLiteral(
      "color: #64748B; background: #F8FAFC; border: 1px dashed #CBD5E1; border-radius: 10px;"));
  return hint;
}

// A numbered step of the strip; a done step shows a tick.
QWidget* stepPill(int number, const QString& title, bool active, bool done, QWidget* parent) {
  auto* pill = new QWidget(parent);
  pill->setObjectName(QStringLiteral("tenantStep%1").arg(number));
  pill->setProperty("active", active);
  pill->setProperty("done", done);
  auto* row = new QHBoxLayout(pill);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* badge = new QLabel(pill);
  badge->setFixedSize(26, 26);
  badge->setAlignment(Qt::AlignCenter);
  const bool filled = active || done;
  badge->setStyleSheet(QStringLiteral("border-radius: 13px; background: %1; color: %2; font-weight: 600;")
                           .arg(filled ? QStringLiteral("#2563EB") : QStringLiteral("#E2E8F0"),
                                filled ? QStringLiteral("#FFFFFF") : QStringLiteral("#64748B")));
  if (done) {
    badge->setPixmap(lineIconPixmap(LineIcon::check, Qt::white, 16));
  } else {
    badge->setText(QString::number(number));
  }
  row->addWidget(badge);
  row->addWidget(label(title, "tenantStepTitle", 13, QFont::DemiBold, filled ? "#0F172A" : "#94A3B8", pill));
  return pill;
}

// Takes a widget's layout and children away; the children go on the next turn, as one of them may be the
// sender of the signal that led here.
void clearWidget(QWidget* widget) {
  delete widget->layout();
  for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->hide();
    child->deleteLater();
  }
}

QCoro::Task<void> loadBranchesOf(QPointer<CompanyBranchSelectionScreen> screen, ProviderContainer* container,
                                 Company company) {
  try {
    auto loading = container->notifier(tenantProvider).loadBranchesForCompany(company);
    co_await std::move(loading);
  } catch (...) {
    // The tenant state carries the failure as its error phase.
  }
  if (screen) screen->branchesLoaded(company.id);
}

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
    : TappableFrame(parent), title_(title), selected_(selected), locked_(locked) {
  setTappable(!locked);
  setObjectName(QStringLiteral("selectableTile"));
  setProperty("selected", selected);
  setCursor(locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
  setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
  setStyleSheet(QStringLiteral(
      "#selectableTile { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 12px; }"
      "#selectableTile[selected=\"true\"] { background: #F5F9FF; border: 2px solid #2563EB; }"
      "#selectableTile:focus { border-color: #2563EB; }"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(12);
  auto* square = new QLabel(this);
  square->setFixedSize(40, 40);
  square->setAlignment(Qt::AlignCenter);
  square->setPixmap(lineIconPixmap(icon, kPrimary, 20));
  square->setStyleSheet(QStringLiteral("background: #EFF6FF; border: none; border-radius: 10px;"));
  row->addWidget(square);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new ElidedLabel(title, this);
  name->setObjectName(QStringLiteral("tileTitle"));
  name->setStyleSheet(QStringLiteral("color: #0F172A; border: none; background: transparent;"));
  AppUiZoom::setFontPx(name, 14, QFont::DemiBold);
  texts->addWidget(name);
  if (!subtitle.isEmpty()) {
    auto* detail = new ElidedLabel(subtitle, this);
    detail->setObjectName(QStringLiteral("tileSubtitle"));
    detail->setStyleSheet(QStringLiteral("color: #64748B; border: none; background: transparent;"));
    AppUiZoom::setFontPx(detail, 12);
    texts->addWidget(detail);
  }
  row->addLayout(texts, 1);

  if (selected) {
    auto* badge = new QLabel(QStringLiteral("\u2713 ") + t("pos.tenant.selected_badge"), this);
    badge->setObjectName(QStringLiteral("tileSelectedBadge"));
    badge->setStyleSheet(QStringLiteral(
        "background: #DBEAFE; color: #1D4ED8; border: none; border-radius: 10px; padding: 2px 8px;"));
    AppUiZoom::setFontPx(badge, 11, QFont::DemiBold);
    row->addWidget(badge);
  } else if (!locked) {
    auto* chevron = new QLabel(this);
    chevron->setObjectName(QStringLiteral("tileChevron"));
    const QPixmap arrow = lineIconPixmap(LineIcon::chevronRight, kMuted, 18);
    chevron->setPixmap(isRightToLeft() ? arrow.transformed(QTransform().scale(-1, 1)) : arrow);
    chevron->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    row->addWidget(chevron);
  }
}

// --- CompanyBranchSelectionScreen ---

CompanyBranchSelectionScreen::CompanyBranchSelectionScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("companyBranchSelectionScreen"));
  setAttribute(Qt::WA_StyledBackground);
  // This screen always wears the component kit's look.
  setStyleSheet(lookStyleSheet(lookTokens(Look::Modern)) +
                QStringLiteral("#companyBranchSelectionScreen { background: #F8FAFC; }"));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  outer->addWidget(scroll);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("tenantBody"));
  body->setStyleSheet(QStringLiteral("#tenantBody { background: #F8FAFC; }"));
  scroll->setWidget(body);
  auto* page = new QVBoxLayout(body);
  page->setContentsMargins(24, 16, 24, 24);
  page->setSpacing(0);

  topBar_ = new QWidget(body);
  topBar_->setObjectName(QStringLiteral("tenantTopBar"));
  page->addWidget(topBar_);
  page->addSpacing(24);

  auto* centre = new QVBoxLayout;
  centre->setSpacing(0);
  title_ = label(QString(), "tenantTitle", 24, QFont::Bold, "#0F172A", body);
  title_->setAlignment(Qt::AlignCenter);
  centre->addWidget(title_);
  centre->addSpacing(6);
  subtitle_ = label(QString(), "tenantSubtitle", 14, QFont::Normal, "#64748B", body);
  subtitle_->setAlignment(Qt::AlignCenter);
  centre->addWidget(subtitle_);
  centre->addSpacing(20);
  steps_ = new QWidget(body);
  steps_->setObjectName(QStringLiteral("tenantSteps"));
  centre->addWidget(steps_, 0, Qt::AlignHCenter);
  centre->addSpacing(20);
  card_ = new QFrame(body);
  card_->setObjectName(QStringLiteral("tenantCard"));
  card_->setStyleSheet(QStringLiteral("#tenantCard { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 14px; }"));
  card_->setMaximumWidth(kCardMaxWidth);
  card_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  cardLayout_ = new QVBoxLayout(card_);
  cardLayout_->setContentsMargins(20, 20, 20, 20);
  cardLayout_->setSpacing(10);
  auto* cardRow = new QHBoxLayout;
  cardRow->addStretch(1);
  cardRow->addWidget(card_, 100);
  cardRow->addStretch(1);
  centre->addLayout(cardRow);
  page->addLayout(centre);
  page->addStretch(1);

  afterFirstFrame(this, [this] { syncFromTenant(); });
  consumer_->listen(tenantProvider, [this](const auto&, const auto& next) {
    if (const auto value = next.valueOrNull()) followTenant(*value);
  });
  render();
}

TenantState CompanyBranchSelectionScreen::tenant() const {
  return container_.read(tenantProvider).valueOrNull().value_or(TenantState{});
}

void CompanyBranchSelectionScreen::syncFromTenant() {
  const auto value = container_.read(tenantProvider).valueOrNull();
  if (!value) return;
  const TenantState& state = *value;
  // Only what the user has not picked yet is taken: under load the first frame can come after a tap.
  if (!company_) {
    if (state.selectedCompany) {
      company_ = state.selectedCompany;
    } else if (state.companies.size() == 1) {
      company_ = state.companies.first();
    }
  }
  if (!branch_ && isStateOf(state, company_)) {
    if (state.selectedBranch) {
      branch_ = state.selectedBranch;
    } else if (state.branches.size() == 1) {
      branch_ = state.branches.first();
    }
  }
  const bool loadBranches = company_ && state.branches.isEmpty() && !loadingBranches_;
  if (loadBranches) loadingBranches_ = true;
  render();
  if (loadBranches) {
    spawn(loadBranchesOf(QPointer<CompanyBranchSelectionScreen>(this), &container_, *company_), "load branches");
  }
}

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

bool CompanyBranchSelectionScreen::isStateOf(const TenantState& state, const std::optional<Company>& company) {
  return company && (!state.selectedCompany || state.selectedCompany->id == company->id);
}

bool CompanyBranchSelectionScreen::canConfirm() const {
  if (!company_ || !branch_ || confirming_ || loadingBranches_) return false;
  if (branch_->companyId && !branch_->companyId->isEmpty() && *branch_->companyId != company_->id) return false;
  const TenantState state = tenant();
  if (!isStateOf(state, company_)) return false;
  for (const Branch& listed : state.branches) {
    if (listed.id == branch_->id) return true;
  }
  return false;
}

void CompanyBranchSelectionScreen::retry() {
  const TenantState state = tenant();
  if (company_ && !state.companies.isEmpty()) {
    // The branches of the company on screen failed to load: ask for them again.
    loadingBranches_ = true;
    render();
    spawn(loadBranchesOf(QPointer<CompanyBranchSelectionScreen>(this), &container_, *company_), "load branches");
    return;
  }
  spawn(retryResolution(&container_), "tenant retry");
}

void CompanyBranchSelectionScreen::signOut() {
  if (confirming_) return;
  spawn(signOutFromApp(&container_, QPointer<QWidget>(this)), "sign out");
}

void CompanyBranchSelectionScreen::pickCompany(const Company& company) {
  if (company_ && company_->id == company.id) return;
  company_ = company;
  branch_.reset();
  loadingBranches_ = true;
  render();
  spawn(loadBranchesOf(QPointer<CompanyBranchSelectionScreen>(this), &container_, company), "load branches");
}

void CompanyBranchSelectionScreen::pickBranch(const Branch& branch) {
  branch_ = branch;
  render();
}

void CompanyBranchSelectionScreen::branchesLoaded(const QString& companyId) {
  // The answer for a company picked before the one on screen changes nothing.
  if (!company_ || company_->id != companyId) return;
  const TenantState state = tenant();
  if (isStateOf(state, company_)) {
    if (state.selectedBranch) {
      branch_ = state.selectedBranch;
    } else if (state.branches.size() == 1) {
      branch_ = state.branches.first();
    }
  }
  loadingBranches_ = false;
  render();
}

void CompanyBranchSelectionScreen::confirm() {
  if (!canConfirm()) return;
  confirming_ = true;
  render();
  spawn(confirmPair(QPointer<CompanyBranchSelectionScreen>(this), &container_, *company_, *branch_), "confirm tenant");
}

void CompanyBranchSelectionScreen::confirmationEnded() {
  confirming_ = false;
  render();
}

void CompanyBranchSelectionScreen::goBack() {
  if (confirming_ || !tenant().switchingWorkspace) return;
  spawn(cancelSwitch(&container_), "cancel switch");
}

void CompanyBranchSelectionScreen::render() {
  const TenantState state = tenant();
  const bool noAlternatives = state.phase == TenantPhase::noAlternatives;
  const bool switching = state.switchingWorkspace;

  // Top bar.
  clearWidget(topBar_);
  auto* bar = new QHBoxLayout(topBar_);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(10);
  if (switching) {
    auto* back = new QToolButton(topBar_);
    back->setObjectName(QStringLiteral("tenantBackButton"));
    const QPixmap arrow = lineIconPixmap(LineIcon::arrowBack, QColor(0x0F, 0x17, 0x2A), 20);
    back->setIcon(QIcon(isRightToLeft() ? arrow.transformed(QTransform().scale(-1, 1)) : arrow));
    back->setToolTip(t("pos.tenant.back"));
    back->setEnabled(!confirming_);
    connect(back, &QToolButton::clicked, this, &CompanyBranchSelectionScreen::goBack);
    bar->addWidget(back);
  }
  auto* mark = new QLabel(topBar_);
  mark->setFixedSize(30, 30);
  mark->setAlignment(Qt::AlignCenter);
  mark->setPixmap(lineIconPixmap(LineIcon::storefront, Qt::white, 18));
  mark->setStyleSheet(QStringLiteral("background: #2563EB; border-radius: 8px;"));
  bar->addWidget(mark);
  bar->addWidget(label(t("app.brand"), "tenantBrand", 16, QFont::Bold, "#0F172A", topBar_));
  bar->addStretch();

  title_->setText(switching ? t("pos.tenant.switch_title") : t("pos.tenant.title"));
  subtitle_->setText(noAlternatives ? t("pos.tenant.no_alternatives_subtitle")
                                    : (switching ? t("pos.tenant.switch_subtitle") : t("pos.tenant.subtitle")));

  // Step strip.
  clearWidget(steps_);
  auto* strip = new QHBoxLayout(steps_);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(10);
  strip->addWidget(stepPill(1, t("pos.tenant.step_company"), true, company_.has_value(), steps_));
  auto* line = new QFrame(steps_);
  line->setObjectName(QStringLiteral("tenantStepLine"));
  line->setFixedSize(48, 2);
  line->setStyleSheet(company_ ? QStringLiteral("background: #2563EB;") : QStringLiteral("background: #E2E8F0;"));
  strip->addWidget(line, 0, Qt::AlignVCenter);
  strip->addWidget(stepPill(2, t("pos.tenant.step_branch"), company_.has_value(), branch_.has_value(), steps_));

  // The card.
  while (QLayoutItem* item = cardLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  if (state.errorMessage && !state.errorMessage->isEmpty()) {
    cardLayout_->addWidget(alert(LineIcon::errorCircle, *state.errorMessage, true, card_));
  }
  if (state.phase == TenantPhase::error && !loadingBranches_) {
    // A failed load is no dead end: it can be asked for again, or the user signs out.
    auto* actions = new QWidget(card_);
    actions->setObjectName(QStringLiteral("tenantErrorActions"));
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* again = new QPushButton(t("common.retry"), actions);
    again->setObjectName(QStringLiteral("tenantRetryLoad"));
    again->setMinimumHeight(40);
    connect(again, &QPushButton::clicked, this, &CompanyBranchSelectionScreen::retry);
    row->addWidget(again, 1);
    if (!switching) {
      auto* out = new QPushButton(t("pos.menu.sign_out"), actions);
      out->setObjectName(QStringLiteral("tenantSignOut"));
      out->setMinimumHeight(40);
      connect(out, &QPushButton::clicked, this, &CompanyBranchSelectionScreen::signOut);
      row->addWidget(out, 1);
    }
    cardLayout_->addWidget(actions);
  }
  if (noAlternatives) cardLayout_->addWidget(alert(LineIcon::infoCircle, t("pos.tenant.no_alternatives_message"), false, card_));

  if (!state.companies.isEmpty()) {
    const bool choosable = state.companies.size() >= 2 && !noAlternatives;
    cardLayout_->addWidget(sectionHeader(1, t("pos.tenant.step_company"),
                                         choosable ? std::optional(t("pos.tenant.tap_company")) : std::nullopt, card_));
    if (!choosable) {
      const Company shown = company_ ? *company_ : (state.selectedCompany ? *state.selectedCompany : state.companies.first());
      cardLayout_->addWidget(new SelectableTile(LineIcon::building, shown.name,
                                                shown.address.value_or(QString()).trimmed(), true, true, card_));
    } else {
      for (const Company& company : state.companies) {
        auto* tile = new SelectableTile(LineIcon::building, company.name, company.address.value_or(QString()).trimmed(),
                                        company_ && company_->id == company.id, false, card_);
        connect(tile, &SelectableTile::tapped, this, [this, company] { pickCompany(company); });
        cardLayout_->addWidget(tile);
      }
    }
    cardLayout_->addSpacing(8);
  }

  std::optional<QString> branchHint;
  if (!company_) {
    branchHint = t("pos.tenant.select_company_first");
  } else if (!noAlternatives && state.branches.size() >= 2) {
    branchHint = t("pos.tenant.tap_branch");
  }
  cardLayout_->addWidget(sectionHeader(2, t("pos.tenant.step_branch"), branchHint, card_));
  if (loadingBranches_) {
    auto* loading = new QWidget(card_);
    loading->setObjectName(QStringLiteral("tenantBranchesLoading"));
    auto* row = new QHBoxLayout(loading);
    row->setContentsMargins(0, 8, 0, 8);
    row->addStretch();
    row->addWidget(new BusySpinner(18, kPrimary, 2.0, loading));
    row->addWidget(label(t("pos.tenant.loading_branches"), "tenantLoadingBranches", 13, QFont::Normal, "#64748B", loading));
    row->addStretch();
    cardLayout_->addWidget(loading);
  } else if (!company_) {
    cardLayout_->addWidget(emptyHint(t("pos.tenant.select_company_first"), card_));
  } else if (state.branches.isEmpty()) {
    cardLayout_->addWidget(emptyHint(t("pos.tenant.no_branches"), card_));
  } else if (noAlternatives || state.branches.size() < 2) {
    const Branch& first = state.branches.first();
    cardLayout_->addWidget(new SelectableTile(LineIcon::branch, first.name.isEmpty() ? QStringLiteral("—") : first.name,
                                              first.address.value_or(QString()).trimmed(), true, true, card_));
  } else {
    for (const Branch& branch : state.branches) {
      QString detail = branch.address.value_or(QString()).trimmed();
      if (detail.isEmpty()) detail = branch.phone.value_or(QString()).trimmed();
      auto* tile = new SelectableTile(LineIcon::branch, branch.name, detail, branch_ && branch_->id == branch.id, false, card_);
      connect(tile, &SelectableTile::tapped, this, [this, branch] { pickBranch(branch); });
      cardLayout_->addWidget(tile);
    }
  }

  if (!noAlternatives) {
    cardLayout_->addSpacing(8);
    auto* primary = new QPushButton(confirming_ ? QString()
                                                : (switching ? t("pos.tenant.apply_switch") : t("pos.tenant.continue")),
                                    card_);
    primary->setObjectName(QStringLiteral("tenantConfirm"));
    primary->setProperty("variant", QStringLiteral("primary"));
    primary->setMinimumHeight(44);
    primary->setCursor(Qt::PointingHandCursor);
    primary->setEnabled(canConfirm());
    AppUiZoom::setFontPx(primary, 14, QFont::DemiBold);
    if (confirming_) BusySpinner::centredIn(primary, 18, Qt::white);
    connect(primary, &QPushButton::clicked, this, &CompanyBranchSelectionScreen::confirm);
    cardLayout_->addWidget(primary);
  }
  if (switching) {
    auto* back = new QPushButton(t("pos.tenant.back_to_pos"), card_);
    back->setObjectName(QStringLiteral("tenantBackToPos"));
    back->setMinimumHeight(44);
    back->setEnabled(!confirming_);
    connect(back, &QPushButton::clicked, this, &CompanyBranchSelectionScreen::goBack);
    cardLayout_->addWidget(back);
  }
}

}  // namespace orvo
