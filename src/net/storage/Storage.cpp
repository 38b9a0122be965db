#include "net/storage/Storage.h"

#include "foundation/HostCallbackSlot.h"
#include "foundation/NeverDestroyed.h"
#include "foundation/Strings.h"
#include "net/storage/DefaultDBStub.h"

namespace Kiv {
namespace {

// SQLite keeps the names that begin with "sqlite_", in any case, for itself. An ID that begins so names a table with a
// control character before it, which no ID from a description can hold; so does one that begins with that character,
// so that no two IDs share a table that way. Every other ID names the table that it always has.
constexpr char kReservedMark = '\x1f';

std::string TableName(std::string_view application_id) {
  if (application_id.empty()) return "global";
  const bool reserved = StartsWithIgnoringCase(application_id, "sqlite_") || application_id.starts_with(kReservedMark);
  return reserved ? kReservedMark + std::string(application_id) : std::string(application_id);
}

// A table's name cannot be bound as a parameter, so it is quoted such that no ID can end it.
std::string Quoted(std::string_view table) {
  std::string name = "'";
  for (const char c : table) name.append(c == '\'' ? 2 : 1, c);
  return name + '\'';
}

std::string QuotedTableName(std::string_view application_id) { return Quoted(TableName(application_id)); }

// A key is bound as text, which ends at a NUL: the rest of such a key would be lost.
bool IsKey(const std::string& key) { return !key.empty() && key.find('\0') == std::string::npos; }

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

// Whether a read that found no value found none because none was saved: asked with a query that has a row whenever
// the database answers, so that a lock or a broken file does not pass for that.
bool IsUnsaved(Database& database, const std::string& table, const std::string& key, bool table_is_there) {
  Statement count =
      table_is_there
          ? database.Query("SELECT count(*) FROM " + Quoted(table) + " WHERE key=?", key)
          : database.Query("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", table);
  return count.Execute() && count.GetInt64(0) == 0;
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
  const DefaultDBStub::LockWait lock_wait;
  Open();
  Database* const database = GetDatabase();
  if (!database || !IsKey(key)) return {};
  const std::string table = TableName(application_id);
  Statement query = QueryValue(*database, Quoted(table), key);
  if (query.Execute()) return KivData::FromText(query.GetBlob(0), KivDataFormat::kJson);
  // A script sees null either way, and then often saves its defaults; the log tells that apart.
  if (!IsUnsaved(*database, table, key, query.IsReady())) {
    // The key is the script's, and the line has to stay one line, short enough to read.
    constexpr size_t kLoggedBytes = 256;
    const std::string_view id = application_id.empty() ? "global" : application_id;
    InvokeHostCallback("Storage.Load:failed:" + ForLogLine(id, kLoggedBytes) + ':' + ForLogLine(key, kLoggedBytes));
  }
  return {};
}

bool Storage::Set(std::string_view application_id, const std::string& key, const KivData& value) {
  const DefaultDBStub::LockWait lock_wait;
  Open();
  Database* const database = GetDatabase();
  if (!database) return false;
  const std::string table = QuotedTableName(application_id);
  EnsureTableNamed(*database, table);
  if (!IsKey(key)) return false;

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
