#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/models/invoice_custom_field_filter.h"
#include "core/models/invoice_record.h"
#include "core/services/keyed_post.h"
#include "core/utils/json.h"

namespace orvo {

namespace net {
class HttpClient;
}

class SessionStorage;

// The branch's invoices, under "/companies/<company>/branches/<branch>/invoices" (S): issued invoices and
// open drafts are listed; invoices are created, read, updated as drafts, issued, paid, returned, cancelled
// and deleted; their print data is fetched; and they are sent to a customer by SMS or WhatsApp.
//
// Without a selected company and branch every call fails before any request with ApiException "Company and
// branch must be selected." (print data, SMS and WhatsApp check their ids first). Invoice ids go into the
// path as one percent-encoded segment; an empty id fails with "Invoice id is required." before any request.
// A failed request becomes ApiJson::mapHttpError with the call's own text. Request bodies are the callers'
// and are sent unchanged (updateDraft adds "_method").
class InvoicesApi {
public:
  // Optional filters of the issued-invoice list; blank texts send nothing.
  struct ListFilters {
    std::optional<QString> fromDate;  // sent as "from_date" and "date_from", as the caller formats it
    std::optional<QString> toDate;    // sent as "to_date" and "date_to"
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    std::optional<QString> irn;
    QList<InvoiceCustomFieldFilter> customFields;
  };

  // The page size of the draft list.
  static constexpr int kDraftPageSize = 20;
  // The header that carries a sale attempt's own key.
  static constexpr auto kIdempotencyKeyHeader = "Idempotency-Key";

  InvoicesApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);

  // GET S with "per_page", "page", "sort" = "created_at", "order" = "desc", then the filters (trimmed) and
  // the custom-field pairs. Rows without an id are dropped. "Failed to load transactions."
  QCoro::Task<QList<InvoiceRecord>> listInvoices(int page, int perPage, ListFilters filters = {});
  // One page of the issued-invoice list (no filters) as the back end answered it.
  struct ListPage {
    QList<InvoiceRecord> rows;
    // The answer is the back end's own list: its "data" a list and its "meta" naming the page asked as its
    // "current_page", with a "last_page" and a "total" (whole numbers). A page that something in front of the
    // back end put in its place (HTML, "{}", {"data": []} or {"data": null}) is not.
    bool ownList = false;
    // Of the back end's own list: the last page ("current_page" at or past "last_page").
    bool lastPage = false;
    // The back end's time when it answered (its "Date"); none when the answer named none.
    std::optional<QDateTime> serverTime;
  };
  // As listInvoices without filters. "Failed to load transactions."
  QCoro::Task<ListPage> listInvoicesPage(int page, int perPage);
  // GET S/drafts with "per_page" = 20, "page", "customer_name", "customer_phone", "invoice_id" (each trimmed,
  // only when not blank), "include_table_drafts" = "true" only when asked for, then the custom-field pairs.
  // "Failed to load draft invoices."
  QCoro::Task<QList<InvoiceRecord>> listDraftInvoices(QList<InvoiceCustomFieldFilter> customFields,
                                                      std::optional<QString> customerName, QString customerPhone,
                                                      bool includeTableDrafts, std::optional<QString> invoiceId,
                                                      int page);
  // What a create or an issue sent under an idempotency key came back with.
  struct KeyedAnswer {
    InvoiceRecord record;
    // The back end had the key already: the answer is the one its first request got ("Idempotent-Replayed:
    // true").
    bool replayed = false;
    // The answer named the key back ("Idempotency-Key"): the back end keeps keys.
    bool keyHeard = false;
    // The back end's time when it answered (its "Date"); none when the answer named none.
    std::optional<QDateTime> serverTime;
  };

  // POST S. "Failed to create invoice."
  QCoro::Task<InvoiceRecord> createInvoice(Json body);
  // POST S with the header "Idempotency-Key": the key (one per attempt of a sale; the same again only for
  // the same body). "Failed to create invoice."
  QCoro::Task<KeyedAnswer> createInvoiceOnce(Json body, QString idempotencyKey);
  // GET S/<id>. "Failed to load invoice."
  QCoro::Task<InvoiceRecord> getInvoice(QString id);
  // POST S/<id> with a copy of the body whose "_method" is "PUT". "Failed to update draft."
  QCoro::Task<InvoiceRecord> updateDraft(QString id, Json body);
  // POST S/<id>/issue. "Failed to issue invoice."
  QCoro::Task<InvoiceRecord> issueInvoice(QString id, Json body);
  // As issueInvoice, with the header "Idempotency-Key": the key.
  QCoro::Task<KeyedAnswer> issueInvoiceOnce(QString id, Json body, QString idempotencyKey);
  // POST S/<id>/pay. "Failed to record payment."
  QCoro::Task<InvoiceRecord> payOpenInvoice(QString id, Json body);
  // POST S/<id>/return. An answer of any kind is accepted: one without an invoice gives a record of the
  // given id with an empty raw object (callers read the invoice again). "Failed to return invoice items."
  QCoro::Task<InvoiceRecord> returnInvoice(QString id, Json body);
  // As returnInvoice, with the header "Idempotency-Key": the key (one per return; the same again only for the
  // same body). The answer's body as it came. "Failed to return invoice items."
  QCoro::Task<KeyedReply> returnInvoiceOnce(QString id, Json body, QString idempotencyKey);
  // POST S/<id>/cancel; the answer is not read. "Failed to cancel invoice."
  QCoro::Task<> cancelInvoice(QString id, Json body);
  // As cancelInvoice, with the header "Idempotency-Key": the key. "Failed to cancel invoice."
  QCoro::Task<KeyedReply> cancelInvoiceOnce(QString id, Json body, QString idempotencyKey);
  // DELETE S/<id>. "Failed to delete draft invoice."
  QCoro::Task<> deleteDraftInvoice(QString id);
  // GET S/<id>/print-json with "pos_template_id": the answer's body as it is (an empty object without one).
  // Empty ids fail first: "Invoice id is required.", then "Template id is required.". "Failed to load
  // invoice print preview."
  QCoro::Task<Json> fetchPrintJson(QString invoiceId, QString templateId);
  // POST S/<id>/send-sms with "phone" (normalised for the country) and "country" (trimmed, "SA" when blank).
  // An empty invoice id fails first with "Invoice id is required.". "Failed to send invoice SMS."
  QCoro::Task<> sendInvoiceSms(QString countryCode, QString invoiceId, QString phone);
  // As sendInvoiceSms, to S/<id>/send-whatsapp, with "attach_pdf" added. "Failed to send invoice via
  // WhatsApp."
  QCoro::Task<> sendInvoiceWhatsapp(bool attachPdf, QString countryCode, QString invoiceId, QString phone);

  // The invoice's lines: the first of "items", "invoice_items", "lines" that holds a list (even an empty
  // one), its objects flattened; no such list gives none.
  static std::vector<Json> extractLineItems(const Json& rawInvoice);

  // The record of an answer about one invoice (see the .cpp); throws ApiException "Unexpected invoice
  // response from server." when the answer names no invoice id.
  static InvoiceRecord recordFromAnswer(const Json& body);
  // The time an answer names in its "Date" header (an HTTP date, UTC); none when absent or unreadable.
  static std::optional<QDateTime> serverTimeOf(const QString& dateHeader);
  // The records of a list answer, in order; rows without an id are dropped.
  static QList<InvoiceRecord> recordsFromList(const Json& body);

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
};

}  // namespace orvo
