#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace Kiv::Testing {
namespace {

// Windows has every locale; a Debian machine has only those it made, and the build makes one for the tests.
#ifdef _WIN32
constexpr const char* kNames[] = {"German_Germany.1252"};
#else
constexpr const char* kNames[] = {"de_DE.UTF-8", "de_DE.utf8"};
#endif

bool WritesAComma() {
  char text[8];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  return std::string_view(text) == "1,5";
}

}  // namespace

CommaLocale::CommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
#ifdef KIV_TEST_LOCALES
  if (!std::getenv("LOCPATH")) setenv("LOCPATH", KIV_TEST_LOCALES, 0);
#endif
  for (const char* name : kNames) {
    if (std::setlocale(LC_ALL, name) && WritesAComma()) return;
  }
  ADD_FAILURE() << "No locale with a decimal comma: scripts/install-packages installs what makes one";
}

CommaLocale::~CommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }

int CountPointsDuring(const std::function<void()>& work) {
  std::atomic<bool> done = false;
  int points = 0;
  // At least as many as it takes the work to start.
  std::thread writer([&] {
    for (int i = 0; i < 200'000 || !done; ++i) {
      char text[8];
      std::snprintf(text, sizeof text, "%.1f", 1.5);
      points += text[1] == '.';
    }
  });
  work();
  done = true;
  writer.join();
  return points;
}

}  // namespace Kiv::Testing
