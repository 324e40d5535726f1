#include "engine/platform/draw/draw_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/platform/draw/rasterizer.h"

namespace {

sDrawTestOptions g_testOptions;
uint32_t g_desktopWidth = 1024;
uint32_t g_desktopHeight = 768;
DrawPresentCallback g_presentCallback;

constexpr uint32_t kMaxBufferBytes = 64u << 20;
constexpr uint32_t kMaxBackBufferSide = 16384;
constexpr uint32_t kMaxPrimitives = 1u << 22;

bool Is16BitFormat(eDrawFormat f) {
    return f == DRAWFMT_R5G6B5 || f == DRAWFMT_X1R5G5B5 || f == DRAWFMT_A1R5G5B5 ||
           f == DRAWFMT_A4R4G4B4;
}

bool IsTextureFormat(eDrawFormat f, bool allow16) {
    if (f == DRAWFMT_A8R8G8B8 || f == DRAWFMT_X8R8G8B8) {
        return true;
    }
    return allow16 && Is16BitFormat(f);
}

uint32_t Expand5(uint32_t v) {
    return (v << 3) | (v >> 2);
}
uint32_t Expand6(uint32_t v) {
    return (v << 2) | (v >> 4);
}

uint32_t Convert16(eDrawFormat f, uint16_t p) {
    uint32_t a = 255;
    uint32_t r;
    uint32_t g;
    uint32_t b;
    switch (f) {
    case DRAWFMT_R5G6B5:
        r = Expand5((p >> 11) & 31);
        g = Expand6((p >> 5) & 63);
        b = Expand5(p & 31);
        break;
    case DRAWFMT_A1R5G5B5:
        a = (p & 0x8000) ? 255 : 0;
        [[fallthrough]];
    case DRAWFMT_X1R5G5B5:
        r = Expand5((p >> 10) & 31);
        g = Expand5((p >> 5) & 31);
        b = Expand5(p & 31);
        break;
    default: // A4R4G4B4
        a = ((p >> 12) & 15) * 17;
        r = ((p >> 8) & 15) * 17;
        g = ((p >> 4) & 15) * 17;
        b = (p & 15) * 17;
        break;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

// Vertex layout of a vertex format; false for formats the device cannot draw.
struct sVertexLayout {
    bool rhw = false;
    int diffuse = -1;
    int specular = -1;
    int texCount = 0;
    int tex = 0;
    uint32_t size = 0;
};

bool LayoutOf(uint32_t fvf, sVertexLayout *out) {
    sVertexLayout l;
    const uint32_t pos = fvf & DRAWFVF_POSITION_MASK;
    uint32_t off;
    if (pos == DRAWFVF_XYZ) {
        off = 12;
    } else if (pos == DRAWFVF_XYZRHW) {
        off = 16;
        l.rhw = true;
    } else {
        return false;
    }
    if (fvf & DRAWFVF_NORMAL) {
        off += 12;
    }
    if (fvf & DRAWFVF_DIFFUSE) {
        l.diffuse = static_cast<int>(off);
        off += 4;
    }
    if (fvf & DRAWFVF_SPECULAR) {
        l.specular = static_cast<int>(off);
        off += 4;
    }
    l.texCount = static_cast<int>((fvf & DRAWFVF_TEXCOUNT_MASK) >> DRAWFVF_TEXCOUNT_SHIFT);
    if (l.texCount > 8) {
        return false;
    }
    l.tex = static_cast<int>(off);
    off += 8 * static_cast<uint32_t>(l.texCount);
    l.size = off;
    *out = l;
    return true;
}

void Identity(sDrawMatrix *m) {
    std::memset(m, 0, sizeof(*m));
    for (int i = 0; i < 4; ++i) {
        m->m[i][i] = 1.0f;
    }
}

struct sMatrixD {
    double m[4][4];
};

sMatrixD ToDouble(const sDrawMatrix &a) {
    sMatrixD r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][j];
        }
    }
    return r;
}

sMatrixD Multiply(const sMatrixD &a, const sMatrixD &b) {
    sMatrixD r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) {
                s += a.m[i][k] * b.m[k][j];
            }
            r.m[i][j] = s;
        }
    }
    return r;
}

// A screen coordinate as float; far-off values are pulled in (the
// rasterizer clamps them further) instead of leaving the float range.
float ToScreen(double v) {
    if (!(v == v)) {
        return std::nanf("");
    }
    return static_cast<float>(std::clamp(v, -1.0e30, 1.0e30));
}

