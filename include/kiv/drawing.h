/* Drawing: bitmaps, canvases, paths, gradients and fonts.
 *
 * Each handle belongs to the caller from its create function until its destroy function, and handles may be destroyed
 * in any order: a canvas keeps what it needs of its bitmap, gradient and font. These functions take no locks and need
 * no running application; a handle, and a canvas together with its bitmap, must be used by one thread at a time.
 *
 * A create function returns NULL on failure. A function that returns int returns 1 on success. Given NULL for a handle
 * or a pointer that it needs, a function does nothing and returns 0, false or NULL unless it says otherwise.
 *
 * Coordinates are pixels before the canvas's matrix, with y growing downward. Angles are radians, clockwise on the
 * screen. Colours are 0xAARRGGBB and not premultiplied.
 */
#ifndef KIV_DRAWING_H
#define KIV_DRAWING_H

#include <kiv/base.h>

typedef struct KivBitmap* BitmapHandle;
typedef struct KivCanvas* CanvasHandle;
typedef struct KivPath* PathHandle;
typedef struct KivGradient* GradientHandle;
typedef struct KivFont* FontHandle;

/* The right and bottom edges lie outside the rectangle. */
typedef struct KivRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} KivRect;

typedef struct KivSize {
  int32_t width;
  int32_t height;
} KivSize;

/* A rectangle of pixels to read and write in place. A pixel is the bytes B, G, R, A, with premultiplied alpha. */
typedef struct LockedBits {
  int32_t width;
  int32_t height;
  int32_t rowBytes; /* From the start of one row to the start of the next. */
  void* pixels;     /* The top left pixel. */
} LockedBits;

/* In each of the next five lists, an unknown value acts as the first. */
enum {
  KIV_BLEND_SRC_OVER = 0,
  KIV_BLEND_DST_OVER = 1,
  KIV_BLEND_SRC = 2,
  KIV_BLEND_SRC_IN = 3,
  KIV_BLEND_DST_IN = 4,
  KIV_BLEND_SRC_OUT = 5,
  KIV_BLEND_DST_OUT = 6,
  KIV_BLEND_SRC_ATOP = 7,
  KIV_BLEND_DST_ATOP = 8,
  KIV_BLEND_XOR = 9,
  KIV_BLEND_MULTIPLY = 10
};
enum { KIV_DRAW_FILL = 0, KIV_DRAW_STROKE = 1, KIV_DRAW_STROKE_AND_FILL = 2 };
enum { KIV_CAP_BUTT = 0, KIV_CAP_ROUND = 1, KIV_CAP_SQUARE = 2 };
enum { KIV_JOIN_MITER = 0, KIV_JOIN_ROUND = 1, KIV_JOIN_BEVEL = 2 };
enum { KIV_DASH_SOLID = 0, KIV_DASH_DASH = 1, KIV_DASH_DOT = 2, KIV_DASH_DASH_DOT = 3, KIV_DASH_DASH_DOT_DOT = 4 };

/* Text flags. With none, text goes to the top left of its box; centring wins over the far edge. */
enum { KIV_TEXT_HCENTER = 1, KIV_TEXT_RIGHT = 2, KIV_TEXT_VCENTER = 4, KIV_TEXT_BOTTOM = 8 };

/* Font flags. */
enum { KIV_FONT_ITALIC = 1, KIV_FONT_UNDERLINE = 2, KIV_FONT_STRIKE_THROUGH = 4 };

/* A transparent bitmap with rows of 4 * width bytes. Fails when a side is below 1 or the pixels do not fit in memory
 * or in 2 GiB. */
KIV_API BitmapHandle kivBitmapCreate(int width, int height);

/* A bitmap over the caller's premultiplied pixels, which are not copied and must outlive the bitmap and every canvas
 * on it. Fails when a side is below 1, `stride` is below 4 * width, the pixels exceed 2 GiB, or `pixels` or `stride`
 * is not a multiple of 4. */
KIV_API BitmapHandle kivBitmapCreateFromData(void* pixels, int width, int height, int stride);
KIV_API int kivBitmapDestroy(BitmapHandle bitmap);
KIV_API int kivBitmapGetSize(BitmapHandle bitmap, KivSize* size);

/* Gives the part of the bitmap inside `rect`, or all of it for NULL. When that is empty, `bits` gets no width, height
 * or pixels and the result is false. Pair each call with kivBitmapUnlockBits. */
KIV_API bool kivBitmapLockBits(BitmapHandle bitmap, const KivRect* rect, LockedBits* bits);
KIV_API int kivBitmapUnlockBits(BitmapHandle bitmap);

/* Multiplies each pixel's channels by its alpha, for a bitmap that was filled with plain colours. */
KIV_API int kivBitmapPreMultiply(BitmapHandle bitmap);

/* The colour of a premultiplied pixel; 0 for a transparent one. */
KIV_API uint32_t kivColorUnPreMultiply(uint32_t pixel);

