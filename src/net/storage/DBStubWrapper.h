#pragma once

#include <kiv/storage.h>

#include <optional>
#include <string>
#include <string_view>

#include "net/storage/Database.h"

namespace Kiv {

/// The owner of one database file, which it reaches through whichever table of database functions is attached.
/// UI thread only.
class DBStubWrapper {
 public:
  /// Says where the file is from the next time that it is opened.
  void SetFolder(std::string_view folder);

  /// Opens the database through `stub`, unless that table has it open already.
  void Attach(const DBStub& stub);

  /// Closes the database. A host's table is forgotten, because the host may now free it.
  void Detach();

 protected:
  DBStubWrapper() = default;
  ~DBStubWrapper() = default;

  /// Opens the database if it is closed and a table is attached.
  void Open();

  /// Null while the database is closed.
  Database* GetDatabase() { return database_ ? &*database_ : nullptr; }

 private:
  virtual std::string GetFilePath(const std::string& folder) const = 0;

  /// Readies a database that was just opened. False closes it again.
  virtual bool Init(Database& database) = 0;

  std::string folder_;
  const DBStub* stub_ = nullptr;
  std::optional<Database> database_;
};

}  // namespace Kiv