// Vertices (or indices) a draw of count primitives reads; 0 for an unknown
// type or a count beyond what any draw may ask.
uint32_t PrimitiveVertexCount(uint32_t type, uint32_t count) {
    if (count > kMaxPrimitives) {
        return 0;
    }
    switch (type) {
    case DRAWPT_POINTLIST:
        return count;
    case DRAWPT_LINELIST:
        return count * 2;
    case DRAWPT_LINESTRIP:
        return count + 1;
    case DRAWPT_TRIANGLELIST:
        return count * 3;
    case DRAWPT_TRIANGLESTRIP:
    case DRAWPT_TRIANGLEFAN:
        return count + 2;
    default:
        return 0;
    }
}

} // namespace

void drawSetTestOptions(const sDrawTestOptions &options) {
    g_testOptions = options;
}
void drawSetDesktopSize(uint32_t width, uint32_t height) {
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
// Reference counting
// ---------------------------------------------------------------------------

uint32_t CDrawResource::AddRef() {
    return ++m_refs;
}

uint32_t CDrawResource::Release() {
    const uint32_t left = --m_refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

// ---------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------

CDrawTexture::CDrawTexture(uint32_t width, uint32_t height, eDrawFormat format, eDrawPool pool,
                           uint32_t usage)
    : m_width(width), m_height(height), m_format(format), m_pool(pool), m_usage(usage) {
    const size_t n = static_cast<size_t>(width) * height;
    m_pixels32.assign(n, Is16BitFormat(format) ? 0xFF000000u : 0u);
    if (Is16BitFormat(format)) {
        m_pixels16.assign(n, 0);
        RefreshFrom16();
    }
    m_alphaOr = format == DRAWFMT_X8R8G8B8 ? 0xFF000000u : 0u;
}

CDrawTexture::~CDrawTexture() = default;

const uint32_t *CDrawTexture::Texels() const {
    return m_pixels32.data();
}

const uint32_t *CDrawTexture::BorderedTexels() const {
    const size_t w = m_width;
    const size_t h = m_height;
    if (w == 0 || h == 0 || w * h > kDrawBorderedLimit) {
        return nullptr;
    }
    const size_t pitch = w + 2;
    if (!m_borderedValid) {
        m_bordered.resize(pitch * (h + 2));
        for (size_t y = 0; y < h + 2; ++y) {
            const uint32_t *src = m_pixels32.data() + (y == 0 ? 0 : std::min(y - 1, h - 1)) * w;
            uint32_t *dst = m_bordered.data() + y * pitch;
            dst[0] = src[0];
            std::memcpy(dst + 1, src, w * sizeof(uint32_t));
            dst[w + 1] = src[w - 1];
        }
        m_borderedValid = true;
    }
    return m_bordered.data() + pitch + 1;
}

int32_t CDrawTexture::LockRect(uint32_t level, sDrawLockedRect *locked, const sDrawRect *rect,
                               uint32_t flags) {
    (void)flags;
    if (level != 0 || !locked || m_locked) {
        return DRAW_ERR_INVALIDCALL;
    }
    int32_t x = 0;
    int32_t y = 0;
    if (rect) {
        if (rect->x1 < 0 || rect->y1 < 0 || rect->x2 > static_cast<int32_t>(m_width) ||
            rect->y2 > static_cast<int32_t>(m_height) || rect->x1 >= rect->x2 ||
            rect->y1 >= rect->y2) {
            return DRAW_ERR_INVALIDCALL;
        }
        x = rect->x1;
        y = rect->y1;
    }
    const size_t offset = static_cast<size_t>(y) * m_width + static_cast<size_t>(x);
    if (Is16BitFormat(m_format)) {
        locked->pBits = m_pixels16.data() + offset;
        locked->Pitch = static_cast<int32_t>(m_width * 2);
    } else {
        locked->pBits = m_pixels32.data() + offset;
        locked->Pitch = static_cast<int32_t>(m_width * 4);
    }
    m_locked = true;
    m_borderedValid = false;
    return DRAW_OK;
}

int32_t CDrawTexture::UnlockRect(uint32_t level) {
    if (level != 0 || !m_locked) {
        return DRAW_ERR_INVALIDCALL;
    }
    m_locked = false;
    m_borderedValid = false; // in case it was drawn while locked
    if (Is16BitFormat(m_format)) {
        RefreshFrom16();
    }
    return DRAW_OK;
}

void CDrawTexture::RefreshFrom16() {
    for (size_t i = 0; i < m_pixels16.size(); ++i) {
        m_pixels32[i] = Convert16(m_format, m_pixels16[i]);
    }
}

int32_t CDrawTexture::GetLevelDesc(uint32_t level, sDrawSurfaceDesc *desc) const {
    if (level != 0 || !desc) {
        return DRAW_ERR_INVALIDCALL;
    }
    desc->Format = m_format;
    desc->Type = DRAWRTYPE_SURFACE;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Width = m_width;
    desc->Height = m_height;
    desc->Size = m_width * m_height * (Is16BitFormat(m_format) ? 2 : 4);
    return DRAW_OK;
}

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------

CDrawSurface::CDrawSurface(CDrawDevice *device, bool depth, uint32_t generation)
    : m_device(device), m_depth(depth), m_generation(generation) {}

CDrawSurface::~CDrawSurface() {
    if (m_device) {
        auto &list = m_device->m_surfaces;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

bool CDrawSurface::Valid() const {
    return m_device && m_device->m_generation == m_generation;
}

int32_t CDrawSurface::LockRect(sDrawLockedRect *locked, const sDrawRect *rect, uint32_t flags) {
    (void)flags;
    if (!locked || m_locked || !Valid()) {
        return DRAW_ERR_INVALIDCALL;
    }
    const int32_t w = static_cast<int32_t>(m_device->m_width);
    const int32_t h = static_cast<int32_t>(m_device->m_height);
    int32_t x = 0;
    int32_t y = 0;
    if (rect) {
        if (rect->x1 < 0 || rect->y1 < 0 || rect->x2 > w || rect->y2 > h || rect->x1 >= rect->x2 ||
            rect->y1 >= rect->y2) {
            return DRAW_ERR_INVALIDCALL;
        }
        x = rect->x1;
        y = rect->y1;
    }
    const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
    if (m_depth) {
        locked->pBits = m_device->m_depth.data() + offset;
        locked->Pitch = w * 2;
    } else {
        locked->pBits = m_device->m_back.data() + offset;
        locked->Pitch = w * 4;
    }
    m_locked = true;
    return DRAW_OK;
}

int32_t CDrawSurface::UnlockRect() {
    if (!m_locked) {
        return DRAW_ERR_INVALIDCALL;
    }
    m_locked = false;
    return DRAW_OK;
}

int32_t CDrawSurface::GetDesc(sDrawSurfaceDesc *desc) const {
    if (!desc || !Valid()) {
        return DRAW_ERR_INVALIDCALL;
    }
    desc->Format = m_depth ? DRAWFMT_D16 : DRAWFMT_X8R8G8B8;
    desc->Type = DRAWRTYPE_SURFACE;
    desc->Usage = m_depth ? DRAWUSAGE_DEPTHSTENCIL : DRAWUSAGE_RENDERTARGET;
    desc->Pool = DRAWPOOL_DEFAULT;
    desc->Width = m_device->m_width;
    desc->Height = m_device->m_height;
    desc->Size = m_device->m_width * m_device->m_height * (m_depth ? 2 : 4);
    return DRAW_OK;
}

// ---------------------------------------------------------------------------
// Vertex and index buffers
// ---------------------------------------------------------------------------

CDrawVertexBuffer::CDrawVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, eDrawPool pool)
    : m_bytes(length, 0), m_usage(usage), m_fvf(fvf), m_pool(pool) {}

CDrawVertexBuffer::~CDrawVertexBuffer() = default;

int32_t CDrawVertexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t **data, uint32_t flags) {
    (void)flags;
    if (!data || offset > m_bytes.size() || size > m_bytes.size() - offset) {
        return DRAW_ERR_INVALIDCALL;
    }
    *data = m_bytes.data() + offset;
    return DRAW_OK;
}

int32_t CDrawVertexBuffer::Unlock() {
    return DRAW_OK;
}

CDrawIndexBuffer::CDrawIndexBuffer(uint32_t length, uint32_t usage, eDrawFormat format,
                                   eDrawPool pool)
    : m_bytes(length, 0), m_usage(usage), m_format(format), m_pool(pool) {}

CDrawIndexBuffer::~CDrawIndexBuffer() = default;

int32_t CDrawIndexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t **data, uint32_t flags) {
    (void)flags;
    if (!data || offset > m_bytes.size() || size > m_bytes.size() - offset) {
        return DRAW_ERR_INVALIDCALL;
    }
    *data = m_bytes.data() + offset;
    return DRAW_OK;
}

int32_t CDrawIndexBuffer::Unlock() {
    return DRAW_OK;
}

// ---------------------------------------------------------------------------
// System
// ---------------------------------------------------------------------------

CDrawSystem *drawCreateSystem() {
    return new CDrawSystem();
}

CDrawSystem::CDrawSystem()
    : m_options(g_testOptions), m_desktopWidth(g_desktopWidth), m_desktopHeight(g_desktopHeight) {}

int32_t CDrawSystem::GetDeviceCaps(uint32_t adapter, eDrawDevType type, sDrawCaps *caps) const {
    if (adapter != 0 || !caps || type != DRAWDEVTYPE_HAL) {
        return DRAW_ERR_INVALIDCALL;
    }
    std::memset(caps, 0, sizeof(*caps));
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    caps->TextureCaps = DRAWPTEXTURECAPS_ALPHA | DRAWPTEXTURECAPS_POW2;
    caps->TextureOpCaps = DRAWTEXOPCAPS_DISABLE | DRAWTEXOPCAPS_SELECTARG1 |
                          DRAWTEXOPCAPS_SELECTARG2 | DRAWTEXOPCAPS_MODULATE |
                          DRAWTEXOPCAPS_MODULATE2X | DRAWTEXOPCAPS_MODULATE4X | DRAWTEXOPCAPS_ADD;
    caps->MaxTextureWidth = kDrawMaxTextureSide;
    caps->MaxTextureHeight = kDrawMaxTextureSide;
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
    mode->Format = m_options.allow16BitFormats ? DRAWFMT_R5G6B5 : DRAWFMT_X8R8G8B8;
    return DRAW_OK;
}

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
    AllocateBuffers();
    SetDefaultStates();
}

