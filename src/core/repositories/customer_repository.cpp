/*
 * Keeps the device's customer list through a PreferenceListStore, which is given the preference
 * key, the JSON conversions for one customer and the function that supplies the samples. Reads
 * come from that store, and an addition writes the whole list anew.
 */
#include "core/repositories/customer_repository.h"

#include "core/repositories/local_data_source.h"

namespace orvo {
namespace {

QString key() { return QString::fromLatin1(CustomerRepository::kPreferenceKey); }

}  // namespace

CustomerRepository::CustomerRepository(std::shared_ptr<LocalDataSource> source)
    : store_(std::move(source), key(),
             {[](const Json& json) -> std::optional<MgmtCustomer> { return MgmtCustomer::fromJson(json); },
              [](const MgmtCustomer& customer) { return customer.toJson(); }, sampleCustomers}) {}

QList<MgmtCustomer> CustomerRepository::sampleCustomers() {
  MgmtCustomer walkIn;
  walkIn.id = QStringLiteral("walk-in");
  walkIn.name = QStringLiteral("Walk-in customer");
  MgmtCustomer second;
  second.id = QStringLiteral("amir");
  second.name = QStringLiteral("amir");
  second.country = QStringLiteral("Afghanistan");
  return {walkIn, second};
}

QList<MgmtCustomer> CustomerRepository::getCustomers() { return store_.get(); }

QList<MgmtCustomer> CustomerRepository::reload() {
  // Without this step get() would return the list already in memory and miss a change in the
  // preferences.
  store_.forget();
  return store_.get();
}

MgmtCustomer CustomerRepository::addCustomer(const MgmtCustomer& customer) {
  QList<MgmtCustomer> next{customer};
  // The list is read before anything is written, so a damaged stored list throws here and is not
  // overwritten.
  next.append(getCustomers());
  store_.persist(std::move(next));
  return customer;
}

}  // namespace orvo
