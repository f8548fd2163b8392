/*
 * Loads the custom field definitions of the branch, holds the values entered for a sale and turns
 * those values into invoice entries. Definitions and values live in separate providers and are not
 * checked against each other here; the payload filters by id and text alone. The SMS choice is the
 * one provider here without a tenant tag.
 */
#include "features/pos/providers/pos_custom_fields_providers.h"

#include <algorithm>

#include "core/providers/customer_api_providers.h"
#include "core/providers/global_providers.h"
#include "core/services/custom_fields_api.h"
#include "core/services/session_storage.h"

namespace orvo {

QCoro::Task<QList<CustomField>> PosCustomFieldsNotifier::build(Ref& ref) {
  const std::shared_ptr<SessionStorage> session = ref.watch(sessionStorageProvider);
  if (!session->isLoggedIn() || session->companyId().value_or(QString()).isEmpty() ||
      session->branchId().value_or(QString()).isEmpty()) {
    co_return {};
  }
  // Read, not watched: the session store is what rebuilds this list.
  const std::shared_ptr<CustomFieldsApi> api = ref.read(customFieldsApiProvider);
  QList<CustomField> fields = co_await api->fetchFields(false);
  fields.removeIf([](const CustomField& field) { return !field.active; });
  co_return fields;
}

void PosCustomFieldValuesNotifier::replaceAll(const PosCustomFieldValues& values) {
  PosCustomFieldValues next;
  for (const auto& [id, text] : values) {
    // Linear search keeps the entry order: (5, a), (7, b), (5, c) becomes (5, c), (7, b).
    auto found = std::find_if(next.begin(), next.end(), [id = id](const auto& entry) { return entry.first == id; });
    if (found != next.end()) {
      found->second = text;
    } else {
      next.emplace_back(id, text);
    }
  }
  setState(std::move(next));
}

Json PosCustomFieldValuesNotifier::toInvoicePayload() { return customFieldsInvoicePayload(state()); }

Json customFieldsInvoicePayload(const PosCustomFieldValues& values) {
  // Starts as an array so that a sale without values gives an empty array, not null.
  Json entries = Json::array();
  for (const auto& [id, text] : values) {
    const QString value = text.trimmed();
    // From (0, "x"), (4, "  ") and (6, " A1 ") only id 6 with "A1" remains.
    if (id <= 0 || value.isEmpty()) continue;
    entries.push_back(Json{{"id", id}, {"value", value.toStdString()}});
  }
  return entries;
}

const AsyncNotifierProvider<PosCustomFieldsNotifier> posCustomFieldsProvider{
    {.name = QStringLiteral("posCustomFieldsProvider"), .tag = tenantScope(TenantScoped::posCustomFields)}};
const NotifierProvider<PosCustomFieldValuesNotifier> posCustomFieldValuesProvider{
    {.name = QStringLiteral("posCustomFieldValuesProvider"), .tag = tenantScope(TenantScoped::posCustomFieldValues)}};
const NotifierProvider<SendInvoiceSmsOnCheckoutNotifier> sendInvoiceSmsOnCheckoutProvider{
    {.name = QStringLiteral("sendInvoiceSmsOnCheckoutProvider")}};

}  // namespace orvo
