/*
 * Decodes TGA, JPEG and PNG files into one block of pixels and copies rectangles of it, as colour
 * or as alpha, into buffers of another pixel format. grCreateImageFile picks the class from the
 * file name; Load fetches the bytes and hands them to that class's LoadFromMemory, which takes
 * ownership of them and fills the size, depth and row fields that the copies read. The copies run
 * through the shared Impl methods of cFileImage, which find a pixel with PixelAt and split it by
 * the class's Layout, or by a palette at 8 bits. Copy colour before alpha: the unscaled colour
 * copy rewrites whole target pixels. Loads and copies return 0 on success and -1 on failure, while
 * ReadSize returns 1 and 0.
 */
#include "engine/gfx/image_file.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <png.h>

#include "engine/data/error_log.h"
#include "engine/gfx/image_source.h"
#include "engine/platform/fs/file_system.h"
#include "engine/util/memory.h"
#include "engine/util/png_chunks.h"

namespace {

// Decoded images larger than this are refused before anything is allocated:
// a broken header must not make the loader ask for gigabytes.
constexpr size_t kMaxImageBytes = size_t(1) << 28;

// Deflate packs at most about 1032 bytes into one: a PNG whose filtered rows
// need more than this many bytes per file byte cannot hold them.
constexpr uint64_t kDeflateMaxRatio = 1032;

// A sequential JPEG codes every 8 x 8 block of its first component with at
// least one bit, so a file of n bytes holds at most 8 n blocks: 512 n pixels.
constexpr uint64_t kJpegMaxPixelsPerByte = 512;

// True when a picture of width x height pixels of the given bytes fits the
// size cap.
bool FitsCap(uint64_t width, uint64_t height, uint64_t bytesPerPixel) {
    // The product is taken in 64 bits, so header sizes cannot wrap it. A picture of 8192 x 8192 at
    // 4 bytes is exactly 2^28 bytes and still passes.
    return width * height * bytesPerPixel <= kMaxImageBytes;
}

// Stands in for a palette when an 8-bit picture has none: entry i is (i, i, i), so index 200 reads
// as grey 200. It is filled on the first call and shared by all images, so callers must not free
// it.
const uint8_t *GreyTable() {
    static uint8_t table[256 * 3];
    static bool built = false;
    if (!built) {
        for (int i = 0; i < 256; ++i)
            table[i * 3] = table[i * 3 + 1] = table[i * 3 + 2] = static_cast<uint8_t>(i);
        built = true;
    }
    return table;
}

// Scales a channel value of srcBits bits to dstBits bits: cut to its top bits,
// or moved up when the destination has more.
inline uint32_t ScaleChannel(uint32_t value, int srcBits, int dstBits) {
    // A missing channel on either side gives 0. Widening fills the low bits with zeros: 5-bit 31
    // becomes 31 << 3 = 248 at 8 bits, not 255. Narrowing drops the low bits: 8-bit 200 becomes
    // 200 >> 3 = 25 at 5 bits.
    if (dstBits <= 0 || srcBits <= 0)
        return 0;
    if (dstBits <= srcBits)
        return value >> (srcBits - dstBits);
    return value << (dstBits - srcBits);
}

// 32 bits is a case of its own because shifting a 32-bit value by 32 is undefined in C++.
inline uint32_t ChannelMask(int bits) {
    return bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
}

// Builds the value byte by byte with the lowest address in the lowest bits, so pixels need no
// alignment and the shifts in a format mean the same on any host. At most 4 bytes are read.
inline uint32_t ReadTarget(const uint8_t *p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes && i < 4; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

// The inverse of ReadTarget: it writes just the pixel's own bytes, so a 2- or 3-byte pixel leaves
// its neighbour alone.
inline void WriteTarget(uint8_t *p, int bytes, uint32_t v) {
    for (int i = 0; i < bytes && i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Gives the channel's bits in place within a target pixel, or 0 for a channel the format lacks;
// callers use its complement to keep the other channels.
inline uint32_t TargetMask(int bits, int shift) {
    if (bits <= 0)
        return 0;
    return ChannelMask(bits) << shift;
}

uint16_t ReadU16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Walks a source rectangle whose negative sizes mean mirrored stepping: it
// covers x..x+|w|-1, read from its right end when w < 0 (rows likewise).
struct RectWalk {
    int x0, y0, stepX, stepY, w, h;
    // With x = 10 and width = -4, w is 4, x0 is 13 and stepX is -1, so X(0..3) reads columns 13,
    // 12, 11 and 10.
    RectWalk(int x, int y, int width, int height) {
        w = width < 0 ? -width : width;
        h = height < 0 ? -height : height;
        stepX = width < 0 ? -1 : 1;
        stepY = height < 0 ? -1 : 1;
        x0 = width < 0 ? x + w - 1 : x;
        y0 = height < 0 ? y + h - 1 : y;
    }
    int X(int i) const { return x0 + stepX * i; }
    int Y(int j) const { return y0 + stepY * j; }
};

// The boxes of source pixels that the scaled copies average: a box is the
// integer ratio of source to destination size in each direction (at least
// 1), starting where destination pixel (i, j) falls in the source rectangle,
// and its sum is scaled by 65536 / box area.
struct BoxWalk {
    RectWalk rect;
    int targetW, targetH, boxW, boxH;
    uint32_t scale;
    BoxWalk(int x, int y, int w, int h, int tw, int th)
        : rect(x, y, w, h), targetW(tw), targetH(th) {
        // The ratio is cut to an integer: 100 source columns onto 30 give boxes 3 wide, and the
        // last box starts at 29 * 100 / 30 = 96 and covers 96 to 98. When enlarging, the box is a
        // single pixel.
        boxW = rect.w / targetW > 1 ? rect.w / targetW : 1;
        boxH = rect.h / targetH > 1 ? rect.h / targetH : 1;
        // Lets Average multiply and shift instead of dividing. The factor is rounded down, so a 3
        // x 3 box uses 7281 and nine samples of 255 average to 254.
        scale = 65536u / static_cast<uint32_t>(boxW * boxH);
    }
    // Calls visit(x, y) with the image position of every pixel of box (i, j).
    template <class F> void Visit(int i, int j, F visit) const {
        // The 64-bit product keeps large sizes from overflowing. Enlarging 2 columns to 4 gives si
        // = 0, 0, 1, 1, so source pixels repeat and are not blended.
        const int si = static_cast<int>(static_cast<long long>(i) * rect.w / targetW);
        const int sj = static_cast<int>(static_cast<long long>(j) * rect.h / targetH);
        for (int bj = 0; bj < boxH; ++bj) {
            const int yy = sj + bj < rect.h ? sj + bj : rect.h - 1;
            for (int bi = 0; bi < boxW; ++bi) {
                const int xx = si + bi < rect.w ? si + bi : rect.w - 1;
                visit(rect.X(xx), rect.Y(yy));
            }
        }
    }
    // The average of a box's sum of 8-bit values.
    uint32_t Average(uint64_t sum) const {
        const uint32_t avg = static_cast<uint32_t>((sum * scale) >> 16);
        return avg > 255 ? 255 : avg;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// cFileImage: the base fails every operation.

cFileImage::cFileImage() = default;

cFileImage::~cFileImage() {
    Free();
}

// On a read failure it returns before LoadFromMemory, so a picture already held stays as it was.
// m_sourceName is set just for the duration of the decoding, where the error messages use it; a
// name that cannot be converted leaves it empty and does not stop the load.
int cFileImage::Load(const sFilePath &name) {
    int size = 0;
    uint8_t *bytes = imgLoadFileBytes(name, &size);
    if (!bytes)
        return -1;
    if (!imgPathToUtf8(name, m_sourceName, sizeof m_sourceName))
        m_sourceName[0] = 0;
    const int result = LoadFromMemory(bytes, size);
    m_sourceName[0] = 0;
    return result;
}

// Frees the bytes even though it fails, because LoadFromMemory owns its buffer on every path; Load
// never frees it afterwards.
int cFileImage::LoadFromMemory(uint8_t *bytes, int) {
    memFree(bytes);
    return -1;
}

// 0 means failure here, unlike the -1 of the other operations.
int cFileImage::ReadSize(const sFilePath &) {
    return 0;
}

int cFileImage::Save(const sFilePath &, const void *, int, int, int) {
    return -1;
}

// Returns the object to its empty state and can be called repeatedly. The palette bytes stay
// behind, but with m_hasPalette false PaletteOrGrey no longer hands them out. The pixels must come
// from malloc, as they do in the loaders.
void cFileImage::Free() {
    std::free(m_pixels);
    m_pixels = nullptr;
    m_width = m_height = m_bitsPerPixel = m_rowSize = 0;
    m_flags = 0;
    m_hasPalette = false;
    m_bottomUp = false;
}

// Writes rows top first whatever the storage order, since PixelAt does the flip. The pixels keep
// their stored format; bytes between m_rowSize and pitch are not touched, so pitch must be at
// least m_rowSize.
int cFileImage::CopyPixels(uint8_t *destination, int pitch) {
    if (!m_pixels || !destination)
        return -1;
    for (int y = 0; y < m_height; ++y)
        std::memcpy(destination + static_cast<size_t>(y) * pitch, PixelAt(0, y), m_rowSize);
    return 0;
}

const uint8_t *cFileImage::GetPalette() {
    return nullptr;
}
int cFileImage::ApplyKeyAlpha(int, int, int, int, const sImageTarget &) {
    return -1;
}
int cFileImage::ApplyKeyAlphaScaled(int, int, int, int, const sImageTarget &, int, int) {
    return -1;
}
int cFileImage::ApplyAlpha(int, int, int, int, const sImageTarget &) {
    return -1;
}
int cFileImage::ApplyAlphaScaled(int, int, int, int, const sImageTarget &, int, int) {
    return -1;
}
int cFileImage::CopyColor(int, int, int, int, const sImageTarget &) {
    return -1;
}
int cFileImage::CopyColorScaled(int, int, int, int, const sImageTarget &, int, int) {
    return -1;
}
void cFileImage::Dither(int, int, int) {}

// y counts from the top of the picture. In a bottom-up picture of height 10, y = 0 is stored row
// 9. There is no range check here: the copies call RectInside first.
const uint8_t *cFileImage::PixelAt(int x, int y) const {
    const int row = m_bottomUp ? m_height - 1 - y : y;
    return m_pixels + static_cast<size_t>(row) * m_rowSize +
           static_cast<size_t>(x) * (m_bitsPerPixel / 8);
}

// Works in 64 bits so that neither negating the size nor adding it to the origin can overflow. The
// sign of a size does not matter, as a mirrored rectangle covers the same pixels, and with no
// picture loaded nothing is inside.
bool cFileImage::RectInside(int x, int y, int w, int h) const {
    const long long aw = w < 0 ? -static_cast<long long>(w) : w;
    const long long ah = h < 0 ? -static_cast<long long>(h) : h;
    return m_pixels && x >= 0 && y >= 0 && x + aw <= m_width && y + ah <= m_height;
}

uint32_t cFileImage::ReadWord(const uint8_t *p) const {
    return ReadTarget(p, m_bitsPerPixel / 8);
}

// Entries are 3 bytes in the order blue, green, red, which is why the colour copies read red from
// e[2].
const uint8_t *cFileImage::PaletteOrGrey() const {
    return m_hasPalette ? m_palette : GreyTable();
}

// Builds each target pixel from zero, so whatever alpha the target held is lost, and a source
// without alpha leaves 0 there. The target must have room for |w| x |h| pixels; a negative size
// mirrors the source while the target is still filled from its top left.
int cFileImage::CopyColorImpl(int x, int y, int w, int h, const sImageTarget &target,
                              const Layout &src) {
    if (!RectInside(x, y, w, h) || !target.pixels)
        return -1;
    const sPixelFormat &f = target.format;
    const int dstBits[4] = {f.redBits, f.greenBits, f.blueBits, f.alphaBits};
    const int dstShift[4] = {f.redShift, f.greenShift, f.blueShift, f.alphaShift};
    const uint8_t *pal = m_bitsPerPixel == 8 ? PaletteOrGrey() : nullptr;
    const RectWalk walk(x, y, w, h);
    for (int j = 0; j < walk.h; ++j) {
        uint8_t *out = target.pixels + static_cast<size_t>(j) * target.pitch;
        for (int i = 0; i < walk.w; ++i, out += f.bytesPerPixel) {
            const uint8_t *p = PixelAt(walk.X(i), walk.Y(j));
            uint32_t c[4];
            int cBits[4];
            if (pal) {
                const uint8_t *e = pal + p[0] * 3;
                c[0] = e[2], c[1] = e[1], c[2] = e[0], c[3] = 0;
                cBits[0] = cBits[1] = cBits[2] = 8;
                cBits[3] = 0;
            } else {
                const uint32_t v = ReadWord(p);
                for (int k = 0; k < 4; ++k) {
                    cBits[k] = src.bits[k];
                    // Moves the channel down to bit 0. In a 16-bit TGA pixel 0x7C00, red is
                    // (0x7C00 >> 10) & 31 = 31, which an 8-bit target receives as 248.
                    c[k] = src.bits[k] ? (v >> src.shift[k]) & ChannelMask(src.bits[k]) : 0;
                }
            }
            uint32_t pixel = 0;
            for (int k = 0; k < 4; ++k)
                if (dstBits[k] > 0)
                    pixel |= ScaleChannel(c[k], cBits[k], dstBits[k]) << dstShift[k];
            WriteTarget(out, f.bytesPerPixel, pixel);
        }
    }
    return 0;
}

// Averages a box of source pixels for each target pixel, at 8 bits a channel whatever the source
// depth. Unlike CopyColorImpl it reads the target first and keeps the bits outside red, green and
// blue, so alpha already in the target survives.
int cFileImage::CopyColorScaledImpl(int x, int y, int w, int h, const sImageTarget &target,
                                    int targetW, int targetH, const Layout &src) {
    if (!RectInside(x, y, w, h) || !target.pixels || targetW <= 0 || targetH <= 0)
        return -1;
    const sPixelFormat &f = target.format;
    const int dstBits[3] = {f.redBits, f.greenBits, f.blueBits};
    const int dstShift[3] = {f.redShift, f.greenShift, f.blueShift};
    // The target bits that belong to no colour channel, alpha among them.
    const uint32_t keep =
        ~(TargetMask(f.redBits, f.redShift) | TargetMask(f.greenBits, f.greenShift) |
          TargetMask(f.blueBits, f.blueShift));
    const uint8_t *pal = m_bitsPerPixel == 8 ? PaletteOrGrey() : nullptr;
    const BoxWalk walk(x, y, w, h, targetW, targetH);
    for (int j = 0; j < targetH; ++j) {
        uint8_t *out = target.pixels + static_cast<size_t>(j) * target.pitch;
        for (int i = 0; i < targetW; ++i, out += f.bytesPerPixel) {
            uint64_t sum[3] = {0, 0, 0};
            walk.Visit(i, j, [&](int sx, int sy) {
                const uint8_t *p = PixelAt(sx, sy);
                if (pal) {
                    const uint8_t *e = pal + p[0] * 3;
                    // Palette indices have no meaningful average, so each index is turned into its
                    // colour before summing.
                    sum[0] += e[2], sum[1] += e[1], sum[2] += e[0];
                } else {
                    const uint32_t v = ReadWord(p);
                    for (int k = 0; k < 3; ++k) {
                        const uint32_t c = (v >> src.shift[k]) & ChannelMask(src.bits[k]);
                        sum[k] += ScaleChannel(c, src.bits[k], 8);
                    }
                }
            });
            uint32_t pixel = ReadTarget(out, f.bytesPerPixel) & keep;
            for (int k = 0; k < 3; ++k) {
                const uint32_t avg = walk.Average(sum[k]);
                if (dstBits[k] > 0)
                    pixel |= (ScaleChannel(avg, 8, dstBits[k]) & ChannelMask(dstBits[k]))
                             << dstShift[k];
            }
            WriteTarget(out, f.bytesPerPixel, pixel);
        }
    }
    return 0;
}

namespace {

// The channel an alpha copy takes from one pixel, as 8 bits.
inline uint32_t AlphaSource(const uint8_t *p, int bitsPerPixel, const uint8_t *pal) {
    // An image used as an alpha mask is read through one channel, enough for a grey picture: the
    // blue byte of the palette entry at 8 bits, the low 5 bits at 16 and the first byte at 24.
    // With 32 bits the pixel's own alpha byte is taken.
    switch (bitsPerPixel) {
    case 8:
        return pal[p[0] * 3];
    case 16:
        return ScaleChannel(p[0] & 0x1F, 5, 8);
    case 24:
        return p[0];
    default:
        return p[3];
    }
}

} // namespace

// Replaces the alpha bits of the target and leaves its colour bits alone, so it has to follow
// CopyColor. With 4 alpha bits at shift 12, a source value of 200 becomes 200 >> 4 = 12 and is
// stored as 0xC000.
int cFileImage::ApplyAlphaImpl(int x, int y, int w, int h, const sImageTarget &target) {
    if (!RectInside(x, y, w, h) || !target.pixels)
        return -1;
    const sPixelFormat &f = target.format;
    // A target without alpha has nothing to receive, which counts as success.
    if (f.alphaBits <= 0)
        return 0;
    const uint32_t mask = TargetMask(f.alphaBits, f.alphaShift);
    const uint8_t *pal = PaletteOrGrey();
    const RectWalk walk(x, y, w, h);
    for (int j = 0; j < walk.h; ++j) {
        uint8_t *out = target.pixels + static_cast<size_t>(j) * target.pitch;
        for (int i = 0; i < walk.w; ++i, out += f.bytesPerPixel) {
            const uint32_t a = AlphaSource(PixelAt(walk.X(i), walk.Y(j)), m_bitsPerPixel, pal);
            uint32_t pixel = ReadTarget(out, f.bytesPerPixel) & ~mask;
            pixel |= (ScaleChannel(a, 8, f.alphaBits) << f.alphaShift) & mask;
            WriteTarget(out, f.bytesPerPixel, pixel);
        }
    }
    return 0;
}

// As ApplyAlphaImpl, but each target alpha is the average of a source box, so the edges of a
// reduced mask come out as intermediate values.
int cFileImage::ApplyAlphaScaledImpl(int x, int y, int w, int h, const sImageTarget &target,
                                     int targetW, int targetH) {
    if (!RectInside(x, y, w, h) || !target.pixels || targetW <= 0 || targetH <= 0)
        return -1;
    const sPixelFormat &f = target.format;
    if (f.alphaBits <= 0)
        return 0;
    const uint32_t mask = TargetMask(f.alphaBits, f.alphaShift);
    const uint8_t *pal = PaletteOrGrey();
    const BoxWalk walk(x, y, w, h, targetW, targetH);
    for (int j = 0; j < targetH; ++j) {
        uint8_t *out = target.pixels + static_cast<size_t>(j) * target.pitch;
        for (int i = 0; i < targetW; ++i, out += f.bytesPerPixel) {
            uint64_t sum = 0;
            walk.Visit(i, j, [&](int sx, int sy) {
                sum += AlphaSource(PixelAt(sx, sy), m_bitsPerPixel, pal);
            });
            uint32_t pixel = ReadTarget(out, f.bytesPerPixel) & ~mask;
            pixel |= (ScaleChannel(walk.Average(sum), 8, f.alphaBits) << f.alphaShift) & mask;
            WriteTarget(out, f.bytesPerPixel, pixel);
        }
    }
    return 0;
}

// Runs the scaled version at a ratio of 1:1, where the source index equals the target index. The
// target size loses the sign and the source size keeps it, so mirroring still works.
int cFileImage::ApplyKeyAlphaImpl(int x, int y, int w, int h, const sImageTarget &target) {
    if (m_bitsPerPixel != 8)
        return 0;
    return ApplyKeyAlphaScaledImpl(x, y, w, h, target, w < 0 ? -w : w, h < 0 ? -h : h);
}

// Makes black pixels transparent and others opaque. The test is on the palette colour, not the
// index, so several black entries all count as the key. Other depths return 0 without change, even
// for a rectangle outside the picture, because the depth is tested first.
int cFileImage::ApplyKeyAlphaScaledImpl(int x, int y, int w, int h, const sImageTarget &target,
                                        int targetW, int targetH) {
    if (m_bitsPerPixel != 8)
        return 0;
    if (!RectInside(x, y, w, h) || !target.pixels || targetW <= 0 || targetH <= 0)
        return -1;
    const sPixelFormat &f = target.format;
    const uint32_t mask = TargetMask(f.alphaBits, f.alphaShift);
    if (!mask)
        return 0;
    const uint8_t *pal = PaletteOrGrey();
    const RectWalk walk(x, y, w, h);
    for (int j = 0; j < targetH; ++j) {
        uint8_t *out = target.pixels + static_cast<size_t>(j) * target.pitch;
        // Takes the nearest source pixel and does not average: alpha here is either 0 or full, and
        // blending black with its neighbours would hide the key. Growing 4 rows to 8 reads rows 0,
        // 0, 1, 1, 2, 2, 3, 3.
        const int sj = static_cast<int>(static_cast<long long>(j) * walk.h / targetH);
        for (int i = 0; i < targetW; ++i, out += f.bytesPerPixel) {
            const int si = static_cast<int>(static_cast<long long>(i) * walk.w / targetW);
            const uint8_t *e = pal + PixelAt(walk.X(si), walk.Y(sj))[0] * 3;
            const bool key = e[0] == 0 && e[1] == 0 && e[2] == 0;
            uint32_t pixel = ReadTarget(out, f.bytesPerPixel) & ~mask;
            if (!key)
                pixel |= mask;
            WriteTarget(out, f.bytesPerPixel, pixel);
        }
    }
    return 0;
}

// Rounds the first three bytes of each pixel, in place, to the levels a target with fewer bits can
// hold, and carries the rounding error on to the next pixel. Call it after loading and before the
// colour copy, which simply cuts the low bits off. A fourth byte is left alone.
void cFileImage::DitherImpl(int redBits, int greenBits, int blueBits) {
    if (!m_pixels || (m_bitsPerPixel != 24 && m_bitsPerPixel != 32))
        return;
    if (redBits == 8 && greenBits == 8 && blueBits == 8)
        return;
    const int bits[3] = {redBits, greenBits, blueBits};
    int step[3], half[3], err[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        int b = bits[k] < 1 ? 1 : (bits[k] > 8 ? 8 : bits[k]);
        // The distance between two levels: 5 bits give a step of 8, and half of it, 4, makes the
        // masking below round to the nearest level. Depths outside 1 to 8 are clamped first, which
        // keeps the shift in range.
        step[k] = 1 << (8 - b);
        half[k] = step[k] / 2;
    }
    const int bpp = m_bitsPerPixel / 8;
    for (int row = 0; row < m_height; ++row) {
        uint8_t *line = m_pixels + static_cast<size_t>(row) * m_rowSize;
        // The direction alternates by row and err is not reset between rows, so the error left at
        // the end of a row goes to the pixel next to it in the following row.
        const bool leftward = (row % 2) == 0;
        for (int n = 0; n < m_width; ++n) {
            const int x = leftward ? m_width - 1 - n : n;
            uint8_t *p = line + static_cast<size_t>(x) * bpp;
            for (int k = 0; k < 3; ++k) {
                int &e = err[k];
                // The carried error shrinks by one towards zero at each pixel, so an old error
                // fades and does not travel across the picture.
                if (e > 0)
                    --e;
                else if (e < 0)
                    ++e;
                const int value = p[k];
                const int t = value + half[k] + e;
                // With a step of 8 and a run of value 100: t = 104 gives 104 and e = -4; then e =
                // -3, t = 101 gives 96 and e = 1; then e = 0 and 104 comes again. The levels
                // alternate and average 100.
                const int cleared = t & ~(step[k] - 1);
                int result;
                if (t >= 0 && cleared >= 256) {
                    // Rounding up past the top would not fit a byte, so the highest level is used,
                    // 248 for 5 bits. The error is measured from 255, since that level stands for
                    // full brightness; white areas therefore build up no error.
                    result = 256 - step[k];
                    e += value - 255;
                } else if (t < 0) {
                    result = 0;
                    e += value;
                } else {
                    result = cleared;
                    e += value - result;
                }
                p[k] = static_cast<uint8_t>(result);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// TGA

// ---------------------------------------------------------------------------
// cLayoutImage: colour and alpha copies through the class's source layout.

int cLayoutImage::ApplyAlpha(int x, int y, int w, int h, const sImageTarget &target) {
    return ApplyAlphaImpl(x, y, w, h, target);
}
int cLayoutImage::ApplyAlphaScaled(int x, int y, int w, int h, const sImageTarget &target,
                                   int targetW, int targetH) {
    return ApplyAlphaScaledImpl(x, y, w, h, target, targetW, targetH);
}
// The layout is asked for at each copy because it depends on the depth of the picture held at that
// moment.
int cLayoutImage::CopyColor(int x, int y, int w, int h, const sImageTarget &target) {
    return CopyColorImpl(x, y, w, h, target, SourceLayout());
}
int cLayoutImage::CopyColorScaled(int x, int y, int w, int h, const sImageTarget &target,
                                  int targetW, int targetH) {
    return CopyColorScaledImpl(x, y, w, h, target, targetW, targetH, SourceLayout());
}

// Both lists run red, green, blue, alpha. TGA stores blue in the lowest bits, hence the red shift
// of 16; at 16 bits the top bit is ignored. For 8-bit pictures the copies use the palette and
// never look at the layout.
cFileImage::Layout cTGAImage::SourceLayout() const {
    if (m_bitsPerPixel == 16)
        return {{5, 5, 5, 0}, {10, 5, 0, 0}};
    if (m_bitsPerPixel == 32)
        return {{8, 8, 8, 8}, {16, 8, 0, 24}};
    return {{8, 8, 8, 0}, {16, 8, 0, 0}};
}

// The checks leave the block by break, so success and failure share the one place that frees the
// bytes. m_pixels is allocated after the last check on the header, and a failed load leaves the
// object empty.
int cTGAImage::LoadFromMemory(uint8_t *bytes, int size) {
    Free();
    int result = -1;
    do {
        if (!bytes || size < 18)
            break;
        const int idLength = bytes[0];
        const int mapType = bytes[1];
        const int imageType = bytes[2];
        const int mapFirst = ReadU16(bytes + 3);
        const int mapLength = ReadU16(bytes + 5);
        const int mapBits = bytes[7];
        // Read as signed, so sizes above 32767 turn negative and are refused by the check for
        // positive sizes.
        const int width = static_cast<int16_t>(ReadU16(bytes + 12));
        const int height = static_cast<int16_t>(ReadU16(bytes + 14));
        const int bpp = bytes[16];
        const int descriptor = bytes[17];
        // Uncompressed colour-mapped, true-colour and grey images only.
        if (imageType != 1 && imageType != 2 && imageType != 3)
            break;
        if (mapType != 0 && mapType != 1)
            break;
        // m_palette is filled with a fixed 768 bytes, so a map has to be exactly 256 entries of 3
        // bytes, starting at 0.
        if (mapType == 1 && (mapFirst != 0 || mapLength != 256 || mapBits != 24))
            break;
        if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
            break;
        if (width <= 0 || height <= 0)
            break;
        const long long mapBytes = mapType == 1 ? 768 : 0;
        const long long rowSize = static_cast<long long>(width) * (bpp / 8);
        const long long dataStart = 18 + idLength + mapBytes;
        // The file must contain the header, the id field, the map and all rows; extra bytes at the
        // end are allowed. A 64 x 32 picture at 24 bits with no id or map needs 18 + 192 * 32 =
        // 6162 bytes.
        if (dataStart + rowSize * height > size)
            break;
        if (!FitsCap(width, height, bpp / 8))
            break;
        m_pixels = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(rowSize * height)));
        if (!m_pixels)
            break;
        std::memcpy(m_pixels, bytes + dataStart, static_cast<size_t>(rowSize * height));
        m_width = width;
        m_height = height;
        m_bitsPerPixel = bpp;
        m_rowSize = static_cast<int>(rowSize);
        // Descriptor bit 0x20 means the top row comes first. The rows are kept in file order, and
        // PixelAt flips them when they are read.
        m_bottomUp = (descriptor & 0x20) == 0;
        if (mapType == 1) {
            std::memcpy(m_palette, bytes + 18 + idLength, 768);
            m_hasPalette = true;
        } else {
            m_flags |= kImageFlagNoPalette;
        }
        // Looks for a pixel that uses black, the key colour of ApplyKeyAlphaScaledImpl. An unused
        // black palette entry does not set the flag; imgCopyToArgb applies the key only when it is
        // set.
        if (bpp == 8) {
            const uint8_t *pal = PaletteOrGrey();
            for (long long i = 0; i < rowSize * height; ++i) {
                const uint8_t *e = pal + m_pixels[i] * 3;
                if (e[0] == 0 && e[1] == 0 && e[2] == 0) {
                    m_flags |= kImageFlagAlpha;
                    break;
                }
            }
        }
        result = 0;
    } while (false);
    memFree(bytes);
    if (result != 0)
        Free();
    return result;
}

// Fills the size fields from the header without the checks LoadFromMemory makes and decodes no
// pixels, so afterwards the fields describe the file and not m_pixels. The whole file is read to
// do it.
int cTGAImage::ReadSize(const sFilePath &name) {
    int size = 0;
    uint8_t *bytes = imgLoadFileBytes(name, &size);
    if (!bytes)
        return 0;
    int ok = 0;
    if (size >= 18) {
        m_width = static_cast<int16_t>(ReadU16(bytes + 12));
        m_height = static_cast<int16_t>(ReadU16(bytes + 14));
        m_bitsPerPixel = bytes[16];
        ok = 1;
    }
    memFree(bytes);
    return ok;
}

// Writes the pixels exactly as given, uncompressed and without padding between rows. A negative
// height means the first row in memory is the top one, a positive height that it is the bottom
// one.
int cTGAImage::WriteFile(const char *path, const void *pixels, int bitsPerPixel, int width,
                         int height) {
    if (!path || !pixels || width <= 0 || height == 0 || width > 0xFFFF ||
        (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return -1;
    const int rows = height < 0 ? -height : height;
    if (rows > 0xFFFF)
        return -1;
    uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // TGA numbers are low byte first: a width of 640 is stored as 0x80, 0x02.
    header[12] = static_cast<uint8_t>(width);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(rows);
    header[15] = static_cast<uint8_t>(rows >> 8);
    header[16] = static_cast<uint8_t>(bitsPerPixel);
    // Sets the bit that LoadFromMemory reads as top row first; without it the picture would be
    // read upside down.
    header[17] = height < 0 ? 0x20 : 8;
    FILE *f = fsOpenForWriting(path, "wb");
    if (!f)
        return -1;
    const size_t bytes = static_cast<size_t>(width) * rows * (bitsPerPixel / 8);
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    ok = ok && std::fwrite(pixels, 1, bytes, f) == bytes;
    // fclose stands first in the expression so the file is closed even after a failed write. Its
    // result counts too, since buffered data may reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

int cTGAImage::Save(const sFilePath &name, const void *pixels, int bitsPerPixel, int width,
                    int height) {
    char path[1024];
    if (!imgPathToUtf8(name, path, sizeof path))
        return -1;
    return WriteFile(path, pixels, bitsPerPixel, width, height);
}

// Points into this object or to the shared grey table, so the caller must not free it. A picture
// without a map gets the grey table, whatever its depth.
const uint8_t *cTGAImage::GetPalette() {
    return m_pixels ? PaletteOrGrey() : nullptr;
}

int cTGAImage::ApplyKeyAlpha(int x, int y, int w, int h, const sImageTarget &target) {
    return ApplyKeyAlphaImpl(x, y, w, h, target);
}
int cTGAImage::ApplyKeyAlphaScaled(int x, int y, int w, int h, const sImageTarget &target,
                                   int targetW, int targetH) {
    return ApplyKeyAlphaScaledImpl(x, y, w, h, target, targetW, targetH);
}
void cTGAImage::Dither(int r, int g, int b) {
    DitherImpl(r, g, b);
}

// ---------------------------------------------------------------------------
// JPEG

namespace {

// mgr has to stay the first member: libjpeg hands back a pointer to it, and the callbacks cast
// that to JpegError.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    bool endedEarly;
    const char *name;
};

// libjpeg requires that this handler does not return. It writes the message and jumps to the
// setjmp in cJPGImage::LoadFromMemory, so it may be reached only while that call is active.
void JpegErrorExit(j_common_ptr info) {
    JpegError *err = reinterpret_cast<JpegError *>(info->err);
    char message[JMSG_LENGTH_MAX];
    err->mgr.format_message(info, message);
    errLog("JPEG image refused: %s (%s)\n", message, err->name);
    std::longjmp(err->jump, 1);
}

void JpegOutputMessage(j_common_ptr) {
    // Decoder warnings are not printed; a failed load returns its error.
}

// Warnings (level -1) are counted; the one that matters to the caller is the
// end of the data before the picture is complete: the memory source then
// feeds an end marker and the missing rows decode as grey.
void JpegEmitMessage(j_common_ptr info, int level) {
    if (level >= 0)
        return;
    JpegError *err = reinterpret_cast<JpegError *>(info->err);
    ++err->mgr.num_warnings;
    if (err->mgr.msg_code == JWRN_JPEG_EOF)
        err->endedEarly = true;
}

// Here red is in the lowest byte, the reverse of the TGA layouts. JPEG and PNG rows are decoded in
// this order, and CopyColorImpl sorts out the difference.
const cFileImage::Layout kBytesRGBA = {{8, 8, 8, 8}, {0, 8, 16, 24}};
const cFileImage::Layout kBytesRGB = {{8, 8, 8, 0}, {0, 8, 16, 0}};

} // namespace

int cJPGImage::LoadFromMemory(uint8_t *bytes, int size) {
    Free();
    if (!bytes || size <= 0) {
        memFree(bytes);
        return -1;
    }
    jpeg_decompress_struct info;
    JpegError err;
    // The error manager is installed before jpeg_create_decompress, since that call can already
    // report an error through it.
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.output_message = JpegOutputMessage;
    err.mgr.emit_message = JpegEmitMessage;
    err.endedEarly = false;
    err.name = SourceName();
    // Volatile: these change between setjmp and a possible longjmp.
    uint8_t *volatile pixels = nullptr;
    // Any libjpeg error below lands here. pixels is null or the block allocated so far, and
    // m_pixels is not set until decoding is over, so the block is freed once.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        memFree(bytes);
        Free();
        return -1;
    }
    jpeg_create_decompress(&info);
    // libjpeg reads from this buffer without copying it, so bytes must live until decoding has
    // finished.
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        memFree(bytes);
        return -1;
    }
    // Tested on the header before any row memory is requested. A file of 10000 bytes may declare
    // up to 5120000 pixels, so one claiming 4000 x 4000 is refused. CMYK and YCCK go too, as
    // libjpeg does not convert them to RGB.
    const uint64_t declared = uint64_t(info.image_width) * info.image_height;
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ||
        !FitsCap(info.image_width, info.image_height, 4) ||
        declared > kJpegMaxPixelsPerByte * uint64_t(size)) {
        errLog("JPEG image refused: %s (%s)\n",
               declared > kJpegMaxPixelsPerByte * uint64_t(size)
                   ? "more pixels than the data can hold"
                   : "a CMYK picture or one beyond the size cap",
               SourceName());
        jpeg_destroy_decompress(&info);
        memFree(bytes);
        return -1;
    }
    // Has to be set after jpeg_read_header, which chooses a default, and before
    // jpeg_start_decompress, which fixes the output. Grey pictures also come out with three
    // channels.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    const int comps = info.output_components;
    if (comps != 3 || width <= 0 || height <= 0 ||
        static_cast<size_t>(width) * height * 3 > kMaxImageBytes) {
        jpeg_destroy_decompress(&info);
        memFree(bytes);
        return -1;
    }
    const size_t rowSize = static_cast<size_t>(width) * 3;
    pixels = static_cast<uint8_t *>(std::malloc(rowSize * height));
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        memFree(bytes);
        return -1;
    }
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the row address is worked out anew for
        // each call.
        JSAMPROW row = pixels + rowSize * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    memFree(bytes);
    // A truncated picture is still returned as a success; the log line is the only sign of it.
    if (err.endedEarly)
        errLog("JPEG image data ends early: the missing part reads as grey (%s)\n", SourceName());
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_bitsPerPixel = 24;
    m_rowSize = static_cast<int>(rowSize);
    m_bottomUp = false;
    return 0;
}

void cJPGImage::Dither(int r, int g, int b) {
    if (m_bitsPerPixel == 24)
        DitherImpl(r, g, b);
}

// ---------------------------------------------------------------------------
// PNG

namespace {

struct PngSource {
    const uint8_t *data;
    size_t size;
    size_t pos;
};

// Hands libpng the next count bytes. pos never passes size, so the subtraction cannot wrap, and
// comparing with the remainder avoids an overflow in pos + count. png_error does not return, so
// memcpy runs only when the bytes exist.
void PngRead(png_structp png, png_bytep out, png_size_t count) {
    PngSource *src = static_cast<PngSource *>(png_get_io_ptr(png));
    if (count > src->size - src->pos)
        png_error(png, "Read error");
    std::memcpy(out, src->data + src->pos, count);
    src->pos += count;
}

void PngWarning(png_structp, png_const_charp) {}

// Ancillary chunks the loader never uses and that would make the library
// allocate (texts, profiles, suggested palettes): skipped unread.
const png_byte kPngIgnoredChunks[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT\0eXIf";

// The error pointer is the name of the file being read.
void PngErrorFn(png_structp png, png_const_charp message) {
    errLog("PNG image refused: %s (%s)\n", message ? message : "error",
           static_cast<const char *>(png_get_error_ptr(png)));
    // libpng requires that an error handler does not return; this goes to the setjmp in
    // cPNGImage::LoadFromMemory.
    png_longjmp(png, 1);
}

} // namespace

cFileImage::Layout cJPGImage::SourceLayout() const {
    return kBytesRGB;
}
// JPEG pictures carry no alpha. imgCopyToArgb does not depend on this call, since they are 24 bits
// deep and it fills in opaque alpha itself.
int cJPGImage::ApplyAlpha(int, int, int, int, const sImageTarget &) {
    return -1;
}
int cJPGImage::ApplyAlphaScaled(int, int, int, int, const sImageTarget &, int, int) {
    return -1;
}

cFileImage::Layout cPNGImage::SourceLayout() const {
    return m_bitsPerPixel == 32 ? kBytesRGBA : kBytesRGB;
}

int cPNGImage::LoadFromMemory(uint8_t *bytes, int size) {
    Free();
    // The signature is 8 bytes long, so the size is tested before png_sig_cmp reads them.
    if (!bytes || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        memFree(bytes);
        return -1;
    }
    if (const char *fault = pngChunkFault(bytes, static_cast<size_t>(size))) {
        errLog("PNG image refused: %s (%s)\n", fault, SourceName());
        memFree(bytes);
        return -1;
    }
    // SourceName is passed as the error pointer and is not copied, so the name has to stay in
    // place until the struct is destroyed; Load clears it only after this method returns.
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, const_cast<char *>(SourceName()), PngErrorFn, PngWarning);
    if (!png) {
        memFree(bytes);
        return -1;
    }
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    PngSource src{bytes, static_cast<size_t>(size), 0};
    uint8_t *volatile pixels = nullptr;
    png_bytep *volatile rows = nullptr;
    // Two ways lead in here: an info struct that could not be created, or a later png_error
    // jumping back. pixels and rows are null until allocated, and free accepts null.
    if (!info || !endInfo || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
        std::free(pixels);
        std::free(rows);
        memFree(bytes);
        Free();
        return -1;
    }
    png_set_read_fn(png, &src, PngRead);
    // No chunk can be longer than the file, so none may make the library
    // allocate more; pictures wider or higher than the loader takes are
    // refused with the header, before any row is allocated.
    png_set_user_limits(png, 0x7FFF, 0x7FFF);
    png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(size));
    png_set_chunk_cache_max(png, 64);
    // Each name is four letters and a zero byte, the last zero being the string's own, so 30 / 5
    // gives 6 names.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kPngIgnoredChunks,
                                static_cast<int>(sizeof kPngIgnoredChunks / 5));
    png_read_info(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    // The filtered rows (one filter byte each) must fit what the file's bytes
    // can inflate to.
    const uint64_t filtered =
        (uint64_t(png_get_rowbytes(png, info)) + 1) * png_get_image_height(png, info);
    // png_get_rowbytes still describes the rows as stored in the file, because no transform is set
    // yet. A 1000-byte file may inflate to 1032000 bytes, while 2000 x 2000 RGBA needs 8001 * 2000
    // = 16002000 and is refused.
    if (filtered > kDeflateMaxRatio * uint64_t(size)) {
        png_error(png, "more pixels than the data can hold");
    }
    // Rows are sized after these transforms: 16-bit channels become 8 bits,
    // low-depth samples are unpacked to a byte each, grey is expanded to 8
    // bits and grey with alpha becomes RGBA (two channels would read as a
    // 16-bit colour layout). Palettes stay palettes.
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8) {
        if (colorType == PNG_COLOR_TYPE_GRAY)
            png_set_expand_gray_1_2_4_to_8(png);
        else
            png_set_packing(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Must be requested before png_read_update_info; png_read_image then runs all the passes of an
    // interlaced picture.
    png_set_interlace_handling(png);
    // From here on the getters describe the transformed rows, while colorType keeps the file's own
    // type for the palette step below.
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // The comparison of rowBytes confirms that each sample is now one byte, which the copies rely
    // on when they take m_bitsPerPixel as channels * 8.
    if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF || channels < 1 ||
        channels > 4 || rowBytes != static_cast<size_t>(width) * channels ||
        rowBytes * height > kMaxImageBytes)
        png_error(png, "unsupported layout");
    pixels = static_cast<uint8_t *>(std::malloc(rowBytes * height));
    rows = static_cast<png_bytep *>(std::malloc(sizeof(png_bytep) * height));
    // If just one of the two allocations succeeded, the jump to the cleanup frees it.
    if (!pixels || !rows)
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + rowBytes * y;
    png_read_image(png, rows);
    // Reads the chunks after the picture data; an error in them refuses the whole picture even
    // though its rows are decoded.
    png_read_end(png, endInfo);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &palette, &count) && palette) {
            for (int i = 0; i < count && i < 256; ++i) {
                // Stored as blue, green, red, the order of the TGA map, so one set of palette
                // readers serves both formats.
                m_palette[i * 3 + 0] = palette[i].blue;
                m_palette[i * 3 + 1] = palette[i].green;
                m_palette[i * 3 + 2] = palette[i].red;
            }
            m_hasPalette = true;
        }
    }
    png_destroy_read_struct(&png, &info, &endInfo);
    std::free(rows);
    memFree(bytes);
    // Ownership passes to the object only now, when no libpng call that could jump back is left.
    m_pixels = pixels;
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    m_bitsPerPixel = channels * 8;
    m_rowSize = static_cast<int>(rowBytes);
    m_bottomUp = false;
    (void)bitDepth;
    return 0;
}

// Returns null above 8 bits, where cTGAImage would give the grey table.
const uint8_t *cPNGImage::GetPalette() {
    return m_pixels && m_bitsPerPixel == 8 ? PaletteOrGrey() : nullptr;
}
void cPNGImage::Dither(int r, int g, int b) {
    if (m_bitsPerPixel >= 24)
        DitherImpl(r, g, b);
}

// ---------------------------------------------------------------------------

cFileImage *grCreateImageFile(const char *name) {
    // Looks for the extension anywhere in the name, in the order tga, jpg, png, so "a.tga.png"
    // makes a TGA reader. Letter case is ignored, ".jpeg" matches nothing and gives null, and only
    // the first 1023 characters are searched. The caller owns the returned object, which is still
    // empty.
    if (!name)
        return nullptr;
    char lower[1024];
    size_t n = 0;
    for (; name[n] && n < sizeof lower - 1; ++n) {
        const char c = name[n];
        lower[n] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    lower[n] = 0;
    if (std::strstr(lower, ".tga"))
        return new cTGAImage;
    if (std::strstr(lower, ".jpg"))
        return new cJPGImage;
    if (std::strstr(lower, ".png"))
        return new cPNGImage;
    return nullptr;
}

cFileImage *grCreateImageFile(const sFilePath &name) {
    char path[1024];
    if (!imgPathToUtf8(name, path, sizeof path))
        return nullptr;
    return grCreateImageFile(path);
}

// out must hold width * height values; they are written top row first without gaps. On failure its
// contents may be partly written.
int imgCopyToArgb(cFileImage &image, uint32_t *out) {
    if (!out || !image.Pixels())
        return -1;
    const int w = image.Width(), h = image.Height();
    sImageTarget target;
    target.pixels = reinterpret_cast<uint8_t *>(out);
    target.pitch = w * 4;
    target.format = PixelFormatA8R8G8B8();
    // Has to come first, as it rewrites whole pixels and leaves alpha at 0 for sources that have
    // none.
    if (image.CopyColor(0, 0, w, h, target) != 0)
        return -1;
    const size_t count = static_cast<size_t>(w) * h;
    if (image.BitsPerPixel() == 32) {
        if (image.ApplyAlpha(0, 0, w, h, target) != 0)
            return -1;
        return 0;
    }
    // Sources below 32 bits start fully opaque; the key below then clears alpha where needed.
    for (size_t i = 0; i < count; ++i)
        out[i] |= 0xFF000000u;
    // Turns black pixels from 0xFF000000 into 0 and leaves the rest opaque. Of the loaders above
    // only the TGA one sets the flag, so an 8-bit PNG stays opaque throughout.
    if (image.BitsPerPixel() == 8 && image.HasFlags(kImageFlagAlpha))
        image.ApplyKeyAlpha(0, 0, w, h, target);
    return 0;
}
