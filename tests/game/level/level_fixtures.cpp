/*
 * Builds and removes the small world that a level test runs in: animation definitions without
 * sprites, an event hub, an object factory and a registry, each installed as the current one.
 * Helpers add objects to that registry, write ini files and read the error log. Set-up and
 * tear-down must stay paired, because the installed pointers are global.
 */
#include "tests/game/level/level_fixtures.h"

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"
#include "game/core/test_switches.h"
#include "tests/support/test_support.h"

namespace leveltest {

namespace {

CBaseSprite *NoSprite(const char *, const char *) {
    return nullptr;
}

} // namespace

void LevelTest::SetUp() {
    sAnimEngineCalls calls;
    calls.loadSprite = NoSprite;
    animSetEngineCalls(calls);
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    anims.Clear();
    // The index from AddDef is used at once, before Sort can move the definitions.
    anims.GetDef(anims.AddDef("idle", "")).anim.timer.period = 800;
    anims.AddDef("walk", "");
    anims.AddDef("spin", "");
    anims.Sort();
    ClearTestSwitches();
    g_eventDispatcher = &hub;
    factory = new Map::cObjectFactory();
    Map::SetObjectFactory(factory);
    registry = new Map::cObjectManager();
    Map::SetObjectManager(registry);
}

void LevelTest::TearDown() {
    // A derived fixture may have deleted the registry already and set the pointer to null; the
    // delete then does nothing.
    delete registry;
    Map::SetObjectManager(nullptr);
    delete factory;
    Map::SetObjectFactory(nullptr);
    g_eventDispatcher = nullptr;
    Core::cAnimationManager::Instance().Clear();
    animSetEngineCalls(sAnimEngineCalls());
    iniUnloadAll();
}

Map::cObject *LevelTest::Add(const char *type, const char *subType, float x, float y, int layer) {
    Map::cObject *o = factory->Create(type, subType);
    o->SetPosition(sPointF{x, y});
    o->layer = layer;
    registry->AddObject(o);
    return o;
}

std::string ErrorLogText() {
    errLogReset();
    std::string text;
    qvtest::ReadFile("gerr.log", &text);
    return text;
}

void WriteIni(const std::string &path, const std::string &text) {
    qvtest::WriteFile(path, "\xEF\xBB\xBF" + text);
    // Tests reuse names such as "balance.ini" with other contents, so a cached copy would hide the
    // new text.
    iniUnloadAll();
}

} // namespace leveltest
