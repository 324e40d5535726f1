// The cascade family: sub-effects shown one after another (cascade, totem
// fire, shaman bridge) or all at once (multi effect).

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/data/bounded_ini.h"
#include "engine/data/data_limits.h"
#include "engine/data/ini_file.h"
#include "game/objects/effects/screen_effects.h"

namespace FxManager {

namespace {

// A delay key of 0 or missing holds the cascade on its sub-effect.
constexpr float kHoldDelay = 100000.0f;

// An unknown or empty type ends in cSimpleEffect, so a section without a type still gives a
// sub-effect. Null means only that the allocation failed.
cSimpleEffect *MakeSubEffect(const char *type) {
    if (std::strcmp(type, "wave") == 0) {
        return new (std::nothrow) cWaveEffect;
    }
    if (std::strcmp(type, "moving") == 0) {
        return new (std::nothrow) cMovingEffect;
    }
    if (std::strcmp(type, "spread") == 0) {
        return new (std::nothrow) cSpreadEffect;
    }
    if (std::strcmp(type, "bezier") == 0) {
        return new (std::nothrow) cBezierEffect;
    }
    return new (std::nothrow) cSimpleEffect;
}

// The copy of a sub-effect that a cascade copy holds.
cSimpleEffect *CopySubEffect(const cSimpleEffect *sub) {
    if (const auto *wave = dynamic_cast<const cWaveEffect *>(sub)) {
        return new (std::nothrow) cWaveEffect(*wave);
    }
    if (const auto *moving = dynamic_cast<const cMovingEffect *>(sub)) {
        return new (std::nothrow) cMovingEffect(*moving);
    }
    if (const auto *spread = dynamic_cast<const cSpreadEffect *>(sub)) {
        return new (std::nothrow) cSpreadEffect(*spread);
    }
    return new (std::nothrow) cSimpleEffect(*sub);
}

} // namespace

// Copies the sub-effects themselves, not the pointers, because each cascade deletes its own in
// Clear. The copy is idle and on its first sub-effect even when the prototype is running.
cCascadeEffect::cCascadeEffect(const cCascadeEffect &prototype) : cSimpleEffect(prototype) {
    for (int i = 0; i < prototype.subs_.Count(); ++i) {
        cSimpleEffect *copy = CopySubEffect(prototype.subs_[i]);
        // The delay and the offset are left out together with a failed copy: subs_, delays_ and
        // offsets_ are read with one index and must keep equal lengths.
        if (copy == nullptr) {
            continue;
        }
        subs_.PushBack(copy);
        delays_.PushBack(prototype.delays_[i]);
        offsets_.PushBack(prototype.offsets_[i]);
    }
    running_ = false;
    current_ = 0;
    work_ = 0;
}

cCascadeEffect::~cCascadeEffect() {
    Clear();
}

void cCascadeEffect::Clear() {
    for (cSimpleEffect *sub : subs_) {
        delete sub;
    }
    subs_.Clear();
    delays_.Clear();
    offsets_.Clear();
}

void cCascadeEffect::Load(const sFilePath &ini, const char *section) {
    Clear();
    const int count = iniGetIntInRange(ini, section, "fxCount", 0, 0, kEffectPartsMax);
    for (int i = 0; i < count; ++i) {
        char name[128];
        // A section "Gates" with fxCount 2 takes its parts from the sections "GatesFx0" and
        // "GatesFx1".
        std::snprintf(name, sizeof name, "%sFx%d", section, i);
        gFixedStr<64> type;
        type.FromText(iniGetString(ini, name, "type", ""));
        cSimpleEffect *sub = MakeSubEffect(type.c_str());
        if (sub == nullptr) {
            continue;
        }
        sub->Load(ini, name);
        float delay = iniGetFloat(ini, name, "delay", 0.0f);
        if (delay == 0.0f) {
            delay = kHoldDelay;
        }
        const float ox = float(mathTruncToInt(iniGetFloat(ini, name, "offsetX", 0.0f)));
        const float oy = float(mathTruncToInt(iniGetFloat(ini, name, "offsetY", 0.0f)));
        subs_.PushBack(sub);
        delays_.PushBack(delay);
        offsets_.PushBack(sPointF{ox, oy});
    }
    current_ = 0;
    running_ = false;
}

// A running cascade ignores a second Start. Play begins at current_, which is not rewound here:
// after a full run it still names the last sub-effect until Reset puts it back to 0.
void cCascadeEffect::Start(float x, float y) {
    if (subs_.Empty() || running_) {
        return;
    }
    work_ = 0;
    running_ = true;
    if (cSimpleEffect *sub = Sub(current_)) {
        sub->Start(x, y);
    }
    x_ = x;
    y_ = y;
}

// Returns the index of the current sub-effect, and 0 when not running, so a result of 0 alone does
// not tell an idle cascade from one on its first sub-effect.
int cCascadeEffect::Update(float dt) {
    if (!running_) {
        return 0;
    }
    work_ += dt;
    // Sub-effects already passed are still updated, so they can play out while a later one runs.
    for (int i = 0; i < current_ && i < subs_.Count(); ++i) {
        subs_[i]->Update(dt);
    }
    cSimpleEffect *current = Sub(current_);
    // A sub-effect whose Update returns 0 is kept even when its delay has run out.
    if (current == nullptr || current->Update(dt) == 0) {
        return current_;
    }
    const float delay = delays_[current_];
    // A negative delay moves on as soon as the sub-effect returns non-zero; a positive one must
    // also be exceeded. With delay 2 and steps of 0.5, work_ is exactly 2 after four updates,
    // which is not enough, and the fifth moves on at 2.5.
    const bool advance = delay < 0.0f || (delay > 0.0f && work_ > delay);
    if (!advance) {
        return current_;
    }
    if (current_ + 1 < subs_.Count()) {
        ++current_;
        subs_[current_]->Start(x_ + offsets_[current_].x, y_ + offsets_[current_].y);
        // The next delay counts from this change, not from the start of the cascade.
        work_ = 0;
        return current_;
    }
    work_ = 0;
    running_ = false;
    return current_;
}

void cCascadeEffect::Draw() {
    for (cSimpleEffect *sub : subs_) {
        sub->Draw();
    }
}

void cCascadeEffect::SetPosition(float x, float y) {
    x_ = x;
    y_ = y;
    // Every sub-effect gets the offset of the current one. The range test covers an empty cascade,
    // where current_ is 0 but there is no offset to read.
    const sPointF off = current_ < offsets_.Count() ? offsets_[current_] : sPointF{0, 0};
    for (cSimpleEffect *sub : subs_) {
        sub->SetPosition(x + off.x, y + off.y);
    }
}

void cCascadeEffect::Stop(bool killParticles) {
    for (cSimpleEffect *sub : subs_) {
        sub->Stop(killParticles);
    }
    running_ = false;
}

cSimpleEffect *cCascadeEffect::Clone() const {
    return new (std::nothrow) cCascadeEffect(*this);
}

void cCascadeEffect::SetCurrent(int index) {
    // A negative index would reach before the sub-effects.
    if (index == current_ || index < 0 || index >= subs_.Count()) {
        return;
    }
    // The old sub-effect is stopped without killing its particles, and the new one starts at the
    // stored point of the cascade.
    if (cSimpleEffect *sub = Sub(current_)) {
        sub->Stop(false);
    }
    current_ = index;
    subs_[current_]->Start(x_, y_);
}

// Only the counters go back: running_ and the sub-effects stay as they are, so this does not
// replace Stop.
void cCascadeEffect::Reset() {
    current_ = 0;
    work_ = 0;
}

// ---------------------------------------------------------------------------

int cMultiEffect::Update(float dt) {
    // The results of the sub-effects are dropped and the return value is fixed at 1, so it does
    // not tell whether one of them has finished.
    for (cSimpleEffect *sub : subs_) {
        sub->Update(dt);
    }
    return 1;
}

void cMultiEffect::Start(float x, float y) {
    for (int i = 0; i < subs_.Count(); ++i) {
        subs_[i]->Start(x + offsets_[i].x, y + offsets_[i].y);
    }
}

cSimpleEffect *cMultiEffect::Clone() const {
    return new (std::nothrow) cMultiEffect(*this);
}

void cMultiEffect::SetSpread(float x, float y) {
    for (cSimpleEffect *sub : subs_) {
        if (auto *spread = dynamic_cast<cSpreadEffect *>(sub)) {
            spread->SetSpread(x, y);
        }
    }
}

cSimpleEffect *cShamanEffect::Clone() const {
    return new (std::nothrow) cShamanEffect(*this);
}

// Has an effect only when the first sub-effect is a cBezierEffect, which Load makes for the type
// "bezier".
void cShamanEffect::SetBridge(sPointF from, sPointF control, sPointF to) {
    if (auto *bezier = dynamic_cast<cBezierEffect *>(Sub(0))) {
        bezier->SetFrom(from);
        bezier->SetControl(control);
        bezier->SetTo(to);
    }
}

cSimpleEffect *cTotemFire::Clone() const {
    return new (std::nothrow) cTotemFire(*this);
}

} // namespace FxManager