CDrawDevice::~CDrawDevice() {
    for (CDrawSurface *s : m_surfaces) {
        s->m_device = nullptr;
    }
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
    const size_t n = static_cast<size_t>(m_width) * m_height;
    m_back.assign(n, 0xFF000000u);
    m_front.assign(n, 0xFF000000u);
    m_depth.assign(n, 0xFFFF);
}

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
        t[DRAWTSS_COLOROP] = s == 0 ? DRAWTOP_MODULATE : DRAWTOP_DISABLE;
        t[DRAWTSS_COLORARG1] = DRAWTA_TEXTURE;
        t[DRAWTSS_COLORARG2] = DRAWTA_CURRENT;
        t[DRAWTSS_ALPHAOP] = s == 0 ? DRAWTOP_SELECTARG1 : DRAWTOP_DISABLE;
        t[DRAWTSS_ALPHAARG1] = DRAWTA_TEXTURE;
        t[DRAWTSS_ALPHAARG2] = DRAWTA_CURRENT;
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
            t->Release();
            t = nullptr;
        }
    }
    Identity(&m_world);
    Identity(&m_view);
    Identity(&m_projection);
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
    if (m_lost == eLost::Lost) {
        m_lost = eLost::NotReset;
    }
}

void CDrawDevice::SetResetFails(bool fails) {
    m_resetFails = fails;
}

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
    const __m128i v = sizeof(T) == 4 ? _mm_set1_epi32(static_cast<int>(value))
                                     : _mm_set1_epi16(static_cast<short>(value));
    constexpr size_t kPer = 16 / sizeof(T);
    for (; i + kPer <= count; i += kPer) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), v);
    }
