/*
 * A read without an override throws a logic_error, so no caller is handed a null page to open.
 */
#include "features/pos/services/pos_settings_page.h"

#include <stdexcept>

namespace orvo {

const Provider<std::shared_ptr<PosSettingsPage>> posSettingsPageProvider{
    [](Ref&) -> std::shared_ptr<PosSettingsPage> {
      throw std::logic_error("posSettingsPageProvider must be given the settings page at start-up");
    },
    {.name = QStringLiteral("posSettingsPageProvider")}};

}  // namespace orvo
