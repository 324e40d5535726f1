// Feeds arbitrary bytes to the level map readers. fuzz_map_bin takes them as
// a "map.bin" and runs every load step (records through the factory into
// the registry, grid, links, fog), then a few updates and the teardown;
// fuzz_map_records does the same with the game set up as its program sets
// it up (every library's classes bound by the game's register calls, the
// shipped definition files and animation table present), so each record
// reaches its own class's reader; fuzz_map_ini takes them as a "map.ini",
// runs the map compiler's checks and creates every section's object.
// Nothing may crash, read outside the data or leak.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "engine/data/ini_file.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"
#include "game/core/event_hub.h"
#include "game/level/map_compiler.h"
#include "game/level/map_loader.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#ifdef QV_FUZZ_GAME_DIR
#include "tests/fuzz/game_setup.h"
#endif

namespace {

CBaseSprite *NoSprite(const char *, const char *) {
    return nullptr;
}

void Check(bool condition) {
    if (!condition) {
        abort();
    }
}

void SetUpOnce() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
#ifdef QV_FUZZ_GAME_DIR
    InstallShippedGame();
    // The factory with the icon child scripts, as the application loading
    // makes it.
    auto *factory = new Map::cObjectFactory();
    for (const char *scripts :
         {"data/buildings/icons.ini", "data/bonus/icons.ini", "data/artefacts/icons.ini",
          "data/obstacles/icons.ini", "data/person/icons.ini"}) {
        factory->LoadChildScripts(scripts);
    }
    Map::SetObjectFactory(factory);
    return;
#endif
    sAnimEngineCalls calls;
    calls.loadSprite = NoSprite;
    animSetEngineCalls(calls);
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    anims.AddDef("idle", "");
    anims.AddDef("walk", "");
    anims.Sort();
    Map::SetObjectFactory(new Map::cObjectFactory());
    // The checks want the source to exist on the disk; its text comes from
    // the cache that each input fills.
    if (FILE *f = std::fopen("fuzz-map.ini", "wb")) {
        std::fclose(f);
    }
}

#ifdef QV_FUZZ_MAP_BIN
void Run(const uint8_t *data, size_t size) {
    cEventDispatcher hub;
    g_eventDispatcher = &hub;
    {
        Map::cMap map;
        map.CreateLevel();
        map.OpenMapMemory(data, int(size));
        const int steps = map.BeginLoad("fuzz/map.bin", true);
        Check(steps >= 3);
        for (int k = 0; k < steps; ++k) {
            map.LoadStep(k, true, "fuzz/map.bin");
        }
        Map::cObjectManager *registry = map.GetRegistry();
        for (int i = 0; i < 3; ++i) {
            registry->AnimateObjects(25);
            registry->TickObjects(25);
        }
        registry->ObjectAtPoint(3, sPoint{512, 384});
        map.FreeLevel();
    }
    g_eventDispatcher = nullptr;
}
#else
void Run(const uint8_t *data, size_t size) {
    const char *file = "fuzz-map.ini";
    iniLoadFromMemory(file, data, int(size));
    Map::tMapError error;
    // A refusal always says why.
    Check(Map::ValidateMapSource(file, error) == error.Empty());
    cEventDispatcher hub;
    g_eventDispatcher = &hub;
    {
        Map::cObjectManager registry;
        Map::SetObjectManager(&registry);
        cIniSectionList sections;
        sections.Load(file);
        for (int i = 0; i < sections.GetCount() && i < 200; ++i) {
            registry.LoadFromIni(sections.GetName(i), file);
        }
        registry.FinishLoading();
        registry.TickObjects(25);
        Map::SetObjectManager(nullptr);
    }
    g_eventDispatcher = nullptr;
    iniUnloadAll();
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SetUpOnce();
    Run(data, size);
    return 0;
}
