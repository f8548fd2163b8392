/*
 * Turns a restaurant table into the ids of its open drafts and acts on them through the invoices
 * api and the print service. getDraftInvoiceIdsToRelease feeds the three coroutines of
 * PosTableActionsService, and its order decides which bill is printed as the receipt. An action
 * checks its conditions in turn and answers with the text of the first one that is not met, so a
 * message names the thing to put right. The duration readers form a second path: occupiedFor finds
 * the elapsed time, splitShort cuts it into units, and two formatters word the same units in fixed
 * English or in the screen's language.
 */
#include "features/pos/orders/pos_table_actions.h"

#include <QSet>

#include <cmath>

#include "core/models/api_exception.h"
#include "core/printing/kitchen_slip_v2.h"
#include "core/printing/printer_facade.h"
#include "core/printing/service/pos_print_service.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/printing_providers.h"
#include "core/services/invoice_draft_release.h"
#include "core/services/invoices_api.h"
#include "core/utils/api_json.h"
#include "core/utils/invoice_wall_clock.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/money.h"
#include "features/pos/providers/pos_table_status_provider.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/clock.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {
namespace {

// Adds an "s" for a count other than 1, so 0 reads "0 drafts" and 1 reads "1 draft"; it suits
// words with a regular plural.
QString plural(int count, const char* word) {
  return QString::number(count) + u' ' + QLatin1String(word) + (count == 1 ? QString() : QStringLiteral("s"));
}

QString tableActionFailureText(const std::exception& error) { return ApiJson::messageFor(error); }

}  // namespace

// The result keeps the order of discovery because printDraftBill takes its first entry, which puts
// the current invoice ahead of the listed ones. The contains check makes an invoice that is both
// current and listed count once, so it is not released or printed twice.
QStringList getDraftInvoiceIdsToRelease(const PosTable& table) {
  QStringList ids;
  auto addId = [&ids](const QString& id) {
    if (!id.isEmpty() && id != QLatin1String("0") && !ids.contains(id)) ids << id;
  };
  auto addInvoice = [&addId](const Json& invoice) {
    // A non-zero "irn" takes the invoice out of the running: 57 is skipped, while a missing value
    // falls back to 0 and the invoice stays.
    if (wholeNumberOf(firstPresentValue(invoice, "irn")).value_or(0) != 0) return;
    addId(readTrimmedText(invoice, {"id", "invoice_id"}));
  };
  // The table's own draft id comes without an "irn" to test, so it is used just when there is no
  // current invoice to ask. With a current invoice whose "irn" is 57, that id is not consulted,
  // and the listed invoices can still add theirs.
  if (!table.currentInvoice) {
    addId(table.draftInvoiceId.value_or(QString()).trimmed());
  } else {
    addInvoice(*table.currentInvoice);
  }
  for (const Json& invoice : table.invoices) addInvoice(invoice);
  return ids;
}

std::optional<QString> draftInvoiceTotalDisplay(const std::optional<Json>& invoice) {
  if (!invoice || !invoice->is_object()) return std::nullopt;
  for (const char* key : {"gross_amount", "total", "grand_total", "total_amount", "net_amount"}) {
    const Json* value = firstPresent(*invoice, key);
    // A blank text counts as absent, so a later key gets its turn: with "gross_amount" blank and
    // "total" 12.5, the answer comes from "total". An amount that is not finite falls through in
    // the same way.
    if (!value || jsonTextForm(*value).trimmed().isEmpty()) continue;
    const double amount = parseMoney(*value);
    if (std::isfinite(amount)) return formatMoney(amount);
  }
  const Json* subtotal = firstPresent(*invoice, "subtotal");
  const Json* vat = firstPresent(*invoice, "total_vat");
  // Both parts have to be present; a subtotal alone gives no total rather than one without its
  // VAT.
  if (subtotal && vat) {
    const double sum = parseMoney(*subtotal) + parseMoney(*vat);
    if (std::isfinite(sum)) return formatMoney(sum);
  }
  return std::nullopt;
}

