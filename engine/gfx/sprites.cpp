/*
 * Creates sprites from image files and keeps the shared registry of them. CreateSprite registers a
 * new sprite and then calls Load, which builds frames from the sidecar or places one whole image;
 * both ways reserve texture space with grPlaceWhole or grPlaceRect and copy pixels in with
 * grFillPiece. SetFrames cuts a single image into bands and records the request, so that
 * EnsureLoaded can repeat it after an Unload. Lookups compare nameHash and then the name, and
 * grReleaseSprite deletes a sprite when refCount runs out. Quality overrides sit in a separate
 * list that Load consults.
 */
#include "engine/gfx/sprites.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app_frame.h"
#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/debug_overlays.h"
#include "engine/gfx/graph_font.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/image_file.h"
#include "engine/gfx/sprite_sidecar.h"
#include "engine/gfx/textures.h"
#include "engine/platform/platform.h"
#include "engine/platform/sys_codes.h"
#include "engine/util/hash.h"

namespace {

constexpr int kMaxPath = 260;
// More frames than a sprite can have rows.
constexpr int kMaxFrameCount = 32767;
// The largest image side a sprite can have.
constexpr int kMaxSide = 32767;

// A quality for the sprite whose nameHash equals hash. It is kept apart from the sprites, so it
// can be recorded before the sprite exists.
struct sQualityEntry {
    int quality;
    uint32_t hash;
};

// The static inside the function is built on the first call, so the list does not depend on the
// order in which globals are initialised.
std::vector<sQualityEntry> &QualityList() {
    static std::vector<sQualityEntry> list;
    return list;
}

// Changes the letters A to Z alone, whatever the locale, so the bytes of UTF-8 names pass through
// unchanged. Null gives an empty string.
std::string Lower(const char *text) {
    std::string s = text ? text : "";
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The extension after the last '.' of the file name part ("" without one).
std::string ExtensionOf(const std::string &name) {
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: "pics.v2/hero" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return Lower(name.c_str() + dot + 1);
}

std::string ChangeExtension(const std::string &name, const char *extension) {
    char out[kMaxPath * 2];
    fileChangeExtension(name.c_str(), extension, out, static_cast<int>(sizeof out));
    return out;
}

// The image for a name: the name itself (unless it is a "pvr"), then the name
// with the extensions png, jpg and tga; the first that exists.
bool FindImage(const std::string &name, std::string &found) {
    if (name.empty())
        return false;
    const std::string ext = ExtensionOf(name);
    if (ext != "pvr" && fileExists(name.c_str())) {
        found = name;
        return true;
    }
    for (const char *e : {"png", "jpg", "tga"}) {
        // This extension was covered by the test of the name itself. ExtensionOf gives lower case,
        // so "hero.PNG" skips png as well.
        if (ext == e)
            continue;
        const std::string candidate = ChangeExtension(name, e);
        if (fileExists(candidate.c_str())) {
            found = candidate;
            return true;
        }
    }
    return false;
}

struct ImageDeleter {
    void operator()(cFileImage *image) const { delete image; }
};
using ImagePtr = std::unique_ptr<cFileImage, ImageDeleter>;

ImagePtr LoadImageFile(const std::string &path) {
    ImagePtr image(grCreateImageFile(path.c_str()));
    if (!image)
        return nullptr;
    // Load returns 0 on success. On failure the unique_ptr deletes the half-read image.
    if (image->Load(path.c_str()) != 0) {
        errLog("Cannot read image (%s)\n", path.c_str());
        return nullptr;
    }
    return image;
}

int AbsInt(int v) {
    return v < 0 ? -v : v;
}

// The derived alpha name: the folder, "/_", the file name, extension "tga".
std::string DerivedAlphaName(const std::string &name) {
    // "ui/hero.png" becomes "ui/_hero.tga", and "hero.png" without a folder becomes "_hero.tga".
    const size_t slash = name.find_last_of("/\\");
    std::string folder;
    std::string base = name;
    if (slash != std::string::npos) {
        folder = name.substr(0, slash);
        base = name.substr(slash + 1);
    }
    std::string out = folder.empty() ? "_" + base : folder + "/_" + base;
    return ChangeExtension(out, "tga");
}

// A colour image with its alpha image (when it needs one and one exists).
struct sLoadedImage {
    ImagePtr color;
    ImagePtr alpha;
    int width = 0;
    int height = 0;
};

// Finds and loads the colour image of `name` with its alpha image. False
// (after the content message) when the colour image is missing or cannot be
// decoded: the image readers fail without a message, so a broken file gets
// the same "file not found" box as a missing one.
bool LoadColourAndAlpha(const std::string &name, const std::string &alphaName,
                        const char *reportName, sLoadedImage &out, bool reportMissing) {
    std::string colorPath;
    if (!FindImage(name, colorPath)) {
        // BuildFromSidecar passes false here because it has a second name to try before it reports
        // anything.
        if (reportMissing)
            grContentError(reportName, "file not found");
        return false;
    }
    out.color = LoadImageFile(colorPath);
    if (!out.color) {
        if (reportMissing)
            grContentError(reportName, "file not found");
        return false;
    }
    out.width = AbsInt(out.color->Width());
    out.height = AbsInt(out.color->Height());
    // A 32-bit image brings its own alpha, so no alpha file is looked for, not even one named by
    // the caller.
    if (out.color->BitsPerPixel() == 32)
        return true;
    std::string alphaPath;
    const std::string wanted = alphaName.empty() ? DerivedAlphaName(name) : alphaName;
    if (!FindImage(wanted, alphaPath))
        return true;
    out.alpha = LoadImageFile(alphaPath);
    // An alpha image that is missing, unreadable or of another size does not fail the load: the
    // colour image is then used without it.
    if (out.alpha &&
        (AbsInt(out.alpha->Width()) != out.width || AbsInt(out.alpha->Height()) != out.height)) {
        grContentError(colorPath.c_str(), "size of texture != size of alpha");
        out.alpha.reset();
    }
    return true;
}

const sPixelFormat &FormatFor(const sLoadedImage &image) {
    // Alpha counts as present whether it comes from the separate image or from a 32-bit colour
    // image.
    const int hasAlpha = (image.alpha || image.color->BitsPerPixel() == 32) ? 1 : 0;
    const int hasKey = image.color->HasFlags(kImageFlagAlpha) ? 1 : 0;
    return grGetTextureFormat(hasAlpha, hasKey);
}

void DitherFor(sLoadedImage &image, const sPixelFormat &format) {
    // Changes the image's own pixels, so it has to run before grFillPiece copies them. It applies
    // when true colour goes into a smaller texel, such as a 24-bit image into a format of 2 bytes
    // per pixel.
    if (image.color->BitsPerPixel() >= 24 && format.bytesPerPixel < 3)
        image.color->Dither(format.redBits, format.greenBits, format.blueBits);
}

// Drops a texture reference without giving atlas blocks back.
void DropTextureReference(sSpritePiece &piece) {
    CBaseTexture *t = piece.texture;
    // The piece forgets the texture before OnLastRelease runs, so it does not keep a pointer to a
    // texture that may be gone.
    piece.texture = nullptr;
    if (t && --t->refCount <= 0)
        t->OnLastRelease();
}

// The counterpart of sprFrameFree for pieces whose atlas area has passed to other pieces. Giving
// the area back here would let new images be placed over texels that are still drawn.
void DropFrameReferences(sSpriteFrame &frame) {
    for (int i = 0; i < frame.pieceCount; ++i)
        DropTextureReference(frame.pieces[i]);
    std::free(frame.pieces);
    frame.pieces = nullptr;
    frame.pieceCount = 0;
}

bool g_hooksInstalled = false;

void EnsureHooks() {
    // Comparing the installed pointer as well as the flag notices when the hook table has been
    // replaced since, and installs the hooks again.
    if (!g_hooksInstalled || grGetHooks().unloadAllSprites != grUnloadAllSprites)
        grInstallSpriteHooks();
}

// Registers a new sprite and loads it; null (the sprite released) when its
// size stays 0.
template <class T>
T *CreateSprite(const char *name, const char *image, const char *alpha, int quality) {
    EnsureHooks();
    T *sprite = new T();
    // Registration comes before loading because grReleaseSprite ignores sprites that are not in
    // the registry; the failure path below relies on it to delete this one.
    grSprites().Add(sprite);
    if (name && name[0])
        sprite->name.Assign(name);
    sprite->file.Assign(Lower(image).c_str());
    if (alpha && alpha[0])
        sprite->alphaFile.Assign(Lower(alpha).c_str());
    // Needs name and file in place, since DisplayName falls back to the file, and must come before
    // Load, which looks up the quality by this hash.
    sprite->nameHash = strHashPath(sprite->DisplayName());
    sprite->quality = quality;
    sprite->Unload();
    if (!sprite->file.Empty())
        sprite->Load(quality);
    // Success is judged by the size, not by the result of Load. The new sprite has one reference,
    // so the release deletes it.
    if (sprite->width == 0 || sprite->height == 0) {
        grReleaseSprite(sprite);
        return nullptr;
    }
    return sprite;
}

} // namespace

// ---------------------------------------------------------------------------
// Content errors
// ---------------------------------------------------------------------------

void grContentError(const char *text, const char *caption) {
    // Without a platform backend there is nothing to show a box with, so the message goes to the
    // log.
    if (platGetBackend())
        sysMessageBox(text, caption, MB_OK);
    else
        errLog("%s: %s\n", caption, text);
}

// ---------------------------------------------------------------------------
// CBaseSprite
// ---------------------------------------------------------------------------

CBaseSprite::~CBaseSprite() {
    FreeFrames();
}

bool CBaseSprite::AllocateFrames(int count) {
    FreeFrames();
    // Asking for no frames counts as success and leaves the sprite with none.
    if (count <= 0)
        return true;
    // Zeroed memory is a valid empty frame: null pieces and a count of 0.
    frames =
        static_cast<sSpriteFrame *>(std::calloc(static_cast<size_t>(count), sizeof(sSpriteFrame)));
    if (!frames)
        return false;
    frameCount = count;
    return true;
}

void CBaseSprite::FreeFrames() {
    for (int i = 0; i < frameCount && frames; ++i)
        sprFrameFree(frames[i]);
    std::free(frames);
    frames = nullptr;
    frameCount = 0;
}

// Width, height and period keep their values. BuildFromSidecar makes use of this on a reload: a
// period that is already set is not replaced by the one from the description.
void CBaseSprite::Unload() {
    FreeFrames();
    loaded = 0;
}

void CBaseSprite::EnsureLoaded() {
    if (!loaded)
        Load(quality);
    // The requested values start at -1, meaning that SetFrames has not been called. A plain image
    // is one frame again after Load, so the cut has to be repeated here.
    if (loaded && requestedPeriod >= 0 && requestedFrameCount >= 0)
        SetFrames(requestedPeriod, requestedFrameCount);
}

CBaseSprite *CBaseSprite::AddRef() {
    ++refCount;
    return this;
}

void CBaseSprite::SetFrames(int newPeriod, int count) {
    if (count <= 0)
        return;
    if (count > kMaxFrameCount) {
        errLog("Frame count out of range: %d (%s)\n", count, DisplayName());
        return;
    }
    // Recorded before the loaded test, so a request made on an unloaded sprite is carried out by
    // the next EnsureLoaded.
    requestedPeriod = newPeriod;
    requestedFrameCount = count;
    period = static_cast<uint16_t>(newPeriod < 0 ? 0 : (newPeriod > 65535 ? 65535 : newPeriod));
    // No pixels to cut yet. The empty frames make frameCount report the requested number until
    // Load replaces them.
    if (!loaded || !frames) {
        AllocateFrames(count);
        return;
    }
    // With the count unchanged, the call has just set the period. BuildFromSidecar ends with such
    // a call.
    if (count == frameCount)
        return;
    if (frameCount != 1)
        return; // only a single image is cut into bands
    const int full = fullHeight;
    // Rounded to the nearest row. 101 rows in 3 frames give bands of 34, the last cut short to 33
    // by the limit on end; 100 rows give bands of 33, and row 99 falls in no frame.
    const int band = static_cast<int>(std::lround(static_cast<double>(full) / count));
    if (full % count != 0)
        logPrint(1, "Warning: sprite height is not a multiple of frame count: %s\n", DisplayName());
    // Copies the pointer to the pieces, so the frame array can be freed while the pieces live on
    // in old.
    sSpriteFrame old = frames[0];
    std::free(frames);
    frames =
        static_cast<sSpriteFrame *>(std::calloc(static_cast<size_t>(count), sizeof(sSpriteFrame)));
    if (!frames) {
        frameCount = 0;
        // Here no new piece uses the texels, so the atlas area is given back too. Clearing loaded
        // makes the next EnsureLoaded start over.
        sprFrameFree(old);
        loaded = 0;
        return;
    }
    frameCount = count;
    for (int i = 0; i < count; ++i) {
        const int top = i * band;
        const int end = (i + 1) * band < full ? (i + 1) * band : full;
        for (int k = 0; k < old.pieceCount; ++k) {
            const sSpritePiece &p = old.pieces[k];
            const int pw = p.uR - p.uL;
            const int ph = p.vB - p.vT;
            // Leaves out pieces that do not touch this band or lie beyond the frame's right edge.
            if (pw == 0 || p.x >= width || p.y + ph <= top || p.y >= end)
                continue;
            sSpritePiece *n = sprFramePiece(frames[i], -1);
            if (!n)
                continue;
            *n = p;
            // A piece crossing a band edge is trimmed in texels. With bands of 33, a tile at y 0
            // and 64 high loses its lower 31 rows in band 0; in band 1 its vT moves down by 33 and
            // it sits at y 0.
            if (p.y < top) {
                n->vT = static_cast<uint16_t>(p.vT + (top - p.y));
                n->y = 0;
            } else {
                n->y = static_cast<int16_t>(p.y - top);
            }
            if (p.y + ph > end)
                n->vB = static_cast<uint16_t>(p.vB - (p.y + ph - end));
            if (p.x + pw > width)
                n->uR = static_cast<uint16_t>(p.uL + (width - p.x));
            // A tile that spans several bands is shared by their pieces, and each of these holds
            // its own reference.
            if (n->texture)
                ++n->texture->refCount;
        }
    }
    // Must follow the loop: the new pieces now hold references, so dropping the old ones does not
    // bring a texture they use to zero.
    DropFrameReferences(old);
    height = static_cast<int16_t>(band);
}

namespace {

// Builds a sprite from its frame description. False when nothing usable was
// built.
bool BuildFromSidecar(CBaseSprite &sprite, const sSidecar &sidecar) {
    const int count = static_cast<int>(sidecar.frames.size());
    if (count <= 0)
        return false;
    // Overwrites the pointer without freeing, so the sprite must have no frames at this point.
    // Load ensures that by calling Unload first.
    sprite.frames =
        static_cast<sSpriteFrame *>(std::calloc(static_cast<size_t>(count), sizeof(sSpriteFrame)));
    if (!sprite.frames)
        return false;
    // Set at once, so that Unload can free the frames built so far if a later step fails.
    sprite.frameCount = count;

    const std::string file = sprite.file.c_str();
    const size_t slash = file.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash);
    const std::string ext = ExtensionOf(file);
    // For "ui/hero.png" the folder is "ui", the extension "png" and the stem "ui/hero".
    const std::string stem = ext.empty() ? file : file.substr(0, file.size() - ext.size() - 1);

