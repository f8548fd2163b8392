/*
 * Turns invoice operations into HTTP requests and reads their JSON answers into invoice records.
 * The public methods only forward to coroutine tasks in the unnamed namespace and hand them the
 * shared client and session by value, so a running task keeps both alive. A task builds its path
 * first, so that a missing branch or id fails before anything is sent, then awaits the request
 * with its own failure text. Answers are read through recordFromAnswer for one invoice and
 * recordsFromList for a list. Create, issue, pay, return and cancel are sent once, and their keyed
 * variants also carry an idempotency key.
 */
#include "core/services/invoices_api.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include "core/utils/invoice_waiter.h"
#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "core/utils/json_readers.h"
#include "core/utils/phone_numbers.h"
#include "platform/net/http_client.h"
#include "platform/net/http_error.h"

namespace orvo {
namespace {

using HttpPtr = std::shared_ptr<net::HttpClient>;
using SessionPtr = std::shared_ptr<SessionStorage>;

// Shared by invoicePath and by the tasks that test the id before the branch, so both orders of
// checking fail with the same text.
QString invoiceIdRequired() { return QStringLiteral("Invoice id is required."); }

// S + suffix; the tenant is checked first.
QString invoicesPath(const SessionStorage& session, const QString& suffix = QString()) {
  return resource::scopedPath(session, QStringLiteral("/invoices")) + suffix;
}

// S/<id> + suffix; the tenant first, then the id.
QString invoicePath(const SessionStorage& session, const QString& id, const QString& suffix = QString()) {
  // Built before the id is tested: with neither a branch nor an id, the caller hears of the
  // branch. The id is encoded as one segment, so a slash inside it cannot add a path level.
  const QString base = invoicesPath(session);
  if (id.isEmpty()) throw ApiException(invoiceIdRequired());
  return base + QStringLiteral("/") + resource::idSegment(id) + suffix;
}

// "  Ali " is sent as "Ali"; "   " and an absent value add no item at all, so the back end never
// gets an empty filter from here.
void addTrimmed(net::QueryItems& query, const QString& key, const std::optional<QString>& value) {
  if (!value) return;
  const QString trimmed = value->trimmed();
  if (!trimmed.isEmpty()) query.append({key, trimmed});
}

// A nested "invoice" object becomes the record, with its id and the e-invoicing members of its siblings; a
// record that names its invoice only by "invoice_id" gets that as its id.
Json mergeNestedInvoicePayload(const Json& record) {
  // Only an object counts as the nested invoice. An "invoice" that holds a number or a text leaves
  // the record to the id step further down.
  const Json& nested = firstPresentValue(record, "invoice");
  if (nested.is_object()) {
    Json merged = nested;
    // The nested invoice's own id wins. Without one, the outer "invoice_id" goes before the outer
    // "id", which may belong to the enclosing record: {"id": 5, "invoice_id": 9, "invoice":
    // {"total": 10}} becomes an invoice with id 9.
    if (const Json* id = firstPresent(merged, "id"); id == nullptr) {
      if (const Json* outer = firstPresent(record, {"invoice_id", "id"})) merged["id"] = *outer;
    }
    // These siblings only fill gaps: with "qr" both outside and inside the nested invoice, the
    // inner one stays. Outer members not named here are dropped, so a new one that callers need
    // must be added to this list.
    for (const char* key : {"irn", "qr", "pdf", "pdf-a3", "xml", "zatca_status", "waiter_id", "waiter"}) {
      if (firstPresent(merged, key) != nullptr) continue;
      if (const Json* value = firstPresent(record, key)) merged[key] = *value;
    }
    return merged;
  }
  // A record with its own id is returned as it came, even when it also has an "invoice_id".
  if (firstPresent(record, "id") == nullptr) {
    if (const Json* invoiceId = firstPresent(record, "invoice_id")) {
      Json merged = record;
      merged["id"] = *invoiceId;
      return merged;
    }
  }
  return record;
}

// Gives a failed request the call's own text. keyedTask does not go through here, because it must
// read the headers of the failed response before it throws.
QCoro::Task<net::HttpResponse> send(QCoro::Task<net::HttpResponse> request, QString fallback) {
  return resource::withMappedErrors(std::move(request), std::move(fallback));
}

// Shared by both issued-invoice lists, so they page through the same order, newest first. The page
// numbers are not range-checked here.
net::QueryItems listQuery(int page, int perPage, const InvoicesApi::ListFilters& filters) {
  net::QueryItems query{{QStringLiteral("per_page"), QString::number(perPage)},
                        {QStringLiteral("page"), QString::number(page)},
                        {QStringLiteral("sort"), QStringLiteral("created_at")},
                        {QStringLiteral("order"), QStringLiteral("desc")}};
  // Each date goes out under two names: a from date of 2024-01-01 gives both from_date=2024-01-01
  // and date_from=2024-01-01.
  addTrimmed(query, QStringLiteral("from_date"), filters.fromDate);
  addTrimmed(query, QStringLiteral("date_from"), filters.fromDate);
  addTrimmed(query, QStringLiteral("to_date"), filters.toDate);
  addTrimmed(query, QStringLiteral("date_to"), filters.toDate);
  addTrimmed(query, QStringLiteral("customer_name"), filters.customerName);
  addTrimmed(query, QStringLiteral("customer_phone"), filters.customerPhone);
  addTrimmed(query, QStringLiteral("irn"), filters.irn);
  putInvoiceCustomFieldQueryParams(query, filters.customFields);
  return query;
}

// The parameters of these tasks are values, not references: the caller's arguments may be gone by
// the time the coroutine resumes after its await.
QCoro::Task<QList<InvoiceRecord>> listTask(HttpPtr http, SessionPtr session, int page, int perPage,
                                           InvoicesApi::ListFilters filters) {
  // What this throws reaches the caller when the task is awaited, not when it is created.
  const QString path = invoicesPath(*session);
  const net::HttpResponse response =
      co_await send(http->getPage(path, listQuery(page, perPage, filters)), QStringLiteral("Failed to load transactions."));
  // Rows without an id are dropped here, so fewer rows than perPage does not prove that this was
  // the last page.
  co_return InvoicesApi::recordsFromList(resource::bodyOf(response));
}

// A whole number of the object's member; none when it is absent or not a whole number.
std::optional<qint64> wholeNumberOf(const Json& object, const char* key) {
  // Only JSON whole numbers pass: 2 is taken, while 2.0 and "2" give none, which makes
  // listPageTask refuse the page.
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  if (found->is_number_integer()) return found->get<qint64>();
  if (found->is_number_unsigned()) return static_cast<qint64>(found->get<quint64>());
  return std::nullopt;
}

// Every early exit below returns with ownList false and no rows instead of throwing, so callers
// must look at ownList before they take an empty page for an empty list.
QCoro::Task<InvoicesApi::ListPage> listPageTask(HttpPtr http, SessionPtr session, int page, int perPage) {
  const QString path = invoicesPath(*session);
  const net::HttpResponse response =
      co_await send(http->getPage(path, listQuery(page, perPage, {})), QStringLiteral("Failed to load transactions."));
  InvoicesApi::ListPage listed;
  // Set before the body is judged, so the time is reported even for a page that turns out not to
  // be the back end's own.
  listed.serverTime = InvoicesApi::serverTimeOf(response.headers.value(QStringLiteral("Date")));
  const Json& body = response.data;
  if (!body.is_object()) co_return listed;
  const auto data = body.find("data");
  const auto meta = body.find("meta");
  if (data == body.end() || !data->is_array() || meta == body.end() || !meta->is_object()) co_return listed;
  const std::optional<qint64> current = wholeNumberOf(*meta, "current_page");
  const std::optional<qint64> last = wholeNumberOf(*meta, "last_page");
  const std::optional<qint64> total = wholeNumberOf(*meta, "total");
  // The page must be the one asked for: an answer with current_page 1 to a request for page 2 is
  // refused. A total of 0 is allowed, so an empty first page with last_page 1 still counts as the
  // back end's own.
  if (!current || *current != page || !last || *last < 1 || !total || *total < 0) co_return listed;
  // At or past, not equal: page 5 of a list that now ends at page 3 is also a last page and may be
  // empty. The flag stays true only on the path that also sets ownList.
  listed.lastPage = *current >= *last;
  // A page before the last one holds rows: an empty one is not the back end's.
  if (!listed.lastPage && data->empty()) co_return listed;
  listed.ownList = true;
  // Rows may come out empty on an own page that is not the last, if none of its rows has an id.
  // Paging should therefore stop on lastPage, not on empty rows.
  listed.rows = InvoicesApi::recordsFromList(body);
  co_return listed;
}

QCoro::Task<QList<InvoiceRecord>> draftsTask(HttpPtr http, SessionPtr session,
                                             QList<InvoiceCustomFieldFilter> customFields,
                                             std::optional<QString> customerName, QString customerPhone,
                                             bool includeTableDrafts, std::optional<QString> invoiceId, int page) {
  const QString path = invoicesPath(*session, QStringLiteral("/drafts"));
  net::QueryItems query{{QStringLiteral("per_page"), QString::number(InvoicesApi::kDraftPageSize)},
                        {QStringLiteral("page"), QString::number(page)}};
  addTrimmed(query, QStringLiteral("customer_name"), customerName);
  addTrimmed(query, QStringLiteral("customer_phone"), customerPhone);
  addTrimmed(query, QStringLiteral("invoice_id"), invoiceId);
  // False leaves the parameter out instead of sending "false".
  if (includeTableDrafts) query.append({QStringLiteral("include_table_drafts"), QStringLiteral("true")});
  putInvoiceCustomFieldQueryParams(query, customFields);
  const net::HttpResponse response =
      co_await send(http->getPage(path, std::move(query)), QStringLiteral("Failed to load draft invoices."));
  // An answer that holds no list (a portal's page, `{}`) says nothing of the drafts: a failure, never "none".
  if (!ApiJson::holdsList(resource::bodyOf(response))) throw ApiException(QStringLiteral("Failed to load draft invoices."));
  // An empty result here means that the back end sent a list without usable rows; an answer with
  // no list has already thrown.
  co_return InvoicesApi::recordsFromList(resource::bodyOf(response));
}

// Sent once, since a repeated POST could create a second invoice. An answer without an id throws
// even though the request went through, so that exception does not prove that nothing was created.
QCoro::Task<InvoiceRecord> createTask(HttpPtr http, SessionPtr session, Json body) {
  const QString path = invoicesPath(*session);
  const net::HttpResponse response =
      co_await send(http->postOnce(path, net::HttpBody::json(std::move(body))), QStringLiteral("Failed to create invoice."));
  co_return InvoicesApi::recordFromAnswer(resource::bodyOf(response));
}

// POST to the path with the key, sent once; the answer's invoice and what the answer says of the key.
QCoro::Task<InvoicesApi::KeyedAnswer> keyedTask(HttpPtr http, QString path, Json body, QString key, QString fallback) {
  // Built by hand because the request needs a header of its own; sendOnce is set for the same
  // reason as postOnce elsewhere.
  net::HttpRequest request;
  request.method = QStringLiteral("POST");
  request.path = path;
  request.body = net::HttpBody::json(std::move(body));
  request.sendOnce = true;
  request.headers.set(QString::fromLatin1(InvoicesApi::kIdempotencyKeyHeader), key);
  // Filled in the handler and thrown after it, so the success path below runs only with a real
  // response.
  std::optional<ApiException> refused;
  net::HttpResponse response;
  try {
    response = co_await http->send(std::move(request));
  } catch (const net::HttpError& failure) {
    // Whether the refusal is the back end's own: it names the key back on every keyed answer.
    refused.emplace(ApiJson::mapHttpError(failure, fallback));
    // Without a response, as when the connection failed, this is false. The header is trimmed but
    // the key is not, so a key must have no blanks at its ends or it will never match.
    refused->withKeyNamedBack(failure.response() &&
                              failure.response()->headers.value(QString::fromLatin1(InvoicesApi::kIdempotencyKeyHeader))
                                      .trimmed() == key);
  }
  if (refused) throw *refused;
  InvoicesApi::KeyedAnswer answer;
  answer.record = InvoicesApi::recordFromAnswer(resource::bodyOf(response));
  // An absent header reads as an empty text and so gives false; "True" and "TRUE" count as well.
  answer.replayed = response.headers.value(QStringLiteral("Idempotent-Replayed")).trimmed().compare(
                        QStringLiteral("true"), Qt::CaseInsensitive) == 0;
  // Compared with the key itself, not just tested for presence, so another request's key does not
  // count as heard.
  answer.keyHeard = response.headers.value(QString::fromLatin1(InvoicesApi::kIdempotencyKeyHeader)).trimmed() == key;
  answer.serverTime = InvoicesApi::serverTimeOf(response.headers.value(QStringLiteral("Date")));
  co_return answer;
}

QCoro::Task<InvoicesApi::KeyedAnswer> createKeyedTask(HttpPtr http, SessionPtr session, Json body, QString key) {
  // Resolved before keyedTask is called, so no request starts without a selected branch.
  const QString path = invoicesPath(*session);
  auto creating = keyedTask(http, path, std::move(body), std::move(key), QStringLiteral("Failed to create invoice."));
  co_return co_await std::move(creating);
}

QCoro::Task<InvoicesApi::KeyedAnswer> issueKeyedTask(HttpPtr http, SessionPtr session, QString id, Json body,
                                                     QString key) {
  // Both the branch and the id are checked here, before the keyed request is created.
  const QString path = invoicePath(*session, id, QStringLiteral("/issue"));
  auto issuing = keyedTask(http, path, std::move(body), std::move(key), QStringLiteral("Failed to issue invoice."));
  co_return co_await std::move(issuing);
}

QCoro::Task<InvoiceRecord> getTask(HttpPtr http, SessionPtr session, QString id) {
  const QString path = invoicePath(*session, id);
  const net::HttpResponse response = co_await send(http->get(path), QStringLiteral("Failed to load invoice."));
  co_return InvoicesApi::recordFromAnswer(resource::bodyOf(response));
}

QCoro::Task<InvoiceRecord> updateDraftTask(HttpPtr http, SessionPtr session, QString id, Json body) {
  const QString path = invoicePath(*session, id);
  // Setting a member needs an object, so any other body is replaced by an empty one: null is sent
  // as {"_method": "PUT"}. A "_method" that the caller put in is overwritten.
  Json sent = body.is_object() ? std::move(body) : Json::object();
  sent["_method"] = "PUT";
  const net::HttpResponse response =
      co_await send(http->post(path, net::HttpBody::json(std::move(sent))), QStringLiteral("Failed to update draft."));
  co_return InvoicesApi::recordFromAnswer(resource::bodyOf(response));
}

// POST S/<id>/<action> (issue, pay) with the body as it is, sent once; the answer's invoice.
QCoro::Task<InvoiceRecord> actionTask(HttpPtr http, SessionPtr session, QString id, QString action, Json body,
                                      QString fallback) {
  // The action goes into the path as it is, without encoding, so it must be a fixed word from this
  // file and never input.
  const QString path = invoicePath(*session, id, QStringLiteral("/") + action);
  const net::HttpResponse response = co_await send(http->postOnce(path, net::HttpBody::json(std::move(body))), fallback);
  co_return InvoicesApi::recordFromAnswer(resource::bodyOf(response));
}

QCoro::Task<InvoiceRecord> returnTask(HttpPtr http, SessionPtr session, QString id, Json body) {
  const QString path = invoicePath(*session, id, QStringLiteral("/return"));
  const net::HttpResponse response =
      co_await send(http->postOnce(path, net::HttpBody::json(std::move(body))), QStringLiteral("Failed to return invoice items."));
  // The answer matters only for its success: callers read the invoice again.
  const Json& answer = response.data;
  // An empty body, a list or plain text still counts as a completed return. The caller gets its
  // own id back with an empty object.
  if (!answer.is_object() || answer.empty()) co_return InvoiceRecord{id, Json::object()};
  std::optional<InvoiceRecord> record;
  try {
    // For instance {"message": "ok"} names no invoice, so this throws and the handler leaves the
    // record unset. Only that exception type is swallowed; others still reach the caller.
    record = InvoicesApi::recordFromAnswer(answer);
  } catch (const ApiException&) {
    // An answer without an invoice id still means the items were returned.
  }
  co_return record ? *record : InvoiceRecord{id, Json::object()};
}

// Nothing is returned: finishing without an exception is the whole result.
QCoro::Task<> cancelTask(HttpPtr http, SessionPtr session, QString id, Json body) {
  const QString path = invoicePath(*session, id, QStringLiteral("/cancel"));
  co_await send(http->postOnce(path, net::HttpBody::json(std::move(body))), QStringLiteral("Failed to cancel invoice."));
}

// POST S/<id>/<action> (return, cancel) with the body as it is, sent once under the key.
QCoro::Task<KeyedReply> keyedActionTask(HttpPtr http, SessionPtr session, QString id, QString action, Json body,
                                        QString key, QString fallback) {
  const QString path = invoicePath(*session, id, QStringLiteral("/") + action);
  // The reply is passed on without recordFromAnswer, so an answer that names no invoice is no
  // failure here, unlike in issueKeyedTask.
  co_return co_await postUnderKey(http, path, net::QueryItems(), std::move(body), std::move(key), std::move(fallback));
}

// This is the same path that getTask reads; whether the id names a draft is not checked here.
QCoro::Task<> deleteTask(HttpPtr http, SessionPtr session, QString id) {
  const QString path = invoicePath(*session, id);
  co_await send(http->deleteResource(path), QStringLiteral("Failed to delete draft invoice."));
}

QCoro::Task<Json> printJsonTask(HttpPtr http, SessionPtr session, QString invoiceId, QString templateId) {
  // Tested ahead of invoicePath, which would look at the branch first. Empty ids are therefore
  // reported even when no branch is selected.
  if (invoiceId.isEmpty()) throw ApiException(invoiceIdRequired());
  if (templateId.isEmpty()) throw ApiException(QStringLiteral("Template id is required."));
  const QString path = invoicePath(*session, invoiceId, QStringLiteral("/print-json"));
  net::QueryItems query{{QStringLiteral("pos_template_id"), templateId}};
  const net::HttpResponse response =
      co_await send(http->get(path, std::move(query)), QStringLiteral("Failed to load invoice print preview."));
  // An answer that is not an object becomes an empty one instead of an error, so callers must be
  // ready for a preview without content.
  co_return response.data.is_object() ? response.data : Json::object();
}

QCoro::Task<> sendToPhoneTask(HttpPtr http, SessionPtr session, QString invoiceId, QString countryCode,
                              QString phone, std::optional<bool> attachPdf) {
  if (invoiceId.isEmpty()) throw ApiException(invoiceIdRequired());
  // The optional does two jobs: its presence chooses the channel and its value is sent. None means
  // SMS, false means WhatsApp without the PDF, and true means WhatsApp with it.
  const bool whatsapp = attachPdf.has_value();
  const QString path =
      invoicePath(*session, invoiceId, whatsapp ? QStringLiteral("/send-whatsapp") : QStringLiteral("/send-sms"));
  // Settled before the body is built, because the number is normalised for the same country that
  // is sent beside it. A country code of "  " becomes "SA" for both.
  const QString trimmed = countryCode.trimmed();
  const QString country = trimmed.isEmpty() ? QStringLiteral("SA") : trimmed;
  Json body = Json::object();
  body["phone"] = normalizePhoneForApi(phone, country).toStdString();
  body["country"] = country.toStdString();
  if (whatsapp) body["attach_pdf"] = *attachPdf;
  co_await send(http->post(path, net::HttpBody::json(std::move(body))),
                whatsapp ? QStringLiteral("Failed to send invoice via WhatsApp.") : QStringLiteral("Failed to send invoice SMS."));
}

}  // namespace

// Neither pointer may be null: the tasks dereference both without a test.
InvoicesApi::InvoicesApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : http_(std::move(http)), session_(std::move(session)) {}

// Not a coroutine itself: the task gets copies of the pointers and never touches this object, so
// the InvoicesApi may be destroyed while a request runs. Keep this shape in the other methods too;
// a co_await here would tie the task to this object's lifetime.
QCoro::Task<QList<InvoiceRecord>> InvoicesApi::listInvoices(int page, int perPage, ListFilters filters) {
  return listTask(http_, session_, page, perPage, std::move(filters));
}

// Takes no filters, and unlike listInvoices it lets the caller tell a real empty page from a
// substituted one.
QCoro::Task<InvoicesApi::ListPage> InvoicesApi::listInvoicesPage(int page, int perPage) {
  return listPageTask(http_, session_, page, perPage);
}

QCoro::Task<QList<InvoiceRecord>> InvoicesApi::listDraftInvoices(QList<InvoiceCustomFieldFilter> customFields,
                                                                 std::optional<QString> customerName,
                                                                 QString customerPhone, bool includeTableDrafts,
                                                                 std::optional<QString> invoiceId, int page) {
  return draftsTask(http_, session_, std::move(customFields), std::move(customerName), std::move(customerPhone),
                    includeTableDrafts, std::move(invoiceId), page);
}

QCoro::Task<InvoiceRecord> InvoicesApi::createInvoice(Json body) { return createTask(http_, session_, std::move(body)); }

// A repeat under the same key can be answered with the first request's result, marked as replayed.
// createInvoice sends no key, so its repeats carry nothing to recognise them by.
QCoro::Task<InvoicesApi::KeyedAnswer> InvoicesApi::createInvoiceOnce(Json body, QString idempotencyKey) {
  return createKeyedTask(http_, session_, std::move(body), std::move(idempotencyKey));
}

QCoro::Task<InvoiceRecord> InvoicesApi::getInvoice(QString id) { return getTask(http_, session_, std::move(id)); }

QCoro::Task<InvoiceRecord> InvoicesApi::updateDraft(QString id, Json body) {
  return updateDraftTask(http_, session_, std::move(id), std::move(body));
}

// Issuing and paying share one task and differ only in the path segment and the failure text.
QCoro::Task<InvoiceRecord> InvoicesApi::issueInvoice(QString id, Json body) {
  return actionTask(http_, session_, std::move(id), QStringLiteral("issue"), std::move(body),
                    QStringLiteral("Failed to issue invoice."));
}

QCoro::Task<InvoicesApi::KeyedAnswer> InvoicesApi::issueInvoiceOnce(QString id, Json body, QString idempotencyKey) {
  return issueKeyedTask(http_, session_, std::move(id), std::move(body), std::move(idempotencyKey));
}

QCoro::Task<InvoiceRecord> InvoicesApi::payOpenInvoice(QString id, Json body) {
  return actionTask(http_, session_, std::move(id), QStringLiteral("pay"), std::move(body),
                    QStringLiteral("Failed to record payment."));
}

QCoro::Task<InvoiceRecord> InvoicesApi::returnInvoice(QString id, Json body) {
  return returnTask(http_, session_, std::move(id), std::move(body));
}

QCoro::Task<> InvoicesApi::cancelInvoice(QString id, Json body) {
  return cancelTask(http_, session_, std::move(id), std::move(body));
}

// Gives a KeyedReply, not the KeyedAnswer of create and issue, so the caller has to read the body
// itself.
QCoro::Task<KeyedReply> InvoicesApi::returnInvoiceOnce(QString id, Json body, QString idempotencyKey) {
  return keyedActionTask(http_, session_, std::move(id), QStringLiteral("return"), std::move(body),
                         std::move(idempotencyKey), QStringLiteral("Failed to return invoice items."));
}

QCoro::Task<KeyedReply> InvoicesApi::cancelInvoiceOnce(QString id, Json body, QString idempotencyKey) {
  return keyedActionTask(http_, session_, std::move(id), QStringLiteral("cancel"), std::move(body),
                         std::move(idempotencyKey), QStringLiteral("Failed to cancel invoice."));
}

QCoro::Task<> InvoicesApi::deleteDraftInvoice(QString id) { return deleteTask(http_, session_, std::move(id)); }

QCoro::Task<Json> InvoicesApi::fetchPrintJson(QString invoiceId, QString templateId) {
  return printJsonTask(http_, session_, std::move(invoiceId), std::move(templateId));
}

// The order of the texts differs from the task's, which takes the invoice id before the country
// code. All of them are QString, so the compiler would not notice a swap.
QCoro::Task<> InvoicesApi::sendInvoiceSms(QString countryCode, QString invoiceId, QString phone) {
  return sendToPhoneTask(http_, session_, std::move(invoiceId), std::move(countryCode), std::move(phone),
                         std::nullopt);
}

// Passing the bool always fills the optional, so false still goes to WhatsApp.
QCoro::Task<> InvoicesApi::sendInvoiceWhatsapp(bool attachPdf, QString countryCode, QString invoiceId,
                                               QString phone) {
  return sendToPhoneTask(http_, session_, std::move(invoiceId), std::move(countryCode), std::move(phone), attachPdf);
}

std::vector<Json> InvoicesApi::extractLineItems(const Json& rawInvoice) {
  // Kept as a local because the list below is a reference into it.
  const Json flat = ApiJson::flattenRecord(rawInvoice);
  for (const char* key : {"items", "invoice_items", "lines"}) {
    const Json& list = firstPresentValue(flat, key);
    // A value that is not a list moves the search on, but an empty list ends it: {"items": [],
    // "lines": [{"id": 1}]} gives no lines.
    if (!list.is_array()) continue;
    std::vector<Json> lines;
    for (const Json& line : list) {
      // Other elements are skipped, so a position in the result need not match the position in the
      // raw list.
      if (line.is_object()) lines.push_back(ApiJson::flattenRecord(line));
    }
    return lines;
  }
  return {};
}

// The order matters: the answer is unwrapped and flattened, then a nested invoice takes the
// record's place, then waiter fields are merged in, and only then is the id read. {"invoice_id":
// 7} thus gains an "id" of 7 before the check.
InvoiceRecord InvoicesApi::recordFromAnswer(const Json& body) {
  Json record = ApiJson::flattenRecord(ApiJson::unwrapRecord(body));
  // Anything else, such as a list or text, becomes an empty object, so that it ends in the
  // missing-id exception below unless the merges supply an id.
  if (!record.is_object()) record = Json::object();
  // The merge also gets the whole body, since unwrapping may have left members outside the record.
  const Json completed = mergeInvoiceWaiterFields(mergeNestedInvoicePayload(record), body);
  const QString id = readText(completed, {"id", "invoice_id"});
  if (id.isEmpty()) throw ApiException(QStringLiteral("Unexpected invoice response from server."));
  return InvoiceRecord{id, completed};
}

std::optional<QDateTime> InvoicesApi::serverTimeOf(const QString& dateHeader) {
  // "Sun, 06 Nov 1994 08:49:37 GMT", the one form a server sends.
  const QString text = dateHeader.simplified();
  // An absent header arrives as an empty text and is no error.
  if (text.isEmpty()) return std::nullopt;
  // Read as a date and a time of day apart: no local time zone comes into it.
  static const QRegularExpression form(
      QStringLiteral("^[A-Za-z]{3}, (\\d{2} [A-Za-z]{3} \\d{4}) (\\d{2}:\\d{2}:\\d{2}) GMT$"));
  const QRegularExpressionMatch match = form.match(text);
  // Other spellings, such as an offset of +0000 in place of GMT, give none. The weekday is matched
  // by its shape only and is not compared with the date.
  if (!match.hasMatch()) return std::nullopt;
  // The C locale keeps the month names English whatever language the user has set; with a local
  // one, "Nov" might not be read.
  const QDate day = QLocale::c().toDate(match.captured(1), QStringLiteral("dd MMM yyyy"));
  const QTime time = QTime::fromString(match.captured(2), QStringLiteral("HH:mm:ss"));
  // The pattern checks only the shape, so "31 Feb 2024" and "25:00:00" get this far and are turned
  // away here.
  if (!day.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(day, time, QTimeZone::utc());
}

// More lenient than recordFromAnswer: one unusable row is skipped instead of failing the whole
// page, and a body from which no rows can be drawn gives an empty list.
QList<InvoiceRecord> InvoicesApi::recordsFromList(const Json& body) {
  QList<InvoiceRecord> records;
  for (const Json& row : ApiJson::extractList(body)) {
    const Json flat = ApiJson::flattenRecord(row);
    // Only "id" is read, with none of the merging done for single answers: a row of {"invoice_id":
    // 4} is dropped here, while recordFromAnswer would accept it.
    const QString id = readText(flat, "id");
    if (!id.isEmpty()) records.append(InvoiceRecord{id, flat});
  }
  return records;
}

}  // namespace orvo
