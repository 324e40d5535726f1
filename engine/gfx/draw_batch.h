#pragma once

// Render states, the draw batch and the drawing calls. Every call works in
// logical coordinates and does nothing unless a scene is open; vertices go
// into one global batch that reaches the device when the next piece cannot
// join it.

#include <cstdint>

#include "engine/platform/draw/draw_types.h"

class CBaseSprite;
class CBaseTexture;

// The draw mode of every call: stage-0 alpha operation, stage-0 colour
// operation, stage-1 colour operation, blend (low nibble source, high nibble
// destination) and the colour-write mask.
struct sDrawState {
    uint8_t alphaOp = 2;
    uint8_t colorOp = 2;
    uint8_t stage1ColorOp = 1;
    uint8_t blend = 0x65;
    uint8_t mask = 15;

    bool operator==(const sDrawState &) const = default;
};

constexpr sDrawState kDrawStateStandard = {2, 2, 1, 0x65, 15};
// Replaced by the sprite's own standard state.
constexpr sDrawState kDrawStateAuto = {1, 0, 1, 0x65, 15};

struct sVertexXYZDST1 {
    float x, y, z;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
};
struct sVertexXYZDST2 {
    float x, y, z;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
    float s, t;
};
constexpr uint32_t kFvfXYZDST1 = DRAWFVF_XYZ | DRAWFVF_DIFFUSE | DRAWFVF_SPECULAR | DRAWFVF_TEX1;
constexpr uint32_t kFvfXYZDST2 = DRAWFVF_XYZ | DRAWFVF_DIFFUSE | DRAWFVF_SPECULAR | DRAWFVF_TEX2;
// The batch's own primitive type: a list of quads.
constexpr uint32_t kPrimQuads = 7;

// Corner order of colours and quad corners: top-left, top-right,
// bottom-right, bottom-left.
struct sSpriteDrawRecord {
    sDrawState state = kDrawStateStandard;
    float x = 0, y = 0, w = 0, h = 0; // negative w or h mirrors
    CBaseSprite *sprite = nullptr;
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    uint32_t diffuse[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t specular[4] = {0, 0, 0, 0};
    int time = 0;
};

struct sSpriteTwoTexRecord {
    sDrawState state = kDrawStateStandard;
    int x = 0, y = 0, w = 0, h = 0;
    CBaseSprite *sprite = nullptr;
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    CBaseSprite *sprite2 = nullptr;
    float offsetU = 0, offsetV = 0, scaleU = 1, scaleV = 1;
    uint32_t diffuse[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t specular[4] = {0, 0, 0, 0};
    int time = 0;
};

struct sQuadDrawRecord {
    sDrawState state = kDrawStateStandard;
    float dstX[4] = {}, dstY[4] = {};
    CBaseSprite *sprite = nullptr;
    float srcX[4] = {}, srcY[4] = {};
    uint32_t diffuse[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t specular[4] = {0, 0, 0, 0};
    int time = 0;
};

struct sPolygonDrawRecord {
    sDrawState state = kDrawStateStandard;
    int vertexCount = 0;
    const float *xy = nullptr;        // vertexCount x, y pairs
    const uint32_t *colors = nullptr; // one per vertex
    int triangleCount = 0;
    const uint16_t *indices = nullptr; // triangleCount triples, or null
};

void grFillRect(float x1, float y1, float x2, float y2, uint32_t color);
void grDrawRect(float x1, float y1, float x2, float y2, uint32_t color, int unused = 0);
void grDrawLine(float x1, float y1, float x2, float y2, uint32_t color);
void grDrawSpriteEx(const sSpriteDrawRecord &record);
void grDrawSpritePart(sDrawState state, int x, int y, int w, int h, CBaseSprite *sprite, int srcX,
                      int srcY, uint32_t color, int time);
void grDrawSpriteRect(sDrawState state, int x, int y, int w, int h, CBaseSprite *sprite, int srcX,
                      int srcY, int srcW, int srcH, uint32_t color, int time);
void grDrawSpriteRectEx(sDrawState state, float x, float y, float w, float h, CBaseSprite *sprite,
                        int srcX, int srcY, int srcW, int srcH, const uint32_t diffuse[4],
                        const uint32_t specular[4], int time);
void grDrawSpriteTwoTex(const sSpriteTwoTexRecord &record);
void grDrawSpriteQuad(const sQuadDrawRecord &record);
void grDrawPolygon(const sPolygonDrawRecord &record);
// A whole frame at its own size.
void grDrawSprite(sDrawState state, int x, int y, CBaseSprite *sprite, uint32_t color, int time);
// Frame 0 at (x, y), standard state.
void grDrawSpriteAt(int x, int y, CBaseSprite *sprite);
// A source rectangle of the frame for the time into a destination rectangle,
// standard state.
void grDrawSpriteRegion(int x, int y, int w, int h, CBaseSprite *sprite, int srcX, int srcY,
                        int srcW, int srcH, int time = 0);

// 0 without effect (x2 < x1 or y2 < y1), else the result of grApplyViewport.
int grSetViewport(int x1, int y1, int x2, int y2);
int grApplyViewport(int x1, int y1, int x2, int y2, int clamp);
// The logical viewport (x, y, width, height).
void grGetViewport(int *x, int *y, int *width, int *height);
void grPushTransform(const float matrix[16]);
void grPopTransform();
void grDBGText(int x, int y, const char *text, uint32_t color);
void grFlushBatch();

// The frame of a sprite for a time: (|time| mod period) x frames / period.
int grFrameForTime(int time, int period, int frameCount);

// The batch itself, for drawing code that builds its own vertices: a piece
// of vertexCount vertices and primitiveCount primitives joins the collected
// ones when format, primitive type, state, textures and the indexed flag are
// unchanged and the totals stay below 2048 vertices and 1024 primitives;
// otherwise the batch is flushed first. Quads (kPrimQuads) are four vertices
// each: top-left, top-right, bottom-left, bottom-right.
void grBatchBegin(int format, uint32_t type, int vertexCount, int primitiveCount, int indexed,
                  const sDrawState &state, CBaseTexture *stage0, CBaseTexture *stage1);
void grBatchAdd(const sVertexXYZDST1 *vertices, int count, int primitives);
void grBatchAdd2(const sVertexXYZDST2 *vertices, int count, int primitives);

// ---- used by the device layer ----
// Clears the state cache so that every state reaches the device again.
void grInvalidateStateCache();
// Forgets the batch's collected piece.
void grBatchReset();
// Creates the missing device buffers and refills the quad indices.
void grBatchCreateBuffers();
void grBatchReleaseBuffers();
// Cached device calls.
void grSetRenderStateCached(uint32_t state, uint32_t value);
void grSetStageStateCached(uint32_t stage, uint32_t type, uint32_t value);

// Counters of the batch (tests and the drawing dump).
struct sBatchStats {
    int flushes = 0; // device draw calls
    int lastPrimitives = 0;
    uint32_t lastType = 0; // primitive type of the last device draw
    int lastIndexed = 0;
};
const sBatchStats &grBatchStats();
void grBatchResetStats();
