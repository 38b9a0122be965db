/*
 * Checks that values saved under an application ID and a key come back from the SQLite file, and
 * how loads and saves end when that file is locked, read-only, corrupt or absent. `DetachDBStub`
 * closes the connection and the next `Set` or `Get` opens the file again, which the tests use to
 * force a real read or to swap the file. A second connection inspects the file or holds locks on
 * it. A failed save returns false; a failed load returns null and leaves a log line, which
 * `TakeLog` returns and removes.
 */
#include "net/storage/Storage.h"

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "net/storage/Databases.h"
#include "net/storage/DefaultDBStub.h"
#include "support/HostLog.h"

namespace Kiv {
namespace {

class StorageTest : public Testing::DatabaseTest {
 protected:
  Storage& storage_ = Storage::Instance();
};

TEST_F(StorageTest, ValuesOutliveTheConnection) {
  // The empty string and false are here because they must not be mistaken for null, which means no
  // value.
  const KivData values[] = {"caf\u00e9 \"quoted\"", "", -7, 2.5, false, Json(R"({"a":[1,"x"],"b":{"c":true}})")};
  for (const KivData& value : values) {
    EXPECT_TRUE(storage_.Set("app", "key", value));
    // Without the connection, `Get` has to open the file again, so the value cannot come from
    // memory.
    DetachDBStub();
    EXPECT_EQ(storage_.Get("app", "key"), value);
  }
  // Each save replaced the one before it, whatever the type.
  EXPECT_THAT(StorageFile().Run("SELECT count(*) FROM app"), ElementsAre("1"));
}

TEST_F(StorageTest, TheFileHoldsJsonBlobsInATableForEachApplication) {
  storage_.Set("app", "key", "text");
  storage_.Set("", "key", 5);
  // Loading makes no table: "never saved" is absent from the list below, while `EnsureTable` alone
  // is enough to make one.
  EXPECT_TRUE(storage_.Get("never saved", "key").IsNull());
  EXPECT_TRUE(storage_.EnsureTable("made"));

  EXPECT_THAT(StorageFile().Run("SELECT sql FROM sqlite_master WHERE type='table'"),
              ElementsAre("CREATE TABLE 'app' (key VARCHAR(256) UNIQUE, value BLOB)",
                          "CREATE TABLE 'global' (key VARCHAR(256) UNIQUE, value BLOB)",
                          "CREATE TABLE 'made' (key VARCHAR(256) UNIQUE, value BLOB)"));
  // Text is stored with its JSON quotes, and as a blob rather than as SQL text.
  EXPECT_THAT(StorageFile().Run("SELECT key, typeof(value), value FROM app"), ElementsAre("key|blob|\"text\""));
  EXPECT_THAT(StorageFile().Run("SELECT value FROM global"), ElementsAre("5"));
}

TEST_F(StorageTest, AnyApplicationIdNamesATableOfItsOwn) {
  const std::vector<std::string> ids = {"", "it's", "x' (a); DROP TABLE global; --", std::string(300, 'a')};
  // All are saved before any is read, so two IDs that shared a table would show up as a wrong
  // value. The quotes in the second and third would end the table name early if they were not
  // escaped.
  for (const std::string& id : ids) EXPECT_TRUE(storage_.Set(id, "id", id));
  for (const std::string& id : ids) EXPECT_EQ(storage_.Get(id, "id"), KivData(id));
  EXPECT_THAT(StorageFile().Run("SELECT name FROM sqlite_master WHERE type='table'"),
              ElementsAre("global", ids[1], ids[2], ids[3]));
}

// SQLite keeps names that begin with "sqlite_" for itself, so tables of such IDs have a character before it that no ID
// can hold.
TEST_F(StorageTest, AnIdThatSqliteReservesSavesInATableOfItsOwn) {
  // The reserved prefix counts in any case, hence "SQLite_x". Plain "sqlite" lacks the underscore
  // and keeps its name.
  for (const char* id : {"sqlite_master", "SQLite_x"}) {
    EXPECT_TRUE(storage_.Set(id, "k", id)) << id;
    EXPECT_EQ(storage_.Get(id, "k"), KivData(id)) << id;
  }
  EXPECT_TRUE(storage_.Set("sqlite", "k", 1));
  EXPECT_THAT(StorageFile().Run("SELECT name FROM sqlite_master WHERE type='table'"),
              ElementsAre("\x1fsqlite_master", "\x1fSQLite_x", "sqlite"));
}

TEST_F(StorageTest, AKeyWithANulIsRefused) {
  storage_.Set("app", "a", "kept");
  // The length is needed, since a string made from the literal alone would end at the NUL. If the
  // key were cut there, the calls below would overwrite or delete the row of "a".
  const std::string key("a\0one", 5);
  EXPECT_FALSE(storage_.Set("app", key, 1));
  EXPECT_FALSE(storage_.Set("app", key, KivData()));
  EXPECT_TRUE(storage_.Get("app", key).IsNull());
  EXPECT_THAT(StorageFile().Run("SELECT key, value FROM app"), ElementsAre("a|\"kept\""));
}

// The names are the file's: the database compares them without regard to ASCII case, as the package guide warns, and
// they stay so that stored values stay where they are.
TEST_F(StorageTest, IdsThatDifferOnlyInCaseShareATable) {
  EXPECT_TRUE(storage_.Set("Notes", "k", 1));
  EXPECT_EQ(storage_.Get("notes", "k"), KivData(1));
  // The first save decides how the name is spelt, and the empty ID's table "global" then matches
  // "GLOBAL".
  EXPECT_TRUE(storage_.Set("GLOBAL", "k", 2));
  EXPECT_EQ(storage_.Get("", "k"), KivData(2));
  EXPECT_THAT(StorageFile().Run("SELECT name FROM sqlite_master WHERE type='table'"), ElementsAre("Notes", "GLOBAL"));
}

TEST_F(StorageTest, NullDeletesAndAnEmptyKeyIsRefused) {
  storage_.Set("app", "key", 1);
  EXPECT_TRUE(storage_.Set("app", "key", KivData()));
  EXPECT_FALSE(storage_.Set("app", "", 1));
  EXPECT_THAT(StorageFile().Run("SELECT * FROM app"), IsEmpty());
}

TEST_F(StorageTest, WhatIsNotAJsonBlobLoadsAsNull) {
  KivData empty_table;
  empty_table.MakeTable();
  // An empty table is saved as "{ }" and the save succeeds, yet it loads as null like a value
  // never saved.
  EXPECT_TRUE(storage_.Set("app", "table", empty_table));
  // These are a blob of no bytes, valid JSON stored as text, which a BLOB column does not convert,
  // and JSON that breaks off.
  StorageFile().Run("INSERT INTO app VALUES ('empty', x''), ('text', '1'), ('broken', CAST('{\"a' AS BLOB))");
  for (const char* key : {"table", "empty", "text", "broken", "missing"}) {
    EXPECT_TRUE(storage_.Get("app", key).IsNull()) << key;
  }
  EXPECT_THAT(StorageFile().Run("SELECT value FROM app WHERE key = 'table'"), ElementsAre("{ }"));
}

// Another program that writes to the file holds a lock for a moment, which is waited for.
TEST_F(StorageTest, ALockIsWaitedFor) {
  // This replaces the fixture's 20 ms. The detach makes the next `Set` open a connection under the
  // longer wait.
  const DefaultDBStub::TestHooks::BusyTimeout wait(DefaultDBStub::kBusyTimeout);
  DetachDBStub();
  storage_.Set("app", "old", 1);
  Testing::DirectDatabase other = StorageFile();
  const auto hold = [&](const std::string& sql) {
    // The lock is taken before the thread starts, so the storage call that follows cannot get
    // ahead of it. The thread only commits, and it must be joined before `other` is used again.
    other.Run(sql);
    return std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      other.Run("COMMIT");
    });
  };
  std::thread commits = hold("BEGIN EXCLUSIVE; UPDATE app SET value = CAST('2' AS BLOB) WHERE key = 'old'");
  // The 2 is visible only once the other connection commits, so reading it proves that the load
  // waited.
  EXPECT_EQ(storage_.Get("app", "old"), KivData(2));
  commits.join();
  for (const char* lock : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
    commits = hold(lock);
    EXPECT_TRUE(storage_.Set("app", "new", lock)) << lock;
    commits.join();
  }
  EXPECT_EQ(storage_.Get("app", "new"), KivData("BEGIN EXCLUSIVE"));
}

