#pragma once

#include <kiv/storage.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "foundation/Strings.h"
#include "net/storage/DefaultDBStub.h"
#include "platform/CPtr.h"
#include "support/TempDir.h"
#include "support/Test.h"

namespace Kiv::Testing {

/// A connection to a database file that bypasses kiv, as another program's would.
class DirectDatabase {
 public:
  explicit DirectDatabase(const std::string& path) {
    sqlite3* connection = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &connection), SQLITE_OK);
    connection_.reset(connection);
  }

  /// The rows that `sql` yields, with '|' between the columns.
  std::vector<std::string> Run(const std::string& sql) {
    const auto add_row = [](void* rows, int count, char** columns, char**) {
      std::string& row = static_cast<std::vector<std::string>*>(rows)->emplace_back();
      for (int i = 0; i < count; ++i) row.append(i ? "|" : "").append(OrEmpty(columns[i]));
      return 0;
    };
    std::vector<std::string> rows;
    EXPECT_EQ(sqlite3_exec(connection_.get(), sql.c_str(), add_row, &rows, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(connection_.get());
    return rows;
  }

 private:
  CPtr<sqlite3, sqlite3_close> connection_;
};

/// Gives each test a storage folder and a cache folder of its own, with the built-in table attached. A lock that
/// another connection holds is waited for only briefly.
class DatabaseTest : public testing::Test {
 protected:
  DatabaseTest() {
    SetStoragePath(storage_dir_.Path().c_str(), cache_dir_.Path().c_str());
    AttachDBStub(nullptr);
  }
  ~DatabaseTest() override { DetachDBStub(); }

  DirectDatabase StorageFile() const { return DirectDatabase(storage_dir_.Path("storage.db")); }
  DirectDatabase CacheFile() const { return DirectDatabase(cache_dir_.Path("http_cache.db")); }

  const DefaultDBStub::TestHooks::BusyTimeout short_wait_{std::chrono::milliseconds(20)};
  TempDir storage_dir_;
  TempDir cache_dir_;
};

}  // namespace Kiv::Testing
