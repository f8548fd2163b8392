/*
 * Turns a raw invoice record into a short listing and that listing into translated text, and keeps
 * the latest listings in one store for the whole process. invoiceListingOf does the reading for
 * both the direct texts and the store, so a remembered name matches one made straight from the
 * same record. A mutex guards the store, and lookups hand out copies.
 */
#include "features/pos/checkout/invoice_listing.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QVariantMap>

#include <deque>
#include <utility>

#include "core/utils/invoice_readers.h"
#include "core/utils/json_readers.h"
#include "core/utils/money.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {
namespace {

constexpr size_t kRememberedListings = 64;

// Held left to right inside a sentence of either direction.
QString leftToRight(const QString& text) { return QChar(0x200E) + text + QChar(0x200E); }

QString latinDigits(QString text) {
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    // Arabic-Indic and Persian digits are mapped by their distance from their own zero: 0x0663 is
    // 3 past 0x0660 and becomes '3'. Other characters stay as they are.
    if (u >= 0x0660 && u <= 0x0669) c = QChar(u'0' + (u - 0x0660));
    else if (u >= 0x06F0 && u <= 0x06F9) c = QChar(u'0' + (u - 0x06F0));
  }
  return text;
}

// The time as Transactions writes it, to the second: two identical sales a minute apart are told apart.
QString listedTime(const std::optional<QDateTime>& at) {
  if (!at || !at->isValid()) return QStringLiteral("—");
  const bool arabic = TranslationLoader::instance().isRightToLeft();
  const QLocale locale(arabic ? QLocale::Arabic : QLocale::English, arabic ? QLocale::SaudiArabia : QLocale::UnitedStates);
  // The digits are changed after formatting because an Arabic locale may write its own, while the
  // month name stays in the screen's language.
  return leftToRight(latinDigits(locale.toString(*at, QStringLiteral("d MMM yyyy, HH:mm:ss"))));
}

struct Remembered {
  QMutex mutex;
  std::deque<std::pair<QString, InvoiceListing>> listings;  // oldest first
};

Remembered& remembered() {
  static Remembered store;
  return store;
}

}  // namespace

QString invoiceListedName(const Json& rawInvoice) {
  const QString number = resolveInvoiceIrn(rawInvoice).value_or(QString()).trimmed();
  const QString reference = resolveInvoiceRef(rawInvoice).value_or(QString()).trimmed();
  // Equal number and reference are shown once: 1045 and 1045 give "1045", while 1045 and R1045
  // give "1045 / R1045".
  if (!number.isEmpty() && !reference.isEmpty() && number != reference) return number + QStringLiteral(" / ") + reference;
  return number.isEmpty() ? reference : number;
}

InvoiceListing invoiceListingOf(const QString& id, const Json& rawInvoice) {
  InvoiceListing listing;
  listing.name = invoiceListedName(rawInvoice);
  if (listing.name.isEmpty()) listing.name = QLatin1Char('#') + id.trimmed();
  listing.at = resolveInvoiceDateTime(rawInvoice);
  // A record that is no object leaves the total unset, which the text shows as a dash and not as a
  // sum.
  if (rawInvoice.is_object()) listing.total = resolveInvoiceTotalInclVat(rawInvoice);
  listing.terminal = readTrimmedText(rawInvoice, "pos_terminal_id");
  return listing;
}

QString invoiceListingText(const InvoiceListing& listing) {
  // Nothing but the name is known: no brackets of dashes around it.
  if ((!listing.at || !listing.at->isValid()) && !listing.total && listing.terminal.isEmpty()) {
    return leftToRight(listing.name);
  }
  const QVariantMap args{{QStringLiteral("invoice"), leftToRight(listing.name)},
                         {QStringLiteral("time"), listedTime(listing.at)},
                         {QStringLiteral("total"), listing.total ? leftToRight(formatMoney(*listing.total)) : QStringLiteral("—")},
                         {QStringLiteral("terminal"), leftToRight(listing.terminal)}};
  // The sentence is picked by whether a till is named, so an empty terminal does not leave a gap
  // in the text.
  return tr(listing.terminal.isEmpty() ? QStringLiteral("pos.checkout.in_flight.candidate")
                                       : QStringLiteral("pos.checkout.in_flight.candidate_at_till"),
            args);
}

QString invoiceListingsText(const QList<InvoiceListing>& listings) {
  QStringList texts;
  for (const InvoiceListing& listing : listings) texts << invoiceListingText(listing);
  return texts.join(tr(QStringLiteral("pos.checkout.in_flight.candidate_separator")));
}

QString invoiceNameText(const QString& id, const Json& rawInvoice) {
  return leftToRight(invoiceListingOf(id, rawInvoice).name);
}

QString rememberedInvoiceNameText(const QString& id) {
  const std::optional<InvoiceListing> listing = rememberedInvoiceListing(id);
  return leftToRight(listing && !listing->name.isEmpty() ? listing->name : QLatin1Char('#') + id.trimmed());
}

// An id that is blank after trimming is not stored. Reading an invoice again replaces its entry
// and moves it to the newest end, so it is dropped later; with 64 kept, a 65th id pushes out the
// oldest.
void rememberInvoiceListing(const QString& id, const Json& rawInvoice) {
  const QString key = id.trimmed();
  if (key.isEmpty()) return;
  Remembered& store = remembered();
  const QMutexLocker lock(&store.mutex);
  std::erase_if(store.listings, [&](const auto& entry) { return entry.first == key; });
  // Runs with the mutex held, and QMutex is not recursive: invoiceListingOf must not call back
  // into the remembered listings, or the thread would wait for itself.
  store.listings.emplace_back(key, invoiceListingOf(key, rawInvoice));
  while (store.listings.size() > kRememberedListings) store.listings.pop_front();
}

std::optional<InvoiceListing> rememberedInvoiceListing(const QString& id) {
  Remembered& store = remembered();
  const QMutexLocker lock(&store.mutex);
  for (const auto& [key, listing] : store.listings) {
    // Keys were stored trimmed, so the id is trimmed here too. The listing is returned as a copy,
    // which stays valid after the lock is released and the entry dropped.
    if (key == id.trimmed()) return listing;
  }
  return std::nullopt;
}

}  // namespace orvo
