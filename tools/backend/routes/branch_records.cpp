/*
 * Turns stored JSON lists and request bodies into what the branch routes need, without changing
 * either. List input that is not an array counts as empty, and body input that is not an object
 * has no members. Paging reads its two query values, corrects them, and only then cuts the slice
 * and builds the link.
 */
#include "backend/routes/branch_records.h"

#include <QUrlQuery>

#include <algorithm>

#include "backend/data/data_store.h"

namespace orvo::backend {

// Ids are read through their text, so 3 and 7 give 8; an id that is no whole number is passed
// over.
qint64 nextRecordId(const Json& list) {
  qint64 highest = 0;
  if (list.is_array()) {
    for (const Json& record : list) {
      if (!record.is_object()) continue;
      bool ok = false;
      const qint64 id = DataStore::idText(record.value("id", Json())).toLongLong(&ok);
      if (ok) highest = std::max(highest, id);
    }
  }
  return highest + 1;
}

QString bodyText(const Json& body, const char* key) {
  if (!body.is_object()) return {};
  const auto it = body.find(key);
  if (it == body.end()) return {};
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  // Integers come before the general number test, which they also pass: as a double, 1234567 would
  // be written 1.23457e+06.
  if (it->is_number_integer()) return QString::number(it->get<qint64>());
  if (it->is_number()) return QString::number(it->get<double>());
  return {};
}

Json pagedAnswer(const Json& list, const HttpRequest& request, int defaultPerPage) {
  const int total = list.is_array() ? static_cast<int>(list.size()) : 0;
  bool ok = false;
  int perPage = request.queryValue(QStringLiteral("per_page")).value_or(QString()).toInt(&ok);
  if (!ok || perPage < 1 || perPage > 500) perPage = defaultPerPage;
  int page = request.queryValue(QStringLiteral("page")).value_or(QString()).toInt(&ok);
  if (!ok || page < 1) page = 1;
  // Rounds up: 41 records at 20 a page give (41 + 19) / 20 = 3. An empty list still has page 1.
  const int lastPage = std::max(1, (total + perPage - 1) / perPage);

  Json data = Json::array();
  // Widened before multiplying, so a huge page number cannot overflow int; a page past the end
  // gives empty data.
  const qint64 first = qint64(page - 1) * perPage;
  for (qint64 i = first; i < std::min<qint64>(total, first + perPage); ++i) data.push_back(list[i]);

  Json next;
  if (page < lastPage) {
    QUrlQuery query(QString::fromUtf8(request.rawQuery));
    query.removeAllQueryItems(QStringLiteral("page"));
    query.addQueryItem(QStringLiteral("page"), QString::number(page + 1));
    next = (request.path + u'?' + query.query(QUrl::FullyEncoded)).toStdString();
  }
  return Json{{"data", data},
              {"meta", {{"current_page", page}, {"last_page", lastPage}, {"per_page", perPage}, {"total", total}}},
              {"links", {{"next", next}}}};
}

HttpResponse validationFailure(const Json& errors) {
  return HttpResponse::json(422, Json{{"message", "The given data was invalid."}, {"errors", errors}});
}

}  // namespace orvo::backend
