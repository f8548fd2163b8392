#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

#include "core/models/addon_group.h"
#include "core/models/mgmt_product.h"
#include "core/models/new_product_draft.h"
#include "core/models/pos_category.h"
#include "core/models/product.h"
#include "core/services/products_api_exception.h"
#include "core/utils/json.h"
#include "platform/net/multipart_form.h"

namespace orvo {

namespace net {
class HttpClient;
class HttpError;
}  // namespace net

class SessionStorage;

// A product's new place in the product order.
struct ProductOrderItem {
  qint64 id = 0;
  qint64 orderIndex = 0;
  bool operator==(const ProductOrderItem&) const = default;
};

// A category's new place in the category order.
struct CategoryOrderItem {
  QString id;
  qint64 orderIndex = 0;
  bool operator==(const CategoryOrderItem&) const = default;
};

// The branch's products and product categories, under "/companies/<company>/branches/<branch>".
//
// Every call sends "Accept: application/json". Without a selected company and branch every call that
// would send a request fails first with ProductsApiException "Company and branch must be selected before
// accessing products." (also the calls that otherwise swallow failures). A failed request is mapped with
// ApiJson::mapHttpError and the fallback "Failed to load products. Please try again." into a
// ProductsApiException carrying the mapped message, unless a call says otherwise; other failures pass
// through unchanged.
//
// The client keeps the branch's category records in memory (as the back end sent them, or as
// categoryToCacheJson builds them) so that a product's group name becomes a category id without a new
// request. An empty cache counts as not loaded. The state is shared by the calls of one instance and
// outlives the instance while a call is running.
class ProductsApi {
public:
  ProductsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);

  // The whole catalogue (optionally one category), page by page: GET "/products" with "per_page" 100,
  // "page", "order_by" "order_index" and "category_id". An absolute "links"."next" on the API's origin
  // is followed as it stands; any other next link (relative, on another origin, or one already requested)
  // is ignored and the pages are walked by number, never past the stated last page.
  // Only valid products (an id and a name) are kept, in page order. A walk that does not end within
  // ListPages::kMaxPages pages fails.
  QCoro::Task<std::vector<Product>> fetchPosProducts(AddonGroupsById addonCatalogue,
                                                     std::optional<QString> categoryId = std::nullopt);
  // GET "/products/<id>"; nothing for a blank id (no request) and for any failed request.
  QCoro::Task<std::optional<Product>> fetchPosProductById(QString id, AddonGroupsById addonCatalogue);
  // GET "/products" with "packaging_barcode" (trimmed) and "per_page" 10: the first record, not checked
  // for validity; nothing for a blank barcode (no request) or no record.
  QCoro::Task<std::optional<Product>> fetchByPackagingBarcode(QString barcode);

  // POST "/products" as a multipart form (productForm). Fails with "No product data returned from
  // server." when the answer holds no product.
  QCoro::Task<MgmtProduct> createProduct(NewProductDraft draft);
  // POST "/products/<candidate>" as a multipart form with "_method" "PUT". The product's own id is
  // tried first; after a 404 the typed product code and then the SKU id are tried, but each of these
  // only once a GET of that address shows the very product being edited (isSameProduct): an address
  // that names another product is passed over, so the draft never lands on another product. When no
  // address takes the update, the last 404 is reported; any other failure ends the call at once.
  QCoro::Task<MgmtProduct> updateProduct(NewProductDraft draft, qint64 productId);
  // POST "/products/reorder" {"items": [{"id", "order_index"}, ...]}, then the category cache is
  // emptied. Nothing for an empty list.
  QCoro::Task<> reorderProducts(std::vector<ProductOrderItem> items);

