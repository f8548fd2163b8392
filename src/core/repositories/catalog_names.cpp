/*
 * Chooses which of an item's names to show, and lists the names a product is found by. The product
 * and category functions both pass their fields to localizedCatalogName, so one order of fallbacks
 * serves both. Blank names count as missing throughout that choice.
 */
#include "core/repositories/catalog_names.h"

#include "core/models/pos_category.h"
#include "core/models/product.h"

namespace orvo {

namespace {

// The trimmed text when given and not blank.
std::optional<QString> nonBlank(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace

QString localizedCatalogName(const QString& languageCode, const QString& name, const std::optional<QString>& nameAr,
                             const std::optional<QString>& nameEn) {
  const std::optional<QString> arabic = nonBlank(nameAr);
  const std::optional<QString> english = nonBlank(nameEn);
  // With "ar", no Arabic name, the name "Tea" and the English name "Black tea", both language
  // tests fail and the plain name "Tea" is returned, ahead of the English one.
  if (languageCode == QLatin1String("ar") && arabic) return *arabic;
  if (languageCode == QLatin1String("en") && english) return *english;
  if (const std::optional<QString> plain = nonBlank(name)) return *plain;
  if (english) return *english;
  if (arabic) return *arabic;
  // Reached only when all three are blank; the name goes back untrimmed, so it may be empty or
  // just spaces.
  return name;
}

QString productDisplayName(const Product& product, const QString& languageCode) {
  return localizedCatalogName(languageCode, product.name, product.nameAr, product.nameEn);
}

QString categoryDisplayName(const PosCategory& category, const QString& languageCode) {
  return localizedCatalogName(languageCode, category.name, category.nameAr, category.nameEn);
}

QStringList productSearchableNames(const Product& product) {
  // The plain name goes in untested, so the list always has at least one entry. Duplicates stay:
  // "Tea" with the English name " Tea " gives "Tea" twice.
  QStringList names{product.name};
  if (const std::optional<QString> english = nonBlank(product.nameEn)) names << *english;
  if (const std::optional<QString> arabic = nonBlank(product.nameAr)) names << *arabic;
  return names;
}

}  // namespace orvo
