/*
 * Mounts folders and ZIP archives under names such as "app:" and checks what can be read, written
 * and reached through them. The package tests run twice over the same content, once unpacked and
 * once zipped, so both kinds of mount have to give the same answers. The rest cover refused
 * mounts, the creation of folders, paths that climb out of a mount and archives with a flipped
 * bit.
 */
#include "foundation/FileSystemManager.h"
#include "foundation/XmlParser.h"
#include "support/TempDir.h"
#include "support/Test.h"

namespace Kiv {
namespace {

// Long enough for several reads, and compressible.
std::string LongText() {
  // The root element makes this well-formed XML, so that in the damage test only the damage can
  // make LoadXmlFile fail.
  std::string text = "<a>";
  for (int i = 0; i < 20'000; ++i) text += std::to_string(i) + ' ';
  return text + "</a>";
}

class FileSystemTest : public testing::Test {
 protected:
  // secret.txt lies beside the mounted "folder" and "zip", where "../secret.txt" would find it.
  // Members are destroyed in reverse order, so the manager is released before the directory.
  const Testing::TempDir dir_{{{"secret.txt", "outside"}}};
  RefPtr<FileSystemManager> files_ = MakeRef<FileSystemManager>();
};

// The same package as a folder and as an archive.
class PackageFilesTest : public FileSystemTest, public testing::WithParamInterface<std::string_view> {
  void SetUp() override {
    const Testing::Files package = {{"icons/é.txt", "icon"}, {"empty", ""}, {"long.xml", LongText()}};
    for (const auto& [name, content] : package) dir_.Write("folder/" + name, content);
    dir_.WriteZip("zip", package);
    ASSERT_TRUE(files_->Mount("app:", dir_.Path(GetParam())));
  }
};
INSTANTIATE_TEST_SUITE_P(, PackageFilesTest, testing::Values("folder", "zip"));

TEST_P(PackageFilesTest, ResolvesPaths) {
  EXPECT_EQ(files_->ReadFile("app:icons/é.txt"), "icon");
  EXPECT_EQ(files_->ReadFile("icons\\é.txt"), "icon");
  EXPECT_EQ(files_->ReadFile("empty"), "");
  EXPECT_EQ(files_->ReadFile("long.xml"), LongText());
  for (const char* path : {"", "app:", "APP:empty", ":empty", "C:/empty", "missing", "icons", "../secret.txt"}) {
    EXPECT_EQ(files_->OpenFile(path), nullptr) << path;
  }
}

TEST_P(PackageFilesTest, AFileSeeksBothWaysAndOutlivesItsMount) {
  const std::unique_ptr<IFile> file = files_->OpenFile("long.xml");
  // This drops the fixture's reference to the manager; the open file has to keep what it needs by
  // itself.
  files_ = nullptr;
  const std::string text = LongText();
  const int64_t size = std::ssize(text);
  const struct {
    int64_t offset;
    SeekOrigin origin;
    int64_t position;
  } seeks[] = {{50'000, SeekOrigin::kStart, 50'000},
               {-30'008, SeekOrigin::kCurrent, 20'000},
               {-5, SeekOrigin::kEnd, size - 5},
               {0, SeekOrigin::kStart, 0}};
  // Each read moves the position, which the next row counts on: 8 bytes read at 50,000 leave it at
  // 50,008, and 30,008 back from there is 20,000. The row at size - 5 gets 5 of 8 bytes and sets
  // Eof, which the seek to 0 has to clear again.
  for (const auto& [offset, origin, position] : seeks) {
    ASSERT_TRUE(file->Seek(offset, origin));
    EXPECT_EQ(file->Tell(), position);
    std::string read(8, '\0');
    read.resize(file->Read(read.data(), read.size()).value());
    EXPECT_EQ(read, text.substr(position, 8));
    EXPECT_EQ(file->Eof(), read.size() < 8);
  }
  EXPECT_FALSE(file->Seek(-1, SeekOrigin::kStart));
}

TEST_F(FileSystemTest, RefusesWhatCannotBeMounted) {
  for (const std::string& target : {dir_.Path("missing"), dir_.Path("secret.txt"), dir_.Write("empty.zip", "")}) {
    EXPECT_FALSE(files_->Mount("app:", target)) << target;
  }
  EXPECT_TRUE(files_->Mount("app:", dir_.Path()));
  // A name that is taken stays with its first mount, as the native path below shows.
  EXPECT_FALSE(files_->Mount("app:", dir_.MakeFolder("other")));
  EXPECT_EQ(files_->GetNativePath("app:a\\b.lua"), dir_.Path("a/b.lua"));
  EXPECT_EQ(files_->GetNativePath("b.lua"), "");

  files_->Unmount("app:");
  EXPECT_EQ(files_->OpenFile("secret.txt"), nullptr);
}

TEST_F(FileSystemTest, OnlyWritingCreatesFolders) {
  ASSERT_TRUE(files_->Mount("storage:", dir_.Path()));
  EXPECT_EQ(files_->OpenFile("storage:logs/2024/a.txt", OpenMode::kReadUpdate), nullptr);
  EXPECT_FALSE(dir_.Has("logs"));

  // The temporary file is closed at the end of the statement, so the append that follows finds
  // "one" already written.
  EXPECT_EQ(files_->OpenFile("storage:logs/2024/a.txt", OpenMode::kWrite)->Write("one", 3), 3u);
  EXPECT_EQ(files_->OpenFile("storage:logs/2024/a.txt", OpenMode::kAppend)->Write("two", 3), 3u);
  EXPECT_EQ(dir_.Read("logs/2024/a.txt"), "onetwo");
}

TEST_F(FileSystemTest, NoPathLeavesItsMount) {
  dir_.Write("package/sub/file", "inside");
  ASSERT_TRUE(files_->Mount("app:", dir_.Path("package")));
  EXPECT_EQ(files_->ReadFile("sub/../sub/./file"), "inside");

  using namespace std::string_literals;
  // The suffix s keeps the NUL inside the last path, where a plain C string would end.
  // "app:../package/sub/file" is refused although it leads back into the mount, because it steps
  // out on the way.
  for (const std::string& path : {"app:../made/x"s, "app:sub\\..\\..\\made\\x"s, "app:/.//../made/x"s,
                                  "app:../package/sub/file"s, "app:.. /made/x"s, "app:..\0/x"s}) {
    EXPECT_EQ(files_->OpenFile(path, OpenMode::kWrite), nullptr) << path;
    EXPECT_EQ(files_->GetNativePath(path), "") << path;
  }
  EXPECT_FALSE(dir_.Has("made"));
}

TEST_F(FileSystemTest, ADamagedEntryFailsToRead) {
  dir_.WriteZip("good.zip", {{"long.xml", LongText()}});
  const std::string good = dir_.Read("good.zip").value();
  // The first 100 and last 200 bytes are left alone, since a ZIP archive keeps the entry's header
  // in front and its directory at the end. Mounting therefore still succeeds, and the error has to
  // show when the entry is read.
  for (size_t damaged_byte = 100; damaged_byte < good.size() - 200; damaged_byte += good.size() / 7) {
    std::string damaged = good;
    damaged[damaged_byte] ^= 0x10;
    files_->Unmount("app:");
    ASSERT_TRUE(files_->Mount("app:", dir_.Write("damaged.zip", damaged)));
    EXPECT_FALSE(files_->ReadFile("long.xml")) << damaged_byte;
    EXPECT_FALSE(LoadXmlFile("long.xml", *files_)) << damaged_byte;
  }
}

}  // namespace
}  // namespace Kiv
