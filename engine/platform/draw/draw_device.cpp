/*
 * Creates drawing devices and keeps their state: buffers, bound resources, render states and the
 * lost/reset cycle. Process-wide settings are copied into a CDrawSystem when it is created and
 * reach its devices through CreateDevice. A frame runs from BeginScene to EndScene and then
 * Present, which swaps the back and front buffers and hands the front one to a callback. Reset
 * rebuilds the buffers, restores the default states and drops the device's references to bound
 * objects. Calls answer with result codes, and those that create an object clear the output
 * pointer before checking the other arguments.
 */
#include "engine/platform/draw/draw_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/platform/draw/draw_device_internal.h"

using namespace draw_internal;

namespace {

sDrawTestOptions g_testOptions;
uint32_t g_desktopWidth = 1024;
uint32_t g_desktopHeight = 768;
// Read at every Present, so setting it also affects devices that already exist, unless they have a
// callback of their own.
DrawPresentCallback g_presentCallback;

// Limits each side, for the desktop size as well as for back buffers. At the limit a buffer has
// 16384 * 16384 = 268435456 pixels, or 1 GiB at four bytes each.
constexpr uint32_t kMaxBackBufferSide = 16384;

// Shared by CheckDeviceFormat and CreateTexture, so that a format reported as available is also
// accepted at creation.
bool IsTextureFormat(eDrawFormat f, bool allow16) {
    if (f == DRAWFMT_A8R8G8B8 || f == DRAWFMT_X8R8G8B8) {
        return true;
    }
    return allow16 && Is16BitFormat(f);
}

void Identity(sDrawMatrix *m) {
    std::memset(m, 0, sizeof(*m));
    for (int i = 0; i < 4; ++i) {
        m->m[i][i] = 1.0f;
    }
}

} // namespace

void drawSetTestOptions(const sDrawTestOptions &options) {
    g_testOptions = options;
}
void drawSetDesktopSize(uint32_t width, uint32_t height) {
    // The pair is taken or ignored as a whole, so one bad side leaves both old values in place.
    if (width > 0 && height > 0 && width <= kMaxBackBufferSide && height <= kMaxBackBufferSide) {
        g_desktopWidth = width;
        g_desktopHeight = height;
    }
}

void drawSetPresentCallback(DrawPresentCallback callback) {
    g_presentCallback = std::move(callback);
}
sDrawTestOptions drawGetTestOptions() {
    return g_testOptions;
}

// ---------------------------------------------------------------------------
// System
// ---------------------------------------------------------------------------

CDrawSystem *drawCreateSystem() {
    return new CDrawSystem();
}

// The options and desktop size are copied here, so later calls to the setters leave this system as
// it is.
CDrawSystem::CDrawSystem()
    : m_options(g_testOptions), m_desktopWidth(g_desktopWidth), m_desktopHeight(g_desktopHeight) {}

int32_t CDrawSystem::GetDeviceCaps(uint32_t adapter, eDrawDevType type, sDrawCaps *caps) const {
    if (adapter != 0 || !caps || type != DRAWDEVTYPE_HAL) {
        return DRAW_ERR_INVALIDCALL;
    }
    // Capabilities not filled in below read as 0, meaning unsupported.
    std::memset(caps, 0, sizeof(*caps));
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    caps->TextureCaps = DRAWPTEXTURECAPS_ALPHA | DRAWPTEXTURECAPS_POW2;
    caps->TextureOpCaps = DRAWTEXOPCAPS_DISABLE | DRAWTEXOPCAPS_SELECTARG1 |
                          DRAWTEXOPCAPS_SELECTARG2 | DRAWTEXOPCAPS_MODULATE |
                          DRAWTEXOPCAPS_MODULATE2X | DRAWTEXOPCAPS_MODULATE4X | DRAWTEXOPCAPS_ADD;
    caps->MaxTextureWidth = kDrawMaxTextureSide;
    caps->MaxTextureHeight = kDrawMaxTextureSide;
    // Both stage limits come from kDrawStageCount, which also sizes the device's state and texture
    // arrays. They must stay in step.
    caps->MaxSimultaneousTextures = kDrawStageCount;
    caps->MaxTextureBlendStages = kDrawStageCount;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFFF;
    caps->MaxStreams = 1;
    return DRAW_OK;
}

