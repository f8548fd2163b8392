/*
 * Keeps header fields in one flat list in insertion order and finds them by scanning it, comparing
 * names without regard to case. Building from a list goes through add, so repeated names survive
 * there, while set folds them into one field.
 */
#include "platform/net/http_headers.h"

namespace orvo::net {

namespace {
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
}  // namespace

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields) {
  for (const Field& field : fields) add(field.first, field.second);
}

void HttpHeaders::set(const QString& name, const QString& value) {
  bool placed = false;
  for (qsizetype i = 0; i < fields_.size();) {
    if (!sameName(fields_[i].first, name)) {
      ++i;
    } else if (!placed) {
      // The stored name takes the caller's spelling too, not only the new value.
      fields_[i] = {name, value};
      placed = true;
      ++i;
    } else {
      // The index stays put here because the next field slides into this slot. Setting B to 9 on
      // A:1, b:2, B:3 leaves A:1, B:9.
      fields_.removeAt(i);
    }
  }
  if (!placed) fields_.append({name, value});
}

void HttpHeaders::add(const QString& name, const QString& value) { fields_.append({name, value}); }

void HttpHeaders::remove(const QString& name) {
  fields_.removeIf([&](const Field& field) { return sameName(field.first, name); });
}

bool HttpHeaders::contains(const QString& name) const {
  return std::any_of(fields_.cbegin(), fields_.cend(), [&](const Field& field) { return sameName(field.first, name); });
}

QString HttpHeaders::value(const QString& name) const {
  for (const Field& field : fields_) {
    if (sameName(field.first, name)) return field.second;
  }
  return {};
}

QStringList HttpHeaders::values(const QString& name) const {
  QStringList out;
  for (const Field& field : fields_) {
    if (sameName(field.first, name)) out.append(field.second);
  }
  return out;
}

}  // namespace orvo::net
