#include "foundation/ThreadSyncHelper.h"
#include "support/HostLog.h"
#include "support/Test.h"

namespace Kiv::Testing {
namespace {

class HostLogChecker final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { CaptureLog(); }

  // Listeners run in order, so the printer has just written this failure where the log is collected.
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (result.failed()) DropFailureEcho(result.message());
  }

  void OnTestEnd(const testing::TestInfo&) override {
    for (const std::string& line : TakeLog()) ADD_FAILURE() << "Unexpected line in the host log: " << line;
  }
};

}  // namespace
}  // namespace Kiv::Testing

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new Kiv::Testing::HostLogChecker);
  Kiv::ThreadSyncHelper::Init();
  return RUN_ALL_TESTS();
}
