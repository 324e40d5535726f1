/*
 * Turns rectangle, line, sprite and polygon calls into vertices, gathers neighbouring calls that
 * share type, state and textures, and sends each group to the device as one draw. A draw call
 * works out its vertices, announces them with grBatchBegin, which flushes whatever they cannot
 * join, and then copies them into a vertex ring; grFlushBatch later draws the ring's span from
 * start to write. Device states go through a cache that drops repeated values, so it must be
 * invalidated whenever the device's real state may differ from it. Viewport and transform changes
 * flush first, because queued vertices are drawn with whatever is set at flush time.
 */
#include "engine/gfx/draw_batch.h"

#include <cmath>
#include <cstring>

#include "engine/gfx/graphics.h"
#include "engine/gfx/sprite_base.h"
#include "engine/gfx/textures.h"
#include "engine/platform/draw/draw_device.h"

namespace {

// Marks a cached state as unknown: no requested value is expected to equal it, so the next request
// reaches the device.
constexpr uint32_t kInvalid = 0xEFEFEFEFu;
constexpr uint32_t kRingVertices = 2048;
constexpr int kMaxVertices = 2048;
// Counts quads as one primitive each, although a quad is drawn as two triangles; for quads the
// vertex limit is therefore reached first.
constexpr int kMaxPrimitives = 1024;
// Room for 3072 sixteen-bit indices: 512 quads of 6, or 1024 triangles of 3, which is why polygons
// are held to kMaxPrimitives.
constexpr uint32_t kIndexBytes = 6 * 1024;

// ---- state cache ----
struct sStateCache {
    uint32_t render[DRAWRS_COUNT];
    uint32_t stage[kDrawStageCount][DRAWTSS_COUNT];
    // While set, an equal sDrawState skips ApplyDrawState as a whole, without comparing the single
    // states.
    bool drawStateValid = false;
    sDrawState drawState;
    bool fvfValid = false;
    uint32_t fvf = 0;
    bool streamValid = false;
    CDrawVertexBuffer *stream = nullptr;
    // Separate from the pointer because null is a real setting (no texture) and cannot also mean
    // unknown.
    bool textureValid[kDrawStageCount] = {false, false};
    CDrawTexture *texture[kDrawStageCount] = {nullptr, nullptr};
};
sStateCache g_cache;

// ---- batch ----
struct sVertexRing {
    uint32_t stride = 0;
    uint32_t fvf = 0;
    // Vertices from start up to write are queued and not yet drawn; both count vertices, not
    // bytes, and meet again after a flush.
    uint32_t start = 0;
    uint32_t write = 0;
    uint32_t capacity = kRingVertices;
    CDrawVertexBuffer *buffer = nullptr;
};

struct gDrawBatch {
    int format = 0;
    uint32_t type = 0;
    sDrawState state = {1, 1, 1, 0x65, 15};
    int indexed = 0;
    CDrawTexture *tex0 = nullptr;
    CDrawTexture *tex1 = nullptr;
    sVertexRing ring1{28, kFvfXYZDST1};
    // The ring that every batch is written to and drawn from; its 36-byte vertices carry a second
    // pair of texture coordinates.
    sVertexRing ring2{36, kFvfXYZDST2};
    CDrawIndexBuffer *dynamicIndices = nullptr;
    // Not null while the index buffer is locked. It also tells grFlushBatch that an indexed
    // polygon is waiting, so it must be cleared with each unlock.
    uint16_t *dynamicLocked = nullptr;
    // Filled once by FillQuadIndices with a fixed pattern and reused for every run of quads.
    CDrawIndexBuffer *quadIndices = nullptr;
    int primitives = 0;
    int vertices = 0;
};
gDrawBatch g_batch;
sBatchStats g_stats;

// ---- viewport and transform ----
int g_viewX = 0, g_viewY = 0, g_viewW = 0, g_viewH = 0;
// A single slot, not a stack: a second push before the pop overwrites the matrix saved by the
// first.
sDrawMatrix g_savedWorld;

// The drawing calls return early when this is false, so nothing is queued outside a scene or
// without a device.
bool InScene() {
    return grInScene() && grGetDevice();
}

CDrawTexture *DeviceTexture(CBaseTexture *t) {
    return t ? t->texture : nullptr;
}

void SetVertexShaderCached(uint32_t fvf) {
    if (g_cache.fvfValid && g_cache.fvf == fvf)
        return;
    g_cache.fvfValid = true;
    g_cache.fvf = fvf;
    grGetDevice()->SetVertexShader(fvf);
}

// The stride is not compared: each ring keeps one stride for life, so the buffer alone identifies
// the setting. Whoever creates or releases buffers must clear streamValid, since a new buffer may
// get an old address.
void SetStreamCached(CDrawVertexBuffer *buffer, uint32_t stride) {
    if (g_cache.streamValid && g_cache.stream == buffer)
        return;
    g_cache.streamValid = true;
    g_cache.stream = buffer;
    grGetDevice()->SetStreamSource(0, buffer, stride);
}

// The stage indexes the cache unchecked and must be below kDrawStageCount.
void SetTextureCached(uint32_t stage, CDrawTexture *texture) {
    if (g_cache.textureValid[stage] && g_cache.texture[stage] == texture)
        return;
    g_cache.textureValid[stage] = true;
    g_cache.texture[stage] = texture;
    grGetDevice()->SetTexture(stage, texture);
}

// Spreads one sDrawState over the device's render and stage states. Each goes through the cached
// setters, so two states that differ in one member cost only the changes that follow from it.
void ApplyDrawState(const sDrawState &s) {
    if (g_cache.drawStateValid && g_cache.drawState == s)
        return;
    grSetStageStateCached(0, DRAWTSS_COLOROP, s.colorOp);
    grSetStageStateCached(1, DRAWTSS_COLOROP, s.stage1ColorOp);
    // The low four bits are the source factor and the next four the destination factor: 0x65 gives
    // source 5 and destination 6.
    const uint32_t src = s.blend & 15u;
    const uint32_t dst = (s.blend >> 4) & 15u;
    // Blending is off only when alphaOp is at most 1 and at least one factor is the ordinary alpha
    // one, so opaque sprites skip it; any alphaOp above 1, or a pair with neither factor, turns it
    // on. The alpha test follows the same switch.
    const uint32_t blend =
        (s.alphaOp > 1 || (src != DRAWBLEND_SRCALPHA && dst != DRAWBLEND_INVSRCALPHA)) ? 1 : 0;
    grSetRenderStateCached(DRAWRS_ALPHATESTENABLE, blend);
    grSetRenderStateCached(DRAWRS_ALPHABLENDENABLE, blend);
    grSetStageStateCached(0, DRAWTSS_ALPHAOP, s.alphaOp);
    grSetRenderStateCached(DRAWRS_SRCBLEND, src);
    grSetRenderStateCached(DRAWRS_DESTBLEND, dst);
    grSetRenderStateCached(DRAWRS_COLORWRITEENABLE, s.mask & 15u);
    g_cache.drawStateValid = true;
    g_cache.drawState = s;
}

// Writes two triangles for each quad whose vertices come in the order top left, top right, bottom
// left, bottom right. Quad 1 gets 4, 5, 6 and 6, 5, 7. The numbers start at 0, so the flush has to
// pass the batch's first ring vertex as the base.
void FillQuadIndices() {
    if (!g_batch.quadIndices)
        return;
    uint8_t *data = nullptr;
    if (g_batch.quadIndices->Lock(0, 0, &data, DRAWLOCK_DISCARD) != DRAW_OK || !data)
        return;
    uint16_t index[6 * 512];
    for (int k = 0; k < 512; ++k) {
        const uint16_t b = static_cast<uint16_t>(4 * k);
        uint16_t *q = index + 6 * k;
        q[0] = b;
        q[1] = static_cast<uint16_t>(b + 1);
        q[2] = static_cast<uint16_t>(b + 2);
        q[3] = static_cast<uint16_t>(b + 2);
        q[4] = static_cast<uint16_t>(b + 1);
        q[5] = static_cast<uint16_t>(b + 3);
    }
    // Never copies past the end of a buffer that is shorter than the pattern.
    const uint32_t bytes = g_batch.quadIndices->Length() < sizeof(index)
                               ? g_batch.quadIndices->Length()
                               : static_cast<uint32_t>(sizeof(index));
    std::memcpy(data, index, bytes);
    g_batch.quadIndices->Unlock();
}

// Works for whichever byte the shift selects, not just alpha. The largest product is 255 * 65536,
// which fits in 32 bits, and so does the sum of the four in MixCorners because their weights add
// up to 65536.
uint32_t MulAlphaChannel(uint32_t c, int shift, int w) {
    return ((c >> shift) & 255u) * static_cast<uint32_t>(w);
}

// Bilinear mix of four corner colours (tl, tr, br, bl) with weights out of 256.
uint32_t MixCorners(const uint32_t c[4], int fx, int fy) {
    // Rounding can put a corner slightly outside the rectangle; without the clamp a weight would
    // turn negative and wrap when made unsigned.
    fx = fx < 0 ? 0 : (fx > 256 ? 256 : fx);
    fy = fy < 0 ? 0 : (fy > 256 ? 256 : fy);
    const int wtl = (256 - fx) * (256 - fy);
    const int wtr = fx * (256 - fy);
    const int wbr = fx * fy;
    const int wbl = (256 - fx) * fy;
    uint32_t out = 0;
    // Each byte is mixed by itself and the 16-bit shift divides by the weight total. With fx 64
    // and fy 0, a channel of 0 on the left and 255 on the right gives 255 * 16384 >> 16 = 63.
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = MulAlphaChannel(c[0], shift, wtl) + MulAlphaChannel(c[1], shift, wtr) +
                           MulAlphaChannel(c[2], shift, wbr) + MulAlphaChannel(c[3], shift, wbl);
        out |= ((v >> 16) & 255u) << shift;
    }
    return out;
}

