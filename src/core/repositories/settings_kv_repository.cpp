#include "core/repositories/settings_kv_repository.h"

#include <QLoggingCategory>

#include <SQLiteCpp/Statement.h>

#include <exception>

#include "core/database/pos_settings_database.h"
#include "core/repositories/stored_json_error.h"
#include "platform/json/json_text.h"
#include "platform/prefs/preference_store.h"
#include "platform/sqlite/sql_values.h"
#include "platform/sqlite/sqlite_database.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcSettingsKv, "orvo.settings")

QString keyText() { return QString::fromLatin1(SettingsKvRepository::kKey); }

}  // namespace

SettingsKvRepository::SettingsKvRepository(std::shared_ptr<PreferenceStore> preferences,
                                           std::shared_ptr<PosSettingsDatabase> database)
    : preferences_(std::move(preferences)), database_(std::move(database)) {}

QCoro::Task<std::optional<Json>> SettingsKvRepository::readRow() {
  std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  const std::optional<std::string> text =
      co_await db->run([](SQLite::Database& connection) -> std::optional<std::string> {
        SQLite::Statement query(connection, "SELECT value FROM settings_kv WHERE key = ? LIMIT 1");
        bindValues(query, {keyText()});
        if (!query.executeStep()) return std::nullopt;
        return query.getColumn(0).getString();
      });
  if (!text || text->empty()) co_return std::nullopt;
  Json document = orvo::readJson(*text);
  if (!document.is_object()) co_return std::nullopt;  // also text that is not JSON (discarded)
  co_return document;
}

QCoro::Task<std::optional<Json>> SettingsKvRepository::readJson() {
  // What follows a read goes through a copy: the repository this was called on may be released while the
  // read is out, and the copy holds the database and the preferences as well.
  SettingsKvRepository self = *this;
  if (!self.preferences_->getBool(QString::fromLatin1(kRowStaleKey)).value_or(false)) {
    try {
      std::optional<Json> row = co_await self.readRow();
      if (row) co_return row;
    } catch (const std::exception& e) {
      qCWarning(lcSettingsKv) << "settings row unreadable, using the preference:" << e.what();
    }
  }

  const std::optional<QString> text = self.preferences_->getString(keyText());
  if (!text || text->isEmpty()) co_return std::nullopt;
  Json document = orvo::readJson(text->toStdString());
  if (document.is_discarded()) throw StoredJsonError(keyText(), "not JSON, or nested too deep");
  if (!document.is_object()) co_return std::nullopt;
  co_await self.writeJson(document);
  co_return document;
}

QCoro::Task<bool> SettingsKvRepository::writeJson(Json document) {
  SettingsKvRepository self = *this;  // the row's state is recorded after the write, through the copy
  bool written = false;
  try {
    std::shared_ptr<SqliteDatabase> db = co_await self.database_->database();
    const QString text = QString::fromStdString(document.dump());
    // Named first: GCC 12 destroys a capturing lambda written inside a co_await expression twice.
    auto write = db->run([text](SQLite::Database& connection) {
      execute(connection, "INSERT OR REPLACE INTO settings_kv (key, value) VALUES (?, ?)", {keyText(), text});
    });
    co_await std::move(write);
    written = true;
  } catch (const std::exception& e) {
    qCWarning(lcSettingsKv) << "settings row not written:" << e.what();
  }
  self.markRowStale(!written);
  co_return written;
}

void SettingsKvRepository::markRowStale(bool stale) {
  const QString key = QString::fromLatin1(kRowStaleKey);
  const bool ok = stale ? preferences_->setBool(key, true)
                        : (!preferences_->contains(key) || preferences_->remove(key));
  if (!ok) qCWarning(lcSettingsKv) << "could not record the settings row's state";
}

}  // namespace orvo
