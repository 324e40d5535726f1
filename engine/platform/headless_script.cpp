// Parser of the headless input script.

#include "engine/platform/headless_script.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "engine/platform/sys_codes.h"

namespace {

// Turns the text of an input script into the list of sScriptEvent that the headless back end
// plays. scriptLoadFile reads the whole file and gives it to scriptParse, which takes one event
// from each line: first the time, then the event name, then arguments that depend on the name. The
// helpers check numbers, keys, buttons and UTF-8, so that a bad value is refused here with its
// line number and the player need not check again. The first mistake ends the parse and empties
// the list, so no half-read script is played.
std::string Upper(std::string s) {
    for (char &c : s) {
        // Only ASCII letters change, whatever the locale; bytes of UTF-8 text stay as they are.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

// A whole unsigned or signed decimal, or 0x hex, number within the limits.
bool ParseNumber(const std::string &text, long long minValue, long long maxValue, long long *out) {
    if (text.empty()) {
        return false;
    }
    const char *begin = text.c_str();
    char *end = nullptr;
    // strtoll reports overflow through errno but never clears it, so an old error would make a
    // good number fail.
    errno = 0;
    // The base is chosen here and not left to strtoll, which would read a leading 0 as octal:
    // "010" is ten. A sign before 0x is refused, since "-0x10" is read as decimal and stops at the
    // x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const long long v = std::strtoll(begin, &end, hex ? 16 : 10);
    // The whole text must be used up: "12a" stops at the a and fails, and text without digits
    // leaves end at begin.
    if (errno != 0 || end == begin || *end != 0 || v < minValue || v > maxValue) {
        return false;
    }
    *out = v;
    return true;
}

struct sNamedKey {
    const char *name;
    int key;
};

// The names must be in capitals, as scriptParseKey compares them with the word already turned to
// capitals. Several names may stand for one key.
constexpr sNamedKey kKeyNames[] = {
    {"BACK", VK_BACK},    {"BACKSPACE", VK_BACK}, {"TAB", VK_TAB},         {"RETURN", VK_RETURN},
    {"ENTER", VK_RETURN}, {"SHIFT", VK_SHIFT},    {"CONTROL", VK_CONTROL}, {"CTRL", VK_CONTROL},
    {"ALT", VK_MENU},     {"MENU", VK_MENU},      {"PAUSE", VK_PAUSE},     {"ESCAPE", VK_ESCAPE},
    {"ESC", VK_ESCAPE},   {"SPACE", VK_SPACE},    {"PAGEUP", VK_PRIOR},    {"PAGEDOWN", VK_NEXT},
    {"END", VK_END},      {"HOME", VK_HOME},      {"LEFT", VK_LEFT},       {"UP", VK_UP},
    {"RIGHT", VK_RIGHT},  {"DOWN", VK_DOWN},      {"INSERT", VK_INSERT},   {"DELETE", VK_DELETE},
};

// UTF-8 to UTF-16; false on malformed text.
bool Utf8ToUtf16(const std::string &in, std::u16string *out) {
    // Units are appended as they are decoded, so after a failure out may hold the part before the
    // bad byte. scriptParse drops the event then.
    size_t i = 0;
    while (i < in.size()) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        uint32_t cp = 0;
        int more = 0;
        // The first byte tells how many continuation bytes follow, kept in more, and gives the top
        // bits of the code point. C0, C1 and anything above F4 cannot start a valid character and
        // are refused.
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
            cp = c & 0x1F;
            more = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            more = 2;
        } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            more = 3;
        } else {
            return false;
        }
        // The text may end inside a character; without this check the loop below would read past
        // its end.
        if (i + static_cast<size_t>(more) >= in.size()) {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            const unsigned char t = static_cast<unsigned char>(in[i + static_cast<size_t>(k)]);
            if ((t & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (t & 0x3F);
        }
        // Refuses characters written with more bytes than they need, surrogates coded as if they
        // were characters, and anything above U+10FFFF. Two-byte forms need no check here, since
        // the C2 limit above covers them.
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (more == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
            return false;
        }
        // Beyond 16 bits a surrogate pair is needed. U+1F600 less 0x10000 is 0xF600; its upper
        // bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out->push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

// The result is also the index into the button tables of CHeadlessBackend::Deliver, so the two
// must agree. 0 means no such button.
int ParseButton(const std::string &name) {
    const std::string u = Upper(name);
    if (u == "LEFT") {
        return 1;
    }
    if (u == "RIGHT") {
        return 2;
    }
    if (u == "MIDDLE") {
        return 4;
    }
    return 0;
}

} // namespace

// Gives the virtual key code, or -1 for a name it does not know. The order of the tests matters,
// since a digit can be a key or a code.
int scriptParseKey(const std::string &name) {
    if (name.empty()) {
        return -1;
    }
    long long v = 0;
    // Two or more characters starting with a digit are a key code, while a single digit is the key
    // with that digit: "13" is VK_RETURN, but "5" is the 5 key, code 53.
    if (name[0] >= '0' && name[0] <= '9' && name.size() > 1) {
        return ParseNumber(name, 1, 254, &v) ? static_cast<int>(v) : -1;
    }
    const std::string u = Upper(name);
    if (u.size() == 1 && ((u[0] >= 'A' && u[0] <= 'Z') || (u[0] >= '0' && u[0] <= '9'))) {
        // For letters and digits the virtual key code equals the ASCII code of the capital letter
        // or digit, so "a" gives 65.
        return u[0];
    }
    // "F" alone was taken as the letter above. "F10" gives VK_F1 + 9.
    if (u.size() >= 2 && u[0] == 'F' && ParseNumber(u.substr(1), 1, 24, &v)) {
        return VK_F1 + static_cast<int>(v) - 1;
    }
    for (const sNamedKey &k : kKeyNames) {
        if (u == k.name) {
            return k.key;
        }
    }
    return -1;
}

bool scriptParse(const std::string &source, sScript *script, std::string *error) {
    script->events.clear();
    script->usesJoystick = false;
    std::istringstream in(source);
    std::string raw;
    int lineNo = 0;
    // Returns false so that a caller can report and leave in one statement. It reads lineNo by
    // reference and so names the line being parsed.
    auto fail = [&](const std::string &why) {
        if (error != nullptr) {
            *error = "line " + std::to_string(lineNo) + ": " + why;
        }
        script->events.clear();
        return false;
    };
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so the numbers match those of a text
        // editor.
        ++lineNo;
        // getline leaves the carriage return of a Windows line end, which would otherwise become
        // part of a TEXT event.
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
        }
        // Comments: '#' at the start of a word runs to the line end, except
        // inside the text of a "text" event.
        std::istringstream words(raw);
        std::string timeWord;
        if (!(words >> timeWord) || timeWord[0] == '#') {
            continue;
        }
        sScriptEvent ev;
        ev.line = lineNo;
        long long when = 0;
        // Units in any case, like every word of the script.
        const std::string unit = Upper(timeWord);
        // The unit is compulsory, with at least one character before it. Since the final F is
        // always the unit, "0x1f" means frame 1, not 31.
        const bool ms = unit.size() > 2 && unit.compare(unit.size() - 2, 2, "MS") == 0;
        const bool frames = !ms && unit.size() > 1 && unit.back() == 'F';
        // Cuts the unit off: "250ms" gives "250" and "12f" gives "12". Without a unit the cut is
        // meaningless, but the test below refuses the word before using it.
        const std::string number = timeWord.substr(0, timeWord.size() - (ms ? 2 : 1));
        // The upper limit is left wide open here, so that a number that is too large gets the
        // clearer message below.
        if ((!ms && !frames) || !ParseNumber(number, 0, LLONG_MAX, &when)) {
            return fail("expected a time (\"250ms\") or a frame number (\"12f\"), got \"" +
                        timeWord + "\"");
        }
        // A time or frame that no run can reach is refused, as its event would never come.
        const long long limit =
            ms ? static_cast<long long>(kScriptMaxMs) : static_cast<long long>(kScriptMaxFrames);
        if (when > limit) {
            return fail("\"" + timeWord + "\" is beyond the " +
                        std::string(ms ? "clock" : "frame count") + " a run can reach (" +
                        std::to_string(limit) + (ms ? "ms" : "f") + ")");
        }
        ev.byFrame = frames;
        ev.when = static_cast<uint64_t>(when);
        std::string name;
        if (!(words >> name)) {
            return fail("missing event after the time");
        }
        name = Upper(name);
        std::vector<std::string> args;
        std::string rest;
        if (name == "TEXT") {
            // The rest of the line after one blank, taken as it stands.
            std::getline(words, rest);
            // Only one blank is dropped, so further blanks in front belong to the text and are
            // typed.
            if (!rest.empty() && rest[0] == ' ') {
                rest.erase(0, 1);
            }
        } else {
            std::string w;
            while (words >> w) {
                if (w[0] == '#') {
                    break;
                }
                args.push_back(w);
            }
        }
        auto needArgs = [&](size_t n) { return args.size() == n; };
        long long v1 = 0;
        long long v2 = 0;
        long long v3 = 0;
        // Reads X and Y into v1 and v2. It does not check that the arguments exist, so needArgs
        // has to come first in the condition. The range is that of a signed 16-bit number, the
        // size Windows has for a coordinate in a mouse message.
        auto point = [&](size_t at) {
            return ParseNumber(args[at], -32768, 32767, &v1) &&
                   ParseNumber(args[at + 1], -32768, 32767, &v2);
        };
        if (name == "KEYDOWN" || name == "KEYUP" || name == "KEY") {
            // Only KEYDOWN may have a second argument, the repeat count.
            if (args.empty() || args.size() > 2 || (name != "KEYDOWN" && args.size() != 1)) {
                return fail("usage: " + Upper(name) + " KEY" +
                            (name == "KEYDOWN" ? " [REPEAT]" : ""));
            }
            const int key = scriptParseKey(args[0]);
            if (key < 0) {
                return fail("unknown key \"" + args[0] + "\"");
            }
            ev.kind = name == "KEYDOWN"
                          ? eScriptEvent::KeyDown
                          : (name == "KEYUP" ? eScriptEvent::KeyUp : eScriptEvent::Key);
            ev.a = key;
            ev.b = 1;
            if (args.size() == 2) {
                // The repeat count of a Windows key message has 16 bits, hence the upper limit.
                if (!ParseNumber(args[1], 1, 0xFFFF, &v3)) {
                    return fail("bad repeat count \"" + args[1] + "\"");
                }
                ev.b = static_cast<int>(v3);
            }
        } else if (name == "TEXT") {
            ev.kind = eScriptEvent::Text;
            if (!Utf8ToUtf16(rest, &ev.text)) {
                return fail("the text is not valid UTF-8");
            }
            if (ev.text.empty()) {
                return fail("TEXT needs at least one character");
            }
        } else if (name == "CHAR" || name == "IMECHAR") {
            if (!needArgs(1) || !ParseNumber(args[0], 0, 0xFFFF, &v1)) {
                return fail("usage: " + name + " CODE (a UTF-16 unit, decimal or 0x hex)");
            }
            // CHAR is a Text event with one unit, given by number, so it can also send control
            // characters or half a surrogate pair, which TEXT would not accept or could not show.
            ev.kind = name == "CHAR" ? eScriptEvent::Text : eScriptEvent::ImeChar;
            ev.text.push_back(static_cast<char16_t>(v1));
        } else if (name == "MOVE") {
            if (!needArgs(2) || !point(0)) {
                return fail("usage: MOVE X Y");
            }
            ev.kind = eScriptEvent::Move;
            ev.x = static_cast<int>(v1);
            ev.y = static_cast<int>(v2);
        } else if (name == "DOWN" || name == "UP" || name == "CLICK" || name == "DBLCLICK") {
            if (!needArgs(3) || ParseButton(args[0]) == 0 || !point(1)) {
                return fail("usage: " + name + " LEFT|RIGHT|MIDDLE X Y");
            }
            ev.kind = name == "DOWN"    ? eScriptEvent::ButtonDown
                      : name == "UP"    ? eScriptEvent::ButtonUp
                      : name == "CLICK" ? eScriptEvent::Click
                                        : eScriptEvent::DoubleClick;
            ev.a = ParseButton(args[0]);
            ev.x = static_cast<int>(v1);
            ev.y = static_cast<int>(v2);
        } else if (name == "WHEEL") {
            // The turn is sent as notches * 120 in a signed 16-bit field: 273 gives 32760 and
            // still fits, 274 would give 32880 and turn negative.
            if (!needArgs(3) || !ParseNumber(args[0], -273, 273, &v3) || v3 == 0 || !point(1)) {
                return fail("usage: WHEEL NOTCHES X Y (NOTCHES a non-zero whole number)");
            }
            ev.kind = eScriptEvent::Wheel;
            ev.a = static_cast<int>(v3);
            ev.x = static_cast<int>(v1);
            ev.y = static_cast<int>(v2);
        } else if (name == "LEAVE" || name == "MINIMIZE" || name == "RESTORE" || name == "CLOSE") {
            if (!needArgs(0)) {
                return fail(name + " takes no arguments");
            }
            ev.kind = name == "LEAVE"      ? eScriptEvent::Leave
                      : name == "MINIMIZE" ? eScriptEvent::Minimize
                      : name == "RESTORE"  ? eScriptEvent::Restore
                                           : eScriptEvent::Close;
        } else if (name == "FOCUS") {
            if (!needArgs(1) || !ParseNumber(args[0], 0, 1, &v1)) {
                return fail("usage: FOCUS 0|1");
            }
            ev.kind = eScriptEvent::Focus;
            ev.a = static_cast<int>(v1);
        } else if (name == "SYSCOMMAND") {
            if (!needArgs(1)) {
                return fail("usage: SYSCOMMAND NAME|NUMBER");
            }
            // Names are tried first, then a plain number from 0 to 0xFFFF, so that a command
            // without a name here can be sent too.
            const std::string c = Upper(args[0]);
            ev.kind = eScriptEvent::SysCommand;
            if (c == "SIZE") {
                ev.a = static_cast<int>(SC_SIZE);
            } else if (c == "MOVE") {
                ev.a = static_cast<int>(SC_MOVE);
            } else if (c == "MINIMIZE") {
                ev.a = static_cast<int>(SC_MINIMIZE);
            } else if (c == "MAXIMIZE") {
                ev.a = static_cast<int>(SC_MAXIMIZE);
            } else if (c == "RESTORE") {
                ev.a = static_cast<int>(SC_RESTORE);
            } else if (c == "CLOSE") {
                ev.a = static_cast<int>(SC_CLOSE);
            } else if (c == "MONITORPOWER") {
                ev.a = static_cast<int>(SC_MONITORPOWER);
            } else if (ParseNumber(args[0], 0, 0xFFFF, &v1)) {
                ev.a = static_cast<int>(v1);
            } else {
                return fail("unknown system command \"" + args[0] + "\"");
            }
        } else if (name == "JOY") {
            // Tells the back end to report a joystick even without the --joystick switch.
            script->usesJoystick = true;
            const std::string what = args.empty() ? std::string() : Upper(args[0]);
            // The count is tested before args[1] and args[2] are read; the order within these
            // conditions must stay.
            if (what == "AXES" && args.size() == 3 && ParseNumber(args[1], 0, 65535, &v1) &&
                ParseNumber(args[2], 0, 65535, &v2)) {
                ev.kind = eScriptEvent::JoyAxes;
                ev.x = static_cast<int>(v1);
                ev.y = static_cast<int>(v2);
            } else if (what == "BUTTON" && args.size() == 3 && ParseNumber(args[1], 1, 4, &v1) &&
                       (Upper(args[2]) == "DOWN" || Upper(args[2]) == "UP")) {
                ev.kind = eScriptEvent::JoyButton;
                ev.a = static_cast<int>(v1);
                // 1 for pressed and 0 for released, which Deliver uses to set or clear the
                // button's bit.
                ev.b = Upper(args[2]) == "DOWN" ? 1 : 0;
            } else if (what == "FAIL" && args.size() == 1) {
                ev.kind = eScriptEvent::JoyFail;
            } else {
                return fail("usage: JOY AXES X Y | JOY BUTTON 1-4 DOWN|UP | JOY FAIL");
            }
        } else if (name == "SCREENSHOT") {
            if (!needArgs(1)) {
                return fail("usage: SCREENSHOT FILE.png");
            }
            ev.kind = eScriptEvent::Screenshot;
            // The path is a single word in its original case. One with a blank in it splits into
            // two arguments and is refused above.
            ev.text8 = args[0];
        } else {
            return fail("unknown event \"" + name + "\"");
        }
        // Events keep the order of the file and are not sorted by time, and DeliverDue plays them
        // in that order.
        script->events.push_back(std::move(ev));
    }
    return true;
}

bool scriptLoadFile(const std::string &path, sScript *script, std::string *error) {
    struct stat st;
    // Opening a directory for reading can succeed on some systems and would then look like an
    // empty script. A path that does not exist passes this test and fails at the opening below.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (error != nullptr) {
            *error = "the script \"" + path + "\" is not a file";
        }
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error != nullptr) {
            *error = "cannot read the script \"" + path + "\"";
        }
        return false;
    }
    std::ostringstream bytes;
    // An empty file leaves bytes empty, and scriptParse accepts that as a script without events.
    bytes << file.rdbuf();
    return scriptParse(bytes.str(), script, error);
}
