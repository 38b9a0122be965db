/*
 * Turns premultiplied pixels back into plain colours through Skia's unpremultiply helper.
 */
#include "graphics/Color.h"

#include "include/core/SkUnPreMultiply.h"

namespace Kiv::Graphic {

Color UnPreMultiply(Pixel pixel) { return SkUnPreMultiply::PMColorToColor(pixel); }

}  // namespace Kiv::Graphic