#endif
    for (; i < count; ++i) {
        dst[i] = value;
    }
}

} // namespace

int32_t CDrawDevice::Clear(uint32_t count, const sDrawRect *rects, uint32_t flags, uint32_t color,
                           float z, uint32_t stencil) {
    (void)stencil;
    if (count > 0 && !rects) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (m_lost != eLost::None) {
        return DRAW_OK;
    }
    const int64_t vx0 = m_viewport.X;
    const int64_t vy0 = m_viewport.Y;
    const int64_t vx1 = std::min<int64_t>(vx0 + m_viewport.Width, m_width);
    const int64_t vy1 = std::min<int64_t>(vy0 + m_viewport.Height, m_height);
    const float zc = std::clamp(z == z ? z : 1.0f, 0.0f, 1.0f);
    const uint16_t depth = static_cast<uint16_t>(std::lround(zc * 65535.0f));
    const uint32_t n = count == 0 ? 1 : count;
    for (uint32_t i = 0; i < n; ++i) {
        int64_t x0 = vx0;
        int64_t y0 = vy0;
        int64_t x1 = vx1;
        int64_t y1 = vy1;
        if (count > 0) {
            x0 = std::max<int64_t>(x0, rects[i].x1);
            y0 = std::max<int64_t>(y0, rects[i].y1);
            x1 = std::min<int64_t>(x1, rects[i].x2);
            y1 = std::min<int64_t>(y1, rects[i].y2);
        }
        for (int64_t y = y0; y < y1; ++y) {
            if (x0 >= x1) {
                break;
            }
            const size_t row = static_cast<size_t>(y) * m_width;
            const size_t from = row + static_cast<size_t>(x0);
            const size_t width = static_cast<size_t>(x1 - x0);
            if (flags & DRAWCLEAR_TARGET) {
                FillRun(m_back.data() + from, width, color);
            }
            if (flags & DRAWCLEAR_ZBUFFER) {
                FillRun(m_depth.data() + from, width, depth);
            }
        }
    }
    return DRAW_OK;
}

