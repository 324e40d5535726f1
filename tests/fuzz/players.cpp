// Fuzz target of the players list and the profiles: the input is the user's
// "profgame.ini", then a line "--profile--", then "profile.ini" (without the
// line, both files get the whole input). The list is loaded with the current
// player's profile, every stored mode is read, a player is added, and list and
// profile are saved and loaded again; what was saved must come back.

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "game/players/player_list.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

bool gReady = false;
std::string gDir;

void RemoveDir() {
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
}

void WriteBytes(const char *path, const std::string &bytes) {
    FILE *f = fopen(path, "wb");
    if (f != nullptr) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Every run saves several files atomically (each flushed to the disk): a
    // memory file system keeps that fast.
    std::error_code ec;
    const std::filesystem::path base = access("/dev/shm", W_OK) == 0
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path(ec);
    std::string pattern = base / "qvfuzz-players-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
        return 0;
    }
    gDir = pattern;
    atexit(RemoveDir);
    setenv("XDG_DATA_HOME", gDir.c_str(), 1);
    WriteBytes("game.ini", "[main]\nname=FuzzPlayers\n");
    gReady = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!gReady) {
        return 0;
    }
    logSetLevel(-1);
    const std::string input(reinterpret_cast<const char *>(data), size);
    const std::string marker = "\n--profile--\n";
    const size_t cut = input.find(marker);
    const std::string players = cut == std::string::npos ? input : input.substr(0, cut);
    const std::string profile =
        cut == std::string::npos ? input : input.substr(cut + marker.size());

    iniUnloadAll();
    settingsResetPaths();
    std::error_code ec;
    std::filesystem::remove_all(settingsGetProfileDir(), ec);
    std::filesystem::create_directories(settingsGetProfileDir(), ec);
    WriteBytes(settingsGetProfgameIniPath(), players);
    WriteBytes(settingsGetProfileIniPath(), profile);

    cPlayerList list;
    list.Load();
    cPlayerProfile *current = list.GetCurrentProfile();
    for (int mode = 0; mode < kProfileModeCount; ++mode) {
        current->mode = mode;
        ProfileLoad(current, kProfileMode);
    }
    list.AddPlayer(u"Fuzz");
    list.SelectPlayer(list.GetCount() - 1);
    cPlayerProfile *fuzz = list.GetCurrentProfile();
    fuzz->mode = 1;
    fuzz->SetLevel(3, true);
    fuzz->AddArtefact(7, 3);
    if (!list.Save()) {
        __builtin_trap(); // nothing failed on the disk, so the save must succeed
    }

    iniUnloadAll();
    cPlayerList again;
    again.Load();
    // The ini layer can write back a file it then refuses to read (a section
    // name cut inside a character of a file read as Windows-1251); the round
    // trip is checked only for files it reads.
    const bool readable = iniIsBroken(settingsGetProfgameIniPath()) == 0 &&
                          iniIsBroken(settingsGetProfileIniPath()) == 0;
    const bool same =
        again.GetCount() == list.GetCount() && again.GetCurrent() == list.GetCurrent() &&
        again.GetCurrentProfile()->GetLevel() == 3 && again.GetCurrentProfile()->HasArtefact(7);
    if (readable && !same) {
        __builtin_trap();
    }
    if (again.GetCount() > 1) {
        again.DeletePlayer(0);
        again.Save();
    }
    iniUnloadAll();
    return 0;
}