bool AllEqual(const uint32_t c[4]) {
    return c[0] == c[1] && c[1] == c[2] && c[2] == c[3];
}

// The frames of a loaded sprite, or null.
const sSpriteFrame *PickFrame(CBaseSprite *sprite, int time) {
    if (!sprite->frames || sprite->frameCount <= 0)
        return nullptr;
    const int f = grFrameForTime(time, sprite->period, sprite->frameCount);
    return &sprite->frames[f];
}

// Replaces the automatic state by the standard one, with alphaOp 2 when the texture has alpha bits
// and 1 otherwise. Only the first piece of the first frame is looked at, and it decides for the
// whole sprite. The sprite must be loaded before the call, or its frames are not there to ask.
sDrawState ResolveAuto(const sDrawState &state, CBaseSprite *sprite) {
    if (!(state == kDrawStateAuto))
        return state;
    sDrawState s = kDrawStateStandard;
    s.alphaOp = 1;
    if (sprite->frames && sprite->frameCount > 0 && sprite->frames[0].pieceCount > 0 &&
        sprite->frames[0].pieces[0].texture &&
        sprite->frames[0].pieces[0].texture->format.alphaBits > 0)
        s.alphaOp = 2;
    return s;
}

// Corners must come as top left, top right, bottom left, bottom right: a lone quad is drawn as a
// strip in that order and the shared quad indices assume it too.
void AddQuad(const sDrawState &state, CBaseTexture *tex0, CBaseTexture *tex1,
             const sVertexXYZDST2 v[4]) {
    grBatchBegin(2, kPrimQuads, 4, 1, 0, state, tex0, tex1);
    grBatchAdd2(v, 4, 1);
}

// The fixed depth of 0.5 has no effect on the result, since the projection set by grApplyViewport
// multiplies z by zero.
sVertexXYZDST2 Vertex(float x, float y, uint32_t diffuse, uint32_t specular, float u, float v,
                      float s = 0, float t = 0) {
    return sVertexXYZDST2{x, y, 0.5f, diffuse, specular, u, v, s, t};
}

// The first member depends on the colour's top byte: 0x80FFFFFF gives 3 and 0xFFFFFFFF gives 1.
sDrawState UntexturedState(uint32_t color) {
    return sDrawState{static_cast<uint8_t>((color >> 24) < 255 ? 3 : 1), 3, 1, 0x65, 15};
}

// The shared body of the core sprite draw and the two-texture draw.
struct sCoreDraw {
    sDrawState state;
    float x, y, w, h;
    CBaseSprite *sprite;
    int srcX, srcY, srcW, srcH;
    // Four corner colours in the order top left, top right, bottom right, bottom left, which is
    // not the vertex order. The pointers are borrowed and need to last only for the CoreDraw call.
    const uint32_t *diffuse;
    const uint32_t *specular;
    int time;
    CBaseTexture *second = nullptr;
    // Across the source rectangle the second texture's coordinates run from the offset to the
    // offset plus the scale.
    float offU = 0, offV = 0, scaleU = 1, scaleV = 1;
};

