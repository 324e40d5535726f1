// mapc: the map compiler.
//
//   mapc build SRC.ini GRID.png FOG.png OUT.bin [--game DIR]   compile a map source
//   mapc dump IN.bin OUT.ini [GRID.png FOG.png] [--game DIR]   a map back in source form
//   mapc empty OUT.bin                                          the empty map (menu maps)
//
// build and dump read the definition files the object classes read, from the
// game folder DIR (the current folder by default): the animation table
// "data/animations.bin" that animation ids are looked up in, and the
// building, place, person and obstacle settings. A missing one is refused:
// without it the classes would read other values and write another map.
// Every library of map-object classes is bound with the register call the
// game makes, so every object the game reads compiles and dumps.
//
// The source is a "map.ini": one section per object, named after the object,
// with the keys the object's class reads ("type", "subType", "childScript",
// the base keys "x", "y", "layer" ... "anim0".."anim14", and the class's
// own). A source with a fault (a type whose class is not built, an animation
// id missing from the table, a key with a bad value) is refused with file,
// section and key, and nothing is written. Every output is written into a
// temporary file beside it, every write and the close checked, and renamed
// over it only when whole: a failure (a full disk) keeps the old file. An
// output that names one of the inputs is refused.
//
// GRID.png is 103 x 77 pixels, one pixel a path-grid cell of 10 x 10 map
// pixels: a dark pixel (mean of red, green and blue below 128) is blocked
// terrain (flag bit 0); red minus green gives flag bits 1..6 (0 for black,
// white and every grey). FOG.png is 104 x 78 pixels, one pixel a fog vertex:
// red is the opacity of its first fog layer, green of its second, 0..255 for
// clear..closed. A map without fog uses a black fog picture.
//
// Exit status: 0 done, 1 refused (the reason on the standard error), 2 a
// wrong command line.

#include <unistd.h>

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
#include "game/level/person.h"
#include "game/level/subject_object.h"
#include "game/objects/buildings/building.h"
#include "game/objects/buildings/building_classes.h"
#include "game/objects/buildings/building_place.h"
#include "game/objects/effect_objects.h"
#include "game/objects/worldmap/worldmap_objects.h"
#include "game/ui/overlays/overlays.h"
#include "tools/map_classes.h"
#include "tools/tool_files.h"

