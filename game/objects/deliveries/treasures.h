#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/timers.h"
#include "game/level/bonuses.h"

namespace Game {
struct sLevelHooks;
}

namespace Map {

// A bonus that opens when collected: its contents jump up and fade out over
// 2000 ms, event 80 (and event 12 for a quest step); it may uncover a pit
// object, burn in a totem fire, or stay hidden until an "altar" task is
// completed.
class cTreasure : public cBonus {
public:
    static constexpr int kOpenMs = 2000;

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    // Collected: opens, and is removed once the contents have faded.
    bool Disappear() override;

    void Open();
    void Reveal();

    int32_t quest = 0;
    int32_t opened = 0;
    sSineOsc jump;
    sInterpolator fade;
    bool fx = false;
    bool showOpened = true;
    int32_t pitHash = 0;
    gFixedStr<100> pitName;
    bool isHidden = false;
};

// A bonus that opens only once enough treasures (keys) were found. It keeps
// its workers until its lid animation is over, then stops being an
// obstacle, opens its fog area and releases them; it stays on the map.
class cChest : public cBonus {
public:
    static constexpr int kReleaseMs = 100;

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    int GetOperationState() override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    bool IsOperationAllowed() override;
    const char *GetHint() override;
    int OnStartOperation(bool byPlayer) override;
    // Collected: the lid opens; the chest is not removed.
    bool Disappear() override;

    bool HasAllKeys() const { return keysFound >= keysAmount; }

    int32_t quest = 0;
    int32_t opened = 0;
    sTimer lidTimer;
    sTimer releaseTimer;
    int32_t keysAmount = 0;
    int32_t keysFound = 0;
};

// A bonus that a collection without score leaves on the map, ready to be
// collected again; with a score it goes as every bonus.
class cLedge : public cBonus {
public:
    bool Disappear() override;
};

// Level 9: when the first treasure is opened, one of the treasures not yet
// opened (at most four left) gets quest 3 and shows its contents.
void Level9TreasureRule(int foundId);
// Fills the level hooks that the delivery objects serve.
void FillDeliveryHooks(Game::sLevelHooks &hooks);

} // namespace Map
