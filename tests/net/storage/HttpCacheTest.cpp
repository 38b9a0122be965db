/*
 * Checks the HTTP cache's index by driving `HttpCache` on one side and a separate SQLite
 * connection on the other. Rows go in through `Store`, are often altered by direct SQL to reach
 * states that `Store` refuses, and come back through `Lookup` or `IsUsable`. `HttpCache` is a
 * single instance, so tests are kept apart by the cache folder that the fixture makes for each of
 * them. Tests that change the file's bytes detach first and attach again afterwards.
 */
#include "net/storage/HttpCache.h"

#include <functional>
#include <limits>

#include "net/storage/Databases.h"

namespace Kiv {
namespace {

class HttpCacheTest : public Testing::DatabaseTest {
 protected:
  // Body files lie in the cache folder, as they do when that is the download folder.
  std::string Resolve(const std::string& path) const {
    // The six characters of "cache:" are cut off, so "cache:hc_1" becomes hc_1 in the cache
    // folder. Other paths resolve to an empty string, which stands for no file.
    return path.starts_with("cache:") ? cache_dir_.Path(path.substr(6)) : "";
  }
  // Taking `now` as an argument lets a test pick an entry's age without sleeping.
  HttpCacheUse UseAt(int64_t now, HttpCacheEntry& found) {
    return cache_.IsUsable(
        entry_.url, [&](const std::string& path) { return Resolve(path); }, found, now);
  }

