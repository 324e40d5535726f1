/*
 * Packs rectangles of images into device textures and copies their pixels there. Placement
 * (grPlaceRect or grPlaceWhole) picks or creates a texture and records the texel rectangle in a
 * piece of the frame; grFillPiece then locks that texture and writes the pixels, so a piece must
 * be placed before it is filled. Each placed piece holds one reference on its texture, and
 * dropping the last one takes the texture out of the registry and deletes it. Two file-wide
 * structures are shared by all of this: the texture registry, which placement searches for room,
 * and a linked list ordered by last use, which textures join and leave in their constructor and
 * destructor.
 */
#include "engine/gfx/textures.h"

#include <cstdlib>
#include <cstring>

#include "engine/gfx/graphics.h"
#include "engine/gfx/image_file.h"
#include "engine/platform/draw/draw_device.h"

namespace {

// Head, tail and count change together, in ListUnlink and ListAppend alone. The list owns nothing;
// it links objects that the registry and the pieces keep track of.
CCachedTexture *g_listHead = nullptr; // least recently used
CCachedTexture *g_listTail = nullptr;
int g_listCount = 0;

// A node without a predecessor is either the head or not in the list at all, and the comparison
// with g_listHead tells the two apart. That makes unlinking an unlinked node harmless and keeps
// the count right.
void ListUnlink(CCachedTexture *t) {
    if (t->previous)
        t->previous->next = t->next;
    else if (g_listHead == t)
        g_listHead = t->next;
    else
        return; // not linked
    if (t->next)
        t->next->previous = t->previous;
    else
        g_listTail = t->previous;
    // Cleared links are what lets a second ListUnlink recognise the node as not linked.
    t->next = t->previous = nullptr;
    --g_listCount;
}

void ListAppend(CCachedTexture *t) {
    t->previous = g_listTail;
    t->next = nullptr;
    if (g_listTail)
        g_listTail->next = t;
    else
        g_listHead = t;
    g_listTail = t;
    ++g_listCount;
}

bool IsPowerOfTwo(int v) {
    // A power of two shares no bit with its predecessor: 64 & 63 is 0, while 96 & 95 is 64. The v
    // > 1 test also turns away zero and negative sizes.
    return v > 1 && (v & (v - 1)) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Pieces of frames
// ---------------------------------------------------------------------------

sSpritePiece *sprFramePiece(sSpriteFrame &frame, int index) {
    // A negative index means one past the last piece, so it always takes the growing branch below.
    // Growing may move the array, so piece pointers obtained earlier must not be used after this
    // call.
    if (index < 0)
        index = frame.pieceCount;
    if (index >= frame.pieceCount) {
        // An index beyond the end also creates the pieces in between: with 3 pieces, index 5 grows
        // the array to 6 and default-constructs pieces 3, 4 and 5.
        const int count = index + 1;
        void *grown = std::realloc(frame.pieces, static_cast<size_t>(count) * sizeof(sSpritePiece));
        // A failed realloc leaves the old block valid, so the frame keeps its pieces and its
        // count.
        if (!grown)
            return nullptr;
        frame.pieces = static_cast<sSpritePiece *>(grown);
        for (int i = frame.pieceCount; i < count; ++i)
            new (&frame.pieces[i]) sSpritePiece();
        frame.pieceCount = count;
    }
    return &frame.pieces[index];
}

void sprFrameFree(sSpriteFrame &frame) {
    // The pieces give back their blocks and texture references first, because std::free runs no
    // destructors and would lose those references.
    for (int i = 0; i < frame.pieceCount; ++i)
        grReleasePiece(frame.pieces[i]);
    std::free(frame.pieces);
    frame.pieces = nullptr;
    frame.pieceCount = 0;
}

// ---------------------------------------------------------------------------
// Block bitmap
// ---------------------------------------------------------------------------

gTextureSlotMap::~gTextureSlotMap() {
    Free();
}

bool gTextureSlotMap::Create(int width, int height) {
    Free();
    if (width < 8 || height < 8)
        return false;
    mapWidth = width;
    mapHeight = height;
    // One bit per block, rows padded to whole bytes, zeroed so that every block starts free. A 256
    // x 256 page has 32 x 32 blocks, 4 bytes per row, 128 bytes in all and freeBlocks 1024.
    bitmap =
        static_cast<uint8_t *>(std::calloc(static_cast<size_t>(BytesPerRow()) * BlocksHigh(), 1));
    if (!bitmap) {
        mapWidth = mapHeight = 0;
        return false;
    }
    freeBlocks = BlocksWide() * BlocksHigh();
    return true;
}

void gTextureSlotMap::Free() {
    std::free(bitmap);
    bitmap = nullptr;
    mapWidth = mapHeight = freeBlocks = 0;
}

bool gTextureSlotMap::IsBlockTaken(int bx, int by) const {
    if (!bitmap || bx < 0 || by < 0 || bx >= BlocksWide() || by >= BlocksHigh())
        return true;
    // Block 10 of row 2 in a map with 4 bytes per row is bit 2 of byte 1 + 2 * 4 = 9.
    return (bitmap[bx / 8 + by * BytesPerRow()] >> (bx % 8)) & 1;
}

bool gTextureSlotMap::IsUsed(int blockX, int blockY, int blocksWide, int blocksHigh) const {
    for (int y = blockY; y < blockY + blocksHigh; ++y)
        for (int x = blockX; x < blockX + blocksWide; ++x)
            if (IsBlockTaken(x, y))
                return true;
    return false;
}

bool gTextureSlotMap::FindFree(sTexRect &rect) const {
    if (!bitmap)
        return false;
    const int w = rect.x2 - rect.x1;
    const int h = rect.y2 - rect.y1;
    if (w <= 0 || h <= 0)
        return false;
    // Sizes round up to whole blocks: 10 x 17 pixels need 2 x 3 blocks.
    const int bw = (w + 7) / 8;
    const int bh = (h + 7) / 8;
    // A cheap rejection only. Enough free blocks may still be scattered, so the search below
    // decides.
    if (freeBlocks < bw * bh)
        return false;
    // A rectangle larger than the map makes the upper bound negative, so the loop body does not
    // run and the result is false.
    for (int by = 0; by <= BlocksHigh() - bh; ++by) {
        for (int bx = 0; bx <= BlocksWide() - bw; ++bx) {
            if (!IsUsed(bx, by, bw, bh)) {
                rect.x1 = bx * 8;
                rect.y1 = by * 8;
                // The rectangle keeps its exact pixel size; only its origin lies on a block edge.
                // Placements found this way therefore never share a block with one already taken.
                rect.x2 = rect.x1 + w;
                rect.y2 = rect.y1 + h;
                return true;
            }
        }
    }
    return false;
}

void gTextureSlotMap::Take(const sTexRect &rect) {
    if (!bitmap)
        return;
    // The start rounds down and the end rounds up: pixels 8 to 18 cover blocks 1 and 2, since (18
    // + 7) / 8 is the exclusive end 3.
    for (int by = rect.y1 / 8; by < (rect.y2 + 7) / 8 && by < BlocksHigh(); ++by) {
        for (int bx = rect.x1 / 8; bx < (rect.x2 + 7) / 8 && bx < BlocksWide(); ++bx) {
            if (bx < 0 || by < 0)
                continue;
            uint8_t &byte = bitmap[bx / 8 + by * BytesPerRow()];
            const uint8_t bit = static_cast<uint8_t>(1u << (bx % 8));
            // The count moves only when the bit changes, so freeBlocks stays equal to the number
            // of clear bits even if a block is marked twice. Release keeps the same rule.
            if (!(byte & bit)) {
                byte = static_cast<uint8_t>(byte | bit);
                --freeBlocks;
            }
        }
    }
}

void gTextureSlotMap::Release(const sTexRect &rect) {
    if (!bitmap)
        return;
    for (int by = rect.y1 / 8; by < (rect.y2 + 7) / 8 && by < BlocksHigh(); ++by) {
        for (int bx = rect.x1 / 8; bx < (rect.x2 + 7) / 8 && bx < BlocksWide(); ++bx) {
            if (bx < 0 || by < 0)
                continue;
            uint8_t &byte = bitmap[bx / 8 + by * BytesPerRow()];
            const uint8_t bit = static_cast<uint8_t>(1u << (bx % 8));
            if (byte & bit) {
                byte = static_cast<uint8_t>(byte & ~bit);
                ++freeBlocks;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Texture objects
// ---------------------------------------------------------------------------

CBaseTexture::~CBaseTexture() {
    // A derived destructor has already run here, so a cached texture is out of the usage list
    // before its device object is released.
    if (texture) {
        texture->Release();
        texture = nullptr;
    }
    if (surface) {
        surface->Release();
        surface = nullptr;
    }
}

// Deletes this object, so a caller that dropped the last reference must not touch the texture
// afterwards.
void CBaseTexture::OnLastRelease() {
    grReleaseTexture(this);
}

bool CBaseTexture::Lock(uint8_t **pixels, int *pitch) {
    sDrawLockedRect locked = {};
    // Starting from an error makes a texture without a device object fail like a refused lock. On
    // failure the caller's pointer and pitch stay unchanged, and Unlock is not due.
    int32_t hr = DRAW_ERR_INVALIDCALL;
    if (IsSurface()) {
        if (surface)
            hr = surface->LockRect(&locked, nullptr, 0);
    } else if (texture) {
        hr = texture->LockRect(0, &locked, nullptr, 0);
    }
    if (hr != DRAW_OK || !locked.pBits)
        return false;
    *pixels = static_cast<uint8_t *>(locked.pBits);
    *pitch = locked.Pitch;
    return true;
}

void CBaseTexture::Unlock() {
    if (IsSurface()) {
        if (surface)
            surface->UnlockRect();
    } else if (texture) {
        texture->UnlockRect(0);
    }
}

CCachedTexture::CCachedTexture() {
    // A new texture enters at the most recently used end.
    ListAppend(this);
}

CCachedTexture::~CCachedTexture() {
    ListUnlink(this);
}

void CCachedTexture::Touch() {
    ListUnlink(this);
    ListAppend(this);
}

int CCachedTexture::SizeInBytes() const {
    // A 256 x 256 texture counts as 262144 bytes with alpha and 196608 without.
    return width * height * (format.alphaBits > 0 ? 4 : 3);
}

CCachedTexture *grTextureListHead() {
    return g_listHead;
}
CCachedTexture *grTextureListTail() {
    return g_listTail;
}
int grTextureListCount() {
    return g_listCount;
}

CBaseCounterManager<CBaseTexture> &grTextures() {
    // Built on the first call, so it does not depend on the initialisation order of other static
    // objects.
    static CBaseCounterManager<CBaseTexture> registry(200);
    return registry;
}

CDrawTexture *grCreateDeviceTexture(int width, int height, const sPixelFormat &format) {
    CDrawDevice *device = grGetDevice();
    if (!device || !IsPowerOfTwo(width) || !IsPowerOfTwo(height))
        return nullptr;
    const sDrawCaps &caps = grState().caps;
    if (static_cast<uint32_t>(width) > caps.MaxTextureWidth ||
        static_cast<uint32_t>(height) > caps.MaxTextureHeight)
        return nullptr;
    CDrawTexture *texture = nullptr;
    if (device->CreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, 0,
                              static_cast<eDrawFormat>(format.format), DRAWPOOL_MANAGED,
                              &texture) != DRAW_OK)
        return nullptr;
    return texture;
}

CSoftwareAtlasTexture *grCreateAtlasTexture(int width, int height, const sPixelFormat &format) {
    CDrawTexture *deviceTexture = grCreateDeviceTexture(width, height, format);
    if (!deviceTexture)
        return nullptr;
    CSoftwareAtlasTexture *t = new CSoftwareAtlasTexture();
    // The new object takes over the device texture's reference; its destructor releases it. The
    // caller must then either attach the texture to a piece or pass it to grReleaseTexture, since
    // no reference is held yet.
    t->texture = deviceTexture;
    t->width = static_cast<uint16_t>(width);
    t->height = static_cast<uint16_t>(height);
    t->format = format;
    grTextures().Add(t);
    return t;
}

void grReleaseTexture(CBaseTexture *texture) {
    if (!texture)
        return;
    // Unregistered before the delete, so the registry does not keep a pointer to a destroyed
    // texture.
    grTextures().Remove(texture);
    delete texture; // releases the device object
}

// ---------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------

namespace {

void SetPieceTexture(sSpritePiece &piece, CBaseTexture *texture) {
    // The new reference is counted before the old one is dropped. If both are the same texture
    // with one reference, the count goes 1, 2, 1 instead of reaching 0 and deleting it.
    if (texture)
        ++texture->refCount;
    CBaseTexture *old = piece.texture;
    piece.texture = texture;
    if (old && --old->refCount <= 0)
        old->OnLastRelease();
}

void RecordPiece(sSpritePiece &piece, int x0, int y0, int borderX, int borderY,
                 const sTexRect &found, CBaseTexture *page) {
    piece.x = static_cast<int16_t>(x0);
    piece.y = static_cast<int16_t>(y0);
    piece.borderX = static_cast<uint8_t>(borderX);
    piece.borderY = static_cast<uint8_t>(borderY);
    // The found rectangle includes the border, while the recorded texels exclude it. A
    // 30-pixel-wide piece with border 1 found at 8 to 40 gets uL 9 and uR 39, again 30 wide.
    piece.uL = static_cast<uint16_t>(found.x1 + borderX);
    piece.vT = static_cast<uint16_t>(found.y1 + borderY);
    piece.uR = static_cast<uint16_t>(found.x2 - borderX);
    piece.vB = static_cast<uint16_t>(found.y2 - borderY);
    SetPieceTexture(piece, page);
}

// Bit depths are compared as well as the format code, because pieces sharing a page are all
// written with that page's single format.
bool SameFormat(const sPixelFormat &a, const sPixelFormat &b) {
    return a.format == b.format && a.bytesPerPixel == b.bytesPerPixel &&
           a.alphaBits == b.alphaBits && a.redBits == b.redBits && a.greenBits == b.greenBits &&
           a.blueBits == b.blueBits;
}

// Places one rectangle that fits a page (steps 2 to 4).
bool PlaceInPages(sSpriteFrame &frame, int piece, int x0, int y0, int x1, int y1, int borderX,
                  int borderY, const sPixelFormat &format, int take) {
    const int pageSize = grState().atlasPageSize;
    // The border is reserved on both sides: 30 x 30 pixels with border 1 search for 32 x 32, which
    // is 4 x 4 blocks.
    sTexRect rect{0, 0, x1 - x0 + 2 * borderX, y1 - y0 + 2 * borderY};
    CBaseTexture *page = nullptr;
    CBaseCounterManager<CBaseTexture> &textures = grTextures();
    for (int i = 0; i < textures.Count() && !page; ++i) {
        CBaseTexture *t = textures.At(i);
        // Textures without a slot map, such as those of full tiles and of grPlaceWhole, belong to
        // one piece and are passed over.
        if (!t || t->slotMap.Empty() || !SameFormat(t->format, format))
            continue;
        sTexRect r = rect;
        if (t->slotMap.FindFree(r)) {
            rect = r;
            page = t;
        }
    }
    if (!page) {
        CSoftwareAtlasTexture *fresh = grCreateAtlasTexture(pageSize, pageSize, format);
        if (!fresh)
            return false;
        // The fresh page holds no references yet, so on failure it has to be deleted here by hand.
        if (!fresh->slotMap.Create(pageSize, pageSize) || !fresh->slotMap.FindFree(rect)) {
            grReleaseTexture(fresh);
            return false;
        }
        page = fresh;
    }
    if (take)
        page->slotMap.Take(rect);
    sSpritePiece *p = sprFramePiece(frame, piece);
    if (!p) {
        if (take)
            page->slotMap.Release(rect);
        // Only a page that no piece uses goes, in practice the one just created; a shared page
        // stays with its other pieces.
        if (page->refCount <= 0)
            grReleaseTexture(page);
        return false;
    }
    RecordPiece(*p, x0, y0, borderX, borderY, rect, page);
    return true;
}

} // namespace

bool grPlaceRect(sSpriteFrame &frame, int piece, int x0, int y0, int x1, int y1, int borderX,
                 int borderY, const sPixelFormat &format, int take) {
    const int pageSize = grState().atlasPageSize;
    if (pageSize <= 0 || x1 <= x0 || y1 <= y0 || borderX < 0 || borderX > 1 || borderY < 0 ||
        borderY > 1)
        return false;
    // The border takes its share of the page: 256 with border 1 leaves 254 pixels per tile. An
    // image 600 wide is cut at 0, 254 and 508, the last column being 92 wide.
    const int tileW = pageSize - 2 * borderX;
    const int tileH = pageSize - 2 * borderY;
    // The piece index counts only in this case; the tiles below are appended.
    if (x1 - x0 <= tileW && y1 - y0 <= tileH)
        return PlaceInPages(frame, piece, x0, y0, x1, y1, borderX, borderY, format, take);

    for (int ty = y0; ty < y1; ty += tileH) {
        for (int tx = x0; tx < x1; tx += tileW) {
            const int tx1 = tx + tileW < x1 ? tx + tileW : x1;
            const int ty1 = ty + tileH < y1 ? ty + tileH : y1;
            if (tx1 - tx == tileW && ty1 - ty == tileH) {
                // A full tile has a page to itself.
                CSoftwareAtlasTexture *page = grCreateAtlasTexture(pageSize, pageSize, format);
                if (!page)
                    return false;
                sSpritePiece *p = sprFramePiece(frame, -1);
                if (!p) {
                    grReleaseTexture(page);
                    return false;
                }
                // The whole page is recorded, and RecordPiece takes the border off again, so the
                // texels run from 1 to 255 on a 256-pixel page with border 1.
                const sTexRect found{0, 0, pageSize, pageSize};
                RecordPiece(*p, tx, ty, borderX, borderY, found, page);
            } else if (!PlaceInPages(frame, -1, tx, ty, tx1, ty1, borderX, borderY, format, take)) {
                return false;
            }
        }
    }
    return true;
}

bool grPlaceWhole(sSpriteFrame &frame, int piece, int x0, int y0, int x1, int y1,
                  const sPixelFormat &format) {
    // The device texture needs power-of-two sides, so 128 x 64 can succeed while 100 x 64 returns
    // false.
    CSoftwareAtlasTexture *t = grCreateAtlasTexture(x1 - x0, y1 - y0, format);
    if (!t)
        return false;
    sSpritePiece *p = sprFramePiece(frame, piece);
    if (!p) {
        grReleaseTexture(t);
        return false;
    }
    // The texel rectangle equals the source rectangle, relative to the frame.
    const sTexRect found{0, 0, x1 - x0, y1 - y0};
    RecordPiece(*p, x0, y0, 0, 0, found, t);
    return true;
}

namespace {

// Copies the image rectangle (sx, sy, w, h) to texel (tx, ty).
bool CopyBlock(cFileImage &color, cFileImage *alpha, uint8_t *pixels, int pitch,
               const sPixelFormat &format, int sx, int sy, int w, int h, int tx, int ty) {
    sImageTarget target;
    // Rows are stepped by the locked pitch, which may be larger than width times bytes per pixel.
    target.pixels = pixels + static_cast<ptrdiff_t>(ty) * pitch +
                    static_cast<ptrdiff_t>(tx) * format.bytesPerPixel;
    target.pitch = pitch;
    target.format = format;
    if (color.CopyColor(sx, sy, w, h, target) != 0)
        return false;
    // Colour goes first, then alpha over the same texels. A separate alpha image takes precedence
    // over the colour image's own alpha, and a format without alpha bits skips both.
    if (format.alphaBits > 0) {
        if (alpha)
            alpha->ApplyAlpha(sx, sy, w, h, target);
        else if (color.HasFlags(kImageFlagAlpha))
            color.ApplyKeyAlpha(sx, sy, w, h, target);
    }
    return true;
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

bool grFillPiece(cFileImage &color, cFileImage *alpha, const sSpritePiece &piece, int frameX,
                 int frameY) {
    CBaseTexture *t = piece.texture;
    if (!t)
        return false;
    const int w = piece.uR - piece.uL;
    const int h = piece.vB - piece.vT;
    const int sx = frameX + piece.x;
    const int sy = frameY + piece.y;
    // The image's width and height may be negative, so the bounds test uses their absolute values.
    const int iw = color.Width() < 0 ? -color.Width() : color.Width();
    const int ih = color.Height() < 0 ? -color.Height() : color.Height();
    if (w <= 0 || h <= 0 || sx < 0 || sy < 0 || sx + w > iw || sy + h > ih)
        return false;
    // An alpha image of another size cannot be addressed with the same coordinates, so it is
    // ignored and the colour image's own alpha may apply.
    if (alpha && (alpha->Width() != color.Width() || alpha->Height() != color.Height()))
        alpha = nullptr;
    uint8_t *pixels = nullptr;
    int pitch = 0;
    if (!t->Lock(&pixels, &pitch))
        return false;
    const sPixelFormat &f = t->format;
    // From the successful Lock down to Unlock there is no early return; a new exit in between
    // would leave the texture locked.
    bool ok = CopyBlock(color, alpha, pixels, pitch, f, sx, sy, w, h, piece.uL, piece.vT);
    if (ok && (piece.borderX || piece.borderY)) {
        const int bx = piece.borderX;
        const int by = piece.borderY;
        // The border comes from the neighbouring image pixels, and clamping repeats the edge pixel
        // where there are none. At sx 0 the left border copies column 0; for a tile starting at
        // 254 it copies column 253, the last one of the tile before.
        const int left = Clamp(sx - 1, 0, iw - 1);
        const int right = Clamp(sx + w, 0, iw - 1);
        const int top = Clamp(sy - 1, 0, ih - 1);
        const int bottom = Clamp(sy + h, 0, ih - 1);
        if (bx) {
            CopyBlock(color, alpha, pixels, pitch, f, left, sy, 1, h, piece.uL - 1, piece.vT);
            CopyBlock(color, alpha, pixels, pitch, f, right, sy, 1, h, piece.uR, piece.vT);
        }
        if (by) {
            CopyBlock(color, alpha, pixels, pitch, f, sx, top, w, 1, piece.uL, piece.vT - 1);
            CopyBlock(color, alpha, pixels, pitch, f, sx, bottom, w, 1, piece.uL, piece.vB);
        }
        // The strips above cover the sides only, so the four corner texels are copied one by one.
        if (bx && by) {
            CopyBlock(color, alpha, pixels, pitch, f, left, top, 1, 1, piece.uL - 1, piece.vT - 1);
            CopyBlock(color, alpha, pixels, pitch, f, right, top, 1, 1, piece.uR, piece.vT - 1);
            CopyBlock(color, alpha, pixels, pitch, f, right, bottom, 1, 1, piece.uR, piece.vB);
            CopyBlock(color, alpha, pixels, pitch, f, left, bottom, 1, 1, piece.uL - 1, piece.vB);
        }
    }
    t->Unlock();
    return ok;
}

void grReleasePiece(sSpritePiece &piece) {
    CBaseTexture *t = piece.texture;
    if (!t)
        return;
    if (!t->IsSurface() && !t->slotMap.Empty()) {
        // The border is added back to recover the rectangle that was taken: texels 9 to 39 with
        // border 1 release 8 to 40. This has to happen before the reference is dropped, since that
        // may delete the page and its map.
        const sTexRect r{piece.uL - piece.borderX, piece.vT - piece.borderY,
                         piece.uR + piece.borderX, piece.vB + piece.borderY};
        t->slotMap.Release(r);
    }
    // With the pointer cleared, releasing the same piece again does nothing.
    piece.texture = nullptr;
    if (--t->refCount <= 0)
        t->OnLastRelease();
}
