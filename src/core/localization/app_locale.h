#pragma once

// Keeps the two homes of the interface language in step: the translation loader (which looks texts up,
// lays screens out right to left for Arabic and keeps the language it last set under the preference
// "locale") and the settings record's languageCode, which is the user's choice.
#include <QString>

#include <qcoro/qcorotask.h>

namespace orvo {

class ProviderContainer;

// "en" and "ar", the only languages.
bool isSupportedLanguage(const QString& code);
// The language code after the standard mapping of deprecated codes ("iw" → "he"), lower-cased.
QString canonicalLanguageCode(const QString& code);

// Sets the loader's language and stores it under the preference "locale" (when the container has a
// preference store).
void setLoaderLanguage(ProviderContainer& container, const QString& code);

// Copies the settings record's language into the loader when it is "en" or "ar" and differs; any other
// code is ignored.
void syncLocaleFromSettings(ProviderContainer& container);

// A language the user chose: set in the loader, then saved in the settings record when the record's
// differs. Codes other than "en" and "ar" do nothing. A failing save reaches the caller with the loader
// already switched.
QCoro::Task<void> applyAndPersistLocale(ProviderContainer& container, QString code);

}  // namespace orvo
