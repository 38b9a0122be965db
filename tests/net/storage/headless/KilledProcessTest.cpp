/*
 * Checks that a value is in the file once `Set` returns: a child process saves it and kills
 * itself, then the parent loads it.
 */
#include <csignal>

#include "net/storage/Databases.h"
#include "net/storage/Storage.h"

namespace Kiv {
namespace {

using StorageDeathTest = Testing::DatabaseTest;

TEST_F(StorageDeathTest, ASavedValueSurvivesAKilledProcess) {
  DetachDBStub();  // A connection must not cross a fork.
  const auto save_and_die = [] {
    // If the save fails, no signal is raised and the death test fails.
    if (Storage::Instance().Set("app", "key", "kept")) std::raise(SIGKILL);
  };
  EXPECT_EXIT(save_and_die(), testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(Storage::Instance().Get("app", "key"), KivData("kept"));
}

}  // namespace
}  // namespace Kiv