int32_t CDrawSystem::GetAdapterDisplayMode(uint32_t adapter, sDrawDisplayMode *mode) const {
    if (adapter != 0 || !mode) {
        return DRAW_ERR_INVALIDCALL;
    }
    mode->Width = m_desktopWidth;
    mode->Height = m_desktopHeight;
    mode->RefreshRate = 60;
    // The desktop format follows the same option that admits 16-bit textures.
    mode->Format = m_options.allow16BitFormats ? DRAWFMT_R5G6B5 : DRAWFMT_X8R8G8B8;
    return DRAW_OK;
}

// Two kinds of use are available: textures that are not render targets, and D16 surfaces. Wrong
// adapters or device types give INVALIDCALL, while a well-formed question about an unsupported use
// gives NOTAVAILABLE.
int32_t CDrawSystem::CheckDeviceFormat(uint32_t adapter, eDrawDevType type,
                                       eDrawFormat adapterFormat, uint32_t usage,
                                       eDrawResourceType resourceType,
                                       eDrawFormat checkFormat) const {
    (void)adapterFormat;
    if (adapter != 0 || type != DRAWDEVTYPE_HAL) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (resourceType == DRAWRTYPE_TEXTURE && (usage & DRAWUSAGE_RENDERTARGET) == 0 &&
        IsTextureFormat(checkFormat, m_options.allow16BitFormats)) {
        return DRAW_OK;
    }
    if (resourceType == DRAWRTYPE_SURFACE && checkFormat == DRAWFMT_D16) {
        return DRAW_OK;
    }
    return DRAW_ERR_NOTAVAILABLE;
}

// A size of 0 is replaced by the desktop's, side by side: 0 x 600 on a 1024 x 768 desktop becomes
// 1024 x 600. The completed parameters are written back to the caller on success and left
// untouched on failure.
int32_t CDrawSystem::CreateDevice(uint32_t adapter, eDrawDevType type, void *window,
                                  uint32_t behaviour, sDrawPresentParams *params,
                                  CDrawDevice **device) {
    (void)behaviour;
    if (!device) {
        return DRAW_ERR_INVALIDCALL;
    }
    *device = nullptr;
    if (adapter != 0 || type != DRAWDEVTYPE_HAL || !params) {
        return DRAW_ERR_INVALIDCALL;
    }
    // Works on a copy, so that a rejected size does not leave the caller's structure half changed.
    sDrawPresentParams p = *params;
    if (p.BackBufferWidth == 0) {
        p.BackBufferWidth = m_desktopWidth;
    }
    if (p.BackBufferHeight == 0) {
        p.BackBufferHeight = m_desktopHeight;
    }
    if (p.BackBufferWidth > kMaxBackBufferSide || p.BackBufferHeight > kMaxBackBufferSide) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (!p.hDeviceWindow) {
        p.hDeviceWindow = window;
    }
    *params = p;
    *device = new CDrawDevice(p);
    (*device)->m_allow16 = m_options.allow16BitFormats;
    return DRAW_OK;
}

// ---------------------------------------------------------------------------
// Device
// ---------------------------------------------------------------------------

CDrawDevice::CDrawDevice(const sDrawPresentParams &params) : m_params(params) {
    // The buffers come first because SetDefaultStates takes the viewport size from m_width and
    // m_height, which AllocateBuffers sets.
    AllocateBuffers();
    SetDefaultStates();
}

