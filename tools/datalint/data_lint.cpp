/*
 * Checks a built game folder for missing pictures, sounds, fonts, keys and broken tables, and
 * gathers one line of text per fault in faults_. Run first indexes the names on the disk and in
 * the pack, and the checks then ask that index whether a name resolves the way the game would look
 * it up. Ini files are parsed on first request and shared between checks through Ini(). Some
 * checks also leave results for later ones, so their order in Run matters.
 */
#include "tools/datalint/data_lint.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "game/core/animation_calls.h"
#include "game/level/map_compiler.h"
#include "tools/datalint/data_lint_internal.h"
#include "tools/datalint/looked_up_names.h"

namespace fs = std::filesystem;

// ---- ini files ----

const std::string *sLintSection::Find(const std::string &key) const {
    // Names compare without case, and of duplicate keys the first one wins. The result points into
    // this section, so it lasts only while keys is unchanged.
    for (const auto &kv : keys) {
        if (EqualNoCase(kv.first, key)) {
            return &kv.second;
        }
    }
    return nullptr;
}

const sLintSection *sLintIni::Find(const std::string &section) const {
    for (const sLintSection &s : sections) {
        if (EqualNoCase(s.name, section)) {
            return &s;
        }
    }
    return nullptr;
}

const std::string *sLintIni::Find(const std::string &section, const std::string &key) const {
    // Null covers both a missing section and a missing key; callers that care about the difference
    // look up the section first.
    const sLintSection *s = Find(section);
    return s ? s->Find(key) : nullptr;
}

// ---- image headers ----

bool lintImageSize(const std::string &path, int *width, int *height) {
    // The size is taken from the file's header without decoding the picture. Width and height are
    // written only when the result is true.
    std::string b;
    if (!ReadBytes(path, &b)) {
        return false;
    }
    // Going through unsigned char keeps bytes of 0x80 and up from turning negative before the
    // shifts.
    auto u8 = [&](size_t i) { return uint32_t(static_cast<unsigned char>(b[i])); };
    // A PNG starts with 8 signature bytes, then the length and type of its first chunk, which puts
    // the big-endian width at 16 and the height at 20. Hence the 24 bytes needed.
    if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        *width = int((u8(16) << 24) | (u8(17) << 16) | (u8(18) << 8) | u8(19));
        *height = int((u8(20) << 24) | (u8(21) << 16) | (u8(22) << 8) | u8(23));
        return true;
    }
    if (b.size() >= 4 && u8(0) == 0xFF && u8(1) == 0xD8) {
        size_t i = 2;
        // Walks the JPEG segments after the two-byte start marker until a frame header turns up.
        // The size test keeps the reads up to i + 8 inside the file.
        while (i + 9 < b.size() && u8(i) == 0xFF) {
            const uint32_t marker = u8(i + 1);
            const size_t length = (u8(i + 2) << 8) | u8(i + 3);
            // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC
            // (arithmetic coding), whose bytes hold no size. The height is stored before the
            // width.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                marker != 0xCC) {
                *height = int((u8(i + 5) << 8) | u8(i + 6));
                *width = int((u8(i + 7) << 8) | u8(i + 8));
                return true;
            }
            // The length counts its own two bytes but not the marker. A segment at 2 with length
            // 16 therefore ends at 20, where the next marker is expected.
            i += 2 + length;
        }
        return false;
    }
    // A TGA has no signature at its start, so the extension has to decide. Its sizes are
    // little-endian, unlike the two formats above.
    if (b.size() >= 18 && EndsWithNoCase(path, ".tga")) {
        *width = int(u8(12) | (u8(13) << 8));
        *height = int(u8(14) | (u8(15) << 8));
        return true;
    }
    return false;
}

// ---- the linter ----

CDataLint::CDataLint(std::string gameDir) : dir_(std::move(gameDir)) {}

void CDataLint::Fault(const std::string &file, const std::string &section, const std::string &key,
                      const std::string &reason) {
    faults_.push_back(file + ": [" + section + "] " + key + ": " + reason);
}

void CDataLint::FileFault(const std::string &file, const std::string &reason) {
    faults_.push_back(file + ": " + reason);
}