  HttpCache& cache_ = HttpCache::Instance();
  // The size is above 32 bits, so a narrowing anywhere on the way to the file and back would show.
  // The `cache_time` of 1000 is not what gets stored: `Store` puts its own time there.
  HttpCacheEntry entry_ = {"http://a/", "cache:hc_1", 1000, 5'000'000'000, 900, "tag", 60};
};

TEST_F(HttpCacheTest, ANewFileGetsTheSchema) {
  // SQLite keeps the text of each CREATE statement, so this compares the schema to the letter. The
  // indexes that it makes by itself for UNIQUE columns have NULL there and are filtered out.
  EXPECT_THAT(
      CacheFile().Run("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL"),
      ElementsAre("CREATE TABLE `http_cache_v9`(id INTEGER PRIMARY KEY, url VARCHAR(4096) UNIQUE NOT NULL, cache_time "
                  "BIGINT NOT NULL, last_modified BIGINT,etag VARCHAR(256), kiv_path VARCHAR(512), file_size BIGINT, "
                  "max_age BIGINT)",
                  "CREATE UNIQUE INDEX `http_cache_v9_url_index` ON `http_cache_v9`(url)",
                  "CREATE TABLE meta ( meta_index INT UNIQUE NOT NULL, meta_data VARCHAR(256) )"));
}

TEST_F(HttpCacheTest, AUrlHasOneRowWithTheLatestValuesAndTheTimeOfStoring) {
  EXPECT_TRUE(cache_.Store({.url = entry_.url, .kiv_path = "cache:old", .cache_time = 1, .file_size = 1, .etag = "e"}));
  const int64_t before = HttpCache::Now();
  EXPECT_TRUE(cache_.Store(entry_));
  const int64_t after = HttpCache::Now();

  // `cache_time` is left out here since it depends on the clock. The lookup below bounds it by the
  // times taken around the second `Store`.
  EXPECT_THAT(CacheFile().Run("SELECT url, kiv_path, file_size, last_modified, etag, max_age FROM http_cache_v9"),
              ElementsAre("http://a/|cache:hc_1|5000000000|900|tag|60"));
  const std::optional<HttpCacheEntry> found = cache_.Lookup("http://a/");
  ASSERT_TRUE(found);
  EXPECT_THAT(*found,
              testing::FieldsAre("http://a/", "cache:hc_1", testing::AllOf(testing::Ge(before), testing::Le(after)),
                                 5'000'000'000, 900, "tag", 60));
  // URLs are compared with regard to case, and an empty one finds nothing.
  EXPECT_FALSE(cache_.Lookup("http://A/"));
  EXPECT_FALSE(cache_.Lookup(""));

  EXPECT_TRUE(cache_.Remove("http://a/"));
  // Removing a URL that has no row counts as success.
  EXPECT_TRUE(cache_.Remove("http://a/"));
  EXPECT_THAT(CacheFile().Run("SELECT * FROM http_cache_v9"), IsEmpty());
}

TEST_F(HttpCacheTest, UselessEntriesAreNeitherStoredNorFound) {
  // Each entry lacks one thing: the first two have no positive max-age and no etag or modification
  // time to revalidate with, and the others leave out the file size, the path and the URL in turn.
  for (const HttpCacheEntry& useless : {
           HttpCacheEntry{.url = "u", .kiv_path = "cache:p", .cache_time = 1, .file_size = 1},
           HttpCacheEntry{.url = "u", .kiv_path = "cache:p", .cache_time = 1, .file_size = 1, .max_age = -5},
           HttpCacheEntry{.url = "u", .kiv_path = "cache:p", .cache_time = 1, .max_age = 1},
           HttpCacheEntry{.url = "u", .cache_time = 1, .file_size = 1, .max_age = 1},
           HttpCacheEntry{.kiv_path = "cache:p", .cache_time = 1, .file_size = 1, .max_age = 1},
       }) {
    EXPECT_FALSE(cache_.Store(useless));
  }
  EXPECT_THAT(CacheFile().Run("SELECT * FROM http_cache_v9"), IsEmpty());

  // `Store` would not write such rows, so they are made by direct SQL. The column cannot convert
  // 'soon' to a number and keeps it as text.
  for (const std::string damage : {"cache_time = 0", "cache_time = 'soon'", "kiv_path = NULL", "url = ''"}) {
    ASSERT_TRUE(cache_.Store(entry_));
    CacheFile().Run("UPDATE http_cache_v9 SET " + damage);
    EXPECT_FALSE(cache_.Lookup(entry_.url)) << damage;
  }
}

TEST_F(HttpCacheTest, AnEntryServesUntilItsMaxAgeRunsOutAndIsThenRevalidatedIfItCanBe) {
  struct Case {
    int64_t max_age;
    int64_t last_modified;
    const char* etag;
    int64_t age;
    HttpCacheUse use;
  };
  constexpr int64_t kForever = std::numeric_limits<int64_t>::max();
  // An entry serves while 0 <= age < max-age: with 60, an age of 59 serves and 60 does not. Past
  // that, an etag or a modification time is enough for revalidation, and without either there is
  // no use. The row with `kForever` catches a sum of `cache_time` and max-age, which would
  // overflow.
  for (const Case& c : std::initializer_list<Case>{
           {60, 0, "", 30, HttpCacheUse::kServe},
           {60, 900, "tag", 59, HttpCacheUse::kServe},
           {kForever, 0, "", 1'000'000'000, HttpCacheUse::kServe},
           {60, 0, "", 60, HttpCacheUse::kNone},
           {60, 900, "", 60, HttpCacheUse::kRevalidate},
           {60, 0, "tag", 3600, HttpCacheUse::kRevalidate},
           {0, 900, "", 0, HttpCacheUse::kRevalidate},
           {-60, 0, "tag", 0, HttpCacheUse::kRevalidate},
           {-60, 0, "", 0, HttpCacheUse::kNone},
           // Stored in what is now the future: its age is not known.
           {60, 900, "", -10, HttpCacheUse::kRevalidate},
           {60, 0, "", -10, HttpCacheUse::kNone},
       }) {
    SCOPED_TRACE(testing::Message() << "max-age " << c.max_age << ", age " << c.age);
    cache_dir_.Write("hc_1", "body");
    // A valid row goes in first because `Store` refuses some of the cases. The UPDATE then sets
    // the case's values and leaves the `cache_time` that `Store` chose.
    ASSERT_TRUE(cache_.Store({.url = entry_.url, .kiv_path = "cache:hc_1", .file_size = 4, .etag = "x", .max_age = 1}));
    CacheFile().Run("UPDATE http_cache_v9 SET max_age = " + std::to_string(c.max_age) +
                    ", last_modified = " + std::to_string(c.last_modified) + ", etag = '" + c.etag + "'");
    const std::optional<HttpCacheEntry> stored = cache_.Lookup(entry_.url);
    ASSERT_TRUE(stored);

    // `found` starts out filled, so the empty fields expected after `kNone` show that `IsUsable`
    // cleared it.
    HttpCacheEntry found = entry_;
    // `now` is counted from the stored time, so an age of -10 asks ten seconds before the entry
    // was stored.
    EXPECT_EQ(UseAt(stored->cache_time + c.age, found), c.use);
    EXPECT_EQ(found.url, c.use == HttpCacheUse::kNone ? "" : entry_.url);
    EXPECT_EQ(found.kiv_path, c.use == HttpCacheUse::kNone ? "" : "cache:hc_1");
  }
}

TEST_F(HttpCacheTest, AnEntryWhoseBodyFileChangedIsOfNoUse) {
  ASSERT_TRUE(cache_.Store({.url = entry_.url, .kiv_path = "cache:hc_1", .file_size = 4, .max_age = 60}));
  const int64_t now = HttpCache::Now();
  HttpCacheEntry found;
  EXPECT_EQ(UseAt(now, found), HttpCacheUse::kNone) << "missing";
  // Three bytes against a recorded size of four. The row has to survive these refusals, since the
  // full body serves below without another `Store`.
  cache_dir_.Write("hc_1", "bod");
  EXPECT_EQ(UseAt(now, found), HttpCacheUse::kNone) << "truncated";
  cache_dir_.Write("hc_1", "body");
  EXPECT_EQ(UseAt(now, found), HttpCacheUse::kServe);
  EXPECT_EQ(cache_.IsUsable(
                entry_.url, [](const std::string&) { return std::string(); }, found, now),
            HttpCacheUse::kNone)
      << "unresolved";
}

TEST_F(HttpCacheTest, MetaRowsHoldText) {
  std::string text = "stale";
  // A missing row also empties the text that the caller passed in.
  EXPECT_FALSE(cache_.GetMeta(7, text));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(cache_.SetMeta(7, "seven"));
  EXPECT_TRUE(cache_.SetMeta(7, "7"));
  EXPECT_TRUE(cache_.GetMeta(7, text));
  EXPECT_EQ(text, "7");
  CacheFile().Run("UPDATE meta SET meta_data = x'37'");  // The column would turn a number into text.
  // The row exists, so the call succeeds, but a blob is not text and reads as empty.
  EXPECT_TRUE(cache_.GetMeta(7, text));
  EXPECT_EQ(text, "");
  EXPECT_THAT(CacheFile().Run("SELECT meta_index, meta_data FROM meta"), ElementsAre("7|7"));
}

TEST_F(HttpCacheTest, FileIdsCountOnFrom101) {
  EXPECT_EQ(cache_.NextFileId(), 101u);
  EXPECT_THAT(CacheFile().Run("SELECT meta_index, typeof(meta_data), meta_data FROM meta"), ElementsAre("1|text|101"));
  // After a new attach the count has to come from the file: 102 follows 101.
  DetachDBStub();
  AttachDBStub(nullptr);
  EXPECT_EQ(cache_.NextFileId(), 102u);

  // The largest signed 64-bit number is still handed out, as the successor of this one.
  CacheFile().Run("UPDATE meta SET meta_data = '9223372036854775806'");
  EXPECT_EQ(cache_.NextFileId(), 9223372036854775807u);
  // 99 and -1 lie below where the ids start, "none" is no number, the next has no successor in 64
  // signed bits and the last does not fit at all. The stored text stays as it was in each case.
  for (const char* unusable : {"99", "-1", "none", "9223372036854775807", "99999999999999999999"}) {
    CacheFile().Run(std::string("UPDATE meta SET meta_data = '") + unusable + "'");
    EXPECT_FALSE(cache_.NextFileId()) << unusable;
    EXPECT_THAT(CacheFile().Run("SELECT meta_data FROM meta"), ElementsAre(unusable));
  }
}

TEST_F(HttpCacheTest, AnIdThatCannotBeRecordedIsNotHandedOut) {
  Testing::DirectDatabase other = CacheFile();
  // This lock still lets others read, so the last id can be seen but not advanced. Handing out its
  // successor anyway would give the same id twice.
  other.Run("BEGIN IMMEDIATE");
  EXPECT_FALSE(cache_.NextFileId());
}

// Each of these leaves the cache without a usable database, so that requests go to the network.
TEST_F(HttpCacheTest, FailsCleanlyWithoutAUsableDatabase) {
  cache_dir_.Write("hc_1", "body");
  const HttpCacheEntry fresh = {.url = entry_.url, .kiv_path = "cache:hc_1", .file_size = 4, .max_age = 60};
  const auto write_version = [&](char version) {
    std::string file = *cache_dir_.Read("http_cache.db");
    // Byte 18 of an SQLite file holds its write version. The repair puts back 1, the one for a
    // rollback journal.
    file[18] = version;
    cache_dir_.Write("http_cache.db", file);
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::function<void()> repair;
    bool attach;
    bool finds;  // What was stored before can still be read.
  };
  for (const Case& c : std::initializer_list<Case>{
           {"detached", [] {}, [] {}, false, false},
           {"missing folder", [&] { SetStoragePath(nullptr, cache_dir_.Path("missing").c_str()); },
            [&] { SetStoragePath(nullptr, cache_dir_.Path().c_str()); }, true, false},
           {"corrupt", [&] { cache_dir_.Write("http_cache.db", std::string(4096, 'x')); },
            [&] { cache_dir_.Write("http_cache.db", ""); }, true, false},
           // File permissions do not bind every user, but a write version from the future makes SQLite only read.
           {"read-only", [&] { write_version(3); }, [&] { write_version(1); }, true, true},
       }) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(cache_.Store(fresh));
    // The file may only be rewritten while no connection has it open.
    DetachDBStub();
    c.damage();
    if (c.attach) AttachDBStub(nullptr);

    HttpCacheEntry found;
    EXPECT_EQ(UseAt(HttpCache::Now(), found), c.finds ? HttpCacheUse::kServe : HttpCacheUse::kNone);
    EXPECT_FALSE(cache_.Store(fresh));
    EXPECT_FALSE(cache_.NextFileId());
    std::string text;
    // No row 1 exists even where the file can be read, because `NextFileId` has not succeeded in
    // this test.
    EXPECT_FALSE(cache_.SetMeta(1, "1") || cache_.GetMeta(1, text));

    DetachDBStub();
    c.repair();
    AttachDBStub(nullptr);
  }
}

TEST_F(HttpCacheTest, ALockedDatabaseFindsNothingAndStoresNothing) {
  cache_dir_.Write("hc_1", "body");
  const HttpCacheEntry fresh = {.url = entry_.url, .kiv_path = "cache:hc_1", .file_size = 4, .max_age = 60};
  ASSERT_TRUE(cache_.Store(fresh));
  Testing::DirectDatabase other = CacheFile();
  // Unlike BEGIN IMMEDIATE, this shuts out readers too, so a fresh entry with its body in place is
  // still not found.
  other.Run("BEGIN EXCLUSIVE");
  HttpCacheEntry found;
  EXPECT_EQ(UseAt(HttpCache::Now(), found), HttpCacheUse::kNone);
  EXPECT_FALSE(cache_.Store(fresh));
  EXPECT_FALSE(cache_.Remove(entry_.url));
  EXPECT_FALSE(cache_.NextFileId());
}

}  // namespace
}  // namespace Kiv