CDrawDevice::~CDrawDevice() {
    // A surface may outlive the device, so its back pointer is cleared here rather than left
    // dangling.
    for (CDrawSurface *s : m_surfaces) {
        s->m_device = nullptr;
    }
    // The device drops its own references instead of deleting, because the caller may still hold
    // the same objects.
    for (CDrawTexture *&t : m_textures) {
        if (t) {
            t->Release();
            t = nullptr;
        }
    }
    if (m_stream) {
        m_stream->Release();
    }
    if (m_indices) {
        m_indices->Release();
    }
}

void CDrawDevice::AllocateBuffers() {
    m_width = m_params.BackBufferWidth;
    m_height = m_params.BackBufferHeight;
    // Widened before multiplying, so the product is computed in size_t.
    const size_t n = static_cast<size_t>(m_width) * m_height;
    // Both frames start as opaque black, and the depth buffer at 0xFFFF, the value Clear stores
    // for a depth of 1.0.
    m_back.assign(n, 0xFF000000u);
    m_front.assign(n, 0xFF000000u);
    m_depth.assign(n, 0xFFFF);
    // A clear still pending from the old buffer must be forgotten, or it would later overwrite the
    // fresh one.
    m_depthPending = -1;
}

// Used by the constructor and by Reset. Everything not named here becomes 0, and all bound
// textures and buffers are released, so a caller must bind them again after a reset.
void CDrawDevice::SetDefaultStates() {
    std::memset(m_renderStates, 0, sizeof(m_renderStates));
    m_renderStates[DRAWRS_ZENABLE] = 1;
    m_renderStates[DRAWRS_FILLMODE] = 3;
    m_renderStates[DRAWRS_SHADEMODE] = DRAWSHADE_GOURAUD;
    m_renderStates[DRAWRS_ZWRITEENABLE] = 1;
    m_renderStates[DRAWRS_LASTPIXEL] = 1;
    m_renderStates[DRAWRS_SRCBLEND] = DRAWBLEND_ONE;
    m_renderStates[DRAWRS_DESTBLEND] = DRAWBLEND_ZERO;
    m_renderStates[DRAWRS_CULLMODE] = DRAWCULL_CCW;
    m_renderStates[DRAWRS_ZFUNC] = DRAWCMP_LESSEQUAL;
    m_renderStates[DRAWRS_ALPHAFUNC] = DRAWCMP_ALWAYS;
    m_renderStates[DRAWRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    m_renderStates[DRAWRS_CLIPPING] = 1;
    m_renderStates[DRAWRS_LIGHTING] = 1;
    m_renderStates[DRAWRS_COLORVERTEX] = 1;
    m_renderStates[DRAWRS_LOCALVIEWER] = 1;
    m_renderStates[DRAWRS_DIFFUSEMATERIALSOURCE] = DRAWMCS_COLOR1;
    m_renderStates[DRAWRS_SPECULARMATERIALSOURCE] = DRAWMCS_COLOR2;
    m_renderStates[DRAWRS_COLORWRITEENABLE] = 0xF;
    m_renderStates[DRAWRS_BLENDOP] = 1;
    for (int s = 0; s < kDrawStageCount; ++s) {
        uint32_t *t = m_stageStates[s];
        std::memset(t, 0, sizeof(m_stageStates[s]));
        // Stage 0 starts by combining its texture with the current colour; later stages start
        // disabled.
        t[DRAWTSS_COLOROP] = s == 0 ? DRAWTOP_MODULATE : DRAWTOP_DISABLE;
        t[DRAWTSS_COLORARG1] = DRAWTA_TEXTURE;
        t[DRAWTSS_COLORARG2] = DRAWTA_CURRENT;
        t[DRAWTSS_ALPHAOP] = s == 0 ? DRAWTOP_SELECTARG1 : DRAWTOP_DISABLE;
        t[DRAWTSS_ALPHAARG1] = DRAWTA_TEXTURE;
        t[DRAWTSS_ALPHAARG2] = DRAWTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number.
        t[DRAWTSS_TEXCOORDINDEX] = static_cast<uint32_t>(s);
        t[DRAWTSS_ADDRESSU] = DRAWTADDRESS_WRAP;
        t[DRAWTSS_ADDRESSV] = DRAWTADDRESS_WRAP;
        t[DRAWTSS_ADDRESSW] = DRAWTADDRESS_WRAP;
        t[DRAWTSS_MAGFILTER] = DRAWTEXF_POINT;
        t[DRAWTSS_MINFILTER] = DRAWTEXF_POINT;
        t[DRAWTSS_MIPFILTER] = DRAWTEXF_NONE;
    }
    for (CDrawTexture *&t : m_textures) {
        if (t) {
            // The pointer is cleared along with the reference; otherwise the next reset or the
            // destructor would release it twice.
            t->Release();
            t = nullptr;
        }
    }
    Identity(&m_world);
    Identity(&m_view);
    Identity(&m_projection);
    // Covers the whole back buffer at its present size, which is why the buffers must be allocated
    // first.
    m_viewport = sDrawViewport{0, 0, m_width, m_height, 0.0f, 1.0f};
    m_fvf = 0;
    if (m_stream) {
        m_stream->Release();
        m_stream = nullptr;
    }
    m_streamStride = 0;
    if (m_indices) {
        m_indices->Release();
        m_indices = nullptr;
    }
    m_baseVertex = 0;
}

int32_t CDrawDevice::TestCooperativeLevel() const {
    switch (m_lost) {
    case eLost::Lost:
        return DRAW_ERR_DEVICELOST;
    case eLost::NotReset:
        return DRAW_ERR_DEVICENOTRESET;
    default:
        return DRAW_OK;
    }
}

void CDrawDevice::ForceLost() {
    m_lost = eLost::Lost;
}

void CDrawDevice::AllowReset() {
    // Works from the lost state only, so calling it on a working device does not force a reset.
    if (m_lost == eLost::Lost) {
        m_lost = eLost::NotReset;
    }
}

void CDrawDevice::SetResetFails(bool fails) {
    m_resetFails = fails;
}

// A null pointer or an open scene is refused without changing the state. A lost device must first
// become "not reset" through AllowReset. A later failure leaves the device "not reset" even if it
// was working before; success makes it usable again.
int32_t CDrawDevice::Reset(sDrawPresentParams *params) {
    if (!params || m_inScene) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (m_lost == eLost::Lost) {
        return DRAW_ERR_DEVICELOST;
    }
    if (m_resetFails) {
        m_lost = eLost::NotReset;
        return DRAW_ERR_INVALIDCALL;
    }
    sDrawPresentParams p = *params;
    // A size of 0 keeps the current back buffer size here, unlike CreateDevice, which takes the
    // desktop's. The filled-in value is not written back to the caller.
    if (p.BackBufferWidth == 0) {
        p.BackBufferWidth = m_width;
    }
    if (p.BackBufferHeight == 0) {
        p.BackBufferHeight = m_height;
    }
    if (p.BackBufferWidth > kMaxBackBufferSide || p.BackBufferHeight > kMaxBackBufferSide) {
        m_lost = eLost::NotReset;
        return DRAW_ERR_INVALIDCALL;
    }
    m_params = p;
    // Surfaces fetched before the reset no longer name the back buffer.
    ++m_generation;
    // Reads m_params, so it has to follow the assignment above. The viewport set by
    // SetDefaultStates in turn needs the new size.
    AllocateBuffers();
    SetDefaultStates();
    m_drawnSincePresent = false;
    m_lost = eLost::None;
    return DRAW_OK;
}

int32_t CDrawDevice::BeginScene() {
    if (m_inScene) {
        return DRAW_ERR_INVALIDCALL;
    }
    m_inScene = true;
    // An opened scene counts as a new frame even if nothing is drawn in it, so the next Present
    // swaps the buffers.
    m_drawnSincePresent = true;
    return DRAW_OK;
}

int32_t CDrawDevice::EndScene() {
    if (!m_inScene) {
        return DRAW_ERR_INVALIDCALL;
    }
    m_inScene = false;
    return DRAW_OK;
}

namespace {

// Sets count values from dst on, sixteen bytes a store where the build has
// SSE2 (the compiler leaves such a loop of unknown length unvectorised).
template <class T> void FillRun(T *dst, size_t count, T value) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4, "16- or 32-bit values");
    size_t i = 0;
#if defined(__SSE2__)
    // One register holds the value repeated: four copies for 32-bit types, eight for 16-bit ones.
    const __m128i v = sizeof(T) == 4 ? _mm_set1_epi32(static_cast<int>(value))
                                     : _mm_set1_epi16(static_cast<short>(value));
    constexpr size_t kPer = 16 / sizeof(T);
    // Whole blocks only, so no store passes the end. With ten 32-bit values, two stores cover
    // eight and the loop below writes the last two.
    for (; i + kPer <= count; i += kPer) {
        // The unaligned store is needed because a run can start at any pixel of a row.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), v);
    }
#endif
    // Writes the remainder, or the whole run when the build has no SSE2.
    for (; i < count; ++i) {
        dst[i] = value;
    }
}

} // namespace

