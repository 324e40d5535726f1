/*
 * Loads, times, draws and sounds layered animation states. LoadState appends to two flat arrays,
 * states and layers, tied together by the hash of the state's section name. SetState makes one
 * hash current and restarts the shared timer; the state has to be loaded first for its own period
 * to be found. Update fires sounds and then advances the timer, while drawing only reads it: the
 * elapsed fraction of the period decides which layers show and at which frame.
 */
#include "game/core/anim_script.h"

#include <climits>
#include <cmath>

#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/sound/sound.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"

namespace {

constexpr int kDefaultStatePeriod = 2000;
constexpr int kMaxLayersPerState = 50;
constexpr int kMaxSoundsPerState = 10;

void CopyIniString(char *target, int size, sFilePath file, const char *section, const char *key) {
    strCopyN(target, iniGetString(file, section, key, ""), size);
}

} // namespace

cAnimScript::cAnimScript() {
    layers.Reserve(10);
    states.Reserve(10);
}

cAnimScript::~cAnimScript() {
    Clear();
}

sAnimScriptState *cAnimScript::FindState(uint32_t hash) {
    for (sAnimScriptState &s : states) {
        if (s.nameHash == hash) {
            return &s;
        }
    }
    return nullptr;
}

const sAnimScriptState *cAnimScript::FindState(uint32_t hash) const {
    return const_cast<cAnimScript *>(this)->FindState(hash);
}

void cAnimScript::LoadState(const char *file, const char *section) {
    if (file == nullptr || file[0] == 0 || section == nullptr || section[0] == 0 ||
        !fileExists(file)) {
        return;
    }
    fileName.FromText(file);
    sAnimScriptState state;
    state.nameHash = HashString(section);
    state.period = iniGetInt(file, section, "period", 0);
    // A zero period would leave Fraction stuck at 0, so an absent or zero key becomes 2000 ms.
    if (state.period == 0) {
        state.period = kDefaultStatePeriod;
    }
    state.x = iniGetInt(file, section, "x", 0);
    state.y = iniGetInt(file, section, "y", 0);

    char name[kIniReadBufferSize];
    char key[16];
    // The list ends at the first gap: with keys 1, 2 and 4 only two layers are read.
    for (int k = 1; k <= kMaxLayersPerState; ++k) {
        strFormat(key, sizeof key, "%d", k);
        CopyIniString(name, sizeof name, file, section, key);
        if (name[0] == 0) {
            break;
        }
        sAnimScriptLayer layer;
        layer.stateHash = state.nameHash;
        layer.name.FromText(name);
        char animId[kIniReadBufferSize];
        CopyIniString(animId, sizeof animId, file, name, "anim");
        // Without an animation the layer has no sprite and is not drawn, but it is still stored:
        // triggers refer to layers by position, and dropping one would shift those after it.
        if (sAnimInstance *anim = Core::cAnimationManager::Instance().Get(animId)) {
            layer.anim.Assign(*anim);
        }
        layer.x = iniGetInt(file, name, "x", 0);
        layer.y = iniGetInt(file, name, "y", 0);
        layer.xs = iniGetFloat(file, name, "xs", 0.0f);
        layer.ys = iniGetFloat(file, name, "ys", 0.0f);
        // Only a pair of zeros means unscaled. If one key is given the other stays 0, so a scaled
        // layer needs both.
        if (layer.xs == 0.0f && layer.ys == 0.0f) {
            layer.xs = 1.0f;
            layer.ys = 1.0f;
        }
        // The window is in fractions of the state's period: 0.25 and 0.75 show the layer from 500
        // up to 1500 ms of 2000. With both keys absent the window is empty and the layer never
        // shows.
        layer.timeMin = iniGetFloat(file, name, "timeMin", 0.0f);
        layer.timeMax = iniGetFloat(file, name, "timeMax", 0.0f);
        layer.layer = iniGetInt(file, name, "layer", 0);
        layer.isCycle = iniGetInt(file, name, "isCycle", 0) != 0 ? 1 : 0;
        layers.PushBack(layer);
    }

    char sounds[kIniReadBufferSize];
    CopyIniString(sounds, sizeof sounds, file, section, "sounds");
    state.soundSection.FromText(sounds);
    if (sounds[0] != 0) {
        // Sounds are numbered from 0, unlike the layer keys, and so are the layer ordinals they
        // name: the layer under key 1 is ordinal 0. An absent num key allows 0 plays.
        for (int i = 0; i < kMaxSoundsPerState; ++i) {
            strFormat(key, sizeof key, "%s%d", "sound", i);
            char soundName[kIniReadBufferSize];
            CopyIniString(soundName, sizeof soundName, file, sounds, key);
            if (soundName[0] == 0) {
                break;
            }
            sAnimScriptSound trigger;
            strFormat(key, sizeof key, "%s%d", "anim", i);
            trigger.layerIndex = iniGetInt(file, sounds, key, 0);
            strFormat(key, sizeof key, "%s%d", "frame", i);
            trigger.frame = iniGetInt(file, sounds, key, 0);
            strFormat(key, sizeof key, "%s%d", "num", i);
            trigger.num = iniGetInt(file, sounds, key, 0);
            trigger.sound = sndGetSound(soundName, 0);
            state.triggers.PushBack(trigger);
        }
    }
    states.PushBack(state);
}

