/*
 * Decides by prefix alone, so " AR_eg" gives "ar" and an empty code gives "en".
 */
#include "core/utils/api_lang.h"

namespace orvo {

QString resolveApiLang(const QString& languageCode) {
  return languageCode.trimmed().startsWith(u"ar", Qt::CaseInsensitive) ? QStringLiteral("ar")
                                                                       : QStringLiteral("en");
}

}  // namespace orvo
