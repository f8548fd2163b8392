// The customer selection's five-field filter over 10,000 customers, one keystroke at a time (goal: a
// keystroke within 16 ms, one frame; floor: a plain loop asking whether the name contains the text).
//
//  - BM_FiveFieldKeystroke: the name field typed "a", "ab", back to "a" (each keystroke filters again),
//    with the tax-number field holding "3" so two fields are matched.
//  - BM_PlainSubstringKeystroke: the same keystrokes over the names alone with QString::contains.
#include <benchmark/benchmark.h>

#include <QList>

#include "features/pos/customers/customer_selection_rules.h"
#include "scrambled_customers.h"

namespace {

using namespace orvo;

constexpr int kCustomers = 10000;

const QList<MgmtCustomer>& customers() {
  static const QList<MgmtCustomer> list = bench::scrambledCustomers(kCustomers, [](MgmtCustomer& c, int scrambled) {
    c.nameEn = c.name;
    c.nameAr = QStringLiteral("عميل %1").arg(scrambled);
    c.taxNumber = scrambled % 4 == 0 ? QString() : QStringLiteral("3%1").arg(scrambled, 14, 10, QLatin1Char('0'));
    c.loyaltyCard = QStringLiteral("L%1").arg(scrambled);
  });
  return list;
}

const QString kKeys[] = {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("a")};

void BM_FiveFieldKeystroke(benchmark::State& state) {
  const QList<MgmtCustomer>& list = customers();
  CustomerSearchFields fields;
  fields.taxNumber = QStringLiteral("3");
  int key = 0;
  for (auto _ : state) {
    fields.name = kKeys[key++ % 3];
    const QList<MgmtCustomer> listed = filterCustomersByFields(list, fields);
    benchmark::DoNotOptimize(listed.size());
  }
}
BENCHMARK(BM_FiveFieldKeystroke)->Unit(benchmark::kMillisecond);

void BM_PlainSubstringKeystroke(benchmark::State& state) {
  const QList<MgmtCustomer>& list = customers();
  int key = 0;
  for (auto _ : state) {
    const QString& text = kKeys[key++ % 3];
    QList<MgmtCustomer> listed;
    for (const MgmtCustomer& c : list) {
      if (c.name.contains(text, Qt::CaseInsensitive)) listed.append(c);
    }
    benchmark::DoNotOptimize(listed.size());
  }
}
BENCHMARK(BM_PlainSubstringKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
