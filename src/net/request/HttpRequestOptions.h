#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Kiv {

/// What a request carries besides its URL and its body.
struct HttpRequestOptions {
  int32_t timeout = 0;  ///< In milliseconds; 0 for none.
  std::string cookie;
  std::map<std::string, std::string> headers;  ///< Sent in this order.
};

}  // namespace Kiv
