/*
 * Holds the fixed tables of country dial codes and the lookups over them. Each table is built on
 * first use inside its function and then handed out by constant reference; the WhatsApp list is
 * combined from the preferred and the full table. Entries are identified by ISO code, because
 * several countries share a dial code. A lookup trims and upper-cases its input, tries the
 * preferred table, then the full one, and the prefix helper falls back to 966 when both miss.
 */
#include "core/models/country_dial_code.h"

#include <QSet>

#include <algorithm>

namespace orvo {
namespace {

// Puts the preferred countries first in their own order, then the rest of the full table sorted by
// name. The result starts with Saudi Arabia and runs to United States, then goes on with
// Afghanistan, Albania and so on. Each preferred country also stands in the full table, so without
// the duplicate check it would appear twice.
QList<CountryDialCode> buildWhatsappCountryCodes() {
  QList<CountryDialCode> codes;
  // The set holds ISO codes, not dial codes. With dial codes as the key, Canada would be lost
  // after United States, since both have 1, and so would one of Kazakhstan and Russia, which share
  // 7.
  QSet<QString> seen;
  // The first entry for an ISO code wins and later ones are ignored, so the order of the two loops
  // below decides where a country ends up. Bahrain, for example, keeps its preferred place and is
  // skipped between Azerbaijan and Bangladesh.
  const auto add = [&](const CountryDialCode& entry) {
    if (seen.contains(entry.iso)) return;
    seen.insert(entry.iso);
    codes.append(entry);
  };
  // This loop has to run before the sorted one; in the other order the preferred countries would
  // simply take their alphabetical places.
  for (const CountryDialCode& entry : kPreferredCountryDialCodes()) add(entry);
  // A copy is sorted because the shared table is constant. Comparing code units puts accented
  // letters after plain ones: "Côte d’Ivoire" stands between Costa Rica and Croatia in the table,
  // but its second letter has a higher code than "z", so here it comes after Czechia and before
  // Denmark.
  QList<CountryDialCode> sorted = kAllCountryDialCodes();
  // QString's operator< compares UTF-16 code units.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const CountryDialCode& a, const CountryDialCode& b) { return a.name < b.name; });
  for (const CountryDialCode& entry : sorted) add(entry);
  return codes;
}

// A linear search with an exact, case-sensitive match, so the caller must pass the code in upper
// case as the tables store it. The entry is returned as a copy, and no match gives an absent
// value.
std::optional<CountryDialCode> findIn(const QList<CountryDialCode>& list, const QString& iso) {
  for (const CountryDialCode& entry : list) {
    if (entry.iso == iso) return entry;
  }
  return std::nullopt;
}

}  // namespace

// The dial code is stored as digits without a plus sign, which is added here: the entry for Saudi
// Arabia reads "SA (+966)". The country name is not part of the label.
QString CountryDialCode::label() const { return iso + QStringLiteral(" (+") + dial + QStringLiteral(")"); }

// The order of this table is visible to users of the WhatsApp list, which starts with these
// entries as they stand. It is also the first table countryDialByIso searches, so an entry here
// hides the one with the same ISO code in the full table; dial code and name should therefore
// agree in both.
const QList<CountryDialCode>& kPreferredCountryDialCodes() {
  // A local static is built once, on the first call, and its initialization is thread-safe. Other
  // functions can thus use the table while building their own statics, without depending on the
  // order in which source files are initialized.
  static const QList<CountryDialCode> kCodes = {
      {QStringLiteral("SA"), QStringLiteral("966"), QStringLiteral("Saudi Arabia")},
      {QStringLiteral("AE"), QStringLiteral("971"), QStringLiteral("United Arab Emirates")},
      {QStringLiteral("IN"), QStringLiteral("91"), QStringLiteral("India")},
      {QStringLiteral("EG"), QStringLiteral("20"), QStringLiteral("Egypt")},
      {QStringLiteral("KW"), QStringLiteral("965"), QStringLiteral("Kuwait")},
      {QStringLiteral("BH"), QStringLiteral("973"), QStringLiteral("Bahrain")},
      {QStringLiteral("QA"), QStringLiteral("974"), QStringLiteral("Qatar")},
      {QStringLiteral("OM"), QStringLiteral("968"), QStringLiteral("Oman")},
      {QStringLiteral("PK"), QStringLiteral("92"), QStringLiteral("Pakistan")},
      {QStringLiteral("US"), QStringLiteral("1"), QStringLiteral("United States")},
  };
  return kCodes;
}

// The table every lookup ends in: an ISO code that is neither here nor in the preferred table is
// unknown to countryDialByIso. A country added here also appears in the WhatsApp list without
// further change, at its place by name.
const QList<CountryDialCode>& kAllCountryDialCodes() {
  // Dial codes are not unique. CA, DO, JM, PR, TT and US all have 1, and KZ and RU have 7, so a
  // country cannot be found from its dial code alone. ISO codes must be upper case, or the lookup,
  // which upper-cases its input, would never match them.
  static const QList<CountryDialCode> kCodes = {
      {QStringLiteral("AF"), QStringLiteral("93"), QStringLiteral("Afghanistan")},
      {QStringLiteral("AL"), QStringLiteral("355"), QStringLiteral("Albania")},
      {QStringLiteral("DZ"), QStringLiteral("213"), QStringLiteral("Algeria")},
      {QStringLiteral("AD"), QStringLiteral("376"), QStringLiteral("Andorra")},
      {QStringLiteral("AO"), QStringLiteral("244"), QStringLiteral("Angola")},
      {QStringLiteral("AR"), QStringLiteral("54"), QStringLiteral("Argentina")},
      {QStringLiteral("AM"), QStringLiteral("374"), QStringLiteral("Armenia")},
      {QStringLiteral("AU"), QStringLiteral("61"), QStringLiteral("Australia")},
      {QStringLiteral("AT"), QStringLiteral("43"), QStringLiteral("Austria")},
      {QStringLiteral("AZ"), QStringLiteral("994"), QStringLiteral("Azerbaijan")},
      {QStringLiteral("BH"), QStringLiteral("973"), QStringLiteral("Bahrain")},
      {QStringLiteral("BD"), QStringLiteral("880"), QStringLiteral("Bangladesh")},
      {QStringLiteral("BY"), QStringLiteral("375"), QStringLiteral("Belarus")},
      {QStringLiteral("BE"), QStringLiteral("32"), QStringLiteral("Belgium")},
      {QStringLiteral("BZ"), QStringLiteral("501"), QStringLiteral("Belize")},
      {QStringLiteral("BJ"), QStringLiteral("229"), QStringLiteral("Benin")},
      {QStringLiteral("BT"), QStringLiteral("975"), QStringLiteral("Bhutan")},
      {QStringLiteral("BO"), QStringLiteral("591"), QStringLiteral("Bolivia")},
      {QStringLiteral("BA"), QStringLiteral("387"), QStringLiteral("Bosnia and Herzegovina")},
      {QStringLiteral("BW"), QStringLiteral("267"), QStringLiteral("Botswana")},
      {QStringLiteral("BR"), QStringLiteral("55"), QStringLiteral("Brazil")},
      {QStringLiteral("BN"), QStringLiteral("673"), QStringLiteral("Brunei")},
      {QStringLiteral("BG"), QStringLiteral("359"), QStringLiteral("Bulgaria")},
      {QStringLiteral("BF"), QStringLiteral("226"), QStringLiteral("Burkina Faso")},
      {QStringLiteral("BI"), QStringLiteral("257"), QStringLiteral("Burundi")},
      {QStringLiteral("KH"), QStringLiteral("855"), QStringLiteral("Cambodia")},
      {QStringLiteral("CM"), QStringLiteral("237"), QStringLiteral("Cameroon")},
      {QStringLiteral("CA"), QStringLiteral("1"), QStringLiteral("Canada")},
      {QStringLiteral("CV"), QStringLiteral("238"), QStringLiteral("Cape Verde")},
      {QStringLiteral("CF"), QStringLiteral("236"), QStringLiteral("Central African Republic")},
      {QStringLiteral("TD"), QStringLiteral("235"), QStringLiteral("Chad")},
      {QStringLiteral("CL"), QStringLiteral("56"), QStringLiteral("Chile")},
      {QStringLiteral("CN"), QStringLiteral("86"), QStringLiteral("China")},
      {QStringLiteral("CO"), QStringLiteral("57"), QStringLiteral("Colombia")},
      {QStringLiteral("KM"), QStringLiteral("269"), QStringLiteral("Comoros")},
      {QStringLiteral("CG"), QStringLiteral("242"), QStringLiteral("Congo")},
      {QStringLiteral("CD"), QStringLiteral("243"), QStringLiteral("Congo (DRC)")},
      {QStringLiteral("CR"), QStringLiteral("506"), QStringLiteral("Costa Rica")},
      {QStringLiteral("CI"), QStringLiteral("225"), QStringLiteral("C\u00f4te d\u2019Ivoire")},
      {QStringLiteral("HR"), QStringLiteral("385"), QStringLiteral("Croatia")},
      {QStringLiteral("CU"), QStringLiteral("53"), QStringLiteral("Cuba")},
      {QStringLiteral("CY"), QStringLiteral("357"), QStringLiteral("Cyprus")},
      {QStringLiteral("CZ"), QStringLiteral("420"), QStringLiteral("Czechia")},
      {QStringLiteral("DK"), QStringLiteral("45"), QStringLiteral("Denmark")},
      {QStringLiteral("DJ"), QStringLiteral("253"), QStringLiteral("Djibouti")},
      {QStringLiteral("DO"), QStringLiteral("1"), QStringLiteral("Dominican Republic")},
      {QStringLiteral("EC"), QStringLiteral("593"), QStringLiteral("Ecuador")},
      {QStringLiteral("EG"), QStringLiteral("20"), QStringLiteral("Egypt")},
      {QStringLiteral("SV"), QStringLiteral("503"), QStringLiteral("El Salvador")},
      {QStringLiteral("GQ"), QStringLiteral("240"), QStringLiteral("Equatorial Guinea")},
      {QStringLiteral("ER"), QStringLiteral("291"), QStringLiteral("Eritrea")},
      {QStringLiteral("EE"), QStringLiteral("372"), QStringLiteral("Estonia")},
      {QStringLiteral("SZ"), QStringLiteral("268"), QStringLiteral("Eswatini")},
      {QStringLiteral("ET"), QStringLiteral("251"), QStringLiteral("Ethiopia")},
      {QStringLiteral("FJ"), QStringLiteral("679"), QStringLiteral("Fiji")},
      {QStringLiteral("FI"), QStringLiteral("358"), QStringLiteral("Finland")},
      {QStringLiteral("FR"), QStringLiteral("33"), QStringLiteral("France")},
      {QStringLiteral("GA"), QStringLiteral("241"), QStringLiteral("Gabon")},
      {QStringLiteral("GM"), QStringLiteral("220"), QStringLiteral("Gambia")},
      {QStringLiteral("GE"), QStringLiteral("995"), QStringLiteral("Georgia")},
      {QStringLiteral("DE"), QStringLiteral("49"), QStringLiteral("Germany")},
      {QStringLiteral("GH"), QStringLiteral("233"), QStringLiteral("Ghana")},
      {QStringLiteral("GR"), QStringLiteral("30"), QStringLiteral("Greece")},
      {QStringLiteral("GT"), QStringLiteral("502"), QStringLiteral("Guatemala")},
      {QStringLiteral("GN"), QStringLiteral("224"), QStringLiteral("Guinea")},
      {QStringLiteral("GW"), QStringLiteral("245"), QStringLiteral("Guinea-Bissau")},
      {QStringLiteral("GY"), QStringLiteral("592"), QStringLiteral("Guyana")},
      {QStringLiteral("HT"), QStringLiteral("509"), QStringLiteral("Haiti")},
      {QStringLiteral("HN"), QStringLiteral("504"), QStringLiteral("Honduras")},
      {QStringLiteral("HK"), QStringLiteral("852"), QStringLiteral("Hong Kong")},
      {QStringLiteral("HU"), QStringLiteral("36"), QStringLiteral("Hungary")},
      {QStringLiteral("IS"), QStringLiteral("354"), QStringLiteral("Iceland")},
      {QStringLiteral("IN"), QStringLiteral("91"), QStringLiteral("India")},
      {QStringLiteral("ID"), QStringLiteral("62"), QStringLiteral("Indonesia")},
      {QStringLiteral("IR"), QStringLiteral("98"), QStringLiteral("Iran")},
      {QStringLiteral("IQ"), QStringLiteral("964"), QStringLiteral("Iraq")},
      {QStringLiteral("IE"), QStringLiteral("353"), QStringLiteral("Ireland")},
      {QStringLiteral("IL"), QStringLiteral("972"), QStringLiteral("Israel")},
      {QStringLiteral("IT"), QStringLiteral("39"), QStringLiteral("Italy")},
      {QStringLiteral("JM"), QStringLiteral("1"), QStringLiteral("Jamaica")},
      {QStringLiteral("JP"), QStringLiteral("81"), QStringLiteral("Japan")},
      {QStringLiteral("JO"), QStringLiteral("962"), QStringLiteral("Jordan")},
      {QStringLiteral("KZ"), QStringLiteral("7"), QStringLiteral("Kazakhstan")},
      {QStringLiteral("KE"), QStringLiteral("254"), QStringLiteral("Kenya")},
      {QStringLiteral("KW"), QStringLiteral("965"), QStringLiteral("Kuwait")},
      {QStringLiteral("KG"), QStringLiteral("996"), QStringLiteral("Kyrgyzstan")},
      {QStringLiteral("LA"), QStringLiteral("856"), QStringLiteral("Laos")},
      {QStringLiteral("LV"), QStringLiteral("371"), QStringLiteral("Latvia")},
      {QStringLiteral("LB"), QStringLiteral("961"), QStringLiteral("Lebanon")},
      {QStringLiteral("LS"), QStringLiteral("266"), QStringLiteral("Lesotho")},
      {QStringLiteral("LR"), QStringLiteral("231"), QStringLiteral("Liberia")},
      {QStringLiteral("LY"), QStringLiteral("218"), QStringLiteral("Libya")},
      {QStringLiteral("LT"), QStringLiteral("370"), QStringLiteral("Lithuania")},
      {QStringLiteral("LU"), QStringLiteral("352"), QStringLiteral("Luxembourg")},
      {QStringLiteral("MO"), QStringLiteral("853"), QStringLiteral("Macao")},
      {QStringLiteral("MG"), QStringLiteral("261"), QStringLiteral("Madagascar")},
      {QStringLiteral("MW"), QStringLiteral("265"), QStringLiteral("Malawi")},
      {QStringLiteral("MY"), QStringLiteral("60"), QStringLiteral("Malaysia")},
      {QStringLiteral("MV"), QStringLiteral("960"), QStringLiteral("Maldives")},
      {QStringLiteral("ML"), QStringLiteral("223"), QStringLiteral("Mali")},
      {QStringLiteral("MT"), QStringLiteral("356"), QStringLiteral("Malta")},
      {QStringLiteral("MR"), QStringLiteral("222"), QStringLiteral("Mauritania")},
      {QStringLiteral("MU"), QStringLiteral("230"), QStringLiteral("Mauritius")},
      {QStringLiteral("MX"), QStringLiteral("52"), QStringLiteral("Mexico")},
      {QStringLiteral("MD"), QStringLiteral("373"), QStringLiteral("Moldova")},
      {QStringLiteral("MC"), QStringLiteral("377"), QStringLiteral("Monaco")},
      {QStringLiteral("MN"), QStringLiteral("976"), QStringLiteral("Mongolia")},
      {QStringLiteral("ME"), QStringLiteral("382"), QStringLiteral("Montenegro")},
      {QStringLiteral("MA"), QStringLiteral("212"), QStringLiteral("Morocco")},
      {QStringLiteral("MZ"), QStringLiteral("258"), QStringLiteral("Mozambique")},
      {QStringLiteral("MM"), QStringLiteral("95"), QStringLiteral("Myanmar")},
      {QStringLiteral("NA"), QStringLiteral("264"), QStringLiteral("Namibia")},
      {QStringLiteral("NP"), QStringLiteral("977"), QStringLiteral("Nepal")},
      {QStringLiteral("NL"), QStringLiteral("31"), QStringLiteral("Netherlands")},
      {QStringLiteral("NZ"), QStringLiteral("64"), QStringLiteral("New Zealand")},
      {QStringLiteral("NI"), QStringLiteral("505"), QStringLiteral("Nicaragua")},
      {QStringLiteral("NE"), QStringLiteral("227"), QStringLiteral("Niger")},
      {QStringLiteral("NG"), QStringLiteral("234"), QStringLiteral("Nigeria")},
      {QStringLiteral("MK"), QStringLiteral("389"), QStringLiteral("North Macedonia")},
      {QStringLiteral("NO"), QStringLiteral("47"), QStringLiteral("Norway")},
      {QStringLiteral("OM"), QStringLiteral("968"), QStringLiteral("Oman")},
      {QStringLiteral("PK"), QStringLiteral("92"), QStringLiteral("Pakistan")},
      {QStringLiteral("PS"), QStringLiteral("970"), QStringLiteral("Palestine")},
      {QStringLiteral("PA"), QStringLiteral("507"), QStringLiteral("Panama")},
      {QStringLiteral("PG"), QStringLiteral("675"), QStringLiteral("Papua New Guinea")},
      {QStringLiteral("PY"), QStringLiteral("595"), QStringLiteral("Paraguay")},
      {QStringLiteral("PE"), QStringLiteral("51"), QStringLiteral("Peru")},
      {QStringLiteral("PH"), QStringLiteral("63"), QStringLiteral("Philippines")},
      {QStringLiteral("PL"), QStringLiteral("48"), QStringLiteral("Poland")},
      {QStringLiteral("PT"), QStringLiteral("351"), QStringLiteral("Portugal")},
      {QStringLiteral("PR"), QStringLiteral("1"), QStringLiteral("Puerto Rico")},
      {QStringLiteral("QA"), QStringLiteral("974"), QStringLiteral("Qatar")},
      {QStringLiteral("RO"), QStringLiteral("40"), QStringLiteral("Romania")},
      {QStringLiteral("RU"), QStringLiteral("7"), QStringLiteral("Russia")},
      {QStringLiteral("RW"), QStringLiteral("250"), QStringLiteral("Rwanda")},
      {QStringLiteral("SA"), QStringLiteral("966"), QStringLiteral("Saudi Arabia")},
      {QStringLiteral("SN"), QStringLiteral("221"), QStringLiteral("Senegal")},
      {QStringLiteral("RS"), QStringLiteral("381"), QStringLiteral("Serbia")},
      {QStringLiteral("SL"), QStringLiteral("232"), QStringLiteral("Sierra Leone")},
      {QStringLiteral("SG"), QStringLiteral("65"), QStringLiteral("Singapore")},
      {QStringLiteral("SK"), QStringLiteral("421"), QStringLiteral("Slovakia")},
      {QStringLiteral("SI"), QStringLiteral("386"), QStringLiteral("Slovenia")},
      {QStringLiteral("SO"), QStringLiteral("252"), QStringLiteral("Somalia")},
      {QStringLiteral("ZA"), QStringLiteral("27"), QStringLiteral("South Africa")},
      {QStringLiteral("KR"), QStringLiteral("82"), QStringLiteral("South Korea")},
      {QStringLiteral("SS"), QStringLiteral("211"), QStringLiteral("South Sudan")},
      {QStringLiteral("ES"), QStringLiteral("34"), QStringLiteral("Spain")},
      {QStringLiteral("LK"), QStringLiteral("94"), QStringLiteral("Sri Lanka")},
      {QStringLiteral("SD"), QStringLiteral("249"), QStringLiteral("Sudan")},
      {QStringLiteral("SR"), QStringLiteral("597"), QStringLiteral("Suriname")},
      {QStringLiteral("SE"), QStringLiteral("46"), QStringLiteral("Sweden")},
      {QStringLiteral("CH"), QStringLiteral("41"), QStringLiteral("Switzerland")},
      {QStringLiteral("SY"), QStringLiteral("963"), QStringLiteral("Syria")},
      {QStringLiteral("TW"), QStringLiteral("886"), QStringLiteral("Taiwan")},
      {QStringLiteral("TJ"), QStringLiteral("992"), QStringLiteral("Tajikistan")},
      {QStringLiteral("TZ"), QStringLiteral("255"), QStringLiteral("Tanzania")},
      {QStringLiteral("TH"), QStringLiteral("66"), QStringLiteral("Thailand")},
      {QStringLiteral("TL"), QStringLiteral("670"), QStringLiteral("Timor-Leste")},
      {QStringLiteral("TG"), QStringLiteral("228"), QStringLiteral("Togo")},
      {QStringLiteral("TT"), QStringLiteral("1"), QStringLiteral("Trinidad and Tobago")},
      {QStringLiteral("TN"), QStringLiteral("216"), QStringLiteral("Tunisia")},
      {QStringLiteral("TR"), QStringLiteral("90"), QStringLiteral("Turkey")},
      {QStringLiteral("TM"), QStringLiteral("993"), QStringLiteral("Turkmenistan")},
      {QStringLiteral("UG"), QStringLiteral("256"), QStringLiteral("Uganda")},
      {QStringLiteral("UA"), QStringLiteral("380"), QStringLiteral("Ukraine")},
      {QStringLiteral("AE"), QStringLiteral("971"), QStringLiteral("United Arab Emirates")},
      {QStringLiteral("GB"), QStringLiteral("44"), QStringLiteral("United Kingdom")},
      {QStringLiteral("US"), QStringLiteral("1"), QStringLiteral("United States")},
      {QStringLiteral("UY"), QStringLiteral("598"), QStringLiteral("Uruguay")},
      {QStringLiteral("UZ"), QStringLiteral("998"), QStringLiteral("Uzbekistan")},
      {QStringLiteral("VE"), QStringLiteral("58"), QStringLiteral("Venezuela")},
      {QStringLiteral("VN"), QStringLiteral("84"), QStringLiteral("Vietnam")},
      {QStringLiteral("YE"), QStringLiteral("967"), QStringLiteral("Yemen")},
      {QStringLiteral("ZM"), QStringLiteral("260"), QStringLiteral("Zambia")},
      {QStringLiteral("ZW"), QStringLiteral("263"), QStringLiteral("Zimbabwe")},
  };
  return kCodes;
}

// A short table kept by hand, separate from the others: the lookups do not search it and the
// WhatsApp list does not draw on it. United Kingdom, Germany and France are not among the
// preferred entries, so countryDialByIso finds them in the full table. A country added only here
// would be offered but would get the fallback prefix from countryDialPrefix.
const QList<CountryDialCode>& kSmsCountryDialCodes() {
  static const QList<CountryDialCode> kCodes = {
      {QStringLiteral("SA"), QStringLiteral("966"), QStringLiteral("Saudi Arabia")},
      {QStringLiteral("AE"), QStringLiteral("971"), QStringLiteral("United Arab Emirates")},
      {QStringLiteral("EG"), QStringLiteral("20"), QStringLiteral("Egypt")},
      {QStringLiteral("US"), QStringLiteral("1"), QStringLiteral("United States")},
      {QStringLiteral("GB"), QStringLiteral("44"), QStringLiteral("United Kingdom")},
      {QStringLiteral("DE"), QStringLiteral("49"), QStringLiteral("Germany")},
      {QStringLiteral("FR"), QStringLiteral("33"), QStringLiteral("France")},
  };
  return kCodes;
}

// The combined list is made once and then shared, so the merge and the sort are not repeated on
// later calls.
const QList<CountryDialCode>& kWhatsappCountryCodes() {
  // Building this list calls the functions of the preferred and full tables, which are thereby
  // complete before it is.
  static const QList<CountryDialCode> kCodes = buildWhatsappCountryCodes();
  return kCodes;
}

// Finds a country by ISO code, whatever the case and the blanks around it. " sa " becomes "SA" and
// is found in the preferred table; "gb" becomes "GB", is missed there and found in the full one;
// "XX" is in neither and gives an absent value.
std::optional<CountryDialCode> countryDialByIso(const QString& iso) {
  const QString code = iso.trimmed().toUpper();
  // A blank code can match no entry, so both searches are skipped.
  if (code.isEmpty()) return std::nullopt;
  // The preferred table is much shorter, so its countries are found without walking the full one.
  // The entries the two tables share are equal, so the order of the searches does not change the
  // answer.
  if (auto entry = findIn(kPreferredCountryDialCodes(), code)) return entry;
  return findIn(kAllCountryDialCodes(), code);
}

// Gives the prefix to put before a phone number: "gb" gives "+44" and "us" gives "+1". This never
// fails, so a caller that has to know whether the country exists must use countryDialByIso
// instead.
QString countryDialPrefix(const QString& iso) {
  const std::optional<CountryDialCode> entry = countryDialByIso(iso);
  // An unknown or blank code gives "+966", the same text as for "SA", so the two cases look alike
  // in the result. The fallback is written out here and does not follow a change to the tables.
  return QStringLiteral("+") + (entry ? entry->dial : QStringLiteral("966"));
}

}  // namespace orvo