namespace {

constexpr const char *kAnimationTable = "data/animations.bin";

// The files of the game folder that the object classes read.
const char *const kDefinitionFiles[] = {
    kAnimationTable,  Map::kBuildingsIni,    Map::kPlaceIni,
    Map::kPersonsIni, Map::kPersonSoundsIni, Map::kSubjectSoundsIni,
};

int Usage() {
    std::fprintf(stderr, "usage: mapc build SRC.ini GRID.png FOG.png OUT.bin [--game DIR]\n"
                         "       mapc dump IN.bin OUT.ini [GRID.png FOG.png] [--game DIR]\n"
                         "       mapc empty OUT.bin\n");
    return 2;
}

int Refuse(const std::string &text) {
    std::fprintf(stderr, "mapc: %s\n", text.c_str());
    return 1;
}

// The tool never draws: sprites are not loaded.
CBaseSprite *NoSprite(const char *, const char *) {
    return nullptr;
}

// Moves into the game folder and checks that it holds every definition
// file, then loads the animation table. False after refusing.
bool EnterGameFolder(const std::string &game) {
    if (chdir(game.c_str()) != 0) {
        Refuse(game + ": not a game folder that can be entered");
        return false;
    }
    for (const char *name : kDefinitionFiles) {
        if (fileExists(name) == 0) {
            Refuse(game + "/" + name + ": missing from the game folder (the map compiler " +
                   "reads it)");
            return false;
        }
    }
    Core::cAnimationManager &manager = Core::cAnimationManager::Instance();
    if (!manager.BeginLoad(kAnimationTable)) {
        Refuse(game + "/" + kAnimationTable + ": not an animation table");
        return false;
    }
    manager.LoadAll();
    return true;
}

// Refuses an output that is one of the inputs, the definition files of the
// game folder included, or another output.
bool OutputsAreNew(const std::vector<std::string> &outputs,
                   const std::vector<std::string> &inputs) {
    std::vector<std::string> taken = inputs;
    for (const char *name : kDefinitionFiles) {
        taken.push_back(name);
    }
    for (const std::string &out : outputs) {
        for (const std::string &in : taken) {
            if (toolSameFile(out, in)) {
                Refuse(out + ": the output is the input " + in + "; nothing is written");
                return false;
            }
        }
        taken.push_back(out);
    }
    return true;
}

bool ReadPicture(const std::string &path, std::vector<uint32_t> &argb, int &w, int &h) {
    std::string why;
    if (!drawReadPng(path.c_str(), &argb, &w, &h, &why)) {
        Refuse(path + ": " + why);
        return false;
    }
    return true;
}

bool WritePicture(const std::string &path, const gArray<uint32_t> &argb, int w, int h) {
    if (!drawWritePng(path.c_str(), argb.begin(), w, h, w)) {
        Refuse(path + ": cannot be written (the old file is kept)");
        return false;
    }
    return true;
}

int Build(const std::string &src, const std::string &grid, const std::string &fog,
          const std::string &out) {
    Map::sMapTail tail;
    Map::tMapError error;
    std::vector<uint32_t> pixels;
    int w = 0;
    int h = 0;
    if (!ReadPicture(grid, pixels, w, h)) {
        return 1;
    }
    if (!Map::GridFromPicture(pixels.data(), w, h, tail, error)) {
        return Refuse(grid + ": " + error.c_str());
    }
    if (!ReadPicture(fog, pixels, w, h)) {
        return 1;
    }
    if (!Map::FogFromPicture(pixels.data(), w, h, tail, error)) {
        return Refuse(fog + ": " + error.c_str());
    }
    const int n = Map::CompileMapSource(src.c_str(), tail, out.c_str(), error);
    if (n < 0) {
        return Refuse(error.c_str());
    }
    std::printf("mapc: %d objects written to %s\n", n, out.c_str());
    return 0;
}

int Dump(const std::string &in, const std::string &ini, const std::string &grid,
         const std::string &fog) {
    Map::sMapTail tail;
    Map::tMapError error;
    const int n = Map::DumpMapBin(in.c_str(), ini.c_str(), tail, error);
    if (n < 0) {
        return Refuse(error.c_str());
    }
    gArray<uint32_t> pixels;
    if (!grid.empty()) {
        Map::GridToPicture(tail, pixels);
        if (!WritePicture(grid, pixels, Map::kGridPictureWidth, Map::kGridPictureHeight)) {
            return 1;
        }
        Map::FogToPicture(tail, pixels);
        if (!WritePicture(fog, pixels, Map::kFogPictureWidth, Map::kFogPictureHeight)) {
            return 1;
        }
    }
    std::printf("mapc: %d objects of %s written to %s\n", n, in.c_str(), ini.c_str());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // The engine's messages are the tool's errors.
    errLogSetSink(errLogToStderr);
    sAnimEngineCalls calls;
    calls.loadSprite = NoSprite;
    animSetEngineCalls(calls);
    toolBindMapClasses();

    std::vector<std::string> args;
    std::string game = ".";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
            game = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return Usage();
        } else {
            args.push_back(argv[i]);
        }
    }
    if (args.empty()) {
        return Usage();
    }
    const std::string command = args[0];
    // Names are taken from the folder the tool was started in.
    for (size_t i = 1; i < args.size(); ++i) {
        args[i] = toolAbsolute(args[i]);
    }
    if (command == "empty" && args.size() == 2) {
        Map::tMapError error;
        if (!Map::WriteEmptyMap(args[1].c_str(), error)) {
            return Refuse(error.c_str());
        }
        std::printf("mapc: the empty map written to %s\n", args[1].c_str());
        return 0;
    }
    if (command == "build" && args.size() == 5) {
        if (!EnterGameFolder(game) || !OutputsAreNew({args[4]}, {args[1], args[2], args[3]})) {
            return 1;
        }
        return Build(args[1], args[2], args[3], args[4]);
    }
    if (command == "dump" && (args.size() == 3 || args.size() == 5)) {
        std::vector<std::string> outputs(args.begin() + 2, args.end());
        if (!EnterGameFolder(game) || !OutputsAreNew(outputs, {args[1]})) {
            return 1;
        }
        return Dump(args[1], args[2], args.size() == 5 ? args[3] : "",
                    args.size() == 5 ? args[4] : "");
    }
    return Usage();
}