// Fills disk_ with lower-case names for lookups, while iniFiles_ and mapFiles_ keep the real
// spelling for opening and reporting. An error while opening the folder or stepping through it
// ends the walk.
void CDataLint::ScanFolder() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file()) {
            continue;
        }
        const std::string rel = Normal(fs::relative(it->path(), dir_).generic_string());
        disk_.insert(Lower(rel));
        if (EndsWithNoCase(rel, ".ini")) {
            iniFiles_.push_back(rel);
        } else if (EndsWithNoCase(rel, "/map.bin")) {
            // The slash in the test means only a map.bin inside some folder counts, not one at the
            // top.
            mapFiles_.push_back(rel);
        }
    }
    // The walk has no fixed order; sorting makes the fault lines come out alike on every run.
    std::sort(iniFiles_.begin(), iniFiles_.end());
    std::sort(mapFiles_.begin(), mapFiles_.end());
}

// The pack named by "game.ini": byte version, then records {u32 size, name
// with its zero byte, a pad byte from version 2 when the offset is odd, data}.
void CDataLint::ReadPack() {
    // Goes through Ini, which needs disk_, so ScanFolder must have run. Without a pack name pack_
    // stays empty and only files on the disk exist for the checks.
    const std::string *name = Ini("game.ini") ? Ini("game.ini")->Find("main", "pack") : nullptr;
    if (!name || name->empty()) {
        return;
    }
    std::string b;
    if (!ReadBytes(dir_ + "/" + Normal(*name), &b) || b.empty()) {
        Fault("game.ini", "main", "pack", "the pack \"" + *name + "\" cannot be read");
        return;
    }
    const int version = static_cast<unsigned char>(b[0]);
    size_t at = 1;
    while (at < b.size()) {
        if (at + 4 > b.size()) {
            Fault("game.ini", "main", "pack", "the pack \"" + *name + "\" is cut short");
            break;
        }
        // Built byte by byte as little-endian, because a record can start at an odd offset and the
        // host's byte order should not matter.
        const uint32_t size = uint32_t(static_cast<unsigned char>(b[at])) |
                              uint32_t(static_cast<unsigned char>(b[at + 1])) << 8 |
                              uint32_t(static_cast<unsigned char>(b[at + 2])) << 16 |
                              uint32_t(static_cast<unsigned char>(b[at + 3])) << 24;
        at += 4;
        const size_t end = b.find('\0', at);
        if (end == std::string::npos) {
            Fault("game.ini", "main", "pack", "the pack \"" + *name + "\" is cut short");
            break;
        }
        pack_.insert(Lower(Normal(b.substr(at, end - at))));
        at = end + 1;
        // The offset counts from the start of the file, version byte included. For a first record
        // named "a.ini" the size is at 1 to 4, the name at 5 to 9 and its zero at 10; 11 is odd,
        // so the data starts at 12.
        if (version >= 2 && at % 2 == 1) {
            ++at;
        }
        // The pad step can put the offset one past the end, and the unsigned subtraction would
        // then wrap to a huge number; min prevents that. Comparing with what is left also avoids
        // adding an unchecked size to the offset.
        if (size > b.size() - std::min(at, b.size())) {
            Fault("game.ini", "main", "pack", "the pack \"" + *name + "\" is cut short");
            break;
        }
        at += size;
    }
}

// Returns the parsed file, or null when it is not on the disk; a copy in the pack does not count.
// CheckLayout holds one file while asking for others, so inis_ must keep its elements in place as
// it grows.
const sLintIni *CDataLint::Ini(const std::string &rel) {
    auto found = inis_.find(Lower(rel));
    if (found != inis_.end()) {
        return &found->second;
    }
    if (!OnDisk(rel)) {
        return nullptr;
    }
    // The file's real spelling on the disk.
    std::string real = rel;
    // The caller's spelling may differ in case from the file's, and on a case-sensitive file
    // system only the real one opens.
    for (const std::string &f : iniFiles_) {
        if (EqualNoCase(f, rel)) {
            real = f;
        }
    }
    sLintIni &ini = inis_[Lower(rel)];
    ini.rel = real;
    const std::string path = dir_ + "/" + real;
    std::string bytes;
    ReadBytes(path, &bytes);
    // Looked up in the raw bytes, before parsing. A file shorter than three bytes compares unequal
    // and counts as unsigned.
    ini.signature = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    // The bytes are handed over under the same path that iniVisit and iniIsBroken are then asked
    // about, so the three calls must keep using one spelling and this order.
    iniLoadFromMemory(sFilePath(path.c_str()), bytes.data(), int(bytes.size()));
    sVisit visit{&ini};
    iniVisit(sFilePath(path.c_str()), Collect, &visit);
    ini.broken = iniIsBroken(sFilePath(path.c_str())) != 0;
    return &ini;
}

