// The input script of the headless back end: timed events, one a line.
// The format is described in README.md, "Headless runs and their input
// scripts".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class eScriptEvent {
    KeyDown,    // a = virtual key, b = repeat count
    KeyUp,      // a = virtual key
    Key,        // a = virtual key: down, then up
    Text,       // text = UTF-16 units, each a WM_CHAR
    ImeChar,    // text = one UTF-16 unit, a WM_IME_CHAR
    Move,       // x, y
    ButtonDown, // a = button (1 left, 2 right, 4 middle), x, y
    ButtonUp,
    Click,       // down, up
    DoubleClick, // down, up, double click, up
    Wheel,       // a = notches (120 each), x, y
    Leave,       // the pointer leaves the client area
    Focus,       // a = 0 or 1
    Minimize,
    Restore,
    SysCommand, // a = command value
    Close,
    JoyAxes,   // x, y: stick position 0..65535
    JoyButton, // a = button 1..4, b = 1 down / 0 up
    JoyFail,   // the next joystick read fails
    Screenshot // text8 = file
};

struct sScriptEvent {
    bool byFrame = false; // due at a frame number, else at a clock time
    uint64_t when = 0;    // ms or frame number
    eScriptEvent kind = eScriptEvent::Close;
    int a = 0;
    int b = 0;
    int x = 0;
    int y = 0;
    std::u16string text;
    std::string text8;
    int line = 0;
};

struct sScript {
    std::vector<sScriptEvent> events;
    bool usesJoystick = false;
};

// Parses a script. Returns true, or false with "line N: reason" in *error
// for the first malformed line.
// The most frames a run can take (the largest --frames) and the longest a
// frame can last (the largest --frame-ms); a script time beyond what these
// allow is refused.
constexpr uint64_t kScriptMaxFrames = uint64_t(1) << 40;
constexpr uint64_t kScriptMaxFrameMs = 10000;
constexpr uint64_t kScriptMaxMs = kScriptMaxFrames * kScriptMaxFrameMs;

bool scriptParse(const std::string &source, sScript *script, std::string *error);
// Reads and parses a file; a file that cannot be read is an error too.
bool scriptLoadFile(const std::string &path, sScript *script, std::string *error);

// A key name or number as the script writes it ("A", "F4", "LEFT", "0x41",
// "65"); -1 when unknown.
int scriptParseKey(const std::string &name);
