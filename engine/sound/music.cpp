/*
 * Keeps one current piece of music and at most one waiting request, both as pointers to sounds
 * that the sound registry owns. A cross-fade queues the next piece and fades out the current one;
 * the fade's end callback then releases the old piece and starts the queued one. The public calls
 * take the recursive sound lock, so the callbacks and the nested sound calls can take it again.
 */
#include "engine/sound/music.h"

#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// A request waiting for the fade-out of the current music. Its music is
// obtained when it is queued, on the caller's thread, so that the end of the
// fade (which may run on the sound thread) only stops, swaps and plays.
struct sMusicRequest {
    // Kept apart from the music pointer, since a request whose name gave no music is still queued:
    // its fade-out runs to the end and then nothing starts.
    bool queued = false;
    gHeapStr name;
    int flags = 0;
    int loop = 0;
    sSound *music = nullptr;
};

sSound *g_current = nullptr;
int g_currentFlags = 0;
int g_currentLoop = 0;
sMusicRequest g_queue;

void ClearQueue() {
    // The queue is emptied before the release, because the release can delete finished sounds and
    // so come back through sndMusicForget.
    sSound *music = g_queue.music;
    g_queue.queued = false;
    g_queue.music = nullptr;
    g_queue.name.Clear();
    // The instance never played: give it back.
    if (music != nullptr)
        sndStopAndRelease(music);
}

void Forget() {
    g_current = nullptr;
}

void StartCurrent(sSound *music, int flags, int loop) {
    g_current = music;
    g_currentFlags = flags;
    g_currentLoop = loop;
    if (music == nullptr)
        return;
    // Set before playing, so that the fade step inside sndPlaySound already finds the mode and a
    // stream starts at its faded level.
    if (flags & kSndMusicCrossFade)
        sndSetFade(music, kSndFadeStreamIn, nullptr);
    sndPlaySound(music, loop);
}

void CrossFadeEnd(sSound *old) {
    sndStopAndRelease(old);
    Forget();
    if (!g_queue.queued)
        return;
    sSound *next = g_queue.music;
    const int flags = g_queue.flags;
    const int loop = g_queue.loop;
    g_queue.music = nullptr;
    g_queue.queued = false;
    g_queue.name.Clear();
    StartCurrent(next, flags, loop);
}

void StopFadeEnd(sSound *old) {
    sndStopAndRelease(old);
    // Another piece may have become current meanwhile; that one must stay.
    if (g_current == old)
        Forget();
}

int Handle(const char *name, int flags, int loop) {
    // Also taken when there is no current music, since sndIsPlaying gives 0 for null.
    if (sndIsPlaying(g_current) == 0) {
        ClearQueue();
        if (g_current != nullptr)
            sndStopAndRelease(g_current);
        Forget();
        StartCurrent(sndGetMusic(name), flags, loop);
        return g_current != nullptr ? 1 : 0;
    }
    ClearQueue();
    // strPathEqual gives 0 for equal names, so this branch is a change of music.
    if (strPathEqual(name, g_current->name.c_str()) != 0) {
        if (flags & kSndMusicCrossFade) {
            sSound *next = sndGetMusic(name);
            g_queue.queued = true;
            g_queue.name = name;
            g_queue.flags = flags;
            g_queue.loop = loop;
            g_queue.music = next;
            sndSetFade(g_current, kSndFadeTimedOut | kSndFadeEndOnTime, &CrossFadeEnd);
            return next != nullptr ? 1 : 0;
        }
        sndStopAndRelease(g_current);
        Forget();
        StartCurrent(sndGetMusic(name), flags, loop);
        return g_current != nullptr ? 1 : 0;
    }
    g_currentFlags = flags;
    g_currentLoop = loop;
    // The same music while it fades out for another: the fade is turned round, and the null
    // callback keeps CrossFadeEnd from running.
    const int mode = g_current->FadeMode();
    if ((flags & kSndMusicCrossFade) && (mode & (kSndFadeStreamOut | kSndFadeTimedOut))) {
        sndSetFade(g_current, kSndFadeTimedIn, nullptr);
    } else {
        sndSetFade(g_current, 0, nullptr);
        sndSetVolume(g_current, sndGetVolume(g_current));
    }
    return 1;
}

} // namespace

void sndMusicForget(const sSound *sound) {
    if (sound == nullptr || sound == g_current)
        g_current = nullptr;
    if (sound == nullptr || sound == g_queue.music)
        g_queue.music = nullptr;
    if (sound == nullptr) {
        g_queue.queued = false;
        g_queue.name.Clear();
    }
}

int sndPlayMusic(const char *name, int flags, int loop) {
    Guard g(sndLock());
    if (name != nullptr && name[0] != 0)
        return Handle(name, flags, loop);
    if (sndIsPlaying(g_current) != 0)
        return 1;
    if (g_current == nullptr)
        return 0;
    // Copied, because Handle releases the sound that owns this text before it looks the name up
    // again.
    const gHeapStr own(g_current->name);
    return Handle(own.c_str(), g_currentFlags, g_currentLoop);
}

void sndStopMusic(int flags) {
    Guard g(sndLock());
    ClearQueue();
    if ((flags & kSndMusicFadeOut) && sndIsPlaying(g_current) != 0) {
        sndSetFade(g_current, kSndFadeTimedOut | kSndFadeEndOnTime, &StopFadeEnd);
        return;
    }
    if (g_current != nullptr)
        sndStopAndRelease(g_current);
    Forget();
}

void sndStopMusicNow() {
    Guard g(sndLock());
    ClearQueue();
    if (g_current != nullptr)
        sndStopAndRelease(g_current);
    Forget();
}

int sndIsMusicPlaying() {
    Guard g(sndLock());
    return g_current != nullptr ? sndIsPlaying(g_current) : 0;
}
