#pragma once

#include <QString>

#include "core/utils/json.h"

namespace orvo {

// The document number format of one document type, in place of the record's default format.
struct DocumentFormatOverride {
  QString id;
  QString documentType;
  QString format;

  // Each member a string or null (null or missing gives the empty text); another type throws
  // RecordFormatError.
  static DocumentFormatOverride fromJson(const Json& json);
  // "id", "documentType", "format".
  Json toJson() const;

  bool operator==(const DocumentFormatOverride&) const = default;
};

}  // namespace orvo