    std::string previousSheet;
    bool haveSheet = false;
    sSpriteFrame sheetFrame; // the placed sheet: one piece, or tiles of a large one
    bool ok = true;
    bool anyPiece = false;
    for (int f = 0; f < count && ok; ++f) {
        for (const sSidecarPiece &sp : sidecar.frames[static_cast<size_t>(f)]) {
            const std::string sheetName = sp.sheet;
            // Neighbouring pieces with the same sheet name share one placement. Just the latest
            // sheet is remembered, so the order A, B, A loads and places A twice.
            if (!haveSheet || strCmpNoCase(sheetName.c_str(), previousSheet.c_str()) != 0) {
                DropFrameReferences(sheetFrame);
                haveSheet = false;
                sLoadedImage sheet;
                // The sprite's own image is tried first, whatever the sheet is called; the sheet
                // name matters when that image cannot be loaded.
                bool loadedSheet =
                    LoadColourAndAlpha(file, sprite.alphaFile.c_str(), file.c_str(), sheet, false);
                if (!loadedSheet) {
                    std::string other;
                    // '@' marks a file in the sprite's folder: for "ui/hero.png", "@coat.png"
                    // means "ui/coat.png".
                    if (!sheetName.empty() && sheetName[0] == '@') {
                        other = folder.empty() ? sheetName.substr(1)
                                               : folder + "/" + sheetName.substr(1);
                    } else {
                        // Otherwise the name is read as a number and its last two digits are added
                        // to the stem: "7" gives "ui/hero_07.png" and "123" gives
                        // "ui/hero_23.png". A name that does not start with a number reads as 0
                        // and gives "_00".
                        const long k = std::strtol(sheetName.c_str(), nullptr, 10);
                        const int tens = AbsInt(static_cast<int>(k / 10 % 10));
                        const int units = AbsInt(static_cast<int>(k % 10));
                        other = stem + "_" + std::to_string(tens) + std::to_string(units) +
                                (ext.empty() ? std::string() : "." + ext);
                    }
                    loadedSheet =
                        LoadColourAndAlpha(other, std::string(), file.c_str(), sheet, false);
                }
                if (!loadedSheet) {
                    grContentError(file.c_str(), "file not found");
                    // Ends both loops: the break leaves this frame, and the outer condition tests
                    // ok.
                    ok = false;
                    break;
                }
                const sPixelFormat &format = FormatFor(sheet);
                DitherFor(sheet, format);
                const int w = sheet.width;
                const int h = sheet.height;
                bool placed = grPlaceWhole(sheetFrame, -1, 0, 0, w, h, format);
                if (!placed) {
                    const int page = grState().atlasPageSize;
                    // A border takes one pixel on both sides, so it needs two spare pixels: with a
                    // page of 1024, a sheet 1022 wide gets one and a sheet 1023 wide does not.
                    const int bx = page - w >= 2 ? 1 : 0;
                    const int by = page - h >= 2 ? 1 : 0;
                    placed = grPlaceRect(sheetFrame, -1, 0, 0, w, h, bx, by, format, 0);
                }
                if (!placed) {
                    errLog("Cannot place sprite sheet (%s)\n", file.c_str());
                    ok = false;
                    break;
                }
                for (int i = 0; i < sheetFrame.pieceCount; ++i)
                    grFillPiece(*sheet.color, sheet.alpha.get(), sheetFrame.pieces[i], 0, 0);
                previousSheet = sheetName;
                haveSheet = true;
            }
            // Comes before the arithmetic below, so the sums of offsets and sizes stay well within
            // int.
            if (sp.width < -kMaxSide || sp.width > kMaxSide || sp.height < -kMaxSide ||
                sp.height > kMaxSide || sp.sheetX < -kMaxSide || sp.sheetX > 2 * kMaxSide ||
                sp.sheetY < -kMaxSide || sp.sheetY > 2 * kMaxSide) {
                errLog("Sprite piece out of range (%s)\n", file.c_str());
                continue;
            }
            // The piece's rectangle in the sheet; a negative size extends the
            // other way and flips the piece.
            const int w = AbsInt(sp.width);
            const int h = AbsInt(sp.height);
            // A width of -32 at sheetX 96 covers columns 64 to 95, so sx is 64.
            const int sx = sp.width < 0 ? sp.sheetX - w : sp.sheetX;
            const int sy = sp.height < 0 ? sp.sheetY - h : sp.sheetY;
            const sSpritePiece *holder = nullptr;
            for (int i = 0; i < sheetFrame.pieceCount; ++i) {
                const sSpritePiece &t = sheetFrame.pieces[i];
                // The rectangle has to fit inside one tile of the sheet. A piece that straddles
                // two tiles finds no holder and is logged and left out.
                if (sx >= t.x && sy >= t.y && sx + w <= t.x + (t.uR - t.uL) &&
                    sy + h <= t.y + (t.vB - t.vT)) {
                    holder = &t;
                    break;
                }
            }
            if (w == 0 || h == 0 || !holder) {
                errLog("Sprite piece outside its sheet (%s)\n", file.c_str());
                continue;
            }
            sSpritePiece *n = sprFramePiece(sprite.frames[f], -1);
            if (!n) {
                ok = false;
                break;
            }
            n->borderX = holder->borderX;
            n->borderY = holder->borderY;
            n->flipX = sp.width < 0 ? 1 : 0;
            n->flipY = sp.height < 0 ? 1 : 0;
            n->x = static_cast<int16_t>(sp.frameX);
            n->y = static_cast<int16_t>(sp.frameY);
            // The offset within the tile is added to the tile's texel origin. With uL 257, tile x
            // 0, sx 64 and w 32, the piece runs from texel 321 to 353.
            n->uL = static_cast<uint16_t>(holder->uL + (sx - holder->x));
            n->vT = static_cast<uint16_t>(holder->vT + (sy - holder->y));
            n->uR = static_cast<uint16_t>(n->uL + w);
            n->vB = static_cast<uint16_t>(n->vT + h);
            n->texture = holder->texture;
            // The piece's own reference keeps the texture alive after sheetFrame lets go of it.
            ++n->texture->refCount;
            // The rectangle passed on includes the border: texels 321 to 353 with a border of 1
            // become 320 to 354.
            if (!n->texture->slotMap.Empty())
                n->texture->slotMap.Take(sTexRect{n->uL - n->borderX, n->vT - n->borderY,
                                                  n->uR + n->borderX, n->vB + n->borderY});
            // The first piece that is kept sets the frame size for the whole sprite. Once both
            // sides are non-zero, the sizes in later pieces are ignored, as they are on a reload.
            if (sprite.width == 0 || sprite.height == 0) {
                sprite.width = static_cast<int16_t>(sp.frameWidth);
                sprite.height = static_cast<int16_t>(sp.frameHeight);
            }
            anyPiece = true;
        }
    }
    // Drops the references alone. A sheet from which no piece was taken loses its last user here.
    DropFrameReferences(sheetFrame);
    if (sidecar.skippedPieces > 0)
        errLog("Sprite pieces without a sheet name skipped: %d (%s)\n", sidecar.skippedPieces,
               file.c_str());
    if (!ok || !anyPiece || sprite.width <= 0 || sprite.height <= 0) {
        sprite.Unload();
        // Unload leaves the size alone, but CreateSprite recognises a failed load by a size of 0.
        sprite.width = sprite.height = 0;
        return false;
    }
    sprite.fullWidth = sprite.width;
    sprite.fullHeight = sprite.height;
    sprite.loaded = 1;
    if (sprite.period == 0) {
        // The description gives the time of one frame, while period covers the whole cycle: 8
        // frames of 40 ms make 320. The product is formed in long long because it can exceed int
        // before it is clamped.
        const long long p = static_cast<long long>(sidecar.frameTime) * count;
        sprite.period = static_cast<uint16_t>(p < 0 ? 0 : (p > 65535 ? 65535 : p));
    }
    // The count matches the frames just built, so nothing is cut; the call records period and
    // count as the requested values.
    sprite.SetFrames(sprite.period, count);
    return true;
}

// Reads the frame description beside the image; false when there is none or
// it does not parse.
bool ReadSidecarFor(const std::string &file, sSidecar &out) {
    const std::string ext = ExtensionOf(file);
    // For these two extensions no description is looked for, and Load goes straight to the image.
    if (ext == "jpg" || ext == "pvr")
        return false;
    const std::string xmlName = ChangeExtension(file, "xml");
    const void *block = nullptr;
    const int size = fileLoad(xmlName.c_str(), &block);
    if (size <= 0 || !block) {
        if (block)
            fileFree(block);
        return false;
    }
    sXmlNode root;
    // The parsed nodes point into the loaded text: it is freed after reading.
    const bool parsed = xmlParse(static_cast<const char *>(block), static_cast<size_t>(size), root);
    const bool read = parsed && sprReadSidecar(root, out);
    fileFree(block);
    if (!parsed)
        errLog("Cannot parse frame description (%s)\n", xmlName.c_str());
    // A description that does not parse is logged and then treated like a missing one, so Load
    // goes on with the plain image.
    return read;
}

} // namespace

