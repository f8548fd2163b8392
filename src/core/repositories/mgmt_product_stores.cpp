/*
 * Keeps the local products and their groups consistent across two separately stored lists. A draft
 * passes through the code check, the price split and the tax text before it becomes a product, and
 * a refusal is thrown before anything is persisted. Products refer to their group by name, so the
 * group repository holds the product repository and has it move the products whenever a group is
 * renamed or deleted. In both cases the products are written before the group list.
 */
#include "core/repositories/mgmt_product_stores.h"

#include <QDate>
#include <QTime>

#include <algorithm>

#include "core/repositories/local_data_source.h"

namespace orvo {
namespace {

const QString kRootGroup = QString::fromLatin1(MgmtProductGroupRepository::kRoot);

// The code text as a whole number: blanks around and a sign allowed, "0x" reads hexadecimal.
std::optional<qint64> parseCodeText(const QString& text) {
  QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool negative = false;
  if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
    negative = t.startsWith(QLatin1Char('-'));
    // The sign is cut off before the prefix test so that a signed hexadecimal text is recognised:
    // "-0x1F" gives -31 and "+12" gives 12.
    t = t.mid(1);
  }
  bool ok = false;
  qint64 value = 0;
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    value = t.mid(2).toLongLong(&ok, 16);
  } else {
    value = t.toLongLong(&ok, 10);
  }
  // Covers text with other characters, a bare "0x" with no digits after it, and numbers beyond the
  // 64-bit range.
  if (!ok) return std::nullopt;
  return negative ? -value : value;
}

// With exceptCode given, the product that has that code does not count, which lets a product keep
// its own code on an update.
bool codeInUse(const QList<MgmtProduct>& products, qint64 code, std::optional<qint64> exceptCode) {
  return std::any_of(products.begin(), products.end(), [&](const MgmtProduct& p) {
    return p.code == code && (!exceptCode || p.code != *exceptCode);
  });
}

}  // namespace

MgmtPriceSplit MgmtPriceSplit::of(double price, double ratePercent, bool excludesVat) {
  // Written as a negation so that a NaN price also ends here; price <= 0 would let it through.
  if (!(price > 0)) return {};
  if (excludesVat) {
    // An entered 100 at 15 percent gives VAT 15, so 100 without and 115 with VAT.
    const double vat = price * ratePercent / 100;
    return {price, price + vat, vat};
  }
  // An entered 115 at 15 percent is divided by 1.15, giving about 100 without VAT and 15 of VAT. A
  // rate of 0 or below divides by 1, so both prices are equal and the VAT is 0.
  const double divisor = ratePercent > 0 ? 1 + ratePercent / 100 : 1;
  return {price / divisor, price, price - price / divisor};
}

QString mgmtTaxesText(double ratePercent) {
  if (!(ratePercent > 0)) return {};
  QString text = QString::number(ratePercent, 'g', 15);
  // The format leaves out the decimals of a whole number, so "15" gets ".0" added while "7.5"
  // stays. The test for "e" keeps a text with an exponent, such as "1e-05", from getting a second
  // ending.
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
  return text + QLatin1Char('%');
}

MgmtProductRepository::MgmtProductRepository(std::shared_ptr<LocalDataSource> source, Now now)
    : store_(std::move(source), QString::fromLatin1(kPreferenceKey),
             {[](const Json& json) -> std::optional<MgmtProduct> { return MgmtProduct::fromJson(json); },
              [](const MgmtProduct& p) { return p.toJson(); }, SampleMgmtProducts::products}),
      now_(std::move(now)) {}

// Uses the clock passed to the constructor, or the system's local time when none was given. Stamps
// for added, changed and moved products come from here, so a caller can control them.
QDateTime MgmtProductRepository::now() const { return now_ ? now_() : QDateTime::currentDateTime(); }

QList<MgmtProduct> MgmtProductRepository::getProducts() { return store_.get(); }

// Gaps are not filled: codes 1 and 4 give 5, not 2.
qint64 MgmtProductRepository::nextCode() {
  qint64 largest = 0;
  for (const MgmtProduct& p : store_.get()) largest = std::max(largest, p.code);
  return largest + 1;
}

