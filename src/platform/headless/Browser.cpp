#include "platform/Browser.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/headless/BrowserDriver.h"

namespace Kiv::Platform {
namespace {

std::vector<std::string> opened_urls;

}  // namespace

// There is no browser: the URL is only written down.
bool OpenUrl(std::string_view url) {
  opened_urls.emplace_back(url);
  return false;
}

std::vector<std::string> Headless::TakeOpenedUrls() { return std::exchange(opened_urls, {}); }

}  // namespace Kiv::Platform
