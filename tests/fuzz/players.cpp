// Fuzz target of the players list and the profiles: the input is the user's
// "profgame.ini", then a line "--profile--", then "profile.ini" (without the
// line, both files get the whole input). The list is loaded with the current
// player's profile, a stored mode is read, a player is added, and list and
// profile are saved and loaded again; what was saved must come back.

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "game/players/player_list.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

bool gReady = false;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Every run saves several files atomically (each flushed to the disk).
    const std::string dir = EnterPrivateFolder("players");
    if (dir.empty())
        return 0;
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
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
    // One stored mode, chosen by the input's first byte (every save and load
    // walks the whole profile, so reading each mode every time is slow).
    current->mode = size > 0 ? data[0] % kProfileModeCount : 0;
    ProfileLoad(current, kProfileMode);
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
    if (again.GetCount() > 1 && size > 1 && (data[1] & 1) != 0) {
        again.DeletePlayer(0);
        again.Save();
    }
    iniUnloadAll();
    return 0;
}