void CDrawDevice::SetPresentCallback(DrawPresentCallback callback) {
    m_present = std::move(callback);
}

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
        m_front.swap(m_back);
        m_drawnSincePresent = false;
    }
    const DrawPresentCallback &sink = m_present ? m_present : g_presentCallback;
    if (sink) {
        sink(m_front.data(), static_cast<int>(m_width), static_cast<int>(m_height),
             static_cast<int>(m_width));
    }
    return DRAW_OK;
}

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
    if (length == 0 || length > kMaxBufferBytes ||
        (format != DRAWFMT_INDEX16 && format != DRAWFMT_INDEX32)) {
        return DRAW_ERR_INVALIDCALL;
    }
    *buffer = new CDrawIndexBuffer(length, usage, format, pool);
    return DRAW_OK;
}

int32_t CDrawDevice::GetRenderTarget(CDrawSurface **surface) {
    if (!surface) {
        return DRAW_ERR_INVALIDCALL;
    }
    *surface = new CDrawSurface(this, false, m_generation);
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

int32_t CDrawDevice::SetRenderTarget(CDrawSurface *color, CDrawSurface *depth) {
    if (color && (color->m_device != this || color->m_depth || !color->Valid())) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (depth && (depth->m_device != this || !depth->m_depth || !depth->Valid())) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (color) {
        m_viewport = sDrawViewport{0, 0, m_width, m_height, 0.0f, 1.0f};
    }
    return DRAW_OK;
}

int32_t CDrawDevice::SetRenderState(uint32_t state, uint32_t value) {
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
    if (stage >= 8 || (stage >= kDrawStageCount && texture)) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (stage >= kDrawStageCount) {
        return DRAW_OK;
    }
    if (texture) {
        texture->AddRef();
    }
    if (m_textures[stage]) {
        m_textures[stage]->Release();
    }
    m_textures[stage] = texture;
    return DRAW_OK;
}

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
    if (!LayoutOf(fvf, &layout)) {
        return DRAW_ERR_INVALIDCALL;
    }
    m_fvf = fvf;
    return DRAW_OK;
}

int32_t CDrawDevice::SetStreamSource(uint32_t stream, CDrawVertexBuffer *buffer, uint32_t stride) {
    if (stream != 0) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (buffer) {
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
    if (buffer) {
        buffer->AddRef();
    }
    if (m_indices) {
        m_indices->Release();
    }
    m_indices = buffer;
    m_baseVertex = baseVertexIndex;
    return DRAW_OK;
}

int32_t CDrawDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
    if (!m_stream) {
        return DRAW_ERR_INVALIDCALL;
    }
    const uint32_t n = PrimitiveVertexCount(type, primitiveCount);
    if (n == 0) {
        return primitiveCount == 0 ? DRAW_OK : DRAW_ERR_INVALIDCALL;
    }
    return Draw(type, m_stream->m_bytes.data(), m_stream->Length(), m_streamStride, m_fvf, nullptr,
                0, startVertex, startVertex, n, primitiveCount);
}