// Draws the source rectangle of one frame, stretched to w by h. A frame is made of pieces on
// possibly different textures, so each piece is cut to the source rectangle and becomes its own
// quad. A negative w or h mirrors the picture inside the same screen rectangle, with x and y still
// its left and top.
void CoreDraw(const sCoreDraw &d) {
    if (!d.sprite || !InScene() || d.w == 0 || d.h == 0)
        return;
    CBaseSprite *sprite = d.sprite;
    // Must come before the checks below, which read the sprite's width and height.
    sprite->EnsureLoaded();
    // A source rectangle that leaves the sprite cancels the whole draw instead of being cut. The
    // size check also keeps the divisions by srcW and srcH from dividing by zero.
    if (d.srcX < 0 || d.srcY < 0 || d.srcW <= 0 || d.srcH <= 0 || d.srcX + d.srcW > sprite->width ||
        d.srcY + d.srcH > sprite->height)
        return;
    const sDrawState state = ResolveAuto(d.state, sprite);
    const sSpriteFrame *frame = PickFrame(sprite, d.time);
    if (!frame)
        return;
    const bool flatDiffuse = AllEqual(d.diffuse);
    const bool flatSpecular = AllEqual(d.specular);
    const float aw = std::fabs(d.w);
    const float ah = std::fabs(d.h);
    const float sx = d.w / static_cast<float>(d.srcW);
    const float sy = d.h / static_cast<float>(d.srcH);
    // The screen position of the sprite's column 0, so that column c lands at ox + sx * c. With x
    // 100, w 64, srcX 8 and srcW 32, sx is 2 and ox is 84: column 8 falls on 100 and column 40 on
    // 164. For a negative w the count starts at the right edge.
    const float ox = (d.w < 0 ? aw : 0.0f) + d.x - static_cast<float>(d.srcX) * sx;
    const float oy = (d.h < 0 ? ah : 0.0f) + d.y - static_cast<float>(d.srcY) * sy;
    for (int i = 0; i < frame->pieceCount; ++i) {
        const sSpritePiece &p = frame->pieces[i];
        if (!p.texture || p.texture->width == 0 || p.texture->height == 0)
            continue;
        // The overlap of piece and source rectangle, in sprite pixels. A source range of 10 to 50
        // and a 64-wide piece at 32 leave 32 to 50, the first 18 columns of the piece.
        const int left = d.srcX > p.x ? d.srcX : p.x;
        const int right =
            d.srcX + d.srcW < p.x + (p.uR - p.uL) ? d.srcX + d.srcW : p.x + (p.uR - p.uL);
        const int top = d.srcY > p.y ? d.srcY : p.y;
        const int bottom =
            d.srcY + d.srcH < p.y + (p.vB - p.vT) ? d.srcY + d.srcH : p.y + (p.vB - p.vT);
        if (left >= right || top >= bottom)
            continue;
        // Screen edges with the texel coordinate of each, left and right on screen.
        float xa = ox + sx * static_cast<float>(left);
        float xb = ox + sx * static_cast<float>(right);
        float ua = static_cast<float>(p.uL + left - p.x);
        float ub = static_cast<float>(p.uL + right - p.x);
        // Distances from the source rectangle's edge rather than the piece's, so the second
        // texture runs on across piece borders.
        float sa = static_cast<float>(left - d.srcX), sb = static_cast<float>(right - d.srcX);
        // With a negative scale xa is the right edge. Swapping the edges puts the corners back in
        // order, and swapping the texel coordinates along with them keeps the picture mirrored.
        if (d.w < 0) {
            std::swap(xa, xb);
            std::swap(ua, ub);
            std::swap(sa, sb);
        }
        float ya = oy + sy * static_cast<float>(top);
        float yb = oy + sy * static_cast<float>(bottom);
        float va = static_cast<float>(p.vT + top - p.y);
        float vb = static_cast<float>(p.vT + bottom - p.y);
        float ta = static_cast<float>(top - d.srcY), tb = static_cast<float>(bottom - d.srcY);
        if (d.h < 0) {
            std::swap(ya, yb);
            std::swap(va, vb);
            std::swap(ta, tb);
        }
        if (p.flipX)
            std::swap(ua, ub);
        if (p.flipY)
            std::swap(va, vb);
        const float tw = p.texture->width;
        const float th = p.texture->height;
        // From texels to the 0..1 range of the whole texture; zero-sized textures were skipped
        // above.
        ua /= tw;
        ub /= tw;
        va /= th;
        vb /= th;
        // Corners: tl, tr, bl, br (vertex order) and their colours.
        const float cx[4] = {xa, xb, xa, xb};
        const float cy[4] = {ya, ya, yb, yb};
        sVertexXYZDST2 v[4];
        for (int k = 0; k < 4; ++k) {
            uint32_t diffuse = d.diffuse[0];
            uint32_t specular = d.specular[0];
            // The weights come from the corner's place in the whole destination rectangle, so a
            // gradient continues over the pieces: an edge 25 units into a width of 100 gets fx 64.
            // A flat colour skips this, as mixing would return it unchanged.
            if (!flatDiffuse || !flatSpecular) {
                const int fx = static_cast<int>(std::lround(256.0f * (cx[k] - d.x) / aw));
                const int fy = static_cast<int>(std::lround(256.0f * (cy[k] - d.y) / ah));
                if (!flatDiffuse)
                    diffuse = MixCorners(d.diffuse, fx, fy);
                if (!flatSpecular)
                    specular = MixCorners(d.specular, fx, fy);
            }
            // Bit 0 of k picks the right side and bit 1 the bottom, matching the order of cx and
            // cy.
            const bool r = (k & 1) != 0;
            const bool b = (k & 2) != 0;
            float s = 0, t = 0;
            // With srcW 64, offU 0 and scaleU 2, a piece edge 32 pixels into the source gets s =
            // 32 * 2 / 64 = 1.
            if (d.second) {
                s = d.offU + (r ? sb : sa) * d.scaleU / static_cast<float>(d.srcW);
                t = d.offV + (b ? tb : ta) * d.scaleV / static_cast<float>(d.srcH);
            }
            v[k] = Vertex(cx[k], cy[k], diffuse, specular, r ? ub : ua, b ? vb : va, s, t);
        }
        // Pieces on the same texture join one batch; a change of texture makes grBatchBegin flush.
        AddQuad(state, p.texture, d.second, v);
    }
}

} // namespace

