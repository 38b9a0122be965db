#pragma once

#include <string>

namespace Kiv::Testing {

/// For its lifetime, the whole process is in a locale that writes one and a half as "1,5", as a host may set one. A
/// failure to find one fails the test.
class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

 private:
  std::string previous_;
};

}  // namespace Kiv::Testing
