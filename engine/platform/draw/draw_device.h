#pragma once

// The software drawing device: the objects the engine's drawing layer calls
// to draw its frames. A CDrawSystem answers capability and format questions
// and creates the one CDrawDevice; the device owns a 32-bit back buffer and
// a front frame, creates textures, vertex and index buffers, keeps render
// and texture-stage states, rasterizes triangles and lines, and hands every
// presented frame to a callback that the platform back end sets.
//
// Objects are reference counted: a creation call gives one reference, which
// the caller drops with Release. Failures are result codes (draw_types.h).
//
// Rasterization is deterministic: the same calls give the same pixels on
// every machine (integer pixel arithmetic, float set-up in a fixed order).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/platform/draw/draw_types.h"

class CDrawDevice;

// Options that only tests change. A system takes them when it is created,
// and its devices take them from the system.
struct sDrawTestOptions {
    bool allow16BitFormats = false; // desktop R5G6B5 and the 16-bit textures
};
void drawSetTestOptions(const sDrawTestOptions &options);
sDrawTestOptions drawGetTestOptions();

// The desktop size the system reports (1024 x 768 until set): the platform
// back end sets the display's size, or its configured size when headless.
// Systems created afterwards report it; sizes of 0 are ignored.
void drawSetDesktopSize(uint32_t width, uint32_t height);

// ---------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------

class CDrawResource {
public:
    uint32_t AddRef();
    uint32_t Release(); // deletes the object at 0; returns the new count

protected:
    CDrawResource() = default;
    virtual ~CDrawResource() = default;
    CDrawResource(const CDrawResource &) = delete;
    CDrawResource &operator=(const CDrawResource &) = delete;

private:
    uint32_t m_refs = 1;
};

class CDrawSurface;

// A one-level texture. 32-bit formats keep their pixels as they are locked;
// 16-bit formats keep a 32-bit copy, refreshed at every unlock.
class CDrawTexture : public CDrawResource {
public:
    int32_t LockRect(uint32_t level, sDrawLockedRect *locked, const sDrawRect *rect,
                     uint32_t flags);
    int32_t UnlockRect(uint32_t level);
    int32_t GetLevelDesc(uint32_t level, sDrawSurfaceDesc *desc) const;
    uint32_t GetLevelCount() const { return 1; }

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    eDrawFormat Format() const { return m_format; }
    eDrawPool Pool() const { return m_pool; }

    // Rasterizer access: 32-bit ARGB texels, pitch in pixels, and the bits
    // ORed into every texel (0xFF000000 for formats without alpha).
    const uint32_t *Texels() const;
    uint32_t TexelPitch() const { return m_width; }
    uint32_t AlphaOr() const { return m_alphaOr; }
    // Texel (0, 0) of the texels inside a border of one texel repeating the
    // edge ones, rows width + 2 apart: made when first asked after a change,
    // for textures of up to kDrawBorderedLimit texels; null for larger ones.
    const uint32_t *BorderedTexels() const;
    static constexpr size_t kDrawBorderedLimit = 512 * 512;

private:
    friend class CDrawDevice;
    CDrawTexture(uint32_t width, uint32_t height, eDrawFormat format, eDrawPool pool,
                 uint32_t usage);
    ~CDrawTexture() override;
    void RefreshFrom16();

    uint32_t m_width;
    uint32_t m_height;
    eDrawFormat m_format;
    eDrawPool m_pool;
    uint32_t m_usage;
    uint32_t m_alphaOr = 0;
    bool m_locked = false;
    std::vector<uint32_t> m_pixels32; // the texels (also the copy of 16-bit ones)
    std::vector<uint16_t> m_pixels16; // the locked bytes of 16-bit formats
    mutable std::vector<uint32_t> m_bordered;
    mutable bool m_borderedValid = false;
};

// The back buffer's colour surface or the depth surface of the device.
class CDrawSurface : public CDrawResource {
public:
    int32_t LockRect(sDrawLockedRect *locked, const sDrawRect *rect, uint32_t flags);
    int32_t UnlockRect();
    int32_t GetDesc(sDrawSurfaceDesc *desc) const;

private:
    friend class CDrawDevice;
    CDrawSurface(CDrawDevice *device, bool depth, uint32_t generation);
    ~CDrawSurface() override;
    bool Valid() const;

    CDrawDevice *m_device;
    bool m_depth;
    uint32_t m_generation; // the device's reset count when fetched
    bool m_locked = false;
};

