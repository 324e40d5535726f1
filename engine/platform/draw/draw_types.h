/*
 * Gives the drawing device and its callers one set of numbers and plain records: results, formats,
 * creation settings, locks and drawing state. Some enums are bits to be ORed together, others are
 * single choices, and the state enums are indices into tables sized by their COUNT entry. Several
 * choices start at 1, so a zero-filled record or table does not hold a valid value for them and
 * has to be set first.
 */
#pragma once

// Numeric values and records of the software drawing device. The engine's
// drawing layer carries these numbers in its state cache and its draw-state
// bytes (texture operations, blend factors, colour-write mask), so they are
// defined here once and nowhere else.

#include <cstdint>

// ---------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------

enum : int32_t {
    // Success is 0 and each failure is negative, so the sign alone tells them apart.
    DRAW_OK = 0,
    DRAW_ERR_DEVICELOST = -2005530520,
    DRAW_ERR_DEVICENOTRESET = -2005530519,
    DRAW_ERR_NOTAVAILABLE = -2005518154,
    DRAW_ERR_INVALIDCALL = -2005530516,
    DRAW_ERR_OUTOFMEMORY = -2147024882,
};

// ---------------------------------------------------------------------------
// Pixel formats
// ---------------------------------------------------------------------------

enum eDrawFormat : uint32_t {
    // The names list channels from the highest bit down: R5G6B5 has red in bits 11..15 and blue in
    // 0..4. X marks bits that carry no alpha.
    DRAWFMT_UNKNOWN = 0,
    DRAWFMT_R8G8B8 = 20,
    DRAWFMT_A8R8G8B8 = 21,
    DRAWFMT_X8R8G8B8 = 22,
    DRAWFMT_R5G6B5 = 23,
    DRAWFMT_X1R5G5B5 = 24,
    DRAWFMT_A1R5G5B5 = 25,
    DRAWFMT_A4R4G4B4 = 26,
    DRAWFMT_D16 = 80,
    // Index widths share this enum because an index buffer is created with an eDrawFormat.
    DRAWFMT_INDEX16 = 101,
    DRAWFMT_INDEX32 = 102,
};

// A texture's GetLevelDesc reports SURFACE, not TEXTURE, since it describes one level.
enum eDrawResourceType : uint32_t {
    DRAWRTYPE_SURFACE = 1,
    DRAWRTYPE_TEXTURE = 3,
    DRAWRTYPE_VERTEXBUFFER = 6,
    DRAWRTYPE_INDEXBUFFER = 7,
};

enum eDrawPool : uint32_t {
    DRAWPOOL_DEFAULT = 0,
    DRAWPOOL_MANAGED = 1,
    DRAWPOOL_SYSTEMMEM = 2,
};

// Bits to be ORed. A surface's GetDesc reports exactly one, DEPTHSTENCIL for depth and
// RENDERTARGET for colour.
enum : uint32_t {
    DRAWUSAGE_RENDERTARGET = 0x1,
    DRAWUSAGE_DEPTHSTENCIL = 0x2,
    DRAWUSAGE_WRITEONLY = 0x8,
    DRAWUSAGE_DYNAMIC = 0x200,
};

// The lock methods of textures, surfaces and buffers take these bits but ignore them, so a lock
// with DISCARD still shows the old contents.
enum : uint32_t {
    DRAWLOCK_READONLY = 0x10,
    DRAWLOCK_NOSYSLOCK = 0x800,
    DRAWLOCK_NOOVERWRITE = 0x1000,
    DRAWLOCK_DISCARD = 0x2000,
};

// Bits to be ORed: colour and depth together are 0x3.
enum : uint32_t {
    DRAWCLEAR_TARGET = 0x1,
    DRAWCLEAR_ZBUFFER = 0x2,
    DRAWCLEAR_STENCIL = 0x4,
};

// ---------------------------------------------------------------------------
// Capabilities and device creation
// ---------------------------------------------------------------------------

enum : uint32_t {
    DRAWPTEXTURECAPS_PERSPECTIVE = 0x1,
    DRAWPTEXTURECAPS_POW2 = 0x2,
    DRAWPTEXTURECAPS_ALPHA = 0x4,
    DRAWPTEXTURECAPS_SQUAREONLY = 0x20,
};