qint64 MgmtProductRepository::addProduct(const NewProductDraft& draft) {
  QList<MgmtProduct> products = store_.get();
  qint64 code = 0;
  if (draft.code.trimmed().isEmpty()) {
    code = nextCode();
  } else {
    const std::optional<qint64> parsed = parseCodeText(draft.code);
    // "0" and "-3" parse as numbers but are refused here together with text such as "abc".
    if (!parsed || *parsed < 1) throw MgmtStoreRefusal(mgmt_refusal::kCodeInvalid);
    if (codeInUse(products, *parsed, std::nullopt)) throw MgmtStoreRefusal(mgmt_refusal::kCodeTaken);
    code = *parsed;
  }
  const QDateTime stamp = now();
  const MgmtPriceSplit prices = MgmtPriceSplit::of(draft.salePrice, draft.vatRate, draft.salePriceExcludesVat);
  MgmtProduct product;
  product.code = code;
  product.name = draft.name;
  // A blank group name means the root. Any other name is stored just as the draft has it, and
  // moveGroup later finds products by that exact text.
  product.group = draft.groupName.trimmed().isEmpty() ? kRootGroup : draft.groupName;
  product.salePriceExTax = prices.excludingVat;
  product.salePrice = prices.includingVat;
  product.taxes = mgmtTaxesText(draft.vatRate);
  product.taxCode = draft.taxCode.value_or(QString());
  product.vatRate = draft.vatRate;
  product.narration = draft.narration;
  product.categoryId = draft.categoryId;
  product.addonGroupIds = draft.addonGroupIds;
  // One stamp is used twice, so a new product's creation and update times are equal.
  product.createdAt = stamp;
  product.updatedAt = stamp;
  product.syncStatus = SyncStatus::pending;
  products.append(product);
  store_.persist(std::move(products));
  return code;
}

void MgmtProductRepository::updateProduct(qint64 code, const NewProductDraft& draft) {
  QList<MgmtProduct> products = store_.get();
  const auto it = std::find_if(products.begin(), products.end(), [code](const MgmtProduct& p) { return p.code == code; });
  if (it == products.end()) return;
  qint64 newCode = code;
  if (!draft.code.trimmed().isEmpty()) {
    const std::optional<qint64> parsed = parseCodeText(draft.code);
    if (!parsed || *parsed < 1) throw MgmtStoreRefusal(mgmt_refusal::kCodeInvalid);
    // A text that reads as the product's present code passes without a search: product 3 may be
    // saved with "3" or "0x3".
    if (*parsed != code && codeInUse(products, *parsed, code)) throw MgmtStoreRefusal(mgmt_refusal::kCodeTaken);
    newCode = *parsed;
  }
  const MgmtPriceSplit prices = MgmtPriceSplit::of(draft.salePrice, draft.vatRate, draft.salePriceExcludesVat);
  MgmtProductChanges changes;
  changes.code = newCode;
  changes.name = draft.name;
  changes.salePriceExTax = prices.excludingVat;
  changes.taxes = mgmtTaxesText(draft.vatRate);
  // Passed on only when the draft carries a tax code, unlike addProduct, which stores an empty one
  // in that case. The category further down follows the same condition.
  if (draft.taxCode) changes.taxCode = *draft.taxCode;
  changes.vatRate = draft.vatRate;
  changes.salePrice = prices.includingVat;
  changes.narration = draft.narration;
  if (draft.categoryId) changes.categoryId = *draft.categoryId;
  changes.addonGroupIds = draft.addonGroupIds;
  const QString group = draft.groupName.trimmed().isEmpty() ? kRootGroup : draft.groupName;
  *it = it->copyWith(group, now(), changes);
  store_.persist(std::move(products));
}

void MgmtProductRepository::moveGroup(const QString& from, const QString& to) {
  QList<MgmtProduct> products = store_.get();
  bool changed = false;
  // Taken once before the loop, so products moved together get the same stamp.
  const QDateTime stamp = now();
  for (MgmtProduct& p : products) {
    if (p.group != from) continue;
    p = p.copyWith(to, stamp);
    changed = true;
  }
  if (changed) store_.persist(std::move(products));
}

void MgmtProductRepository::renameProductsGroup(const QString& oldName, const QString& newName) {
  moveGroup(oldName, newName);
}

void MgmtProductRepository::reassignProductsGroup(const QString& groupName) { moveGroup(groupName, kRootGroup); }

MgmtProductGroupRepository::MgmtProductGroupRepository(std::shared_ptr<LocalDataSource> source,
                                                       std::shared_ptr<MgmtProductRepository> products)
    : store_(std::move(source), QString::fromLatin1(kPreferenceKey),
             {[](const Json& json) -> std::optional<QString> {
                // A malformed record raises an error, while a record naming the root is merely
                // left out, because the root is added by assignableGroups and must not appear
                // twice.
                if (!json.is_object() || !json.contains("name") || !json["name"].is_string()) {
                  throw RecordFormatError("a product group needs a text \"name\"");
                }
                QString name = QString::fromStdString(json["name"].get<std::string>());
                if (name == kRootGroup) return std::nullopt;
                return name;
              },
              [](const QString& name) { return Json{{"name", name.toStdString()}}; },
              [] { return QList<QString>{QStringLiteral("sdcds")}; }}),
      products_(std::move(products)) {}