int CBaseSprite::Load(int q) {
    Unload();
    int stored = 0;
    // A quality recorded for this name wins over the argument, on reloads too.
    if (grFindSpriteQuality(nameHash, &stored))
        q = stored;
    quality = q;
    if (file.Empty())
        return 0;
    const std::string path = file.c_str();

    sSidecar sidecar;
    // Once a description has been read, it decides the result: if building from it fails, the
    // plain image is not tried instead.
    if (ReadSidecarFor(path, sidecar))
        return BuildFromSidecar(*this, sidecar) ? 1 : 0;

    sLoadedImage image;
    if (!LoadColourAndAlpha(path, alphaFile.c_str(), path.c_str(), image, true))
        return 0;
    // The size is stored in int16_t fields, so larger sides have to be refused before the casts
    // below.
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxSide ||
        image.height > kMaxSide) {
        errLog("Image size out of range (%s)\n", path.c_str());
        return 0;
    }
    width = fullWidth = static_cast<int16_t>(image.width);
    height = fullHeight = static_cast<int16_t>(image.height);
    const sPixelFormat &format = FormatFor(image);
    if (!AllocateFrames(1)) {
        width = height = 0;
        return 0;
    }
    bool placed = grPlaceWhole(frames[0], -1, 0, 0, image.width, image.height, format);
    // The image did not go in as a whole, so it may be split into several pieces with borders. Its
    // size was set above and has to be cleared again if this fails too.
    if (!placed)
        placed = grPlaceRect(frames[0], -1, 0, 0, image.width, image.height, 1, 1, format, 1);
    if (!placed) {
        errLog("Cannot place sprite image (%s)\n", path.c_str());
        Unload();
        width = height = 0;
        return 0;
    }
    DitherFor(image, format);
    for (int i = 0; i < frames[0].pieceCount; ++i)
        grFillPiece(*image.color, image.alpha.get(), frames[0].pieces[i], 0, 0);
    // Set last, so that the earlier exits leave the sprite marked as not loaded.
    loaded = 1;
    return 1;
}

