/*
 * Builds the invoice list as JSON from the count and the clock alone, without randomness. The loop
 * runs from the highest id down, so the list comes out newest first; an invoice's rank picks its
 * creation time, and its id picks number, customer, type and payment state. Line amounts are
 * rounded first and the invoice totals are summed from them, so lines and totals agree.
 */
#include "backend/data/invoice_generator.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace orvo::backend {

namespace {

double round2(double value) { return std::round(value * 100.0) / 100.0; }

// Net and total are rounded separately from the unrounded product, and VAT is the difference. Tea:
// 3 × 4.347826 gives net 13.04 and total 15.00, so VAT is 1.96, and net plus VAT matches the total
// to the cent.
Json line(qint64 id, qint64 productId, const char* name, int quantity, double priceExVat) {
  // A line is rounded on its own: its VAT is what its total holds beyond its amount.
  const double net = round2(priceExVat * quantity);
  const double total = round2(priceExVat * quantity * 1.15);
  return Json{{"id", id},           {"product_id", productId},          {"product_name", name},
              {"quantity", quantity}, {"price", priceExVat},            {"discount", 0},
              {"vat", 15},          {"vat_amount", round2(total - net)}, {"total", total}};
}

}  // namespace

Json generateIssuedInvoices(int count, const QDateTime& now) {
  Json invoices = Json::array();
  const QDateTime utcNow = now.toUTC();
  const QDate today = utcNow.date();
  // Ten invoices give 3 today, 2 yesterday and 5 older; a single one gives 1 today and none
  // yesterday.
  const int todayCount = count > 0 ? std::max(1, count / 3) : 0;
  const int yesterdayCount = count > 1 ? std::max(1, count / 5) : 0;
  for (int n = count; n >= 1; --n) {
    const int rank = count - n;  // 0 for the newest
    QDateTime created;
    if (rank < todayCount) {
      // Counted in minutes up from midnight UTC, so the newest gets the latest time: with three
      // today, 00:03, 00:02 and 00:01.
      created = QDateTime(today, QTime(0, 0), Qt::UTC).addSecs(60 * (todayCount - rank));
    } else if (rank < todayCount + yesterdayCount) {
      created = QDateTime(today.addDays(-1), QTime(12, 0), Qt::UTC).addSecs(-60 * (rank - todayCount));
    } else {
      // The first older invoice is three days back, which leaves the day before yesterday empty.
      created = QDateTime(today.addDays(-3 - (rank - todayCount - yesterdayCount)), QTime(12, 0), Qt::UTC);
    }
    const QString number = QString::number(1000 + n);
    const bool open = n % 4 == 0;
    Json items = Json::array({line(1, 101, "Tea", 3, 4.347826), line(2, 102, "Coffee", 1, 8.695652),
                              line(3, 103, "Cake", 2, 13.043478)});
    double vat = 0;
    double total = 0;
    for (const Json& item : items) {
      vat += item["vat_amount"].get<double>();
      total += item["total"].get<double>();
    }
    // Rounding again removes the binary residue that summing doubles leaves. The three lines give
    // total 55.00 and VAT 7.17, hence a subtotal of 47.83.
    total = round2(total);
    vat = round2(vat);
    const double subtotal = round2(total - vat);
    // Only the last two digits of the id are used, so invoices 7 and 107 share a phone number.
    const QString phone = QStringLiteral("05000000") + QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0'));
    const QString name = QStringLiteral("Customer %1").arg(n);
    Json invoice = Json::object();
    invoice["id"] = n;
    invoice["uuid"] = QStringLiteral("0a0b0c0d-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString();
    invoice["ref"] = (QStringLiteral("R") + number).toStdString();
    invoice["irn"] = number.toStdString();
    invoice["invoice_no"] = (QStringLiteral("INV-") + number).toStdString();
    invoice["draft"] = false;
    invoice["status"] = "issued";
    invoice["type"] = n % 5 == 0 ? "tax-invoice" : "simplified-tax-invoice";
    invoice["payment_status"] = open ? "open" : "close";
    invoice["payment_method"] = "cash";
    invoice["created_at"] = created.toString(Qt::ISODate).toStdString();
    invoice["issued_at"] = created.toString(Qt::ISODate).toStdString();
    invoice["items"] = items;
    invoice["customer"] = Json{{"name", name.toStdString()}, {"phone", phone.toStdString()}, {"country", "SA"}};
    invoice["customer_name"] = name.toStdString();
    invoice["customer_phone"] = phone.toStdString();
    invoice["custom_fields"] = Json::array();
    invoice["tag_id"] = nullptr;
    invoice["subtotal"] = round2(subtotal);
    invoice["total_discount"] = 0.0;
    invoice["total_vat"] = round2(vat);
    invoice["total"] = total;
    // Paid and due amounts always add up to the total: one of them is the whole and the other
    // zero.
    invoice["paid_amount"] = open ? 0.0 : total;
    invoice["amount_due"] = open ? total : 0.0;
    invoices.push_back(std::move(invoice));
  }
  return invoices;
}

}  // namespace orvo::backend
