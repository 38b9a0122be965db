#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Geometry.h"

namespace Kiv::Testing {

/// The bytes of a PNG file. `pixels` are 0xAARRGGBB, not premultiplied, row by row. The file has an alpha channel only
/// when some pixel needs one.
std::string EncodePng(KivSize size, const std::vector<uint32_t>& pixels);

/// The bytes of a PNG file whose pixels all have one colour.
std::string SolidPng(KivSize size, uint32_t colour);

}  // namespace Kiv::Testing
