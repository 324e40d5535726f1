/*
 * Runs two volcanoes and a bonus that one of them uncovers. The first waits out a start delay and
 * then random periods, makes sure the thunder controller has a target, and calls its Strike a
 * quarter of the way into the throw animation. The second throws on request: a bonus place's timer
 * runs out, the place passes its position and id to Launch, and the lava bomb carries that id into
 * event 50, which makes the place appear. A state and a timer per phase drive each of them, and
 * both volcanoes share their animation and drawing code.
 */
#include "game/objects/weather/volcano.h"

#include "engine/data/ini_file.h"
#include "game/core/event_hub.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/level_controllers.h"
#include "game/level/object_manager.h"
#include "game/level/record_io.h"
#include "game/objects/weather/strikes.h"

namespace Map {

namespace {

constexpr int kSparePeriodMin = 8000;
constexpr int kSparePeriodMax = 14000;

} // namespace

// ---------------------------------------------------------------------------
// The shared look
// ---------------------------------------------------------------------------

void cVolcanoLook::Animate(int ms) {
    const sAnimInstance &player = GetAnimPlayer(currentAnimation);
    // The player is held by reference, so it shows the new time after the base call. A loop is
    // noticed by its time going back: 980 of 1000 advanced by 40 gives 20, below 980.
    const int before = player.timer.value;
    cObject::Animate(ms);
    // A finished animation (a stopped one, or a loop that came round) makes
    // way for a random idle variant.
    if (player.timer.IsStopped() || player.timer.value < before) {
        // This is also what ends the throw animation, since BeginThrow leaves it as the current
        // one.
        SetAnimation(Random::get(2, 1), false);
    }
}

void cVolcanoLook::BeginThrow(sTimer &timer) {
    SetAnimation(kThrowAnim, false);
    if (!explosionSound.Empty()) {
        PlayLevelSound(explosionSound.c_str(), mathTruncToInt(x), 1.0f);
    }
    // The bomb leaves while the animation still plays: a throw of 2000 ms sets the timer to 500.
    // The caller's Tick has to advance this timer and act on its expiry.
    timer.period = GetAnimPlayer(kThrowAnim).timer.period / 4;
    timer.Start(0);
}

void cVolcanoLook::DrawLook(const sObjectDrawContext *ctx, float throwScale) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    sAnimInstance &player = GetAnimPlayer(currentAnimation);
    if (currentAnimation != kThrowAnim) {
        DrawAnimPlayer(player, ctx, GetSupportPoint(1));
        return;
    }
    // The caller's context is const, so the scale is changed in a copy.
    sObjectDrawContext scaled = *ctx;
    scaled.scaleX = throwScale;
    scaled.scaleY = throwScale;
    DrawAnimPlayer(player, &scaled, sPoint{0, 0});
}

// ---------------------------------------------------------------------------
// Volcano
// ---------------------------------------------------------------------------

cVolcano::cVolcano() {
    // Stopped timers do not expire, so nothing erupts before OnLoaded starts the timeout.
    eruptionTimer.flags = sTimer::kStopped;
    attackTimer.flags = sTimer::kStopped;
    spareTimer.flags = sTimer::kStopped;
}

bool cVolcano::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    // The stream has no keys: the order here has to stay that of WriteBin, or every later value is
    // misread.
    attackTimeout = s.ReadInt();
    attackPeriodMin = s.ReadInt();
    attackPeriodMax = s.ReadInt();
    explosionSound.FromText(s.ReadString());
    return true;
}

bool cVolcano::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    attackTimeout = iniGetInt(file, section, "attackTimeout", 0);
    attackPeriodMin = iniGetInt(file, section, "attackPeriodMin", 0);
    attackPeriodMax = iniGetInt(file, section, "attackPeriodMax", 0);
    explosionSound.FromText(iniGetString(file, section, "explosionSound", ""));
    return true;
}

void cVolcano::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteInt(attackTimeout);
    s.WriteInt(attackPeriodMin);
    s.WriteInt(attackPeriodMax);
    s.WriteString(explosionSound.c_str());
}

void cVolcano::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("attackTimeout", attackTimeout);
    w.Int("attackPeriodMin", attackPeriodMin);
    w.Int("attackPeriodMax", attackPeriodMax);
    w.Text("explosionSound", explosionSound.c_str());
}