// Must precede each add, with the same vertex count. It decides whether the coming vertices can
// share the waiting batch, flushes that batch if not, and records what the next flush will draw
// with. It reserves nothing itself.
void grBatchBegin(int format, uint32_t type, int vertexCount, int primitiveCount, int indexed,
                  const sDrawState &state, CBaseTexture *stage0, CBaseTexture *stage1) {
    CDrawTexture *tex0 = DeviceTexture(stage0);
    CDrawTexture *tex1 = DeviceTexture(stage1);
    // The limits are strict, so a run of quads ends at 511 quads, or 2044 vertices, which the 512
    // quads of the index pattern cover.
    const bool joins = format == g_batch.format && type == g_batch.type && state == g_batch.state &&
                       tex0 == g_batch.tex0 && tex1 == g_batch.tex1 && indexed == g_batch.indexed &&
                       g_batch.vertices + vertexCount < kMaxVertices &&
                       g_batch.primitives + primitiveCount < kMaxPrimitives;
    sVertexRing &ring = g_batch.ring2;
    // The same fit test as in ReserveVertices. When the ring is about to start over, the waiting
    // vertices have to be drawn now, because the restart discards them.
    if (!joins || ring.write + static_cast<uint32_t>(vertexCount) >= ring.capacity)
        grFlushBatch();
    g_batch.format = format;
    g_batch.type = type;
    g_batch.state = state;
    g_batch.tex0 = tex0;
    g_batch.tex1 = tex1;
    g_batch.indexed = indexed;
}

namespace {

// Locks room for count vertices at the ring's write position, starting the
// ring over (and discarding it) when they would not fit; null without a
// ring or when the lock fails. CommitVertices ends what this begins.
uint8_t *ReserveVertices(sVertexRing &ring, int count) {
    if (!ring.buffer || count <= 0)
        return nullptr;
    // Promises the device that vertices already handed over stay untouched, so it need not wait
    // for earlier draws. A restart breaks that promise and asks for a discard instead.
    uint32_t flags = DRAWLOCK_NOOVERWRITE;
    if (ring.write + static_cast<uint32_t>(count) >= ring.capacity) {
        ring.write = ring.start = 0;
        flags = DRAWLOCK_DISCARD;
    }
    uint8_t *data = nullptr;
    // Offset and size are in bytes, hence the stride on both.
    if (ring.buffer->Lock(ring.write * ring.stride, static_cast<uint32_t>(count) * ring.stride,
                          &data, flags) != DRAW_OK ||
        !data)
        return nullptr;
    return data;
}

// Only write moves; start stays at the first waiting vertex until the flush. The counters change
// here and not in grBatchBegin, so a failed reservation leaves nothing counted that was never
// written.
void CommitVertices(sVertexRing &ring, int count, int primitives) {
    ring.buffer->Unlock();
    ring.write += static_cast<uint32_t>(count);
    g_batch.vertices += count;
    g_batch.primitives += primitives;
}

static_assert(sizeof(sVertexXYZDST2) == 36, "the two-texture ring's stride");

// The reserved room as vertices (the ring's bytes are plain memory of
// vertices, 4-byte aligned).
sVertexXYZDST2 *AsVertices(uint8_t *data) {
    return reinterpret_cast<sVertexXYZDST2 *>(data);
}

} // namespace

// Without a ring buffer, or when the lock fails, the vertices are dropped silently and the batch
// stays as it was.
void grBatchAdd2(const sVertexXYZDST2 *vertices, int count, int primitives) {
    sVertexRing &ring = g_batch.ring2;
    uint8_t *data = ReserveVertices(ring, count);
    if (!data)
        return;
    std::memcpy(data, vertices, static_cast<size_t>(count) * sizeof(sVertexXYZDST2));
    CommitVertices(ring, count, primitives);
}

void grBatchAdd(const sVertexXYZDST1 *vertices, int count, int primitives) {
    sVertexRing &ring = g_batch.ring2;
    uint8_t *data = ReserveVertices(ring, count);
    if (!data)
        return;
    // Each vertex is widened with zero coordinates for the second texture, so both vertex kinds
    // can live in the same ring.
    sVertexXYZDST2 *wide = AsVertices(data);
    for (int i = 0; i < count; ++i) {
        const sVertexXYZDST1 &v = vertices[i];
        wide[i] = sVertexXYZDST2{v.x, v.y, v.z, v.diffuse, v.specular, v.u, v.v, 0.0f, 0.0f};
    }
    CommitVertices(ring, count, primitives);
}

// ---------------------------------------------------------------------------
// Cache and batch control
// ---------------------------------------------------------------------------

void grSetRenderStateCached(uint32_t state, uint32_t value) {
    // Returns before the cache is touched: a value recorded without a device would later be
    // skipped as already set.
    if (state >= DRAWRS_COUNT || !grGetDevice())
        return;
    if (g_cache.render[state] == value)
        return;
    g_cache.render[state] = value;
    grGetDevice()->SetRenderState(state, value);
}

void grSetStageStateCached(uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= kDrawStageCount || type >= DRAWTSS_COUNT || !grGetDevice())
        return;
    if (g_cache.stage[stage][type] == value)
        return;
    g_cache.stage[stage][type] = value;
    grGetDevice()->SetTextureStageState(stage, type, value);
}

// Forgets everything believed about the device, so the next request for each state is sent. It has
// to run before the cache is first relied on, because the arrays start as zeros and a request for
// 0 would otherwise look already set.
void grInvalidateStateCache() {
    for (uint32_t &v : g_cache.render)
        v = kInvalid;
    for (auto &stage : g_cache.stage)
        for (uint32_t &v : stage)
            v = kInvalid;
    g_cache.drawStateValid = false;
    g_cache.drawState.mask = 15;
    g_cache.fvfValid = false;
    g_cache.streamValid = false;
    g_cache.textureValid[0] = g_cache.textureValid[1] = false;
    g_cache.texture[0] = g_cache.texture[1] = nullptr;
}

// Throws the waiting batch away undrawn and returns to the default settings.
void grBatchReset() {
    g_batch.format = 0;
    g_batch.type = 0;
    g_batch.state = sDrawState{1, 1, 1, 0x65, 15};
    g_batch.indexed = 0;
    g_batch.tex0 = g_batch.tex1 = nullptr;
    g_batch.primitives = g_batch.vertices = 0;
    // Skips the abandoned vertices by moving start up. Moving write back instead would reuse room
    // that earlier draws may still be reading under the no-overwrite promise.
    g_batch.ring1.start = g_batch.ring1.write;
    g_batch.ring2.start = g_batch.ring2.write;
    if (g_batch.dynamicLocked && g_batch.dynamicIndices) {
        g_batch.dynamicIndices->Unlock();
        g_batch.dynamicLocked = nullptr;
    }
}