std::optional<QDateTime> draftInvoiceBookedAt(const std::optional<Json>& invoice) {
  if (!invoice) return std::nullopt;
  for (const char* key : {"created", "created_at", "date_utc"}) {
    const Json* value = firstPresent(*invoice, key);
    if (!value) continue;
    // A value that is present but does not parse does not end the search; the next key is tried.
    if (auto parsed = parseIsoDateTime(jsonTextForm(*value))) return parsed->toDateTime();
  }
  return std::nullopt;
}

namespace {

// The steps of a short duration: its whole minutes cut into days, hours and minutes as far as the
// text shows them.
struct ShortDuration {
  // Tells the formatters which fields to show. Fields that a kind does not use stay 0.
  enum class Kind { underAMinute, minutes, wholeHours, hoursAndMinutes, daysAndHours } kind;
  qint64 days = 0;
  qint64 hours = 0;
  qint64 minutes = 0;
};

// Integer division drops the part minute, so 59,999 ms is still under a minute, and a negative
// duration is raised to 0. From 1440 minutes on, the minutes left over are dropped too: 1570
// minutes give 1 day and 130 / 60 = 2 hours, without the last 10 minutes.
ShortDuration splitShort(std::chrono::milliseconds duration) {
  const qint64 minutes = std::max<qint64>(0, duration.count() / 60000);
  if (minutes == 0) return {ShortDuration::Kind::underAMinute, 0, 0, 0};
  if (minutes < 60) return {ShortDuration::Kind::minutes, 0, 0, minutes};
  if (minutes < 1440) {
    // The rest decides between the two hour forms: 120 minutes leave 0 and read "2h", 125 leave 5
    // and read "2h 5m".
    const qint64 rest = minutes % 60;
    return {rest == 0 ? ShortDuration::Kind::wholeHours : ShortDuration::Kind::hoursAndMinutes, 0, minutes / 60, rest};
  }
  return {ShortDuration::Kind::daysAndHours, minutes / 1440, (minutes % 1440) / 60, 0};
}

// The table's own since-time wins and the invoice is asked just when that is absent; a since-time
// that is present but invalid gives none. A start later than the clock's now gives a negative
// duration, which splitShort turns into 0.
std::optional<std::chrono::milliseconds> occupiedFor(const PosTable& table, const Clock& clock) {
  std::optional<QDateTime> since = table.since;
  if (!since) since = draftInvoiceBookedAt(table.currentInvoice);
  if (!since || !since->isValid()) return std::nullopt;
  return std::chrono::milliseconds(since->msecsTo(clock.now()));
}

}  // namespace

QString occupiedDurationLabel(const PosTable& table) { return occupiedDurationLabel(table, systemClock()); }

// Taking the clock as a parameter lets a caller fix the present moment; the overload without it
// uses the system clock.
QString occupiedDurationLabel(const PosTable& table, const Clock& clock) {
  const std::optional<std::chrono::milliseconds> duration = occupiedFor(table, clock);
  return duration ? formatOccupiedShort(*duration) : QString();
}

QString formatOccupiedShort(std::chrono::milliseconds duration) {
  const ShortDuration d = splitShort(duration);
  // The switch has no default, so a compiler can warn when a new kind is left out. The last kind
  // breaks out to the final return, which gives the function a result on every path.
  switch (d.kind) {
    case ShortDuration::Kind::underAMinute:
      return QStringLiteral("< 1 min");
    case ShortDuration::Kind::minutes:
      return QString::number(d.minutes) + QStringLiteral(" min");
    case ShortDuration::Kind::wholeHours:
      return QString::number(d.hours) + u'h';
    case ShortDuration::Kind::hoursAndMinutes:
      return QString::number(d.hours) + QStringLiteral("h ") + QString::number(d.minutes) + u'm';
    case ShortDuration::Kind::daysAndHours:
      break;
  }
  return QString::number(d.days) + QStringLiteral("d ") + QString::number(d.hours) + u'h';
}

