#include "runtime/StartupConfig.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "foundation/Strings.h"

namespace Kiv {
namespace {

// Reads a proxy line as the format "%[^,], %[^,], %u, %[^,], %[^,], %[^,]" does, one field after another.
class ProxyScanner {
 public:
  explicit ProxyScanner(std::string_view line) : rest_(line) {}

  // Up to the next comma; at least one character.
  std::optional<std::string_view> Text() {
    if (!Separated()) return std::nullopt;
    const std::string_view text = rest_.substr(0, rest_.find(','));
    if (text.empty()) return std::nullopt;
    rest_.remove_prefix(text.size());
    return text;
  }

  // Digits after white space, with a sign as strtoul takes it.
  std::optional<uint32_t> Number() {
    if (!Separated()) return std::nullopt;
    const std::string text(rest_.substr(0, rest_.find(',')));
    char* end = nullptr;
    const unsigned long number = std::strtoul(text.c_str(), &end, 10);
    if (end == text.c_str()) return std::nullopt;
    rest_.remove_prefix(static_cast<size_t>(end - text.c_str()));
    return static_cast<uint32_t>(number);
  }

 private:
  // Every field after the first needs the comma, after which white space is skipped.
  bool Separated() {
    if (std::exchange(first_, false)) return true;
    if (!rest_.starts_with(',')) return false;
    rest_ = TrimLeft(rest_.substr(1));
    return true;
  }

  std::string_view rest_;
  bool first_ = true;
};

const char* CopyText(std::array<char, 256>& buffer, std::string_view text) {
  const size_t length = std::min(text.size(), buffer.size() - 1);
  std::copy_n(text.data(), length, buffer.data());
  buffer[length] = '\0';
  return buffer.data();
}

}  // namespace

std::optional<std::string> FindCommandLineValue(std::string_view command_line, std::string_view key) {
  bool quoted = false;
  for (size_t at = 0; at < command_line.size(); ++at) {
    if (command_line[at] == '"') {
      quoted = !quoted;
    } else if (!quoted && command_line.substr(at).starts_with(key)) {
      const size_t open = command_line.find('"', at + key.size());
      const size_t close = open == std::string_view::npos ? open : command_line.find('"', open + 1);
      if (close == std::string_view::npos) return std::nullopt;
      return std::string(command_line.substr(open + 1, close - open - 1));
    }
  }
  return std::nullopt;
}

std::unique_ptr<StartupConfig::Proxy> StartupConfig::Proxy::Parse(std::string_view line) {
  ProxyScanner scanner(line);
  const std::optional<std::string_view> type = scanner.Text();
  const std::optional<std::string_view> host = type ? scanner.Text() : std::nullopt;
  const std::optional<uint32_t> port = host ? scanner.Number() : std::nullopt;
  if (!port) return nullptr;
  const uint32_t kind = EqualsIgnoringCase(*type, "HTTP")     ? KIV_HTTP_PROXY_HTTP
                        : EqualsIgnoringCase(*type, "SOCKS5") ? KIV_HTTP_PROXY_SOCKS5
                                                              : KIV_HTTP_PROXY_NONE;
  if (kind == KIV_HTTP_PROXY_NONE) return nullptr;

  std::unique_ptr<Proxy> proxy(new Proxy);
  const std::optional<std::string_view> user = scanner.Text();
  const std::optional<std::string_view> password = user ? scanner.Text() : std::nullopt;
  const std::optional<std::string_view> domain = password ? scanner.Text() : std::nullopt;
  proxy->info_ = {
      .type = kind,
      .host = CopyText(proxy->host_, *host),
      .port = static_cast<uint16_t>(*port),
      .user = CopyText(proxy->user_, user.value_or("")),
      .password = CopyText(proxy->password_, password.value_or("")),
      .domain = CopyText(proxy->domain_, domain.value_or("")),
  };
  return proxy;
}

StartupConfig& StartupConfig::GetInstance() {
  static StartupConfig instance;
  return instance;
}

void StartupConfig::Parse(std::string_view command_line) {
  const auto take = [command_line](std::string_view key, std::string& field) {
    if (std::optional<std::string> value = FindCommandLineValue(command_line, key)) field = std::move(*value);
  };
  take("app", app_);
  take("storage", storage_);
  take("dllpath", dll_);
  take("destipc", destination_ipc_);
  take("srcipc", source_ipc_);
  take("proxy", proxy_line_);
  std::string scale;
  take("scale", scale);
  if (!scale.empty()) scale_ = static_cast<float>(ReadDouble(scale));
}

StartupConfig::Paths StartupConfig::GetPaths() const {
  Paths paths{.app = WithForwardSlashes(app_)};
  if (paths.app.ends_with('/')) paths.app.pop_back();
  const size_t slash = paths.app.rfind('/');
  if (storage_.empty()) {
    paths.storage = paths.app + ".storage";
  } else if (slash != std::string::npos) {
    paths.storage = storage_ + '/' + paths.app.substr(slash + 1) + ".storage";
  } else {
    paths.storage = storage_;
  }
  paths.cache = paths.storage + "/.webcache";
  paths.dll = dll_.empty() ? paths.app + ".dll" : dll_;
  return paths;
}

const KivHttpProxyInfo* StartupConfig::GetProxy() {
  if (!std::exchange(proxy_read_, true)) proxy_ = Proxy::Parse(proxy_line_);
  return proxy_ ? &proxy_->Get() : nullptr;
}

}  // namespace Kiv
