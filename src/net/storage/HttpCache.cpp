#include "net/storage/HttpCache.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "foundation/NeverDestroyed.h"

namespace Kiv {
namespace {

constexpr std::array kSchema = {
    "CREATE TABLE IF NOT EXISTS `http_cache_v9`(id INTEGER PRIMARY KEY, url VARCHAR(4096) UNIQUE NOT NULL, "
    "cache_time BIGINT NOT NULL, last_modified BIGINT,etag VARCHAR(256), kiv_path VARCHAR(512), file_size BIGINT, "
    "max_age BIGINT)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `http_cache_v9_url_index` ON `http_cache_v9`(url)",
    "CREATE TABLE IF NOT EXISTS meta ( meta_index INT UNIQUE NOT NULL, meta_data VARCHAR(256) )",
};
constexpr const char* kLookup =
    "SELECT url, kiv_path, file_size, cache_time, last_modified, etag, max_age FROM `http_cache_v9` WHERE url=?";
constexpr const char* kStore =
    "INSERT OR REPLACE INTO `http_cache_v9` (url, cache_time, last_modified, etag, max_age, kiv_path, file_size) "
    "VALUES(?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kReadMeta = "SELECT meta_data FROM meta WHERE meta_index=?";
constexpr const char* kWriteMeta = "INSERT OR REPLACE INTO meta (meta_index, meta_data) VALUES(?, ?)";

constexpr int32_t kFileIdMetaIndex = 1;
constexpr int64_t kFileIdBase = 100;

int64_t ReadLastFileId(Database& database) {
  Statement query = database.Query(kReadMeta, kFileIdMetaIndex);
  return query.Execute() ? std::strtoll(std::string(query.GetText(0)).c_str(), nullptr, 10) : kFileIdBase;
}

}  // namespace

HttpCache& HttpCache::Instance() {
  // Closing the database at exit could call into a host that is gone.
  static NeverDestroyed<HttpCache> instance;
  return *instance;
}

std::optional<HttpCacheEntry> HttpCache::Lookup(const std::string& url) {
  Database* const database = GetDatabase();
  if (!database) return std::nullopt;
  Statement query = database->Query(kLookup, url);
  if (!query.Execute()) return std::nullopt;

  HttpCacheEntry entry;
  entry.url = query.GetText(0);
  entry.kiv_path = query.GetText(1);
  entry.file_size = query.GetInt64(2);
  entry.cache_time = query.GetInt64(3);
  entry.last_modified = query.GetInt64(4);
  entry.etag = query.GetText(5);
  entry.max_age = query.GetInt64(6);
  if (entry.url.empty() || entry.kiv_path.empty() || entry.cache_time == 0) return std::nullopt;
  return entry;
}

bool HttpCache::Store(const HttpCacheEntry& entry) {
  Database* const database = GetDatabase();
  if (!database || entry.url.empty() || entry.kiv_path.empty() || entry.file_size == 0) return false;
  if (entry.last_modified == 0 && entry.etag.empty() && entry.max_age == 0) return false;
  return database->Run(kStore, entry.url, entry.cache_time, entry.last_modified, entry.etag, entry.max_age,
                       entry.kiv_path, entry.file_size);
}

std::optional<int64_t> HttpCache::NextFileId() {
  Database* const database = GetDatabase();
  if (!database) return std::nullopt;
  const int64_t last = ReadLastFileId(*database);
  if (last < kFileIdBase) return std::nullopt;
  // A number that was not recorded would be drawn again, and two downloads would share a file.
  const int64_t id = last + 1;
  if (!database->Run(kWriteMeta, kFileIdMetaIndex, std::to_string(static_cast<uint64_t>(id)))) return std::nullopt;
  return id;
}

std::string HttpCache::GetFilePath(const std::string& folder) const {
  return folder + (folder.empty() || folder.ends_with('/') ? "" : "/") + "http_cache.db";
}

bool HttpCache::Init(Database& database) {
  return std::ranges::all_of(kSchema, [&](const char* sql) { return database.Exec(sql); });
}

}  // namespace Kiv
