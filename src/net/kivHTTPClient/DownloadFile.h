#pragma once

#include <uv.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "net/kivHTTPClient/TestHooks.h"

// The client's file operations, each done at once on the thread that calls it: a worker's, or the loop's for a short
// one.
namespace Kiv::Http {

/// The size of the file at `path`; none when there is no file there, or a folder.
std::optional<uint64_t> FileSize(const std::string& path);
/// The open file, or a libuv error.
uv_file OpenFile(const std::string& path, int flags);
/// The system's answer to closing, 0 or a libuv error; the handle is gone either way.
int CloseFile(uv_file& file);
/// The bytes written, or a libuv error.
int WriteAt(uv_file file, const uv_buf_t* buffers, unsigned count, int64_t offset);
/// Closing may be where the system reports that the bytes could not be stored.
int CloseDownloadFile(uv_file& file);
/// A file's device and its number there, which name it whatever path leads to it; none when they cannot be read.
std::optional<std::pair<uint64_t, uint64_t>> IdentityOf(uv_file file);
std::optional<std::pair<uint64_t, uint64_t>> IdentityAt(const std::string& path);
/// Whether a test has made this step fail, once.
bool Refused(TestHooks::FileStep step);

}  // namespace Kiv::Http
