#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/storage/DBStubWrapper.h"

namespace Kiv {

/// What is known about one cached response. Times are seconds since 1970, and 0 stands for a header that was absent.
struct HttpCacheEntry {
  std::string url;
  std::string kiv_path;  ///< The "cache:" path of the file that holds the body.
  int64_t cache_time = 0;
  int64_t file_size = 0;
  int64_t last_modified = 0;
  std::string etag;
  int64_t max_age = 0;
};

/// The index of cached responses in "http_cache.db", one row for each URL. While the database is closed or unusable
/// nothing is found and nothing is stored.
class HttpCache final : public DBStubWrapper {
 public:
  static HttpCache& Instance();

  std::optional<HttpCacheEntry> Lookup(const std::string& url);

  /// Replaces the row of the entry's URL. An entry without a body is refused, and so is one that could neither be fresh
  /// nor be revalidated.
  bool Store(const HttpCacheEntry& entry);

  /// A number for a new body file, from a counter that is kept in the database.
  std::optional<int64_t> NextFileId();

 private:
  std::string GetFilePath(const std::string& folder) const override;
  bool Init(Database& database) override;
};

}  // namespace Kiv
