#pragma once

// The customers the customer benchmarks list: `count` of them, their codes, names, phones and e-mails
// scrambled over the count so that no sort or filter meets them in the order they were made.
#include <QChar>
#include <QLatin1Char>
#include <QList>
#include <QString>

#include "core/models/mgmt_customer.h"

namespace orvo::bench {

// `more` fills in what a benchmark needs beyond those fields, from the customer and its scrambled number.
template <typename More>
QList<MgmtCustomer> scrambledCustomers(int count, More more) {
  QList<MgmtCustomer> out;
  out.reserve(count);
  for (int n = 0; n < count; ++n) {
    const int scrambled = (n * 7919) % count;
    MgmtCustomer c;
    c.id = QString::number(n + 1);
    c.code = QStringLiteral("C-%1").arg(scrambled, 5, 10, QLatin1Char('0'));
    c.name = QStringLiteral("%1%2 customer %3").arg(QChar(u'A' + scrambled % 26)).arg(QChar(u'a' + scrambled % 7)).arg(scrambled);
    c.phone = QStringLiteral("05%1").arg(scrambled, 8, 10, QLatin1Char('0'));
    c.email = scrambled % 3 == 0 ? QString() : QStringLiteral("c%1@example.test").arg(scrambled);
    more(c, scrambled);
    out.push_back(c);
  }
  return out;
}

}  // namespace orvo::bench
