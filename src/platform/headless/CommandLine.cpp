#include "platform/CommandLine.h"

#include <fstream>
#include <iterator>

namespace Kiv::Platform {

std::optional<std::vector<std::string>> GetCommandLineArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  if (!file) return std::nullopt;
  const std::string all{std::istreambuf_iterator<char>(file), {}};
  // Each argument ends with a NUL.
  std::vector<std::string> arguments;
  for (size_t start = 0, end; start < all.size(); start = end + 1) {
    end = all.find('\0', start);
    if (end == all.npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
  }
  return arguments;
}

}  // namespace Kiv::Platform
