#pragma once

#include <kiv/http.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Kiv {

/// The text between the two double quotes that follow the first `key` of a command line; none when the key or either
/// quote is missing. A key is looked for outside the quoted values only, and need not begin a word.
std::optional<std::string> FindCommandLineValue(std::string_view command_line, std::string_view key);

/// What the command lines of the launcher have said, for the process. UI thread only.
///
/// Only what a line says is kept, so what follows from it, such as the folders, is worked out afresh for each start.
class StartupConfig {
 public:
  /// The folders of one start.
  struct Paths {
    /// With forward slashes, and without one at the end.
    std::string app;
    std::string storage;
    std::string cache;
    std::string dll;
  };

  /// A proxy record whose texts live as long as it does, each cut at 255 bytes.
  class Proxy {
   public:
    /// Null unless the line has a type, a host and a port, and the type is HTTP or SOCKS5.
    static std::unique_ptr<Proxy> Parse(std::string_view line);

    const KivHttpProxyInfo& Get() const { return info_; }

   private:
    using Text = std::array<char, 256>;

    Proxy() = default;

    Text host_{}, user_{}, password_{}, domain_{};
    KivHttpProxyInfo info_{};
  };

  StartupConfig() = default;
  StartupConfig(const StartupConfig&) = delete;
  StartupConfig& operator=(const StartupConfig&) = delete;

  static StartupConfig& GetInstance();

  /// Takes the keys that the line has; the others keep their values.
  void Parse(std::string_view command_line);

  Paths GetPaths() const;
  float GetScale() const { return scale_; }
  const std::string& GetSourceIpcName() const { return source_ipc_; }
  const std::string& GetDestinationIpcName() const { return destination_ipc_; }

  /// The proxy of the line at the first call, for good; null for none.
  const KivHttpProxyInfo* GetProxy();

 private:
  std::string app_;
  std::string storage_;
  std::string dll_;
  std::string source_ipc_;
  std::string destination_ipc_;
  std::string proxy_line_;
  float scale_ = 1;
  bool proxy_read_ = false;
  std::unique_ptr<Proxy> proxy_;
};

}  // namespace Kiv
