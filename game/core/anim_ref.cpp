/*
 * Stores references to table animations, with their offsets, as ini keys or as binary values and
 * reads them back. On the way out the pointer becomes an id or the hash of one, and on the way in
 * Core::cAnimationManager turns that back into its instance. The animations must therefore be in
 * the table before references to them are read. The lists repeat the single form, under numbered
 * keys in ini and after a count in binary.
 */
#include "game/core/anim_ref.h"

#include "engine/data/ini_file.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"

namespace {

// "NULL" and "Null" count as none too, as the compare ignores case.
bool IsNone(const char *id) {
    return id == nullptr || id[0] == 0 || strCmpNoCase(id, "null") == 0;
}

bool IsEmpty(const char *text) {
    return text == nullptr || text[0] == 0;
}

bool IsEmptyPath(const sFilePath &file) {
    return file.IsNull() || file.Length() == 0;
}

// The id the reference names in the table; null when none.
const char *IdOf(const sAnimInstance *anim) {
    if (anim == nullptr) {
        return nullptr;
    }
    return Core::cAnimationManager::Instance().GetIdByHash(anim->idHash);
}

} // namespace

bool sAnimRef::ReadIni(const char *name, sFilePath file, const char *section) {
    gFixedStr<128> key;
    // With the name "fire" the keys are "anim_fire", "animDelta_firex" and "animDelta_firey".
    key.Format("anim_%s", name);
    char id[kIniReadBufferSize];
    strCopyN(id, iniGetString(file, section, key.text, ""), kIniReadBufferSize);
    if (IsNone(id)) {
        return false;
    }
    anim = Core::cAnimationManager::Instance().Get(id);
    // For an unknown id the pointer has already been replaced by null, while dx and dy keep their
    // old values.
    if (anim == nullptr) {
        return false;
    }
    key.Format("animDelta_%sx", name);
    dx = iniGetInt(file, section, key.text, 0);
    key.Format("animDelta_%sy", name);
    dy = iniGetInt(file, section, key.text, 0);
    return true;
}

void sAnimRef::ReadBin(cBinaryStream &stream) {
    const uint32_t hash = uint32_t(stream.ReadInt());
    anim = Core::cAnimationManager::Instance().GetByHash(hash);
    // The offsets are read even after an unknown hash, so that the next entry starts at the right
    // place in the stream.
    dx = stream.ReadInt();
    dy = stream.ReadInt();
}

void sAnimRef::WriteIni(sFilePath file, const char *section, const char *name) const {
    if (IsEmptyPath(file) || IsEmpty(section)) {
        return;
    }
    // A null animation is written as an empty id, which ReadIni takes as none; the offsets are
    // written all the same.
    const char *id = IdOf(anim);
    gFixedStr<128> key;
    key.Format("anim_%s", name != nullptr ? name : "");
    iniSetString(file, section, key.text, id != nullptr ? id : "", 0);
    key.Format("animDelta_%sx", name != nullptr ? name : "");
    iniSetInt(file, section, key.text, dx, 0);
    key.Format("animDelta_%sy", name != nullptr ? name : "");
    iniSetInt(file, section, key.text, dy, 0);
}

void sAnimRef::WriteBin(cBinaryStream &stream) const {
    stream.WriteInt(int32_t(HashString(IdOf(anim))));
    stream.WriteInt(dx);
    stream.WriteInt(dy);
}

void ReadAnimRefListIni(const char *name, sFilePath file, const char *section,
                        gArray<sAnimRef> &list) {
    gFixedStr<128> key;
    char id[kIniReadBufferSize];
    // Entries are added to what the list already holds. With a known, an unknown, a known and an
    // empty id at 0 to 3, it gains entries 0 and 2.
    for (int i = 0;; ++i) {
        key.Format("anim_%s%d", name, i);
        strCopyN(id, iniGetString(file, section, key.text, ""), kIniReadBufferSize);
        if (IsNone(id)) {
            return;
        }
        sAnimRef ref;
        ref.anim = Core::cAnimationManager::Instance().Get(id);
        if (ref.anim == nullptr) {
            continue;
        }
        key.Format("animDelta_%s%dx", name, i);
        ref.dx = iniGetInt(file, section, key.text, 0);
        key.Format("animDelta_%s%dy", name, i);
        ref.dy = iniGetInt(file, section, key.text, 0);
        list.PushBack(ref);
    }
}

void ReadAnimRefListBin(gArray<sAnimRef> &list, cBinaryStream &stream) {
    const int32_t count = stream.ReadInt();
    // A negative count reads nothing, and a count larger than the data ends when the stream fails.
    for (int32_t i = 0; i < count && !stream.HasFailed(); ++i) {
        sAnimRef ref;
        ref.ReadBin(stream);
        // Checked again after the read, so that an entry cut short is not added.
        if (stream.HasFailed()) {
            return;
        }
        list.PushBack(ref);
    }
}

void WriteAnimRefListIni(sFilePath file, const char *section, const char *name,
                         const gArray<sAnimRef> &list) {
    if (list.Empty() || IsEmptyPath(file) || IsEmpty(section) || IsEmpty(name)) {
        return;
    }
    gFixedStr<128> indexed;
    for (int i = 0; i < list.Count(); ++i) {
        // Index 2 of "fire" gives the name "fire2" and so the key "anim_fire2", the form
        // ReadAnimRefListIni looks for.
        indexed.Format("%s%d", name, i);
        list[i].WriteIni(file, section, indexed.text);
    }
}

void WriteAnimRefListBin(cBinaryStream &stream, const gArray<sAnimRef> &list) {
    // The count goes first because the entries carry no end mark.
    stream.WriteInt(list.Count());
    for (const sAnimRef &ref : list) {
        ref.WriteBin(stream);
    }
}
