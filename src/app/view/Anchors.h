#pragma once

#include <cstdint>

/// The sides of its surroundings that something keeps its distance to, as bits.
namespace Kiv::Anchors {

inline constexpr uint8_t kLeft = 1;
inline constexpr uint8_t kTop = 2;
inline constexpr uint8_t kRight = 4;
inline constexpr uint8_t kBottom = 8;

inline constexpr uint8_t kDefault = kLeft | kTop;
inline constexpr uint8_t kAll = kLeft | kTop | kRight | kBottom;

}  // namespace Kiv::Anchors
