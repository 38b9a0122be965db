#include "foundation/FileSystemManager.h"
#include "support/TempDir.h"

// Damages a small archive: each three bytes of the input are a position and the byte to put there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Kiv;
  static const Testing::TempDir dir;
  static const std::string good =
      *Testing::ReadWholeFile(dir.WriteZip("good.zip", {{"stored", "abc"}, {"packed", std::string(40'000, 'x')}}));

  std::string archive = good;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    archive[(data[i] << 8 | data[i + 1]) % archive.size()] = static_cast<char>(data[i + 2]);
  }
  const auto files = MakeRef<FileSystemManager>();
  files->Mount("app:", dir.Write("damaged.zip", archive));
  for (const char* name : {"stored", "packed"}) {
    files->ReadFile(name);
    if (const std::unique_ptr<IFile> file = files->OpenFile(name)) {
      file->Seek(-1, SeekOrigin::kEnd);
      file->Seek(1, SeekOrigin::kStart);
    }
  }
  return 0;
}
