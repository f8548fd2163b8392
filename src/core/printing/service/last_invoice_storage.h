#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace orvo {

class PreferenceStore;

// The id of the last invoice a completed sale produced ("pos_last_invoice_id_v1"), for the reprint.
class LastInvoiceStorage {
public:
  static constexpr auto kKey = "pos_last_invoice_id_v1";

  explicit LastInvoiceStorage(std::shared_ptr<PreferenceStore> preferences);

  // Kept in memory at once and written soon after: a sale's answer waits on no disk write for it.
  void save(const QString& invoiceId);
  // No invoice is the last one any more (a sale was stored as an invoice the till cannot name): the reprint
  // has nothing to print rather than an older sale's receipt. Kept and written as save() is.
  void forget();
  // None when no sale was kept, or the last one was forgotten.
  std::optional<QString> read() const;

private:
  std::shared_ptr<PreferenceStore> preferences_;
};

}  // namespace orvo
