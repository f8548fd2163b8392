/*
 * Checks the lists of country dial codes and the lookups by ISO code. The two short lists are
 * compared entry by entry, the full one by size, uniqueness and name order, and the WhatsApp list
 * by its size, its first entries and the place of one special name.
 */
#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>

#include "core/models/country_dial_code.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

// Keeps the order of the list, because the comparisons below check order as well as content.
QStringList isoCodes(const QList<CountryDialCode>& list) {
  QStringList codes;
  for (const CountryDialCode& entry : list) codes.append(entry.iso);
  return codes;
}

TEST(CountryDialCode, Lookups) {
  const std::optional<CountryDialCode> saudi = countryDialByIso(QStringLiteral("  sa "));
  ASSERT_TRUE(saudi);
  EXPECT_EQ(saudi->label(), QStringLiteral("SA (+966)"));
  EXPECT_EQ(countryDialByIso(QStringLiteral("XX")), std::nullopt);
  EXPECT_EQ(countryDialByIso(QStringLiteral("  ")), std::nullopt);

  // An unknown or empty code gives the Saudi prefix, so the result alone does not show that the
  // lookup failed; countryDialByIso does, by returning no value.
  const std::pair<QString, QString> prefixes[] = {
      {"XX", "+966"}, {"", "+966"}, {"gb", "+44"}, {"CI", "+225"}, {"ru", "+7"}, {"US", "+1"}};
  for (const auto& [iso, prefix] : prefixes) EXPECT_EQ(countryDialPrefix(iso), prefix) << iso.toStdString();
}

TEST(CountryDialCode, Tables) {
  EXPECT_EQ(isoCodes(kPreferredCountryDialCodes()),
            (QStringList{"SA", "AE", "IN", "EG", "KW", "BH", "QA", "OM", "PK", "US"}));
  EXPECT_EQ(isoCodes(kSmsCountryDialCodes()), (QStringList{"SA", "AE", "EG", "US", "GB", "DE", "FR"}));

  const QList<CountryDialCode>& all = kAllCountryDialCodes();
  EXPECT_EQ(all.size(), 175);
  const QStringList allCodes = isoCodes(all);
  // A set drops repeats, so reaching 175 again proves that no code occurs twice.
  EXPECT_EQ(QSet<QString>(allCodes.begin(), allCodes.end()).size(), 175);
  // Alphabetical by English name, except that "Côte d’Ivoire" stands where English readers look for it.
  QStringList names;
  for (const CountryDialCode& entry : all) names.append(entry.name);
  EXPECT_EQ(names.indexOf(QStringLiteral("C\u00f4te d\u2019Ivoire")), names.indexOf(QStringLiteral("Costa Rica")) + 1);
  // QString sorts by character code, where "ô" comes after every plain letter and would put this
  // name behind those starting with "Cz". It is taken out so that the rest can be compared with a
  // plain sort.
  names.removeAll(QStringLiteral("C\u00f4te d\u2019Ivoire"));
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names, sorted);

  const QList<CountryDialCode>& whatsapp = kWhatsappCountryCodes();
  const QStringList codes = isoCodes(whatsapp);
  EXPECT_EQ(whatsapp.size(), 175);
  EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), 175);
  // The ten preferred countries lead and the others follow by name. As the codes are unique, a
  // preferred country is not listed a second time further down.
  EXPECT_EQ(codes.mid(0, 13), (QStringList{"SA", "AE", "IN", "EG", "KW", "BH", "QA", "OM", "PK", "US", "AF", "AL", "DZ"}));
  // Here the name does stand where the plain sort puts it, right after CZ, unlike in the full
  // list.
  EXPECT_EQ(codes.indexOf(QStringLiteral("CI")), codes.indexOf(QStringLiteral("CZ")) + 1);
  // Repeated calls return the same list object rather than building a new one.
  EXPECT_EQ(&kWhatsappCountryCodes(), &whatsapp);
}

}  // namespace
}  // namespace orvo
