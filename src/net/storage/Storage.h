#pragma once

#include <string>
#include <string_view>

#include "foundation/KivData.h"
#include "net/storage/DBStubWrapper.h"

namespace Kiv {

/// The values that applications save, as JSON text in "storage.db": one table for each application ID, and the table
/// "global" for the empty one (an ID that SQLite reserves has a mark before it). A database that is closed is opened
/// on demand.
class Storage final : public DBStubWrapper {
 public:
  static Storage& Instance();

  /// Null when there is no such value, and on every failure, which goes to the host log as well. A key that holds a
  /// NUL has no value.
  KivData Get(std::string_view application_id, const std::string& key);

  /// Creates the application's table in the open database, unless it is there. Saving does it as well.
  bool EnsureTable(std::string_view application_id);

  /// True when the value is in the database. Null, like any value without a JSON form, deletes the key. A key that
  /// holds a NUL is refused.
  bool Set(std::string_view application_id, const std::string& key, const KivData& value);

 private:
  std::string GetFilePath(const std::string& folder) const override;
  bool Init(Database& database) override;
};

}  // namespace Kiv
