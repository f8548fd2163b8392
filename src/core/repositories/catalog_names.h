#pragma once

// The catalogue name of a product or a category in a language, as the selling screens, the cart and the
// product search show it.
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

struct PosCategory;
struct Product;

// For "ar" the Arabic name, for "en" the English name, when given and not blank; else the first of the
// name, the English name and the Arabic name that is not blank (each trimmed); else the name as given.
QString localizedCatalogName(const QString& languageCode, const QString& name,
                             const std::optional<QString>& nameAr = std::nullopt,
                             const std::optional<QString>& nameEn = std::nullopt);

QString productDisplayName(const Product& product, const QString& languageCode);
QString categoryDisplayName(const PosCategory& category, const QString& languageCode);

// The names a product is searched by: its name as it is, then its English and its Arabic name trimmed,
// each when given and not blank.
QStringList productSearchableNames(const Product& product);

}  // namespace orvo
