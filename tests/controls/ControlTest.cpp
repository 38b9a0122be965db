/*
 * Builds the small application that control tests run in and shows one description at a time on a
 * fake surface. The constructor adds the shared files to those of the test, Show replaces the tree
 * and its surface, and LogCustomEvents turns events into lines that tests compare.
 */
#include "controls/ControlTest.h"

namespace Kiv::Testing {
namespace {

constexpr const char* kApplication = R"(
<Application id="controls">
  <Script value="main.lua"/>
  <Resource type="font"><Font id="large" size="30"/></Resource>
  <Resource type="template">
    <Template id="Bar">
      <Texture color="FFDDDDDD"/>
      <View id="Thumb"><Texture color="FF0000FF"/></View>
      <View id="DecButton" size="10,10"><Texture color="FF666666"/></View>
      <View id="IncButton" size="10,10" anchors="12"><Texture color="FF666666"/></View>
    </Template>
    <Template id="HBar" value="hbar.xml"/>
    <Template id="VBar" value="vbar.xml"/>
  </Resource>
</Application>)";

// Inserting keeps an entry that the test already brought, so ImageTest's own main.lua stands in
// for the empty one here.
Files WithCommonFiles(Files files) {
  files.insert({"app.xml", kApplication});
  files.insert({"main.lua", ""});
  files.insert({"hbar.xml", R"(<View template="Bar" id="HScrollBar" size="0,10" anchors="13">
                                 <Controller type="HScrollBar"/></View>)"});
  files.insert({"vbar.xml", R"(<View template="Bar" id="VScrollBar" size="10,0" anchors="14">
                                 <Controller type="VScrollBar"/></View>)"});
  return files;
}

}  // namespace

ControlTest::ControlTest(Files files) : app_(WithCommonFiles(std::move(files))) {}

View& ControlTest::Show(const std::string& description) {
  // The old surface goes first because it was made for the old root, which Describe may replace.
  surface_.reset();
  root_ = &app_.Describe(description);
  surface_.emplace(*root_);
  return *root_;
}

void ControlTest::LogCustomEvents(std::string_view id) {
  On(Find(id).custom_event, [this](UIObject* sender, std::string_view name, const KivData& in, KivData&) {
    // A false from view "one" becomes "one OnCheckedChanged false"; an input with members adds "
    // key=value" for each.
    std::string line = sender->GetName() + ' ' + std::string(name);
    if (in.IsBool()) line += ' ' + in.GetString();
    for (const auto& [key, value] : in.Members()) line += ' ' + key + '=' + value.GetString();
    Note(std::move(line));
  });
}

}  // namespace Kiv::Testing