QString formatOccupiedShortText(std::chrono::milliseconds duration) {
  const ShortDuration d = splitShort(duration);
  // One map serves the texts that carry numbers; 125 minutes pass days 0, hours 2 and minutes 5.
  // Its keys have to match the names used in the translations.
  const QVariantMap parts{{QStringLiteral("days"), d.days}, {QStringLiteral("hours"), d.hours},
                          {QStringLiteral("minutes"), d.minutes}};
  switch (d.kind) {
    case ShortDuration::Kind::underAMinute:
      return orvo::tr(QStringLiteral("pos.duration.under_a_minute"));
    case ShortDuration::Kind::minutes:
      return orvo::tr(QStringLiteral("pos.duration.minutes"), parts);
    case ShortDuration::Kind::wholeHours:
      return orvo::tr(QStringLiteral("pos.duration.hours"), parts);
    case ShortDuration::Kind::hoursAndMinutes:
      return orvo::tr(QStringLiteral("pos.duration.hours_minutes"), parts);
    case ShortDuration::Kind::daysAndHours:
      break;
  }
  return orvo::tr(QStringLiteral("pos.duration.days_hours"), parts);
}

QString occupiedDurationText(const PosTable& table) {
  const std::optional<std::chrono::milliseconds> duration = occupiedFor(table, systemClock());
  return duration ? formatOccupiedShortText(*duration) : QString();
}

PosTableActionsService::PosTableActionsService(Ref ref) : ref_(std::move(ref)) {}

// The table is taken by value because the coroutine goes on after its caller's argument may have
// ended. For the same reason the ref is copied into a local, so nothing after a suspension reads a
// member of the service.
QCoro::Task<PosTableActionResult> PosTableActionsService::releaseTable(PosTable table) {
  const QStringList ids = getDraftInvoiceIdsToRelease(table);
  if (ids.isEmpty()) co_return PosTableActionResult{QStringLiteral("No open draft bill on this table to release."), false};
  Ref ref = ref_;
  QString failure;
  try {
    // The shared pointer sits in the coroutine frame and keeps the object passed as *invoices
    // alive while a release is suspended. Drafts are awaited one at a time, so a throw leaves the
    // later ones untouched.
    const std::shared_ptr<InvoicesApi> invoices = ref.read(invoicesApiProvider);
    for (const QString& id : ids) {
      auto releasing = InvoiceDraftRelease::releaseDraft(*invoices, id);
      co_await std::move(releasing);
    }
  } catch (const std::exception& e) {
    failure = tableActionFailureText(e);
  }
  if (!failure.isEmpty()) co_return PosTableActionResult{failure, false};
  // Reached after the whole list has gone through, which is why the message can use ids.size() as
  // the number released.
  auto refreshing = ref.notifier(posTableStatusProvider).refreshNow();
  co_await std::move(refreshing);
  co_return PosTableActionResult{
      QStringLiteral("Table released. Open bill cleared (") + plural(int(ids.size()), "draft") + QStringLiteral(")."),
      true};
}

