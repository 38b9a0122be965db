#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Kiv::Testing {

/// File contents by relative path.
using Files = std::map<std::string, std::string>;

/// A new folder that is removed, with all in it, at the end of its scope. Its name is not ASCII, so every test that
/// touches a file also shows that such paths work. Paths are UTF-8.
class TempDir {
 public:
  /// In the system's temporary folder.
  explicit TempDir(const Files& files = {});
  /// In `parent`, which must exist.
  static TempDir In(const std::string& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string Path(std::string_view name) const { return path_ + '/' + std::string(name); }

  // Each of these creates the folders on the way and answers the full path.
  std::string MakeFolder(std::string_view name) const;
  std::string Write(std::string_view name, std::string_view content) const;
  std::string WriteZip(std::string_view name, const Files& entries) const;

  /// Empty when there is no such file.
  std::optional<std::string> Read(std::string_view name) const;
  bool Has(std::string_view name) const;

 private:
  struct InFolder {};
  TempDir(InFolder, const std::string& parent, const Files& files);

  std::string path_;
};

/// The content of any file; empty when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace Kiv::Testing
