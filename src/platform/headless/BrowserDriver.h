#pragma once

#include <string>
#include <vector>

namespace Kiv::Platform::Headless {

/// The URLs that were handed over to be opened since the last call. None of them was opened.
std::vector<std::string> TakeOpenedUrls();

}  // namespace Kiv::Platform::Headless
