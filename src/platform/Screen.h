#pragma once

#include <cstdint>

// The primary screen. With no screen, every measure is 0.
namespace Kiv::Platform {

struct ScreenSize {
  int32_t width = 0;
  int32_t height = 0;
};

struct ScreenArea {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

ScreenSize GetScreenSize();
/// The part of the screen that the task bar and other docked bars leave to windows.
ScreenArea GetWorkArea();

}  // namespace Kiv::Platform