// Creates only the buffers that do not exist, so it can be called again. Both rings are rewound in
// any case, which means nothing may be waiting in them.
void grBatchCreateBuffers() {
    CDrawDevice *device = grGetDevice();
    if (!device)
        return;
    for (sVertexRing *ring : {&g_batch.ring1, &g_batch.ring2}) {
        if (!ring->buffer)
            device->CreateVertexBuffer(ring->capacity * ring->stride,
                                       DRAWUSAGE_WRITEONLY | DRAWUSAGE_DYNAMIC, ring->fvf,
                                       DRAWPOOL_DEFAULT, &ring->buffer);
        ring->start = ring->write = 0;
    }
    if (!g_batch.dynamicIndices)
        device->CreateIndexBuffer(kIndexBytes, DRAWUSAGE_DYNAMIC | DRAWUSAGE_WRITEONLY,
                                  DRAWFMT_INDEX16, DRAWPOOL_DEFAULT, &g_batch.dynamicIndices);
    if (!g_batch.quadIndices)
        device->CreateIndexBuffer(kIndexBytes, DRAWUSAGE_WRITEONLY, DRAWFMT_INDEX16,
                                  DRAWPOOL_DEFAULT, &g_batch.quadIndices);
    FillQuadIndices();
    // A new buffer can have the address of the released one, and the cache would then skip setting
    // it.
    g_cache.streamValid = false;
}

// Drops waiting vertices undrawn, so flush first if they should appear. The index buffer is
// unlocked before it is released.
void grBatchReleaseBuffers() {
    if (g_batch.dynamicLocked && g_batch.dynamicIndices)
        g_batch.dynamicIndices->Unlock();
    g_batch.dynamicLocked = nullptr;
    for (sVertexRing *ring : {&g_batch.ring1, &g_batch.ring2}) {
        if (ring->buffer)
            ring->buffer->Release();
        ring->buffer = nullptr;
        ring->start = ring->write = 0;
    }
    if (g_batch.dynamicIndices)
        g_batch.dynamicIndices->Release();
    g_batch.dynamicIndices = nullptr;
    if (g_batch.quadIndices)
        g_batch.quadIndices->Release();
    g_batch.quadIndices = nullptr;
    g_batch.primitives = g_batch.vertices = 0;
    g_cache.streamValid = false;
    g_cache.stream = nullptr;
    // Detaches the buffers from the device directly, past the stream cache, which was marked
    // unknown just above.
    if (CDrawDevice *device = grGetDevice()) {
        device->SetStreamSource(0, nullptr, 0);
        device->SetIndices(nullptr, 0);
    }
}

// Draws the waiting vertices and empties the batch. Called with nothing waiting it changes no
// device state, so callers may flush freely.
void grFlushBatch() {
    CDrawDevice *device = grGetDevice();
    sVertexRing &ring = g_batch.ring2;
    if (g_batch.primitives < 1 || !device || !ring.buffer) {
        g_batch.primitives = g_batch.vertices = 0;
        // Vertices that could not be drawn are skipped, so they do not turn up in the next batch.
        ring.start = ring.write;
        return;
    }
    // States are set here and not when a call is queued: until this point the device may still
    // hold those of an earlier batch.
    ApplyDrawState(g_batch.state);
    SetVertexShaderCached(ring.fvf);
    SetStreamCached(ring.buffer, ring.stride);
    SetTextureCached(0, g_batch.tex0);
    SetTextureCached(1, g_batch.tex1);
    ++g_stats.flushes;
    g_stats.lastIndexed = 0;
    if (g_batch.type == kPrimQuads) {
        if (g_batch.primitives > 1) {
            // The base moves the fixed indices to this batch: with start 100, index 4 reads ring
            // vertex 104. Three quads give 12 vertices and 6 triangles.
            device->SetIndices(g_batch.quadIndices, ring.start);
            device->DrawIndexedPrimitive(DRAWPT_TRIANGLELIST, 0,
                                         static_cast<uint32_t>(g_batch.vertices), 0,
                                         static_cast<uint32_t>(g_batch.primitives * 2));
            g_stats.lastType = DRAWPT_TRIANGLELIST;
            g_stats.lastIndexed = 1;
            g_stats.lastPrimitives = g_batch.primitives * 2;
        } else {
            // A single quad's corner order is already that of a strip, so it needs no indices.
            device->DrawPrimitive(DRAWPT_TRIANGLESTRIP, ring.start, 2);
            g_stats.lastType = DRAWPT_TRIANGLESTRIP;
            g_stats.lastPrimitives = 2;
        }
    } else if (g_batch.type == DRAWPT_TRIANGLELIST && g_batch.dynamicLocked) {
        // The indices were left locked by grDrawPolygon and must be unlocked before the device
        // reads them.
        g_batch.dynamicIndices->Unlock();
        g_batch.dynamicLocked = nullptr;
        // The polygon's indices count from its own first vertex, which lies at ring.start.
        device->SetIndices(g_batch.dynamicIndices, ring.start);
        device->DrawIndexedPrimitive(DRAWPT_TRIANGLELIST, 0,
                                     static_cast<uint32_t>(g_batch.vertices), 0,
                                     static_cast<uint32_t>(g_batch.primitives));
        g_stats.lastType = DRAWPT_TRIANGLELIST;
        g_stats.lastIndexed = 1;
        g_stats.lastPrimitives = g_batch.primitives;
    } else {
        device->DrawPrimitive(g_batch.type, ring.start, static_cast<uint32_t>(g_batch.primitives));
        g_stats.lastType = g_batch.type;
        g_stats.lastPrimitives = g_batch.primitives;
    }
    ring.start = ring.write;
    g_batch.primitives = g_batch.vertices = 0;
}

const sBatchStats &grBatchStats() {
    return g_stats;
}

void grBatchResetStats() {
    g_stats = sBatchStats{};
}

// Spreads the frames evenly over the period and repeats: time 250 with period 100 and 4 frames
// gives 50 * 4 / 100 = frame 2. A negative time counts by its size, so -250 gives frame 2 as well.
int grFrameForTime(int time, int period, int frameCount) {
    if (period <= 0 || frameCount <= 0)
        return 0;
    // Widened before the sign change because the smallest int has no positive counterpart; the
    // product below needs the room too.
    const int64_t t = time < 0 ? -static_cast<int64_t>(time) : static_cast<int64_t>(time);
    const int64_t f = (t % period) * frameCount / period;
    return static_cast<int>(f);
}

// ---------------------------------------------------------------------------
// Untextured calls
// ---------------------------------------------------------------------------

