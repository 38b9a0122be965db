#include <chrono>

#include "Memory.h"
#include "Rows.h"
#include "app/view/Scene.h"
#include "support/FakeSurface.h"
#include "support/Package.h"

// Figures that are measured once rather than against a base.
namespace Kiv::Bench {
namespace {

// The heap that an empty view takes, as a child of another, averaged over 10,000.
double BytesPerEmptyView() {
  constexpr int kCount = 10000;
  const RefPtr root = Testing::MakeView();
  const size_t before = LiveBytes();
  for (int i = 0; i < kCount; ++i) root->AddChild(MakeRef<View>().get());
  return static_cast<double>(LiveBytes() - before) / kCount;
}

// Milliseconds from starting a package, whose files are written first, to the first frame of a root view of 100
// filled views with labels, painted through a container.
double StartToFirstFrame() {
  std::string description = R"(<View size="400,300"><Texture color="FFFFFFFF"/>)";
  for (int i = 0; i < 100; ++i) {
    description += "<View pos='" + std::to_string(i % 10 * 40) + "," + std::to_string(i / 10 * 30) +
                   "' size='38,28'><Texture color='FF3366CC'/><Text value='" + std::to_string(i) +
                   "' size='38,28'/></View>";
  }
  description += "</View>";
  const Testing::Files files = {{"main.xml", description}};
  const Testing::Package package(files);
  const auto start = std::chrono::steady_clock::now();
  {
    Testing::TestApp app(files);
    View* const root = app.CreateRootView("main.xml");
    if (!root) return -1;
    Testing::FakeSurface surface(*root);
    surface.Paint();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
  }
}

const Figure view_bytes("view-bytes", 1024, BytesPerEmptyView);
const Figure first_frame("start-ms", 0, StartToFirstFrame);

}  // namespace
}  // namespace Kiv::Bench
