// Fuzz target of the level's files and the game's small data files. The
// first byte chooses the reader, the rest is the file, cached under the name
// the reader opens: a level's "task.ini" (the tasks, updated), "balance.ini"
// and the score points, "statistics.ini" (the artefact flags), "sounds.ini"
// (the ambient sounds, updated), "test.ini" (the test switches),
// "effects.ini" (every effect prototype), a sound script (the engine's
// registry and an object sound script, started and updated), the
// achievements and their counters, and the tips. Nothing may crash, read
// outside the data or leak.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"
#include "game/core/event_hub.h"
#include "game/core/test_switches.h"
#include "game/level/artefacts.h"
#include "game/level/level_balance.h"
#include "game/level/level_controllers.h"
#include "game/level/level_tasks.h"
#include "game/level/level_tips.h"
#include "game/level/object_sounds.h"
#include "game/objects/effects/effect_manager.h"
#include "game/players/achievements.h"
#include "tests/fuzz/section_names.h"

namespace {

enum eReader : uint8_t {
    kTasks,
    kBalance,
    kStatistics,
    kLevelSounds,
    kTestSwitches,
    kEffects,
    kSoundScript,
    kAchievements,
    kAchievementCounters,
    kTips,
    kReaderCount
};

// Level 7's files: the readers build their paths from the level number.
constexpr int kLevel = 7;

const char *FileOf(int reader) {
    switch (reader) {
    case kTasks:
        return "data/maps/7/task.ini";
    case kBalance:
        return "data/maps/7/balance.ini";
    case kStatistics:
        return GetLevelStatisticsPath(kLevel);
    case kLevelSounds:
        return "data/maps/7/sounds.ini";
    case kTestSwitches:
        return "data/test.ini";
    case kEffects:
        return FxManager::kEffectsIni;
    case kSoundScript:
        return "data/snd/gameSounds.ini";
    case kAchievements:
        return ACHIEVEMENTS_INI_FILE;
    case kAchievementCounters:
        return ACH_COUNTERS_INI_FILE;
    default:
        return Game::cTips::kFile;
    }
}

void Tasks(const char *file) {
    Task::cLevelTaskContainer tasks;
    tasks.LoadTasks(file);
    for (int i = 0; i < tasks.GetCount(); ++i)
        Task::SubscribeLevelTask(tasks.GetAt(i));
    for (int step = 0; step < 4; ++step) {
        PostEvent(sEventData(step));
        tasks.Update(25);
    }
    tasks.Update(100000);
}

void Balance(const char *file) {
    sLevelBalance balance;
    LoadBalance(balance, file);
    sScorePoints points;
    LoadScorePoints(points, file);
}

void Statistics() {
    for (int i = 0; i < 12; ++i) {
        ReadLevelArtefactFlag(kLevel, i, false);
        ReadLevelArtefactFlag(kLevel, i, true);
    }
}

void LevelSounds(const char *file) {
    Game::cSoundsController sounds;
    sounds.LoadAmbientSounds(file);
    for (int step = 0; step < 8; ++step)
        sounds.Update(step == 7 ? 1000000 : 25);
}

void SoundScript(const char *file) {
    sndLoadScript(file);
    for (const std::string &section : FirstSectionNames(file, 8)) {
        if (sSound *sound = sndGetSound(section.c_str(), 0))
            sndStopAndRelease(sound);
        Map::sObjectSoundScript script;
        Map::LoadObjectSoundScript(section.c_str(), script, file);
        Map::InitObjectSoundSlots(script);
        for (int channel = -1; channel <= Map::kObjectSoundChannels; ++channel)
            Map::StartObjectSound(channel, script, 100, channel & 1 ? 0 : 3000);
        for (int step = 0; step < 6; ++step)
            Map::UpdateObjectSoundScript(script, step == 5 ? 100000 : 25);
    }
    sndUnloadScript(file);
    // A released instance is freed by the next sound call, or when the
    // sound closes, as here: the run ends the way the game's does.
    sndDeleteAllSounds();
}

void Achievements() {
    Game::cAchievements *achievements = Game::cAchievements::Create();
    achievements->Load();
    sAchievementCounters counters{};
    achievements->SetLevelsFromCounters(counters);
    achievements->BuildBook(counters);
    for (int page = -1; page < 3; ++page) {
        achievements->UpdateBookPage(page, 25, 10, 10);
        achievements->DrawBookPage(page, 10, 10);
    }
    gHeapWStr caption;
    for (int i = 0; i < kAchievementCount; ++i)
        achievements->BuildCaption(i, i % Game::kMedalLevels, &caption);
    Game::cAchievements::Destroy();
}

void Tips() {
    Game::cTips tips;
    tips.SetTipsOn(true);
    for (int n = 0; n < Game::cTips::kTipCount; n += 3) {
        tips.ShowTip(n);
        tips.Update(25);
        tips.Draw();
        tips.HideTip(n & 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > 1 << 16)
        return 0;
    logSetLevel(-1);
    const int reader = data[0] % kReaderCount;
    const char *file = FileOf(reader);
    iniLoadFromMemory(file, data + 1, static_cast<int>(size - 1));
    cEventDispatcher hub;
    g_eventDispatcher = &hub;
    switch (reader) {
    case kTasks:
        Tasks(file);
        break;
    case kBalance:
        Balance(file);
        break;
    case kStatistics:
        Statistics();
        break;
    case kLevelSounds:
        LevelSounds(file);
        break;
    case kTestSwitches:
        LoadTestSwitches(file);
        ClearTestSwitches();
        break;
    case kEffects:
        FxManager::LoadEffects(file);
        FxManager::UpdateLevelEffects(0.025f);
        FxManager::DrawLevelEffects();
        FxManager::ReleaseEffects();
        break;
    case kSoundScript:
        SoundScript(file);
        break;
    case kAchievements:
    case kAchievementCounters:
        Achievements();
        break;
    default:
        Tips();
        break;
    }
    g_eventDispatcher = nullptr;
    iniUnloadAll();
    return 0;
}
