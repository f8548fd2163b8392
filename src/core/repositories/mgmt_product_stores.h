#pragma once

// The back office's device-local products ("mgmt_products_v1") and product groups
// ("mgmt_product_groups_v1"), both with the common build of PreferenceListStore: starter records only
// into a key never written, a stored "[]" stays empty, a list that does not read is never overwritten.
//
// Products are told apart by their code, so no two local products share one: a new product without a
// code gets the next free one (the largest code plus 1), a code in use by another product, or one that is
// not a whole number above 0, is refused. The group root "Products" is implied: never stored, never
// renamed or deleted.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/models/mgmt_product.h"
#include "core/models/new_product_draft.h"
#include "core/repositories/preference_list_store.h"

namespace orvo {

class LocalDataSource;

// A refused change of a local store; the message is one of the fixed reasons below.
class MgmtStoreRefusal : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
  QString reason() const { return QString::fromUtf8(what()); }
};

namespace mgmt_refusal {
inline constexpr auto kCodeTaken = "code_taken";
inline constexpr auto kCodeInvalid = "code_invalid";
inline constexpr auto kEmpty = "empty";
inline constexpr auto kReserved = "reserved";
inline constexpr auto kExists = "exists";
inline constexpr auto kRootRename = "Cannot rename the root group";
inline constexpr auto kRootDelete = "Cannot delete the root group";
}  // namespace mgmt_refusal

// The prices of an entered price p at the VAT rate r (percent): p excludes VAT when `excludesVat`,
// otherwise it includes it. Nothing is rounded; p not above 0 gives zeros.
struct MgmtPriceSplit {
  double excludingVat = 0;
  double includingVat = 0;
  double vat = 0;
  static MgmtPriceSplit of(double price, double ratePercent, bool excludesVat);
};

// The "taxes" text of a rate: "15.0%" for 15, "7.5%" for 7.5, empty for a rate not above 0.
QString mgmtTaxesText(double ratePercent);

class MgmtProductRepository {
public:
  static constexpr auto kPreferenceKey = "mgmt_products_v1";
  using Now = std::function<QDateTime()>;
  explicit MgmtProductRepository(std::shared_ptr<LocalDataSource> source, Now now = {});

  QList<MgmtProduct> getProducts();
  // Appends a product built from the draft and answers its code. Throws MgmtStoreRefusal
  // (code_taken, code_invalid) and writes nothing when the draft's code cannot be the product's own.
  qint64 addProduct(const NewProductDraft& draft);
  // Changes the product with the code from the draft; nothing when no product has it. A new code in use by
  // another product, or one that does not read, is refused; an empty code text keeps the code.
  void updateProduct(qint64 code, const NewProductDraft& draft);
  // Every product of the old group (exact name) moves to the new one; stored only when one moved.
  void renameProductsGroup(const QString& oldName, const QString& newName);
  // Every product of the group (exact name) moves to the root.
  void reassignProductsGroup(const QString& groupName);
  // The largest stored code plus 1 (1 for an empty list).
  qint64 nextCode();

private:
  void moveGroup(const QString& from, const QString& to);
  QDateTime now() const;
  PreferenceListStore<MgmtProduct> store_;
  Now now_;
};

class MgmtProductGroupRepository {
public:
  static constexpr auto kPreferenceKey = "mgmt_product_groups_v1";
  static constexpr auto kRoot = "Products";
  MgmtProductGroupRepository(std::shared_ptr<LocalDataSource> source, std::shared_ptr<MgmtProductRepository> products);

  QStringList getChildGroups();
  // "Products" always exists; the excluded name never does; otherwise a stored name equal ignoring case.
  bool groupNameExists(const QString& name, const std::optional<QString>& excluding = std::nullopt);
  void addGroup(const QString& name);
  void renameGroup(const QString& oldName, const QString& newName);
  void deleteGroup(const QString& name);
  static QStringList assignableGroups(const QStringList& names);

private:
  static void validateNewName(const QString& trimmed);
  PreferenceListStore<QString> store_;
  std::shared_ptr<MgmtProductRepository> products_;
};

struct SampleMgmtProducts {
  // "cake", "coffe", "rice" and "water" (codes 1, 3, 4, 2), stamped 10 June 2026 22:09 local time.
  static QList<MgmtProduct> products();
};

}  // namespace orvo