enum : uint32_t {
    // Each bit is 1 << (op - 1) for the matching eDrawTextureOp: MODULATE is 4, so its bit is 1 <<
    // 3 = 0x8. A new operation should keep to this on both sides.
    DRAWTEXOPCAPS_DISABLE = 0x1,
    DRAWTEXOPCAPS_SELECTARG1 = 0x2,
    DRAWTEXOPCAPS_SELECTARG2 = 0x4,
    DRAWTEXOPCAPS_MODULATE = 0x8,
    DRAWTEXOPCAPS_MODULATE2X = 0x10,
    DRAWTEXOPCAPS_MODULATE4X = 0x20,
    DRAWTEXOPCAPS_ADD = 0x40,
};

enum eDrawDevType : uint32_t {
    DRAWDEVTYPE_HAL = 1,
    DRAWDEVTYPE_REF = 2,
    DRAWDEVTYPE_SW = 3,
};

enum : uint32_t {
    DRAWCREATE_FPU_PRESERVE = 0x02,
    DRAWCREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    DRAWCREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    DRAWCREATE_MIXED_VERTEXPROCESSING = 0x80,
};

enum eDrawSwapEffect : uint32_t {
    DRAWSWAPEFFECT_DISCARD = 1,
    DRAWSWAPEFFECT_FLIP = 2,
    DRAWSWAPEFFECT_COPY = 3,
};

struct sDrawCaps {
    uint32_t DeviceType;
    uint32_t AdapterOrdinal;
    uint32_t TextureCaps;
    uint32_t TextureOpCaps;
    uint32_t MaxTextureWidth;
    uint32_t MaxTextureHeight;
    uint32_t MaxSimultaneousTextures;
    uint32_t MaxTextureBlendStages;
    uint32_t MaxPrimitiveCount;
    uint32_t MaxVertexIndex;
    uint32_t MaxStreams;
};

struct sDrawDisplayMode {
    uint32_t Width;
    uint32_t Height;
    uint32_t RefreshRate;
    eDrawFormat Format;
};

// The window pointer makes the record's size and later offsets depend on the pointer width, so
// fill it by field name and do not store it as raw bytes.
struct sDrawPresentParams {
    uint32_t BackBufferWidth;
    uint32_t BackBufferHeight;
    eDrawFormat BackBufferFormat;
    uint32_t BackBufferCount;
    uint32_t MultiSampleType;
    eDrawSwapEffect SwapEffect;
    void *hDeviceWindow;
    int32_t Windowed;
    int32_t EnableAutoDepthStencil;
    eDrawFormat AutoDepthStencilFormat;
    uint32_t Flags;
    uint32_t FullScreen_RefreshRateInHz;
    uint32_t FullScreen_PresentationInterval;
};

// ---------------------------------------------------------------------------
// Rectangles, locks, viewport, matrices
// ---------------------------------------------------------------------------

struct sDrawRect {
    // The first corner is inside, the second outside: {10, 3, 20, 5} covers 10 columns and 2 rows.
    // The lock methods refuse a rectangle with x1 >= x2 or y1 >= y2.
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
};

struct sDrawLockedRect {
    int32_t Pitch; // bytes from one row to the next
    // First pixel of the locked rectangle, not of the whole image. Step rows through a byte
    // pointer: in a 32-bit image 256 wide, the pixel 2 right and 1 down lies 1024 + 8 = 1032 bytes
    // on.
    void *pBits;
};

struct sDrawSurfaceDesc {
    eDrawFormat Format;
    eDrawResourceType Type;
    uint32_t Usage;
    eDrawPool Pool;
    // Bytes for the whole image, width x height x bytes per pixel: 640 x 480 in D16 gives 614400.
    uint32_t Size;
    uint32_t Width;
    uint32_t Height;
};

struct sDrawViewport {
    uint32_t X;
    uint32_t Y;
    uint32_t Width;
    uint32_t Height;
    float MinZ;
    float MaxZ;
};

// Row-vector convention: a point (x, y, z, 1) times the matrix; m[3][0..2]
// is the translation.
struct sDrawMatrix {
    // Indexed [row][column], so x' = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0]. To apply A
    // first and then B, multiply as A * B.
    float m[4][4];
};

// Far from contiguous: WORLD is 256, so these need mapping before they can index a small table.
enum eDrawTransform : uint32_t {
    DRAWTS_VIEW = 2,
    DRAWTS_PROJECTION = 3,
    DRAWTS_WORLD = 256,
};

// ---------------------------------------------------------------------------
// Vertex formats and primitives
// ---------------------------------------------------------------------------