// However many statements a load or a save runs, together they wait for a lock that stays held about as long as one
// of them would, and not once each.
TEST_F(StorageTest, AnOperationWaitsForALockOnceInAll) {
  constexpr std::chrono::milliseconds kWait{400};
  const DefaultDBStub::TestHooks::BusyTimeout wait(kWait);
  DetachDBStub();
  storage_.Set("app", "old", 1);
  Testing::DirectDatabase other = StorageFile();
  Testing::DirectDatabase cache = CacheFile();
  // Both files are locked because attaching works on the cache's file, while loads and saves work
  // on the storage file.
  other.Run("BEGIN EXCLUSIVE");
  cache.Run("BEGIN EXCLUSIVE");
  // Each operation returns whether it succeeded. Attaching has no result, so it returns false and
  // only its time counts.
  const std::pair<const char*, std::function<bool()>> operations[] = {
      {"load", [&] { return !storage_.Get("app", "old").IsNull(); }},
      {"load from a table never made", [&] { return !storage_.Get("nobody", "old").IsNull(); }},
      {"save of a new key", [&] { return storage_.Set("app", "new", 2); }},
      {"save over a key", [&] { return storage_.Set("app", "old", 2); }},
      {"delete", [&] { return storage_.Set("app", "old", KivData()); }},
      {"attach, which readies the cache's file",
       [&] {
         DetachDBStub();
         AttachDBStub(nullptr);
         return false;
       }},
  };
  for (const auto& [name, operation] : operations) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(operation()) << name;
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, kWait) << name;
    // The limit is 600 ms: one wait of 400 fits, while two would take 800.
    EXPECT_LT(waited, kWait * 3 / 2) << name;
  }
  EXPECT_THAT(Testing::TakeLog(), ElementsAre("Storage.Load:failed:app:old", "Storage.Load:failed:nobody:old"));
  other.Run("COMMIT");
  cache.Run("COMMIT");
  // Neither the failed save nor the failed delete left a trace.
  EXPECT_EQ(storage_.Get("app", "old"), KivData(1));
  EXPECT_TRUE(storage_.Set("app", "old", 2));
}

