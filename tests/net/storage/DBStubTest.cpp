/*
 * Checks the table of database functions through which storage and the HTTP cache reach their
 * databases. The first tests attach a host's table that notes calls and forwards them to the
 * built-in one, then compare the notes with the statements expected from saving, loading,
 * replacing and detaching. Notes pile up from the moment the fixture attaches the table, so tests
 * clear them before the step they look at. The last two tests call the built-in table directly,
 * with valid and with null handles.
 */
#include <kiv/storage.h>

#include <utility>

#include "net/storage/Databases.h"
#include "net/storage/DefaultDBStub.h"
#include "net/storage/HttpCache.h"
#include "net/storage/Storage.h"

namespace Kiv {
namespace {

const DBStub& built_in = DefaultDBStub::GetStub();

// A host's table that notes each call, with its arguments other than handles, and passes it on to the built-in table.
class RecordingStub {
 public:
  // Functions not listed here, such as NextRow, keep the built-in pointer copied into table_ and
  // leave no note.
  RecordingStub() {
    Record<&DBStub::Open>("Open");
    Record<&DBStub::Exec>("Exec");
    Record<&DBStub::Prepare>("Prepare");
    Record<&DBStub::BindText>("BindText");
    Record<&DBStub::BindBlob>("BindBlob");
    Record<&DBStub::Execute>("Execute");
    Record<&DBStub::ColumnBlob>("ColumnBlob");
    Record<&DBStub::Finalize>("Finalize");
    Record<&DBStub::Close>("Close");
    // The noting functions find their object through this pointer, so the object must stay where
    // it is while its table is attached.
    table_.context = this;
  }

  const DBStub* Table() const { return &table_; }
  // Empties the list, so each check sees just the calls made since the last one.
  std::vector<std::string> TakeCalls() { return std::exchange(calls_, {}); }

 private:
  static std::string Describe(const char* text) { return std::string(" ") + text; }
  static std::string Describe(int32_t number) { return ' ' + std::to_string(number); }
  // Takes handles, blob data and the pointer for a blob's length, and adds nothing for them.
  // Binding a blob of two bytes is therefore noted as "BindBlob 2".
  static std::string Describe(const void*) { return ""; }

  template <auto Function>
  void Record(const char* function_name) {
    // Each function has its own instance of this template, and so its own static name. The lambda
    // can use it without a capture, which is what lets it become a plain function pointer.
    static const std::string name = function_name;
    table_.*Function = [](void* context, auto... args) {
      // Joins the name and the described arguments: preparing "SELECT 1" with the flag 1 gives
      // "Prepare SELECT 1 1".
      static_cast<RecordingStub*>(context)->calls_.push_back((name + ... + Describe(args)));
      // The built-in function gets its own context back in place of this object. Handles pass
      // through unchanged.
      return (built_in.*Function)(built_in.context, args...);
    };
  }

  DBStub table_ = built_in;
  std::vector<std::string> calls_;
};

class HostStubTest : public Testing::DatabaseTest {
 protected:
  HostStubTest() { AttachDBStub(host_.Table()); }
  // Runs before host_ is destroyed, since the attached table points into it.
  ~HostStubTest() override { DetachDBStub(); }