// Carries out a postponed full depth clear. It must run before code reads or partly changes
// m_depth. Stored depths are 0 to 65535, so -1 can mark that none is waiting.
void CDrawDevice::WritePendingDepth() {
    if (m_depthPending >= 0) {
        FillRun(m_depth.data(), m_depth.size(), static_cast<uint16_t>(m_depthPending));
        m_depthPending = -1;
    }
}

// Clears the viewport, or its overlap with each given rectangle. On a lost device it does nothing
// and still answers DRAW_OK, so a caller learns of the loss from Present or TestCooperativeLevel.
int32_t CDrawDevice::Clear(uint32_t count, const sDrawRect *rects, uint32_t flags, uint32_t color,
                           float z, uint32_t stencil) {
    (void)stencil;
    if (count > 0 && !rects) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (m_lost != eLost::None) {
        return DRAW_OK;
    }
    // Signed 64-bit edges keep X + Width from wrapping and let coordinates of different types be
    // compared directly.
    const int64_t vx0 = m_viewport.X;
    const int64_t vy0 = m_viewport.Y;
    // A viewport may reach past the back buffer, so it is cut to the buffer here. The row writes
    // below rely on that.
    const int64_t vx1 = std::min<int64_t>(vx0 + m_viewport.Width, m_width);
    const int64_t vy1 = std::min<int64_t>(vy0 + m_viewport.Height, m_height);
    // z == z is false for NaN, which is then treated as 1.0. Without this the NaN would pass
    // through clamp into the integer conversion.
    const float zc = std::clamp(z == z ? z : 1.0f, 0.0f, 1.0f);
    // Maps 0..1 to 0..65535, rounded to nearest: 0.5 gives 32767.5, stored as 32768.
    const uint16_t depth = static_cast<uint16_t>(std::lround(zc * 65535.0f));
    // No rectangles means one pass over the whole viewport.
    const uint32_t n = count == 0 ? 1 : count;
    for (uint32_t i = 0; i < n; ++i) {
        int64_t x0 = vx0;
        int64_t y0 = vy0;
        int64_t x1 = vx1;
        int64_t y1 = vy1;
        if (count > 0) {
            // With a 640-pixel-wide viewport at 0, a rectangle from 600 to 700 is cut to 600..640.
            // One that lies outside ends up with its start at or past its end.
            x0 = std::max<int64_t>(x0, rects[i].x1);
            y0 = std::max<int64_t>(y0, rects[i].y1);
            x1 = std::min<int64_t>(x1, rects[i].x2);
            y1 = std::min<int64_t>(y1, rects[i].y2);
        }
        bool depthRows = (flags & DRAWCLEAR_ZBUFFER) != 0;
        if (depthRows) {
            // A clear of the complete depth buffer is only noted, which saves writing every value.
            // A newer one simply replaces the older.
            if (x0 == 0 && y0 == 0 && x1 == m_width && y1 == m_height) {
                m_depthPending = depth;
                depthRows = false;
            } else {
                // The older full clear has to be written first. If it stayed pending, it would
                // later wipe out the partial clear made here.
                WritePendingDepth();
            }
        }
        for (int64_t y = y0; y < y1; ++y) {
            // An empty width would turn into a huge size_t in the subtraction below. An empty
            // height already ends the loop.
            if (x0 >= x1) {
                break;
            }
            const size_t row = static_cast<size_t>(y) * m_width;
            const size_t from = row + static_cast<size_t>(x0);
            const size_t width = static_cast<size_t>(x1 - x0);
            if (flags & DRAWCLEAR_TARGET) {
                FillRun(m_back.data() + from, width, color);
            }
            if (depthRows) {
                FillRun(m_depth.data() + from, width, depth);
            }
        }
    }
    return DRAW_OK;
}

