#pragma once

#include <functional>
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

/// Runs `work` while another thread formats one and a half, again and again, and counts the times that it came out
/// with a point: under a CommaLocale, each is a moment when `work` had switched the whole process's locale.
int CountPointsDuring(const std::function<void()>& work);

}  // namespace Kiv::Testing
