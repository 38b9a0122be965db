/*
 * Reads app manifests in three ways: as a record from parsed XML, as a version verdict from
 * kivCheckAppVersion and as JSON text from kivGetAppManifest. The last two take the path of a
 * package, which the tests build with a manifest.xml of their own.
 */
#include "app/Manifest.h"

#include "foundation/XmlParser.h"
#include "support/Package.h"
#include "support/Test.h"

namespace Kiv {
namespace {

using Testing::Package;
using Testing::PackageForm;

TEST(ManifestTest, LaterElementsOverwriteAndPermissionsAddUp) {
  const ManifestRecord record = ManifestReader::Read(*XmlParseString(R"(
      <Manifest>
        <Application version="9.9.9.9"/><Application version="1.65538.3"/>
        <Platform minver="1" targetver="0x10"/><Platform minver="2"/>
        <Permission value="net"/><Permission/><Signature type="300" value="abc"/>
      </Manifest>)"));
  EXPECT_EQ(record.version, 0x0001'0002'0003'0000u);
  EXPECT_EQ(record.min_version, 2u);
  // The second Platform element has no targetver, so 0x10 from the first one stays.
  EXPECT_EQ(record.target_version, 16u);
  EXPECT_THAT(record.permissions, ElementsAre("net", ""));
  // The type 300 is limited to 255, not cut to its low bits, which would give 44.
  EXPECT_EQ(record.signature_type, 255);
  EXPECT_EQ(record.signature_value, "abc");
}

TEST(ManifestTest, TheVersionCheckComparesThePlatformVersions) {
  const std::pair<const char*, int> kCases[] = {
      {R"(<Manifest><Platform minver="3" targetver="2"/></Manifest>)", 0},
      {R"(<Manifest><Platform minver="1" targetver="2"/></Manifest>)", 1},
      {R"(<Manifest><Platform minver="1" targetver="1"/></Manifest>)", 2},
      // The two are compared with each other alone: one that needs a newer platform than this is no less fit.
      {R"(<Manifest><Platform minver="9" targetver="9"/></Manifest>)", 1},
      {R"(<Other><Platform minver="3" targetver="2"/></Other>)", 2},
      {"<Manifest", 2},
  };
  for (const auto& [text, answer] : kCases) {
    const Package package({{"manifest.xml", text}}, PackageForm::kZip);
    EXPECT_EQ(kivCheckAppVersion(package.Path().c_str()), answer) << text;
  }
  // A missing package gets the same answer as a manifest that cannot be parsed, but a null path
  // gets 0, like a minver above the targetver.
  EXPECT_EQ(kivCheckAppVersion("no such package"), 2);
  EXPECT_EQ(kivCheckAppVersion(nullptr), 0);
}

TEST(ManifestTest, AHostAsksForTheSizeAndThenForTheText) {
  const Package package({{"manifest.xml", R"(<Manifest><Permission value="net"/></Manifest>)"}});
  const char* const path = package.Path().c_str();
  unsigned needed = 0;
  // The result is 0 because a size of 0 is too small, yet the call stores the size that is needed.
  EXPECT_EQ(kivGetAppManifest(path, nullptr, &needed), 0);

  std::string buffer(needed, '?');
  // One byte too few must leave the buffer untouched. As the call corrects the size again, the
  // next two succeed, the first of them even without a buffer.
  unsigned size = needed - 1;
  EXPECT_EQ(kivGetAppManifest(path, buffer.data(), &size), 0);
  EXPECT_THAT(buffer, Each('?'));
  EXPECT_EQ(kivGetAppManifest(path, nullptr, &size), 1);
  EXPECT_EQ(kivGetAppManifest(path, buffer.data(), &size), 1);
  // The size includes the closing zero, which is therefore the last byte.
  EXPECT_EQ(buffer.find('\0'), needed - 1);
  EXPECT_EQ(Json(buffer.c_str()), Json(R"({"Manifest": {"Permission": {"value": "net"}}})"));

  package.Dir().Write("package/manifest.xml", "<Manifest");
  for (const char* unreadable : {path, "", "no such package"})
    EXPECT_EQ(kivGetAppManifest(unreadable, nullptr, &size), 0);
  // Failing to read a manifest also returns 0 but leaves the size alone, unlike a buffer that is
  // too small.
  EXPECT_EQ(size, needed);
}

}  // namespace
}  // namespace Kiv