// A load that fails says so in the log, since a script sees only nil, as for a value never saved. What the key and
// the ID hold stays within the one line, and the line stays short.
TEST_F(StorageTest, ALoadThatFailsIsLogged) {
  storage_.Set("app", "old", 1);
  Testing::DirectDatabase other = StorageFile();
  other.Run("BEGIN EXCLUSIVE");
  EXPECT_TRUE(storage_.Get("app", "old").IsNull());
  // This application has no table, but under the lock that cannot be found out, so it is a failure
  // and not a missing value.
  EXPECT_TRUE(storage_.Get("other app", "old").IsNull());
  EXPECT_THAT(Testing::TakeLog(), ElementsAre("Storage.Load:failed:app:old", "Storage.Load:failed:other app:old"));
  const std::string long_key = std::string(255, 'k') + "\xc3\xa9";  // The cut would fall inside the last character.
  for (const std::string& key : {std::string("two\nStorage.Load:failed:forged:line"),
                                 std::string("\x7f\x1b[2J\xe2\x80\xa8\xff\xc3"), long_key, std::string(5000, 'k')}) {
    EXPECT_TRUE(storage_.Get("a\rb\xc2\x85\xc3\xa9", key).IsNull());
  }
  // Control characters, the line breaks U+0085 and U+2028 and bytes that are not valid UTF-8 are
  // written as \x and two digits, while a valid letter such as é stays. A key is cut at 256 bytes
  // without splitting a character: 255 letters and a two-byte é make 257, so the é goes and 255
  // remain, whereas 5000 letters leave 256.
  EXPECT_THAT(Testing::TakeLog(),
              ElementsAre("Storage.Load:failed:a\\x0db\\xc2\\x85\xc3\xa9:two\\x0aStorage.Load:failed:forged:line",
                          "Storage.Load:failed:a\\x0db\\xc2\\x85\xc3\xa9:\\x7f\\x1b[2J\\xe2\\x80\\xa8\\xff\\xc3",
                          "Storage.Load:failed:a\\x0db\\xc2\\x85\xc3\xa9:" + std::string(255, 'k') + "...",
                          "Storage.Load:failed:a\\x0db\\xc2\\x85\xc3\xa9:" + std::string(256, 'k') + "..."));
  other.Run("COMMIT");

  // What was never saved is no failure.
  EXPECT_TRUE(storage_.Get("app", "missing").IsNull());
  EXPECT_TRUE(storage_.Get("never saved", "old").IsNull());
  EXPECT_THAT(Testing::TakeLog(), IsEmpty());
}

