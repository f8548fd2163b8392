/*
 * Builds a product list by arithmetic on the running number alone, so no random source or clock
 * can change the result between runs.
 */
#include "backend/data/catalogue_generator.h"

#include <QByteArray>
#include <QString>

namespace orvo::backend {

// Digits are weighted 1, 3, 1, 3 from the left. For "620000000001" the sum is 6 + 2*3 + 1*3 = 15,
// so the digit is 5. The outer % 10 turns a 10 into 0 when the sum is a multiple of ten.
int ean13CheckDigit(const QByteArray& twelveDigits) {
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (twelveDigits[i] - '0') * (i % 2 == 0 ? 1 : 3);
  return (10 - sum % 10) % 10;
}

Json generateCatalogue(int productCount) {
  Json products = Json::array();
  for (int n = 1; n <= productCount; ++n) {
    const QString number = QString::number(n).rightJustified(5, u'0');
    // An int has at most ten digits, so the padded text is twelve long, as the check digit needs.
    const QByteArray digits = "62" + QByteArray::number(n).rightJustified(10, '0');
    const QByteArray barcode = digits + QByteArray::number(ean13CheckDigit(digits));
    // Widened first, since n * 7919 can exceed an int. Product 1 gets 7919 + 100 = 8019 cents, or
    // 80.19.
    const qint64 cents = (static_cast<qint64>(n) * 7919) % 9900 + 100;  // 1.00 .. 99.99
    const std::string nameEn = QString(QStringLiteral("Product ") + number).toStdString();
    const double price = static_cast<double>(cents) / 100.0;
    Json addonGroupIds = Json::array();
    if (n % 4 == 0) addonGroupIds = Json::array({1, 2});
    products.push_back(Json{
        {"id", n},
        {"name", nameEn},
        {"name_en", nameEn},
        {"name_ar", QString(QStringLiteral("منتج ") + number).toStdString()},
        {"product_no", QString(QStringLiteral("P") + number).toStdString()},
        {"barcode", barcode.toStdString()},
        {"price", price},
        {"vat_rate", 15},
        {"tax_code", "S"},
        {"category_id", (n - 1) % 5 + 1},
        {"unit", {{"name", "Piece"}, {"short_name", "pc"}}},
        {"image", QString(QStringLiteral("products/gen-") + number + QStringLiteral(".png")).toStdString()},
        {"order_index", n},
        {"addon_group_ids", addonGroupIds},
        {"packagings", Json::array({{{"id", n},
                                     {"unit_name", "Piece"},
                                     {"barcode", barcode.toStdString()},
                                     {"conversion_factor", 1},
                                     {"sale_price", price},
                                     {"is_base", true}}})},
        {"status", "active"},
    });
  }
  return products;
}

}  // namespace orvo::backend