bool CDataLint::OnDisk(const std::string &rel) const {
    return disk_.count(Lower(Normal(rel))) != 0;
}

// Disk or pack. Checks for files that must lie loose on the disk use OnDisk instead.
bool CDataLint::Exists(const std::string &rel) const {
    const std::string n = Lower(Normal(rel));
    return disk_.count(n) != 0 || pack_.count(n) != 0;
}

// The game's lookup: the name itself (unless it ends in "pvr"), then the name
// with its extension replaced by "png", "jpg" and "tga".
std::string CDataLint::ResolvePicture(const std::string &name) const {
    // Returns the normalized name that was found, or an empty string. For "ui/a.bmp" the tries are
    // "ui/a.bmp", "ui/a.png", "ui/a.jpg" and "ui/a.tga", and the first that exists wins.
    const std::string n = Normal(name);
    if (!EndsWithNoCase(n, ".pvr") && Exists(n)) {
        return n;
    }
    // A dot counts as the start of an extension only after the last slash. "v1.2/logo" thus keeps
    // its whole name and becomes "v1.2/logo.png", not "v1.png".
    const size_t dot = n.rfind('.');
    const size_t slash = n.rfind('/');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? n.substr(0, dot)
                                 : n;
    for (const char *ext : {".png", ".jpg", ".tga"}) {
        if (Exists(stem + ext)) {
            return stem + ext;
        }
    }
    return "";
}

bool CDataLint::IsFontFile(const std::string &name) const {
    // The metrics file is sought beside the picture that was actually found: if "big.tga" resolves
    // to "big.png", "big.fh" has to exist.
    const std::string picture = ResolvePicture(name);
    if (picture.empty()) {
        return false;
    }
    return Exists(picture.substr(0, picture.rfind('.')) + ".fh");
}

// ScanFolder comes first because every lookup needs disk_, and ReadPack must precede any picture
// check or packed pictures would be reported as missing. CheckAnimations has to run before
// CheckLayouts, which looks up animation ids. A missing game.ini is reported but does not stop the
// other checks.
void CDataLint::Run() {
    ScanFolder();
    if (!OnDisk("game.ini")) {
        FileFault("game.ini", "missing: the game folder needs its settings");
    }
    ReadPack();
    CheckIniFiles();
    CheckGameIni();
    CheckTranslationKeys();
    CheckAnimations();
    CheckFonts();
    CheckLayouts();
    CheckLogos();
    CheckSoundScripts();
    CheckObjectSounds();
    CheckObjectSections();
    CheckEffects();
    CheckLevelFiles();
    CheckIncludes();
    CheckLookedUpNames();
    CheckMaps();
    CheckDiskOnly();
}

void CDataLint::CheckIniFiles() {
    for (const std::string &rel : iniFiles_) {
        // Needs no null test: ScanFolder puts each name of iniFiles_ into disk_ as well, so Ini
        // finds it. The same holds for the other loops over iniFiles_.
        const sLintIni *ini = Ini(rel);
        if (!ini->signature) {
            FileFault(rel, "no UTF-8 signature (EF BB BF): read as Windows-1251 with a warning");
        }
        if (ini->broken) {
            FileFault(rel, "holds bytes that are not valid text (read as U+FFFD)");
        }
    }
}

void CDataLint::CheckGameIni() {
    const sLintIni *ini = Ini("game.ini");
    if (!ini) {
        return;
    }
    const std::string *name = ini->Find("main", "name");
    if (!name || name->empty()) {
        Fault(ini->rel, "main", "name", "empty: the game opens no window");
    }
    for (const char *key : {"xs", "ys"}) {
        // An absent key falls back to 0 and is reported just like a written 0 or a negative size.
        if (Int(ini->Find("main", key), 0) <= 0) {
            Fault(ini->rel, "main", key, "not set: the window size defaults to 0");
        }
    }
}