TEST_F(StorageTest, SavingFailsWhileAnotherProgramHoldsALock) {
  storage_.Set("app", "old", 1);
  // The first lock is only a reader's: the open transaction keeps its shared lock after the
  // SELECT, and that is enough to stop a save.
  for (const char* lock : {"BEGIN; SELECT * FROM app", "BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
    SCOPED_TRACE(lock);
    // Made anew in each round, so that closing it rolls back and frees the lock before the next.
    Testing::DirectDatabase other = StorageFile();
    other.Run(lock);
    EXPECT_FALSE(storage_.Set("app", "new", 2));
    EXPECT_FALSE(storage_.Set("app", "old", 2));
    EXPECT_FALSE(storage_.Set("app", "old", KivData()));
  }
  EXPECT_EQ(storage_.Get("app", "old"), KivData(1));
  EXPECT_TRUE(storage_.Set("app", "new", 2));
}

TEST_F(StorageTest, AFailedInsertIsNotHiddenByAnUpdateOfNoRow) {
  storage_.Set("app", "old", 1);
  StorageFile().Run("CREATE TRIGGER no_room BEFORE INSERT ON app BEGIN SELECT RAISE(ABORT, 'full'); END");
  // An UPDATE that matches no row is no error to SQLite, so its success must not stand in for the
  // refused insert.
  EXPECT_FALSE(storage_.Set("app", "new", 2));
  // An existing key needs no new row and saves in spite of the trigger.
  EXPECT_TRUE(storage_.Set("app", "old", 2));
}

TEST_F(StorageTest, AReadOnlyFileLoadsButDoesNotSave) {
  storage_.Set("app", "key", 1);
  DetachDBStub();
  // File permissions do not bind every user, but a write version from the future makes SQLite only read.
  std::string file = *storage_dir_.Read("storage.db");
  // The write version is byte 18 of the file. The detach above made sure that no connection has
  // the file open while it is replaced.
  file[18] = 3;
  storage_dir_.Write("storage.db", file);

  EXPECT_FALSE(storage_.Set("app", "key", 2));
  EXPECT_EQ(storage_.Get("app", "key"), KivData(1));
}

TEST_F(StorageTest, ACorruptFileFails) {
  DetachDBStub();
  storage_dir_.Write("storage.db", std::string(4096, 'x'));
  // A failed save is reported by its result alone; the log below holds only the load.
  EXPECT_FALSE(storage_.Set("app", "key", 1));
  EXPECT_TRUE(storage_.Get("app", "key").IsNull());
  EXPECT_THAT(Testing::TakeLog(), ElementsAre("Storage.Load:failed:app:key"));
}

TEST_F(StorageTest, AMissingFolderFailsUntilItIsThere) {
  DetachDBStub();
  // The backslash has to work as a separator on every platform, as the check for
  // "later/storage.db" shows.
  SetStoragePath((storage_dir_.Path() + "\\later").c_str(), nullptr);
  EXPECT_FALSE(storage_.Set("app", "key", 1));
  EXPECT_TRUE(storage_.Get("app", "key").IsNull());

  storage_dir_.MakeFolder("later");
  // The earlier failure is not remembered: the save works without setting the path again. The
  // folder itself is not made by a save.
  EXPECT_TRUE(storage_.Set("app", "key", 1));
  EXPECT_TRUE(storage_dir_.Has("later/storage.db"));
}

}  // namespace
}  // namespace Kiv