/* A canvas without pixels, for measuring text: drawing on it changes nothing and it cannot be locked. */
KIV_API CanvasHandle kivCanvasCreate(int width, int height);

/* A canvas that draws into `bitmap`. Its paint starts out as a smooth, opaque black fill with a 12-pixel font. */
KIV_API CanvasHandle kivCanvasCreateFromBitmap(BitmapHandle bitmap);
KIV_API int kivCanvasDestroy(CanvasHandle canvas);

/* Saves the matrix, the clip and the paint, but not the dash style. Returns 1 plus the number of earlier saves that
 * are still open, or -1 on failure. */
KIV_API int kivCanvasSave(CanvasHandle canvas);

/* Undoes the latest save. Without one it resets the paint. */
KIV_API int kivCanvasRestore(CanvasHandle canvas);

/* These apply to what is drawn before the matrix so far does. */
KIV_API int kivCanvasTranslate(CanvasHandle canvas, float dx, float dy);
KIV_API int kivCanvasScale(CanvasHandle canvas, float sx, float sy);
KIV_API int kivCanvasRotate(CanvasHandle canvas, float radians);

/* Replaces the matrix by the one that maps `count` points (1 to 4, each an x and a y) onto as many others; four give a
 * perspective. When there is no such matrix, the result is false and the old one stays. */
KIV_API bool kivCanvasSetMapPolygon(CanvasHandle canvas, const float* from, const float* to, int count);

/* Gives the smallest rectangle of pixels around `rect` under the current matrix. */
KIV_API int kivCanvasGetMapRect(CanvasHandle canvas, const KivRect* rect, KivRect* mapped);

/* These narrow the clip, without smoothing its edges. */
KIV_API int kivCanvasClipRect(CanvasHandle canvas, const KivRect* rect);
KIV_API int kivCanvasClipPath(CanvasHandle canvas, PathHandle path);

/* Makes `rect`, or the whole clip for NULL, transparent. */
KIV_API int kivCanvasClear(CanvasHandle canvas, const KivRect* rect);

/* Fills `rect` with `color` in the paint's blend mode. For NULL it fills the whole clip, in KIV_BLEND_SRC_OVER. */
KIV_API int kivCanvasDrawColor(CanvasHandle canvas, uint32_t color, const KivRect* rect);

/* Shapes, drawn with the paint. Points and lines are always stroked. */
KIV_API int kivCanvasDrawPoint(CanvasHandle canvas, float x, float y);
KIV_API int kivCanvasDrawLine(CanvasHandle canvas, float x0, float y0, float x1, float y1);
KIV_API int kivCanvasDrawRectangle(CanvasHandle canvas, float x, float y, float width, float height);
KIV_API int kivCanvasDrawRoundRect(CanvasHandle canvas, float x, float y, float width, float height, float rx,
                                   float ry);
KIV_API int kivCanvasDrawEllipse(CanvasHandle canvas, float x, float y, float width, float height);
KIV_API int kivCanvasDrawCircle(CanvasHandle canvas, float cx, float cy, float radius);
KIV_API int kivCanvasDrawPath(CanvasHandle canvas, PathHandle path);

/* Scales the part `source` of the bitmap, or all of it for NULL, into `destination`, with the paint's alpha, blend
 * mode and smoothing. Smoothing may take in pixels just outside `source`. */
KIV_API int kivCanvasDrawBitmap(CanvasHandle canvas, BitmapHandle bitmap, const KivRect* source,
                                const KivRect* destination);

/* Draws `text` in `box`, placed by the KIV_TEXT_ flags. Invalid UTF-8 shows as U+FFFD.
 *
 * A single line is not clipped to the box. With `multiline`, lines break at white space, before ideographs and at line
 * ends; they start at the top whatever the flags say, and only those that fit whole are drawn. With `ellipsis`, a text
 * that does not fit ends in U+2026. */
KIV_API int kivCanvasDrawText(CanvasHandle canvas, const char* text, const KivRect* box, uint32_t flags, bool multiline,
                              bool ellipsis);

/* A single line is as wide as its glyphs' ink and as high as the font's line spacing. With `multiline` the size is the
 * box's width by the height of all lines. `flags` makes no difference. False for an empty text. */
KIV_API bool kivCanvasMeasureTextSize(CanvasHandle canvas, const char* text, const KivRect* box, uint32_t flags,
                                      bool multiline, KivSize* size);

/* The colour's own alpha counts only while the paint is opaque; a translucent paint keeps its alpha. */
KIV_API void kivCanvasSetColor(CanvasHandle canvas, uint32_t color);
KIV_API void kivCanvasSetAlpha(CanvasHandle canvas, uint8_t alpha);

/* 255 for a NULL canvas. */
KIV_API uint8_t kivCanvasGetAlpha(CanvasHandle canvas);

/* `mode` is a KIV_BLEND_ value. */
KIV_API void kivCanvasSetBlendMode(CanvasHandle canvas, uint8_t mode);
KIV_API uint8_t kivCanvasGetBlendMode(CanvasHandle canvas);

