#pragma once

#include <cstdint>

/// The button of a mouse event. The same bits in its key flags tell which buttons are held.
namespace Kiv::MouseButton {

inline constexpr uint32_t kLeft = 1;
inline constexpr uint32_t kRight = 2;
inline constexpr uint32_t kMiddle = 16;
inline constexpr uint32_t kExtra1 = 32;
inline constexpr uint32_t kExtra2 = 64;

}  // namespace Kiv::MouseButton
