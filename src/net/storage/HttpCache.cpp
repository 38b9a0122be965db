/*
 * Keeps an index from URLs to stored response bodies and decides whether a body can answer a
 * request, has to be checked with the server, or is of no use. IsUsable builds on Lookup and
 * compares the row with the file on disk, while Store and Remove change the rows. NextFileId keeps
 * its counter in the meta table through GetMeta and SetMeta. Values reach the SQL as bound
 * parameters, so their order has to match the placeholders.
 */
#include "net/storage/HttpCache.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <limits>

#include "foundation/NeverDestroyed.h"
#include "net/storage/DefaultDBStub.h"
#include "platform/File.h"

namespace Kiv {
namespace {

// Run in this order each time the database is opened, so the table exists before its index.
// Because url is unique, OR REPLACE in kStore swaps the old row for the new one instead of adding
// a second.
constexpr std::array kSchema = {
    "CREATE TABLE IF NOT EXISTS `http_cache_v9`(id INTEGER PRIMARY KEY, url VARCHAR(4096) UNIQUE NOT NULL, "
    "cache_time BIGINT NOT NULL, last_modified BIGINT,etag VARCHAR(256), kiv_path VARCHAR(512), file_size BIGINT, "
    "max_age BIGINT)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `http_cache_v9_url_index` ON `http_cache_v9`(url)",
    "CREATE TABLE IF NOT EXISTS meta ( meta_index INT UNIQUE NOT NULL, meta_data VARCHAR(256) )",
};
// Lookup reads these columns by position, 0 to 6, so a change of order has to be made in both
// places.
constexpr const char* kLookup =
    "SELECT url, kiv_path, file_size, cache_time, last_modified, etag, max_age FROM `http_cache_v9` WHERE url=?";
constexpr const char* kStore =
    "INSERT OR REPLACE INTO `http_cache_v9` (url, cache_time, last_modified, etag, max_age, kiv_path, file_size) "
    "VALUES(?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kRemove = "DELETE FROM `http_cache_v9` WHERE url=?";
constexpr const char* kReadMeta = "SELECT meta_data FROM meta WHERE meta_index=?";
constexpr const char* kWriteMeta = "INSERT OR REPLACE INTO meta (meta_index, meta_data) VALUES(?, ?)";

constexpr int32_t kFileIdMetaIndex = 1;
constexpr int64_t kFileIdBase = 100;

}  // namespace

HttpCache& HttpCache::Instance() {
  // Closing the database at exit could call into a host that is gone.
  static NeverDestroyed<HttpCache> instance;
  return *instance;
}

int64_t HttpCache::Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<HttpCacheEntry> HttpCache::Lookup(const std::string& url) {
  Database* const database = GetDatabase();
  if (!database || url.empty()) return std::nullopt;
  Statement query = database->Query(kLookup, url);
  if (!query.Execute()) return std::nullopt;

  HttpCacheEntry entry;
  // The views end with the query, so the text is copied into the entry's strings.
  entry.url = query.GetText(0);
  entry.kiv_path = query.GetText(1);
  entry.file_size = query.GetInt64(2);
  entry.cache_time = query.GetInt64(3);
  entry.last_modified = query.GetInt64(4);
  entry.etag = query.GetText(5);
  entry.max_age = query.GetInt64(6);
  // NULL columns read as 0 or empty. Only these three are required; a row without etag,
  // last_modified or max_age still counts as found.
  if (entry.url.empty() || entry.kiv_path.empty() || entry.cache_time == 0) return std::nullopt;
  return entry;
}

HttpCacheUse HttpCache::IsUsable(const std::string& url, const std::function<std::string(const std::string&)>& resolve,
                                 HttpCacheEntry& entry, int64_t now) {
  std::optional<HttpCacheEntry> found = Lookup(url);
  HttpCacheUse use = HttpCacheUse::kNone;
  if (found) {
    // A body that was replaced or cut short would be served as if it were the response.
    const std::string local_path = resolve(found->kiv_path);
    if (!local_path.empty() && Platform::GetFileSize(local_path) == found->file_size) {
      // With cache_time 1000 and max_age 60, the entry serves at 1059. At 1060 it is revalidated
      // if it has an etag or last_modified, and is of no use otherwise.
      use = found->IsFresh(now)      ? HttpCacheUse::kServe
            : found->CanRevalidate() ? HttpCacheUse::kRevalidate
                                     : HttpCacheUse::kNone;
    }
  }
  // The use differs from kNone only if a row was found, so the dereference is valid.
  entry = use == HttpCacheUse::kNone ? HttpCacheEntry() : *std::move(found);
  return use;
}

bool HttpCache::Store(const HttpCacheEntry& entry) {
  Database* const database = GetDatabase();
  const int64_t max_age = std::max<int64_t>(entry.max_age, 0);
  if (!database || entry.url.empty() || entry.kiv_path.empty() || entry.file_size == 0) return false;
  // Without a max-age the entry is never fresh, so only a validator gives it a use.
  if (max_age == 0 && !entry.CanRevalidate()) return false;
  // The current time is written instead of the entry's own cache_time, so storing an entry again
  // restarts its max-age.
  return database->Run(kStore, entry.url, Now(), entry.last_modified, entry.etag, max_age, entry.kiv_path,
                       entry.file_size);
}

bool HttpCache::Remove(const std::string& url) {
  Database* const database = GetDatabase();
  return database && database->Run(kRemove, url);
}

bool HttpCache::GetMeta(int32_t index, std::string& text) {
  // Cleared first, so that a failed read does not leave the caller's old text behind.
  text.clear();
  Database* const database = GetDatabase();
  if (!database) return false;
  Statement query = database->Query(kReadMeta, index);
  if (!query.Execute()) return false;
  text = query.GetText(0);
  return true;
}

bool HttpCache::SetMeta(int32_t index, const std::string& text) {
  Database* const database = GetDatabase();
  return database && database->Run(kWriteMeta, index, text);
}

std::optional<uint64_t> HttpCache::NextFileId() {
  if (!GetDatabase()) return std::nullopt;
  const std::lock_guard lock(file_id_lock_);
  const DefaultDBStub::LockWait lock_wait;
  std::string text;
  // The text "250" leads to 251, and an absent row counts as 100 and leads to 101. Text that is
  // not a number reads as 0, which is below the base, so the draw is refused instead of starting
  // over.
  const int64_t last = GetMeta(kFileIdMetaIndex, text) ? std::strtoll(text.c_str(), nullptr, 10) : kFileIdBase;
  // The largest number also stands for every one beyond it, so it cannot be followed.
  if (last < kFileIdBase || last == std::numeric_limits<int64_t>::max()) return std::nullopt;
  // A number that was not recorded would be drawn again, and two downloads would share a file.
  const uint64_t id = static_cast<uint64_t>(last) + 1;
  if (!SetMeta(kFileIdMetaIndex, std::to_string(id))) return std::nullopt;
  return id;
}

std::string HttpCache::GetFilePath(const std::string& folder) const {
  // Both "cache" and "cache/" give "cache/http_cache.db"; an empty folder gives the bare name,
  // relative to the working directory.
  return folder + (folder.empty() || folder.ends_with('/') ? "" : "/") + "http_cache.db";
}

bool HttpCache::Init(Database& database) {
  // Stops at the first statement that fails; DBStubWrapper::Open then closes the database, and the
  // other methods find none.
  return std::ranges::all_of(kSchema, [&](const char* sql) { return database.Exec(sql); });
}

}  // namespace Kiv