// An unknown name still becomes current: no layer or sound matches it, and with ms 0 the timer
// keeps its previous period.
void cAnimScript::SetState(const char *name, int ms) {
    if (name == nullptr || name[0] == 0) {
        return;
    }
    stateHash = HashString(name);
    if (ms != 0) {
        timer.period = ms;
        timer.flags &= uint8_t(~sTimer::kCyclic);
    } else {
        if (const sAnimScriptState *s = FindState(stateHash)) {
            timer.period = s->period;
        }
        timer.flags |= sTimer::kCyclic;
    }
    timer.Restart();
    ResetSoundTriggers();
}

void cAnimScript::Restart() {
    timer.Restart();
    ResetSoundTriggers();
}

void cAnimScript::ResetSoundTriggers() {
    sAnimScriptState *s = FindState(stateHash);
    if (s == nullptr) {
        return;
    }
    for (int i = 0; i < s->triggers.Count(); ++i) {
        s->triggers[i].plays = 0;
        s->triggers[i].armed = 1;
    }
}

float cAnimScript::Fraction() const {
    if (timer.period == 0) {
        return 0.0f;
    }
    return float(timer.value) / float(timer.period);
}

int cAnimScript::GetLayerTime(const sAnimScriptLayer &layer) const {
    // A cycling layer runs at its own speed from the opening of its window: with period 2000,
    // timeMin 0.25 and timer value 900 it is 900 - 500 = 400 ms in.
    if (layer.isCycle) {
        return timer.value - int(std::lround(float(timer.period) * layer.timeMin));
    }
    // Otherwise the animation is stretched to pass once over the window: from 0.25 to 0.75 with a
    // 600 ms animation, fraction 0.5 gives 0.25 / 0.5 * 600 = 300 ms.
    const float window = layer.timeMax - layer.timeMin;
    if (window == 0.0f) {
        return 0;
    }
    const float t = (Fraction() - layer.timeMin) / window * float(layer.anim.timer.period);
    return int(std::lround(t));
}

// Callers test the window first, since before it the local time would be negative. At 400 ms in a
// 300 ms animation of 6 frames, 400 % 300 = 100 and 100 * 6 / 300 gives frame 2.
int cAnimScript::GetLayerFrame(const sAnimScriptLayer &layer) const {
    const int period = layer.anim.timer.period;
    if (period <= 0) {
        return 0;
    }
    const int t = GetLayerTime(layer);
    return int(int64_t(t % period) * layer.anim.FrameCount() / period);
}

bool cAnimScript::Update(int dt) {
    // The step ignores dt, so a fade from 1 takes about 100 updates. The clamp gives exactly 0,
    // which the test below needs to silence the triggers.
    if (fading) {
        volume -= 0.01f;
        if (volume < 0.0f) {
            volume = 0.0f;
        }
    }
    const bool runs = (timer.flags & (sTimer::kStopped | sTimer::kPaused)) == 0;
    // Sounds are checked before the timer moves on; otherwise a trigger on frame 0 could be missed
    // at the start of a run.
    if (runs && !hidden && soundsOn && volume != 0.0f) {
        UpdateSounds();
    }
    return timer.Update(dt);
}

