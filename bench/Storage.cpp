#include <kiv/storage.h>
#include <sqlite3.h>

#include <string>

#include "Rows.h"
#include "net/storage/Storage.h"
#include "support/TempDir.h"

// Saving a value over an earlier one and loading it, against the same statements run on SQLite directly, each prepared
// for the call, on a file opened in the same way: saving ensures the table, tries an insert that finds the key taken,
// updates, and looks the row up, since an update that matches no row succeeds too; loading selects.
namespace Kiv::Bench {
namespace {

KIV_ROW(storage, 1.5);

const KivData& Value() {
  static const KivData value("a value of some forty characters or so...");
  return value;
}

void Ours(benchmark::State& state) {
  const Testing::TempDir storage, cache;
  SetStoragePath(storage.Path().c_str(), cache.Path().c_str());
  AttachDBStub(nullptr);
  Storage& instance = Storage::Instance();
  instance.Set("app", "key", Value());
  for (auto _ : state) {
    if (!instance.Set("app", "key", Value()) || instance.Get("app", "key") != Value()) {
      state.SkipWithError("not stored");
      break;
    }
  }
  DetachDBStub();
}

constexpr const char* kCreate = "CREATE TABLE IF NOT EXISTS 'app' (key VARCHAR(256) UNIQUE, value BLOB)";

void Base(benchmark::State& state) {
  const Testing::TempDir storage;
  sqlite3* database = nullptr;
  sqlite3_open(storage.Path("storage.db").c_str(), &database);
  sqlite3_exec(database, "PRAGMA synchronous=NONE", nullptr, nullptr, nullptr);
  sqlite3_exec(database, kCreate, nullptr, nullptr, nullptr);
  const std::string json = Value().ToText(KivDataFormat::kJson);
  sqlite3_exec(database, ("INSERT INTO 'app' VALUES('key', '" + json + "')").c_str(), nullptr, nullptr, nullptr);
  const auto run = [&](const char* sql, bool select, int expected) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
    if (select) {
      sqlite3_bind_text(statement, 1, "key", 3, SQLITE_STATIC);
    } else if (expected == SQLITE_CONSTRAINT) {
      sqlite3_bind_text(statement, 1, "key", 3, SQLITE_STATIC);
      sqlite3_bind_blob(statement, 2, json.data(), static_cast<int>(json.size()), SQLITE_STATIC);
    } else {
      sqlite3_bind_blob(statement, 1, json.data(), static_cast<int>(json.size()), SQLITE_STATIC);
      sqlite3_bind_text(statement, 2, "key", 3, SQLITE_STATIC);
    }
    const int result = sqlite3_step(statement);
    const bool found =
        select ? result == SQLITE_ROW && sqlite3_column_bytes(statement, 0) == int(json.size()) : result == expected;
    sqlite3_finalize(statement);
    return found;
  };
  for (auto _ : state) {
    const bool saved = sqlite3_exec(database, kCreate, nullptr, nullptr, nullptr) == SQLITE_OK &&
                       run("INSERT INTO 'app' VALUES(?, ?)", false, SQLITE_CONSTRAINT) &&
                       run("UPDATE 'app' SET value = ? WHERE key = ?", false, SQLITE_DONE) &&
                       run("SELECT value FROM 'app' WHERE key=?", true, SQLITE_ROW);
    if (!saved || !run("SELECT value FROM 'app' WHERE key=?", true, SQLITE_ROW)) {
      state.SkipWithError("not stored");
      break;
    }
  }
  sqlite3_close(database);
}

BENCHMARK(Ours)->Name("storage/ours");
BENCHMARK(Base)->Name("storage/base");

}  // namespace
}  // namespace Kiv::Bench
