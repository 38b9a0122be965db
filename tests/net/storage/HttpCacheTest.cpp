#include "net/storage/HttpCache.h"

#include "net/storage/Databases.h"

namespace Kiv {
namespace {

class HttpCacheTest : public Testing::DatabaseTest {
 protected:
  HttpCache& cache_ = HttpCache::Instance();
  HttpCacheEntry entry_ = {"http://a/", "cache:hc_1", 1000, 5'000'000'000, 900, "tag", 60};
};

TEST_F(HttpCacheTest, ANewFileGetsTheSchema) {
  EXPECT_THAT(
      CacheFile().Run("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL"),
      ElementsAre("CREATE TABLE `http_cache_v9`(id INTEGER PRIMARY KEY, url VARCHAR(4096) UNIQUE NOT NULL, cache_time "
                  "BIGINT NOT NULL, last_modified BIGINT,etag VARCHAR(256), kiv_path VARCHAR(512), file_size BIGINT, "
                  "max_age BIGINT)",
                  "CREATE UNIQUE INDEX `http_cache_v9_url_index` ON `http_cache_v9`(url)",
                  "CREATE TABLE meta ( meta_index INT UNIQUE NOT NULL, meta_data VARCHAR(256) )"));
}

TEST_F(HttpCacheTest, AUrlHasOneRowWithTheLatestValues) {
  EXPECT_TRUE(cache_.Store({.url = entry_.url, .kiv_path = "cache:old", .cache_time = 1, .file_size = 1, .etag = "e"}));
  EXPECT_TRUE(cache_.Store(entry_));
  EXPECT_THAT(CacheFile().Run("SELECT url, kiv_path, cache_time, file_size, last_modified, etag, max_age "
                              "FROM http_cache_v9"),
              ElementsAre("http://a/|cache:hc_1|1000|5000000000|900|tag|60"));
  EXPECT_THAT(cache_.Lookup("http://a/"),
              testing::Optional(testing::FieldsAre("http://a/", "cache:hc_1", 1000, 5'000'000'000, 900, "tag", 60)));
  EXPECT_FALSE(cache_.Lookup("http://A/"));
}

TEST_F(HttpCacheTest, UselessEntriesAreNeitherStoredNorFound) {
  EXPECT_FALSE(cache_.Store({.url = "u", .kiv_path = "cache:p", .cache_time = 1, .file_size = 1}));
  EXPECT_FALSE(cache_.Store({.url = "u", .kiv_path = "cache:p", .cache_time = 1, .max_age = 1}));
  EXPECT_THAT(CacheFile().Run("SELECT * FROM http_cache_v9"), IsEmpty());

  for (const std::string damage : {"cache_time = 0", "cache_time = 'soon'", "kiv_path = NULL"}) {
    ASSERT_TRUE(cache_.Store(entry_));
    CacheFile().Run("UPDATE http_cache_v9 SET " + damage);
    EXPECT_FALSE(cache_.Lookup(entry_.url)) << damage;
  }
}

TEST_F(HttpCacheTest, FileIdsCountOnFrom101) {
  EXPECT_EQ(cache_.NextFileId(), 101);
  EXPECT_THAT(CacheFile().Run("SELECT meta_index, typeof(meta_data), meta_data FROM meta"), ElementsAre("1|text|101"));
  DetachDBStub();
  AttachDBStub(nullptr);
  EXPECT_EQ(cache_.NextFileId(), 102);

  CacheFile().Run("UPDATE meta SET meta_data = '99'");
  EXPECT_FALSE(cache_.NextFileId());
  EXPECT_THAT(CacheFile().Run("SELECT meta_data FROM meta"), ElementsAre("99"));
}

TEST_F(HttpCacheTest, AnIdThatCannotBeRecordedIsNotHandedOut) {
  Testing::DirectDatabase other = CacheFile();
  other.Run("BEGIN IMMEDIATE");
  EXPECT_FALSE(cache_.NextFileId());
}

TEST_F(HttpCacheTest, DoesNothingWhenDetachedOrCorrupt) {
  const auto works = [&] { return cache_.Lookup(entry_.url) || cache_.Store(entry_) || cache_.NextFileId(); };
  ASSERT_TRUE(works());
  DetachDBStub();
  EXPECT_FALSE(works());

  cache_dir_.Write("http_cache.db", std::string(4096, 'x'));
  AttachDBStub(nullptr);
  EXPECT_FALSE(works());
}

}  // namespace
}  // namespace Kiv
