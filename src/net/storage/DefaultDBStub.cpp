/*
 * Implements the table of database functions over SQLite, handing out connections and statement
 * records as untyped pointers. Prepare allocates a record, the Bind functions fill its parameters
 * from left to right, Execute steps it and notes the column count that the column readers check,
 * and Finalize frees it. Waits for locks go through one busy handler, which combines a
 * process-wide time-out with a per-thread deadline that LockWait sets.
 */
#include "net/storage/DefaultDBStub.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "foundation/Export.h"
#include "platform/CPtr.h"

namespace Kiv::DefaultDBStub {
namespace {

// What a statement handle points to.
struct StatementRecord {
  CPtr<sqlite3_stmt, sqlite3_finalize> statement;
  bool expects_rows = false;
  // Stays 0 until Execute finds a row, so a column read before that gives the fallback.
  int column_count = 0;
  // SQLite counts parameters from 1.
  int next_parameter = 1;
};

using Clock = std::chrono::steady_clock;

std::atomic<std::chrono::milliseconds::rep> busy_timeout_ms = kBusyTimeout.count();

// A statement runs on the thread that steps it, and so does its busy handler.
thread_local std::optional<Clock::time_point> operation_deadline;
// Set at the first attempt for a lock and read again at the later ones, so it has to outlive a
// single call of the handler.
thread_local Clock::time_point lock_deadline;

Clock::duration BusyTimeout() { return std::chrono::milliseconds(busy_timeout_ms.load()); }

// Pauses between the attempts to take a lock, as SQLite's own busy time-out makes them; the last one repeats.
constexpr std::array<int, 12> kPausesMs = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

// SQLite's own busy time-out, except that an operation's deadline ends it early. `attempts` starts from 0 for each
// lock that the connection waits for.
int WaitForLock(void*, int attempts) {
  const Clock::time_point now = Clock::now();
  if (attempts == 0) lock_deadline = now + BusyTimeout();
  // Outside a LockWait the second value is the maximum, so the lock's own deadline decides. With a
  // time-out of 3000 ms and an operation that began 2900 ms ago, a new lock gets only the
  // remaining 100 ms.
  const Clock::time_point deadline = std::min(lock_deadline, operation_deadline.value_or(Clock::time_point::max()));
  // Returning 0 makes SQLite give up on the lock and fail the statement as busy; 1 makes it try
  // again.
  if (now >= deadline) return 0;
  // Attempt 0 pauses for 1 ms, attempt 3 for 10 ms, and attempt 11 and later for 100 ms. The sleep
  // is cut to the time left, so that it does not overrun the deadline.
  const auto pause = std::chrono::milliseconds(kPausesMs[std::min<size_t>(attempts, kPausesMs.size() - 1)]);
  std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
  return 1;
}

sqlite3* AsConnection(void* db) { return static_cast<sqlite3*>(db); }
StatementRecord* AsRecord(void* stmt) { return static_cast<StatementRecord*>(stmt); }

int32_t Exec(void*, void* db, const char* sql) {
  return db && sqlite3_exec(AsConnection(db), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void* Open(void* context, const char* path) {
  if (!path) return nullptr;
  sqlite3* connection = nullptr;
  if (sqlite3_open(path, &connection) != SQLITE_OK) {
    sqlite3_close(connection);  // SQLite hands out a connection even when it fails.
    return nullptr;
  }
  // Set before the first statement runs, so that this one waits for locks too.
  sqlite3_busy_handler(connection, WaitForLock, nullptr);
  Exec(context, connection, "PRAGMA synchronous=NONE");
  return connection;
}

int32_t Close(void*, void* db) { return db && sqlite3_close(AsConnection(db)) == SQLITE_OK; }

void* Prepare(void*, void* db, const char* sql, int32_t expects_rows) {
  if (!db || !sql) return nullptr;
  return Guarded([&]() -> void* {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(AsConnection(db), sql, -1, &statement, nullptr) != SQLITE_OK) {
      std::printf("%s\n", sqlite3_errmsg(AsConnection(db)));
      return nullptr;
    }
    // The record owns the statement before the heap allocation, so a failed allocation does not
    // leak it.
    StatementRecord record{.statement{statement, {}}, .expects_rows = expects_rows != 0};
    return std::make_unique<StatementRecord>(std::move(record)).release();
  });
}

int32_t Finalize(void*, void* stmt) {
  const std::unique_ptr<StatementRecord> record(AsRecord(stmt));
  if (!record) return false;
  sqlite3_reset(record->statement.get());  // Otherwise the result would repeat the failure of the last step.
  // Releasing the statement first keeps the record's destructor from finalizing it a second time.
  return sqlite3_finalize(record->statement.release()) == SQLITE_OK;
}

// The SQLite function is a template argument, so one body serves every type of value. The position
// advances even when a binding fails.
template <auto SqliteBind, class... Args>
int32_t Bind(void*, void* stmt, Args... args) {
  StatementRecord* const record = AsRecord(stmt);
  return record && SqliteBind(record->statement.get(), record->next_parameter++, args...) == SQLITE_OK;
}

int32_t BindText(void* context, void* stmt, const char* text) {
  // The -1 makes SQLite measure the text up to its NUL. SQLITE_TRANSIENT makes it copy the bytes
  // before it returns, so the caller may free them at once.
  return Bind<sqlite3_bind_text>(context, stmt, text, -1, SQLITE_TRANSIENT);
}

int32_t BindBlob(void* context, void* stmt, const void* data, int32_t length) {
  return Bind<sqlite3_bind_blob>(context, stmt, data, length, SQLITE_TRANSIENT);
}

int32_t Execute(void*, void* stmt) {
  StatementRecord* const record = AsRecord(stmt);
  if (!record) return false;
  const int result = sqlite3_step(record->statement.get());
  // Reaching the end is success for an INSERT but failure for a query: a SELECT that matches
  // nothing ends in SQLITE_DONE and gives false.
  if (result != SQLITE_ROW) return result == SQLITE_DONE && !record->expects_rows;
  // Read after the step, because a step can prepare the statement anew when the schema has
  // changed.
  record->column_count = sqlite3_column_count(record->statement.get());
  return true;
}

int32_t NextRow(void*, void* stmt) { return stmt && sqlite3_step(AsRecord(stmt)->statement.get()) == SQLITE_ROW; }

// The statement, provided that its current row has a value of this type in this column. Nothing is ever converted.
sqlite3_stmt* WithColumn(void* stmt, int32_t column, int type) {
  const StatementRecord* const record = AsRecord(stmt);
  if (!record || !record->expects_rows || column < 0 || column >= record->column_count) return nullptr;
  // The stored type is checked before a value is fetched, since SQLite's getters convert: the
  // integer 5 read as text gives the fallback, not "5".
  return sqlite3_column_type(record->statement.get(), column) == type ? record->statement.get() : nullptr;
}

template <auto SqliteColumn, int kType, class Number>
Number ColumnNumber(void*, void* stmt, int32_t column, Number fallback) {
  sqlite3_stmt* const statement = WithColumn(stmt, column, kType);
  return statement ? SqliteColumn(statement, column) : fallback;
}

const char* ColumnText(void*, void* stmt, int32_t column, const char* fallback) {
  sqlite3_stmt* const statement = WithColumn(stmt, column, SQLITE_TEXT);
  return statement ? reinterpret_cast<const char*>(sqlite3_column_text(statement, column)) : fallback;
}

const void* ColumnBlob(void*, void* stmt, int32_t column, int32_t* length) {
  sqlite3_stmt* const statement = WithColumn(stmt, column, SQLITE_BLOB);
  // SQLite returns null for a BLOB of zero length, so that one reads like a missing BLOB: null,
  // with length 0.
  const void* const data = statement ? sqlite3_column_blob(statement, column) : nullptr;
  if (length) *length = data ? sqlite3_column_bytes(statement, column) : 0;
  return data;
}

}  // namespace

// One table serves the whole process, and DBStubWrapper compares its address to tell it from a
// host's. The functions here ignore the context, which merely points back to the table.
const DBStub& GetStub() {
  static DBStub stub = {
      .Open = Open,
      .Exec = Exec,
      .Prepare = Prepare,
      .BindInt = Bind<sqlite3_bind_int, int32_t>,
      .BindText = BindText,
      .BindInt64 = Bind<sqlite3_bind_int64, int64_t>,
      .BindDouble = Bind<sqlite3_bind_double, double>,
      .BindBlob = BindBlob,
      .Execute = Execute,
      .ColumnInt = ColumnNumber<sqlite3_column_int, SQLITE_INTEGER>,
      .ColumnText = ColumnText,
      .ColumnInt64 = ColumnNumber<sqlite3_column_int64, SQLITE_INTEGER>,
      .ColumnDouble = ColumnNumber<sqlite3_column_double, SQLITE_FLOAT>,
      .ColumnBlob = ColumnBlob,
      .NextRow = NextRow,
      .Finalize = Finalize,
      .Close = Close,
      .context = &stub,
  };
  return stub;
}

// Only an object that finds no deadline sets one, and only that object clears it. A nested one
// made 1000 ms into a wait of 3000 ms leaves 2000 ms. The deadline belongs to the thread, so the
// object must be destroyed on the thread that made it.
LockWait::LockWait() : outermost_(!operation_deadline) {
  if (outermost_) operation_deadline = Clock::now() + BusyTimeout();
}

LockWait::~LockWait() {
  if (outermost_) operation_deadline.reset();
}

namespace TestHooks {

// The exchange yields the old value as it stores the new one, so nested objects restore correctly
// when destroyed in reverse order.
BusyTimeout::BusyTimeout(std::chrono::milliseconds timeout)
    : previous_(std::chrono::milliseconds(busy_timeout_ms.exchange(timeout.count()))) {}

BusyTimeout::~BusyTimeout() { busy_timeout_ms = previous_.count(); }

}  // namespace TestHooks
}  // namespace Kiv::DefaultDBStub