  // Reloads the category cache and gives its categories with an id, only the active ones when
  // `activeOnly`. Failed requests give a shorter or empty list, never a failure.
  QCoro::Task<std::vector<PosCategory>> fetchCategories(bool activeOnly = true);
  // POST "/categories" {"name"}; the category joins the cache.
  QCoro::Task<PosCategory> createCategory(QString name);
  // PUT "/categories/<id>" {"name"[, "is_active"]}; when that answers 405 or 404, the same body once
  // more as POST. The cache's record is replaced (or appended).
  QCoro::Task<PosCategory> updateCategory(QString id, QString name, std::optional<bool> isActive = std::nullopt);
  QCoro::Task<PosCategory> disableCategory(QString id, QString name);
  // POST "/categories/<id>/enable" {}.
  QCoro::Task<PosCategory> enableCategory(QString id);
  // DELETE "/categories/<id>"; the cache's records of that id go.
  QCoro::Task<> deleteCategory(QString id);
  // POST "/categories/reorder" {"items": [{"id", "order_index"}, ...]} (ids that are whole numbers sent
  // as numbers), then the cache is emptied. Failures map like the product calls'.
  QCoro::Task<> reorderCategories(std::vector<CategoryOrderItem> items);

  void clearCache();
  // The cached category records, in order.
  std::vector<Json> cachedCategories() const;

  // The pieces the calls are made of.

  // "Company and branch must be selected before accessing products."
  static QString tenantRequiredMessage();
  // "Failed to load products. Please try again."
  static QString fallbackMessage();
  // The failure of the HTTP client as a ProductsApiException with the mapped message.
  static ProductsApiException mapHttpError(const net::HttpError& failure);
  // The category texts of a failed category change ("create", "update", "enable", "delete"): own texts
  // for 405 (with the "Allow" header when given) and 404, mapHttpError otherwise.
  static ProductsApiException mapCategoryMutationError(const net::HttpError& failure, const QString& action);

  // The product record of an answer: "data" when it is an object holding "product_name" or "id", else
  // its "product" object; without a "data" object, the body itself when it holds "product_name" or "id".
  static std::optional<Json> unwrapProduct(const Json& body);
  // The category of an answer: "data" when it is an object, else the body when it holds "id" and "name".
  static std::optional<PosCategory> unwrapCategory(const Json& body);
  // The cache record of a category: "id" (a number when the text is a whole number), "name",
  // "is_active", "products_count", "sort_order".
  static Json categoryToCacheJson(const PosCategory& category);

  // The multipart form of a draft: "_method" (only with an override), "product_name", "price" (the price
  // excluding VAT, with at most six decimals: money6Trimmed), "vat_rate", "tax_code", "product_no",
  // "category_id", "narration", "product_sku_id", "stock", one "addon_group_ids[]" per id, and the file part
  // "image" when the draft has image bytes.
  // `categoryId` is the id worked out for the draft: its own, else that of the cached category named like
  // its group (categoryIdForName).
  static net::MultipartForm productForm(const NewProductDraft& draft, const std::optional<QString>& categoryId,
                                        const std::optional<QString>& methodOverride = std::nullopt);
  // A whole value without decimal point ("15", "0"), any other with exactly two decimals ("7.50").
  static QString quantityText(double value);
  // The addresses an update tries, without repeats: the product id, the trimmed code when non-blank, the
  // SKU id when above 0.
  static std::vector<QString> updateCandidates(const NewProductDraft& draft, qint64 productId);
  // Whether a product record read from the back end is the product being edited: one of its ids (its
  // id, or its product number when it has no id; its SKU id; its parent product's id) equals the given
  // product id or the draft's SKU id. A record that cannot be read is not.
  static bool isSameProduct(const Json& record, qint64 productId, std::optional<qint64> draftSkuId);
  // The first cached record whose name matches `groupName` ignoring case gives its id; none for a blank
  // name or "Products".
  static std::optional<QString> categoryIdForName(const std::vector<Json>& cache, const QString& groupName);

  struct State;

private:
  std::shared_ptr<State> state_;
};

}  // namespace orvo