// Gathers the keys of all sections into one set, so the section a text stands in does not matter.
// If the translation file is absent the set stays empty and each text reference is reported.
void CDataLint::CheckTranslationKeys() {
    const sLintIni *texts = Ini("data/translation.ini");
    std::set<std::string> keys;
    if (texts) {
        for (const sLintSection &s : texts->sections) {
            for (const auto &kv : s.keys) {
                keys.insert(Lower(kv.first));
            }
        }
    }
    for (const std::string &rel : iniFiles_) {
        if (EqualNoCase(rel, "data/translation.ini")) {
            continue;
        }
        const sLintIni *ini = Ini(rel);
        for (const sLintSection &s : ini->sections) {
            for (const auto &kv : s.keys) {
                // The '#' is part of the key: a value "#play" needs a key "#play", in any case. A
                // lone "#" is taken as plain text.
                if (kv.second.size() > 1 && kv.second[0] == '#' && !keys.count(Lower(kv.second))) {
                    Fault(rel, s.name, kv.first,
                          "\"" + kv.second + "\" is not in data/translation.ini");
                }
            }
        }
    }
}

// "data/animations.bin": int32 count, then records of strings (a signed
// length byte, the characters, a zero byte when the length is not 0), int32
// period, the frame byte and seven flag bytes.
void CDataLint::CheckAnimations() {
    const std::string rel = "data/animations.bin";
    if (!OnDisk(rel)) {
        return;
    }
    // Tells CheckLayout that there is a table to check ids against; without it each animation id
    // in a layout would be reported as unknown.
    haveAnims_ = true;
    std::string b;
    ReadBytes(dir_ + "/" + rel, &b);
    size_t at = 0;
    bool ok = true;
    // Only tests that n more bytes are there; the caller moves the offset. Once ok is false it
    // stays false, so a run of reads can be tested at its end.
    auto take = [&](size_t n) {
        if (at + n > b.size()) {
            ok = false;
            return false;
        }
        return true;
    };
    // "abc" takes five bytes: the length 3, three characters and a zero. An empty string is the
    // length byte alone. On failure the result is empty too, so callers must look at ok to tell
    // the two apart.
    auto str = [&]() {
        if (!take(1)) {
            return std::string();
        }
        // The length is signed, so bytes from 0x80 up come out negative and are refused; 127
        // characters is the most a string can have.
        const int n = static_cast<signed char>(b[at++]);
        if (n < 0 || !take(size_t(n) + (n ? 1 : 0))) {
            ok = false;
            return std::string();
        }
        std::string s = b.substr(at, size_t(n));
        at += size_t(n) + (n ? 1 : 0);
        return s;
    };
    int32_t count = 0;
    if (take(4)) {
        std::memcpy(&count, b.data(), 4);
        at = 4;
    }
    for (int32_t i = 0; ok && i < count; ++i) {
        sAnim a;
        a.id = str();
        a.group = str();
        a.path = str();
        // The text is not used but must still be read, since its length varies and the next fields
        // follow it.
        str(); // alpha
        // Tests the whole fixed tail of 12 bytes at once: 4 for the period, then 8 for the frame
        // byte and flags.
        if (!ok || !take(4 + 8)) {
            break;
        }
        at += 4;
        // Only the low seven bits are the frame count: 0x8C gives 12 frames.
        a.frames = static_cast<unsigned char>(b[at]) & 0x7F;
        at += 8;
        anims_.push_back(a);
    }
    // A negative count never enters the loop and is caught here. Records read before a break stay
    // in anims_ and are still checked below.
    if (!ok || count < 0) {
        FileFault(rel, "cut short or broken after " + std::to_string(anims_.size()) + " records");
    }
    if (anims_.size() < 10) {
        FileFault(rel, "holds " + std::to_string(anims_.size()) +
                           " animations: with fewer than 10 no loading stage reads the table");
    }
    for (const sAnim &a : anims_) {
        if (a.id.empty() || a.id.size() >= 50 || a.group.size() >= 10 || a.path.size() >= 100) {
            Fault(rel, a.id, "id", "id, group or path too long (49, 9, 99 characters at most)");
        }
        // insert reports whether the id was new, so one pass both finds duplicates and builds the
        // set CheckLayout uses.
        if (!animIds_.insert(a.id).second) {
            Fault(rel, a.id, "id", "the id is in the table twice");
        }
        const std::string picture = ResolvePicture(a.path);
        int w = 0;
        int h = 0;
        // The order of the cases matters: zero frames must be ruled out before the modulo. Only
        // pictures on the disk are measured, as lintImageSize opens a file. Frames are stacked
        // downwards, so a height of 256 with 12 frames leaves 4 rows over and is reported.
        if (picture.empty()) {
            Fault(rel, a.id, "path", "picture \"" + a.path + "\" not found");
        } else if (a.frames == 0) {
            Fault(rel, a.id, "frames", "no frames");
        } else if (OnDisk(picture) && lintImageSize(dir_ + "/" + picture, &w, &h) &&
                   h % a.frames != 0) {
            Fault(rel, a.id, "frames",
                  std::to_string(a.frames) + " frames do not divide the height " +
                      std::to_string(h) + " of " + picture);
        }
    }
}

