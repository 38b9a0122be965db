#include "net/storage/Storage.h"

#include "foundation/NeverDestroyed.h"

namespace Kiv {
namespace {

// A table's name cannot be bound as a parameter, so it is quoted such that no ID can end it.
std::string QuotedTableName(std::string_view application_id) {
  std::string name = "'";
  for (const char c : application_id.empty() ? "global" : application_id) name.append(c == '\'' ? 2 : 1, c);
  return name + '\'';
}

bool EnsureTableNamed(Database& database, const std::string& table) {
  return database.Exec("CREATE TABLE IF NOT EXISTS " + table + " (key VARCHAR(256) UNIQUE, value BLOB)");
}

Statement QueryValue(Database& database, const std::string& table, const std::string& key) {
  return database.Query("SELECT value FROM " + table + " WHERE key=?", key);
}

bool WriteValue(Database& database, const std::string& table, const std::string& key, Statement::Blob value) {
  if (database.Run("INSERT INTO " + table + " VALUES(?, ?)", key, value)) return true;
  // The insert usually fails because the key exists. If it had another reason, such as a full disk, the update
  // succeeds without touching a row, so the row has to be looked for.
  return database.Run("UPDATE " + table + " SET value = ? WHERE key = ?", value, key) &&
         QueryValue(database, table, key).Execute();
}

}  // namespace

Storage& Storage::Instance() {
  // Closing the database at exit could call into a host that is gone.
  static NeverDestroyed<Storage> instance;
  return *instance;
}

bool Storage::EnsureTable(std::string_view application_id) {
  Database* const database = GetDatabase();
  return database && EnsureTableNamed(*database, QuotedTableName(application_id));
}

KivData Storage::Get(std::string_view application_id, const std::string& key) {
  Open();
  Database* const database = GetDatabase();
  if (!database || key.empty()) return {};
  Statement query = QueryValue(*database, QuotedTableName(application_id), key);
  return query.Execute() ? KivData::FromText(query.GetBlob(0), KivDataFormat::kJson) : KivData();
}

bool Storage::Set(std::string_view application_id, const std::string& key, const KivData& value) {
  Open();
  Database* const database = GetDatabase();
  if (!database) return false;
  const std::string table = QuotedTableName(application_id);
  EnsureTableNamed(*database, table);
  if (key.empty()) return false;

  const std::string json = value.ToText(KivDataFormat::kJson);
  if (json.empty()) return database->Run("DELETE FROM " + table + " WHERE key=?", key);
  return WriteValue(*database, table, key, {json});
}

std::string Storage::GetFilePath(const std::string& folder) const { return folder + "/storage.db"; }

bool Storage::Init(Database& database) {
  database.Exec("PRAGMA synchronous=NONE");
  return true;
}

}  // namespace Kiv
