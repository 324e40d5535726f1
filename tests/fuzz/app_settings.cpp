// Fuzz target of what the program reads as it starts: the first byte chooses
// which of its inputs the rest of the bytes are, the others keeping small
// valid defaults. The inputs are "game.ini" (the folders, the pack, the
// window's name, size and place, the crash detail, the engine switches),
// the user's "profgame.ini" over it, "Quorvane.ini" (the log threshold), the
// command line (one switch a line, through the back end's parser) and
// "data/translation.ini" (every key it holds looked up, as the game's
// captions, texts and cases do). Each run starts the headless back end and
// the engine's frame, reads the settings back and shuts both down; nothing
// may crash, read outside the data or leak.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/app/app_frame.h"
#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "engine/platform/crash.h"
#include "engine/platform/platform.h"
#include "game/core/test_switches.h"
#include "game/core/text_helpers.h"
#include "tests/fuzz/fuzz_support.h"

// The engine's frame calls the game through these; the target only starts
// and stops the frame.
void OnAppStart() {}
int OnAppFrame() {
    return 1;
}
void OnAppMessage(int, int, int) {}
void OnAppExit() {}

namespace {

enum eInput : uint8_t {
    kGameIni,
    kProfgameIni,
    kQuorvaneIni,
    kCommandLine,
    kTranslation,
    kInputCount
};

constexpr const char *kDefaultGameIni =
    "\xEF\xBB\xBF[main]\nname=Fuzz Settings\npath=FuzzSettings\n"
    "xs=800\nys=600\nx=-1\ny=-1\n";
constexpr const char *kTranslationIni = "data/translation.ini";

bool gReady = false;
std::string gDir;

// One switch a line; a switch that names a folder is dropped, so that
// nothing is read or written outside the run's own folder.
std::vector<std::string> Switches(const std::string &text) {
    std::vector<std::string> args;
    size_t at = 0;
    while (at <= text.size() && args.size() < 16) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string arg = text.substr(at, end - at);
        if (arg.find('/') == std::string::npos && arg.find('\\') == std::string::npos)
            args.push_back(arg);
        at = end + 1;
    }
    return args;
}

// The keys of the lines of an ini text (what stands before '='), at most 24.
std::vector<std::string> KeysOf(const std::string &text) {
    std::vector<std::string> keys;
    size_t at = 0;
    while (at < text.size() && keys.size() < 24) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const size_t eq = text.find('=', at);
        if (eq != std::string::npos && eq < end)
            keys.push_back(text.substr(at, eq - at));
        at = end + 1;
    }
    return keys;
}

void LookUpTranslations(const std::string &text) {
    const char *layout = "fuzz_texts.ini";
    std::string texts = "[Main]\n";
    for (const std::string &key : KeysOf(text)) {
        iniTranslate(kTranslationIni, key.c_str());
        TranslateCase(key.c_str());
        texts += "t" + std::to_string(texts.size()) + "=" + key + "\n";
    }
    iniLoadFromMemory(layout, texts.data(), static_cast<int>(texts.size()));
    for (const std::string &key : KeysOf(texts))
        iniGetTextW(layout, "Main", key.c_str(), u"default");
    iniGetTextW(layout, "Main", "missing", u"default");
    for (int level = 0; level <= 45; level += 15)
        GetLevelCaption(level);
    for (int mode = -1; mode <= kGameModeCount; ++mode)
        GetGameModeCaption(mode);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Every run writes its settings files; the user's folders all point
    // into the run's own folder.
    gDir = EnterPrivateFolder("settings");
    if (gDir.empty())
        return 0;
    std::error_code ec;
    for (const char *name : {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "HOME"})
        setenv(name, gDir.c_str(), 1);
    std::filesystem::create_directories("data", ec);
    gReady = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!gReady || size == 0 || size > 1 << 14)
        return 0;
    const int input = data[0] % kInputCount;
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);

    iniUnloadAll();
    filePackClose();
    fileResetPaths();
    settingsResetPaths();
    logSetLevel(kLogLevelUnread);
    WriteBytes("game.ini", input == kGameIni ? text : kDefaultGameIni);
    fileInitPaths();
    const std::string profile = settingsGetProfileDir();
    if (profile.rfind(gDir, 0) == 0) {
        WriteBytes(settingsGetProfgameIniPath(), input == kProfgameIni ? text : "");
        WriteBytes(profile + "/Quorvane.ini", input == kQuorvaneIni ? text : "");
    }
    WriteBytes(kTranslationIni, input == kTranslation ? text : "");
    iniUnloadAll();

    std::vector<std::string> args = {"waystone", "--backend=headless"};
    if (input == kCommandLine) {
        for (std::string &arg : Switches(text))
            args.push_back(std::move(arg));
    }
    std::vector<const char *> argv;
    for (const std::string &arg : args)
        argv.push_back(arg.c_str());
    std::string error;
    if (platStart(static_cast<int>(argv.size()), argv.data(), &error) == 1) {
        sysInit(&OnAppMessage);
        // The frame's crash handler would hide a finding from the fuzzer.
        crashRemoveHandlers();
        int x = 0, y = 0, xs = 0, ys = 0;
        sysGetWindowPlacement(&x, &y, &xs, &ys);
        sysIsAlwaysActive();
        sysGetShowFPS();
        sysGetSimulateMultitouch();
        int value = 0;
        iniGetSettingInt("main", "SpriteQuality", &value, 0);
        char buffer[64];
        iniGetSettingString("main", "language", buffer, sizeof(buffer), "");
        logPrint(1, "fuzz %d\n", value);
        if (input == kTranslation)
            LookUpTranslations(text);
        sysDone();
    }
    platShutdown();
    filePackClose();
    iniUnloadAll();
    return 0;
}
