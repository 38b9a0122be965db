#pragma once

#include "foundation/Geometry.h"

/// The process's number of physical pixels per logical unit. It is read wherever a surface is made, so a change
/// affects only later surfaces.
namespace Kiv::PixelScale {

/// 1 until it is set.
float Get();

/// Ignores a scale that is not positive and finite.
void Set(float scale);

/// The pixels that a logical size takes at `scale`, rounded toward zero.
KivSize ToPixelSize(KivSize size, float scale = Get());

/// How many logical units past a changed part of a picture a change can show, once that picture is drawn scaled onto
/// the pixels of another: none at a whole scale, where the two grids meet and pixels are copied one for one.
int32_t GetFilterReach();

/// The logical rectangle that lies inside a physical one.
KivRect ToLogicalRect(const KivRect& rect);

}  // namespace Kiv::PixelScale