QCoro::Task<PosTableActionResult> PosTableActionsService::printKitchenOrder(PosTable table) {
  Ref ref = ref_;
  if (!isPrintJobEnabled(ref.read(appSettingsProvider).printJobs, QLatin1String(PrintJobSetting::kKitchenTicket))) {
    co_return PosTableActionResult{QStringLiteral("Kitchen ticket printing is disabled in Print settings."), false};
  }
  const std::shared_ptr<PrinterFacade> printers = ref.read(printerFacadeProvider);
  // The saved printers have to be loaded before their kitchen targets are asked for.
  auto loading = printers->ensureLoaded();
  co_await std::move(loading);
  if (printers->resolveKitchenTargets().isEmpty()) {
    co_return PosTableActionResult{QStringLiteral("No kitchen printer configured. Add one in Printer settings."), false};
  }
  const QStringList ids = getDraftInvoiceIdsToRelease(table);
  if (ids.isEmpty()) co_return PosTableActionResult{QStringLiteral("No open draft bill found for this table."), false};

  const std::shared_ptr<InvoicesApi> invoices = ref.read(invoicesApiProvider);
  const std::shared_ptr<PosPrintService> printing = ref.read(posPrintServiceProvider);
  int printedDrafts = 0;
  int printerCount = 0;
  std::optional<QString> lastError;
  for (const QString& id : ids) {
    // The try is inside the loop, unlike in releaseTable, so a draft that fails to load or print
    // does not hold back the ones after it.
    try {
      auto fetching = invoices->getInvoice(id);
      const InvoiceRecord invoice = co_await std::move(fetching);
      const std::vector<Json> rows = InvoicesApi::extractLineItems(invoice.raw);
      QString reference = invoiceOrderRefForDisplay(invoice.raw);
      // The slip needs something to identify the order, so the invoice id stands in when there is
      // no order reference.
      if (reference.isEmpty()) reference = id;
      const QString text = buildKitchenTableFullSlipV2(invoice.raw, reference, QList<Json>(rows.begin(), rows.end()),
                                                       table.name);
      // A draft without slip text is passed over and leaves no error; if this happens to the whole
      // list, the general connection message is the answer.
      if (text.isEmpty()) continue;
      auto sending = printing->printKitchenSlipText(text);
      const PrintResult result = co_await std::move(sending);
      if (result.success) {
        ++printedDrafts;
        printerCount += result.count;
      } else {
        lastError = result.message;
      }
    } catch (const std::exception& e) {
      lastError = tableActionFailureText(e);
    }
  }
  // One printed slip is enough for success. If the first of two drafts fails and the second prints
  // on one printer, the answer is "Printed kitchen order for 1 draft on 1 printer." and lastError
  // is dropped.
  if (printerCount < 1) {
    co_return PosTableActionResult{
        lastError.value_or(QStringLiteral("Could not print to kitchen printers. Check printer connection.")), false};
  }
  co_return PosTableActionResult{QStringLiteral("Printed kitchen order for ") + plural(printedDrafts, "draft") +
                                     QStringLiteral(" on ") + plural(printerCount, "printer") + u'.',
                                 true};
}

QCoro::Task<PosTableActionResult> PosTableActionsService::printDraftBill(PosTable table) {
  Ref ref = ref_;
  if (!isPrintJobEnabled(ref.read(appSettingsProvider).printJobs, QLatin1String(PrintJobSetting::kReceipt))) {
    co_return PosTableActionResult{QStringLiteral("Receipt printing is disabled in Print settings."), false};
  }
  const QStringList ids = getDraftInvoiceIdsToRelease(table);
  if (ids.isEmpty()) co_return PosTableActionResult{QStringLiteral("No open draft bill found for this table."), false};
  const std::shared_ptr<PosPrintService> printing = ref.read(posPrintServiceProvider);
  auto resolving = printing->resolveReceiptTemplateId();
  const std::optional<QString> templateId = co_await std::move(resolving);
  // A missing template id and an empty one are treated alike, and the action stops before anything
  // is sent.
  if (!templateId || templateId->isEmpty()) {
    co_return PosTableActionResult{QStringLiteral("Select a receipt template in Print settings."), false};
  }
  PrintInvoiceOptions options;
  options.posTemplateId = templateId;
  options.unpaidDraft = true;
  // One bill is printed even when the table holds several drafts: the first id, which is the
  // current invoice's if that is still open.
  auto sending = printing->printInvoice(ids.first(), options);
  const PrintResult result = co_await std::move(sending);
  if (result.success) co_return PosTableActionResult{QStringLiteral("Draft bill sent to printer."), true};
  co_return PosTableActionResult{result.message.value_or(QStringLiteral("Failed to print draft bill.")), false};
}

namespace providers {

std::shared_ptr<PosTableActionsService> buildPosTableActionsService(Ref& ref) {
  return std::make_shared<PosTableActionsService>(ref);
}

}  // namespace providers

const Provider<std::shared_ptr<PosTableActionsService>> posTableActionsProvider{
    providers::buildPosTableActionsService, {.name = QStringLiteral("posTableActionsProvider")}};

}  // namespace orvo