void CDataLint::CheckFonts() {
    const sLintIni *ini = Ini("data/fonts/fonts.ini");
    if (!ini) {
        return;
    }
    for (const sLintSection &s : ini->sections) {
        const std::string *name = PictureName(*ini, s);
        if (!name) {
            continue;
        }
        CheckPicture(*ini, s, "name", *name);
        // A section with font absent or 0 is an ordinary picture and needs no metrics; FlyingFont
        // needs them whatever its value. A picture that does not resolve was already reported by
        // CheckPicture, so it gets no second line here.
        const int font = Int(s.Find("font"), 0);
        if ((font != 0 || EqualNoCase(s.name, "FlyingFont")) && !ResolvePicture(*name).empty() &&
            !IsFontFile(*name)) {
            Fault(ini->rel, s.name, "name", "font \"" + *name + "\" has no metrics file (.fh)");
        }
    }
    if (!ini->Find("FlyingFont")) {
        Fault(ini->rel, "FlyingFont", "name", "missing: the font of the flying messages");
    }
}

// Reports an absent or empty name itself, so callers just skip the section on null.
const std::string *CDataLint::PictureName(const sLintIni &ini, const sLintSection &s) {
    const std::string *name = s.Find("name");
    if (!name || name->empty()) {
        Fault(ini.rel, s.name, "name", "no picture");
        return nullptr;
    }
    return name;
}

void CDataLint::CheckPicture(const sLintIni &ini, const sLintSection &s, const std::string &key,
                             const std::string &value) {
    if (!IsNone(value) && ResolvePicture(value).empty()) {
        Fault(ini.rel, s.name, key, "picture \"" + value + "\" not found");
    }
}

void CDataLint::CheckSoundName(const sLintIni &ini, const sLintSection &s, const std::string &key,
                               const std::string &value, bool menu) {
    if (IsNone(value)) {
        return;
    }
    // A value ending in "wav" or "ogg" is taken as a file, which must be on the disk and not
    // merely in the pack. Anything else is the name of a section in a sound script.
    if (EndsWithNoCase(value, "wav") || EndsWithNoCase(value, "ogg")) {
        if (!OnDisk(value)) {
            Fault(ini.rel, s.name, key, "sound file \"" + value + "\" not found on the disk");
        }
        return;
    }
    const sLintIni *sounds = Ini("data/snd/sounds.ini");
    if (sounds && sounds->Find(value)) {
        return;
    }
    const sLintIni *level = Ini("data/snd/gameSounds.ini");
    // Sections of gameSounds.ini satisfy only callers outside the menus. For a menu the same hit
    // gets its own message, which tells a name in the wrong script from one that is nowhere.
    if (!menu && level && level->Find(value)) {
        return;
    }
    if (menu && level && level->Find(value)) {
        Fault(ini.rel, s.name, key,
              "sound \"" + value + "\" is only in gameSounds.ini, which menus do not load");
    } else {
        Fault(ini.rel, s.name, key, "sound \"" + value + "\" is in no sound script");
    }
}

void CDataLint::CheckLayouts() {
    for (const std::string &rel : iniFiles_) {
        for (const char *folder : kLayoutFolders) {
            // The search for a slash starts behind the folder's name, so only files directly in
            // the folder count as layouts and those in subfolders are passed over.
            if (StartsWith(Lower(rel), Lower(folder)) &&
                rel.find('/', std::strlen(folder)) == std::string::npos) {
                bool early = false;
                for (const char *e : kEarlyLayouts) {
                    early = early || EqualNoCase(rel, e);
                }
                CheckLayout(*Ini(rel), early);
            }
        }
    }
}

