#include "features/pos/services/pos_settings_page.h"

#include <QLoggingCategory>

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcSettingsPage, "orvo.settings")

}  // namespace

QCoro::Task<> PendingSettingsPage::open(std::shared_ptr<PosViewContext>, std::optional<QString> section) {
  qCWarning(lcSettingsPage) << "[PosSession] settings page not available; section" << section.value_or(QString());
  co_return;
}

const Provider<std::shared_ptr<PosSettingsPage>> posSettingsPageProvider{
    [](Ref&) -> std::shared_ptr<PosSettingsPage> { return std::make_shared<PendingSettingsPage>(); },
    {.name = QStringLiteral("posSettingsPageProvider")}};

}  // namespace orvo