int32_t CDrawDevice::DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t vertexCount,
                                          uint32_t startIndex, uint32_t primitiveCount) {
    if (!m_stream || !m_indices) {
        return DRAW_ERR_INVALIDCALL;
    }
    const uint32_t n = PrimitiveVertexCount(type, primitiveCount);
    if (n == 0) {
        return primitiveCount == 0 ? DRAW_OK : DRAW_ERR_INVALIDCALL;
    }
    const uint32_t indexSize = m_indices->m_format == DRAWFMT_INDEX32 ? 4 : 2;
    const uint64_t end = (static_cast<uint64_t>(startIndex) + n) * indexSize;
    if (end > m_indices->Length()) {
        return DRAW_ERR_INVALIDCALL;
    }
    return Draw(type, m_stream->m_bytes.data(), m_stream->Length(), m_streamStride, m_fvf,
                m_indices->m_bytes.data() + static_cast<size_t>(startIndex) * indexSize, indexSize,
                m_baseVertex, minIndex, vertexCount, primitiveCount);
}

int32_t CDrawDevice::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void *vertices,
                                     uint32_t stride) {
    if (!vertices) {
        return DRAW_ERR_INVALIDCALL;
    }
    const uint32_t n = PrimitiveVertexCount(type, primitiveCount);
    if (n == 0) {
        return primitiveCount == 0 ? DRAW_OK : DRAW_ERR_INVALIDCALL;
    }
    const uint64_t bytes = static_cast<uint64_t>(n) * stride;
    if (bytes > kMaxBufferBytes) {
        return DRAW_ERR_INVALIDCALL;
    }
    return Draw(type, static_cast<const uint8_t *>(vertices), static_cast<uint32_t>(bytes), stride,
                m_fvf, nullptr, 0, 0, 0, n, primitiveCount);
}

