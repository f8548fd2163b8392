#include "core/repositories/customer_repository.h"

#include "core/repositories/local_data_source.h"
#include "core/repositories/stored_json_error.h"
#include "core/models/record_format_error.h"

namespace orvo {
namespace {

QString key() { return QString::fromLatin1(CustomerRepository::kPreferenceKey); }

}  // namespace

CustomerRepository::CustomerRepository(std::shared_ptr<LocalDataSource> source) : source_(std::move(source)) {}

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

QList<MgmtCustomer> CustomerRepository::getCustomers() {
  if (!cache_) cache_ = load();
  return *cache_;
}

QList<MgmtCustomer> CustomerRepository::reload() {
  cache_.reset();
  return getCustomers();
}

MgmtCustomer CustomerRepository::addCustomer(const MgmtCustomer& customer) {
  QList<MgmtCustomer> next{customer};
  next.append(getCustomers());
  persist(std::move(next));
  return customer;
}

QList<MgmtCustomer> CustomerRepository::load() {
  const QList<Json> stored = source_->readList(key());
  if (stored.isEmpty()) {
    QList<MgmtCustomer> samples = sampleCustomers();
    persist(samples);
    return samples;
  }
  QList<MgmtCustomer> customers;
  for (const Json& object : stored) {
    try {
      customers.append(MgmtCustomer::fromJson(object));
    } catch (const RecordFormatError& e) {
      throw StoredJsonError(key(), e.what());
    }
  }
  return customers;
}

void CustomerRepository::persist(QList<MgmtCustomer> customers) {
  QList<Json> objects;
  for (const MgmtCustomer& customer : customers) objects.append(customer.toJson());
  source_->writeList(key(), objects);
  cache_ = std::move(customers);
}

}  // namespace orvo
