/*
 * Creates a folder with a random name, fills it with files and zip archives, and removes it in the
 * destructor. Paths are kept as UTF-8 strings, which ToPath converts for the standard library,
 * because on Windows a plain std::string would be read in the system's code page. Failed writes
 * throw, while a file that cannot be opened for reading gives nullopt.
 */
#include "support/TempDir.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace Kiv::Testing {
namespace {

namespace fs = std::filesystem;

fs::path ToPath(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

}  // namespace

TempDir::TempDir(const Files& files) : TempDir(InFolder{}, {}, files) {}

TempDir TempDir::In(const std::string& parent) { return TempDir(InFolder{}, parent, {}); }

TempDir::TempDir(InFolder, const std::string& parent_folder, const Files& files) {
  const fs::path folder = parent_folder.empty() ? fs::temp_directory_path() : ToPath(parent_folder);
  const std::u8string parent = (folder / "kiv-").generic_u8string();
  std::random_device random;
  do {
    path_ = std::string(parent.begin(), parent.end()) + "é世-" + std::to_string(random());
  } while (!fs::create_directory(ToPath(path_)));
  for (const auto& [name, content] : files) Write(name, content);
}

TempDir::~TempDir() {
  // With an error code remove_all reports failures there instead of throwing, which in a
  // destructor would end the process.
  std::error_code ignored;
  fs::remove_all(ToPath(path_), ignored);
}

std::string TempDir::MakeFolder(std::string_view name) const {
  fs::create_directories(ToPath(Path(name)));
  return Path(name);
}

std::string TempDir::Write(std::string_view name, std::string_view content) const {
  const fs::path path = ToPath(Path(name));
  fs::create_directories(path.parent_path());
  if (!(std::ofstream(path, std::ios::binary) << content)) throw std::runtime_error("Cannot write " + Path(name));
  return Path(name);
}

std::string TempDir::WriteZip(std::string_view name, const Files& entries) const {
  // This creates the folders on the way and an empty file, which ZIP_TRUNCATE lets libzip replace.
  const std::string path = Write(name, "");
  zip_t* const archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  if (!archive) throw std::runtime_error("Cannot create " + path);
  for (const auto& [entry, content] : entries) {
    // The source only points to the content, which is read in zip_close, so `entries` must live
    // until then.
    zip_file_add(archive, entry.c_str(), zip_source_buffer(archive, content.data(), content.size(), 0),
                 ZIP_FL_ENC_UTF_8);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("Cannot write " + path);
  return path;
}

std::optional<std::string> TempDir::Read(std::string_view name) const { return ReadWholeFile(Path(name)); }

bool TempDir::Has(std::string_view name) const { return fs::exists(ToPath(Path(name))); }

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream file(ToPath(path), std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream content;
  // For an empty file this sets the fail bit of `content`, but the answer is still an empty string
  // and not nullopt.
  content << file.rdbuf();
  return std::move(content).str();
}

}  // namespace Kiv::Testing
