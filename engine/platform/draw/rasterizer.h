#pragma once

// The rasterizer behind the drawing device: triangles with affine texture
// coordinates and Gouraud colour, lines one pixel wide, the two-stage colour
// combiner, specular add, alpha test, blending and the colour-write mask,
// all clipped to a rectangle of the target.
//
// Pixel centres lie at integer screen coordinates. Positions are snapped to
// 1/256 pixel and coverage follows a top-left rule, so triangles that share
// an edge cover each pixel once. Colour arithmetic is integer; set-up is
// done in double precision in a fixed order, so results do not depend on the
// machine.

#include <cstdint>

struct sRasterVertex {
    float x; // screen position, pixel centres at integers
    float y;
    uint32_t diffuse; // ARGB
    uint32_t specular;
    float u0; // stage-0 texture coordinates (0..1 across the texture)
    float v0;
    float u1; // stage-1 texture coordinates
    float v1;
};

struct sRasterTexture {
    const uint32_t *texels = nullptr; // ARGB, null for no texture
    int width = 0;
    int height = 0;
    int pitch = 0;        // in pixels
    uint32_t alphaOr = 0; // ORed into every texel
    bool wrapU = false;   // else clamp
    bool wrapV = false;
    bool linear = true; // bilinear, else nearest
    // Optional: texel (0, 0) of a copy of the texels inside a border of one
    // texel repeating the edge ones, rows width + 2 apart; with it, clamped
    // bilinear filtering fetches the pixels at the edge without clamping.
    const uint32_t *bordered = nullptr;
};

struct sRasterStage {
    uint32_t colorOp = 1;
    uint32_t colorArg1 = 2;
    uint32_t colorArg2 = 1;
    uint32_t alphaOp = 1;
    uint32_t alphaArg1 = 2;
    uint32_t alphaArg2 = 1;
};

struct sRasterState {
    uint32_t *target = nullptr;
    int pitch = 0; // in pixels
    // Clip rectangle, half-open, already inside the target.
    int clipX0 = 0;
    int clipY0 = 0;
    int clipX1 = 0;
    int clipY1 = 0;

    sRasterTexture tex[2];
    sRasterStage stage[2];
    uint32_t textureFactor = 0xFFFFFFFF;
    bool specular = false;
    bool alphaTest = false;
    uint32_t alphaFunc = 8; // always
    uint32_t alphaRef = 0;
    bool blend = false;
    uint32_t srcBlend = 2; // one
    uint32_t dstBlend = 1; // zero
    uint32_t writeMask = 0xF;
    uint32_t cull = 1; // none
    bool flat = false;
    bool lastPixel = true;
};

struct sRasterCounters {
    uint64_t triangles = 0;
    uint64_t fastRects = 0;
    uint64_t quads = 0; // parallelograms drawn as one shape
    uint64_t cellStrips = 0;
};

// Draws one triangle. Flat shading takes the colours of the first vertex.
void rasterTriangle(const sRasterState &state, const sRasterVertex &a, const sRasterVertex &b,
                    const sRasterVertex &c, sRasterCounters *counters);

// Draws the quad made of the triangles (tl, tr, bl) and (bl, tr, br) when
// it is an axis-aligned rectangle with axis-aligned texture mapping and the
// same colours at every corner; returns false (drawing nothing) otherwise.
bool rasterAxisQuad(const sRasterState &state, const sRasterVertex &tl, const sRasterVertex &tr,
                    const sRasterVertex &bl, const sRasterVertex &br, sRasterCounters *counters);

// Draws the quad made of the triangles (tl, tr, bl) and (bl, tr, br) as one
// shape when its snapped corners form a parallelogram (br within 2/256
// pixel of tr + bl - tl), both triangles turn the same way and every
// attribute is linear across it (tl + br = tr + bl exactly): the pixels of
// the two triangles, each once, one span a row, with one set of attribute
// planes through tl, tr and bl. Returns false (drawing nothing) otherwise.
bool rasterQuad(const sRasterState &state, const sRasterVertex &tl, const sRasterVertex &tr,
                const sRasterVertex &bl, const sRasterVertex &br, sRasterCounters *counters);

// Asks the processor to fetch the target's rows under the bounding box of
// count corners ahead of drawing there; changes nothing.
void rasterPrefetch(const sRasterState &state, const sRasterVertex *const *corners, int count);

// Draws a triangle strip that is one row of axis-aligned cells (vertex pairs
// top, bottom at whole pixels, the columns left to right, the same top and
// bottom throughout) without textures, its colours passed through as they
// are: each cell's triangles (tl, bl, tr) and (tr, bl, br) row by row across
// the strip. Returns false (drawing nothing) for any other strip or state.
constexpr int kCellStripMaxVertices = 512;
constexpr int kCellBlockPixels = 1 << 18; // the most a strip colours before it blends
bool rasterCellStrip(const sRasterState &state, const sRasterVertex *const *vertices, int count,
                     sRasterCounters *counters);

// Draws a line one pixel wide; the end pixel only when withEnd is set.
void rasterLine(const sRasterState &state, const sRasterVertex &a, const sRasterVertex &b,
                bool withEnd);

// Tests: draw with the portable code only (the vector code must give the
// same pixels).
void rasterSetPortable(bool portable);

// Exposed for tests: the blend row helpers the rectangle path uses, in their
// portable form and in the vector form the build uses, 256 bits wide where
// the processor has it (identical results).
// Source pixels whose alpha (after alphaOr) is below alphaMin are skipped.
void rasterBlendRowPortable(uint32_t *dst, const uint32_t *src, int count, uint32_t alphaOr,
                            int mode, uint32_t alphaMin);
void rasterBlendRow(uint32_t *dst, const uint32_t *src, int count, uint32_t alphaOr, int mode,
                    uint32_t alphaMin);
// The same for rows rows, dstPitch and srcPitch pixels apart.
void rasterBlendRows(uint32_t *dst, int dstPitch, const uint32_t *src, int srcPitch, int count,
                     int rows, uint32_t alphaOr, int mode, uint32_t alphaMin);
enum : int {
    RASTER_ROW_COPY = 0,     // blending off
    RASTER_ROW_ALPHA = 1,    // SRCALPHA / INVSRCALPHA
    RASTER_ROW_ADD = 2,      // ONE / ONE
    RASTER_ROW_ADDALPHA = 3, // SRCALPHA / ONE
};
