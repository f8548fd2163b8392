#pragma once

// The customers kept on this device in the preference list "customers_v1": the customer list used when no
// company and branch are selected, and the last fallback of the customer search. The list is loaded once
// and kept in memory; a key never written gets two sample customers (the rules of PreferenceListStore).
#include <QList>

#include <memory>
#include <optional>

#include "core/models/mgmt_customer.h"
#include "core/repositories/preference_list_store.h"

namespace orvo {

class LocalDataSource;

class CustomerRepository {
public:
  static constexpr auto kPreferenceKey = "customers_v1";

  explicit CustomerRepository(std::shared_ptr<LocalDataSource> source);

  // A copy of the list, loaded first when needed. Throws StoredJsonError for a damaged stored list and
  // PreferenceWriteError when the samples cannot be written.
  QList<MgmtCustomer> getCustomers();
  // Forgets the list in memory, then getCustomers().
  QList<MgmtCustomer> reload();
  // Puts the customer in front of the list and stores the list; duplicate ids are not looked for.
  MgmtCustomer addCustomer(const MgmtCustomer& customer);

  // The two customers a new device starts with: "walk-in" (named "Walk-in customer") and a second one.
  static QList<MgmtCustomer> sampleCustomers();

private:
  PreferenceListStore<MgmtCustomer> store_;
};

}  // namespace orvo