/* `style` is a KIV_DRAW_ value. */
KIV_API void kivCanvasSetDrawStyle(CanvasHandle canvas, int style);

/* The width starts out as 0, a hairline: one pixel wide under any matrix. A negative width is ignored. */
KIV_API void kivCanvasSetStrokeWidth(CanvasHandle canvas, float width);

/* 1 for a NULL canvas. */
KIV_API float kivCanvasGetStrokeWidth(CanvasHandle canvas);

/* `cap` is a KIV_CAP_ value and `join` a KIV_JOIN_ value. */
KIV_API void kivCanvasSetStrokeCap(CanvasHandle canvas, int cap);
KIV_API void kivCanvasSetStrokeJoin(CanvasHandle canvas, int join);

/* `style` is a KIV_DASH_ value. Dashes and gaps are three stroke widths long and dots one, and they always have round
 * caps. A hairline stays solid, and so does an outline that would have more than about 20,000 dashes. */
KIV_API void kivCanvasSetLineDashStyle(CanvasHandle canvas, int style);

/* Copies `count` lengths that are on and off in turn. They hold until the dash style, the stroke width or the cap
 * (unless it becomes round) is next changed. NULL, an odd count, a negative length or only zeros draw solid. */
KIV_API void kivCanvasSetLineDashPattern(CanvasHandle canvas, const float* intervals, int count);

/* Whether edges are anti-aliased and scaled bitmaps filtered. */
KIV_API void kivCanvasSetSmooth(CanvasHandle canvas, int smooth);
KIV_API void kivCanvasSetFont(CanvasHandle canvas, FontHandle font);

/* The gradient, as it is now, takes the place of the paint's colour until a restore. */
KIV_API void kivCanvasSetGradient(CanvasHandle canvas, GradientHandle gradient);

/* Gives the canvas's pixels inside `rect`, or all of them for NULL, whatever the matrix and the clip. When none are
 * inside, `bits` gets no width, height or pixels and the result is still true. False for a canvas without pixels. */
KIV_API bool kivCanvasLockBits(CanvasHandle canvas, const KivRect* rect, LockedBits* bits);
KIV_API int kivCanvasUnlockBits(CanvasHandle canvas);

/* An empty path. */
KIV_API PathHandle kivPathCreate(void);
KIV_API int kivPathDestroy(PathHandle path);

/* Empties the path. */
KIV_API void kivPathBegin(PathHandle path);
KIV_API void kivPathMoveTo(PathHandle path, float x, float y);
KIV_API void kivPathLineTo(PathHandle path, float x, float y);
KIV_API void kivPathQuadraticCurveTo(PathHandle path, float cx, float cy, float x, float y);
KIV_API void kivPathBezierCurveTo(PathHandle path, float c1x, float c1y, float c2x, float c2y, float x, float y);

/* Rounds the corner at (x1, y1) on the way from the current point to (x2, y2). */
KIV_API void kivPathArcTo(PathHandle path, float x1, float y1, float x2, float y2, float radius);

/* An arc that a line joins to the current point. Angles a full turn or more apart give a whole clockwise circle. */
KIV_API void kivPathAddArc(PathHandle path, float cx, float cy, float radius, float start, float end,
                           int anticlockwise);

/* Each of these adds a closed, clockwise contour. */
KIV_API void kivPathAddCircle(PathHandle path, float cx, float cy, float radius);
KIV_API void kivPathAddEllipse(PathHandle path, float x, float y, float width, float height);
KIV_API void kivPathAddRectangle(PathHandle path, float x, float y, float width, float height);
KIV_API void kivPathAddRoundRect(PathHandle path, float x, float y, float width, float height, float rx, float ry);

/* Closes the current contour. */
KIV_API void kivPathClose(PathHandle path);

/* Gives the smallest rectangle around all points, control points included. */
KIV_API void kivPathGetBounds(PathHandle path, KivRect* bounds);

/* A gradient along a line, or from one circle to another. The end colours continue beyond the ends, and a gradient
 * without stops is transparent. */
KIV_API GradientHandle kivGradientCreateLinear(float x0, float y0, float x1, float y1);
KIV_API GradientHandle kivGradientCreateRadial(float x0, float y0, float r0, float x1, float y1, float r1);

/* Ignored unless `offset` is from 0 to 1. Stops at the same offset keep their order and make a hard edge. */
KIV_API void kivGradientAddColorStop(GradientHandle gradient, float offset, uint32_t color);
KIV_API int kivGradientDestroy(GradientHandle gradient);

/* The installed face closest to `weight` (400 is normal, 700 bold) and the KIV_FONT_ flags, `size` pixels high. A
 * NULL, empty or unknown family means the default one. */
KIV_API FontHandle kivFontCreate(const char* family, uint32_t flags, int weight, uint32_t size);
KIV_API int kivFontDestroy(FontHandle font);

/* Whether a font family of that name is installed. Only the first 31 characters count. */
KIV_API bool kivFontCheckLocalized(const char* family);

#endif
