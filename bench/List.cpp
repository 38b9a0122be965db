#include "Rows.h"
#include "controls/ListView.h"
#include "support/FakeSurface.h"
#include "support/Package.h"

// Filling a list view with labelled items from a template and showing its first screen: the cost per item with 10,000
// items against that with 1,000.
namespace Kiv::Bench {
namespace {

KIV_ROW(list, 2);

void Fill(benchmark::State& state, int count) {
  Testing::TestApp app;
  View& root = app.Describe(R"(<View size="200,300">
      <Template id="ListItem" size="200,20" anchors="7"><Texture color="FFFFFFFF"/><Text id="label" anchors="15"/></Template>
      <Controller type="ListView"/></View>)");
  Testing::FakeSurface surface(root);
  auto* const list = ObjectCast<ListView>(root.GetController());
  std::vector<KivData> values(count);
  for (int i = 0; i < count; ++i) values[i].Member("label") = "Item " + std::to_string(i);
  for (auto _ : state) {
    list->ClearItems();
    for (const KivData& value : values) list->AddItem(value);
    surface.Paint();
  }
  if (list->GetItemCount() != count) state.SkipWithError("items missing");
  state.SetItemsProcessed(state.iterations() * count);
  // Main.cpp divides the time by this, so that the two sides compare.
  state.counters["items"] = count;
}

BENCHMARK_CAPTURE(Fill, ours, 10000)->Name("list/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fill, base, 1000)->Name("list/base")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Kiv::Bench