enum : uint32_t {
    // The position kind is a value within POSITION_MASK, the attributes below it are single bits.
    // XYZRHW | DIFFUSE | TEX1 is 0x144, and masking with 0x00E leaves 4, XYZRHW.
    DRAWFVF_XYZ = 0x002,
    DRAWFVF_XYZRHW = 0x004,
    DRAWFVF_POSITION_MASK = 0x00E,
    DRAWFVF_NORMAL = 0x010,
    DRAWFVF_DIFFUSE = 0x040,
    DRAWFVF_SPECULAR = 0x080,
    // The number of texture coordinate sets is a count, not a set of bits: (0x144 & 0xF00) >> 8 =
    // 1.
    DRAWFVF_TEXCOUNT_MASK = 0xF00,
    DRAWFVF_TEXCOUNT_SHIFT = 8,
    DRAWFVF_TEX1 = 0x100,
    DRAWFVF_TEX2 = 0x200,
};

// For n triangles a list takes 3n vertices, a strip or fan n + 2.
enum eDrawPrimitiveType : uint32_t {
    DRAWPT_POINTLIST = 1,
    DRAWPT_LINELIST = 2,
    DRAWPT_LINESTRIP = 3,
    DRAWPT_TRIANGLELIST = 4,
    DRAWPT_TRIANGLESTRIP = 5,
    DRAWPT_TRIANGLEFAN = 6,
};

// ---------------------------------------------------------------------------
// Render states (indices below DRAWRS_COUNT)
// ---------------------------------------------------------------------------

enum eDrawRenderState : uint32_t {
    DRAWRS_ZENABLE = 7,
    DRAWRS_FILLMODE = 8,
    DRAWRS_SHADEMODE = 9,
    DRAWRS_ZWRITEENABLE = 14,
    DRAWRS_ALPHATESTENABLE = 15,
    DRAWRS_LASTPIXEL = 16,
    DRAWRS_SRCBLEND = 19,
    DRAWRS_DESTBLEND = 20,
    DRAWRS_CULLMODE = 22,
    DRAWRS_ZFUNC = 23,
    DRAWRS_ALPHAREF = 24,
    DRAWRS_ALPHAFUNC = 25,
    DRAWRS_DITHERENABLE = 26,
    DRAWRS_ALPHABLENDENABLE = 27,
    DRAWRS_FOGENABLE = 28,
    DRAWRS_SPECULARENABLE = 29,
    DRAWRS_FOGCOLOR = 34,
    DRAWRS_FOGTABLEMODE = 35,
    DRAWRS_FOGSTART = 36,
    DRAWRS_FOGEND = 37,
    DRAWRS_FOGDENSITY = 38,
    DRAWRS_ZBIAS = 47,
    DRAWRS_RANGEFOGENABLE = 48,
    DRAWRS_TEXTUREFACTOR = 60,
    DRAWRS_CLIPPING = 136,
    DRAWRS_LIGHTING = 137,
    DRAWRS_AMBIENT = 139,
    DRAWRS_FOGVERTEXMODE = 140,
    DRAWRS_COLORVERTEX = 141,
    DRAWRS_LOCALVIEWER = 142,
    DRAWRS_DIFFUSEMATERIALSOURCE = 145,
    DRAWRS_SPECULARMATERIALSOURCE = 146,
    DRAWRS_AMBIENTMATERIALSOURCE = 147,
    DRAWRS_EMISSIVEMATERIALSOURCE = 148,
    DRAWRS_VERTEXBLEND = 151,
    DRAWRS_CLIPPLANEENABLE = 152,
    DRAWRS_SOFTWAREVERTEXPROCESSING = 153,
    DRAWRS_COLORWRITEENABLE = 168,
    DRAWRS_BLENDOP = 171,
    // One past the highest index, 171; raise it with any state added above that. A table of this
    // size has unused slots where the numbers skip.
    DRAWRS_COUNT = 172,
};

// Red is the lowest bit here but blue is the lowest byte of an ARGB pixel, so the mask cannot
// simply be widened into a pixel mask. Colour without alpha is 0x7.
enum : uint32_t {
    DRAWCOLORWRITE_RED = 0x1,
    DRAWCOLORWRITE_GREEN = 0x2,
    DRAWCOLORWRITE_BLUE = 0x4,
    DRAWCOLORWRITE_ALPHA = 0x8,
};

