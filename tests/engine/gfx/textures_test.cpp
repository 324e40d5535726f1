/*
 * Checks how images find room in textures: first the bitmap that tracks which blocks of a page are
 * used, then the functions that place an image rectangle as one or more pieces of a frame, and
 * last the pixels copied into a page. Placing appends to the frame, and a piece counts as a
 * reference on its texture. Images may share a page, so the tests free frames and then look at the
 * global texture list to see that a page goes with its last piece.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/gfx/graphics.h"
#include "engine/gfx/textures.h"
#include "engine/platform/draw/draw_device.h"
#include "tests/engine/gfx/gfx_fixtures.h"

namespace {

using gfxtest::GfxTest;

class TexturesTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        StartDevice(64, 64);
    }
    const sPixelFormat &Alpha() { return grGetTextureFormat(1, 0); }
    const sPixelFormat &Opaque() { return grGetTextureFormat(0, 0); }
};

TEST(TextureSlotMap, TakeReleaseAndFirstFit) {
    gTextureSlotMap map;
    ASSERT_TRUE(map.Create(512, 512));
    // 512 / 8 gives 64 blocks a side, so 64 x 64 = 4096 blocks; at one bit a block, a row of 64
    // takes 8 bytes.
    EXPECT_EQ(map.freeBlocks, 4096);
    EXPECT_EQ(map.BytesPerRow(), 8);

    // A 102 x 62 rectangle covers 13 x 8 blocks.
    sTexRect a{0, 0, 102, 62};
    // FindFree moves the rectangle to the place it found and keeps its size, but marks nothing.
    // That is Take's job: b below is found and never taken, and the count still returns to 4096.
    ASSERT_TRUE(map.FindFree(a));
    EXPECT_EQ(a.x1, 0);
    EXPECT_EQ(a.y1, 0);
    map.Take(a);
    EXPECT_EQ(map.freeBlocks, 4096 - 13 * 8);
    // IsUsed counts in blocks, not pixels: x, y, width, height. Column 12 and row 7 are the last
    // ones covered; column 13 and row 8 must stay free.
    EXPECT_TRUE(map.IsUsed(12, 7, 1, 1));
    EXPECT_FALSE(map.IsUsed(13, 0, 1, 8));
    EXPECT_FALSE(map.IsUsed(0, 8, 13, 1));

    // The next one goes to the right of it in the same rows.
    sTexRect b{0, 0, 16, 16};
    ASSERT_TRUE(map.FindFree(b));
    EXPECT_EQ(b.x1, 13 * 8);
    EXPECT_EQ(b.y1, 0);
    EXPECT_EQ(b.x2, 13 * 8 + 16);

    // Taking twice counts once; release gives every block back.
    map.Take(a);
    EXPECT_EQ(map.freeBlocks, 4096 - 13 * 8);
    map.Release(a);
    EXPECT_EQ(map.freeBlocks, 4096);
    EXPECT_FALSE(map.IsUsed(0, 0, 64, 64));
}

TEST(TextureSlotMap, FullOrTooLargeFails) {
    gTextureSlotMap map;
    ASSERT_TRUE(map.Create(512, 512));
    sTexRect all{0, 0, 512, 512};
    map.Take(all);
    EXPECT_EQ(map.freeBlocks, 0);
    sTexRect one{0, 0, 8, 8};
    EXPECT_FALSE(map.FindFree(one));
    // Enough free blocks in count, but no place where they lie together.
    map.Release(sTexRect{0, 0, 8, 512});
    // The freed strip is one block wide and 64 high. A 16 pixel wide rectangle needs two blocks
    // side by side, so it fails although 64 blocks are free.
    EXPECT_EQ(map.freeBlocks, 64);
    sTexRect wide{0, 0, 16, 8};
    EXPECT_FALSE(map.FindFree(wide));
    sTexRect tall{0, 0, 8, 512};
    EXPECT_TRUE(map.FindFree(tall));
    // Larger than the page.
    map.Release(all);
    // 520 pixels need 65 blocks, one more than a row has, so even an empty map must refuse.
    sTexRect huge{0, 0, 520, 8};
    EXPECT_FALSE(map.FindFree(huge));
}

TEST_F(TexturesTest, DeviceTextureSizes) {
    // Both sides must be powers of two. The cases also pin the ends of the range: 2 and 2048 work,
    // 1 and 4096 do not, and zero or negative sizes give null.
    struct Case {
        int w, h;
        bool made;
    } cases[] = {{64, 64, true},   {1, 64, false}, {64, 100, false}, {2048, 2048, true},
                 {4096, 8, false}, {0, 8, false},  {-8, 8, false},   {2, 2, true}};
    for (const Case &c : cases) {
        CDrawTexture *t = grCreateDeviceTexture(c.w, c.h, Alpha());
        EXPECT_EQ(t != nullptr, c.made) << c.w << "x" << c.h;
        if (t)
            t->Release();
    }
}

TEST_F(TexturesTest, WholeImageAndPagePlacement) {
    sSpriteFrame frame;
    // A 64 x 64 image gets its own texture.
    ASSERT_TRUE(grPlaceWhole(frame, -1, 0, 0, 64, 64, Alpha()));
    ASSERT_EQ(frame.pieceCount, 1);
    const sSpritePiece &own = frame.pieces[0];
    // An empty slot map marks a texture that belongs to one image and is not shared as a page.
    // Such a piece has no border, so its coordinates run from 0 to 64.
    EXPECT_TRUE(own.texture->slotMap.Empty());
    EXPECT_EQ(own.texture->width, 64);
    EXPECT_EQ(own.uL, 0);
    EXPECT_EQ(own.uR, 64);
    EXPECT_EQ(own.vB, 64);
    EXPECT_EQ(own.texture->refCount, 1);

    // 100 x 60 is not a power of two: it goes into a page with a border.
    EXPECT_FALSE(grPlaceWhole(frame, -1, 0, 0, 100, 60, Alpha()));
    ASSERT_TRUE(grPlaceRect(frame, -1, 0, 0, 100, 60, 1, 1, Alpha()));
    ASSERT_EQ(frame.pieceCount, 2);
    const sSpritePiece &paged = frame.pieces[1];
    CBaseTexture *page = paged.texture;
    EXPECT_EQ(page->width, 512);
    // With a border pixel on both sides the image takes 102 x 62 pixels, or 13 x 8 blocks. The
    // piece's coordinates leave the border out and run from 1 to 101 and from 1 to 61.
    EXPECT_EQ(page->slotMap.freeBlocks, 4096 - 13 * 8);
    EXPECT_EQ(paged.uL, 1);
    EXPECT_EQ(paged.vT, 1);
    EXPECT_EQ(paged.uR, 101);
    EXPECT_EQ(paged.vB, 61);
    EXPECT_EQ(paged.borderX, 1);

    // A second image shares the page.
    ASSERT_TRUE(grPlaceRect(frame, -1, 0, 0, 30, 30, 1, 1, Alpha()));
    EXPECT_EQ(frame.pieces[2].texture, page);
    EXPECT_EQ(page->refCount, 2);
    // The first image ends at block 13, so this one starts at pixel 104, and its own border moves
    // the left edge to 105.
    EXPECT_EQ(frame.pieces[2].uL, 13 * 8 + 1);

    sprFrameFree(frame);
    EXPECT_EQ(frame.pieceCount, 0);
    // The list may keep emptied slots, so the check is that they hold null, not that the count is
    // zero.
    for (int i = 0; i < grTextures().Count(); ++i)
        EXPECT_EQ(grTextures().At(i), nullptr);
}

TEST_F(TexturesTest, LargeImageIsTiled) {
    sSpriteFrame frame;
    ASSERT_TRUE(grPlaceRect(frame, -1, 0, 0, 1000, 300, 1, 1, Alpha()));
    // A 512 page less two border pixels holds 510 pixels of image, so 1000 splits into 510 + 490.
    ASSERT_EQ(frame.pieceCount, 2);
    EXPECT_EQ(frame.pieces[0].x, 0);
    EXPECT_EQ(frame.pieces[0].uR - frame.pieces[0].uL, 510);
    EXPECT_EQ(frame.pieces[0].vB - frame.pieces[0].vT, 300);
    EXPECT_EQ(frame.pieces[1].x, 510);
    EXPECT_EQ(frame.pieces[1].uR - frame.pieces[1].uL, 490);
    // Both went through the page search: their pages have bitmaps.
    EXPECT_FALSE(frame.pieces[0].texture->slotMap.Empty());
    EXPECT_FALSE(frame.pieces[1].texture->slotMap.Empty());
    // With borders a tile is 302 pixels high, or 38 block rows. The first tile spans the full
    // width and leaves 26 rows, too few for the second, which therefore opens a new page.
    EXPECT_NE(frame.pieces[0].texture, frame.pieces[1].texture);
    sprFrameFree(frame);

    // Full tiles get a page of their own without a bitmap.
    ASSERT_TRUE(grPlaceRect(frame, -1, 0, 0, 1020, 600, 1, 1, Alpha()));
    // 1020 x 600 splits into two columns of 510 and rows of 510 and 90. Pieces come row by row: 0
    // and 1 are the full tiles on top, 2 and 3 the low ones below.
    ASSERT_EQ(frame.pieceCount, 4);
    EXPECT_TRUE(frame.pieces[0].texture->slotMap.Empty());
    EXPECT_EQ(frame.pieces[0].uL, 1);
    EXPECT_EQ(frame.pieces[0].uR, 511);
    EXPECT_EQ(frame.pieces[1].x, 510);
    EXPECT_TRUE(frame.pieces[1].texture->slotMap.Empty());
    EXPECT_EQ(frame.pieces[2].y, 510);
    EXPECT_EQ(frame.pieces[2].vB - frame.pieces[2].vT, 90);
    EXPECT_FALSE(frame.pieces[2].texture->slotMap.Empty());
    sprFrameFree(frame);
}

TEST_F(TexturesTest, LastPieceDeletesPageAndFormatsNeverShare) {
    sSpriteFrame a, b;
    ASSERT_TRUE(grPlaceRect(a, -1, 0, 0, 40, 40, 1, 1, Alpha()));
    ASSERT_TRUE(grPlaceRect(b, -1, 0, 0, 40, 40, 1, 1, Opaque()));
    EXPECT_NE(a.pieces[0].texture, b.pieces[0].texture);
    EXPECT_EQ(a.pieces[0].texture->format.format, kFmtA8R8G8B8);
    EXPECT_EQ(b.pieces[0].texture->format.format, kFmtX8R8G8B8);
    const int before = grTextureListCount();
    CBaseTexture *page = a.pieces[0].texture;
    sprFrameFree(a);
    EXPECT_EQ(grTextureListCount(), before - 1);
    // The page has been deleted by now, so its pointer may be compared but not followed.
    EXPECT_EQ(grTextures().FindIf([&](CBaseTexture *t) { return t == page; }), nullptr);
    sprFrameFree(b);
    EXPECT_EQ(grTextureListCount(), 0);
}

TEST(AtlasPage, SideAndRowShiftFromTheDevice) {
    struct Case {
        uint32_t maxWidth;
        int side, shift;
    } cases[] = {{2048, 512, 3}, {512, 512, 3}, {256, 256, 2}, {1024, 512, 3}, {128, 128, 1}};
    for (const Case &c : cases) {
        int side = 0, shift = 0;
        // The side is the device's limit capped at 512. The shift keeps 64 blocks a side: 256 / 64
        // = 4 pixels a block, which is a shift of 2.
        grAtlasPageFor(c.maxWidth, &side, &shift);
        EXPECT_EQ(side, c.side) << c.maxWidth;
        EXPECT_EQ(shift, c.shift) << c.maxWidth;
    }
}

TEST_F(TexturesTest, PageThatCannotBeMadeFailsThePlacement) {
    // The device refuses 24-bit textures, so no page of that format exists.
    sPixelFormat refused = Opaque();
    refused.format = kFmtR8G8B8;
    refused.bytesPerPixel = 3;
    sSpriteFrame frame;
    EXPECT_FALSE(grPlaceRect(frame, -1, 0, 0, 40, 40, 1, 1, refused));
    EXPECT_EQ(frame.pieceCount, 0);
    // The tiled path has to fail in the same way and leave no piece behind.
    EXPECT_FALSE(grPlaceRect(frame, -1, 0, 0, 1000, 40, 1, 1, refused));
    EXPECT_EQ(frame.pieceCount, 0);
    EXPECT_FALSE(grPlaceWhole(frame, -1, 0, 0, 64, 64, refused));
    EXPECT_EQ(grTextureListCount(), 0);
    sprFrameFree(frame);
}

TEST_F(TexturesTest, FillCopiesPixelsAndBorder) {
    // A 3 x 2 image: each pixel distinct.
    const std::vector<uint32_t> argb = {0xFF102030, 0xFF405060, 0x80708090,
                                        0xFFA0B0C0, 0x00D0E0F0, 0xFF010203};
    gfxtest::CPixelSprite sprite(3, 2, argb, 1, false);
    ASSERT_EQ(sprite.frameCount, 1);
    const sSpritePiece &p = sprite.frames[0].pieces[0];
    uint8_t *pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(p.texture->Lock(&pixels, &pitch));
    auto at = [&](int x, int y) {
        uint32_t v;
        // Rows are pitch bytes apart, which may be more than the width times 4, so the address is
        // built from bytes.
        std::memcpy(&v, pixels + y * pitch + x * 4, 4);
        return v;
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(at(p.uL + x, p.vT + y), argb[y * 3 + x]) << x << "," << y;
    // The border repeats the edge pixels, corners included.
    EXPECT_EQ(at(p.uL - 1, p.vT - 1), argb[0]);
    EXPECT_EQ(at(p.uL - 1, p.vT + 1), argb[3]);
    // uR and vB lie one past the image, so they address the right and bottom border. Pixel 2 ends
    // the first row and pixel 5 the second.
    EXPECT_EQ(at(p.uR, p.vT), argb[2]);
    EXPECT_EQ(at(p.uR, p.vB), argb[5]);
    EXPECT_EQ(at(p.uL + 1, p.vB), argb[4]);
    EXPECT_EQ(at(p.uL + 1, p.vT - 1), argb[1]);
    p.texture->Unlock();
}

} // namespace
