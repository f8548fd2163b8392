#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "core/utils/json.h"

namespace orvo {

// What a custom invoice field holds: free text, or one of fixed options.
enum class CustomFieldType { text, select };

// An invoice field the branch defines for itself, with an English and an Arabic label.
struct CustomField {
  qint64 id = 0;  // 0 when the record has no id that reads as a whole number
  QString name;   // English label, trimmed
  QString nameAr; // Arabic label, trimmed
  CustomFieldType type = CustomFieldType::text;
  QStringList options;  // trimmed, none empty; read for every type
  bool active = true;

  // A flat record (JSON:API records are flattened first). Never throws:
  //  - "id" read from its text form; 0 when it is not a whole number;
  //  - type from "type", else "field_type", trimmed and lower-cased: "select" and "dropdown" are select,
  //    anything else (absent included) text;
  //  - options from the first present of "options", "choices", "values" when it is a list: an object item
  //    gives its "label", else "name", else "value"; other items their text form; blanks dropped;
  //  - inactive when "disabled_at" is present (any value), "is_disabled" is true or "1", "is_active" is
  //    false or "0", or "active" is false or "0";
  //  - name from "name", else "name_en"; nameAr from "name_ar".
  static CustomField fromApi(const Json& record);

  // The Arabic label for a locale beginning with "ar" (any case) when there is one; otherwise the English
  // label, else the Arabic one (possibly empty).
  QString labelForLocale(const QString& locale) const;

  bool operator==(const CustomField&) const = default;
};

}  // namespace orvo
