#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/anim_ref.h"
#include "game/level/map_object.h"
#include "game/objects/ways/ways_common.h"

namespace Map {

// A decoration that sails once, in a straight line at even speed, from its
// start to its end position when the restorable it names finishes a stage
// (event 72). It shows its "move" overlay while it sails, else its "hold"
// overlay, in front of its own animation.
class cDecorBoat : public cObject {
public:
    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    bool ReadAnimsBin(cBinaryStream &stream) override;
    bool ReadAnimsIni(sFilePath file, const char *section) override;
    void WriteAnimsBin(cBinaryStream &stream) const override;
    void WriteAnimsIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void SubscribeEvents(cEventDispatcher *hub) override;

    sPoint startPosition = {0, 0};
    sPoint endPosition = {0, 0};
    int32_t moveTime = 1;
    int32_t starterHash = 0;
    gFixedStr<100> starterObject;
    bool moving = false;
    int32_t elapsed = 0;
    sAnimRef holdRef;
    sAnimRef moveRef;
    ways::sOwnAnim overlay;

private:
    void SetStarter(const char *name);
};

} // namespace Map