QStringList MgmtProductGroupRepository::getChildGroups() { return store_.get(); }

bool MgmtProductGroupRepository::groupNameExists(const QString& name, const std::optional<QString>& excluding) {
  const QString trimmed = name.trimmed();
  // Tested before the exclusion, so the root counts as existing even when it is the excluded name.
  if (trimmed == kRootGroup) return true;
  // Lets a rename to the same name pass: "Drinks" renamed to " Drinks " is not refused as
  // existing.
  if (excluding && trimmed == *excluding) return false;
  const QStringList names = store_.get();
  return std::any_of(names.begin(), names.end(),
                     [&](const QString& n) { return n.compare(trimmed, Qt::CaseInsensitive) == 0; });
}

// Expects a name that is already trimmed; a name of blanks alone then arrives empty and is refused
// as such.
void MgmtProductGroupRepository::validateNewName(const QString& trimmed) {
  if (trimmed.isEmpty()) throw MgmtStoreRefusal(mgmt_refusal::kEmpty);
  if (trimmed == kRootGroup) throw MgmtStoreRefusal(mgmt_refusal::kReserved);
}

void MgmtProductGroupRepository::addGroup(const QString& name) {
  const QString trimmed = name.trimmed();
  // Must run before groupNameExists, which answers true for the root: the other way round,
  // "Products" would be refused as existing instead of reserved.
  validateNewName(trimmed);
  if (groupNameExists(trimmed)) throw MgmtStoreRefusal(mgmt_refusal::kExists);
  QStringList names = store_.get();
  names.append(trimmed);
  store_.persist(std::move(names));
}

void MgmtProductGroupRepository::renameGroup(const QString& oldName, const QString& newName) {
  if (oldName == kRootGroup) throw MgmtStoreRefusal(mgmt_refusal::kRootRename);
  const QString trimmed = newName.trimmed();
  validateNewName(trimmed);
  if (groupNameExists(trimmed, oldName)) throw MgmtStoreRefusal(mgmt_refusal::kExists);
  QStringList names = store_.get();
  const qsizetype at = names.indexOf(oldName);
  // An unknown old name ends here, before the products or the list are touched.
  if (at < 0) return;
  names[at] = trimmed;
  // The products and the group list are two separate writes. With the products first, an exception
  // from that write leaves the stored group list as it was.
  products_->renameProductsGroup(oldName, trimmed);
  store_.persist(std::move(names));
}

void MgmtProductGroupRepository::deleteGroup(const QString& name) {
  if (name == kRootGroup) throw MgmtStoreRefusal(mgmt_refusal::kRootDelete);
  QStringList names = store_.get();
  // A name that is not in the list removes nothing, but products carrying it are still moved to
  // the root.
  names.removeOne(name);
  products_->reassignProductsGroup(name);
  store_.persist(std::move(names));
}

QStringList MgmtProductGroupRepository::assignableGroups(const QStringList& names) {
  return QStringList{kRootGroup} + names;
}

QList<MgmtProduct> SampleMgmtProducts::products() {
  const QDateTime ts(QDate(2026, 6, 10), QTime(22, 9));
  // The figures are entered ready-made instead of going through MgmtPriceSplit: for the cake,
  // 313.04 is 360 / 1.15 rounded to two decimals. The samples are marked synced, whereas products
  // added by a user start as pending.
  auto make = [&ts](qint64 code, const char* name, const char* group, const char* barcode, double cost, double ex,
                    const char* taxes, double sale) {
    MgmtProduct p;
    p.code = code;
    p.name = QString::fromLatin1(name);
    p.group = QString::fromLatin1(group);
    p.barcode = QString::fromLatin1(barcode);
    p.cost = cost;
    p.salePriceExTax = ex;
    p.taxes = QString::fromLatin1(taxes);
    p.salePrice = sale;
    p.createdAt = ts;
    p.updatedAt = ts;
    p.syncStatus = SyncStatus::synced;
    return p;
  };
  return {make(1, "cake", "sdcds", "2606080151281", 260.87, 313.04, "15%", 360),
          make(3, "coffe", "Products", "", 50, 50, "", 50), make(4, "rice", "Products", "", 0, 0, "", 0),
          make(2, "water", "Products", "", 100, 100, "", 100)};
}

}  // namespace orvo
