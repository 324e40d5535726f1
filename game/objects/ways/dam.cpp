/*
 * Runs a dam whose water effects, sound and background change as it is restored. Each completed
 * operation brings the next pair of effects and, from stage 2, makes the background fade one frame
 * down; the last stage stops effects and sound and starts a timer whose end posts an event from
 * Tick. The background starts at its highest used frame and works down to 0, and each change of
 * frame also swaps the matching caustic object on the map.
 */
#include "game/objects/ways/dam.h"

#include "engine/data/ini_file.h"
#include "engine/sound/sound.h"
#include "game/level/level_context.h"
#include "game/level/object_manager.h"
#include "game/level/record_io.h"
#include "game/objects/effects/effect_manager.h"
#include "game/objects/effects/screen_effects.h"

namespace Map {

using FxManager::cSimpleEffect;

namespace {

cObject *FindCaustic(int frame) {
    cObjectManager *registry = GetObjectManager();
    if (registry == nullptr || frame < 0) {
        return nullptr;
    }
    gFixedStr<32> name;
    // Names count from 1 and frames from 0, so frame 0 belongs to BackCaustic1. SetCausticHidden
    // skips a name that is not on the map.
    name.Format("BackCaustic%d", frame + 1);
    return registry->FindByName(name.c_str());
}

void SetCausticHidden(int frame, bool hidden) {
    if (cObject *caustic = FindCaustic(frame)) {
        caustic->SetHidden(hidden);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Dam
// ---------------------------------------------------------------------------

cDam::cDam() {
    completionTimer.period = kCompletionMs;
    // Stopped until the last stage restarts it, so Tick posts nothing before then.
    completionTimer.flags = sTimer::kStopped;
}

cDam::~cDam() {
    // The effects are this dam's own clones and the ambient sound is a handle it holds, so both
    // are released here.
    for (cSimpleEffect *&effect : effects) {
        delete effect;
        effect = nullptr;
    }
    StopAmbient();
}

bool cDam::ReadBin(cBinaryStream &stream) {
    if (!cRestoratableObject::ReadBin(stream)) {
        return false;
    }
    for (sPoint &offset : effectOffsets) {
        offset.x = stream.ReadInt();
        offset.y = stream.ReadInt();
    }
    return true;
}

bool cDam::ReadIni(sFilePath file, const char *section) {
    if (!cRestoratableObject::ReadIni(file, section)) {
        return false;
    }
    gFixedStr<32> key;
    for (int i = 0; i < kEffects; ++i) {
        key.Format("fx%dx", i);
        effectOffsets[i].x = iniGetInt(file, section, key.c_str(), 0);
        key.Format("fx%dy", i);
        effectOffsets[i].y = iniGetInt(file, section, key.c_str(), 0);
    }
    return true;
}

void cDam::WriteBin(cBinaryStream &stream) const {
    cRestoratableObject::WriteBin(stream);
    for (const sPoint &offset : effectOffsets) {
        stream.WriteInt(offset.x);
        stream.WriteInt(offset.y);
    }
}

void cDam::WriteIni(sFilePath file, const char *section) const {
    cRestoratableObject::WriteIni(file, section);
    const IniWriter w{file, section};
    gFixedStr<32> key;
    for (int i = 0; i < kEffects; ++i) {
        key.Format("fx%dx", i);
        w.Int(key.c_str(), effectOffsets[i].x);
        key.Format("fx%dy", i);
        w.Int(key.c_str(), effectOffsets[i].y);
    }
}

void cDam::PlayAmbient(const char *name) {
    // The old sound is let go before its pointer is overwritten, so one at most is held.
    StopAmbient();
    ambient = sndGetSound(name, 0);
    if (ambient != nullptr) {
        sndPlaySound(ambient, 1);
    }
}

void cDam::StopAmbient() {
    if (ambient != nullptr) {
        sndStopAndRelease(ambient);
        ambient = nullptr;
    }
}

void cDam::OnLoaded() {
    cRestoratableObject::OnLoaded();
    // Each slot gets its own clone to run at its own place. Clones of an earlier load are deleted
    // first; without a prototype the slots are null, which is why the users of effects test for
    // it.
    const cSimpleEffect *prototype = FxManager::GetEffect(FxManager::kDam);
    for (cSimpleEffect *&effect : effects) {
        delete effect;
        effect = prototype != nullptr ? prototype->Clone() : nullptr;
    }
    ShowEffectPair(0);
    PlayAmbient("DamAmbient");
}

// pair is the index of the first effect, not the number of the pair: 6 shows effects 6 and 7. A
// value of -1 only stops the shown pair.
void cDam::ShowEffectPair(int pair) {
    if (shownPair >= 0) {
        for (int i = shownPair; i <= shownPair + 1 && i < kEffects; ++i) {
            if (effects[i] != nullptr) {
                effects[i]->Stop(false);
            }
        }
    }
    // Pairs past the eighth effect (stageMax 5 and more) show nothing.
    shownPair = (pair >= 0 && pair + 1 < kEffects) ? pair : -1;
    if (shownPair < 0) {
        return;
    }
    for (int i = shownPair; i <= shownPair + 1; ++i) {
        if (effects[i] != nullptr) {
            effects[i]->Start(x + float(effectOffsets[i].x), y + float(effectOffsets[i].y));
        }
    }
}

bool cDam::OnOperationComplete() {
    cRestoratableObject::OnOperationComplete();
    if (stage >= 2) {
        cObjectManager *registry = GetObjectManager();
        // A missing manager or a background of another type gives a null cast, and the step is
        // skipped.
        if (auto *back =
                dynamic_cast<cBack *>(registry != nullptr ? registry->FindBackground() : nullptr)) {
            back->StartStep();
        }
    }
    if (stage == 1) {
        PlayAmbient("DamAmbient2");
    }
    // With stageMax 4, stages 1 to 3 show the effects from 2, 4 and 6, and stage 4 ends the work.
    if (stage < stageMax) {
        ShowEffectPair(2 * stage);
    } else if (stage == stageMax) {
        completionTimer.Restart();
        ShowEffectPair(-1);
        StopAmbient();
        PlayLevelSound("DamWaterLowered", mathTruncToInt(x), 1.0f);
    }
    return true;
}

bool cDam::Tick(int ms) {
    if (completionTimer.Update(ms)) {
        sEventData e(82);
        e.x = mathTruncToInt(x);
        e.y = mathTruncToInt(y);
        PostEvent(e);
    }
    return cRestoratableObject::Tick(ms);
}

void cDam::Animate(int ms) {
    cRestoratableObject::Animate(ms);
    if (disabled) {
        return;
    }
    for (cSimpleEffect *effect : effects) {
        if (effect != nullptr) {
            // Effects take seconds: 16 ms is 0.016. All clones are updated, so a pair just stopped
            // still gets its time.
            effect->Update(float(ms) / 1000.0f);
        }
    }
}

void cDam::Draw(const sObjectDrawContext *ctx) {
    cRestoratableObject::Draw(ctx);
    if (disabled || ctx == nullptr || ctx->valid == 0) {
        return;
    }
    for (cSimpleEffect *effect : effects) {
        if (effect != nullptr) {
            effect->Draw();
        }
    }
}

// ---------------------------------------------------------------------------
// Background piece
// ---------------------------------------------------------------------------

cBack::cBack() {
    fadeTimer.period = kFadeMs;
    fadeTimer.flags = sTimer::kStopped;
}

void cBack::OnLoaded() {
    cObject::OnLoaded();
    int i = 0;
    for (; i < kObjectAnimSlots; ++i) {
        // Slot 0 counts as used without a test, so i ends at 1 or more. With four frames the loop
        // stops at 4 and the background starts on frame 3.
        if (i > 0 && GetAnimPlayer(i).idHash == 0) {
            break;
        }
        SetCausticHidden(i, true);
    }
    if (i < kObjectAnimSlots) {
        SetAnimation(i - 1, false);
    }
    fadeTimer.period = kFadeMs;
    fadeTimer.Stop();
}

void cBack::SetAnimation(int index, bool randomStart) {
    if (index != currentAnimation) {
        // Has to run before the base call, while currentAnimation still names the old frame.
        SetCausticHidden(currentAnimation, true);
        SetCausticHidden(index, false);
    }
    cObject::SetAnimation(index, randomStart);
}

void cBack::StartStep() {
    // Below the first frame there is nothing to fade to.
    if (currentAnimation <= 0) {
        return;
    }
    fadeTimer.period = kFadeMs;
    // The frame number stays until Tick sees the fade end, because Draw needs the upper frame
    // until then.
    fadeTimer.Restart();
}

bool cBack::Tick(int ms) {
    cObject::Tick(ms);
    if (fadeTimer.Update(ms) && currentAnimation > 0) {
        SetAnimation(currentAnimation - 1, false);
    }
    return false;
}

void cBack::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    if (fadeTimer.IsStopped() || currentAnimation <= 0) {
        cObject::Draw(ctx);
        return;
    }
    const int below = currentAnimation - 1;
    // The frame below is drawn as it is and the current one fades over it: a quarter of the way
    // through, alpha is 191. Near the end it is close to 0, so the change of frame in Tick does
    // not show as a jump.
    DrawAnimPlayer(GetAnimPlayer(below), ctx, GetAnimOffset(below));
    sObjectDrawContext faded = *ctx;
    faded.alpha = mathTruncToInt((1.0f - float(fadeTimer.value) / float(kFadeMs)) * 255.0f);
    DrawAnimPlayer(GetAnimPlayer(currentAnimation), &faded, GetAnimOffset(currentAnimation));
}

} // namespace Map