// Sets the length only. Tick starts the timer right after the call, while OnLoaded leaves it
// stopped.
void cVolcano::NewAttackPeriod() {
    attackTimer.period = Random::getPeriod(attackPeriodMin, attackPeriodMax, 0);
}

void cVolcano::OnLoaded() {
    cObject::OnLoaded();
    // This draw comes before the attack period's. Dropping or moving it would change what later
    // draws from the same stream return.
    spareTimer.period = Random::getPeriod(kSparePeriodMin, kSparePeriodMax, 0);
    NewAttackPeriod();
    // Held back until timeoutTimer expires in Tick. With a timeout of 5000 and a drawn period of
    // 9000 the first attempt comes after about 14 seconds.
    attackTimer.flags |= sTimer::kStopped;
    timeoutTimer.period = attackTimeout;
    timeoutTimer.Start(0);
}

void cVolcano::SubscribeEvents(cEventDispatcher *hub) {
    cSubjectObject::SubscribeEvents(hub);
    if (hub != nullptr) {
        hub->Subscribe(72, this);
        hub->Subscribe(32, this);
    }
}

void cVolcano::OnEvent(const sEventData *event) {
    if (event == nullptr) {
        return;
    }
    // Both events also cancel a throw under way, because Tick strikes only in kErupting. A stopped
    // volcano is still drawn, a gone one is not, and Tick leads from neither back to waiting.
    if (event->id == 72 && event->value0 == 1) {
        state = kStopped;
    } else if (event->id == 32) {
        state = kGone;
    }
}

bool cVolcano::Tick(int ms) {
    Game::cThunderController *thunder = Game::GetThunderController();
    if (state == kWaiting) {
        if (timeoutTimer.Update(ms)) {
            attackTimer.Start(0);
        }
        if (attackTimer.Update(ms)) {
            sPoint at{0, 0};
            bool fire = false;
            // Only asks whether a target exists. The point and the fire flag found here are not
            // passed on to the Strike call that follows the animation.
            if (state < kStopped && thunder != nullptr && thunder->FindTarget(&at, &fire) != -1) {
                BeginThrow(eruptionTimer);
                state = kErupting;
            } else {
                // Without a target the next attempt comes after kRetryMs. That period stays in
                // force until an eruption draws a new one.
                attackTimer.period = kRetryMs;
                attackTimer.Start(0);
            }
        }
    } else if (state == kErupting) {
        if (eruptionTimer.Update(ms)) {
            if (thunder != nullptr) {
                thunder->Strike(true);
            }
            // The new period is drawn and started even when there is no controller to strike, so
            // the cycle goes on.
            NewAttackPeriod();
            attackTimer.Start(0);
            state = kWaiting;
        }
    }
    return cSubjectObject::Tick(ms);
}

void cVolcano::Draw(const sObjectDrawContext *ctx) {
    if (state != kGone) {
        // The scale is read before DrawLook makes its own null check, hence the test here.
        DrawLook(ctx, ctx != nullptr ? ctx->scaleX : 1.0f);
    }
}

// ---------------------------------------------------------------------------
// Volcano bonus
// ---------------------------------------------------------------------------

cVolcanoBonus::cVolcanoBonus() {
    throwTimer.flags = sTimer::kStopped;
}

bool cVolcanoBonus::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    // The scale comes before the sound name, as in WriteBin.
    scaleAttackAnim = s.ReadFloat();
    explosionSound.FromText(s.ReadString());
    return true;
}

bool cVolcanoBonus::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    scaleAttackAnim = iniGetFloat(file, section, "scaleAttackAnim", 0.0f);
    explosionSound.FromText(iniGetString(file, section, "explosionSound", ""));
    return true;
}

void cVolcanoBonus::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteFloat(scaleAttackAnim);
    s.WriteString(explosionSound.c_str());
}

void cVolcanoBonus::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Float("scaleAttackAnim", scaleAttackAnim);
    w.Text("explosionSound", explosionSound.c_str());
}

// Holds one throw at a time: a call during a throw restarts the timer and replaces the target and
// id.
void cVolcanoBonus::Launch(sPoint at, int id) {
    BeginThrow(throwTimer);
    target = at;
    targetId = id;
    state = 1;
}

