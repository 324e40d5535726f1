#pragma once

// The pieces a sprite frame is made of: rectangles of its image placed into
// textures (atlas pages or textures of their own). Texture placement appends
// pieces to frames; drawing reads a piece's position, texel rectangle and
// texture.

#include <cstdint>

class CBaseTexture;

struct sSpritePiece {
    uint8_t borderX = 0; // 0 or 1: a replicated pixel on each side across
    uint8_t borderY = 0; // 0 or 1: the same down
    uint8_t flipX = 0;
    uint8_t flipY = 0;
    int16_t x = 0; // position of the piece in its frame
    int16_t y = 0;
    uint16_t uL = 0; // texel rectangle in the texture
    uint16_t vT = 0;
    uint16_t uR = 0;
    uint16_t vB = 0;
    CBaseTexture *texture = nullptr; // one reference held
};

struct sSpriteFrame {
    sSpritePiece *pieces = nullptr;
    int pieceCount = 0;
};

// Piece number `index` of the frame, the array grown (new pieces zeroed) when
// the index is beyond its end; -1 appends. Null when memory runs out.
sSpritePiece *sprFramePiece(sSpriteFrame &frame, int index);
// Releases every piece's texture (grReleasePiece) and frees the array.
void sprFrameFree(sSpriteFrame &frame);