void cAnimScript::UpdateSounds() {
    sAnimScriptState *state = FindState(stateHash);
    if (state == nullptr) {
        return;
    }
    const float f = Fraction();
    // Counts the current state's layers in load order. It also advances for layers outside their
    // window, because triggers name layers by this ordinal.
    int j = 0;
    for (const sAnimScriptLayer &layer : layers) {
        if (layer.stateHash != stateHash) {
            continue;
        }
        if (f >= layer.timeMin && f < layer.timeMax) {
            const int frame = GetLayerFrame(layer);
            for (int i = 0; i < state->triggers.Count(); ++i) {
                sAnimScriptSound &trigger = state->triggers[i];
                if (trigger.layerIndex != j) {
                    continue;
                }
                // A frame can last several updates. Disarming after a play limits it to one sound
                // per visit, and showing another frame arms it again, until plays reaches num.
                if (frame != trigger.frame) {
                    trigger.armed = 1;
                } else if (trigger.plays < trigger.num && trigger.sound != nullptr &&
                           trigger.armed) {
                    animEngineCalls().playSoundAt(x, trigger.sound, volume);
                    trigger.plays += 1;
                    trigger.armed = 0;
                }
            }
        }
        ++j;
    }
    for (int i = 0; i < state->triggers.Count(); ++i) {
        sSound *sound = state->triggers[i].sound;
        if (sound != nullptr && sndIsPlaying(sound)) {
            sndSetVolume(sound, volume);
        }
    }
}

void cAnimScript::DrawBack(sPoint point, bool highlight, sDrawState state, uint32_t color) const {
    DrawLayers(point, -255, -1, highlight, state, color);
}

void cAnimScript::DrawFront(sPoint point, bool highlight, sDrawState state, uint32_t color) const {
    DrawLayers(point, 0, 255, highlight, state, color);
}

void cAnimScript::DrawLayers(sPoint point, int minLayer, int maxLayer, bool highlight,
                             sDrawState state, uint32_t color) const {
    if ((timer.flags & sTimer::kStopped) || hidden) {
        return;
    }
    int sx = 0;
    int sy = 0;
    if (const sAnimScriptState *s = FindState(stateHash)) {
        sx = s->x;
        sy = s->y;
    }
    const float f = Fraction();
    for (const sAnimScriptLayer &layer : layers) {
        if (layer.stateHash != stateHash) {
            continue;
        }
        if (!(f >= layer.timeMin && f < layer.timeMax) || layer.layer < minLayer ||
            layer.layer > maxLayer || layer.anim.sprite == nullptr) {
            continue;
        }
        // The offsets are scaled but the caller's point is not: offsets 10 and 5 at scale 2 from x
        // 100 land at 130.
        const sPoint at = sPoint::FromFloats(float(layer.x + sx) * scale + float(point.x),
                                             float(layer.y + sy) * scale + float(point.y));
        const sPointF size = {scale * layer.xs, scale * layer.ys};
        const int frame = GetLayerFrame(layer);
        layer.anim.DrawFrameScaled(size, at, frame);
        // The highlight draws the same frame again on top in the caller's state. DrawEx overwrites
        // the mode's mask, so the state's own mask is passed to keep it.
        if (highlight && !(layer.anim.flags & kAnimAdd)) {
            layer.anim.DrawEx(at, state, state.mask, color, frame, size.x, size.y);
        }
    }
}

void cAnimScript::Clear() {
    timer.Stop();
    // sAnimInstance has no destructor, so emptying the array without Release would leave the
    // references taken by LoadState in place.
    for (sAnimScriptLayer &layer : layers) {
        layer.anim.Release();
    }
    layers.Clear();
    for (sAnimScriptState &s : states) {
        for (int i = 0; i < s.triggers.Count(); ++i) {
            if (sSound *sound = s.triggers[i].sound) {
                sndStop(sound);
                sndStopAndRelease(sound);
                s.triggers[i].sound = nullptr;
            }
        }
        s.triggers.Clear();
    }
    states.Clear();
    stateHash = 0;
}