// ---------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------

CBaseCounterManager<CBaseSprite> &grSprites() {
    static CBaseCounterManager<CBaseSprite> registry(200);
    return registry;
}

CBaseSprite *grFindSpriteByName(const char *name) {
    if (!name || !name[0])
        return nullptr;
    const uint32_t hash = strHashPath(name);
    // The hash rules out most sprites cheaply, and the path comparison, which returns 0 for equal
    // names, settles the rest. A sprite from a list goes by its section name, so it is not found
    // by its file.
    return grSprites().FindIf([&](CBaseSprite *s) {
        return s->nameHash == hash && strPathEqual(s->DisplayName(), name) == 0;
    });
}

bool grFindSpriteQuality(uint32_t nameHash, int *quality) {
    // The first entry wins when a name has been recorded twice.
    for (const sQualityEntry &e : QualityList()) {
        if (e.hash == nameHash) {
            *quality = e.quality;
            return true;
        }
    }
    return false;
}

CBaseSprite *grLoadSprite(const char *imageName, const char *alphaName) {
    if (!imageName || !imageName[0])
        return nullptr;
    // A sprite that already exists is shared as it is; alphaName plays no part then.
    if (CBaseSprite *found = grFindSpriteByName(imageName))
        return found->AddRef();
    return CreateSprite<CBaseSprite>(nullptr, imageName, alphaName, grState().spriteQuality);
}

