/*
 * Turns product records in JSON into Product values, from plain objects and JSON:API resources
 * alike. RecordFields settles where the members are read, and the resolvers below it take the
 * first usable value from there or from the relationships. Add-on groups are gathered as ids and
 * as candidate groups, then merged with the branch's groups by hydrateAddonGroups. The order
 * inside fromApiJson matters: the VAT rate comes before the prices, the two language names before
 * the name, and settleSellingPrice after the prices and packagings. fromApiList shares one index
 * of the included resources between its records.
 */
#include "core/mappers/pos_product_mapper.h"

#include <initializer_list>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "core/config/api_config.h"
#include "core/models/addon_group_hydration.h"
#include "core/models/product_packaging.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_flags.h"
#include "core/utils/json_text_form.h"
#include "core/utils/number_parsing.h"
#include "core/utils/vat_pricing.h"

namespace orvo {
namespace {

// An id-like text that names something: not empty, not "null", not "0".
bool namesSomething(const QString& text) { return !text.isEmpty() && text != u"null" && text != u"0"; }

// The "data" id of one of the record's relationships, or nullptr.
const Json* relationshipId(const Json& relationships, const char* relationship) {
  if (!relationships.is_object()) return nullptr;
  const Json* link = firstPresentObject(relationships, relationship);
  if (link == nullptr) return nullptr;
  const Json* data = firstPresentObject(*link, "data");
  if (data == nullptr) return nullptr;
  return firstPresent(*data, "id");
}

// The record's own text under `key` when it names something, else the first of the relationships' ids
// that does.
QString idOrRelationship(const Json& fields, const char* key, const Json& relationships,
                         std::initializer_list<const char*> names) {
  QString id = readTrimmedText(fields, key);
  // A text of "0" or "null" counts as unset, so with category_id "0" and a category relationship
  // of id "12" the answer is "12".
  if (namesSomething(id)) return id;
  for (const char* name : names) {
    if (const Json* linked = relationshipId(relationships, name)) {
      id = jsonTextForm(*linked).trimmed();
      if (namesSomething(id)) return id;
    }
  }
  // Reached when nothing matched: the text is the last one read and may be empty, "0" or "null",
  // so callers test it with namesSomething.
  return id;
}

// Tries the three spellings in turn and goes on when one has no data object or gives an empty or
// "null" code. Unlike namesSomething, this keeps "0" and drops "null" in any letter case.
QString taxCodeFromRelationships(const Json& relationships) {
  if (!relationships.is_object()) return QString();
  for (const char* name : {"tax_code", "taxCode", "tax"}) {
    const Json* link = firstPresentObject(relationships, name);
    if (link == nullptr) continue;
    const Json* data = firstPresentObject(*link, "data");
    if (data == nullptr) continue;
    const QString code = readTrimmedText(*data, {"code", "id"});
    if (!code.isEmpty() && code.compare(u"null", Qt::CaseInsensitive) != 0) return code;
  }
  return QString();
}

// Where a record's members are read: a JSON:API resource's attributes, or the plain record itself. The
// resource's id and its relationships complete it where the members say nothing; nothing is copied.
struct RecordFields {
  // The references and the pointer lead into the record given to of() where it has such members,
  // so a RecordFields must not outlive that record.
  const Json& fields;
  const Json& relationships;
  const Json* resourceId;  // the resource's "id" beside its attributes, or nullptr

  static RecordFields of(const Json& record) {
    // Static because the returned struct may keep a reference to it; a local object would be gone
    // by the time the fields are read.
    static const Json kEmptyObject = Json::object();
    const Json* attributes = firstPresentObject(record, "attributes");
    const Json& relationships = firstPresentValue(record, "relationships");
    if (attributes != nullptr) return {*attributes, relationships, firstPresent(record, "id")};
    // Both arms are const lvalues of the same type, so the conditional gives a reference and not a
    // temporary copy. A record that is not an object then reads as one without members.
    return {record.is_object() ? record : kEmptyObject, relationships, nullptr};
  }

