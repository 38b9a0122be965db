#pragma once

#include <kiv/storage.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Kiv {

/// A prepared statement. If it could not be prepared or a parameter could not be bound, Execute fails.
class Statement {
 public:
  /// Marks bytes that are to be bound as a BLOB.
  struct Blob {
    std::string_view bytes;
  };

  /// Takes over `handle`, which may be null, and binds the parameters in order.
  template <class... Parameters>
  Statement(const DBStub& stub, void* handle, const Parameters&... parameters)
      : stub_(stub), handle_(handle), ready_(handle && (Bind(parameters) && ...)) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  /// Whether the statement was prepared and its parameters bound.
  bool IsReady() const { return ready_; }

  /// Whether the statement ran; for a query, whether it has a row.
  bool Execute();

  /// Columns of the row that Execute found. One of another type is 0 or empty. Views end with the statement.
  int64_t GetInt64(int32_t column) const;
  std::string_view GetText(int32_t column) const;
  std::string_view GetBlob(int32_t column) const;

 private:
  bool Bind(int32_t value);
  bool Bind(int64_t value);
  bool Bind(const std::string& text);
  bool Bind(Blob blob);

  const DBStub& stub_;
  void* const handle_;
  const bool ready_;
};

/// An open database. It stays with the table of functions that opened it, and is closed through that table.
class Database {
 public:
  /// Takes over a handle that `stub` has opened.
  Database(const DBStub& stub, void* handle) : stub_(stub), handle_(handle) {}
  ~Database() { stub_.Close(stub_.context, handle_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  /// Runs SQL that has no parameters.
  bool Exec(const std::string& sql) { return stub_.Exec(stub_.context, handle_, sql.c_str()) != 0; }

  /// Runs a statement that yields no rows.
  template <class... Parameters>
  bool Run(const std::string& sql, const Parameters&... parameters) {
    return Statement(stub_, Prepare(sql, false), parameters...).Execute();
  }

  /// A query that is ready to be executed.
  template <class... Parameters>
  Statement Query(const std::string& sql, const Parameters&... parameters) {
    return Statement(stub_, Prepare(sql, true), parameters...);
  }

 private:
  void* Prepare(const std::string& sql, bool expects_rows) {
    return stub_.Prepare(stub_.context, handle_, sql.c_str(), expects_rows);
  }

  const DBStub& stub_;
  void* const handle_;
};

}  // namespace Kiv