void grFillRect(float x1, float y1, float x2, float y2, uint32_t color) {
    if (!InScene())
        return;
    const sVertexXYZDST2 v[4] = {Vertex(x1, y1, color, 0, 0, 0), Vertex(x2, y1, color, 0, 0, 0),
                                 Vertex(x1, y2, color, 0, 0, 0), Vertex(x2, y2, color, 0, 0, 0)};
    AddQuad(UntexturedState(color), nullptr, nullptr, v);
}

void grDrawRect(float x1, float y1, float x2, float y2, uint32_t color, int unused) {
    (void)unused;
    if (!InScene())
        return;
    // The first corner is repeated to close the outline: five points make four lines.
    const sVertexXYZDST2 v[5] = {Vertex(x1, y1, color, 0, 0, 0), Vertex(x2, y1, color, 0, 0, 0),
                                 Vertex(x2, y2, color, 0, 0, 0), Vertex(x1, y2, color, 0, 0, 0),
                                 Vertex(x1, y1, color, 0, 0, 0)};
    grBatchBegin(2, DRAWPT_LINESTRIP, 5, 4, 0, UntexturedState(color), nullptr, nullptr);
    grBatchAdd2(v, 5, 4);
    // Drawn at once, because a second outline in the same strip would be joined to this one by a
    // stray line.
    grFlushBatch();
}

void grDrawLine(float x1, float y1, float x2, float y2, uint32_t color) {
    if (!InScene())
        return;
    const sVertexXYZDST2 v[2] = {Vertex(x1, y1, color, 0, 0, 0), Vertex(x2, y2, color, 0, 0, 0)};
    // Separate point pairs, unlike the outline's strip, so many lines can share one batch.
    grBatchBegin(2, DRAWPT_LINELIST, 2, 1, 0, UntexturedState(color), nullptr, nullptr);
    grBatchAdd2(v, 2, 1);
}

// ---------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------

void grDrawSpriteEx(const sSpriteDrawRecord &r) {
    // The initialiser goes by position and must follow the member order of sCoreDraw; the members
    // left out keep their defaults, so there is no second texture.
    sCoreDraw d{r.state, r.x,    r.y,    r.w,       r.h,        r.sprite, r.srcX,
                r.srcY,  r.srcW, r.srcH, r.diffuse, r.specular, r.time};
    CoreDraw(d);
}

void grDrawSpritePart(sDrawState state, int x, int y, int w, int h, CBaseSprite *sprite, int srcX,
                      int srcY, uint32_t color, int time) {
    const uint32_t diffuse[4] = {color, color, color, color};
    const uint32_t specular[4] = {0, 0, 0, 0};
    // The source size is the size of w and h without the sign, so the sprite is drawn unscaled and
    // a negative size only mirrors it.
    sCoreDraw d{state,
                static_cast<float>(x),
                static_cast<float>(y),
                static_cast<float>(w),
                static_cast<float>(h),
                sprite,
                srcX,
                srcY,
                w < 0 ? -w : w,
                h < 0 ? -h : h,
                diffuse,
                specular,
                time};
    CoreDraw(d);
}

void grDrawSpriteRect(sDrawState state, int x, int y, int w, int h, CBaseSprite *sprite, int srcX,
                      int srcY, int srcW, int srcH, uint32_t color, int time) {
    const uint32_t diffuse[4] = {color, color, color, color};
    const uint32_t specular[4] = {0, 0, 0, 0};
    grDrawSpriteRectEx(state, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                       static_cast<float>(h), sprite, srcX, srcY, srcW, srcH, diffuse, specular,
                       time);
}

void grDrawSpriteRectEx(sDrawState state, float x, float y, float w, float h, CBaseSprite *sprite,
                        int srcX, int srcY, int srcW, int srcH, const uint32_t diffuse[4],
                        const uint32_t specular[4], int time) {
    sCoreDraw d{state, x, y, w, h, sprite, srcX, srcY, srcW, srcH, diffuse, specular, time};
    CoreDraw(d);
}

void grDrawSprite(sDrawState state, int x, int y, CBaseSprite *sprite, uint32_t color, int time) {
    if (!sprite || !InScene())
        return;
    // Needed although CoreDraw loads as well: width and height are read here for the arguments,
    // before CoreDraw runs.
    sprite->EnsureLoaded();
    grDrawSpritePart(state, x, y, sprite->width, sprite->height, sprite, 0, 0, color, time);
}

void grDrawSpriteAt(int x, int y, CBaseSprite *sprite) {
    if (!sprite || !InScene())
        return;
    sprite->EnsureLoaded();
    grDrawSpritePart(kDrawStateStandard, x, y, sprite->width, sprite->height, sprite, 0, 0,
                     0xFFFFFFFFu, 0);
}

void grDrawSpriteRegion(int x, int y, int w, int h, CBaseSprite *sprite, int srcX, int srcY,
                        int srcW, int srcH, int time) {
    grDrawSpriteRect(kDrawStateStandard, x, y, w, h, sprite, srcX, srcY, srcW, srcH, 0xFFFFFFFFu,
                     time);
}

void grDrawSpriteTwoTex(const sSpriteTwoTexRecord &r) {
    // The second sprite is checked and loaded here because CoreDraw does so only for the first.
    if (!r.sprite2 || !InScene())
        return;
    r.sprite2->EnsureLoaded();
    CBaseSprite *s2 = r.sprite2;
    // The second texture is the first piece of the first frame, whatever the time. If there is
    // none the draw is dropped, not done with one texture.
    if (!s2->frames || s2->frameCount <= 0 || s2->frames[0].pieceCount <= 0 ||
        !s2->frames[0].pieces[0].texture)
        return;
    sCoreDraw d{r.state,
                static_cast<float>(r.x),
                static_cast<float>(r.y),
                static_cast<float>(r.w),
                static_cast<float>(r.h),
                r.sprite,
                r.srcX,
                r.srcY,
                r.srcW,
                r.srcH,
                r.diffuse,
                r.specular,
                r.time};
    d.second = s2->frames[0].pieces[0].texture;
    d.offU = r.offsetU;
    d.offV = r.offsetV;
    d.scaleU = r.scaleU;
    d.scaleV = r.scaleV;
    CoreDraw(d);
}

namespace {

// Mixes each byte with w from 0 (all a) to 256 (all b). Going from 0 to 255 with w 128 gives 255 *
// 128 >> 8 = 127. w is not clamped, so callers keep it in range.
uint32_t LerpColor(uint32_t a, uint32_t b, int w) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 255u);
        const int cb = static_cast<int>((b >> shift) & 255u);
        out |= static_cast<uint32_t>((ca * (256 - w) + cb * w) >> 8) << shift;
    }
    return out;
}

