// The headless back end.

#include "engine/platform/headless_backend.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/draw/png_file.h"
#include "engine/platform/fs/file_system.h"
#include "engine/util/math.h"

namespace {

// Plays a script of timed events into the platform queue as Windows messages, and keeps window,
// key, button and joystick state in plain fields. headlessCreateBackend checks the switches, loads
// the script and hands a filled config to the constructor. While the program runs, PumpEvents and
// WaitEvents go through DeliverDue, which walks m_script by m_next and lets Deliver turn an event
// into messages or state. Time is m_clock, which SleepMs, FramePassed and WaitEvents move through
// SetClock, and the sound is mixed along with it. PostStop ends the run, and Finish writes the
// last picture and returns 0 or 1.
bool ParseUnsigned(const char *text, uint64_t maxValue, uint64_t *out) {
    // strtoull itself would take leading blanks and a sign, and turn "-1" into a huge number, so
    // the first character must be a digit.
    if (text == nullptr || *text < '0' || *text > '9') {
        return false;
    }
    char *end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    // Anything after the digits is refused, as in "30x". A number too big for the type comes back
    // as ULLONG_MAX and fails the limit check as long as maxValue is smaller.
    if (*end != 0 || v > maxValue) {
        return false;
    }
    *out = v;
    return true;
}

// The characters a key press also gives as WM_CHAR, as Windows translates them.
int ControlCharOfKey(int key) {
    // These keys have the same number as their control character, for example VK_RETURN and
    // carriage return are both 13, so the key is returned as it is. 0 means the press gives no
    // character here.
    switch (key) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
        return key;
    default:
        return 0;
    }
}

} // namespace

// m_script is declared before m_config, so the script is moved out first and the rest of config
// after it. From then on the script must be read from m_script, as m_config.script has been
// emptied by the move.
CHeadlessBackend::CHeadlessBackend(sHeadlessConfig config)
    : m_script(std::move(config.script)), m_config(std::move(config)) {
    // The middle of 0 to 65535, the range the script's JOY AXES takes, so the stick rests at its
    // centre until an event moves it.
    m_joy.x = 32768;
    m_joy.y = 32768;
    m_joy.z = 32768;
    audioSetOutput(&m_audio);
    // A WAV that cannot be opened is reported but does not stop the run.
    if (!m_config.audioWav.empty() && !m_audio.OpenWav(m_config.audioWav)) {
        const std::string line =
            "headless: cannot write the sound to \"" + m_config.audioWav + "\"\n";
        platLog(line.c_str());
        std::fputs(line.c_str(), stderr);
    }
}

void CHeadlessBackend::SetClock(uint64_t ms) {
    // A time in the past leaves the clock where it is: at 100, SetClock(80) keeps 100 and the
    // sound is advanced to 100 again.
    if (ms > m_clock.load())
        m_clock.store(ms);
    m_audio.AdvanceTo(m_clock.load());
}

CHeadlessBackend::~CHeadlessBackend() {
    // Writes the final screenshot if nobody called Finish before; m_finished keeps it from being
    // written twice.
    Finish();
    // Another output may have been set since the constructor ran, and that one must stay. Ours has
    // to be taken out, because m_audio goes away with this object.
    if (audioGetOutput() == &m_audio)
        audioSetOutput(nullptr);
    m_audio.Close();
}

int CHeadlessBackend::Finish() {
    if (!m_finished) {
        m_finished = true;
        if (!m_config.screenshotAtEnd.empty()) {
            Screenshot(m_config.screenshotAtEnd, "headless: ");
        }
    }
    // Worked out anew on each call, so a second Finish writes nothing but still gives the right
    // result.
    return m_failedShots > 0 ? 1 : 0;
}

bool CHeadlessBackend::Screenshot(const std::string &path, const std::string &where) {
    if (WriteScreenshot(path)) {
        return true;
    }
    ++m_failedShots;
    const std::string line = where + "cannot write the screenshot \"" + path + "\"" +
                             (m_frame.empty() ? " (no frame was presented)" : "") + "\n";
    platLog(line.c_str());
    std::fputs(line.c_str(), stderr);
    return false;
}

// ---- window ----