void CDrawDevice::SetPresentCallback(DrawPresentCallback callback) {
    m_present = std::move(callback);
}

// The whole frame is shown, whatever rectangles or window are passed. An open scene is an error,
// and a device that is lost or not yet reset answers DEVICELOST.
int32_t CDrawDevice::Present(const sDrawRect *source, const sDrawRect *dest, void *window,
                             const void *dirty) {
    (void)source;
    (void)dest;
    (void)window;
    (void)dirty;
    if (m_inScene) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (m_lost != eLost::None) {
        return DRAW_ERR_DEVICELOST;
    }
    // A present without a new scene shows the last frame again.
    if (m_drawnSincePresent) {
        // Exchanges storage without copying pixels. The back buffer then holds the frame shown
        // before this one, so a new scene must clear or cover whatever it does not want to keep
        // from it.
        m_front.swap(m_back);
        m_drawnSincePresent = false;
    }
    // The device's own callback takes precedence over the process-wide one; with neither set, the
    // swap still happens.
    const DrawPresentCallback &sink = m_present ? m_present : g_presentCallback;
    if (sink) {
        // The last argument is the row pitch in pixels. It equals the width because rows are
        // stored without padding.
        sink(m_front.data(), static_cast<int>(m_width), static_cast<int>(m_height),
             static_cast<int>(m_width));
    }
    return DRAW_OK;
}

