#pragma once

// CompanyBranchSelectionScreen: the signed-in user picks the company, then the branch, and confirms the
// pair; in a switch of workspace the user can also go back to the running one. The screen keeps its own
// draft choice and hands it to the tenant notifier; it never stores the choice itself.
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "core/models/branch.h"
#include "core/models/company.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/tappable_frame.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class BusySpinner;
class Consumer;
class ProviderContainer;
struct TenantState;

// One company or branch: an icon, a title and a subtitle on one line each, and at the end the
// "selected" badge, a chevron when it can be tapped, or nothing when locked. Choosing it changes only its
// look, never its size.
class SelectableTile : public TappableFrame {
  Q_OBJECT

public:
  SelectableTile(LineIcon icon, const QString& title, const QString& subtitle, bool selected, bool locked,
                 QWidget* parent = nullptr);
  bool isSelected() const { return selected_; }
  bool isLocked() const { return locked_; }
  QString title() const { return title_; }
  void setSelected(bool selected);

private:
  QString title_;
  bool selected_ = false;
  bool locked_;
  QWidget* badge_;
  QWidget* chevron_;
};

class CompanyBranchSelectionScreen : public QWidget {
  Q_OBJECT

public:
  explicit CompanyBranchSelectionScreen(ProviderContainer& container, QWidget* parent = nullptr);

  const std::optional<Company>& company() const { return company_; }
  const std::optional<Branch>& branch() const { return branch_; }
  bool isConfirming() const { return confirming_; }
  bool isLoadingBranches() const { return loadingBranches_; }

  void pickCompany(const Company& company);
  void pickBranch(const Branch& branch);
  // Confirms the pair on screen (only with both chosen and no confirmation running).
  void confirm();
  // Back to the running workspace (only while switching).
  void goBack();

  // A failed load again: the branches of the company on screen, or the whole resolution.
  void retry();
  // Signs out (offered with a failed load, outside a switch).
  void signOut();
  // Whether "Continue" may store the pair on screen: a company and one of its own branches, as the
  // tenant state lists them for that company, with no load or confirmation running.
  bool canConfirm() const;

  // The end of a branch load (for `companyId`) or a confirmation (called when the screen is still shown).
  void branchesLoaded(const QString& companyId);
  void confirmationEnded();

private:
  // The state speaks of `company` (its branches are that company's).
  static bool isStateOf(const TenantState& state, const std::optional<Company>& company);
  TenantState tenant() const;
  void syncFromTenant();
  void followTenant(const TenantState& state);
  void render();
  void renderCompanies(const TenantState& state, bool noAlternatives);
  void renderBranches(const TenantState& state, bool noAlternatives);
  void orderTabs();
  void bringConfirmIntoView();

  ProviderContainer& container_;
  Consumer* consumer_;
  std::optional<Company> company_;
  std::optional<Branch> branch_;
  bool confirming_ = false;
  bool loadingBranches_ = false;

  QScrollArea* scroll_ = nullptr;
  QToolButton* back_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QLabel* stepBadges_[2] = {nullptr, nullptr};
  QLabel* stepTitles_[2] = {nullptr, nullptr};
  QFrame* stepLine_ = nullptr;
  QWidget* errorAlert_ = nullptr;
  QLabel* errorText_ = nullptr;
  QWidget* errorActions_ = nullptr;
  QPushButton* signOut_ = nullptr;
  QWidget* infoAlert_ = nullptr;
  QWidget* companySection_ = nullptr;
  QLabel* companyHint_ = nullptr;
  QVBoxLayout* companyRows_ = nullptr;
  QLabel* branchHint_ = nullptr;
  QWidget* branchesLoading_ = nullptr;
  QLabel* branchEmpty_ = nullptr;
  QVBoxLayout* branchRows_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* backToPos_ = nullptr;
  QList<SelectableTile*> companyTiles_;
  QList<SelectableTile*> branchTiles_;
  QStringList shownCompanies_;  // what the rows show now: ids, and "locked:" + id for a locked row
  QStringList shownBranches_;
};

}  // namespace orvo
