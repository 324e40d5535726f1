#pragma once

#include "game/core/timers.h"
#include "game/level/map_object.h"
#include "game/objects/ways/restorable.h"

namespace FxManager {
class cSimpleEffect;
}
struct sSound;

namespace Map {

// A restorable whose stages lower a body of water: pairs of water effects
// show where it runs, an ambient sound loops while water is held back, the
// stages from the second on step the level's background piece one frame
// down, and 1000 ms after the last stage the dam posts event 82.
class cDam : public cRestoratableObject {
public:
    static constexpr int kEffects = 8;
    static constexpr int kCompletionMs = 1000;

    cDam();
    ~cDam() override;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool OnOperationComplete() override;

    // Shows effects p and p + 1 (p = -1: none); a pair whose second effect
    // does not exist is not shown.
    void ShowEffectPair(int pair);

    FxManager::cSimpleEffect *effects[kEffects] = {};
    sPoint effectOffsets[kEffects] = {};
    int shownPair = -1;
    sTimer completionTimer;
    sSound *ambient = nullptr;

private:
    void PlayAmbient(const char *name);
    void StopAmbient();
};

// The level's background picture: up to 15 frames (its animation players),
// stepped one frame down with a 1000 ms cross-fade, each frame with its
// caustic object "BackCaustic" + (frame + 1) shown only with its frame.
class cBack : public cObject {
public:
    static constexpr int kFadeMs = 1000;

    cBack();

    void Animate(int ms) override { cObject::Animate(ms); }
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void SetAnimation(int index, bool randomStart) override;

    // Starts a cross-fade to the frame below (nothing at frame 0).
    void StartStep();

    sTimer fadeTimer;
};

} // namespace Map
