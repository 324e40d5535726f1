/*
 * Takes a yeti through three meals into sleep, with stage as the count of meals delivered and then
 * as the sleeping state. OnOperationComplete only books the meal and sets justFed; the eating
 * starts later, when Tick finds the current idle animation finished and calls OnAnimationEnd. From
 * there each finished animation picks the next one, reopens the yeti to workers or lets it fall
 * asleep. The stage therefore runs ahead of what is seen: it is already 3 while the third meal is
 * still being eaten.
 */
#include "game/objects/animals/yeti.h"

#include "engine/data/ini_file.h"
#include "game/core/random_streams.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/level/worker_operations.h"
#include "game/objects/animals/animal_common.h"

namespace Map {

namespace {
// Must keep the order of the sounds arrays in ReadIni and WriteIni, since key and field are paired
// by index.
const char *const kSoundKeys[] = {"soundAngry", "soundEat", "soundSleep"};
} // namespace

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

bool cYety::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    for (sResourceAmount &meal : food) {
        ReadResourceAmountBin(meal, s);
    }
    soundAngry.FromText(s.ReadString());
    soundEat.FromText(s.ReadString());
    soundSleep.FromText(s.ReadString());
    return !s.HasFailed();
}

bool cYety::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    ReadResourceAmountListIni(food, kMeals, file, section);
    gFixedStr<100> *sounds[] = {&soundAngry, &soundEat, &soundSleep};
    for (int i = 0; i < 3; ++i) {
        sounds[i]->FromText(iniGetString(file, section, kSoundKeys[i], ""));
    }
    return true;
}

void cYety::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    for (const sResourceAmount &meal : food) {
        WriteResourceAmountBin(meal, s);
    }
    s.WriteString(soundAngry.c_str());
    s.WriteString(soundEat.c_str());
    s.WriteString(soundSleep.c_str());
}

void cYety::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    WriteResourceAmountListIni(food, kMeals, file, section);
    const IniWriter w{file, section};
    const gFixedStr<100> *sounds[] = {&soundAngry, &soundEat, &soundSleep};
    for (int i = 0; i < 3; ++i) {
        w.Text(kSoundKeys[i], sounds[i]->c_str());
    }
}

// ---------------------------------------------------------------------------
// Meals
// ---------------------------------------------------------------------------

void cYety::SetFoodCost(int s) {
    sResourceAmounts cost;
    if (s >= 0 && s < kMeals && food[s].kind >= 0 && food[s].kind < kResourceKinds) {
        cost[food[s].kind] = food[s].amount;
    }
    SetOperationCost(params, kFeedType, cost);
}

int cYety::FoodPictureOf(int kind) {
    const sResourceKinds &kinds = GetResourceKinds();
    // Settled before the lookups, so that a meal without a kind cannot match the result for a name
    // that was not found.
    if (kind == kResourceNone) {
        return kNoFood;
    }
    if (kind == FindResourceKind(&kinds, "CowMilk")) {
        return kAnimMilk;
    }
    if (kind == FindResourceKind(&kinds, "Honey")) {
        return kAnimHoney;
    }
    if (kind == FindResourceKind(&kinds, "Meat")) {
        return kAnimMeat;
    }
    return kNoFood;
}

void cYety::OnLoaded() {
    cObject::OnLoaded();
    SetFoodCost(stage);
}

bool cYety::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    return OfferOperationCost(*this, kFeedType, cost);
}

const char *cYety::GetStateHint() {
    // Stage 3 still counts as hungry, as the last meal is being eaten then; the sleep hint starts
    // with stage 4.
    return stage < kFallingAsleep ? "#YETY_HINT_HUNGRY" : "#YETY_HINT_SLEEP";
}

int cYety::OnStartOperation(bool byPlayer) {
    const int result =
        StartPaidOperation(*this, byPlayer, kFeedType, kActMoveWithBag, kActGather, kActMove);
    if (result == kStartAccept) {
        // Changed only once the start is accepted, so a refused click leaves the operation as it
        // was.
        operation.returnDelay = 0;
    }
    return result;
}

