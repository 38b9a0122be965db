// Takes the place of Skia's empty header of this name, so that Skia and its users agree on the layout of its types.
#pragma once

#define SK_RELEASE
#define SK_SUPPORT_GPU 0

// Pixels are BGRA on every system, as they are on Windows.
#define SK_R32_SHIFT 16
