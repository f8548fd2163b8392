/*
 * Turns the rows of a refused session close into blockers and decides what can be done with each.
 * parseListFromCloseError finds the row list and hands each object to fromApiRow, which settles
 * the ids, the draft flag and the display texts. The free functions then work on the finished
 * blocker alone: resolveOpenInvoiceBlockerId picks the id to act on, and the pay and release
 * checks build on its answer.
 */
#include "core/models/open_invoice_blocker.h"

#include <cmath>

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_parsing.h"

namespace orvo {
namespace {

bool isAllDigits(const QString& text) {
  // The loop would let an empty text through, and a missing IRN would then pass for a number.
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

bool isDraftWord(const std::optional<QString>& text) {
  return text && text->trimmed().toLower() == QLatin1String("draft");
}

}  // namespace

std::optional<qint64> OpenInvoiceBlocker::positiveInt(std::initializer_list<const Json*> values) {
  // The caller's order is the priority. A missing key arrives as a null pointer, and an id of 0 or
  // less falls through to the next candidate.
  for (const Json* value : values) {
    if (!value) continue;
    const std::optional<qint64> number = wholeNumberOf(*value);
    if (number && *number >= 1) return number;
  }
  return std::nullopt;
}

std::optional<double> OpenInvoiceBlocker::parseAmount(const Json& value) {
  const std::optional<double> number = numberOf(value);
  if (number && std::isfinite(*number)) return number;
  return std::nullopt;
}

OpenInvoiceBlocker OpenInvoiceBlocker::fromApiRow(const Json& row) {
  OpenInvoiceBlocker blocker;
  if (!row.is_object()) return blocker;
  const Json& inv = firstPresentObjectValue(row, "invoice");
  const Json& tag = firstPresentObjectValue(row, "tag");
  const Json& tagInv = firstPresentObjectValue(tag, "invoice");

  const QString irnText = readTrimmedText(row, "irn");
  const QString irnLower = irnText.toLower();

  // Explicit invoice keys, on the row or nested, outrank the row's plain id. A draft_invoice_id of
  // 0 beside an invoice_id of 42 gives 42.
  const std::optional<qint64> linked = positiveInt({
      firstPresent(row, "draft_invoice_id"), firstPresent(row, "draftInvoiceId"), firstPresent(row, "invoice_id"),
      firstPresent(row, "invoiceId"), firstPresent(inv, "draft_invoice_id"), firstPresent(inv, "invoice_id"),
      firstPresent(inv, "id"), firstPresent(tagInv, "id"), firstPresent(tagInv, "draft_invoice_id"),
      firstPresent(tag, "draft_invoice_id"), firstPresent(tag, "invoice_id"), firstPresent(row, "draft_id")});
  const qint64 rowId = wholeNumberOf(row, "id").value_or(0);
  // 0 stands for an IRN that is not a plain number; it cannot equal rowId below, which must be at
  // least 1.
  const qint64 irnNumber = isAllDigits(irnText) ? parseWholeNumber(irnText).value_or(0) : 0;

  // Without a linked key, id 57 with irn "57" gives no invoice id, as it only repeats the IRN;
  // with irn "INV-57" the 57 is taken.
  if (linked) {
    blocker.invoiceId = linked;
  } else if (rowId >= 1 && (irnLower == QLatin1String("draft") || rowId != irnNumber)) {
    blocker.invoiceId = rowId;
  }

  // Only a JSON true counts here, not 1 or the text "true".
  const auto isTrue = [&row](std::string_view key) { return firstPresentValue(row, key) == Json(true); };
  blocker.isDraft = isTrue("is_draft") || isTrue("draft") || irnLower == QLatin1String("draft") ||
                    readText(row, "status").toLower() == QLatin1String("draft");
  // When set here, draftInvoiceId equals invoiceId, so resolveOpenInvoiceBlockerId still applies
  // its IRN check to it.
  if (linked) {
    blocker.draftInvoiceId = linked;
  } else if (blocker.isDraft) {
    blocker.draftInvoiceId = blocker.invoiceId;
  }

  if (!irnText.isEmpty()) blocker.irn = irnText;
  blocker.ref = readOptionalText(row, "ref");
  blocker.amount = parseAmount(firstPresentValue(row, "amount"));
  blocker.status = readOptionalText(row, "status");
  return blocker;
}

QList<OpenInvoiceBlocker> OpenInvoiceBlocker::parseListFromCloseError(const Json& body) {
  QList<OpenInvoiceBlocker> blockers;
  if (!body.is_object()) return blockers;
  const Json* rows = firstPresent(body, "open_invoices");
  if (!rows) {
    // The wrapped form is tried only when the top level gives nothing; a top-level value of the
    // wrong kind ends in an empty list.
    if (const Json* data = firstPresent(body, "data"); data && data->is_object()) rows = firstPresent(*data, "open_invoices");
  }
  if (!rows || !rows->is_array()) return blockers;
  for (const Json& row : *rows) {
    if (row.is_object()) blockers.append(fromApiRow(row));
  }
  return blockers;
}

bool isIdLikelyIrnNotDbKey(const OpenInvoiceBlocker& blocker) {
  if (!blocker.invoiceId || *blocker.invoiceId < 1) return false;
  const QString irn = blocker.irn.value_or(QString()).trimmed();
  return isAllDigits(irn) && parseWholeNumber(irn) == blocker.invoiceId;
}

std::optional<qint64> resolveOpenInvoiceBlockerId(const OpenInvoiceBlocker& blocker) {
  // Draft id 12 with invoice id 57 and IRN "57" gives 12; were the draft id also 57, there would
  // be no key at all.
  if (blocker.draftInvoiceId && *blocker.draftInvoiceId >= 1 && blocker.draftInvoiceId != blocker.invoiceId) {
    return blocker.draftInvoiceId;
  }
  if (blocker.invoiceId && *blocker.invoiceId >= 1 && !isIdLikelyIrnNotDbKey(blocker)) return blocker.invoiceId;
  return std::nullopt;
}

bool isDraftOpenInvoiceBlocker(const OpenInvoiceBlocker& blocker) {
  return isDraftWord(blocker.irn) || blocker.isDraft || isDraftWord(blocker.status);
}

bool canPayOpenInvoiceBlocker(const OpenInvoiceBlocker& blocker) {
  if (isDraftOpenInvoiceBlocker(blocker)) return false;
  // An invoice known only by its IRN or ref can be paid but not released, since releasing needs a
  // record key.
  return resolveOpenInvoiceBlockerId(blocker) || !blocker.irn.value_or(QString()).trimmed().isEmpty() ||
         !blocker.ref.value_or(QString()).trimmed().isEmpty();
}

bool canReleaseOpenInvoiceBlocker(const OpenInvoiceBlocker& blocker) {
  return resolveOpenInvoiceBlockerId(blocker).has_value();
}

QString formatOpenInvoiceBlockerRef(const OpenInvoiceBlocker& blocker) {
  const QString irn = blocker.irn.value_or(QString()).trimmed();
  const QString ref = blocker.ref.value_or(QString()).trimmed();
  if (irn.toLower() == QLatin1String("draft")) {
    return ref.isEmpty() ? QStringLiteral("Draft") : QStringLiteral("Draft · ") + ref;
  }
  if (!irn.isEmpty() && !ref.isEmpty()) return irn + QStringLiteral(" / ") + ref;
  if (!irn.isEmpty()) return irn;
  if (!ref.isEmpty()) return ref;
  return QStringLiteral("—");
}

}  // namespace orvo