int CHeadlessBackend::CreateMainWindow(const sPlatWindowDesc &desc) {
    m_hasWindow = true;
    m_visible = false;
    m_minimized = false;
    // A new window starts active without a WM_ACTIVATEAPP being posted.
    m_active = true;
    m_titleUtf8 = platUtf16ToUtf8(desc.title);
    SetWindowPlacement(desc.x, desc.y, desc.clientWidth, desc.clientHeight, desc.fullScreen);
    return 1;
}

void CHeadlessBackend::DestroyMainWindow() {
    m_hasWindow = false;
    m_visible = false;
}

void CHeadlessBackend::ShowMainWindow(bool show) {
    m_visible = show;
}

void CHeadlessBackend::MinimizeWindow() {
    // Without a window, or when it is already minimized, nothing is posted, so repeated calls do
    // not repeat the messages.
    if (!m_hasWindow || m_minimized) {
        return;
    }
    m_minimized = true;
    platPostMessage(WM_SIZE, SIZE_MINIMIZED, 0);
    // Minimizing also takes the focus away. A window that had already lost it through a FOCUS 0
    // event gets no second deactivation.
    if (m_active) {
        m_active = false;
        platPostMessage(WM_ACTIVATEAPP, 0, 0);
    }
}

void CHeadlessBackend::RestoreWindow() {
    if (!m_hasWindow) {
        return;
    }
    // Leaving the minimized state and getting the focus back are checked apart: a window that is
    // only inactive gets WM_ACTIVATEAPP alone, and m_raises does not count it.
    if (m_minimized) {
        ++m_raises;
        m_minimized = false;
        platPostMessage(WM_SIZE, SIZE_RESTORED, platMakePointParam(m_w, m_h));
    }
    if (!m_active) {
        m_active = true;
        platPostMessage(WM_ACTIVATEAPP, 1, 0);
    }
}

void CHeadlessBackend::SetWindowPlacement(int x, int y, int clientWidth, int clientHeight,
                                          bool fullScreen) {
    m_fullScreen = fullScreen;
    // Full screen ignores the position and size asked for. With the default screen, a request for
    // 800x600 full screen gives a client area of 1024x768 at 0,0.
    if (fullScreen) {
        m_x = 0;
        m_y = 0;
        m_w = m_config.screenWidth;
        m_h = m_config.screenHeight;
    } else {
        m_x = x;
        m_y = y;
        m_w = clientWidth;
        m_h = clientHeight;
    }
}

// The headless window has no decoration: the outer rectangle is the client
// area.
sPlatRect CHeadlessBackend::GetWindowRect() const {
    sPlatRect r;
    r.left = m_x;
    r.top = m_y;
    r.right = m_x + m_w;
    r.bottom = m_y + m_h;
    return r;
}

void CHeadlessBackend::GetClientSize(int *width, int *height) const {
    *width = m_w;
    *height = m_h;
}

void CHeadlessBackend::GetScreenSize(int *width, int *height) const {
    *width = m_config.screenWidth;
    *height = m_config.screenHeight;
}

void CHeadlessBackend::SetCursorVisible(bool visible) {
    m_cursorVisible = visible;
}

// ---- input ----

uint32_t CHeadlessBackend::MouseFlags() const {
    return platMouseFlags(m_buttons, m_keys);
}

// key indexes m_keys without a check; scriptParseKey gives 1 to 254 for a numeric code. Alt is
// looked at both before and after the change, because pressing and releasing Alt itself must both
// count as system keys.
void CHeadlessBackend::PostKey(int key, bool down, int repeat, CPlatformQueue &queue) {
    const bool altBefore = m_keys[VK_MENU];
    if (down) {
        const bool wasDown = m_keys[key];
        m_keys[key] = true;
        // Read after m_keys is set, so pressing Alt itself already goes out as WM_SYSKEYDOWN.
        const bool alt = m_keys[VK_MENU];
        const bool sys = alt || key == VK_F1 + 9; // F10 is a system key too
        queue.Post(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<sysWParam>(key),
                   platMakeKeyData(repeat, 0, false, alt, wasDown, false));
        const int ch = ControlCharOfKey(key);
        // With Alt held no character follows the key. Other keys, letters included, give no
        // WM_CHAR here; the script types with TEXT or CHAR.
        if (ch != 0 && !alt) {
            queue.Post(WM_CHAR, static_cast<sysWParam>(ch),
                       platMakeKeyData(repeat, 0, false, false, wasDown, false));
        }
    } else {
        m_keys[key] = false;
        const bool alt = m_keys[VK_MENU];
        // Uses the state before the release: when Alt goes up, alt is already false, yet the
        // message must still be WM_SYSKEYUP.
        const bool sys = altBefore || key == VK_F1 + 9;
        queue.Post(sys ? WM_SYSKEYUP : WM_KEYUP, static_cast<sysWParam>(key),
                   platMakeKeyData(1, 0, false, alt, true, true));
    }
}

