#pragma once

#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// A waiter of the branch as the back end lists it; the selling side attaches one to a sale or an
// order tab, the back office maintains the list.
struct PosWaiter {
  QString id;                     // text form, untrimmed; empty when the back end gave none
  QString name;                   // trimmed
  std::optional<QString> nameAr;  // untrimmed
  QString code;                   // trimmed
  qint64 sortOrder = 0;           // lower comes first
  bool active = true;

  // "id", "name", "name_ar", "code", "sort_order" (a whole number, else 0) and "is_active" (boolFlag).
  // Null counts as absent. Never throws.
  static PosWaiter fromApi(const Json& json);

  // The boolean true, the number 1 and the text "1" are true; the boolean false, the number 0 and the
  // text "0" are false; everything else, absent included, is true ("false" too).
  static bool boolFlag(const Json& value);

  // For a code starting with "ar", the trimmed Arabic name when not blank; else the trimmed name,
  // the trimmed code, or "Waiter #" and the id.
  QString labelForLocale(const QString& languageCode) const;

  bool operator==(const PosWaiter&) const = default;
};

}  // namespace orvo
