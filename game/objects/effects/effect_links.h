#pragma once

// What the screen effects need from the level and the sound scripts, kept as
// small hooks that the owners of those parts install. Until one is installed
// the effects go on without it: no sound is played and no totem is found.

namespace FxManager {

// Plays a sound of the sound scripts by name once; x is the screen x for the
// pan (INT32_MIN: no pan), volume 0..1.
using PlaySoundAtFn = void (*)(const char *name, int x, float volume);
void SetPlaySoundAt(PlaySoundAtFn play);
void PlaySoundAt(const char *name, int x, float volume);

// The totems of the running level, by object id.
class cTotemDirectory {
public:
    virtual ~cTotemDirectory() = default;
    // False when no totem has that id.
    virtual bool GetFireLevel(int id, int *level) const = 0;
    virtual void SetFireLevel(int id, int level) = 0;
};

// The directory of the running level (null: none).
void SetTotemDirectory(cTotemDirectory *directory);
cTotemDirectory *GetTotemDirectory();

} // namespace FxManager
