#pragma once

#include <type_traits>

namespace Kiv {

/// Runs code that C has called: an export, or a callback from the system or a library. No exception may travel
/// through C, so one that gets this far (in practice, exhausted memory) becomes the result `failure`.
template <class Body>
std::invoke_result_t<Body> Guarded(std::invoke_result_t<Body> failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

/// The same where failure is 0, false, null or nothing.
template <class Body>
std::invoke_result_t<Body> Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return std::invoke_result_t<Body>();
  }
}

}  // namespace Kiv
