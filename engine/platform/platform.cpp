// The platform layer's common part: back-end choice, the message queue, the
// main window's procedure and default handling, and the key states.

#include "engine/platform/platform.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/platform/headless_backend.h"
#include "engine/platform/lockstep.h"
#include "engine/util/strings.h"

// Holds one process-wide state (back end, message queue, a single window, key tables) and serves
// it through free functions. platStart chooses a back end and installs it, and platCreateWindow
// then stores the window procedure. A message loop peeks, which pumps the back end into the queue
// and takes one message, and dispatches that message to the procedure. Key states change when a
// message is taken, not when it arrives, so they match what the game has read so far. Without a
// back end the calls do nothing or return a neutral value.
struct gPlatWindow {
    int id = 1;
};

namespace {

struct sPlatState {
    std::unique_ptr<CPlatformBackend> backend;
    CPlatformQueue queue;
    // Its address is the window handle, so a window created after another was destroyed gets the
    // same handle.
    gPlatWindow windowObject;
    bool hasWindow = false;
    sysWndProcFn wndProc = nullptr;
    uint8_t keyDown[kVirtualKeyCount] = {};
    uint8_t keyToggled[kVirtualKeyCount] = {};
};

// A local static is built on first use, so the state is ready whichever function is called first.
sPlatState &State() {
    static sPlatState state;
    return state;
}

// Also a local static, so platRegisterBackend works even from another file's static initialiser,
// when a global map might not be constructed yet.
std::map<std::string, PlatBackendFactory> &Factories() {
    static std::map<std::string, PlatBackendFactory> factories;
    return factories;
}

void NoteKeyMessage(const sPlatMessage &m) {
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        platSetKeyDown(static_cast<int>(m.wParam & 0xFF), true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        platSetKeyDown(static_cast<int>(m.wParam & 0xFF), false);
        break;
    case WM_LBUTTONDOWN:
    // The second press of a double click arrives as this message in place of a button-down;
    // without the case the button would read as up while held.
    case WM_LBUTTONDBLCLK:
        platSetKeyDown(VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
        platSetKeyDown(VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        platSetKeyDown(VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
        platSetKeyDown(VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        platSetKeyDown(VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
        platSetKeyDown(VK_MBUTTON, false);
        break;
    default:
        break;
    }
}

} // namespace

// ---- queue ----

void CPlatformQueue::Post(uint32_t message, sysWParam wParam, sysLParam lParam) {
    sPlatMessage m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    Post(m);
}

void CPlatformQueue::Post(const sPlatMessage &message) {
    if (m_head > 0 && m_head == m_items.size()) {
        m_items.clear();
        m_head = 0;
    }
    m_items.push_back(message);
}

bool CPlatformQueue::Take(sPlatMessage *message) {
    if (Empty()) {
        return false;
    }
    *message = m_items[m_head++];
    if (m_head == m_items.size()) {
        m_items.clear();
        m_head = 0;
    }
    return true;
}

void CPlatformQueue::Clear() {
    m_items.clear();
    m_head = 0;
}

// ---- options and back ends ----

const char *sPlatOptions::Get(const char *name) const {
    // Null means the switch wasn't given, an empty string that it came without a value. The first
    // of repeated switches wins, whereas for --backend and --lockstep in platStart the last one
    // does. The pointer lasts only while the switch list is unchanged.
    for (const auto &s : switches) {
        if (s.first == name) {
            return s.second.c_str();
        }
    }
    return nullptr;
}

void platRegisterBackend(const char *name, PlatBackendFactory factory) {
    // Registering a name again replaces its earlier factory.
    Factories()[name] = factory;
}

int platStart(int argc, const char *const *argv, std::string *error) {
    sPlatOptions options;
    std::string lockstep;
    bool lockstepGiven = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // Arguments without the two dashes are skipped without an error.
        if (arg == nullptr || std::strncmp(arg, "--", 2) != 0) {
            continue;
        }
        std::string text(arg + 2);
        std::string value;
        // Split at the first "=", so a value may contain more of them: "--a=b=c" gives "a" and
        // "b=c".
        const size_t eq = text.find('=');
        if (eq != std::string::npos) {
            value = text.substr(eq + 1);
            text.resize(eq);
        }
        if (text == "backend") {
            options.backend = value;
        } else if (text == "lockstep") {
            lockstep = value; // a test switch of every back end
            lockstepGiven = true;
        } else {
            options.switches.emplace_back(text, value);
        }
    }
    // The switch goes before the environment variable, and that before the default. An empty
    // "--backend=" counts as not given.
    if (options.backend.empty()) {
        const char *env = std::getenv("QUORVANE_BACKEND");
        if (env != nullptr && *env != 0) {
            options.backend = env;
        }
    }
    if (options.backend.empty()) {
        options.backend = Factories().count("sdl2") != 0 ? "sdl2" : "headless";
    }
    std::string message;
    std::unique_ptr<CPlatformBackend> backend;
    // The headless back end is built in and tested first, so a factory registered under this name
    // would not be reached.
    if (options.backend == "headless") {
        backend = headlessCreateBackend(options, &message);
    } else {
        auto it = Factories().find(options.backend);
        if (it == Factories().end()) {
            message = "unknown back end \"" + options.backend + "\"";
        } else {
            backend = it->second(options, &message);
        }
    }
    // Checked only once a back end exists, so that a failure to create one keeps its own message.
    if (backend && lockstepGiven && lockstep.empty()) {
        backend.reset();
        message = "--lockstep wants a folder";
    } else if (backend && lockstepGiven) {
        // On failure this returns null with the message filled in, and the original back end is
        // gone too; the check below then reports it like any other failed start.
        backend = platLockstepBackend(std::move(backend), lockstep, &message);
    }
    if (!backend) {
        if (error != nullptr) {
            *error = message.empty() ? "the back end could not start" : message;
        }
        return 0;
    }
    platSetBackend(std::move(backend));
    return 1;
}

void platSetBackend(std::unique_ptr<CPlatformBackend> backend) {
    // Also used with null to tear everything down. The old window must go through the old back
    // end, before the assignment deletes it. Unlike platDestroyWindow, this sends no WM_DESTROY.
    // Queue and key tables are cleared so that stale messages and held keys don't carry over to
    // the next back end.
    sPlatState &s = State();
    if (s.hasWindow && s.backend) {
        s.backend->DestroyMainWindow();
    }
    s.hasWindow = false;
    s.wndProc = nullptr;
    s.backend = std::move(backend);
    s.queue.Clear();
    std::memset(s.keyDown, 0, sizeof(s.keyDown));
    std::memset(s.keyToggled, 0, sizeof(s.keyToggled));
}

int platShutdown() {
    platReleaseSingleInstance();
    // Finish has to run before platSetBackend(nullptr), which deletes the object this pointer
    // refers to. Its result becomes the return value, or 0 without a back end.
    CPlatformBackend *backend = State().backend.get();
    const int result = backend != nullptr ? backend->Finish() : 0;
    platSetBackend(nullptr);
    return result;
}

CPlatformBackend *platGetBackend() {
    return State().backend.get();
}

// ---- window ----

sysHWnd platCreateWindow(const sPlatWindowDesc &desc) {
    sPlatState &s = State();
    // Only one window can exist at a time; a second request gets null and leaves the first
    // untouched.
    if (!s.backend || s.hasWindow) {
        return nullptr;
    }
    if (s.backend->CreateMainWindow(desc) == 0) {
        return nullptr;
    }
    // Set only after the back end succeeds, so a message sent during creation is dropped by
    // platSendMessage and doesn't reach the procedure.
    s.hasWindow = true;
    s.wndProc = desc.wndProc;
    return &s.windowObject;
}

void platDestroyWindow() {
    sPlatState &s = State();
    if (!s.hasWindow) {
        return;
    }
    // Sent while hasWindow is still true and the procedure still set, as platSendMessage would
    // otherwise drop it. The procedure therefore sees WM_DESTROY before the real window
    // disappears.
    platSendMessage(WM_DESTROY, 0, 0);
    if (s.backend) {
        s.backend->DestroyMainWindow();
    }
    s.hasWindow = false;
    s.wndProc = nullptr;
}

sysHWnd platGetWindow() {
    sPlatState &s = State();
    return s.hasWindow ? &s.windowObject : nullptr;
}

void platShowWindow(bool show) {
    sPlatState &s = State();
    if (s.hasWindow && s.backend) {
        s.backend->ShowMainWindow(show);
    }
}

void platMinimizeWindow() {
    sPlatState &s = State();
    if (s.hasWindow && s.backend) {
        s.backend->MinimizeWindow();
    }
}

void platRestoreWindow() {
    sPlatState &s = State();
    if (s.hasWindow && s.backend) {
        s.backend->RestoreWindow();
    }
}

sPlatRect platGetWindowRect() {
    sPlatState &s = State();
    if (s.hasWindow && s.backend) {
        return s.backend->GetWindowRect();
    }
    return sPlatRect{};
}

void platGetScreenSize(int *width, int *height) {
    // Locals let either pointer be null, and both sizes come out as 0 without a back end.
    int w = 0;
    int h = 0;
    if (State().backend) {
        State().backend->GetScreenSize(&w, &h);
    }
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
}

// ---- messages ----

bool platPeekMessage(sPlatMessage *message) {
    sPlatState &s = State();
    if (s.backend) {
        platServiceRaiseRequests();
        // Pumps on each call, even with messages waiting; new ones join the end, so order is kept.
        // Under lock step this is where the game can stop for its driver.
        s.backend->PumpEvents(s.queue);
    }
    if (!s.queue.Take(message)) {
        return false;
    }
    // Done on taking, so a key pressed and released between two peeks still reads as down after
    // the first message and up after the second.
    NoteKeyMessage(*message);
    return true;
}

void platWaitMessage() {
    sPlatState &s = State();
    if (!s.backend) {
        return;
    }
    platServiceRaiseRequests();
    s.backend->PumpEvents(s.queue);
    // Blocks only if the pump left nothing. Waiting with a message already queued would leave it
    // unread until some new event came. The message itself isn't taken here; the caller still has
    // to peek.
    if (s.queue.Empty()) {
        s.backend->WaitEvents(s.queue);
    }
}

void platPostMessage(uint32_t message, sysWParam wParam, sysLParam lParam) {
    State().queue.Post(message, wParam, lParam);
}

void platPostQuitMessage(int exitCode) {
    platPostMessage(WM_QUIT, static_cast<sysWParam>(exitCode), 0);
}

// Calls the procedure directly and returns its answer, bypassing the queue, so a sent key message
// doesn't change the key states. Without a window it is dropped and the result is 0.
sysLResult platSendMessage(uint32_t message, sysWParam wParam, sysLParam lParam) {
    sPlatState &s = State();
    if (!s.hasWindow) {
        return 0;
    }
    if (s.wndProc == nullptr) {
        return platDefWindowProc(&s.windowObject, message, wParam, lParam);
    }
    return s.wndProc(&s.windowObject, message, wParam, lParam);
}

sysLResult platDispatchMessage(const sPlatMessage &message) {
    // WM_QUIT is meant for the loop that took it, and the procedure doesn't get to see it.
    if (message.message == WM_QUIT) {
        return 0;
    }
    return platSendMessage(message.message, message.wParam, message.lParam);
}

// Default actions go back through platSendMessage, so the window procedure can step in at each
// stage. Alt+F4 runs WM_SYSKEYDOWN, WM_SYSCOMMAND with SC_CLOSE, WM_CLOSE, then platDestroyWindow
// and WM_DESTROY. Nothing here posts WM_QUIT; a procedure that wants the loop to end must do so
// itself.
sysLResult platDefWindowProc(sysHWnd window, uint32_t message, sysWParam wParam, sysLParam lParam) {
    (void)window;
    switch (message) {
    case WM_CLOSE:
        platDestroyWindow();
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == static_cast<sysWParam>(VK_F4) &&
            (static_cast<uint32_t>(lParam) & kKeyDataAlt) != 0) {
            platSendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCOMMAND:
        // Windows reserves the low four bits of the command, so they are masked off before
        // comparing: 0xF061 still counts as SC_CLOSE, 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            platSendMessage(WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            platMinimizeWindow();
            break;
        case SC_RESTORE:
            platRestoreWindow();
            break;
        default:
            break;
        }
        return 0;
    case WM_NCHITTEST:
        return 1; // the client area
    case WM_SETICON:
        // lParam serves as a lookup key for a known icon; if none is found the message is ignored.
        if (const sPlatIcon *icon = platFindIcon(reinterpret_cast<const void *>(lParam))) {
            if (State().backend) {
                State().backend->SetWindowIcon(icon->argb.data(), icon->width, icon->height);
            }
        }
        return 0;
    default:
        return 0;
    }
}

// ---- key states ----

int16_t platGetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= kVirtualKeyCount) {
        return 0;
    }
    const sPlatState &s = State();
    // Down is the top bit, which makes the returned int16_t negative, and the toggle is bit 0. A
    // key both down and toggled gives 0x8001, or -32767.
    uint16_t v = s.keyDown[virtualKey] ? 0x8000 : 0;
    if (s.keyToggled[virtualKey]) {
        v |= 1;
    }
    return static_cast<int16_t>(v);
}

void platSetKeyDown(int virtualKey, bool down) {
    if (virtualKey < 0 || virtualKey >= kVirtualKeyCount) {
        return;
    }
    sPlatState &s = State();
    // The toggle flips only on the change from up to down. Auto-repeat sends further key-downs for
    // a held key, and without this test Caps Lock would flicker while held.
    if (down && !s.keyDown[virtualKey]) {
        s.keyToggled[virtualKey] ^= 1;
    }
    s.keyDown[virtualKey] = down ? 1 : 0;
}

// ---- cursor, message boxes, clock, frames ----

void platShowCursor(bool visible) {
    if (State().backend) {
        State().backend->SetCursorVisible(visible);
    }
}

int platMessageBox(const char *text, const char *caption, uint32_t type) {
    // With nobody to ask, the box counts as confirmed.
    if (!State().backend) {
        return IDOK;
    }
    return State().backend->ShowMessageBox(text != nullptr ? text : "",
                                           caption != nullptr ? caption : "", type);
}

namespace {
// Kept outside sPlatState, so the hook survives a change of back end and works before platStart.
PlatLogFn g_logHook = nullptr;
}

void platSetLogHook(PlatLogFn hook) {
    g_logHook = hook;
}

void platLog(const char *line) {
    if (g_logHook != nullptr) {
        g_logHook(line);
    }
}

uint64_t platNowMs() {
    return State().backend ? State().backend->NowMs() : 0;
}

void platSleep(uint32_t ms) {
    if (State().backend) {
        State().backend->SleepMs(ms);
    }
}

void platPresentFrame(const uint32_t *argb, int width, int height, int pitchPixels) {
    // The pitch counts pixels, not bytes, and may exceed the width when rows are padded. A frame
    // that fails these checks is skipped silently.
    if (State().backend && argb != nullptr && width > 0 && height > 0 && pitchPixels >= width) {
        State().backend->Present(argb, width, height, pitchPixels);
    }
}

void platFramePassed() {
    sPlatState &s = State();
    if (s.backend) {
        // The back end may add messages to the queue here; they stay there until the next peek.
        s.backend->FramePassed(s.queue);
    }
}

// ---- helpers ----

uint32_t platMakeKeyData(int repeat, int scanCode, bool extended, bool altDown, bool wasDown,
                         bool released) {
    uint32_t v = static_cast<uint32_t>(repeat) & kKeyDataRepeatMask;
    // The mask keeps an oversized scan code out of the flag bits: 0x11E is stored as 0x1E.
    v |= (static_cast<uint32_t>(scanCode) & 0xFF) << kKeyDataScanShift;
    if (extended) {
        v |= kKeyDataExtended;
    }
    if (altDown) {
        v |= kKeyDataAlt;
    }
    if (wasDown) {
        v |= kKeyDataPrevious;
    }
    if (released) {
        v |= kKeyDataReleased;
    }
    return v;
}

// Masking stops a negative x from spilling into the y half: x -1 and y 5 give 0x0005FFFF. Readers
// must sign-extend each half to get the -1 back.
sysLParam platMakePointParam(int x, int y) {
    const uint32_t v =
        (static_cast<uint32_t>(x) & 0xFFFF) | ((static_cast<uint32_t>(y) & 0xFFFF) << 16);
    return static_cast<sysLParam>(v);
}

sysWParam platMakeWheelParam(int delta, uint32_t keyFlags) {
    // The signed distance goes in the high word and the flags in the low: -120 with flags 8 gives
    // 0xFF880008.
    const uint32_t v = ((static_cast<uint32_t>(delta) & 0xFFFF) << 16) | (keyFlags & 0xFFFF);
    return static_cast<sysWParam>(v);
}

std::string platUtf16ToUtf8(const std::u16string &text) {
    // One extra byte leaves room for a terminator, and the string is then cut to the returned
    // count. Only a pointer is passed, so text after an embedded zero unit is lost.
    std::string out(static_cast<size_t>(strWideToUtf8Length(text.c_str())) + 1, '\0');
    out.resize(static_cast<size_t>(strWideToUtf8(text.c_str(), out.data(), out.size())));
    return out;
}

uint32_t platMouseFlags(uint32_t buttons, const bool *keys) {
    // The button bits pass through unchanged. The key array is indexed by virtual key, so it must
    // reach at least VK_CONTROL.
    uint32_t flags = buttons;
    if (keys[VK_SHIFT]) {
        flags |= MK_SHIFT;
    }
    if (keys[VK_CONTROL]) {
        flags |= MK_CONTROL;
    }
    return flags;
}