class CDrawVertexBuffer : public CDrawResource {
public:
    // Locks are plain writes into memory; a size of 0 locks to the end.
    int32_t Lock(uint32_t offset, uint32_t size, uint8_t **data, uint32_t flags);
    int32_t Unlock();
    uint32_t Length() const { return static_cast<uint32_t>(m_bytes.size()); }
    uint32_t Fvf() const { return m_fvf; }
    uint32_t Usage() const { return m_usage; }
    eDrawPool Pool() const { return m_pool; }

private:
    friend class CDrawDevice;
    CDrawVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, eDrawPool pool);
    ~CDrawVertexBuffer() override;

    std::vector<uint8_t> m_bytes;
    uint32_t m_usage;
    uint32_t m_fvf;
    eDrawPool m_pool;
};

class CDrawIndexBuffer : public CDrawResource {
public:
    int32_t Lock(uint32_t offset, uint32_t size, uint8_t **data, uint32_t flags);
    int32_t Unlock();
    uint32_t Length() const { return static_cast<uint32_t>(m_bytes.size()); }
    uint32_t Usage() const { return m_usage; }
    eDrawPool Pool() const { return m_pool; }

private:
    friend class CDrawDevice;
    CDrawIndexBuffer(uint32_t length, uint32_t usage, eDrawFormat format, eDrawPool pool);
    ~CDrawIndexBuffer() override;

    std::vector<uint8_t> m_bytes;
    uint32_t m_usage;
    eDrawFormat m_format;
    eDrawPool m_pool;
};

// ---------------------------------------------------------------------------
// The system: capabilities, display mode, format checks, device creation
// ---------------------------------------------------------------------------

class CDrawSystem : public CDrawResource {
public:
    int32_t GetDeviceCaps(uint32_t adapter, eDrawDevType type, sDrawCaps *caps) const;
    int32_t GetAdapterDisplayMode(uint32_t adapter, sDrawDisplayMode *mode) const;
    int32_t CheckDeviceFormat(uint32_t adapter, eDrawDevType type, eDrawFormat adapterFormat,
                              uint32_t usage, eDrawResourceType resourceType,
                              eDrawFormat checkFormat) const;
    int32_t CreateDevice(uint32_t adapter, eDrawDevType type, void *window, uint32_t behaviour,
                         sDrawPresentParams *params, CDrawDevice **device);

private:
    friend CDrawSystem *drawCreateSystem();
    CDrawSystem();
    ~CDrawSystem() override = default;

    sDrawTestOptions m_options;
    uint32_t m_desktopWidth;
    uint32_t m_desktopHeight;
};

// Creates the drawing system (never null).
CDrawSystem *drawCreateSystem();

// The frame handed to the platform back end at every present: 32-bit ARGB
// pixels, size and row pitch in pixels. The pointer is valid during the call.
using DrawPresentCallback =
    std::function<void(const uint32_t *argb, int width, int height, int pitchPixels)>;

// The process-wide receiver of presented frames, for the platform back end
// to set once (devices are created later, by the engine's drawing layer).
// A device with a callback of its own presents to that one instead.
void drawSetPresentCallback(DrawPresentCallback callback);

// ---------------------------------------------------------------------------
// The device
// ---------------------------------------------------------------------------

struct sDrawStats {
    uint64_t drawCalls = 0;
    uint64_t triangles = 0;
    uint64_t fastRects = 0;  // axis-aligned quads drawn through the rectangle path
    uint64_t quads = 0;      // other parallelogram quads drawn as one shape
    uint64_t cellStrips = 0; // strips of axis-aligned cells drawn row by row
};

class CDrawDevice : public CDrawResource {
public:
    // Lost and reset.
    int32_t TestCooperativeLevel() const;
    int32_t Reset(sDrawPresentParams *params);

    // Frame.
    int32_t BeginScene();
    int32_t EndScene();
    int32_t Clear(uint32_t count, const sDrawRect *rects, uint32_t flags, uint32_t color, float z,
                  uint32_t stencil);
    int32_t Present(const sDrawRect *source, const sDrawRect *dest, void *window,
                    const void *dirty);

