// Fuzz targets of the sprite loaders on the headless drawing device (images,
// a frame description and a font metrics file are made in a private folder
// at start). sprite_list: the input is a sprite list ini; its sections are
// created as sprites and fonts, measured, cut into frames, lost and restored
// with the device, drawn and released again. sprite_frames
// (QV_FUZZ_SPRITE_FRAMES): the input is the frame description of a sprite,
// which is built from it, drawn, lost and restored, and released.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/graph_font.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/image_file.h"
#include "engine/gfx/sprites.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/platform.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void WriteText(const char *path, const char *text) {
    if (FILE *f = std::fopen(path, "wb")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

void WriteTga(const char *path, int width, int height, int bits) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * (bits / 8));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 37);
    cTGAImage::WriteFile(path, pixels.data(), bits, width, height);
}

// The fixtures live in a private folder that is the current folder only
// while an input runs (libFuzzer writes its corpus relative to its own).
char g_home[4096];
char g_fixtures[] = "/tmp/qv-fuzz-sprites-XXXXXX";

bool Setup() {
    if (!getcwd(g_home, sizeof g_home) || !mkdtemp(g_fixtures) || chdir(g_fixtures) != 0)
        return false;
    mkdir("d", 0700);
    WriteTga("d/a.tga", 16, 32, 32);
    WriteTga("d/b.tga", 40, 30, 24);
    WriteTga("d/_b.tga", 20, 30, 8);
    WriteTga("d/run_01.tga", 32, 16, 32);
    WriteTga("d/x_01.tga", 32, 16, 32);
    WriteTga("d/x_12.tga", 16, 16, 24);
    WriteText("d/run.xml", "<?xml version=\"1.0\"?>\n"
                           "<animation n=\"run\" f=\"2\" time=\"50\">\n"
                           "<frame i=\"0\">\n"
                           "<p x=\"0\" y=\"0\" w=\"8\" h=\"-8\" r=\"0\" fx=\"0\" fy=\"0\" fw=\"8\" "
                           "fh=\"8\" s=\"1\"/>\n"
                           "</frame>\n"
                           "<frame i=\"1\">\n"
                           "<p x=\"8\" y=\"8\" w=\"-8\" h=\"8\" r=\"0\" fx=\"0\" fy=\"0\" fw=\"8\" "
                           "fh=\"8\" s=\"@b\"/>\n"
                           "</frame>\n"
                           "</animation>\n");
    WriteTga("d/f.tga", 32, 16, 32);
    WriteText("d/f.fh", "32 8 3\n65 0 0 8\n66 8 0 1 6 1\n200 16 4 0.5 9 0.5\n");
    logSetLevel(-1);
    const bool ok = OpenHeadlessScreen(64, 64);
    return chdir(g_home) == 0 && ok;
}

} // namespace

#ifdef QV_FUZZ_SPRITE_FRAMES

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = Setup();
    if (!ready || chdir(g_fixtures) != 0)
        std::abort();
    if (FILE *f = std::fopen("d/x.xml", "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    if (CBaseSprite *s = grLoadSprite("d/x.tga")) {
        grBeginScene();
        for (int t = 0; t < 4; ++t)
            grDrawSprite(kDrawStateStandard, t * 3 - 4, t * 5 - 4, s, 0xFFFFFFFFu, t * 40);
        grEndScene(nullptr, nullptr);
        grKillFocus();
        grSetSpriteFrames(s, 60, 3);
        grRestore();
        grReleaseSprite(s);
    }
    grDeleteAllSprites();
    if (chdir(g_home) != 0)
        std::abort();
    return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = Setup();
    if (!ready || chdir(g_fixtures) != 0)
        std::abort();
    const char *list = "d/list.ini";
    iniUnloadAll();
    iniLoadFromMemory(list, data, static_cast<int>(size));
    grLoadSpriteList(list);

    CBaseCounterManager<CBaseSprite> &sprites = grSprites();
    for (int i = 0; i < sprites.Count(); ++i) {
        CBaseSprite *s = sprites.At(i);
        if (!s)
            continue;
        if (s->IsFont()) {
            CGraphFont *font = static_cast<CGraphFont *>(s);
            grGetTextWidth(font, u"AB\u00c8 \u0418\u00ad", -1);
            grGetFontSpaceWidth(font);
        } else {
            grSetSpriteFrames(s, 100, 1 + i % 5);
        }
    }
    grKillFocus();
    grRestore();
    grBeginScene();
    for (int i = 0; i < sprites.Count(); ++i) {
        CBaseSprite *s = sprites.At(i);
        if (!s)
            continue;
        if (s->IsFont())
            grDrawTextUtf8(static_cast<CGraphFont *>(s), 1, 1, "AB \xc3\x88", 3, 1, 0);
        else
            grDrawSprite(kDrawStateStandard, 0, 0, s, 0xFFFFFFFFu, 77);
    }
    grEndScene(nullptr, nullptr);
    grUnloadSpriteList(list);
    grDeleteAllSprites();
    if (chdir(g_home) != 0)
        std::abort();
    return 0;
}

#endif
