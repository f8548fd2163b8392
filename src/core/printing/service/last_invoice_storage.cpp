#include "core/printing/service/last_invoice_storage.h"

#include <utility>

#include "platform/prefs/preference_store.h"

namespace orvo {

LastInvoiceStorage::LastInvoiceStorage(std::shared_ptr<PreferenceStore> preferences)
    : preferences_(std::move(preferences)) {}

void LastInvoiceStorage::save(const QString& invoiceId) {
  preferences_->setStringSoon(QString::fromLatin1(kKey), invoiceId);
}

std::optional<QString> LastInvoiceStorage::read() const { return preferences_->getString(QString::fromLatin1(kKey)); }

}  // namespace orvo