void CDataLint::CheckLayout(const sLintIni &ini, bool beforeSpriteList) {
    const sLintIni *fonts = Ini("data/fonts/fonts.ini");
    for (const sLintSection &s : ini.sections) {
        // A section without a type gets the empty string and skips the checks tied to a type, but
        // its pictures, font, sounds and effect are still checked. Types compare with regard to
        // case, keys do not.
        const std::string type = s.Find("type") ? *s.Find("type") : "";
        for (const char *state : {"ignore", "normal", "active", "press"}) {
            for (const std::string &key : {std::string(state), std::string(state) + "_alpha"}) {
                if (const std::string *v = s.Find(key)) {
                    CheckPicture(ini, s, key, *v);
                }
            }
            if (type == "ieButton") {
                for (const char *side : {"left", "right"}) {
                    // Gives names such as "leftnormal" and "rightpress"; the lookup ignores case,
                    // so "leftNormal" in the file is found as well.
                    const std::string key = std::string(side) + state;
                    if (const std::string *v = s.Find(key)) {
                        CheckPicture(ini, s, key, *v);
                    }
                }
            }
        }
        if (type == "frame") {
            for (const char *key :
                 {"left", "up", "center", "corner", "left2", "up2", "center2", "corner2"}) {
                if (const std::string *v = s.Find(key)) {
                    CheckPicture(ini, s, key, *v);
                }
            }
        }
        // An absent stage counts as 0 and is reported too.
        if ((type == "ieButton" || type == "floatButton") && Int(s.Find("stage"), 0) != 1) {
            Fault(ini.rel, s.name, "stage", "a button needs stage=1 (0 is inert)");
        }
        if (type == "table" && Int(s.Find("rows"), 0) < 1) {
            Fault(ini.rel, s.name, "rows", "a table needs at least one row");
        }
        if (type == "anim" && haveAnims_) {
            const std::string *id = s.Find("anim");
            if (id && !IsNone(*id) && !animIds_.count(*id)) {
                Fault(ini.rel, s.name, "anim", "animation \"" + *id + "\" is not in the table");
            }
        }
        if (const std::string *font = s.Find("font"); font && !font->empty()) {
            // A font may be a section of fonts.ini or a font file. In an early layout a listed
            // name passes only if it also resolves as a font file, because the list is not loaded
            // by then.
            const bool listed = fonts && fonts->Find(*font);
            if (beforeSpriteList && listed && !IsFontFile(*font)) {
                Fault(ini.rel, s.name, "font",
                      "\"" + *font +
                          "\" is a font list name, which is not loaded yet here: name "
                          "the font file");
            } else if (!listed && !IsFontFile(*font)) {
                Fault(ini.rel, s.name, "font",
                      "font \"" + *font + "\" is neither in fonts.ini nor a font file with .fh");
            }
        }
        for (const char *key : {"sndNormalActive", "sndActivePress"}) {
            if (const std::string *v = s.Find(key); v && !v->empty()) {
                if (v->size() > 15) {
                    Fault(ini.rel, s.name, key, "longer than 15 characters");
                }
                // The path decides whether the layout belongs to a menu, and so whether names from
                // gameSounds.ini are accepted.
                CheckSoundName(ini, s, key, *v, StartsWith(Lower(ini.rel), "data/menu/"));
            }
        }
        if (const std::string *effect = s.Find("effect"); effect && !effect->empty()) {
            // An effect refers to another section of the same layout file; effects kept in other
            // files do not count.
            if (!ini.Find(*effect)) {
                Fault(ini.rel, s.name, "effect",
                      "effect section \"" + *effect + "\" is not in the file");
            }
        }
    }
}

void CDataLint::CheckLogos() {
    const sLintIni *ini = Ini("data/logo/logo.ini");
    if (!ini) {
        return;
    }
    for (const sLintSection &s : ini->sections) {
        const std::string *name = PictureName(*ini, s);
        if (!name) {
            continue;
        }
        // The key is read in exactly this spelling, so a logo file has to use it too. Without it
        // the logo counts as a single still picture.
        const int frames = Int(s.Find("lenght"), 1);
        if (frames < 2) {
            CheckPicture(*ini, s, "name", *name);
            continue;
        }
        // An animated logo: the name holds the frame number as "%d" or
        // "%0<width>d".
        for (int f = 0; f < frames; ++f) {
            // Frames are numbered from 0: with a count of 24 the pictures 0 to 23 must exist.
            const std::string picture = FrameName(*name, f);
            if (ResolvePicture(picture).empty()) {
                Fault(ini->rel, s.name, "name", "frame picture \"" + picture + "\" not found");
                // Stops at the first gap, so a logo with a wrong name pattern gives one line
                // rather than one per frame.
                break;
            }
        }
    }
}