// std::fmin and std::fmax, inline: a NaN argument gives the other one.
inline float MinOf(float a, float b) {
    return (b < a || std::isnan(a)) ? b : a;
}
inline float MaxOf(float a, float b) {
    return (b > a || std::isnan(a)) ? b : a;
}

} // namespace

// Draws a four-cornered part of a sprite onto any four screen points. Corners come as top left,
// top right, bottom right, bottom left. Each piece takes the share of the patch that it covers,
// and its position, texel and colours are interpolated there.
void grDrawSpriteQuad(const sQuadDrawRecord &r) {
    if (!r.sprite || !InScene())
        return;
    CBaseSprite *sprite = r.sprite;
    sprite->EnsureLoaded();
    const sDrawState state = ResolveAuto(r.state, sprite);
    const sSpriteFrame *frame = PickFrame(sprite, r.time);
    if (!frame)
        return;
    // The bounding box of the source corners, used to find the pieces that matter and their
    // shares.
    float minX = r.srcX[0], maxX = r.srcX[0], minY = r.srcY[0], maxY = r.srcY[0];
    for (int k = 1; k < 4; ++k) {
        minX = MinOf(minX, r.srcX[k]);
        maxX = MaxOf(maxX, r.srcX[k]);
        minY = MinOf(minY, r.srcY[k]);
        maxY = MaxOf(maxY, r.srcY[k]);
    }
    // Written as a negation so that a box made of NaN values also fails and draws nothing.
    if (!(maxX > minX) || !(maxY > minY))
        return;
    // The quad as a patch: a runs left to right, b top to bottom; destination,
    // source and colours at (a, b) interpolate along the edges.
    auto lerp = [](float p, float q, float t) { return p + (q - p) * t; };
    // Corners 3 and 2 form the bottom edge from left to right. For values 0, 100, 120, 20 the
    // middle is halfway between 50 on top and 70 below, which is 60.
    auto at = [&](const float c[4], float a, float b) {
        const float top = lerp(c[0], c[1], a);
        const float bottom = lerp(c[3], c[2], a);
        return lerp(top, bottom, b);
    };
    // One colour at every corner mixes to itself exactly: no weights needed.
    const bool flatDiffuse = AllEqual(r.diffuse);
    const bool flatSpecular = AllEqual(r.specular);
    auto colorAt = [&](const uint32_t c[4], float a, float b) {
        const int wa = static_cast<int>(std::lround(a * 256.0f));
        const int wb = static_cast<int>(std::lround(b * 256.0f));
        return LerpColor(LerpColor(c[0], c[1], wa), LerpColor(c[3], c[2], wa), wb);
    };
    for (int i = 0; i < frame->pieceCount; ++i) {
        const sSpritePiece &p = frame->pieces[i];
        if (!p.texture || p.texture->width == 0 || p.texture->height == 0)
            continue;
        const float px0 = p.x, px1 = static_cast<float>(p.x + (p.uR - p.uL));
        const float py0 = p.y, py1 = static_cast<float>(p.y + (p.vB - p.vT));
        if (px1 <= minX || px0 >= maxX || py1 <= minY || py0 >= maxY)
            continue;
        // The piece's share of the source box, cut to 0..1: for a box from 0 to 100, a piece from
        // 64 to 128 covers 0.64 to 1.
        const float a0 = MaxOf(0.0f, (px0 - minX) / (maxX - minX));
        const float a1 = MinOf(1.0f, (px1 - minX) / (maxX - minX));
        const float b0 = MaxOf(0.0f, (py0 - minY) / (maxY - minY));
        const float b1 = MinOf(1.0f, (py1 - minY) / (maxY - minY));
        const float as[4] = {a0, a1, a0, a1}; // tl, tr, bl, br
        const float bs[4] = {b0, b0, b1, b1};
        sVertexXYZDST2 v[4];
        for (int k = 0; k < 4; ++k) {
            // The source point measured from the piece's own corner, which is what its texel range
            // counts from.
            const float sx = at(r.srcX, as[k], bs[k]) - px0;
            const float sy = at(r.srcY, as[k], bs[k]) - py0;
            // A flipped piece is read from its far edge: at width 64 and uL 0, offset 10 reads
            // texel 54.
            float u = static_cast<float>(p.uL) + (p.flipX ? (px1 - px0) - sx : sx);
            float vv = static_cast<float>(p.vT) + (p.flipY ? (py1 - py0) - sy : sy);
            v[k] = Vertex(at(r.dstX, as[k], bs[k]), at(r.dstY, as[k], bs[k]),
                          flatDiffuse ? r.diffuse[0] : colorAt(r.diffuse, as[k], bs[k]),
                          flatSpecular ? r.specular[0] : colorAt(r.specular, as[k], bs[k]),
                          u / p.texture->width, vv / p.texture->height);
        }
        AddQuad(state, p.texture, nullptr, v);
    }
}

// ---------------------------------------------------------------------------
// Polygons
// ---------------------------------------------------------------------------

void grDrawPolygon(const sPolygonDrawRecord &r) {
    // The limits are those of the buffers: one polygon may fill the vertex ring or the index
    // buffer but not exceed either.
    if (!InScene() || r.vertexCount <= 0 || r.vertexCount > kMaxVertices ||
        r.triangleCount > kMaxPrimitives || !r.xy || !r.colors)
        return;
    const bool indexed = r.indices != nullptr;
    // A strip makes a new triangle with each vertex after the second.
    const int triangles = indexed ? r.triangleCount : r.vertexCount - 2;
    if (triangles <= 0)
        return;
    if (indexed) {
        // An index outside the polygon's vertices would read foreign vertices.
        for (int i = 0; i < 3 * r.triangleCount; ++i)
            if (r.indices[i] >= r.vertexCount)
                return;
    }
    const uint32_t type = indexed ? DRAWPT_TRIANGLELIST : DRAWPT_TRIANGLESTRIP;
    // The index buffer holds one polygon, and two strips in one batch would be connected, so
    // earlier work goes out first and this polygon is flushed at the end.
    grFlushBatch();
    grBatchBegin(2, type, r.vertexCount, triangles, indexed ? 1 : 0, r.state, nullptr, nullptr);
    if (indexed && g_batch.dynamicIndices) {
        uint8_t *data = nullptr;
        if (g_batch.dynamicIndices->Lock(0, 0, &data, DRAWLOCK_DISCARD) == DRAW_OK && data) {
            std::memcpy(data, r.indices, sizeof(uint16_t) * 3 * r.triangleCount);
            // Left locked on purpose; grFlushBatch unlocks it just before drawing and takes the
            // pointer as the sign to draw with indices.
            g_batch.dynamicLocked = reinterpret_cast<uint16_t *>(data);
        }
    }
    // If the indices could not be locked no vertices are written, and the flush below finds
    // nothing to draw.
    if (!indexed || g_batch.dynamicLocked) {
        // Straight into the ring: the vertices are made where the device reads them.
        sVertexRing &ring = g_batch.ring2;
        if (uint8_t *data = ReserveVertices(ring, r.vertexCount)) {
            sVertexXYZDST2 *v = AsVertices(data);
            for (int i = 0; i < r.vertexCount; ++i)
                v[i] = Vertex(r.xy[2 * i], r.xy[2 * i + 1], r.colors[i], 0, 0, 0);
            CommitVertices(ring, r.vertexCount, triangles);
        }
    }
    grFlushBatch();
    g_batch.indexed = 0;
}

