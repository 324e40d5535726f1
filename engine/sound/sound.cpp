/*
 * Holds every sound in one registry and does the loading, playing, volume and fading on top of the
 * mixer's buffers. A sound has one or more variants, one of them current; scripts or file names
 * create sounds, and asking for a known name normally gives a new instance that shares the
 * buffers. Stopping and deleting are separate: a sound marked for release is deleted by a later
 * FreeFinished, once its buffer no longer plays. Streams and running fades carry a needs-update
 * flag and are moved on by sndFadeStep. Shared state is guarded by one recursive lock, since these
 * calls nest.
 */
#include "engine/sound/sound.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/app/app_frame.h"
#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/platform/audio/sound_mixer.h"
#include "engine/platform/platform.h"
#include "engine/sound/sound_device.h"
#include "engine/sound/sound_file.h"
#include "engine/sound/sound_internal.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr const char *kMusicScript = "data/snd/music.ini";

// Built on first use, so it does not depend on the order in which static objects of other source
// files are set up. It holds plain pointers; the sounds are deleted by DeleteSound and
// sndDeleteAllSounds.
CBaseCounterManager<sSound> &Registry() {
    static CBaseCounterManager<sSound> registry(600);
    return registry;
}

float g_categoryVolume[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// In milliseconds and above zero, as sndSetFadeTime keeps it; sndFadeStep divides by it.
int g_fadeTime = 1000;
uint32_t g_random = 125423;

int DrawRandom() {
    // A linear congruential generator with wrapping 32-bit arithmetic. Bits 16 to 30 are used, as
    // the low bits of such a generator repeat quickly; the result is 0 to 32767.
    g_random = g_random * 214013u + 2531011u;
    return int((g_random >> 16) & 0x7fff);
}

void DrawVariant(sSound *s) {
    const int count = s->VariantCount();
    // Scales the draw to 0..count-1 without a division: with 3 variants, 32767 * 3 = 98301, and
    // shifted by 15 that is 2. With no variants the index is 0 and Current() still gives null.
    s->SetCurrentVariant((DrawRandom() * count) >> 15);
}

float Clamp(float v, float lo, float hi) {
    // Written as a negated comparison so that a NaN also ends up at the lower bound.
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

bool NameEqual(const char *a, const char *b) {
    return strPathEqual(a, b) == 0;
}

bool IsRegisteredLocked(const sSound *s) {
    if (s == nullptr)
        return false;
    // Compares addresses without following the pointer, so callers may ask about a sound that has
    // been deleted already.
    CBaseCounterManager<sSound> &r = Registry();
    for (int i = 0; i < r.Count(); ++i)
        if (r.At(i) == s)
            return true;
    return false;
}

bool BufferPlaying(sSound *s) {
    CSoundBuffer *b = s->GetDSBuffer();
    uint32_t status = 0;
    return b != nullptr && b->GetStatus(&status) == kAudioOk && (status & kAudioStatusPlaying);
}

// Refreshes the playing flag from the buffer.
bool RefreshPlaying(sSound *s) {
    if (BufferPlaying(s)) {
        s->flags |= kSndFlagPlaying;
        return true;
    }
    s->flags &= ~kSndFlagPlaying;
    return false;
}

void DeleteSound(sSound *s) {
    // The music player drops its pointers first, so neither its current nor its queued music
    // points at the deleted sound.
    sndMusicForget(s);
    Registry().Remove(s);
    delete s;
}

// The volume as the buffer gets it: the variant's range, the category.
void ApplyVolumeValue(sSound *s, float volume) {
    sSoundVariant *v = s->Current();
    if (v == nullptr || v->buffer == nullptr)
        return;
    // With a range of 0.2 to 0.8, volume 0.5 and category volume 0.5: (0.2 + 0.6 * 0.5) * 0.5 =
    // 0.25.
    const float scaled =
        (v->minVolume + (v->maxVolume - v->minVolume) * volume) * g_categoryVolume[s->Category()];
    v->buffer->SetVolume(sndVolumeToDecibels(Clamp(scaled, 0.0f, 1.0f)));
}

// Puts the sound's own volume back on the buffer. Fades call ApplyVolumeValue instead, with a
// passing level that leaves s->volume untouched.
void ApplyVolume(sSound *s) {
    ApplyVolumeValue(s, s->volume);
}

void FreeFinished() {
    CBaseCounterManager<sSound> &r = Registry();
    for (int i = r.Count() - 1; i >= 0; --i) {
        sSound *s = r.At(i);
        // The buffer itself is asked, so a sound that ran to its end without a call to sndStop is
        // freed here too.
        if (s != nullptr && (s->flags & kSndFlagReleaseWhenStopped) && !RefreshPlaying(s))
            DeleteSound(s);
    }
}

sSound *NewRegistered(int slots, const char *name) {
    sSound *s = new sSound(slots);
    s->name = name;
    Registry().Add(s);
    return s;
}

// A new registered instance sharing the source's buffers (streams open their
// own).
sSound *MakeInstance(sSound *src) {
    sSound *s = new sSound(src->variantSlots);
    // The playing, paused, release and fade bits are left out, so the new instance starts idle
    // whatever the source is doing.
    s->flags = src->flags & (kSndCategoryMask | kSndFlagLoop | kSndFlagOnce | kSndVariantCountMask);
    s->volume = src->volume;
    s->name = src->name;
    CSoundMixer *mixer = sndGetMixer();
    for (int i = 0; i < src->variantSlots; ++i) {
        const sSoundVariant &from = src->variants[i];
        sSoundVariant &to = s->variants[i];
        to.fileName = from.fileName;
        to.radiusSquared = from.radiusSquared;
        to.minVolume = from.minVolume;
        to.maxVolume = from.maxVolume;
        to.minFrequency = from.minFrequency;
        to.maxFrequency = from.maxFrequency;
        to.panFactor = from.panFactor;
        // A stream has a reading position of its own and cannot be shared, while a fully loaded
        // buffer is duplicated in the mixer.
        if (from.file != nullptr)
            sndStreamStart(to, s->Category(), s->Loops());
        else if (from.buffer != nullptr && mixer != nullptr)
            mixer->DuplicateBuffer(from.buffer, &to.buffer);
    }
    Registry().Add(s);
    // Needs the variant count copied with the flags above.
    DrawVariant(s);
    return s;
}

sSound *FindByName(const char *name) {
    return Registry().FindIf([name](const sSound *s) { return NameEqual(s->name.c_str(), name); });
}

// ---- script reading ----

const char kAbsent[] = "";

// The key's value in the section, else (when fallback) in [main]; null when
// absent. The text is a rotating buffer of the ini layer: use it at once.
const char *ScriptKey(sFilePath file, const char *section, const char *key, bool fallback) {
    // The default is recognised by its address, not by its text, so this relies on iniGetString
    // handing back the very pointer it was given.
    const char *v = iniGetString(file, section, key, kAbsent);
    if (v == kAbsent && fallback)
        v = iniGetString(file, "main", key, kAbsent);
    return v == kAbsent ? nullptr : v;
}

// Settings missing from the section come from [main], and count as zero when missing there too.
// File names and variant keys are read without that step.
int ScriptInt(sFilePath file, const char *section, const char *key) {
    const char *v = ScriptKey(file, section, key, true);
    return v != nullptr ? iniParseInt(v) : 0;
}

float ScriptFloat(sFilePath file, const char *section, const char *key) {
    const char *v = ScriptKey(file, section, key, true);
    return v != nullptr ? iniParseFloat(v) : 0.0f;
}

void ScriptWarning(const char *text) {
    // The message box needs a running platform back end; without one the text goes to the log.
    if (platGetBackend() != nullptr)
        sysMessageBox(text, "Warning", MB_OK);
    else
        errLog("Warning: %s\n", text);
}

// The file a section names: "music", else "sound", else "name".
gHeapStr ScriptFileName(sFilePath file, const char *section) {
    const char *v = ScriptKey(file, section, "music", false);
    if (v == nullptr)
        v = ScriptKey(file, section, "sound", false);
    if (v == nullptr)
        v = ScriptKey(file, section, "name", false);
    return gHeapStr(v != nullptr ? v : "");
}

void ReadFlags(sSound *s, sFilePath file, const char *section) {
    s->SetCategory(ScriptInt(file, section, "mode") & 3);
    if (ScriptInt(file, section, "loop") != 0)
        s->flags |= kSndFlagLoop;
    else
        s->flags &= ~kSndFlagLoop;
    if (ScriptInt(file, section, "once") != 0)
        s->flags |= kSndFlagOnce;
    else
        s->flags &= ~kSndFlagOnce;
}

void ReadVariant(sSoundVariant &v, sFilePath file, const char *section) {
    v.fileName = ScriptFileName(file, section);
    v.panFactor = ScriptFloat(file, section, "pan");
    if (v.panFactor > 1.0f) {
        v.panFactor = 1.0f;
        ScriptWarning("Sounds script: pan>1");
    }
    v.maxVolume = ScriptFloat(file, section, "maxvolume");
    if (v.maxVolume > 1.0f) {
        v.maxVolume = 1.0f;
        ScriptWarning("Sounds script: maxVolume>1");
    }
    v.minVolume = ScriptFloat(file, section, "minvolume");
    v.maxFrequency = ScriptFloat(file, section, "maxfrq");
    v.minFrequency = ScriptFloat(file, section, "minfrq");
    // No upper frequency, or zero, means the unchanged pitch, whatever minfrq says.
    if (v.maxFrequency == 0.0f) {
        v.maxFrequency = 1.0f;
        v.minFrequency = 1.0f;
    }
    // Squared in 64 bits and capped: a radius of 50000 gives 2500000000, which does not fit an int
    // and becomes INT_MAX.
    const long long r = ScriptInt(file, section, "r");
    const long long squared = r * r;
    v.radiusSquared = squared > INT_MAX ? INT_MAX : int(squared);
}

bool SectionExists(sFilePath file, const char *section) {
    // The first call asks for the size alone; 1 or less means there are no names. The names then
    // come as zero-terminated strings one after another, and the list ends at an empty one, which
    // the zero-filled spare byte guarantees.
    const int needed = iniGetSectionNames(file, nullptr, 0);
    if (needed <= 1)
        return false;
    std::vector<char> names(size_t(needed) + 1, '\0');
    iniGetSectionNames(file, names.data(), needed + 1);
    for (const char *p = names.data(); *p != 0; p += strlen(p) + 1)
        if (strCmpNoCase(p, section) == 0)
            return true;
    return false;
}

// The names are copied before the first visit, so the visitor may read the ini file and add or
// delete sounds.
template <class Visit> void ForEachSection(sFilePath file, Visit visit) {
    const int needed = iniGetSectionNames(file, nullptr, 0);
    if (needed <= 1)
        return;
    std::vector<char> names(size_t(needed) + 1, '\0');
    iniGetSectionNames(file, names.data(), needed + 1);
    for (const char *p = names.data(); *p != 0; p += strlen(p) + 1)
        visit(p);
}

} // namespace

// ---------------------------------------------------------------------------
// sSound
// ---------------------------------------------------------------------------

sSound::sSound(int slots) : variantSlots(slots > 1 ? kSndMaxVariants : 1) {
    // The array has either one slot or the full set; asking for 2 already gives kSndMaxVariants.
    variants = new sSoundVariant[size_t(variantSlots)];
    // A set counts no variants until its loader has filled them, so until then Current() gives
    // null.
    SetVariantCount(variantSlots == 1 ? 1 : 0);
}

sSound::~sSound() {
    for (int i = 0; i < variantSlots; ++i)
        sndReleaseVariant(variants[i]);
    delete[] variants;
}

void sSound::SetCategory(int category) {
    flags = (flags & ~kSndCategoryMask) | (uint32_t(category & 3) << kSndCategoryShift);
}
void sSound::SetFadeMode(int mode) {
    flags = (flags & ~kSndFadeMask) | ((uint32_t(mode) << kSndFadeShift) & kSndFadeMask);
}
void sSound::SetCurrentVariant(int index) {
    // The mask keeps an index that is too large from spilling into the neighbouring flag fields.
    flags = (flags & ~kSndVariantMask) | ((uint32_t(index) << kSndVariantShift) & kSndVariantMask);
}
void sSound::SetVariantCount(int count) {
    flags = (flags & ~kSndVariantCountMask) |
            ((uint32_t(count) << kSndVariantCountShift) & kSndVariantCountMask);
}

sSoundVariant *sSound::Current() {
    // The count tells how many variants are in use and the slots how many exist; the index must be
    // below both. Callers have to expect null, for example from a set that was left empty.
    const int i = CurrentVariant();
    return i < VariantCount() && i < variantSlots ? &variants[i] : nullptr;
}
CSoundBuffer *sSound::GetDSBuffer() {
    sSoundVariant *v = Current();
    return v != nullptr ? v->buffer : nullptr;
}
CFileSND *sSound::GetFile() {
    sSoundVariant *v = Current();
    return v != nullptr ? v->file : nullptr;
}
const char *sSound::RegistryName() const {
    if (!name.Empty())
        return name.c_str();
    return variants[0].fileName.c_str();
}

// ---------------------------------------------------------------------------
// Registry and scripts
// ---------------------------------------------------------------------------

sSound *sndRegistryAt(int slot) {
    Guard g(sndLock());
    return Registry().At(slot);
}
int sndRegistryCount() {
    Guard g(sndLock());
    return Registry().Count();
}
int sndIsRegistered(const sSound *sound) {
    Guard g(sndLock());
    return IsRegisteredLocked(sound) ? 1 : 0;
}

void sndDeleteAllSounds() {
    Guard g(sndLock());
    // Null makes the music player drop its current music and its queue in one go, before the
    // sounds behind them are deleted.
    sndMusicForget(nullptr);
    CBaseCounterManager<sSound> &r = Registry();
    for (int i = r.Count() - 1; i >= 0; --i) {
        sSound *s = r.At(i);
        if (s != nullptr) {
            r.Remove(s);
            delete s;
        }
    }
}

// A section that names a file gives a sound with one variant. If a registered sound already has
// this name or uses this file, its buffers are shared instead of being loaded again. A section
// without a file is a set, whose variants are described by other sections. The result is
// registered in both cases.
sSound *sndLoadScriptSound(sFilePath file, const char *section) {
    if (section == nullptr || section[0] == 0)
        return nullptr;
    Guard g(sndLock());
    gHeapStr fileName = ScriptFileName(file, section);
    sSound *s = nullptr;
    if (!fileName.Empty()) {
        sSound *existing = Registry().FindIf([&](sSound *o) {
            if (NameEqual(o->name.c_str(), section))
                return true;
            for (int i = 0; i < o->VariantCount() && i < o->variantSlots; ++i)
                if (NameEqual(o->variants[i].fileName.c_str(), fileName.c_str()))
                    return true;
            return false;
        });
        if (existing != nullptr) {
            s = MakeInstance(existing);
            // Found through its file, the sound still answers to this section.
            s->name = section;
            // The section describes one file: the instance plays the shared
            // buffer of that file, which in a set of variants need not be
            // the first one. The other variants are not used.
            int same = 0;
            for (int i = 0; i < existing->VariantCount() && i < existing->variantSlots; ++i) {
                if (NameEqual(existing->variants[i].fileName.c_str(), fileName.c_str())) {
                    same = i;
                    break;
                }
            }
            if (same != 0) {
                // Swapped rather than copied, so that each buffer keeps one owner. If the file is
                // variant 2, its buffer moves to slot 0 and the old first buffer to slot 2, where
                // the loop below releases it with the rest.
                sSoundVariant &first = s->variants[0];
                sSoundVariant &match = s->variants[same];
                std::swap(first.buffer, match.buffer);
                std::swap(first.file, match.file);
                std::swap(first.streamed, match.streamed);
                std::swap(first.played, match.played);
            }
            for (int i = 1; i < s->variantSlots; ++i)
                sndReleaseVariant(s->variants[i]);
        } else {
            s = NewRegistered(1, section);
        }
        // This section's own settings replace those the instance took over from the sound it was
        // made from.
        ReadFlags(s, file, section);
        ReadVariant(s->variants[0], file, section);
        // The instance came with the count of its source, which may be larger than the one variant
        // kept here.
        s->SetVariantCount(1);
        sndStreamStart(s->variants[0], s->Category(), s->Loops());
    } else {
        s = NewRegistered(kSndMaxVariants, section);
        ReadFlags(s, file, section);
        int count = 0;
        // The value of "event0", or else "name0", is the section that describes the first variant,
        // and so on. The first number without a value ends the set: with event0, event1 and event3
        // there are two variants.
        for (int i = 0; i < kSndMaxVariants; ++i) {
            char key[16];
            strFormat(key, sizeof key, "event%d", i);
            const char *value = ScriptKey(file, section, key, false);
            if (value == nullptr) {
                strFormat(key, sizeof key, "name%d", i);
                value = ScriptKey(file, section, key, false);
            }
            const gHeapStr variantSection(value != nullptr ? value : "");
            if (variantSection.Empty())
                break;
            ReadVariant(s->variants[i], file, variantSection.c_str());
            sndStreamStart(s->variants[i], s->Category(), s->Loops());
            ++count;
        }
        s->SetVariantCount(count);
    }
    // Drawn again because the count may have changed since MakeInstance drew; with a single
    // variant the index becomes 0.
    DrawVariant(s);
    return s;
}

void sndLoadScript(sFilePath file) {
    Guard g(sndLock());
    ForEachSection(file, [&](const char *section) {
        if (strCmpNoCase(section, "main") != 0)
            sndLoadScriptSound(file, section);
    });
}

void sndUnloadScript(sFilePath file) {
    Guard g(sndLock());
    ForEachSection(file, [&](const char *section) {
        sSound *s = FindByName(section);
        if (s != nullptr)
            DeleteSound(s);
    });
}

// ---------------------------------------------------------------------------
// Instances and playing
// ---------------------------------------------------------------------------

sSound *sndGetSound(const char *name, int category) {
    if (name == nullptr || name[0] == 0)
        return nullptr;
    Guard g(sndLock());
    sSound *found = FindByName(name);
    if (found != nullptr) {
        // A once-sound is handed out itself and not as a copy, so it cannot overlap with itself:
        // while it plays the caller gets null.
        if (found->IsOnce())
            return RefreshPlaying(found) ? nullptr : found;
        return MakeInstance(found);
    }
    // An unknown name is accepted as a file when it ends in wav or ogg. Other names give null,
    // which sndGetMusic takes as the sign to look in the music script.
    if (strHasExtension(name, "wav") == nullptr && strHasExtension(name, "ogg") == nullptr)
        return nullptr;
    sSound *s = NewRegistered(1, name);
    s->SetCategory(category);
    s->variants[0].fileName = name;
    sndStreamStart(s->variants[0], s->Category(), s->Loops());
    return s;
}

namespace {

sSound *PlayNamed(const char *name, int category) {
    // Finished sounds are cleared away on each request, even one that is then refused.
    FreeFinished();
    if (name == nullptr || name[0] == 0 || sndIsInited() == 0)
        return nullptr;
    // A category that is as good as silent creates no sound at all.
    if (g_categoryVolume[category & 3] < 0.01f)
        return nullptr;
    sSound *s = sndGetSound(name, category);
    // Nobody has to give this sound back: it is deleted some time after it stops. A once-sound
    // stays registered, to be handed out again.
    if (s != nullptr && !s->IsOnce())
        s->flags |= kSndFlagReleaseWhenStopped;
    return s;
}

} // namespace

// The returned pointer can go stale once the sound has ended, because a later call may delete it.
// sndIsRegistered, sndStop and sndIsPlaying check it against the registry; the volume, pan and
// frequency setters do not.
sSound *sndPlay(const char *name, int category) {
    Guard g(sndLock());
    sSound *s = PlayNamed(name, category);
    if (s != nullptr)
        sndPlaySound(s, 0);
    return s;
}

sSound *sndPlayEx(const char *name, int category, float volume, float pan, float frequency) {
    Guard g(sndLock());
    sSound *s = PlayNamed(name, category);
    if (s == nullptr)
        return nullptr;
    // A negative volume or frequency leaves that setting as it is. Pan has no such value, since
    // negative numbers are one of its sides.
    if (volume >= 0.0f)
        sndSetVolume(s, volume);
    if (frequency >= 0.0f)
        sndSetFrequency(s, frequency);
    sndSetPan(s, pan);
    sndPlaySound(s, 0);
    return s;
}

void sndPlaySound(sSound *s, int loop) {
    if (s == nullptr)
        return;
    Guard g(sndLock());
    // A loop value of -1 keeps the flag the sound already has; the restarts after a pause or a
    // change of variant use it.
    if (loop != -1) {
        if (loop != 0)
            s->flags |= kSndFlagLoop;
        else
            s->flags &= ~kSndFlagLoop;
    }
    CSoundBuffer *buffer = s->GetDSBuffer();
    if (buffer == nullptr)
        return;
    uint32_t status = 0;
    buffer->GetStatus(&status);
    ApplyVolume(s);
    const bool streaming = s->GetFile() != nullptr;
    if (streaming) {
        s->flags |= kSndFlagNeedsUpdate;
        // A step of 0 ms uses up no fade time but sets the level a running fade asks for, so the
        // sound does not begin at full volume.
        sndFadeStep(s, 0);
        // The step may have moved to another variant.
        buffer = s->GetDSBuffer();
        if (buffer == nullptr)
            return;
    }
    // A stream's buffer holds a part of the data at a time and has to go round, even for a sound
    // played once. The end of such a sound is found in sndFadeStep, by the bytes played.
    buffer->Play(s->Loops() || streaming ? kAudioPlayLooping : 0);
    s->flags |= kSndFlagPlaying;
}

void sndStop(sSound *s) {
    Guard g(sndLock());
    if (!IsRegisteredLocked(s))
        return;
    s->flags &= ~kSndFlagNeedsUpdate;
    sSoundVariant *v = s->Current();
    if (v != nullptr && v->buffer != nullptr &&
        ((s->flags & kSndFlagPlaying) != 0 || BufferPlaying(s))) {
        v->buffer->Stop();
        // Stop alone keeps the position, which is what sndOnActivate uses for its pause; here the
        // next play has to begin at the start.
        v->buffer->SetCurrentPosition(0);
        if (v->file != nullptr)
            sndStreamRefill(*v, s->Loops());
    }
    s->flags &= ~kSndFlagPlaying;
}

void sndStopAndRelease(sSound *s) {
    Guard g(sndLock());
    // This may delete the sound passed in, if it was marked before and has run out. The registry
    // check therefore has to come after it.
    FreeFinished();
    if (!IsRegisteredLocked(s))
        return;
    sndStop(s);
    // The sound is marked and not deleted here, so a fade callback can release its own sound while
    // sndFadeStep is still on the call stack.
    if (!s->IsOnce())
        s->flags |= kSndFlagReleaseWhenStopped;
}

int sndIsPlaying(sSound *s) {
    Guard g(sndLock());
    if (!IsRegisteredLocked(s))
        return 0;
    return RefreshPlaying(s) ? 1 : 0;
}

void sndStopCategory(int category) {
    Guard g(sndLock());
    CBaseCounterManager<sSound> &r = Registry();
    for (int i = 0; i < r.Count(); ++i) {
        sSound *s = r.At(i);
        if (s != nullptr && s->Category() == (category & 3) && RefreshPlaying(s))
            sndStop(s);
    }
}

// ---------------------------------------------------------------------------
// Volume, pan, frequency
// ---------------------------------------------------------------------------

void sndSetVolume(sSound *s, float volume) {
    if (s == nullptr)
        return;
    Guard g(sndLock());
    // The stored value is free of the variant's range and the category volume, so
    // sndSetCategoryVolume can apply it again at any time.
    s->volume = Clamp(volume, 0.0f, 1.0f);
    ApplyVolume(s);
}

void sndSetPan(sSound *s, float pan) {
    if (s == nullptr)
        return;
    Guard g(sndLock());
    sSoundVariant *v = s->Current();
    if (v == nullptr || v->buffer == nullptr)
        return;
    // The variant's factor narrows the pan: -1 with a factor of 0.5 becomes -0.5.
    v->buffer->SetPan(sndPanToDecibels(Clamp(pan, -1.0f, 1.0f) * v->panFactor));
}

void sndSetFrequency(sSound *s, float factor) {
    if (s == nullptr)
        return;
    Guard g(sndLock());
    CSoundBuffer *buffer = s->GetDSBuffer();
    if (buffer == nullptr)
        return;
    sWaveFormat format{};
    buffer->GetFormat(&format);
    // The factor is relative to the buffer's own sample rate, not to the frequency set last, so
    // repeated calls do not add up.
    buffer->SetFrequency(sndFactorToFrequency(factor, format.samplesPerSec));
}

float sndGetVolume(sSound *s) {
    if (s == nullptr)
        return 1.0f;
    Guard g(sndLock());
    sSoundVariant *v = s->Current();
    if (v == nullptr || v->buffer == nullptr)
        return 1.0f;
    const float category = g_categoryVolume[s->Category()];
    // Dividing by a category volume near zero would give a meaningless level, so the stored value
    // is used.
    if (category < 0.01f) {
        s->volume = Clamp(s->volume, 0.0f, 1.0f);
        return s->volume;
    }
    int db = kAudioVolumeMin;
    v->buffer->GetVolume(&db);
    // The reverse of the example in ApplyVolumeValue: a buffer level of 0.25 with category volume
    // 0.5 gives 0.5, and (0.5 - 0.2) / 0.6 = 0.5. Without a range the level is taken as it is.
    float level = sndDecibelsToVolume(db) / category;
    // Back through the variant's range, as ApplyVolume went forward.
    const float range = v->maxVolume - v->minVolume;
    if (range > 0.0f)
        level = (level - v->minVolume) / range;
    s->volume = Clamp(level, 0.0f, 1.0f);
    return s->volume;
}

void sndSetCategoryVolume(float volume, int category) {
    Guard g(sndLock());
    const int c = category & 3;
    g_categoryVolume[c] = Clamp(volume, 0.0f, 1.0f);
    CBaseCounterManager<sSound> &r = Registry();
    for (int i = 0; i < r.Count(); ++i) {
        sSound *s = r.At(i);
        if (s != nullptr && s->Category() == c)
            ApplyVolume(s);
    }
}

float sndGetCategoryVolume(int category) {
    Guard g(sndLock());
    return g_categoryVolume[category & 3];
}

// ---------------------------------------------------------------------------
// Fades
// ---------------------------------------------------------------------------

void sndSetFadeTime(int milliseconds) {
    Guard g(sndLock());
    // Rounded down to a multiple of 50: 1234 becomes 1200. A value below 50 gives 0 and so falls
    // back to 1000.
    const int t = milliseconds > 0 ? milliseconds - milliseconds % 50 : 0;
    g_fadeTime = t > 0 ? t : 1000;
}

int sndGetFadeTime() {
    Guard g(sndLock());
    return g_fadeTime;
}

void sndSetFade(sSound *s, int mode, SndFadeCallback callback) {
    if (s == nullptr)
        return;
    Guard g(sndLock());
    // A new fade replaces the running one completely; the earlier callback is dropped without
    // being called.
    s->SetFadeMode(mode);
    s->flags |= kSndFlagNeedsUpdate;
    s->fadeTimeLeft = g_fadeTime;
    s->fadeCallback = callback;
    // A fade-in begins silent at once and does not wait for the first step.
    if ((mode & (kSndFadeStreamIn | kSndFadeTimedIn)) != 0) {
        CSoundBuffer *b = s->GetDSBuffer();
        if (b != nullptr)
            b->SetVolume(kAudioVolumeMin);
    }
}

namespace {

void EndFade(sSound *s) {
    // A stream has to be fed after the fade as well, so it keeps its update flag.
    if (s->GetFile() == nullptr)
        s->flags &= ~kSndFlagNeedsUpdate;
    // Fade mode bits 8 to 11 of the flags: the timed and ending modes.
    s->flags &= ~(0xFu << 8);
    s->fadeTimeLeft = 0;
    SndFadeCallback callback = s->fadeCallback;
    // Cleared before the call, and the call comes last: the callback may start a new fade on this
    // sound, and clearing afterwards would wipe that out.
    s->fadeCallback = nullptr;
    if (callback != nullptr)
        callback(s);
}

} // namespace

// Moves the sound on by the elapsed time. It first deals with a stream that has played to its end,
// then sets the level for a timed fade or for a fade tied to the stream's position. Timed fades
// finish in EndFade, which runs the callback.
void sndFadeStep(sSound *s, int elapsedMs) {
    Guard g(sndLock());
    s->fadeTimeLeft -= elapsedMs;
    const int mode = s->FadeMode();
    CFileSND *file = s->GetFile();
    sSoundVariant *v = s->Current();
    if (file != nullptr && v != nullptr && v->played >= file->GetDataSize()) {
        if (!s->Loops())
            sndStop(s);
        // A set changes its variant at each end of the stream. The old one is stopped and gets its
        // full volume back before the draw, since after it Current() may be another variant.
        if (s->VariantCount() > 1) {
            sndStop(s);
            ApplyVolume(s);
            DrawVariant(s);
            if (s->Loops())
                sndPlaySound(s, -1);
        }
        if (mode & kSndFadeEndOnStream) {
            EndFade(s);
            return;
        }
    }
    const int fade = g_fadeTime;
    const int left = s->fadeTimeLeft;
    // A fade that ends on time goes straight to EndFade when its time is up. The sound is not
    // stopped here; that is left to the callback, as CrossFadeEnd and StopFadeEnd do.
    if (!((mode & kSndFadeEndOnTime) && left <= 0)) {
        if (mode & (kSndFadeTimedIn | kSndFadeTimedOut)) {
            if (mode & kSndFadeTimedIn) {
                if (left > 0 && left <= fade) {
                    // With a fade time of 1000 and 950 left, a fade-in stands at 0.05 of the
                    // volume; the fade-out below stands at 0.95.
                    ApplyVolumeValue(s, s->volume * float(fade - left) / float(fade));
                    return;
                }
            } else {
                if (left > 0 && left <= fade) {
                    ApplyVolumeValue(s, s->volume * float(left) / float(fade));
                    return;
                }
                if (left <= 0)
                    sndStop(s);
            }
            // The time is up: the full level is put back on the buffer, also after a fade-out has
            // stopped the sound, so that its next play is not silent.
            ApplyVolume(s);
        } else {
            // Fetched again, because the change of variant above may have given the sound another
            // file.
            file = s->GetFile();
            if (file == nullptr)
                return;
            const sWaveFormat &f = file->GetFormat();
            // For 16-bit stereo at 44100 Hz this is 4 * 44100 = 176400.
            const float bytesPerSecond = float(uint32_t(f.blockAlign) * f.samplesPerSec);
            const uint32_t dataSize = file->GetDataSize();
            if (bytesPerSecond <= 0.0f || dataSize == 0)
                return;
            const float seconds = float(fade) / 1000.0f;
            const float length = float(dataSize) / bytesPerSecond;
            // A looping stream may count past its size, so the remainder gives the place within
            // the current pass. Current() is not null here, since a file was found through it.
            const float position = float(s->Current()->played % dataSize) / bytesPerSecond;
            // With a fade time of 1000 and 44100 of those 176400 bytes played, the position is
            // 0.25 s and the level a quarter of the volume.
            if ((mode & kSndFadeStreamIn) && position < seconds) {
                ApplyVolumeValue(s, s->volume * position / seconds);
                return;
            }
            if ((mode & kSndFadeStreamOut) && position > length - seconds) {
                // In a stream of 60 s with a fade of 1 s, position 59.25 gives 0.75 of the volume.
                ApplyVolumeValue(s, s->volume * (length - position) / seconds);
                return;
            }
            // Past the faded part: the full volume, so that a fade in that
            // stepped over its last point does not stay below it.
            if (mode & (kSndFadeStreamIn | kSndFadeStreamOut))
                ApplyVolume(s);
            // Returns without EndFade, so the mode stays set and a looping stream fades again on
            // its next pass.
            return;
        }
    }
    EndFade(s);
}

// ---------------------------------------------------------------------------
// Activation, music, debug
// ---------------------------------------------------------------------------

void sndOnActivate(int active) {
    Guard g(sndLock());
    CBaseCounterManager<sSound> &r = Registry();
    if (active == 0) {
        for (int i = r.Count() - 1; i >= 0; --i) {
            sSound *s = r.At(i);
            if (s == nullptr || !RefreshPlaying(s))
                continue;
            // Marks the sounds that were playing, so that activation starts these again and leaves
            // the idle ones alone.
            s->flags |= kSndFlagPaused;
            if (CSoundBuffer *b = s->GetDSBuffer())
                b->Stop();
            // Without the update flag a paused stream is not marked for feeding; sndPlaySound sets
            // it again on return.
            s->flags &= ~(kSndFlagPlaying | kSndFlagNeedsUpdate);
        }
        return;
    }
    for (int i = 0; i < r.Count(); ++i) {
        sSound *s = r.At(i);
        if (s == nullptr || (s->flags & kSndFlagPaused) == 0)
            continue;
        s->flags &= ~kSndFlagPaused;
        // The buffer was stopped without a rewind, so a sound goes on from where it was, with its
        // loop flag unchanged.
        sndPlaySound(s, -1);
    }
}

sSound *sndGetMusic(const char *name) {
    if (name == nullptr || name[0] == 0)
        return nullptr;
    Guard g(sndLock());
    sSound *s = sndGetSound(name, kSndCategoryMusic);
    if (s != nullptr)
        return s;
    // Checked first, because sndLoadScriptSound registers an empty sound even for a section that
    // does not exist.
    if (!SectionExists(kMusicScript, name))
        return nullptr;
    return sndLoadScriptSound(kMusicScript, name);
}

void sndDBGOut() {
    Guard g(sndLock());
    errLog("--------------- sndDBGOut() - START -------------\n");
    CBaseCounterManager<sSound> &r = Registry();
    for (int i = 0; i < r.Count(); ++i) {
        sSound *s = r.At(i);
        if (s == nullptr)
            continue;
        const char *kind = s->Category() == 1 ? "MUSIC " : s->Category() == 0 ? "SOUND " : "";
        errLog("SoundLib[%d]: %sname=%s bQuant=%d bAuto=%d IsPlay=%d\n", i, kind, s->name.c_str(),
               (s->flags & kSndFlagNeedsUpdate) ? 1 : 0,
               (s->flags & kSndFlagReleaseWhenStopped) ? 1 : 0,
               (s->flags & kSndFlagPlaying) ? 1 : 0);
    }
    errLog("--------------- sndDBGOut() - FINISH -------------\n");
}
