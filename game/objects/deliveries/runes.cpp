/*
 * Runs two map pickups that report themselves through posted events. For the rune,
 * OnStartOperation orders a worker, OnOperationComplete counts the dig and loads the next cost,
 * and the third dig starts a rise that Tick times before the rune counts as found. Draw picks its
 * layers from the same digsDone and state, neither of which the record writers store. The artefact
 * needs no worker: its Tick and its OnClick compete to end it, and whichever kills it first
 * decides which event goes out.
 */
#include "game/objects/deliveries/runes.h"

#include <algorithm>

#include "engine/data/ini_file.h"
#include "engine/util/math.h"
#include "game/core/event_hub.h"
#include "game/level/level_seams.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/objects/deliveries/deliveries_common.h"
#include "game/objects/deliveries/item_receivers.h"

namespace Map {

// ---------------------------------------------------------------------------
// Rune
// ---------------------------------------------------------------------------

cRune::cRune() {
    InitObjectSoundSlots(runeSounds);
}

cRune::~cRune() = default;

// Both readers call this once the script name is known. An empty name leaves the slots as the
// constructor prepared them.
void cRune::LoadSounds() {
    if (!soundScriptFile.Empty()) {
        LoadObjectSoundScript(subType.c_str(), runeSounds, soundScriptFile.c_str());
    }
}

bool cRune::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    // The binary record has no field names, so this order has to match WriteBin: base data, stage
    // costs, script name.
    ReadStageCostsBin(stages, s);
    soundScriptFile.FromText(s.ReadString());
    LoadSounds();
    return !s.HasFailed();
}

bool cRune::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    ReadStageCostsIni(stages, file, section);
    soundScriptFile.FromText(iniGetString(file, section, "soundScript", ""));
    LoadSounds();
    return true;
}

void cRune::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    WriteStageCostsBin(stages, s);
    s.WriteString(soundScriptFile.c_str());
}

void cRune::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    WriteStageCostsIni(stages, file, section);
    IniWriter{file, section}.Text("soundScript", soundScriptFile.c_str());
}

void cRune::OnLoaded() {
    cObject::OnLoaded();
    // The first dig's cost must be in params before any order is given, because
    // OnOperationComplete only loads the costs for the second and third digs.
    ApplyStageCost(0, stages, kOpTypeWork, params);
    glowA.Set(5000, 50.0f, 100.0f, 50, -1);
    glowB.Set(5000, 80.0f, 100.0f, 50, -1);
    glowA.Restart();
    glowB.Restart();
    // This adds to the offset instead of setting it, so a second call would shift the effect
    // again.
    effectOffsetY += float(boundYS);
}

void cRune::Animate(int ms) {
    cSubjectObject::Animate(ms);
    glowA.Update(ms);
    glowB.Update(ms);
}

bool cRune::Tick(int ms) {
    // The state test comes first, so the timer advances only during the rise. FoundRune then
    // leaves kRising, which keeps event 115 from being posted twice.
    if (state == kRising && riseTimer.Update(ms)) {
        FoundRune();
    }
    UpdateObjectSoundScript(runeSounds, ms);
    return cSubjectObject::Tick(ms);
}

void cRune::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    // Slots 0, 1 and 4 are the layers that digging removes: with no digs all three are drawn,
    // after one dig 0 and 1, after two only 0, after three none. Each continue skips to the next
    // slot, not just out of the switch.
    for (int i = 0; i < 6; ++i) {
        // A fresh copy for each slot keeps the half scale and the glow alphas from leaking into
        // the slots drawn after it.
        sObjectDrawContext layer = *ctx;
        switch (i) {
        case 0:
            if (digsDone > 2) {
                continue;
            }
            break;
        case 1:
            if (digsDone > 1) {
                continue;
            }
            break;
        case 4:
            if (digsDone != 0) {
                continue;
            }
            break;
        case 2:
            // Slot 2 stays visible through the rise and goes only once the rune is found.
            if (digsDone == 3 && state == kFound) {
                continue;
            }
            layer.scaleX = 0.5f;
            layer.scaleY = 0.5f;
            break;
        case 3:
            // The glow can dim the layer but not exceed the alpha passed in: with 60 in the
            // context and a glow of 80, the layer gets 60.
            layer.alpha = std::min(ctx->alpha, mathRoundToInt(glowB.GetValue()));
            break;
        case 5:
            layer.alpha = std::min(ctx->alpha, mathRoundToInt(glowA.GetValue()));
            break;
        default:
            break;
        }
        DrawAnimPlayer(GetAnimPlayer(i), &layer, GetAnimOffset(i));
    }
    DrawSignAt(ctx);
    if (placeEffect0 != nullptr) {
        placeEffect0->Draw(ctx);
    }
}