  RecordingStub host_;
  Storage& storage_ = Storage::Instance();
};

TEST_F(HostStubTest, AttachingOpensBothDatabasesOnce) {
  // The fixture has attached this table already. Attaching it again must add no calls, so the list
  // below is that of one attachment.
  AttachDBStub(host_.Table());
  EXPECT_THAT(host_.TakeCalls(),
              ElementsAre("Open " + WithForwardSlashes(storage_dir_.Path("storage.db")), "Exec PRAGMA synchronous=NONE",
                          "Open " + WithForwardSlashes(cache_dir_.Path("http_cache.db")),
                          StartsWith("Exec CREATE TABLE IF NOT EXISTS `http_cache_v9`"),
                          StartsWith("Exec CREATE UNIQUE INDEX IF NOT EXISTS"),
                          StartsWith("Exec CREATE TABLE IF NOT EXISTS meta")));
}

TEST_F(HostStubTest, SeesTheStatementsOfSaveAndLoad) {
  host_.TakeCalls();
  storage_.Set("app", "key", 42);
  EXPECT_THAT(
      host_.TakeCalls(),
      ElementsAre("Exec CREATE TABLE IF NOT EXISTS 'app' (key VARCHAR(256) UNIQUE, value BLOB)",
                  "Prepare INSERT INTO 'app' VALUES(?, ?) 0", "BindText key", "BindBlob 2", "Execute", "Finalize"));
  // The key exists by now, so the value is replaced by an UPDATE instead of a second INSERT.
  storage_.Set("app", "key", 43);
  EXPECT_THAT(host_.TakeCalls(), Contains("Prepare UPDATE 'app' SET value = ? WHERE key = ? 0"));
  EXPECT_EQ(storage_.Get("app", "key"), KivData(43));
  // Reading passes 1 as the last argument of Prepare, where the writes above pass 0.
  EXPECT_THAT(host_.TakeCalls(), ElementsAre("Prepare SELECT value FROM 'app' WHERE key=? 1", "BindText key", "Execute",
                                             "ColumnBlob 0", "Finalize"));
}

TEST_F(HostStubTest, ClosesWhatItOpenedWhenItIsReplaced) {
  host_.TakeCalls();
  // Null selects the built-in table, so saving goes on working while the host sees just its two
  // databases closed.
  AttachDBStub(nullptr);
  EXPECT_TRUE(storage_.Set("app", "key", 1));
  EXPECT_THAT(host_.TakeCalls(), ElementsAre("Close", "Close"));
}

TEST_F(HostStubTest, IsNeverCalledAfterDetaching) {
  host_.TakeCalls();
  DetachDBStub();
  // A second detach does nothing: the host sees two Close calls in total, one for each database.
  DetachDBStub();
  EXPECT_FALSE(storage_.Set("app", "key", 1));
  EXPECT_TRUE(storage_.Get("app", "key").IsNull());
  EXPECT_FALSE(HttpCache::Instance().NextFileId());
  // Even attaching another table afterwards must not reach the old host again.
  AttachDBStub(nullptr);
  EXPECT_THAT(host_.TakeCalls(), ElementsAre("Close", "Close"));
}

TEST(DefaultDBStubTest, BindsInOrderAndNeverConvertsAColumn) {
  void* const c = built_in.context;
  void* const db = built_in.Open(c, ":memory:");
  // The second row is there for NextRow; its columns are constants and need no values bound.
  void* const query = built_in.Prepare(c, db, "SELECT ?, ?, ?, ?, ? UNION ALL SELECT 2, 0, 0, 0, 0", 1);
  // Binding takes no index: each call fills the next placeholder, and && keeps the calls in order
  // from left to right.
  EXPECT_TRUE(built_in.BindInt(c, query, 1) && built_in.BindText(c, query, "text") &&
              built_in.BindInt64(c, query, 5'000'000'000) && built_in.BindDouble(c, query, 0.5) &&
              built_in.BindBlob(c, query, "a\0b", 3));
  // All five placeholders are filled, so a sixth value is refused.
  EXPECT_FALSE(built_in.BindInt(c, query, 6));
  // Execute already stands on the first row, so its columns are read without NextRow.
  ASSERT_TRUE(built_in.Execute(c, query));

  int32_t length = -1;
  EXPECT_EQ(built_in.ColumnInt(c, query, 0, -1), 1);
  EXPECT_STREQ(built_in.ColumnText(c, query, 1, "fallback"), "text");
  EXPECT_EQ(built_in.ColumnInt64(c, query, 2, -1), 5'000'000'000);
  EXPECT_EQ(built_in.ColumnDouble(c, query, 3, -1), 0.5);
  const auto* const blob = static_cast<const char*>(built_in.ColumnBlob(c, query, 4, &length));
  // The length keeps the zero byte inside the blob; without it the string would end after "a".
  EXPECT_EQ(std::string(blob, length), std::string("a\0b", 3));

  // Column 0 holds an integer. SQLite would convert it to text or a double on request; the table
  // gives the fallback instead, as it does for column 5, which does not exist.
  EXPECT_STREQ(built_in.ColumnText(c, query, 0, "fallback"), "fallback");
  EXPECT_EQ(built_in.ColumnDouble(c, query, 0, -1), -1);
  EXPECT_EQ(built_in.ColumnInt(c, query, 5, -1), -1);
  EXPECT_EQ(built_in.ColumnBlob(c, query, 1, &length), nullptr);
  EXPECT_EQ(length, 0);

  EXPECT_TRUE(built_in.NextRow(c, query));
  EXPECT_EQ(built_in.ColumnInt(c, query, 0, -1), 2);
  EXPECT_FALSE(built_in.NextRow(c, query));
  // The query goes before its database, because SQLite does not fully close one that still has
  // open statements.
  EXPECT_TRUE(built_in.Finalize(c, query));
  EXPECT_TRUE(built_in.Close(c, db));
}

TEST(DefaultDBStubTest, FailuresGiveNullHandlesThatAreSafeToUse) {
  void* const c = built_in.context;
  // The folder "missing" does not exist, and opening a database does not create it.
  void* const db = built_in.Open(c, Testing::TempDir().Path("missing/a.db").c_str());
  EXPECT_EQ(db, nullptr);
  void* const query = built_in.Prepare(c, db, "SELECT 1", 1);
  EXPECT_FALSE(built_in.Exec(c, db, "SELECT 1") || built_in.BindInt(c, query, 1) || built_in.Execute(c, query) ||
               built_in.ColumnInt(c, query, 0, 0) || built_in.NextRow(c, query) || built_in.Finalize(c, query) ||
               built_in.Close(c, db));

  // From here the database is valid and the SQL is not, so the failure arises in the statement.
  void* const memory = built_in.Open(c, ":memory:");
  EXPECT_FALSE(built_in.Exec(c, memory, "SELEC 1"));
  void* const invalid = built_in.Prepare(c, memory, "SELEC 1", 1);
  EXPECT_EQ(invalid, nullptr);
  // Starts at -1 to show that a failed read sets the length to 0 rather than leaving it alone.
  int32_t length = -1;
  EXPECT_FALSE(built_in.BindText(c, invalid, "x") || built_in.BindInt64(c, invalid, 1) ||
               built_in.BindDouble(c, invalid, 1) || built_in.BindBlob(c, invalid, "x", 1) ||
               built_in.Execute(c, invalid) || built_in.NextRow(c, invalid) || built_in.Finalize(c, invalid));
  EXPECT_EQ(built_in.ColumnInt64(c, invalid, 0, -1), -1);
  EXPECT_EQ(built_in.ColumnDouble(c, invalid, 0, -1), -1);
  EXPECT_STREQ(built_in.ColumnText(c, invalid, 0, "fallback"), "fallback");
  EXPECT_EQ(built_in.ColumnBlob(c, invalid, 0, &length), nullptr);
  EXPECT_EQ(length, 0);
  // The failed Prepare left no statement behind that could hold up closing.
  EXPECT_TRUE(built_in.Close(c, memory));
}

}  // namespace
}  // namespace Kiv
