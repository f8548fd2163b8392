/*
 * Collects the names for the menu's heading from the signed-in user and the tenant's selection,
 * then writes them into three labels. read() returns plain strings, so the header is a snapshot: a
 * later change of user or branch shows only after another read() and showIn().
 */
#include "features/pos/widgets/pos_menu_header.h"

#include <QLabel>

#include <optional>

#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

PosMenuHeader PosMenuHeader::read(ProviderContainer& container) {
  const AsyncValue<std::optional<AuthState>> auth = container.read(authProvider);
  const std::optional<AuthUser> user =
      auth.hasValue() && auth.value().has_value() ? std::optional<AuthUser>(auth.value()->user) : std::nullopt;
  const AsyncValue<TenantState> tenant = container.read(tenantProvider);
  PosMenuHeader header;
  header.userName = user ? user->name : QStringLiteral("User");
  QString branchName =
      tenant.hasValue() && tenant.value().selectedBranch ? tenant.value().selectedBranch->name : QString();
  // A missing or blank selected name falls back to the one stored with the user; without a user it
  // ends up empty and showIn() hides the label.
  if (branchName.trimmed().isEmpty() && user) branchName = user->branchName.value_or(QString());
  QString companyName =
      tenant.hasValue() && tenant.value().selectedCompany ? tenant.value().selectedCompany->name : QString();
  if (companyName.trimmed().isEmpty() && user) companyName = user->companyName.value_or(QString());
  header.branchName = branchName.trimmed();
  header.companyName = companyName.trimmed();
  return header;
}

void PosMenuHeader::showIn(QLabel* title, QLabel* branch, QLabel* company) const {
  title->setText(orvo::tr(QStringLiteral("pos.menu.title"), {{QStringLiteral("user"), userName}}));
  branch->setText(branchName);
  branch->setVisible(!branchName.isEmpty());
  company->setText(companyName);
  // A company named exactly like its branch is hidden so that the name does not appear twice.
  company->setVisible(!companyName.isEmpty() && companyName != branchName);
}

}  // namespace orvo