    // Resources.
    int32_t CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                          eDrawFormat format, eDrawPool pool, CDrawTexture **texture);
    int32_t CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, eDrawPool pool,
                               CDrawVertexBuffer **buffer);
    int32_t CreateIndexBuffer(uint32_t length, uint32_t usage, eDrawFormat format, eDrawPool pool,
                              CDrawIndexBuffer **buffer);
    int32_t GetRenderTarget(CDrawSurface **surface);
    int32_t GetDepthStencilSurface(CDrawSurface **surface);
    int32_t SetRenderTarget(CDrawSurface *color, CDrawSurface *depth);

    // States.
    int32_t SetRenderState(uint32_t state, uint32_t value);
    int32_t GetRenderState(uint32_t state, uint32_t *value) const;
    int32_t SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    int32_t GetTextureStageState(uint32_t stage, uint32_t type, uint32_t *value) const;
    int32_t SetTexture(uint32_t stage, CDrawTexture *texture); // the device holds a reference
    int32_t SetTransform(uint32_t type, const sDrawMatrix *matrix);
    int32_t GetTransform(uint32_t type, sDrawMatrix *matrix) const;
    int32_t SetViewport(const sDrawViewport *viewport);
    int32_t GetViewport(sDrawViewport *viewport) const;
    int32_t SetVertexShader(uint32_t fvf);
    int32_t SetStreamSource(uint32_t stream, CDrawVertexBuffer *buffer, uint32_t stride);
    int32_t SetIndices(CDrawIndexBuffer *buffer, uint32_t baseVertexIndex);

    // Drawing (inside a scene).
    int32_t DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);
    int32_t DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t vertexCount,
                                 uint32_t startIndex, uint32_t primitiveCount);
    // From caller memory, as the vertex format set with SetVertexShader.
    int32_t DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void *vertices,
                            uint32_t stride);

    // Platform side.
    void SetPresentCallback(DrawPresentCallback callback);
    // The last presented frame (black before the first present).
    const uint32_t *FrontPixels() const { return m_front.data(); }
    const uint32_t *BackPixels() const { return m_back.data(); }
    int Width() const { return static_cast<int>(m_width); }
    int Height() const { return static_cast<int>(m_height); }
    const sDrawStats &Stats() const { return m_stats; }

    // Test controls: ForceLost makes TestCooperativeLevel answer "lost";
    // AllowReset turns that into "not reset", which the next successful Reset
    // clears. SetResetFails makes Reset fail (the device stays "not reset").
    void ForceLost();
    void AllowReset();
    void SetResetFails(bool fails);

private:
    friend class CDrawSystem;
    friend class CDrawSurface;
    CDrawDevice(const sDrawPresentParams &params);
    ~CDrawDevice() override;
    void SetDefaultStates();
    void AllocateBuffers();
    int32_t Draw(uint32_t type, const uint8_t *vertices, uint32_t vertexBytes, uint32_t stride,
                 uint32_t fvf, const uint8_t *indices, uint32_t indexSize, uint32_t firstVertex,
                 uint32_t minIndex, uint32_t vertexCount, uint32_t primitiveCount);

    enum class eLost { None, Lost, NotReset };

    sDrawPresentParams m_params;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::vector<uint32_t> m_back;
    std::vector<uint32_t> m_front;
    std::vector<uint16_t> m_depth;
    // A clear of the whole depth buffer not written yet (nothing reads the
    // buffer but a lock of its surface), its value; -1 for none.
    int32_t m_depthPending = -1;
    void WritePendingDepth();
    bool m_inScene = false;
    bool m_drawnSincePresent = false;
    eLost m_lost = eLost::None;
    bool m_resetFails = false;
    bool m_allow16 = false; // 16-bit texture formats (a test option)
    uint32_t m_generation = 1;
    DrawPresentCallback m_present;
    std::vector<CDrawSurface *> m_surfaces; // live surfaces, told when the device goes

    uint32_t m_renderStates[DRAWRS_COUNT];
    uint32_t m_stageStates[kDrawStageCount][DRAWTSS_COUNT];
    CDrawTexture *m_textures[kDrawStageCount] = {nullptr, nullptr};
    sDrawMatrix m_world;
    sDrawMatrix m_view;
    sDrawMatrix m_projection;
    sDrawViewport m_viewport;
    uint32_t m_fvf = 0;
    CDrawVertexBuffer *m_stream = nullptr;
    uint32_t m_streamStride = 0;
    CDrawIndexBuffer *m_indices = nullptr;
    uint32_t m_baseVertex = 0;
    sDrawStats m_stats;
};
