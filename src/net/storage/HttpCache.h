#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "net/storage/DBStubWrapper.h"

namespace Kiv {

/// What a cached response is good for when a request for its URL arrives.
enum class HttpCacheUse : uint8_t {
  kNone,        ///< Nothing: the request goes out as if there were no entry.
  kRevalidate,  ///< The server is asked whether the body file is still current.
  kServe,       ///< The body file answers the request, and the server is not asked.
};

/// What is known about one cached response. Times are seconds since 1970, and 0 stands for a header that was absent.
struct HttpCacheEntry {
  std::string url;
  std::string kiv_path;  ///< The "cache:" path of the file that holds the body.
  int64_t cache_time = 0;
  int64_t file_size = 0;
  int64_t last_modified = 0;
  std::string etag;
  int64_t max_age = 0;  ///< One below 0 counts as 0.

  /// Whether the response's max-age has not run out at `now`. An entry that was stored later than `now` is of an
  /// unknown age, and is not fresh.
  bool IsFresh(int64_t now) const { return max_age > 0 && cache_time <= now && now - cache_time < max_age; }

  /// Whether the server can tell if the body is still current.
  bool CanRevalidate() const { return last_modified != 0 || !etag.empty(); }
};

/// The index of cached responses in "http_cache.db", one row for each URL. While the database is closed or unusable
/// nothing is found and nothing is stored, and requests go to the network. The body files are never deleted here.
///
/// UI thread only. NextFileId also holds a lock, so that no two callers can ever draw the same number.
class HttpCache final : public DBStubWrapper {
 public:
  static HttpCache& Instance();

  /// The time that Store records, in seconds since 1970.
  static int64_t Now();

  /// The row of `url`, provided that it names a body file and when that was stored.
  std::optional<HttpCacheEntry> Lookup(const std::string& url);

  /// Looks `url` up and says what its entry can do for a request at `now`. Only an entry whose body file is still
  /// there with the stored size counts; `resolve` gives the local path of the entry's "cache:" path, or nothing. A
  /// fresh entry serves, a stale one is revalidated if it can be, and `entry` is cleared for kNone.
  HttpCacheUse IsUsable(const std::string& url, const std::function<std::string(const std::string&)>& resolve,
                        HttpCacheEntry& entry, int64_t now = Now());

  /// Replaces the row of the entry's URL, recording the current time as its cache time. An entry without a body is
  /// refused, and so is one that could neither be fresh nor be revalidated.
  bool Store(const HttpCacheEntry& entry);

  /// Deletes the row of `url`; true when the statement ran, also if there was no such row.
  bool Remove(const std::string& url);

  /// The text of a row of the table "meta". True when the row is there; its value reads as empty unless it is text.
  bool GetMeta(int32_t index, std::string& text);
  bool SetMeta(int32_t index, const std::string& text);

  /// A number for a new body file, from a counter that is kept in the database. The first is 101. Nothing when the
  /// counter is unusable or the number could not be recorded, for then it might be handed out again.
  std::optional<uint64_t> NextFileId();

 private:
  std::string GetFilePath(const std::string& folder) const override;
  bool Init(Database& database) override;

  std::mutex file_id_lock_;
};

}  // namespace Kiv