bool cVolcanoBonus::Tick(int ms) {
    if (state == 1 && throwTimer.Update(ms)) {
        // The bomb starts at support point 0 relative to the volcano: position (300, 200) with
        // support (10, -40) gives (310, 160).
        const sPoint from = GetPositionInt();
        const sPoint support = GetSupportPoint(0);
        Fx::SpawnVolcanoEruption(sPoint{from.x + support.x, from.y + support.y}, target, targetId,
                                 false);
        // Back to idle, so one Launch gives one bomb.
        state = 0;
    }
    return cSubjectObject::Tick(ms);
}

void cVolcanoBonus::Draw(const sObjectDrawContext *ctx) {
    DrawLook(ctx, scaleAttackAnim);
}

// ---------------------------------------------------------------------------
// Volcano bonus place
// ---------------------------------------------------------------------------

cVolcanoBonusPlace::cVolcanoBonusPlace() {
    SetFlag(kObjHidden, true);
    SetFlag(kObjClickable, false);
    showTimer.flags = sTimer::kStopped;
}

// Both readers call this once showTime is known, so the countdown is set up by reading the object.
void cVolcanoBonusPlace::StartShowTimer() {
    showTimer.period = showTime;
    showTimer.Start(0);
}

bool cVolcanoBonusPlace::ReadBin(cBinaryStream &s) {
    if (!cBonus::ReadBin(s)) {
        return false;
    }
    showTime = s.ReadInt();
    StartShowTimer();
    return true;
}

bool cVolcanoBonusPlace::ReadIni(sFilePath file, const char *section) {
    if (!cBonus::ReadIni(file, section)) {
        return false;
    }
    showTime = iniGetInt(file, section, "showTime", 0);
    StartShowTimer();
    return true;
}

void cVolcanoBonusPlace::WriteBin(cBinaryStream &s) const {
    cBonus::WriteBin(s);
    s.WriteInt(showTime);
}

void cVolcanoBonusPlace::WriteIni(sFilePath file, const char *section) const {
    cBonus::WriteIni(file, section);
    IniWriter{file, section}.Int("showTime", showTime);
}

void cVolcanoBonusPlace::OnLoaded() {
    cBonus::OnLoaded();
    // Set after the base call, so that whatever reading or the base left in these three is
    // overridden. OnEvent undoes all three at the landing.
    SetDisabled(true);
    SetFlag(kObjClickable, false);
    SetFlag(kObjHidden, true);
}

void cVolcanoBonusPlace::SubscribeEvents(cEventDispatcher *hub) {
    cBonus::SubscribeEvents(hub);
    if (hub != nullptr) {
        hub->Subscribe(50, this);
    }
}

void cVolcanoBonusPlace::OnEvent(const sEventData *event) {
    cBonus::OnEvent(event);
    // Every meteor and lava bomb posts event 50 on its hit. Only the one launched with this
    // place's id uncovers it.
    if (event == nullptr || event->id != 50 || event->objectId != id) {
        return;
    }
    SetHidden(false);
    SetFlag(kObjClickable, true);
    SetDisabled(false);
    placeState = kShown;
    // The bonus's life time counts from the landing, not from the load.
    if (lifeTime > 0) {
        lifeTimer.Restart();
    }
}

bool cVolcanoBonusPlace::Tick(int ms) {
    const bool dead = cBonus::Tick(ms);
    // Written on each tick, so the flag is also cleared when the base reports the object alive.
    SetFlag(kObjDead, dead);
    if (placeState == kHiddenPlace && showTimer.Update(ms)) {
        // Set before the lookup, so the request is made once, whether or not a volcano is found.
        placeState = kRequested;
        cObjectManager *registry = GetObjectManager();
        cObject *volcano =
            registry != nullptr ? registry->FindByType("simple", "cVolcanoBonus") : nullptr;
        // The cast gives null for a null pointer too, so this one test covers no registry, no such
        // object and another class.
        if (auto *thrower = dynamic_cast<cVolcanoBonus *>(volcano)) {
            thrower->Launch(GetPositionInt(), id);
        }
    }
    return dead;
}

void cVolcanoBonusPlace::Draw(const sObjectDrawContext *ctx) {
    if (placeState == kShown) {
        cBonus::Draw(ctx);
    }
}

} // namespace Map