// Vertices come from `vertices` (vertexBytes long, stride apart). Without
// indices, vertexCount vertices from firstVertex make the primitives; with
// indices, each index i names vertex firstVertex + i and must lie in
// [minIndex, minIndex + vertexCount), else nothing is drawn.
int32_t CDrawDevice::Draw(uint32_t type, const uint8_t *vertices, uint32_t vertexBytes,
                          uint32_t stride, uint32_t fvf, const uint8_t *indices, uint32_t indexSize,
                          uint32_t firstVertex, uint32_t minIndex, uint32_t vertexCount,
                          uint32_t primitiveCount) {
    if (!m_inScene) {
        return DRAW_ERR_INVALIDCALL;
    }
    sVertexLayout layout;
    if (!LayoutOf(fvf, &layout) || stride < layout.size) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (m_lost != eLost::None || primitiveCount == 0) {
        return DRAW_OK;
    }
    const uint32_t used = PrimitiveVertexCount(type, primitiveCount);
    // The vertex range the draw may touch.
    const uint64_t rangeFirst = static_cast<uint64_t>(firstVertex) + (indices ? minIndex : 0);
    const uint64_t rangeCount = indices ? vertexCount : used;
    if (rangeCount == 0 || (rangeFirst + rangeCount - 1) * stride + layout.size > vertexBytes) {
        return DRAW_ERR_INVALIDCALL;
    }
    // Index list, relative to rangeFirst.
    std::vector<uint32_t> order(used);
    for (uint32_t i = 0; i < used; ++i) {
        if (!indices) {
            order[i] = i;
            continue;
        }
        uint32_t index;
        if (indexSize == 4) {
            std::memcpy(&index, indices + static_cast<size_t>(i) * 4, 4);
        } else {
            uint16_t i16;
            std::memcpy(&i16, indices + static_cast<size_t>(i) * 2, 2);
            index = i16;
        }
        if (index < minIndex || index - minIndex >= vertexCount) {
            return DRAW_ERR_INVALIDCALL;
        }
        order[i] = index - minIndex;
    }

    // Transform the range.
    const sMatrixD m =
        Multiply(Multiply(ToDouble(m_world), ToDouble(m_view)), ToDouble(m_projection));
    const double vx = m_viewport.X;
    const double vy = m_viewport.Y;
    const double vw = m_viewport.Width;
    const double vh = m_viewport.Height;
    const uint32_t tci0 = m_stageStates[0][DRAWTSS_TEXCOORDINDEX] & 0xFFFF;
    const uint32_t tci1 = m_stageStates[1][DRAWTSS_TEXCOORDINDEX] & 0xFFFF;
    std::vector<sRasterVertex> out(static_cast<size_t>(rangeCount));
    for (uint64_t i = 0; i < rangeCount; ++i) {
        const uint8_t *p = vertices + (rangeFirst + i) * stride;
        float pos[4] = {0, 0, 0, 1};
        std::memcpy(pos, p, layout.rhw ? 16 : 12);
        sRasterVertex &v = out[static_cast<size_t>(i)];
        if (layout.rhw) {
            v.x = pos[0];
            v.y = pos[1];
        } else {
            const double x = pos[0];
            const double y = pos[1];
            const double z = pos[2];
            const double cx = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
            const double cy = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
            const double cw = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
            if (!(cw > 1e-12)) {
                v.x = std::nanf("");
                v.y = std::nanf("");
            } else {
                v.x = ToScreen(vx + (cx / cw + 1.0) * vw * 0.5);
                v.y = ToScreen(vy + (1.0 - cy / cw) * vh * 0.5);
            }
        }
        v.diffuse = 0xFFFFFFFFu;
        v.specular = 0;
        if (layout.diffuse >= 0) {
            std::memcpy(&v.diffuse, p + layout.diffuse, 4);
        }
        if (layout.specular >= 0) {
            std::memcpy(&v.specular, p + layout.specular, 4);
        }
        float uv[2] = {0, 0};
        v.u0 = v.v0 = v.u1 = v.v1 = 0.0f;
        if (static_cast<int>(tci0) < layout.texCount) {
            std::memcpy(uv, p + layout.tex + 8 * tci0, 8);
            v.u0 = uv[0];
            v.v0 = uv[1];
        }
        if (static_cast<int>(tci1) < layout.texCount) {
            std::memcpy(uv, p + layout.tex + 8 * tci1, 8);
            v.u1 = uv[0];
            v.v1 = uv[1];
        }
    }

    // Raster state.
    sRasterState st;
    st.target = m_back.data();
    st.pitch = static_cast<int>(m_width);
    st.clipX0 = static_cast<int>(std::min<uint64_t>(m_viewport.X, m_width));
    st.clipY0 = static_cast<int>(std::min<uint64_t>(m_viewport.Y, m_height));
    st.clipX1 = static_cast<int>(
        std::min<uint64_t>(static_cast<uint64_t>(m_viewport.X) + m_viewport.Width, m_width));
    st.clipY1 = static_cast<int>(
        std::min<uint64_t>(static_cast<uint64_t>(m_viewport.Y) + m_viewport.Height, m_height));
    for (int s = 0; s < kDrawStageCount; ++s) {
        const uint32_t *ts = m_stageStates[s];
        st.stage[s].colorOp = ts[DRAWTSS_COLOROP];
        st.stage[s].colorArg1 = ts[DRAWTSS_COLORARG1];
        st.stage[s].colorArg2 = ts[DRAWTSS_COLORARG2];
        st.stage[s].alphaOp = ts[DRAWTSS_ALPHAOP];
        st.stage[s].alphaArg1 = ts[DRAWTSS_ALPHAARG1];
        st.stage[s].alphaArg2 = ts[DRAWTSS_ALPHAARG2];
        const CDrawTexture *t = m_textures[s];
        const bool enabled = ts[DRAWTSS_COLOROP] != DRAWTOP_DISABLE &&
                             (s == 0 || m_stageStates[0][DRAWTSS_COLOROP] != DRAWTOP_DISABLE);
        if (t && enabled) {
            st.tex[s].texels = t->Texels();
            st.tex[s].width = static_cast<int>(t->Width());
            st.tex[s].height = static_cast<int>(t->Height());
            st.tex[s].pitch = static_cast<int>(t->TexelPitch());
            st.tex[s].alphaOr = t->AlphaOr();
            st.tex[s].wrapU = ts[DRAWTSS_ADDRESSU] == DRAWTADDRESS_WRAP;
            st.tex[s].wrapV = ts[DRAWTSS_ADDRESSV] == DRAWTADDRESS_WRAP;
            st.tex[s].linear = ts[DRAWTSS_MAGFILTER] == DRAWTEXF_LINEAR ||
                               ts[DRAWTSS_MINFILTER] == DRAWTEXF_LINEAR;
            if (st.tex[s].linear && !st.tex[s].wrapU && !st.tex[s].wrapV) {
                st.tex[s].bordered = t->BorderedTexels();
            }
        }
    }
    const uint32_t *rs = m_renderStates;
    st.textureFactor = rs[DRAWRS_TEXTUREFACTOR];
    st.specular = rs[DRAWRS_SPECULARENABLE] != 0;
    st.alphaTest = rs[DRAWRS_ALPHATESTENABLE] != 0;
    st.alphaFunc = rs[DRAWRS_ALPHAFUNC];
    st.alphaRef = rs[DRAWRS_ALPHAREF] & 255;
    st.blend = rs[DRAWRS_ALPHABLENDENABLE] != 0;
    st.srcBlend = rs[DRAWRS_SRCBLEND];
    st.dstBlend = rs[DRAWRS_DESTBLEND];
    st.writeMask = rs[DRAWRS_COLORWRITEENABLE] & 0xF;
    st.cull = rs[DRAWRS_CULLMODE];
    st.flat = rs[DRAWRS_SHADEMODE] == DRAWSHADE_FLAT;
    st.lastPixel = rs[DRAWRS_LASTPIXEL] != 0;

    ++m_stats.drawCalls;
    sRasterCounters counters;
    auto V = [&](uint32_t i) -> const sRasterVertex & { return out[order[i]]; };
    if (st.clipX0 < st.clipX1 && st.clipY0 < st.clipY1 && st.writeMask != 0) {
        switch (type) {
        case DRAWPT_TRIANGLELIST:
            for (uint32_t p = 0; p < primitiveCount; ++p) {
                const uint32_t i = p * 3;
                // Two triangles (tl, tr, bl), (bl, tr, br) make a quad; the
                // target two quads on is fetched while this one is drawn.
                if (p + 5 < primitiveCount) {
                    const sRasterVertex *next[3] = {&V(i + 12), &V(i + 13), &V(i + 14)};
                    rasterPrefetch(st, next, 3);
                }
                if (p + 1 < primitiveCount && order[i + 3] == order[i + 2] &&
                    order[i + 4] == order[i + 1] &&
                    (rasterAxisQuad(st, V(i), V(i + 1), V(i + 2), V(i + 5), &counters) ||
                     rasterQuad(st, V(i), V(i + 1), V(i + 2), V(i + 5), &counters))) {
                    ++p;
                    continue;
                }
                rasterTriangle(st, V(i), V(i + 1), V(i + 2), &counters);
            }
            break;
        case DRAWPT_TRIANGLESTRIP:
            for (uint32_t p = 0; p < primitiveCount; ++p) {
                if ((p & 1) == 0 && p + 1 < primitiveCount &&
                    (rasterAxisQuad(st, V(p), V(p + 1), V(p + 2), V(p + 3), &counters) ||
                     rasterQuad(st, V(p), V(p + 1), V(p + 2), V(p + 3), &counters))) {
                    ++p;
                    continue;
                }
                if (p & 1) {
                    rasterTriangle(st, V(p + 1), V(p), V(p + 2), &counters);
                } else {
                    rasterTriangle(st, V(p), V(p + 1), V(p + 2), &counters);
                }
            }
            break;
        case DRAWPT_TRIANGLEFAN:
            for (uint32_t p = 0; p < primitiveCount; ++p) {
                rasterTriangle(st, V(0), V(p + 1), V(p + 2), &counters);
            }
            break;
        case DRAWPT_LINELIST:
            for (uint32_t p = 0; p < primitiveCount; ++p) {
                rasterLine(st, V(p * 2), V(p * 2 + 1), st.lastPixel);
            }
            break;
        case DRAWPT_LINESTRIP:
            // Joints are drawn once: only the strip's own last pixel is optional.
            for (uint32_t p = 0; p < primitiveCount; ++p) {
                rasterLine(st, V(p), V(p + 1), st.lastPixel && p + 1 == primitiveCount);
            }
            break;
        case DRAWPT_POINTLIST:
            for (uint32_t p = 0; p < primitiveCount; ++p) {
                rasterLine(st, V(p), V(p), true);
            }
            break;
        default:
            return DRAW_ERR_INVALIDCALL;
        }
    }
    m_stats.triangles += counters.triangles;
    m_stats.fastRects += counters.fastRects;
    m_stats.quads += counters.quads;
    return DRAW_OK;
}
