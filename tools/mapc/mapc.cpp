// mapc: the map compiler.
//
//   mapc build SRC.ini GRID.png FOG.png OUT.bin   compile a map source
//   mapc dump IN.bin OUT.ini [GRID.png FOG.png]   a map back in source form
//   mapc empty OUT.bin                             the empty map (menu maps)
//
// Option --anims TABLE.bin (default "data/animations.bin" when it exists)
// names the animation table that animation ids are looked up in.
//
// The source is a "map.ini": one section per object, named after the object,
// with the keys the object's class reads ("type", "subType", "childScript",
// the base keys "x", "y", "layer" ... "anim0".."anim14", and the class's
// own). A source with a fault (a type whose class is not built, an animation
// id missing from the table, a key with a bad value) is refused with file,
// section and key, and nothing is written; the output is written whole or
// not at all.
//
// GRID.png is 103 x 77 pixels, one pixel a path-grid cell of 10 x 10 map
// pixels: a dark pixel (mean of red, green and blue below 128) is blocked
// terrain (flag bit 0); red minus green gives flag bits 1..6 (0 for black,
// white and every grey). FOG.png is 104 x 78 pixels, one pixel a fog vertex:
// red is the opacity of its first fog layer, green of its second, 0..255 for
// clear..closed. A map without fog uses a black fog picture.
//
// Exit status: 0 done, 1 refused (the reason on the standard error and in
// the error log), 2 a wrong command line.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/platform/draw/png_file.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"
#include "game/level/map_compiler.h"
#include "game/objects/buildings/building_classes.h"
#include "game/objects/worldmap/worldmap_objects.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: mapc build SRC.ini GRID.png FOG.png OUT.bin [--anims TABLE.bin]\n"
                         "       mapc dump IN.bin OUT.ini [GRID.png FOG.png] [--anims TABLE.bin]\n"
                         "       mapc empty OUT.bin\n");
    return 2;
}

int Refuse(const char *text) {
    std::fprintf(stderr, "mapc: %s\n", text);
    errLog("mapc: %s\n", text);
    return 1;
}

// The tool never draws: sprites are not loaded.
CBaseSprite *NoSprite(const char *, const char *) {
    return nullptr;
}

bool LoadAnimations(const char *path, bool required) {
    if (fileExists(path) == 0) {
        if (required) {
            Refuse((std::string(path) + ": the animation table cannot be read").c_str());
        }
        return !required;
    }
    Core::cAnimationManager &manager = Core::cAnimationManager::Instance();
    if (!manager.BeginLoad(path)) {
        Refuse((std::string(path) + ": not an animation table").c_str());
        return false;
    }
    manager.LoadAll();
    return true;
}

bool ReadPicture(const char *path, std::vector<uint32_t> &argb, int &w, int &h) {
    std::string why;
    if (!drawReadPng(path, &argb, &w, &h, &why)) {
        Refuse((std::string(path) + ": " + why).c_str());
        return false;
    }
    return true;
}

bool WritePicture(const char *path, const gArray<uint32_t> &argb, int w, int h) {
    if (!drawWritePng(path, argb.begin(), w, h, w)) {
        Refuse((std::string(path) + ": cannot be written").c_str());
        return false;
    }
    return true;
}

int Build(const char *src, const char *grid, const char *fog, const char *out) {
    Map::sMapTail tail;
    Map::tMapError error;
    std::vector<uint32_t> pixels;
    int w = 0;
    int h = 0;
    if (!ReadPicture(grid, pixels, w, h)) {
        return 1;
    }
    if (!Map::GridFromPicture(pixels.data(), w, h, tail, error)) {
        return Refuse((std::string(grid) + ": " + error.c_str()).c_str());
    }
    if (!ReadPicture(fog, pixels, w, h)) {
        return 1;
    }
    if (!Map::FogFromPicture(pixels.data(), w, h, tail, error)) {
        return Refuse((std::string(fog) + ": " + error.c_str()).c_str());
    }
    const int n = Map::CompileMapSource(src, tail, out, error);
    if (n < 0) {
        return Refuse(error.c_str());
    }
    std::printf("mapc: %d objects written to %s\n", n, out);
    return 0;
}

int Dump(const char *in, const char *ini, const char *grid, const char *fog) {
    Map::sMapTail tail;
    Map::tMapError error;
    const int n = Map::DumpMapBin(in, ini, tail, error);
    if (n < 0) {
        return Refuse(error.c_str());
    }
    gArray<uint32_t> pixels;
    if (grid != nullptr) {
        Map::GridToPicture(tail, pixels);
        if (!WritePicture(grid, pixels, Map::kGridPictureWidth, Map::kGridPictureHeight)) {
            return 1;
        }
        Map::FogToPicture(tail, pixels);
        if (!WritePicture(fog, pixels, Map::kFogPictureWidth, Map::kFogPictureHeight)) {
            return 1;
        }
    }
    std::printf("mapc: %d objects of %s written to %s\n", n, in, ini);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    sAnimEngineCalls calls;
    calls.loadSprite = NoSprite;
    animSetEngineCalls(calls);
    Map::RegisterBuildingClasses();
    Map::RegisterWorldMapClasses();

    std::vector<const char *> args;
    const char *anims = "data/animations.bin";
    bool animsGiven = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--anims") == 0 && i + 1 < argc) {
            anims = argv[++i];
            animsGiven = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    if (args.empty()) {
        return Usage();
    }
    const std::string command = args[0];
    if (command == "empty" && args.size() == 2) {
        Map::tMapError error;
        if (!Map::WriteEmptyMap(args[1], error)) {
            return Refuse(error.c_str());
        }
        std::printf("mapc: the empty map written to %s\n", args[1]);
        return 0;
    }
    if (command == "build" && args.size() == 5) {
        if (!LoadAnimations(anims, animsGiven)) {
            return 1;
        }
        return Build(args[1], args[2], args[3], args[4]);
    }
    if (command == "dump" && (args.size() == 3 || args.size() == 5)) {
        if (!LoadAnimations(anims, animsGiven)) {
            return 1;
        }
        return Dump(args[1], args[2], args.size() == 5 ? args[3] : nullptr,
                    args.size() == 5 ? args[4] : nullptr);
    }
    return Usage();
}
