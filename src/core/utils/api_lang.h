#pragma once

#include <QString>

namespace orvo {

// The language the back end is asked to answer in (query parameter "lang"): "ar" for a language code
// or locale name that starts with "ar" once trimmed, in any case; "en" for everything else.
QString resolveApiLang(const QString& languageCode);

}  // namespace orvo
