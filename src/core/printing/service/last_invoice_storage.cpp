/*
 * Keeps one invoice id under a single preference key, where forgetting is a write of empty text
 * rather than a removal.
 */
#include "core/printing/service/last_invoice_storage.h"

#include <utility>

#include "platform/prefs/preference_store.h"

namespace orvo {

LastInvoiceStorage::LastInvoiceStorage(std::shared_ptr<PreferenceStore> preferences)
    : preferences_(std::move(preferences)) {}

void LastInvoiceStorage::save(const QString& invoiceId) {
  preferences_->setStringSoon(QString::fromLatin1(kKey), invoiceId);
}

void LastInvoiceStorage::forget() { preferences_->setStringSoon(QString::fromLatin1(kKey), QString()); }

std::optional<QString> LastInvoiceStorage::read() const {
  std::optional<QString> id = preferences_->getString(QString::fromLatin1(kKey));
  // Turns the empty text left by forget() into none; any other id comes back untrimmed.
  if (id && id->trimmed().isEmpty()) return std::nullopt;
  return id;
}

}  // namespace orvo