CGraphFont *grLoadFont(const char *imageName, const char *alphaName) {
    if (!imageName || !imageName[0])
        return nullptr;
    const uint32_t hash = strHashPath(imageName);
    CBaseSprite *found = grSprites().FindIf([&](CBaseSprite *s) {
        // The font test makes the cast below valid. A plain sprite made from the same image does
        // not match, so the two can exist side by side.
        return s->IsFont() && s->nameHash == hash && strPathEqual(s->DisplayName(), imageName) == 0;
    });
    if (found)
        return static_cast<CGraphFont *>(found->AddRef());
    return CreateSprite<CGraphFont>(nullptr, imageName, alphaName, grState().spriteQuality);
}

void grReleaseSprite(CBaseSprite *sprite) {
    if (!sprite)
        return;
    CBaseCounterManager<CBaseSprite> &registry = grSprites();
    // Compares addresses without reading the sprite, so a pointer that has left the registry is
    // ignored. That is why this comes before refCount is touched.
    if (!registry.FindIf([&](CBaseSprite *s) { return s == sprite; }))
        return;
    if (--sprite->refCount > 0)
        return;
    // Taken out before the delete, so the registry does not keep a pointer to freed memory.
    registry.Remove(sprite);
    delete sprite;
}

void grReleaseFont(CGraphFont *font) {
    grReleaseSprite(font);
}