// Each inverse factor is its plain one plus 1. SRCALPHA with INVSRCALPHA gives the usual mix,
// source * a + target * (1 - a).
enum eDrawBlend : uint32_t {
    DRAWBLEND_ZERO = 1,
    DRAWBLEND_ONE = 2,
    DRAWBLEND_SRCCOLOR = 3,
    DRAWBLEND_INVSRCCOLOR = 4,
    DRAWBLEND_SRCALPHA = 5,
    DRAWBLEND_INVSRCALPHA = 6,
    DRAWBLEND_DESTALPHA = 7,
    DRAWBLEND_INVDESTALPHA = 8,
    DRAWBLEND_DESTCOLOR = 9,
    DRAWBLEND_INVDESTCOLOR = 10,
};

// Value minus 1 is a set of accepted outcomes: 1 for less, 2 for equal, 4 for greater. LESSEQUAL
// is 4, and 3 = 1 + 2.
enum eDrawCmpFunc : uint32_t {
    DRAWCMP_NEVER = 1,
    DRAWCMP_LESS = 2,
    DRAWCMP_EQUAL = 3,
    DRAWCMP_LESSEQUAL = 4,
    DRAWCMP_GREATER = 5,
    DRAWCMP_NOTEQUAL = 6,
    DRAWCMP_GREATEREQUAL = 7,
    DRAWCMP_ALWAYS = 8,
};

// The rasterizer compares its cull setting with the literals 2 and 3: 2 drops triangles of
// positive area, clockwise on screen, and 3 drops negative ones. Renumbering here would part the
// two.
enum eDrawCull : uint32_t {
    DRAWCULL_NONE = 1,
    DRAWCULL_CW = 2,
    DRAWCULL_CCW = 3,
};

enum : uint32_t {
    DRAWSHADE_FLAT = 1,
    DRAWSHADE_GOURAUD = 2,
};

enum : uint32_t {
    DRAWFOG_NONE = 0,
};

enum : uint32_t {
    DRAWMCS_MATERIAL = 0,
    DRAWMCS_COLOR1 = 1,
    DRAWMCS_COLOR2 = 2,
};

// ---------------------------------------------------------------------------
// Texture-stage states (indices below DRAWTSS_COUNT)
// ---------------------------------------------------------------------------

enum eDrawStageState : uint32_t {
    DRAWTSS_COLOROP = 1,
    DRAWTSS_COLORARG1 = 2,
    DRAWTSS_COLORARG2 = 3,
    DRAWTSS_ALPHAOP = 4,
    DRAWTSS_ALPHAARG1 = 5,
    DRAWTSS_ALPHAARG2 = 6,
    DRAWTSS_TEXCOORDINDEX = 11,
    DRAWTSS_ADDRESSU = 13,
    DRAWTSS_ADDRESSV = 14,
    DRAWTSS_BORDERCOLOR = 15,
    DRAWTSS_MAGFILTER = 16,
    DRAWTSS_MINFILTER = 17,
    DRAWTSS_MIPFILTER = 18,
    DRAWTSS_ADDRESSW = 25,
    // Sizes per-stage tables; the highest index named is 25, so slots 26..28 have no name.
    DRAWTSS_COUNT = 29,
};

enum eDrawTextureOp : uint32_t {
    DRAWTOP_DISABLE = 1,
    DRAWTOP_SELECTARG1 = 2,
    DRAWTOP_SELECTARG2 = 3,
    DRAWTOP_MODULATE = 4,
    DRAWTOP_MODULATE2X = 5,
    DRAWTOP_MODULATE4X = 6,
    DRAWTOP_ADD = 7,
};

enum : uint32_t {
    DRAWTA_DIFFUSE = 0,
    DRAWTA_CURRENT = 1,
    DRAWTA_TEXTURE = 2,
    DRAWTA_TFACTOR = 3,
    DRAWTA_SPECULAR = 4,
    // Mask an argument with this before comparing, since higher bits may be set: 0x12 & 0xF is 2,
    // TEXTURE.
    DRAWTA_SELECTMASK = 0xF,
};

// A coordinate of 1.25 samples at 0.25 when wrapped, at 0.75 when mirrored and at the edge when
// clamped.
enum eDrawTextureAddress : uint32_t {
    DRAWTADDRESS_WRAP = 1,
    DRAWTADDRESS_MIRROR = 2,
    DRAWTADDRESS_CLAMP = 3,
};

enum eDrawTextureFilter : uint32_t {
    DRAWTEXF_NONE = 0,
    DRAWTEXF_POINT = 1,
    DRAWTEXF_LINEAR = 2,
};

// Stages the device combines.
constexpr int kDrawStageCount = 2;
// Largest texture side the device creates.
constexpr uint32_t kDrawMaxTextureSide = 2048;
