#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "core/utils/json.h"

namespace orvo {

class PreferenceStore;

// The device stores' tolerant access to one JSON object kept as text under a preference key.

// The decoded object under `key`; nothing when the key is absent or empty, the text is not JSON, or it
// holds another JSON value than an object. Never throws.
std::optional<Json> readStoredObject(const PreferenceStore& preferences, const QString& key);
// Stores `value` as compact JSON text. Throws PreferenceWriteError when the store refuses.
void writeStoredJson(PreferenceStore& preferences, const QString& key, const Json& value);

}  // namespace orvo