void CHeadlessBackend::PostMouse(uint32_t message, uint32_t flags, int x, int y,
                                 CPlatformQueue &queue) {
    m_mouseX = x;
    m_mouseY = y;
    // The hit test comes before the mouse message, as on Windows, and is in screen coordinates
    // while the message is in client ones. With the window at 100,50 a move to 10,20 posts a hit
    // test at 110,70 and then the move at 10,20.
    queue.Post(WM_NCHITTEST, 0, platMakePointParam(m_x + x, m_y + y));
    queue.Post(message, flags, platMakePointParam(x, y));
}

void CHeadlessBackend::Deliver(const sScriptEvent &ev, CPlatformQueue &queue) {
    // The tables are indexed by the button numbers of ParseButton, 1, 2 and 4, so the entries 0
    // and 3 are only fillers.
    static constexpr uint32_t kDown[5] = {0, WM_LBUTTONDOWN, WM_RBUTTONDOWN, 0, WM_MBUTTONDOWN};
    static constexpr uint32_t kUp[5] = {0, WM_LBUTTONUP, WM_RBUTTONUP, 0, WM_MBUTTONUP};
    static constexpr uint32_t kDbl[5] = {0, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, 0,
                                         WM_MBUTTONDBLCLK};
    static constexpr uint32_t kFlag[5] = {0, MK_LBUTTON, MK_RBUTTON, 0, MK_MBUTTON};
    // Other events keep other things in ev.a, such as a key code. The fallback to 1 keeps the
    // index inside the tables, and those events do not use b.
    const int b = ev.a >= 1 && ev.a <= 4 ? ev.a : 1;
    switch (ev.kind) {
    case eScriptEvent::KeyDown:
        PostKey(ev.a, true, ev.b, queue);
        break;
    case eScriptEvent::KeyUp:
        PostKey(ev.a, false, 1, queue);
        break;
    case eScriptEvent::Key:
        PostKey(ev.a, true, 1, queue);
        PostKey(ev.a, false, 1, queue);
        break;
    case eScriptEvent::Text:
        // One message for each UTF-16 unit, so a character beyond U+FFFF arrives as two WM_CHAR,
        // high surrogate first.
        for (char16_t c : ev.text) {
            queue.Post(WM_CHAR, c, 1);
        }
        break;
    case eScriptEvent::ImeChar:
        queue.Post(WM_IME_CHAR, ev.text.empty() ? 0 : ev.text[0], 1);
        break;
    case eScriptEvent::Move:
        PostMouse(WM_MOUSEMOVE, MouseFlags(), ev.x, ev.y, queue);
        break;
    case eScriptEvent::ButtonDown:
        // m_buttons changes before MouseFlags is read: the press carries its own button flag, and
        // the release below no longer does.
        m_buttons |= kFlag[b];
        PostMouse(kDown[b], MouseFlags(), ev.x, ev.y, queue);
        break;
    case eScriptEvent::ButtonUp:
        m_buttons &= ~kFlag[b];
        PostMouse(kUp[b], MouseFlags(), ev.x, ev.y, queue);
        break;
    case eScriptEvent::Click:
    case eScriptEvent::DoubleClick:
        m_buttons |= kFlag[b];
        PostMouse(kDown[b], MouseFlags(), ev.x, ev.y, queue);
        m_buttons &= ~kFlag[b];
        PostMouse(kUp[b], MouseFlags(), ev.x, ev.y, queue);
        // A double click is four button messages: down, up, double click, up. The second press
        // comes as the double click message instead of another down, as Windows sends it.
        if (ev.kind == eScriptEvent::DoubleClick) {
            m_buttons |= kFlag[b];
            PostMouse(kDbl[b], MouseFlags(), ev.x, ev.y, queue);
            m_buttons &= ~kFlag[b];
            PostMouse(kUp[b], MouseFlags(), ev.x, ev.y, queue);
        }
        break;
    // Does not use PostMouse, because a wheel message carries screen coordinates like the hit
    // test. WHEEL 2 gives a turn of 2 * 120 = 240.
    case eScriptEvent::Wheel:
        m_mouseX = ev.x;
        m_mouseY = ev.y;
        queue.Post(WM_NCHITTEST, 0, platMakePointParam(m_x + ev.x, m_y + ev.y));
        queue.Post(WM_MOUSEWHEEL, platMakeWheelParam(ev.a * WHEEL_DELTA, MouseFlags()),
                   platMakePointParam(m_x + ev.x, m_y + ev.y));
        break;
    case eScriptEvent::Leave:
        // Leaving is shown as a move outside the client area, at the last position the mouse had,
        // turned into screen coordinates.
        queue.Post(WM_NCMOUSEMOVE, 0, platMakePointParam(m_x + m_mouseX, m_y + m_mouseY));
        break;
    case eScriptEvent::Focus:
        // Posted only on a change; a FOCUS 1 for a window that is already active does nothing.
        if (m_active != (ev.a != 0)) {
            m_active = ev.a != 0;
            queue.Post(WM_ACTIVATEAPP, static_cast<sysWParam>(ev.a), 0);
        }
        break;
    case eScriptEvent::Minimize:
        // Only asks, as the window menu would. m_minimized changes when the program answers with
        // MinimizeWindow, and RESTORE works the same way through RestoreWindow.
        queue.Post(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
    case eScriptEvent::Restore:
        queue.Post(WM_SYSCOMMAND, SC_RESTORE, 0);
        break;
    case eScriptEvent::SysCommand:
        queue.Post(WM_SYSCOMMAND, static_cast<sysWParam>(ev.a), 0);
        break;
    case eScriptEvent::Close:
        queue.Post(WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case eScriptEvent::JoyAxes:
        // Joystick events post no message; the program sees them at its next JoyGetPos. The z axis
        // keeps its centre value.
        m_joy.x = static_cast<uint32_t>(ev.x);
        m_joy.y = static_cast<uint32_t>(ev.y);
        break;
    case eScriptEvent::JoyButton: {
        // Buttons count from 1 and bits from 0: button 3 gives the mask 4. The parser lets only 1
        // to 4 through.
        const uint32_t mask = 1u << (ev.a - 1);
        m_joy.buttons = ev.b != 0 ? (m_joy.buttons | mask) : (m_joy.buttons & ~mask);
        break;
    }
    case eScriptEvent::JoyFail:
        m_joyFailNext = true;
        break;
    case eScriptEvent::Screenshot:
        // A run whose pictures are missing is no use: it ends here, failed.
        if (!Screenshot(ev.text8, "headless: line " + std::to_string(ev.line) + ": ")) {
            PostStop(queue);
        }
        break;
    }
}

// Delivers in script order and stops at the first event that is not due, so an event written after
// a later one waits for it, even if its own time has passed.
void CHeadlessBackend::DeliverDue(CPlatformQueue &queue, bool waiting) {
    while (m_next < m_script.events.size()) {
        const sScriptEvent &ev = m_script.events[m_next];
        // No frames pass while the program waits for a message, so a frame event would never come
        // due then; waiting makes it due at once. A line for frame 500 may thus be delivered at
        // frame 20.
        const bool due = ev.byFrame ? (waiting || m_frames >= ev.when) : m_clock.load() >= ev.when;
        if (!due) {
            break;
        }
        ++m_next;
        Deliver(ev, queue);
    }
}

// Ends the run in two steps: the first call asks the window to close, the next one posts WM_QUIT,
// and further calls do nothing.
void CHeadlessBackend::PostStop(CPlatformQueue &queue) {
    if (!m_stopPosted) {
        m_stopPosted = true;
        queue.Post(WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (!m_quitPosted) {
        // The close was handled but the loop still waits: end it.
        m_quitPosted = true;
        queue.Post(WM_QUIT, 0, 0);
    }
}

void CHeadlessBackend::PumpEvents(CPlatformQueue &queue) {
    DeliverDue(queue, false);
}

void CHeadlessBackend::WaitEvents(CPlatformQueue &queue) {
    if (m_next < m_script.events.size()) {
        const sScriptEvent &ev = m_script.events[m_next];
        // Instead of sleeping, the clock jumps to the next timed event: at 200 with an event at
        // 5000ms it goes straight to 5000, and DeliverDue then finds it due.
        if (!ev.byFrame && ev.when > m_clock.load()) {
            SetClock(ev.when);
        }
        DeliverDue(queue, true);
    }
    if (queue.Empty()) {
        PostStop(queue);
    }
}

void CHeadlessBackend::FramePassed(CPlatformQueue &queue) {
    ++m_frames;
    // A frame takes at least frameMs, counted from the end of the last one. With 25ms and a last
    // pass at 100, a clock at 110 moves to 125, while one at 140 stays and the next frame counts
    // from 140.
    if (m_clock.load() < m_lastPassClock + m_config.frameMs) {
        SetClock(m_lastPassClock + m_config.frameMs);
    }
    m_lastPassClock = m_clock.load();
    // With a frame limit set, the end of the script does not stop the run, and the limit does so
    // even if events are left.
    const bool framesDone = m_config.maxFrames != 0 && m_frames >= m_config.maxFrames;
    const bool scriptDone = m_config.maxFrames == 0 && m_next >= m_script.events.size();
    // The condition stays true on later frames. Without the m_stopPosted check the next frame
    // would post WM_QUIT before the program could finish its closing.
    if ((framesDone || scriptDone) && !m_stopPosted) {
        PostStop(queue);
    }
}

// ---- message boxes, joystick, frames ----

int CHeadlessBackend::ShowMessageBox(const char *text, const char *caption, uint32_t type) {
    m_boxes.push_back(std::string(caption) + ": " + text);
    const std::string line = "message box \"" + std::string(caption) + "\": " + text + "\n";
    platLog(line.c_str());
    std::fputs(line.c_str(), stderr);
    // Answered at once, since nobody is there to press a button: Yes to a yes/no question and OK
    // to everything else.
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
        return IDYES;
    default:
        return IDOK;
    }
}

int CHeadlessBackend::JoyDeviceCount() {
    // One joystick event anywhere in the script plugs the stick in from the start of the run, not
    // from the time of that event.
    return (m_config.joystick || m_script.usesJoystick) ? 1 : 0;
}

int CHeadlessBackend::JoyGetPos(int device, sPlatJoyPos *pos) {
    // 0 is success and anything else a failure, as with the Windows joystick calls.
    if (device != 0 || JoyDeviceCount() == 0 || pos == nullptr) {
        return 1;
    }
    // A JOY FAIL event makes just one read fail. It is used up only by a read that passed the
    // checks above.
    if (m_joyFailNext) {
        m_joyFailNext = false;
        return 1;
    }
    *pos = m_joy;
    return 0;
}

int CHeadlessBackend::JoyGetCaps(int device, sPlatJoyCaps *caps) {
    if (device != 0 || JoyDeviceCount() == 0 || caps == nullptr) {
        return 1;
    }
    *caps = sPlatJoyCaps{};
    // Matches the buttons 1 to 4 that JOY BUTTON takes.
    caps->buttonCount = 4;
    return 0;
}

void CHeadlessBackend::Present(const uint32_t *argb, int width, int height, int pitchPixels) {
    m_frame.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // The pitch counts pixels, not bytes, and the copy drops the padding. For a width of 640
        // and a pitch of 704, row 2 is read from pixel 1408 and stored at 1280.
        std::memcpy(&m_frame[static_cast<size_t>(y) * static_cast<size_t>(width)],
                    argb + static_cast<size_t>(y) * static_cast<size_t>(pitchPixels),
                    static_cast<size_t>(width) * sizeof(uint32_t));
    }
    m_frameWidth = width;
    m_frameHeight = height;
}

bool CHeadlessBackend::WriteScreenshot(const std::string &path) const {
    if (m_frame.empty()) {
        return false;
    }
    // Present stored the rows without gaps, so the frame width also serves as the length of a row.
    return drawWritePng(path.c_str(), m_frame.data(), m_frameWidth, m_frameHeight, m_frameWidth);
}

// ---- creation ----

namespace {

// The switches of the headless back end; any other is a mistake (a typo such
// as "--frame=3") and refused, so that a run never quietly ignores one.
const char *const kHeadlessSwitches[] = {"script",     "frames",   "frame-ms", "screen",
                                         "screenshot", "joystick", "seed",     "audio-wav"};

// Compares exactly, case included. A new switch must be added to the table above, or it is refused
// before anything reads it.
bool KnownSwitch(const std::string &name) {
    for (const char *known : kHeadlessSwitches) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// True when the file can be written: it is opened for appending, so nothing
// already there is touched, and a file the test made is removed again.
bool CanWrite(const char *path) {
    struct stat st;
    const bool existed = stat(path, &st) == 0;
    // A directory or a device is refused before it is opened.
    if (existed && !S_ISREG(st.st_mode)) {
        return false;
    }
    std::FILE *f = fsOpenForWriting(path, "ab");
    if (f == nullptr) {
        return false;
    }
    std::fclose(f);
    if (!existed) {
        std::remove(path);
    }
    return true;
}

} // namespace

std::unique_ptr<CPlatformBackend> headlessCreateBackend(const sPlatOptions &options,
                                                        std::string *error) {
    sHeadlessConfig config;
    // Checked before any file is touched, so a mistyped switch has no side effects.
    for (const auto &s : options.switches) {
        if (!KnownSwitch(s.first)) {
            *error = "unknown switch --" + s.first +
                     " (the headless back end takes --script, --frames, --frame-ms, --screen, "
                     "--screenshot, --joystick, --seed, --audio-wav)";
            return nullptr;
        }
    }
    if (const char *script = options.Get("script"); script != nullptr) {
        if (!scriptLoadFile(script, &config.script, error)) {
            if (error != nullptr) {
                *error = std::string(script) + ": " + *error;
            }
            return nullptr;
        }
    }
    uint64_t v = 0;
    if (const char *frames = options.Get("frames"); frames != nullptr) {
        // 0 is refused because in the config it means no limit.
        if (!ParseUnsigned(frames, kScriptMaxFrames, &v) || v == 0) {
            *error = "--frames wants a whole number above 0";
            return nullptr;
        }
        config.maxFrames = v;
    }
    if (const char *ms = options.Get("frame-ms"); ms != nullptr) {
        // With 0 a frame would not move the clock by itself, and timed events could stay
        // undelivered.
        if (!ParseUnsigned(ms, kScriptMaxFrameMs, &v) || v == 0) {
            *error = "--frame-ms wants a whole number from 1 to 10000";
            return nullptr;
        }
        config.frameMs = static_cast<uint32_t>(v);
    }
    if (const char *screen = options.Get("screen"); screen != nullptr) {
        int w = 0;
        int h = 0;
        char tail = 0;
        // The extra %c catches trailing characters: "1024x768" fills two fields and passes,
        // "1024x768p" fills three and "1024" only one, and both are refused.
        if (std::sscanf(screen, "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 16384 ||
            h > 16384) {
            *error = "--screen wants WIDTHxHEIGHT";
            return nullptr;
        }
        config.screenWidth = w;
        config.screenHeight = h;
    }
    if (const char *shot = options.Get("screenshot"); shot != nullptr) {
        config.screenshotAtEnd = shot;
    }
    if (const char *wav = options.Get("audio-wav"); wav != nullptr) {
        // Tested here so that a bad path is refused before the run; the constructor opens the file
        // for the sound later.
        if (*wav == 0 || !CanWrite(wav)) {
            *error = std::string("--audio-wav: cannot write \"") + wav + "\"";
            return nullptr;
        }
        config.audioWav = wav;
    }
    // Only the presence of the switch counts, its value is not read.
    config.joystick = options.Get("joystick") != nullptr;
    // Particles and other visual randomness repeat from run to run.
    uint64_t seed = 0;
    if (const char *text = options.Get("seed"); text != nullptr) {
        if (!ParseUnsigned(text, 0xFFFFFFFFull, &seed)) {
            *error = "--seed wants a whole number from 0 to 4294967295";
            return nullptr;
        }
    }
    // Runs without --seed too, with 0, so that two runs without it start from the same random
    // state.
    mathMTInit(static_cast<uint32_t>(seed));
    return std::make_unique<CHeadlessBackend>(std::move(config));
}
