#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/utils/json.h"

namespace orvo {

class PosSettingsDatabase;
class PreferenceStore;

// The settings record's copy in the settings database: the settings_kv row "app_settings_v1", whose
// value is the record's JSON text. The preference of the same name is the primary copy; this row is a
// second copy that outlives a lost preference file.
//
// A row write that fails leaves the row older than the preference. That is remembered in the
// preference "app_settings_row_stale_v1" until the row is written again, and a stale row is never read:
// readJson then answers from the preference and rewrites the row.
class SettingsKvRepository {
public:
  static constexpr auto kKey = "app_settings_v1";
  static constexpr auto kRowStaleKey = "app_settings_row_stale_v1";

  SettingsKvRepository(std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<PosSettingsDatabase> database);

  // The row's document when the row holds the text of a JSON object (and is not stale). Otherwise the
  // preference's document: nothing when the preference is absent, empty or not an object; an object
  // is first written into the row. Database failures are never thrown; throws StoredJsonError only when
  // it falls back to a preference text that is not valid JSON.
  QCoro::Task<std::optional<Json>> readJson();

  // Inserts or replaces the row. Answers whether the row was written; never throws.
  QCoro::Task<bool> writeJson(Json document);

private:
  QCoro::Task<std::optional<Json>> readRow();
  void markRowStale(bool stale);

  std::shared_ptr<PreferenceStore> preferences_;
  std::shared_ptr<PosSettingsDatabase> database_;
};

}  // namespace orvo
