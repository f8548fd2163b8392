/*
 * Puts together the translation key of a search placeholder from the side of the program and the
 * mode. The section is ignored unless management is true.
 */
#include "core/search/product_search_mode_labels.h"

#include "platform/l10n/translation_loader.h"

namespace orvo {

QString ProductSearchModeLabels::placeholder(ProductSearchMode mode, bool management, const QString& managementSection) {
  const QString prefix = management ? QStringLiteral("management.") + managementSection + QStringLiteral(".search_modes.")
                                    : QStringLiteral("pos.search_modes.");
  return tr(prefix + productSearchModeName(mode));
}

}  // namespace orvo