CBaseSprite *grCopySprite(CBaseSprite *sprite) {
    return sprite ? sprite->AddRef() : nullptr;
}

int grGetSpritePeriod(const CBaseSprite *sprite) {
    return sprite ? sprite->period : 0;
}

const char *grGetSpriteName(const CBaseSprite *sprite) {
    return sprite ? sprite->DisplayName() : nullptr;
}

int grSetSpriteFrames(CBaseSprite *sprite, int frameTime, int frameCount) {
    if (!sprite)
        return 0;
    // Loading first lets SetFrames cut the image at once instead of leaving empty frames.
    sprite->EnsureLoaded();
    sprite->SetFrames(frameTime, frameCount);
    return 1;
}

namespace {

// The section names of an ini file, in file order.
std::vector<std::string> SectionNames(const sFilePath &iniFile) {
    std::vector<std::string> names;
    // The first call has no buffer and asks for the size. A result of 1 or less leaves no room for
    // a name.
    const int needed = iniGetSectionNames(iniFile, nullptr, 0);
    if (needed <= 1)
        return names;
    std::vector<char> buffer(static_cast<size_t>(needed) + 1, 0);
    iniGetSectionNames(iniFile, buffer.data(), static_cast<int>(buffer.size()));
    // The names lie one after another, each ended by a zero, and an empty name ends the list. The
    // spare zeroed byte in the buffer makes sure that end is found.
    for (const char *p = buffer.data(); *p; p += std::strlen(p) + 1)
        names.emplace_back(p);
    return names;
}

std::string FileText(const sFilePath &path) {
    if (path.IsNull())
        return std::string();
    if (!path.isWide)
        return path.Narrow();
    // A wide path is turned into UTF-8 so that it can go into the narrow log messages.
    char buffer[kMaxPath * 4] = {};
    strWideToUtf8(path.Wide(), buffer, sizeof buffer);
    return buffer;
}

} // namespace

