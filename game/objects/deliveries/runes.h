#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/timers.h"
#include "game/level/object_sounds.h"
#include "game/level/subject_object.h"
#include "game/level/worker_operations.h"

namespace Map {

constexpr const char *kArtefactSoundsIni = "data/artefacts/sounds.ini";

// A rune buried under three layers: three digs, each its own cost and time;
// the first two post event 68, the third lets the rune rise and 500 ms later
// event 115 reports it found.
class cRune : public cSubjectObject {
public:
    enum : int32_t { kBuried = 0, kRising = 1, kFound = 2 };
    static constexpr int kRiseMs = 500;

    cRune();
    ~cRune() override;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool GetOperationOffer(sResourceAmounts *, sResourceAmounts *) override { return true; }
    const char *GetStateHint() override { return nullptr; }
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    void StartRise();
    void FoundRune();

    int32_t state = kBuried;
    int32_t digsDone = 0;
    sStageCosts stages;
    sBlinkTimer glowA;
    sBlinkTimer glowB;
    sObjectSoundScript runeSounds;
    sTimer riseTimer;
    gFixedStr<100> soundScriptFile;

private:
    void LoadSounds();
};

// An artefact on the map, placed in the level's map or by the artefact
// controller on an artefact place. A click picks it up without workers
// (event 115); when its life time runs out first it vanishes (event 66).
// Its life timer is the object timer, whose period the controller sets.
class cArtefact : public cSubjectObject {
public:
    cArtefact();
    ~cArtefact() override;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool OnClick(bool byPlayer) override;

    bool isSimple = false;
    int32_t lifeTime = 0;
    gFixedStr<100> soundKey;
    sObjectSoundScript artefactSounds;
};

} // namespace Map
