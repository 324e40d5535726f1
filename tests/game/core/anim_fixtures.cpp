/*
 * Replaces the animation engine's calls with fakes that write into one shared log, g_engine, which
 * the tests read through Engine(). SetUp installs the fakes and empties the manager, the test
 * switches and the ini cache. A test then builds records with Record, and LoadTable writes them to
 * disk and loads them through the manager. TearDown clears the manager again and checks that no
 * sprite is left.
 */
#include "tests/game/core/anim_fixtures.h"

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "game/core/animation_manager.h"
#include "game/core/binary_stream.h"
#include "game/core/test_switches.h"
#include "tests/support/test_support.h"

namespace animtest {

namespace {

sEngineLog g_engine;

CBaseSprite *FakeLoad(const char *image, const char *alpha) {
    // A refused load returns before anything is logged, so loads and live count successes only.
    if (image == nullptr || image[0] == 0 ||
        std::string(image).find("missing") != std::string::npos) {
        return nullptr;
    }
    auto *sprite = new cFakeSprite;
    sprite->image = image;
    sprite->alpha = alpha != nullptr ? alpha : "";
    const bool big = sprite->image.find("big") != std::string::npos;
    sprite->width = big ? 64 : 32;
    sprite->height = big ? 48 : 16;
    sprite->period = 400;
    g_engine.loads.push_back(image);
    g_engine.live += 1;
    return sprite;
}

void FakeRelease(CBaseSprite *sprite) {
    if (sprite == nullptr) {
        return;
    }
    g_engine.releases += 1;
    g_engine.live -= 1;
    // The cast matches the allocation in FakeLoad, so only sprites made there may be passed in.
    delete static_cast<cFakeSprite *>(sprite);
}

int FakePeriod(CBaseSprite *sprite) {
    return sprite != nullptr ? sprite->period : 0;
}

int FakeFrames(CBaseSprite *sprite, int period, int frameCount) {
    if (sprite == nullptr) {
        return 0;
    }
    static_cast<cFakeSprite *>(sprite)->framesSet = frameCount;
    (void)period;
    return 1;
}

void FakeDraw(const sSpriteDrawRecord &r) {
    g_engine.draws.push_back(r);
}
void FakeQuad(const sQuadDrawRecord &r) {
    g_engine.quads.push_back(r);
}
void FakePlay(int x, sSound *sound, float volume) {
    g_engine.plays.push_back({x, sound, volume});
}

} // namespace

sEngineLog &Engine() {
    return g_engine;
}

void AnimTest::SetUp() {
    g_engine = sEngineLog();
    sAnimEngineCalls calls;
    calls.loadSprite = FakeLoad;
    calls.releaseSprite = FakeRelease;
    calls.getSpritePeriod = FakePeriod;
    calls.setSpriteFrames = FakeFrames;
    calls.drawSprite = FakeDraw;
    calls.drawQuad = FakeQuad;
    calls.playSoundAt = FakePlay;
    animSetEngineCalls(calls);
    Core::cAnimationManager::Instance().Clear();
    ClearTestSwitches();
    iniUnloadAll();
}

void AnimTest::TearDown() {
    // The manager must let go of its sprites while FakeRelease is still installed: each release
    // lowers live, and the check below expects it to be back at 0.
    Core::cAnimationManager::Instance().Clear();
    EXPECT_EQ(g_engine.live, 0) << "sprites left loaded";
    animSetEngineCalls(sAnimEngineCalls());
    ClearTestSwitches();
    iniUnloadAll();
}

sAnimTableRecord Record(const char *id, const char *group, const char *path) {
    sAnimTableRecord r;
    strCopyN(r.id, id, sAnimTableRecord::kTextSize);
    strCopyN(r.group, group, sAnimTableRecord::kTextSize);
    strCopyN(r.path, path, sAnimTableRecord::kTextSize);
    return r;
}

// ASSERT_TRUE leaves only this helper when it fails, so the calling test runs on after the
// recorded failure.
void WriteTable(const char *file, const std::vector<sAnimTableRecord> &records) {
    cBinaryStream out;
    ASSERT_TRUE(out.OpenWrite(file));
    ASSERT_TRUE(out.WriteInt(int32_t(records.size())));
    for (const sAnimTableRecord &r : records) {
        ASSERT_TRUE(WriteAnimTableRecord(out, r));
    }
}

void LoadTable(const std::vector<sAnimTableRecord> &records) {
    WriteTable("fixture_table.bin", records);
    Core::cAnimationManager &m = Core::cAnimationManager::Instance();
    ASSERT_TRUE(m.BeginLoad("fixture_table.bin"));
    m.LoadAll();
}

std::string ErrorLogText() {
    errLogReset();
    std::string text;
    qvtest::ReadFile("gerr.log", &text);
    return text;
}

} // namespace animtest