void grLoadSpriteList(const sFilePath &iniFile) {
    for (const std::string &section : SectionNames(iniFile)) {
        const char *s = section.c_str();
        const std::string image = iniGetString(iniFile, s, "name", "");
        const std::string alpha = iniGetString(iniFile, s, "alpha", "");
        const int font = iniGetInt(iniFile, s, "font", 0);
        const int quality = iniGetInt(iniFile, s, "quality", 0);
        const int length = iniGetInt(iniFile, s, "length", 0);
        const int time = iniGetInt(iniFile, s, "time", 0);
        // Such a section makes no sprite. It records a quality for the sprite of that name, and it
        // affects loads from then on, so it belongs before the sprite's own section.
        if (font == 2) {
            QualityList().push_back({quality, strHashPath(s)});
            continue;
        }
        if (font != 0 && font != 1)
            continue;
        if (image.empty()) {
            errLog("Sprite list %s: [%s] names no image\n", FileText(iniFile).c_str(), s);
            continue;
        }
        // The section name becomes the sprite's name, and grUnloadSpriteList finds it again by
        // that name.
        CBaseSprite *sprite =
            font == 1 ? static_cast<CBaseSprite *>(
                            CreateSprite<CGraphFont>(s, image.c_str(), alpha.c_str(), quality))
                      : CreateSprite<CBaseSprite>(s, image.c_str(), alpha.c_str(), quality);
        // Frames are set when both values are given; either one at 0 leaves the sprite as it was
        // loaded.
        if (sprite && length != 0 && time != 0) {
            sprite->EnsureLoaded();
            sprite->SetFrames(time, length);
        }
    }
}

