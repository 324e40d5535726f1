/*
 * Backs the drawing device's textures, surfaces and buffers with memory and frees them by
 * reference count. A texture keeps a 32-bit ARGB copy of its pixels for drawing; a 16-bit texture
 * also keeps the raw words callers lock, and UnlockRect converts them into that copy. Surfaces own
 * no pixels: they are windows onto the device's colour and depth arrays and refuse locks once the
 * device's generation number has moved on. Texture and surface locks must alternate with unlocks,
 * while a buffer lock is just a range check that leaves no state behind.
 */
#include "engine/platform/draw/draw_device.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/draw/draw_device_internal.h"

// The drawing device's resources: reference counting, textures, surfaces,
// vertex and index buffers.

using namespace draw_internal;

namespace {

// Repeats the top bits in the low ones so that 0..31 spans all of 0..255: 31 gives 248 | 7 = 255,
// where a plain shift would stop at 248.
uint32_t Expand5(uint32_t v) {
    return (v << 3) | (v >> 2);
}
// The same for six bits: 63 gives 252 | 3 = 255.
uint32_t Expand6(uint32_t v) {
    return (v << 2) | (v >> 4);
}

// Decodes one 16-bit pixel to ARGB. Formats without alpha come out opaque: 0xF800 as R5G6B5 has r
// = 31 and becomes 0xFFFF0000. Call it for 16-bit formats only, since whatever has no case of its
// own is decoded as A4R4G4B4.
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
        // Only the top bit sets this format apart from X1R5G5B5, so the colour channels are shared
        // below.
        a = (p & 0x8000) ? 255 : 0;
        [[fallthrough]];
    case DRAWFMT_X1R5G5B5:
        r = Expand5((p >> 10) & 31);
        g = Expand5((p >> 5) & 31);
        b = Expand5(p & 31);
        break;
    default: // A4R4G4B4
        // Times 17 repeats the hex digit: 8 becomes 0x88, 15 becomes 0xFF.
        a = ((p >> 12) & 15) * 17;
        r = ((p >> 8) & 15) * 17;
        g = ((p >> 4) & 15) * 17;
        b = (p & 15) * 17;
        break;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

} // namespace

// ---------------------------------------------------------------------------
// Reference counting
// ---------------------------------------------------------------------------

uint32_t CDrawResource::AddRef() {
    return ++m_refs;
}

uint32_t CDrawResource::Release() {
    // Kept in a local because m_refs is gone with the object after the delete, yet the count is
    // still returned.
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
        // Zero words decode to opaque black without an alpha channel and to 0 with one, so this
        // replaces the fill above.
        RefreshFrom16();
    }
    // ORed into a texel, this makes it opaque whatever the caller left in the X byte. The 16-bit
    // formats need no mask, as Convert16 has already set their alpha.
    m_alphaOr = format == DRAWFMT_X8R8G8B8 ? 0xFF000000u : 0u;
}

CDrawTexture::~CDrawTexture() = default;

const uint32_t *CDrawTexture::Texels() const {
    return m_pixels32.data();
}

// Returns the address of texel (0, 0) inside a copy with a one-texel border repeating the edges,
// so coordinates -1 and w or h can be read without clamping. Rows lie w + 2 texels apart, not w.
// The copy is built on first use and rebuilt after a lock or unlock; an empty or too large texture
// gives nullptr.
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
            // With h = 4, rows 0..5 of the copy take source rows 0, 0, 1, 2, 3, 3.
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
        // x2 and y2 are exclusive, so they may equal the texture's size; empty or reversed
        // rectangles are refused.
        if (rect->x1 < 0 || rect->y1 < 0 || rect->x2 > static_cast<int32_t>(m_width) ||
            rect->y2 > static_cast<int32_t>(m_height) || rect->x1 >= rect->x2 ||
            rect->y1 >= rect->y2) {
            return DRAW_ERR_INVALIDCALL;
        }
        x = rect->x1;
        y = rect->y1;
    }
    // Counted in pixels; the typed pointers below scale it to bytes. The pitch stays that of the
    // whole texture even for a partial lock.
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
    // The locked rectangle is not remembered, so the whole texture is converted. Until then Texels
    // shows the pixels from before the lock.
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
    // In bytes: a 256 x 256 texture of a 16-bit format reports 131072.
    desc->Size = m_width * m_height * (Is16BitFormat(m_format) ? 2 : 4);
    return DRAW_OK;
}

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------

CDrawSurface::CDrawSurface(CDrawDevice *device, bool depth, uint32_t generation)
    : m_device(device), m_depth(depth), m_generation(generation) {}

CDrawSurface::~CDrawSurface() {
    // Leaves the device's list so that it holds no pointer to a destroyed surface.
    if (m_device) {
        auto &list = m_device->m_surfaces;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

// The generation is noted at construction; once the device's number differs, the surface stays
// refused for good unless the number returns.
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
        // Runs before the pointer is taken, so any change it makes to the depth array is in place
        // before the caller reads or writes there.
        m_device->WritePendingDepth();
        locked->pBits = m_device->m_depth.data() + offset;
        locked->Pitch = w * 2;
    } else {
        locked->pBits = m_device->m_back.data() + offset;
        locked->Pitch = w * 4;
    }
    m_locked = true;
    return DRAW_OK;
}

// Does not ask Valid, so a surface locked before a generation change can still be unlocked.
// Nothing is copied back, as the caller wrote straight into the device's array.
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
    // Subtracting, once offset is known to fit, avoids the overflow that offset + size could have.
    // Of 100 bytes, offset 90 with size 10 passes and size 11 fails.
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
    // Offset and size count bytes, not indices: the 16-bit index number 6 starts at offset 12.
    if (!data || offset > m_bytes.size() || size > m_bytes.size() - offset) {
        return DRAW_ERR_INVALIDCALL;
    }
    *data = m_bytes.data() + offset;
    return DRAW_OK;
}

int32_t CDrawIndexBuffer::Unlock() {
    return DRAW_OK;
}