  QString id() const { return resourceId != nullptr ? jsonTextForm(*resourceId) : readText(fields, "id"); }
  QString taxCode() const {
    const QString own = taxCodeFromRecord(fields);
    return own.isEmpty() ? taxCodeFromRelationships(relationships) : own;
  }
  QString categoryId() const { return idOrRelationship(fields, "category_id", relationships, {"category"}); }
  QString subCategoryId() const {
    return idOrRelationship(fields, "sub_category_id", relationships, {"sub_category", "subCategory"});
  }
};

QString resolveProductName(const Json& flat, const std::optional<QString>& nameAr,
                           const std::optional<QString>& nameEn) {
  // A present "product_name", even an empty one, hides "name".
  const QString name = readTrimmedText(flat, {"product_name", "name"});
  // The language names step in when the record's own name is empty, English before Arabic. If all
  // three are empty the product keeps an empty name and isValidProduct rejects it.
  if (!name.isEmpty()) return name;
  if (nameEn && !nameEn->isEmpty()) return *nameEn;
  if (nameAr && !nameAr->isEmpty()) return *nameAr;
  return QString();
}

QString resolveUnit(const Json& flat) {
  // A nested unit object is asked first, but when both its names are empty the flat members still
  // get their turn: {"unit": {"short_name": ""}, "unit_name": "Box"} gives "Box".
  if (const Json* unit = firstPresentObject(flat, "unit")) {
    const QString shortName = readTrimmedText(*unit, "short_name");
    if (!shortName.isEmpty()) return shortName;
    const QString name = readTrimmedText(*unit, "name");
    if (!name.isEmpty()) return name;
  }
  return readTrimmedText(flat, {"unit_name", "unit_short_name"});
}

std::optional<QString> resolveCategoryId(const RecordFields& record) {
  // The category outranks the sub-category, even when it comes from a relationship and the
  // sub-category from the record itself. Both calls may hand back "0" or "null", hence the test
  // here: category "0" with sub-category "7" gives "7".
  for (const QString& id : {record.categoryId(), record.subCategoryId()}) {
    if (namesSomething(id)) return id;
  }
  const Json& flat = record.fields;
  for (const char* key : {"product_category_id", "main_category_id", "group_id"}) {
    const QString id = readTrimmedText(flat, key);
    if (namesSomething(id)) return id;
  }
  for (const char* key : {"category", "sub_category", "subCategory", "product_category"}) {
    const Json* category = firstPresentObject(flat, key);
    if (category == nullptr) continue;
    const QString id = readTrimmedText(*category, "id");
    if (namesSomething(id)) return id;
  }
  return std::nullopt;
}

bool isServiceProduct(const Json& flat) {
  // The flag can only make a product a service: when it is false or missing, a type of "Service"
  // or "S" still does.
  if (isTrueOrTextOne(firstPresentValue(flat, "is_service"))) return true;
  const QString type = readTrimmedText(flat, {"type", "product_type"}).toLower();
  return type == u"service" || type == u"s";
}

std::vector<ProductPackaging> parsePackagings(const Json& flat) {
  std::vector<ProductPackaging> packagings;
  const Json* list = firstPresent(flat, {"packagings", "product_packagings"});
  // The first key present decides: if its value is not a list, the other key is not tried.
  if (list == nullptr || !list->is_array()) return packagings;
  for (const Json& element : *list) {
    if (!element.is_object()) continue;
    ProductPackaging packaging = ProductPackaging::fromJson(element);
    if (packaging.id > 0) packagings.push_back(std::move(packaging));
  }
  return packagings;
}

std::optional<ProductPackaging> parseMatchedPackaging(const Json& flat) {
  const Json* matched = firstPresentObject(flat, {"matched_packaging", "matchedPackaging"});
  if (matched == nullptr) return std::nullopt;
  ProductPackaging packaging = ProductPackaging::fromJson(*matched);
  if (packaging.id <= 0) return std::nullopt;
  return packaging;
}

void addPositiveId(std::set<qint64>& ids, const Json& value) {
  const std::optional<qint64> id = wholeNumberOf(value);
  if (id && *id > 0) ids.insert(*id);
}

// The relationship's "data" list of the product's add-on groups, or nullptr.
const Json* addonGroupLinks(const Json& record) {
  const Json* relationships = firstPresentObject(record, "relationships");
  if (relationships == nullptr) return nullptr;
  const Json* link = firstPresentObject(*relationships, {"addon_groups", "addonGroups"});
  if (link == nullptr) return nullptr;
  const Json* data = firstPresent(*link, "data");
  return data != nullptr && data->is_array() ? data : nullptr;
}

std::vector<qint64> collectAddonGroupIds(const Json* links, const Json& flat) {
  // The set merges both spellings and the linked resources without duplicates, in ascending order:
  // addon_group_ids [7, 3, 0] and a link of id 7 give [3, 7]. parseAddonGroups passes this order
  // on, so it also decides how the branch's groups are placed.
  std::set<qint64> ids;
  for (const char* key : {"addon_group_ids", "addonGroupIds"}) {
    const Json* value = firstPresent(flat, key);
    if (value == nullptr) continue;
    if (value->is_array()) {
      for (const Json& element : *value) addPositiveId(ids, element);
    } else {
      addPositiveId(ids, *value);  // a single id may stand alone
    }
  }
  if (links != nullptr) {
    for (const Json& link : *links) {
      if (!link.is_object()) continue;
      if (const Json* id = firstPresent(link, "id")) addPositiveId(ids, *id);
    }
  }
  return std::vector<qint64>(ids.begin(), ids.end());
}

// Groups that came inline with the product: active, with an id; options may still be missing.
std::vector<AddonGroup> parsePartialAddonGroups(const Json& value) {
  std::vector<AddonGroup> groups;
  if (!value.is_array()) return groups;
  for (const Json& element : value) {
    if (!element.is_object()) continue;
    AddonGroup group = AddonGroup::fromJson(element);
    // Missing options are no reason to drop the group, since hydrateAddonGroups can fill them from
    // the branch's group of the same id.
    if (group.id >= 1 && group.isActive) groups.push_back(std::move(group));
  }
  return groups;
}

// The group a linked resource describes: its attributes (or itself) read in place, under the resource's id.
AddonGroup groupOfResource(const Json& resource, const QString& linkedId) {
  const Json* attributes = firstPresentObject(resource, "attributes");
  if (attributes == nullptr) return AddonGroup::fromJson(resource);
  AddonGroup group = AddonGroup::fromJson(*attributes);
  const Json* resourceId = firstPresent(resource, "id");
  // The resource's id replaces whatever id the attributes carried; the link's id serves when the
  // resource has none. An id that is not a whole number becomes 0, and the caller then drops the
  // group.
  group.id = (resourceId != nullptr ? wholeNumberOf(*resourceId) : wholeNumberOf(Json(linkedId.toStdString()))).value_or(0);
  return group;
}

std::vector<AddonGroup> resolveAddonGroupsFromJsonApi(const Json& record, const Json* links,
                                                      const AddonGroupsById& branchGroups,
                                                      const IncludedResources& included) {
  std::vector<AddonGroup> groups;
  if (links == nullptr || links->empty()) return groups;
  // Without the answer's list, the record's own "included" is looked at.
  std::optional<IncludedResources> own;
  if (!included.present()) own.emplace(&firstPresentValue(record, "included"));
  // Refers to whichever index applies; own is declared outside the condition so that this
  // reference stays valid through the loop.
  const IncludedResources& index = own ? *own : included;

  for (const Json& link : *links) {
    if (!link.is_object()) continue;
    AddonGroup group;
    // A link that carries one of these members is read as the group itself; otherwise its type and
    // id are used to look the group up.
    if (hasMember(link, "options") || hasMember(link, "addon_options") || hasMember(link, "selection_type") ||
        hasMember(link, "name")) {
      group = AddonGroup::fromJson(link);
    } else {
      const std::optional<QString> type = readOptionalText(link, "type");
      const QString id = readTrimmedText(link, "id");
      if (id.isEmpty()) continue;
      const Json* found = index.find(type.value_or(QStringLiteral("addon_groups")), id);
      if (found == nullptr) {
        // Not included: the branch's own group, tested later with the others.
        if (const auto number = parseWholeNumber(id)) {
          const auto branchGroup = branchGroups.find(*number);
          if (branchGroup != branchGroups.end()) groups.push_back(branchGroup->second);
        }
        continue;
      }
      group = groupOfResource(*found, id);
    }
    if (group.id > 0 && group.isActive) groups.push_back(std::move(group));
  }
  return groups;
}

std::vector<AddonGroup> parseAddonGroups(const Json& record, const Json* links, const Json& flat,
                                         const AddonGroupsById& branchGroups, const std::vector<qint64>& ids,
                                         const IncludedResources& included) {
  std::vector<AddonGroup> inline_ = parsePartialAddonGroups(firstPresentValue(flat, "addon_groups"));
  // The second spelling is read when the first gave no usable group, so a list holding just
  // inactive groups also leads here.
  if (inline_.empty()) inline_ = parsePartialAddonGroups(firstPresentValue(flat, "addonGroups"));
  std::vector<AddonGroup> linked = resolveAddonGroupsFromJsonApi(record, links, branchGroups, included);

  // Inline groups go first and linked ones after them, because hydrateAddonGroups lets a later
  // usable candidate replace an earlier one of the same id.
  std::vector<AddonGroup> candidates = std::move(inline_);
  candidates.insert(candidates.end(), std::make_move_iterator(linked.begin()), std::make_move_iterator(linked.end()));
  if (ids.empty() && candidates.empty()) return {};

  // Explicit ids come first, then the candidates' ids not yet seen: ids [3, 7] with candidates 7
  // and 9 give [3, 7, 9]. The branch's groups are placed in this order before a candidate with
  // options overrides its own entry.
  std::vector<qint64> allIds;
  std::set<qint64> seen;
  const auto addId = [&](qint64 id) {
    if (seen.insert(id).second) allIds.push_back(id);
  };
  for (qint64 id : ids) addId(id);
  for (const AddonGroup& group : candidates)
    if (group.id > 0) addId(group.id);
  return hydrateAddonGroups(branchGroups, allIds, candidates);
}

}  // namespace

Product PosProductMapper::fromApiJson(const Json& record, const AddonGroupsById& branchGroups, const Json* included) {
  return fromApiJson(record, branchGroups, IncludedResources(included));
}

Product PosProductMapper::fromApiJson(const Json& record, const AddonGroupsById& branchGroups,
                                      const IncludedResources& included) {
  const RecordFields fields = RecordFields::of(record);
  const Json& flat = fields.fields;
  Product p;
  p.vatRate = vatRateFromRecord(flat);
  p.taxCode = fields.taxCode();
  const double inclVat = productUnitPriceInclVat(flat, p.vatRate);
  const double exclVat = productUnitPriceExclVat(flat, p.vatRate);
  p.nameEn = readNonBlankText(flat, {"name_en", "product_name_en"});
  p.nameAr = readNonBlankText(flat, {"name_ar", "product_name_ar"});
  p.name = resolveProductName(flat, p.nameAr, p.nameEn);
  p.productNo = readOptionalText(flat, "product_no");
  // The barcode falls back to the product number, which is why that is read first, and then to an
  // empty text.
  p.barcode = readOptionalText(flat, "barcode").value_or(p.productNo.value_or(QString()));
  p.unit = resolveUnit(flat);
  p.displayPrice = readNonBlankText(flat, "display_price");
  p.displayPriceInclVat = readNonBlankText(flat, "display_price_incl_vat");
  // Relationships sit beside the attributes and not within them, so the links are taken from the
  // whole record, not from flat.
  const Json* links = addonGroupLinks(record);
  p.addonGroupIds = collectAddonGroupIds(links, flat);
  p.addonGroups = parseAddonGroups(record, links, flat, branchGroups, p.addonGroupIds, included);
  p.packagings = parsePackagings(flat);
  p.matchedPackaging = parseMatchedPackaging(flat);
  p.isService = isServiceProduct(flat);
  p.id = fields.id();
  // The price without VAT stands in when the one including it is not above 0. With 0 including and
  // 10 excluding VAT, price and priceExclVat both start as 10, and settleSellingPrice works from
  // there.
  p.price = inclVat > 0 ? inclVat : exclVat;
  if (exclVat > 0) p.priceExclVat = exclVat;
  p.categoryId = resolveCategoryId(fields);
  p.imageUrl = resolveImageUrl(readOptionalText(flat, "thumb_nail"), readOptionalText(flat, "image"));
  p.sortOrder = parseOrderIndex(flat);
  p.settleSellingPrice();
  return p;
}

std::vector<Product> PosProductMapper::fromApiList(const Json& records, const AddonGroupsById& branchGroups,
                                                   const Json* included) {
  std::vector<Product> products;
  if (!records.is_array()) return products;
  const IncludedResources index(included);
  products.reserve(records.size());
  for (const Json& record : records) {
    if (!record.is_object()) continue;
    Product product = fromApiJson(record, branchGroups, index);
    if (isValidProduct(product)) products.push_back(std::move(product));
  }
  return products;
}

bool PosProductMapper::isValidProduct(const Product& product) {
  if (product.id.isEmpty()) return false;
  // An absent text counts as blank, so a product that has just an Arabic name still passes.
  const auto blank = [](const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); };
  return !product.name.trimmed().isEmpty() || !blank(product.nameEn) || !blank(product.nameAr);
}

qint64 PosProductMapper::parseOrderIndex(const Json& record) {
  return integerOf(record, {"order_index", "sort_order", "display_order", "position", "sequence"}).value_or(0);
}

std::optional<QString> PosProductMapper::resolveImageUrl(const std::optional<QString>& thumbnail,
                                                         const std::optional<QString>& image) {
  QString path;
  if (thumbnail && !thumbnail->trimmed().isEmpty())
    path = thumbnail->trimmed();
  else if (image && !image->trimmed().isEmpty())
    path = image->trimmed();
  else
    return std::nullopt;
  // The prefixes are compared case-sensitively, and a path with neither goes to storageUrl: a
  // blank thumbnail with the image "p/1.png" gives the storage address of "p/1.png".
  if (path.startsWith(u"http://") || path.startsWith(u"https://")) return path;
  return ApiConfig::storageUrl(path);
}

}  // namespace orvo