// Textures have a single level, so levels may be 0 or 1. Each side must be between 1 and
// kDrawMaxTextureSide, and render target or depth usage is refused.
int32_t CDrawDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                   eDrawFormat format, eDrawPool pool, CDrawTexture **texture) {
    if (!texture) {
        return DRAW_ERR_INVALIDCALL;
    }
    *texture = nullptr;
    if (width == 0 || height == 0 || width > kDrawMaxTextureSide || height > kDrawMaxTextureSide ||
        levels > 1 || (usage & DRAWUSAGE_RENDERTARGET) || (usage & DRAWUSAGE_DEPTHSTENCIL)) {
        return DRAW_ERR_INVALIDCALL;
    }
    // 16-bit formats pass only if the system that created this device had the option on.
    if (!IsTextureFormat(format, m_allow16)) {
        return DRAW_ERR_INVALIDCALL;
    }
    *texture = new CDrawTexture(width, height, format, pool, usage);
    return DRAW_OK;
}

int32_t CDrawDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                        eDrawPool pool, CDrawVertexBuffer **buffer) {
    if (!buffer) {
        return DRAW_ERR_INVALIDCALL;
    }
    *buffer = nullptr;
    // Empty buffers are refused too, so a created buffer has at least one byte.
    if (length == 0 || length > kMaxBufferBytes) {
        return DRAW_ERR_INVALIDCALL;
    }
    *buffer = new CDrawVertexBuffer(length, usage, fvf, pool);
    return DRAW_OK;
}

