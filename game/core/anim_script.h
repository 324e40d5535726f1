#pragma once

#include <cstdint>

#include "engine/gfx/draw_batch.h"
#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/core/animation_instance.h"
#include "game/core/timers.h"

struct sSound;

// A sound of a state that plays when a layer reaches a frame.
struct sAnimScriptSound {
    int layerIndex = 0; // the layer's ordinal among its state's layers
    int frame = 0;
    int plays = 0; // since the state (re)started
    int num = 0;   // most plays per state run
    int reserved0 = 0;
    int reserved1 = 0;
    uint8_t armed = 1;
    uint8_t enabled = 1;
    sSound *sound = nullptr;
};

struct sAnimScriptState {
    uint32_t nameHash = 0;
    int x = 0;
    int y = 0;
    int period = 0;
    gSmallArray<sAnimScriptSound, 5> triggers;
    gFixedStr<100> soundSection;
};

struct sAnimScriptLayer {
    uint32_t stateHash = 0;
    sAnimInstance anim;
    int x = 0;
    int y = 0;
    float xs = 1.0f;
    float ys = 1.0f;
    int layer = 0; // below 0: behind the owner; 0..255: in front
    float timeMin = 0.0f;
    float timeMax = 0.0f;
    uint8_t isCycle = 0;
    gFixedStr<100> name;
};

// A layered animation script: named states read from an ini file, each a set
// of animation layers placed at offsets and visible during a window of the
// state's period, with sounds that fire when a layer reaches a frame. One
// timer drives the current state.
class cAnimScript {
public:
    float volume = 1.0f;
    uint8_t fading = 0; // the volume falls by 0.01 per update
    int x = 0;          // screen position of the script's sounds
    int y = 0;
    gFixedStr<100> fileName;
    sTimer timer = {0, 0, sTimer::kStopped};
    uint32_t stateHash = 0;
    gArray<sAnimScriptLayer> layers;
    gArray<sAnimScriptState> states;
    float scale = 1.0f;
    uint8_t hidden = 0;
    uint8_t soundsOn = 1;

    cAnimScript();
    ~cAnimScript();
    cAnimScript(const cAnimScript &) = delete;
    cAnimScript &operator=(const cAnimScript &) = delete;

    // Adds the state of that section of the file.
    void LoadState(const char *file, const char *section);
    // ms 0 loops the state over its own period; other values play it once
    // over ms.
    void SetState(const char *name, int ms);
    void Restart();
    void ResetSoundTriggers();
    // True when the script's period completed.
    bool Update(int dt);
    // Layers -255..-1, drawn before the owner.
    void DrawBack(sPoint point, bool highlight, sDrawState state, uint32_t color) const;
    // Layers 0..255, drawn after the owner.
    void DrawFront(sPoint point, bool highlight, sDrawState state, uint32_t color) const;
    void DrawLayers(sPoint point, int minLayer, int maxLayer, bool highlight, sDrawState state,
                    uint32_t color) const;
    // The layer's local time in ms.
    int GetLayerTime(const sAnimScriptLayer &layer) const;
    // The frame of the layer's animation at its local time.
    int GetLayerFrame(const sAnimScriptLayer &layer) const;
    // Stops the script and drops every state and layer, releasing their
    // sounds and animations.
    void Clear();

    sAnimScriptState *FindState(uint32_t hash);
    const sAnimScriptState *FindState(uint32_t hash) const;

private:
    void UpdateSounds();
    float Fraction() const;
};