bool cRune::OnWorkerArrived(int workerId) {
    if (!cSubjectObject::OnWorkerArrived(workerId)) {
        return false;
    }
    // Sound 0 starts only for an arrival the base accepts, and it is given the current dig's
    // operation time.
    StartObjectSound(0, runeSounds, mathTruncToInt(x), GetOperationTime(params, kOpTypeWork));
    return true;
}

bool cRune::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    // Counting first makes digsDone the index of the next stage: after the first dig it is 1, so
    // stage 1 is applied. The third dig has no stage to follow and starts the rise.
    digsDone += 1;
    if (digsDone < 3) {
        ApplyStageCost(digsDone, stages, kOpTypeWork, params);
        PostEvent(MakeAtEvent(*this, 68, false));
    } else if (digsDone == 3) {
        SetDisabled(true);
        StartRise();
    }
    return true;
}

int cRune::OnStartOperation(bool byPlayer) {
    return OrderWorkerOperation(*this, byPlayer, !CanPayOperation(kOpTypeWork), kOpTypeWork,
                                kActMove, personVisibleState, kActMove);
}

void cRune::StartRise() {
    // The old effect is deleted before its pointer is overwritten; deleting null is harmless.
    delete placeEffect0;
    placeEffect0 = CreatePlaceEffect("StatisticsSeal");
    PlaceEffect(0);
    RestartTimer(riseTimer, kRiseMs);
    state = kRising;
}

void cRune::FoundRune() {
    sEventData e = MakeAtEvent(*this, 115, false);
    e.value0 = 1;
    PostEvent(e);
    state = kFound;
}

// ---------------------------------------------------------------------------
// Artefact
// ---------------------------------------------------------------------------

cArtefact::cArtefact() {
    InitObjectSoundSlots(artefactSounds);
}

cArtefact::~cArtefact() = default;

bool cArtefact::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    lifeTime = s.ReadInt();
    soundKey.FromText(s.ReadString());
    isSimple = s.ReadByte() != 0;
    // A negative life time becomes a period of 0, which OnLoaded treats as no expiry, while
    // lifeTime itself keeps the value read so that it is written back unchanged.
    objectTimer.period = lifeTime > 0 ? lifeTime : 0;
    LoadObjectSoundScript(soundKey.c_str(), artefactSounds, kArtefactSoundsIni);
    return !s.HasFailed();
}

bool cArtefact::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    lifeTime = iniGetInt(file, section, "lifeTime", 0);
    soundKey.FromText(iniGetString(file, section, "soundKey", ""));
    isSimple = iniGetInt(file, section, "isSimple", 0) != 0;
    objectTimer.period = lifeTime > 0 ? lifeTime : 0;
    LoadObjectSoundScript(soundKey.c_str(), artefactSounds, kArtefactSoundsIni);
    return true;
}

void cArtefact::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteInt(lifeTime);
    s.WriteString(soundKey.c_str());
    s.WriteByte(isSimple ? 1 : 0);
}

void cArtefact::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("lifeTime", lifeTime);
    w.Text("soundKey", soundKey.c_str());
    w.Int("isSimple", isSimple ? 1 : 0);
}

void cArtefact::OnLoaded() {
    cObject::OnLoaded();
    // The timer is stopped first and started only for a positive period, so an artefact with
    // period 0 does not begin a countdown here.
    objectTimer.flags = sTimer::kStopped;
    if (objectTimer.period > 0) {
        objectTimer.Start(0);
    }
    if (isSimple) {
        SetHidden(true);
    }
}

bool cArtefact::Tick(int ms) {
    // The subject's tick advances the life timer: a running timer that stops
    // in it has run out.
    const bool running = !objectTimer.IsStopped();
    cSubjectObject::Tick(ms);
    UpdateObjectSoundScript(artefactSounds, ms);
    // The IsDead test keeps event 66 from following a pickup that has already killed the artefact.
    if (running && objectTimer.IsStopped() && !IsDead()) {
        sEventData e(66);
        e.tag = nameHash;
        PostEvent(e);
        Kill();
    }
    // The death test is repeated here because Kill may have run after the base tick returned.
    return IsDead();
}

void cArtefact::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr) {
        return;
    }
    sObjectDrawContext shown = *ctx;
    if (IsHovered()) {
        shown.scaleX = shown.scaleY = isSimple ? 1.4f : 1.2f;
    } else {
        // Without the pointer over it the artefact is drawn at alpha 180 whatever the context
        // held; a hovered one keeps the context's alpha and grows instead.
        shown.alpha = 180;
        if (isSimple) {
            shown.scaleX = shown.scaleY = 1.0f;
        }
    }
    cSubjectObject::Draw(&shown);
}

bool cArtefact::OnClick(bool) {
    if (IsDisabled() || IsDead()) {
        return false;
    }
    // This is the same event a found rune posts. There value0 is always 1; here it is 1 for a
    // simple artefact and 0 otherwise.
    sEventData e = MakeAtEvent(*this, 115, false);
    e.value0 = isSimple ? 1 : 0;
    PostEvent(e);
    Kill();
    return false;
}

} // namespace Map