void grUnloadSpriteList(const sFilePath &iniFile) {
    // Gives up one reference per section, so a sprite also held elsewhere stays. A section without
    // a sprite yields null, which the release ignores. Recorded qualities are kept.
    for (const std::string &section : SectionNames(iniFile))
        grReleaseSprite(grFindSpriteByName(section.c_str()));
}

void grUnloadAllSprites() {
    CBaseCounterManager<CBaseSprite> &registry = grSprites();
    // The sprites stay registered with their names, references and requested frames, which is what
    // lets grEnsureAllSpritesLoaded rebuild them at the same addresses.
    for (int i = 0; i < registry.Count(); ++i)
        if (CBaseSprite *s = registry.At(i))
            s->Unload();
}

void grEnsureAllSpritesLoaded() {
    CBaseCounterManager<CBaseSprite> &registry = grSprites();
    for (int i = 0; i < registry.Count(); ++i)
        if (CBaseSprite *s = registry.At(i))
            s->EnsureLoaded();
}

void grDeleteAllSprites() {
    grSprites().DeleteAll();
    grSprites().Reserve(200, 0);
    // The overrides go as well, so a list has to be loaded again before they apply to new sprites.
    QualityList().clear();
}

void grInstallSpriteHooks() {
    // Starts from the current table, so that hooks not set here keep their values.
    sGrHooks hooks = grGetHooks();
    hooks.unloadAllSprites = grUnloadAllSprites;
    hooks.ensureAllSpritesLoaded = grEnsureAllSpritesLoaded;
    hooks.deleteAllSprites = grDeleteAllSprites;
    hooks.drawFpsOverlay = grFpsOverlayHook;
    grSetHooks(hooks);
    sysGetEngineHooks().grDBGOut = grDBGOut;
    g_hooksInstalled = true;
}
