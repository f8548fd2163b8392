#pragma once

// The sale's invoice custom fields (the branch's active field definitions and the values entered for the
// current sale) and the sale's SMS choice.
#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

#include "core/models/custom_field.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/catalogue_api_providers.h"
#include "core/providers/tenant_scope.h"
#include "core/utils/json.h"
#include "platform/reactive/async_notifier_provider.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

// The branch's active custom fields in the client's order. Watches the session store: signed out, or
// without a company or branch, the list is empty and nothing is asked. A failed request is the
// provider's error until it is rebuilt.
class PosCustomFieldsNotifier : public AsyncNotifier<QList<CustomField>> {
public:
  QCoro::Task<QList<CustomField>> build(Ref& ref) override;
};

extern const AsyncNotifierProvider<PosCustomFieldsNotifier> posCustomFieldsProvider;

// The values entered for the sale: field id to text, in the order they were entered.
using PosCustomFieldValues = std::vector<std::pair<qint64, QString>>;

class PosCustomFieldValuesNotifier : public Notifier<PosCustomFieldValues> {
public:
  PosCustomFieldValues build(Ref&) override { return {}; }

  // The state becomes a copy of the values; an id given twice keeps its first place and its last text.
  void replaceAll(const PosCustomFieldValues& values);
  void clear() { setState({}); }
  // The invoice's "custom_fields" entries: {"id": field id, "value": trimmed text} for each value whose id
  // is above 0 and whose text is not blank, in order. Empty when there is none.
  Json toInvoicePayload();
};

extern const NotifierProvider<PosCustomFieldValuesNotifier> posCustomFieldValuesProvider;

// The entries of toInvoicePayload for these values.
Json customFieldsInvoicePayload(const PosCustomFieldValues& values);

// Whether the invoice of the current sale is sent to the customer by SMS after checkout. Not reset by a
// change of tenant; cleared with every emptied cart.
class SendInvoiceSmsOnCheckoutNotifier : public Notifier<bool> {
public:
  bool build(Ref&) override { return false; }
  void clear() { setState(false); }
};

extern const NotifierProvider<SendInvoiceSmsOnCheckoutNotifier> sendInvoiceSmsOnCheckoutProvider;

}  // namespace orvo
