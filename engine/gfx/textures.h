#pragma once

// Texture objects on the drawing device, the texture registry, the atlas
// pages with their 8 x 8 block bitmaps, the placement of image rectangles
// into pages, and the copy of image pixels into a texture.

#include <cstdint>

#include "engine/gfx/pixel_format.h"
#include "engine/gfx/sprite_frame.h"
#include "engine/util/registry.h"

class CDrawTexture;
class CDrawSurface;
class cFileImage;

// A rectangle in pixels, half open: (x1, y1) inside, (x2, y2) outside.
struct sTexRect {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

// One bit per 8 x 8-pixel block of an atlas page; a set bit is taken.
class gTextureSlotMap {
public:
    uint8_t *bitmap = nullptr;
    int mapWidth = 0; // the page size in pixels
    int mapHeight = 0;
    int freeBlocks = 0;

    gTextureSlotMap() = default;
    ~gTextureSlotMap();
    gTextureSlotMap(const gTextureSlotMap &) = delete;
    gTextureSlotMap &operator=(const gTextureSlotMap &) = delete;

    // A zeroed bitmap for a page of width x height pixels; false without memory.
    bool Create(int width, int height);
    void Free();
    bool Empty() const { return bitmap == nullptr; }
    int BlocksWide() const { return mapWidth / 8; }
    int BlocksHigh() const { return mapHeight / 8; }
    int BytesPerRow() const { return (BlocksWide() + 7) / 8; }

    // Whether any block of the block rectangle is taken (blocks outside the
    // map count as taken).
    bool IsUsed(int blockX, int blockY, int blocksWide, int blocksHigh) const;
    // First fit, rows from the top, columns from the left: moves the rectangle
    // to the first free place and returns true; false when it does not fit.
    bool FindFree(sTexRect &rect) const;
    // Marks / clears every block the rectangle touches.
    void Take(const sTexRect &rect);
    void Release(const sTexRect &rect);
    bool IsBlockTaken(int blockX, int blockY) const;
};

// The interface of textures kept in the texture list.
class CCachedTextureInterface {
public:
    virtual ~CCachedTextureInterface() = default;
    // Moves the texture to the most recently used end of the list.
    virtual void Touch() {}
    virtual void CacheNotify() {}
    // Bytes the texture holds: width x height x 4 with alpha, else x 3.
    virtual int SizeInBytes() const { return 0; }
    virtual int CacheQuery() const { return 0; }
    virtual void CacheReset() {}
};

class CBaseTexture : public gRefCounter, public CCachedTextureInterface {
public:
    gTextureSlotMap slotMap; // empty unless an atlas page
    CDrawTexture *texture = nullptr;
    CDrawSurface *surface = nullptr; // the device object of a surface texture
    uint16_t width = 0;
    uint16_t height = 0;
    sPixelFormat format;

    ~CBaseTexture() override;
    // The last reference went: the texture leaves the registry and is deleted.
    void OnLastRelease() override;
    virtual int IsSurface() const = 0;
    virtual int IsEvictable() const { return 0; }
    const char *RegistryName() const { return "texture"; }

    // Pixel pointer and row pitch in bytes; false when it cannot be locked.
    bool Lock(uint8_t **pixels, int *pitch);
    void Unlock();

protected:
    CBaseTexture() = default;
};

class CCachedTexture : public CBaseTexture {
public:
    CCachedTexture *next = nullptr; // towards the most recently used
    CCachedTexture *previous = nullptr;

    CCachedTexture();
    ~CCachedTexture() override;
    int IsSurface() const override { return 0; }
    int IsEvictable() const override { return 1; }
    void Touch() override;
    int SizeInBytes() const override;
};

class CSoftwareAtlasTexture : public CCachedTexture {};

// A texture wrapping a device surface (the back buffer's colour or depth
// surface). Volatile: its device object goes with a device reset.
class CSurfaceTexture : public CBaseTexture {
public:
    int IsSurface() const override { return 1; }
};

// The texture list, least recently used first.
CCachedTexture *grTextureListHead();
CCachedTexture *grTextureListTail();
int grTextureListCount();

// The texture registry.
CBaseCounterManager<CBaseTexture> &grTextures();

// A device texture of that size and format, or null: both sides powers of
// two (1 is not) within the device's maximum texture size.
CDrawTexture *grCreateDeviceTexture(int width, int height, const sPixelFormat &format);
// A registered atlas texture (reference count 0, no slot map), or null.
CSoftwareAtlasTexture *grCreateAtlasTexture(int width, int height, const sPixelFormat &format);
// Removes the texture from the registry, releases its device object and
// deletes it.
void grReleaseTexture(CBaseTexture *texture);

// Places the image rectangle (x0, y0)-(x1, y1) into atlas pages of the format
// as piece `piece` (-1 appends) of the frame, with a border of 0 or 1 pixel
// per axis; with take set the page blocks are marked taken. A rectangle
// larger than a page becomes several appended tile pieces. Returns false when
// a page cannot be created (the pieces placed so far stay in the frame).
bool grPlaceRect(sSpriteFrame &frame, int piece, int x0, int y0, int x1, int y1, int borderX,
                 int borderY, const sPixelFormat &format, int take = 1);
// Places the whole rectangle into a texture of exactly its size. False when
// that texture cannot be made (the caller then places into pages).
bool grPlaceWhole(sSpriteFrame &frame, int piece, int x0, int y0, int x1, int y1,
                  const sPixelFormat &format);
// Copies the piece's pixels, read at frame origin (frameX, frameY) of the
// colour image, into its texture, with the alpha image's first channel (or
// the colour image's own alpha) and the replicated border. False when the
// texture cannot be locked or the rectangle is not inside the image.
bool grFillPiece(cFileImage &color, cFileImage *alpha, const sSpritePiece &piece, int frameX = 0,
                 int frameY = 0);
// Gives the piece's blocks back to its page and drops its texture reference.
void grReleasePiece(sSpritePiece &piece);