int32_t CDrawDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, eDrawFormat format,
                                       eDrawPool pool, CDrawIndexBuffer **buffer) {
    if (!buffer) {
        return DRAW_ERR_INVALIDCALL;
    }
    *buffer = nullptr;
    // Besides the size limits, the format must be one of the two index formats.
    if (length == 0 || length > kMaxBufferBytes ||
        (format != DRAWFMT_INDEX16 && format != DRAWFMT_INDEX32)) {
        return DRAW_ERR_INVALIDCALL;
    }
    *buffer = new CDrawIndexBuffer(length, usage, format, pool);
    return DRAW_OK;
}

// Each call makes a new surface object rather than returning a shared one. It is stamped with the
// current generation, which Reset advances, so one fetched before a reset can be recognised as
// outdated.
int32_t CDrawDevice::GetRenderTarget(CDrawSurface **surface) {
    if (!surface) {
        return DRAW_ERR_INVALIDCALL;
    }
    *surface = new CDrawSurface(this, false, m_generation);
    // The list holds a plain pointer without adding a reference. It lets the destructor tell
    // surfaces that the device is gone.
    m_surfaces.push_back(*surface);
    return DRAW_OK;
}

int32_t CDrawDevice::GetDepthStencilSurface(CDrawSurface **surface) {
    if (!surface) {
        return DRAW_ERR_INVALIDCALL;
    }
    *surface = new CDrawSurface(this, true, m_generation);
    m_surfaces.push_back(*surface);
    return DRAW_OK;
}

// Drawing stays on the device's own buffers, so this only checks that each given surface belongs
// to this device, is of the right kind and is still valid. Null is accepted for either one.
int32_t CDrawDevice::SetRenderTarget(CDrawSurface *color, CDrawSurface *depth) {
    if (color && (color->m_device != this || color->m_depth || !color->Valid())) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (depth && (depth->m_device != this || !depth->m_depth || !depth->Valid())) {
        return DRAW_ERR_INVALIDCALL;
    }
    // Setting a colour target resets the viewport to the full buffer, so a caller who wants a
    // smaller one must set it afterwards.
    if (color) {
        m_viewport = sDrawViewport{0, 0, m_width, m_height, 0.0f, 1.0f};
    }
    return DRAW_OK;
}

int32_t CDrawDevice::SetRenderState(uint32_t state, uint32_t value) {
    // The state number indexes the array directly, so this bound protects it. The value is stored
    // as given.
    if (state >= DRAWRS_COUNT) {
        return DRAW_ERR_INVALIDCALL;
    }
    m_renderStates[state] = value;
    return DRAW_OK;
}

int32_t CDrawDevice::GetRenderState(uint32_t state, uint32_t *value) const {
    if (state >= DRAWRS_COUNT || !value) {
        return DRAW_ERR_INVALIDCALL;
    }
    *value = m_renderStates[state];
    return DRAW_OK;
}

int32_t CDrawDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    // Stages up to 7 are accepted, but those from kDrawStageCount on have no storage and their
    // values are dropped. GetTextureStageState refuses them.
    if (stage >= 8 || type >= DRAWTSS_COUNT) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (stage < kDrawStageCount) {
        m_stageStates[stage][type] = value;
    }
    return DRAW_OK;
}

int32_t CDrawDevice::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t *value) const {
    if (stage >= kDrawStageCount || type >= DRAWTSS_COUNT || !value) {
        return DRAW_ERR_INVALIDCALL;
    }
    *value = m_stageStates[stage][type];
    return DRAW_OK;
}

int32_t CDrawDevice::SetTexture(uint32_t stage, CDrawTexture *texture) {
    // Stages without storage accept null, so a caller can unbind all eight in a loop, but binding
    // a real texture there fails.
    if (stage >= 8 || (stage >= kDrawStageCount && texture)) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (stage >= kDrawStageCount) {
        return DRAW_OK;
    }
    if (texture) {
        // The new reference is taken before the old one is dropped. If the same texture is bound
        // again and the device holds its last reference, the count goes 1, 2, 1 instead of
        // reaching 0 and deleting it.
        texture->AddRef();
    }
    if (m_textures[stage]) {
        m_textures[stage]->Release();
    }
    m_textures[stage] = texture;
    return DRAW_OK;
}

