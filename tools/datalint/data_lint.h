// The content linter: checks a built game folder against the rules the game's
// readers rely on (signatures, translation keys, pictures, animation ids,
// sound names, effect and child sections, the names the code looks up, the
// level maps and the settings whose default breaks a game). Rules about a
// file are checked when the file is there.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// One ini file as the game reads it: sections in file order, the first of
// two equal names winning a lookup; section and key names without regard to
// ASCII case.
struct sLintSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
    const std::string *Find(const std::string &key) const;
};

struct sLintIni {
    std::string rel; // the name under the game folder, '/' separated
    bool signature = false;
    bool broken = false;
    std::vector<sLintSection> sections;
    const sLintSection *Find(const std::string &section) const;
    const std::string *Find(const std::string &section, const std::string &key) const;
};

class CDataLint {
public:
    explicit CDataLint(std::string gameDir);

    // Runs every rule; the faults are "file: [section] key: reason", or
    // "file: reason" for a fault of the whole file, in a fixed order.
    void Run();
    const std::vector<std::string> &Faults() const { return faults_; }

private:
    struct sAnim {
        std::string id, group, path;
        int frames = 0;
    };

    void Fault(const std::string &file, const std::string &section, const std::string &key,
               const std::string &reason);
    void FileFault(const std::string &file, const std::string &reason);

    void ScanFolder();
    void ReadPack();
    const sLintIni *Ini(const std::string &rel);
    bool Exists(const std::string &rel) const;                 // on the disk or in the pack
    bool OnDisk(const std::string &rel) const;                 // on the disk
    std::string ResolvePicture(const std::string &name) const; // "" when missing
    bool IsFontFile(const std::string &name) const;

    void CheckIniFiles();
    void CheckGameIni();
    void CheckTranslationKeys();
    void CheckAnimations();
    void CheckLayouts();
    void CheckLayout(const sLintIni &ini, bool beforeSpriteList);
    void CheckLogos();
    void CheckFonts();
    void CheckSoundScripts();
    void CheckObjectSounds();
    void CheckObjectSections();
    void CheckEffects();
    void CheckLevelFiles();
    void CheckHarvest();
    void CheckIncludes();
    void CheckLookedUpNames();
    void CheckMaps();
    void CheckDiskOnly();
    // The section's "name" picture; null, with a fault, when it has none.
    const std::string *PictureName(const sLintIni &ini, const sLintSection &s);
    void CheckPicture(const sLintIni &ini, const sLintSection &s, const std::string &key,
                      const std::string &value);
    void CheckSoundName(const sLintIni &ini, const sLintSection &s, const std::string &key,
                        const std::string &value, bool menu);

    std::string dir_;
    std::vector<std::string> faults_;
    std::set<std::string> disk_;        // lower-cased relative names of the files on the disk
    std::set<std::string> pack_;        // lower-cased names of the pack's entries
    std::vector<std::string> iniFiles_; // every *.ini on the disk, sorted
    std::vector<std::string> mapFiles_; // every "map.bin" on the disk, sorted
    std::map<std::string, sLintIni> inis_;
    std::vector<sAnim> anims_;
    std::set<std::string> animIds_;
    bool haveAnims_ = false;
};

// The width and height of a PNG, JPEG or TGA file from its header; false when
// it is none of them or too short.
bool lintImageSize(const std::string &path, int *width, int *height);