bool cYety::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    // Takes the kind of the meal just brought, so it has to come before the stage is raised. From
    // stage 3 on there is no record to read.
    const int kind = stage < kMeals ? food[stage].kind : kResourceNone;
    const int picture = FoodPictureOf(kind);
    if (picture != kNoFood) {
        // The picture appears on delivery, but its timer starts only with the eating animation, so
        // it stays through the rest of the idle animation and one second more.
        foodPicture = picture;
        SetDisabled(true);
    }
    stage += 1;
    justFed = 1;
    // After the third meal there is no next cost to set.
    if (stage < kMeals) {
        SetFoodCost(stage);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Animations
// ---------------------------------------------------------------------------

void cYety::Animate(int ms) {
    cObject::Animate(ms);
    if (stage == kAsleep) {
        // The sign is not the current animation, so it is moved on here by hand.
        GetAnimPlayer(kAnimSleepSign).Update(ms);
    }
}

// Stage 0 switches between idle and grumble, later stages between the fed idle and the other
// gesture, so the angry sound is heard only before the first meal. A draw is made only after an
// idle animation; after a gesture the choice is always idle, so two gestures never follow each
// other.
void cYety::NextIdle() {
    const int idle = stage == 0 ? kAnimIdle : kAnimIdleFed;
    const int gesture = stage == 0 ? kAnimGrumble : kAnimGesture;
    int next = idle;
    if (currentAnimation == kAnimIdle || currentAnimation == kAnimIdleFed) {
        // The gesture's choice is a look: it never touches the logged stream.
        next = Random::get(10, 1) <= 7 ? idle : gesture;
    }
    SetAnimation(next, false);
    if (next == kAnimGrumble) {
        PlayAtObject(*this, soundAngry.c_str());
    }
}

void cYety::OnAnimationEnd() {
    switch (currentAnimation) {
    case kAnimIdle:
    case kAnimGrumble:
    case kAnimGesture:
    case kAnimIdleFed:
        // A meal delivered in the middle of an idle or gesture waits for its end, so the animation
        // is not cut off.
        if (justFed != 0) {
            SetAnimation(kAnimEatMeal, false);
            PlayAtObject(*this, soundEat.c_str());
            RunOnce(foodTimer, kFoodPictureMs);
        } else {
            NextIdle();
        }
        break;
    case kAnimEat:
    case kAnimEatMeal:
        justFed = 0;
        // After the third meal the yeti is not enabled again, unlike after the first two.
        if (stage == kMeals) {
            stage = kFallingAsleep;
            SetAnimation(kAnimFallAsleep, false);
            PlayAtObject(*this, soundSleep.c_str());
        } else {
            SetDisabled(false);
            SetAnimation(stage == 0 ? kAnimIdle : kAnimIdleFed, false);
        }
        break;
    case kAnimFallAsleep:
        // The check lets the change to sleep, and with it event 129, happen once; the sleeping
        // animation itself has no case here and leads nowhere further.
        if (stage == kFallingAsleep) {
            SetAnimation(kAnimAsleep, false);
            FallAsleep();
        }
        break;
    default:
        break;
    }
}

bool cYety::Tick(int ms) {
    // Ends the picture before the animation step, which may start the timer again for a new meal.
    if (foodTimer.Update(ms)) {
        foodPicture = kNoFood;
    }
    if (CurrentAnimFinished(*this)) {
        OnAnimationEnd();
    }
    return cSubjectObject::Tick(ms);
}

void cYety::FallAsleep() {
    stage = kAsleep;
    // The sign starts from its beginning here, together with the stage that lets Animate update it
    // and Draw show it.
    GetAnimPlayer(kAnimSleepSign).Start(0);
    PostAsleep();
}

void cYety::PostAsleep() {
    sEventData e = EventAtObject(*this, 129);
    e.objectId = id;
    // The name's hash goes along with the id, so a receiver can tell by name which yeti fell
    // asleep.
    e.tag = nameHash;
    e.value0 = 1;
    PostEvent(e);
}

// Draws from back to front: the layer under the yeti, the food picture, the yeti itself and, once
// asleep, the sign at 0.7 of its size. Each slot adds its own animation offset to the yeti's place
// on the screen.
void cYety::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const sPoint at = GetPositionInt();
    const sPoint p{at.x + ctx->offsetX, at.y + ctx->offsetY};
    const auto drawAt = [&](int slot) {
        const sPoint off = GetAnimOffset(slot);
        return sPoint{p.x + off.x, p.y + off.y};
    };
    GetAnimPlayer(kAnimUnder).Draw(drawAt(kAnimUnder));
    if (foodPicture != kNoFood) {
        GetAnimPlayer(foodPicture).Draw(drawAt(foodPicture));
    }
    cSubjectObject::Draw(ctx);
    if (stage == kAsleep) {
        GetAnimPlayer(kAnimSleepSign).DrawScaled(drawAt(kAnimSleepSign), 255, 0.7f);
    }
}

} // namespace Map
