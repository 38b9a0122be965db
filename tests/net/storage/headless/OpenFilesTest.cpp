/*
 * Checks through /proc that detaching leaves neither database file open, by listing this process's
 * descriptors before and after.
 */
#include <filesystem>

#include "net/storage/Databases.h"
#include "net/storage/Storage.h"

namespace Kiv {
namespace {

// The database files that this process holds open.
std::vector<std::string> OpenDatabases() {
  std::vector<std::string> names;
  for (const auto& descriptor : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // A link that cannot be read yields an empty path instead of an exception, and so is passed
    // over.
    const std::string name = std::filesystem::read_symlink(descriptor, error).filename().string();
    if (name.ends_with(".db")) names.push_back(name);
  }
  return names;
}

using OpenFilesTest = Testing::DatabaseTest;

TEST_F(OpenFilesTest, DetachingClosesBothFiles) {
  EXPECT_TRUE(Storage::Instance().Set("app", "key", 1));
  EXPECT_THAT(OpenDatabases(), testing::UnorderedElementsAre("storage.db", "http_cache.db"));
  DetachDBStub();
  EXPECT_THAT(OpenDatabases(), IsEmpty());
}

}  // namespace
}  // namespace Kiv