// ---------------------------------------------------------------------------
// Viewport, transform, text
// ---------------------------------------------------------------------------

int grSetViewport(int x1, int y1, int x2, int y2) {
    if (x2 < x1 || y2 < y1)
        return 0;
    // Calls queued so far belong to the old viewport and must be drawn before it changes.
    grFlushBatch();
    return grApplyViewport(x1, y1, x2, y2, 1);
}

// Sets the device viewport and a matching projection that maps x1..x2 and y1..y2 onto it. It does
// not flush, so the caller has to. Failures come back as the device's status code.
int grApplyViewport(int x1, int y1, int x2, int y2, int clamp) {
    const sGrDeviceState &st = grState();
    const bool backBuffer = !st.renderTarget || st.renderTarget == st.backBuffer;
    if (clamp) {
        // On the back buffer coordinates are logical and scaled further down; on another target
        // they are its own pixels.
        const int maxW = backBuffer ? st.logicalWidth : st.renderTarget->width;
        const int maxH = backBuffer ? st.logicalHeight : st.renderTarget->height;
        if (x1 < 0)
            x1 = 0;
        if (y1 < 0)
            y1 = 0;
        if (x2 > maxW)
            x2 = maxW;
        if (y2 > maxH)
            y2 = maxH;
    }
    // Stored before the device is checked, so grGetViewport reports the area even when setting it
    // fails. Width and height can be zero or negative if the clamp left nothing.
    g_viewX = x1;
    g_viewY = y1;
    g_viewW = x2 - x1;
    g_viewH = y2 - y1;
    CDrawDevice *device = grGetDevice();
    if (!device)
        return DRAW_ERR_INVALIDCALL;
    const int32_t level = device->TestCooperativeLevel();
    if (level != DRAW_OK)
        return level;
    // An empty area counts as success and leaves the device as it was; going on would divide by
    // zero in the projection.
    if (g_viewW <= 0 || g_viewH <= 0)
        return DRAW_OK;
    sDrawViewport vp = {};
    if (backBuffer) {
        // From logical to window coordinates: with scale 2 and offset 10, x1 100 becomes 210 and a
        // width of 200 becomes 400.
        const double vx = static_cast<double>(x1) * st.scaleX + st.offsetX;
        const double vy = static_cast<double>(y1) * st.scaleY + st.offsetY;
        // A negative value cannot be converted to the unsigned field, so it becomes 0.
        vp.X = vx > 0 ? static_cast<uint32_t>(vx) : 0;
        vp.Y = vy > 0 ? static_cast<uint32_t>(vy) : 0;
        vp.Width = static_cast<uint32_t>(static_cast<double>(st.scaleX) * g_viewW);
        vp.Height = static_cast<uint32_t>(static_cast<double>(st.scaleY) * g_viewH);
    } else {
        vp.X = x1 > 0 ? static_cast<uint32_t>(x1) : 0;
        vp.Y = y1 > 0 ? static_cast<uint32_t>(y1) : 0;
        vp.Width = static_cast<uint32_t>(g_viewW);
        vp.Height = static_cast<uint32_t>(g_viewH);
    }
    vp.MinZ = 0.0f;
    vp.MaxZ = 1.0f;
    device->SetViewport(&vp);
    const float w = static_cast<float>(g_viewW);
    const float h = static_cast<float>(g_viewH);
    // Scale and shift that take the left edge to -1 and the right to 1. With x1 100 and w 200 they
    // are 0.01 and -2, so 100 gives -1 and 300 gives 1. The y scale is negative because y grows
    // downwards here but upwards in the projection.
    const float o11 = 2.0f / w;
    const float o22 = -2.0f / h;
    const float o41 = -(2.0f * static_cast<float>(x1) / w + 1.0f);
    const float o42 = 2.0f * static_cast<float>(y1) / h + 1.0f;
    sDrawMatrix m = {};
    m.m[0][0] = o11;
    m.m[1][1] = o22;
    m.m[2][2] = 0.0f;
    // Moves everything half a unit to the left, and the next line half a unit up: x 100 lands
    // where 99.5 otherwise would.
    m.m[3][0] = -0.5f * o11 + o41;
    m.m[3][1] = -0.5f * o22 + o42;
    m.m[3][3] = 1.0f;
    device->SetTransform(DRAWTS_PROJECTION, &m);
    return DRAW_OK;
}

void grGetViewport(int *x, int *y, int *width, int *height) {
    *x = g_viewX;
    *y = g_viewY;
    *width = g_viewW;
    *height = g_viewH;
}

void grPushTransform(const float matrix[16]) {
    CDrawDevice *device = grGetDevice();
    // Queued vertices must still be drawn with the old transform. This happens even when the
    // matrix is null and nothing is pushed.
    grFlushBatch();
    if (!device || !matrix)
        return;
    device->GetTransform(DRAWTS_WORLD, &g_savedWorld);
    sDrawMatrix m;
    std::memcpy(m.m, matrix, sizeof(m.m));
    device->SetTransform(DRAWTS_WORLD, &m);
}

void grPopTransform() {
    CDrawDevice *device = grGetDevice();
    // Draws what was queued under the pushed matrix before the saved one returns. A pop belongs
    // after a push, which fills the saved matrix.
    grFlushBatch();
    if (device)
        device->SetTransform(DRAWTS_WORLD, &g_savedWorld);
}

void grDBGText(int x, int y, const char *text, uint32_t color) {
    // Debug text has no window text output here; nothing is drawn.
    (void)x;
    (void)y;
    (void)text;
    (void)color;
}
