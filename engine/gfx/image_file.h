#pragma once

// Image files (TGA, JPEG, PNG) decoded into memory, and the copy of their
// pixels into texture layouts.

#include <cstdint>

#include "engine/gfx/pixel_format.h"
#include "engine/util/strings.h"

// Where a copy of image pixels goes: a locked texture rectangle and its layout.
struct sImageTarget {
    uint8_t *pixels = nullptr; // the first destination pixel (top left)
    int pitch = 0;             // bytes from one destination row to the next
    sPixelFormat format;       // its bytes per pixel, channel bits and shifts
};

enum : int {
    kImageFlagAlpha = 0x01,     // the image carries alpha or a key colour
    kImageFlagNoPalette = 0x02, // an 8-bit TGA without palette
};

class cFileImage {
public:
    cFileImage();
    virtual ~cFileImage();

    // 0 on success.
    virtual int Load(const sFilePath &name);
    // Takes ownership of the bytes (a memAlloc block); 0 on success.
    virtual int LoadFromMemory(uint8_t *bytes, int size);
    virtual int ReadSize(const sFilePath &name);
    // Negative height: rows top-down. 0 on success.
    virtual int Save(const sFilePath &name, const void *pixels, int bitsPerPixel, int width,
                     int height);
    virtual void Free();
    // Copies the raw pixel rows, top row first, into a buffer of the given pitch.
    virtual int CopyPixels(uint8_t *destination, int pitch);
    // 256 entries of blue, green, red; null when the image has none.
    virtual const uint8_t *GetPalette();
    virtual int ApplyKeyAlpha(int x, int y, int w, int h, const sImageTarget &target);
    virtual int ApplyKeyAlphaScaled(int x, int y, int w, int h, const sImageTarget &target,
                                    int targetW, int targetH);
    virtual int ApplyAlpha(int x, int y, int w, int h, const sImageTarget &target);
    virtual int ApplyAlphaScaled(int x, int y, int w, int h, const sImageTarget &target,
                                 int targetW, int targetH);
    virtual int CopyColor(int x, int y, int w, int h, const sImageTarget &target);
    virtual int CopyColorScaled(int x, int y, int w, int h, const sImageTarget &target, int targetW,
                                int targetH);
    virtual void Dither(int redBits, int greenBits, int blueBits);
    virtual int HasFlags(int mask) const { return m_flags & mask; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bitsPerPixel; }
    int Frames() const { return m_frames; }
    const uint8_t *Pixels() const { return m_pixels; }
    int RowSize() const { return m_rowSize; }

    // How one source pixel is laid out: per channel bit count and shift of the
    // little-endian pixel word; 8-bit images go through the palette.
    struct Layout {
        int bits[4];  // red, green, blue, alpha
        int shift[4]; // red, green, blue, alpha
    };

protected:
    // Shared implementations used by the image classes.
    int CopyColorImpl(int x, int y, int w, int h, const sImageTarget &target, const Layout &src);
    int CopyColorScaledImpl(int x, int y, int w, int h, const sImageTarget &target, int targetW,
                            int targetH, const Layout &src);
    int ApplyAlphaImpl(int x, int y, int w, int h, const sImageTarget &target);
    int ApplyAlphaScaledImpl(int x, int y, int w, int h, const sImageTarget &target, int targetW,
                             int targetH);
    int ApplyKeyAlphaImpl(int x, int y, int w, int h, const sImageTarget &target);
    int ApplyKeyAlphaScaledImpl(int x, int y, int w, int h, const sImageTarget &target, int targetW,
                                int targetH);
    void DitherImpl(int redBits, int greenBits, int blueBits);

    // Address of pixel (x, y), y counted from the top row.
    const uint8_t *PixelAt(int x, int y) const;
    // 0 when the rectangle (negative sizes mirror) lies inside the image.
    bool RectInside(int x, int y, int w, int h) const;
    uint32_t ReadWord(const uint8_t *p) const;
    const uint8_t *PaletteOrGrey() const;
    // The file name the error-log lines of a load name: the one Load was given,
    // or "memory" for a direct LoadFromMemory.
    const char *SourceName() const { return m_sourceName[0] ? m_sourceName : "memory"; }

    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    int m_frames = 1;
    int m_flags = 0;
    uint8_t *m_pixels = nullptr;
    int m_rowSize = 0;
    bool m_bottomUp = false;
    uint8_t m_palette[256 * 3] = {};
    bool m_hasPalette = false;
    char m_sourceName[256] = {};
};

// The colour and alpha copies of the image classes, read through the
// class's own source pixel layout.
class cLayoutImage : public cFileImage {
public:
    int ApplyAlpha(int x, int y, int w, int h, const sImageTarget &target) override;
    int ApplyAlphaScaled(int x, int y, int w, int h, const sImageTarget &target, int targetW,
                         int targetH) override;
    int CopyColor(int x, int y, int w, int h, const sImageTarget &target) override;
    int CopyColorScaled(int x, int y, int w, int h, const sImageTarget &target, int targetW,
                        int targetH) override;

protected:
    virtual Layout SourceLayout() const = 0;
};

class cTGAImage : public cLayoutImage {
public:
    int LoadFromMemory(uint8_t *bytes, int size) override;
    int ReadSize(const sFilePath &name) override;
    int Save(const sFilePath &name, const void *pixels, int bitsPerPixel, int width,
             int height) override;
    const uint8_t *GetPalette() override;
    int ApplyKeyAlpha(int x, int y, int w, int h, const sImageTarget &target) override;
    int ApplyKeyAlphaScaled(int x, int y, int w, int h, const sImageTarget &target, int targetW,
                            int targetH) override;
    void Dither(int redBits, int greenBits, int blueBits) override;

    // Writes an uncompressed TGA; negative height means rows top-down.
    static int WriteFile(const char *path, const void *pixels, int bitsPerPixel, int width,
                         int height);

protected:
    Layout SourceLayout() const override;
};

// JPEG images carry no alpha: their alpha copies fail like the base's.
class cJPGImage : public cLayoutImage {
public:
    int LoadFromMemory(uint8_t *bytes, int size) override;
    int ApplyAlpha(int x, int y, int w, int h, const sImageTarget &target) override;
    int ApplyAlphaScaled(int x, int y, int w, int h, const sImageTarget &target, int targetW,
                         int targetH) override;
    void Dither(int redBits, int greenBits, int blueBits) override;

protected:
    Layout SourceLayout() const override;
};

class cPNGImage : public cLayoutImage {
public:
    int LoadFromMemory(uint8_t *bytes, int size) override;
    const uint8_t *GetPalette() override;
    void Dither(int redBits, int greenBits, int blueBits) override;

protected:
    Layout SourceLayout() const override;
};

// The image class for a file name, by the first of ".tga", ".jpg", ".png"
// found anywhere in the lower-cased name; null otherwise. The caller deletes it.
cFileImage *grCreateImageFile(const sFilePath &name);
cFileImage *grCreateImageFile(const char *name);

// The whole image as A8R8G8B8 words, top row first: colour through
// CopyColor, alpha from the alpha channel of 32-bit images or the key colour
// of 8-bit TGA images, else 255. `out` holds width x height words. 0 on
// success.
int imgCopyToArgb(cFileImage &image, uint32_t *out);