// The matrix is copied, so the caller's may change or go away afterwards. Unknown types succeed
// without being stored, while GetTransform reports them as invalid.
int32_t CDrawDevice::SetTransform(uint32_t type, const sDrawMatrix *matrix) {
    if (!matrix) {
        return DRAW_ERR_INVALIDCALL;
    }
    switch (type) {
    case DRAWTS_WORLD:
        m_world = *matrix;
        break;
    case DRAWTS_VIEW:
        m_view = *matrix;
        break;
    case DRAWTS_PROJECTION:
        m_projection = *matrix;
        break;
    default:
        break; // transforms the device does not use
    }
    return DRAW_OK;
}

int32_t CDrawDevice::GetTransform(uint32_t type, sDrawMatrix *matrix) const {
    if (!matrix) {
        return DRAW_ERR_INVALIDCALL;
    }
    switch (type) {
    case DRAWTS_WORLD:
        *matrix = m_world;
        return DRAW_OK;
    case DRAWTS_VIEW:
        *matrix = m_view;
        return DRAW_OK;
    case DRAWTS_PROJECTION:
        *matrix = m_projection;
        return DRAW_OK;
    default:
        return DRAW_ERR_INVALIDCALL;
    }
}

int32_t CDrawDevice::SetViewport(const sDrawViewport *viewport) {
    // An empty viewport is refused, but one larger than the back buffer is allowed. Each value may
    // be at most 32768, so X + Width stays within 65536.
    if (!viewport || viewport->Width == 0 || viewport->Height == 0 ||
        viewport->Width > kMaxBackBufferSide * 2 || viewport->Height > kMaxBackBufferSide * 2 ||
        viewport->X > kMaxBackBufferSide * 2 || viewport->Y > kMaxBackBufferSide * 2) {
        return DRAW_ERR_INVALIDCALL;
    }
    m_viewport = *viewport;
    return DRAW_OK;
}

int32_t CDrawDevice::GetViewport(sDrawViewport *viewport) const {
    if (!viewport) {
        return DRAW_ERR_INVALIDCALL;
    }
    *viewport = m_viewport;
    return DRAW_OK;
}

int32_t CDrawDevice::SetVertexShader(uint32_t fvf) {
    sVertexLayout layout;
    // The layout itself is not kept; the call serves to reject vertex formats that LayoutOf cannot
    // describe. On failure the previous format stays set.
    if (!LayoutOf(fvf, &layout)) {
        return DRAW_ERR_INVALIDCALL;
    }
    m_fvf = fvf;
    return DRAW_OK;
}

// There is one stream, number 0. A null buffer unbinds the current one, and the stride is stored
// in either case.
int32_t CDrawDevice::SetStreamSource(uint32_t stream, CDrawVertexBuffer *buffer, uint32_t stride) {
    if (stream != 0) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (buffer) {
        // As in SetTexture, the reference is added before the old one is released, so binding the
        // same buffer again does not delete it.
        buffer->AddRef();
    }
    if (m_stream) {
        m_stream->Release();
    }
    m_stream = buffer;
    m_streamStride = stride;
    return DRAW_OK;
}

int32_t CDrawDevice::SetIndices(CDrawIndexBuffer *buffer, uint32_t baseVertexIndex) {
    // Takes the new reference first here too, for the same reason.
    if (buffer) {
        buffer->AddRef();
    }
    if (m_indices) {
        m_indices->Release();
    }
    m_indices = buffer;
    // Replaced on every call, so changing just the base vertex means passing the same buffer
    // again.
    m_baseVertex = baseVertexIndex;
    return DRAW_OK;
}
