// The SDL2 back end.

#include "engine/platform/sdl2/sdl2_backend.h"
#include "engine/platform/sdl2/sdl2_audio.h"

#include <SDL.h>

#include <cstring>
#include <vector>

namespace {

// One row ties an SDL keycode to a virtual-key code and to the extended flag of its key message.
// Rows may share a virtual key: Return and keypad Enter both give VK_RETURN and differ only in the
// flag.
struct sKeyMap {
    SDL_Keycode sdl;
    int vk;
    bool extended;
};

// Letters, digits and F1 to F24 have no row because sdl2VirtualKey computes them from their
// ranges. A key found in neither place gives 0, and PostKey drops it. Both lookups scan from the
// top, so the first of two rows with the same keycode would win.
constexpr sKeyMap kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK, false},
    {SDLK_TAB, VK_TAB, false},
    {SDLK_CLEAR, VK_CLEAR, false},
    {SDLK_RETURN, VK_RETURN, false},
    {SDLK_KP_ENTER, VK_RETURN, true},
    {SDLK_LSHIFT, VK_SHIFT, false},
    {SDLK_RSHIFT, VK_SHIFT, false},
    {SDLK_LCTRL, VK_CONTROL, false},
    {SDLK_RCTRL, VK_CONTROL, true},
    {SDLK_LALT, VK_MENU, false},
    {SDLK_RALT, VK_MENU, true},
    {SDLK_PAUSE, VK_PAUSE, false},
    {SDLK_CAPSLOCK, VK_CAPITAL, false},
    {SDLK_ESCAPE, VK_ESCAPE, false},
    {SDLK_SPACE, VK_SPACE, false},
    {SDLK_PAGEUP, VK_PRIOR, true},
    {SDLK_PAGEDOWN, VK_NEXT, true},
    {SDLK_END, VK_END, true},
    {SDLK_HOME, VK_HOME, true},
    {SDLK_LEFT, VK_LEFT, true},
    {SDLK_UP, VK_UP, true},
    {SDLK_RIGHT, VK_RIGHT, true},
    {SDLK_DOWN, VK_DOWN, true},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT, true},
    {SDLK_INSERT, VK_INSERT, true},
    {SDLK_DELETE, VK_DELETE, true},
    {SDLK_LGUI, VK_LWIN, true},
    {SDLK_RGUI, VK_RWIN, true},
    {SDLK_APPLICATION, VK_APPS, true},
    {SDLK_KP_0, VK_NUMPAD0, false},
    {SDLK_KP_1, VK_NUMPAD0 + 1, false},
    {SDLK_KP_2, VK_NUMPAD0 + 2, false},
    {SDLK_KP_3, VK_NUMPAD0 + 3, false},
    {SDLK_KP_4, VK_NUMPAD0 + 4, false},
    {SDLK_KP_5, VK_NUMPAD0 + 5, false},
    {SDLK_KP_6, VK_NUMPAD0 + 6, false},
    {SDLK_KP_7, VK_NUMPAD0 + 7, false},
    {SDLK_KP_8, VK_NUMPAD0 + 8, false},
    {SDLK_KP_9, VK_NUMPAD0 + 9, false},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY, false},
    {SDLK_KP_PLUS, VK_ADD, false},
    {SDLK_KP_MINUS, VK_SUBTRACT, false},
    {SDLK_KP_PERIOD, VK_DECIMAL, false},
    {SDLK_KP_DIVIDE, VK_DIVIDE, true},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK, true},
    {SDLK_SCROLLLOCK, VK_SCROLL, false},
    {SDLK_SEMICOLON, VK_OEM_1, false},
    {SDLK_EQUALS, VK_OEM_PLUS, false},
    {SDLK_COMMA, VK_OEM_COMMA, false},
    {SDLK_MINUS, VK_OEM_MINUS, false},
    {SDLK_PERIOD, VK_OEM_PERIOD, false},
    {SDLK_SLASH, VK_OEM_2, false},
    {SDLK_BACKQUOTE, VK_OEM_3, false},
    {SDLK_LEFTBRACKET, VK_OEM_4, false},
    {SDLK_BACKSLASH, VK_OEM_5, false},
    {SDLK_RIGHTBRACKET, VK_OEM_6, false},
    {SDLK_QUOTE, VK_OEM_7, false},
};

// Keys without a row, such as letters and function keys, count as not extended.
bool IsExtended(SDL_Keycode key) {
    for (const sKeyMap &k : kKeys) {
        if (k.sdl == key) {
            return k.extended;
        }
    }
    return false;
}

// Decodes zero-terminated UTF-8 and appends UTF-16 units to out, keeping what is already there.
// The lead byte tells how many continuation bytes follow, and each adds six bits: C3 A9 gives 3,
// then 3 << 6 | 0x29 = U+00E9. Malformed sequences are dropped without a replacement character.
void AppendUtf16(const char *utf8, std::u16string *out) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(utf8);
    while (*p != 0) {
        uint32_t cp = *p;
        int more = 0;
        if (cp >= 0xF0) {
            cp &= 0x07;
            more = 3;
        } else if (cp >= 0xE0) {
            cp &= 0x0F;
            more = 2;
        } else if (cp >= 0xC0) {
            cp &= 0x1F;
            more = 1;
        } else if (cp >= 0x80) {
            ++p; // a stray continuation byte
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < more; ++i) {
            // The terminating zero fails this test too, so a sequence cut short cannot carry the
            // loop past the end. The failing byte is not consumed; the outer loop reads it again
            // as a possible lead byte.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        if (!ok || cp > 0x10FFFF) {
            continue;
        }
        // Code points above U+FFFF need a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
        // give D83D and whose lower ten bits give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out->push_back(static_cast<char16_t>(cp));
        }
    }
}

// Owns the SDL window, renderer, texture, joystick and audio output. Input flows from SDL events
// through Translate into the shared queue as Windows-style messages; frames flow the other way
// through Present. Start has to succeed before the other calls, and the window calls do nothing
// while there is no window.
class CSdl2Backend : public CPlatformBackend {
public:
    CSdl2Backend() = default;
    ~CSdl2Backend() override;
    bool Start(std::string *error);

    const char *Name() const override { return "sdl2"; }
    int CreateMainWindow(const sPlatWindowDesc &desc) override;
    void DestroyMainWindow() override;
    void ShowMainWindow(bool show) override;
    void MinimizeWindow() override;
    void RestoreWindow() override;
    void SetWindowPlacement(int x, int y, int clientWidth, int clientHeight,
                            bool fullScreen) override;
    sPlatRect GetWindowRect() const override;
    void GetClientSize(int *width, int *height) const override;
    void GetScreenSize(int *width, int *height) const override;
    void SetCursorVisible(bool visible) override;
    void PumpEvents(CPlatformQueue &queue) override;
    void WaitEvents(CPlatformQueue &queue) override;
    uint64_t NowMs() override { return SDL_GetTicks64(); }
    void SleepMs(uint32_t ms) override { SDL_Delay(ms); }
    int ShowMessageBox(const char *text, const char *caption, uint32_t type) override;
    int JoyDeviceCount() override;
    int JoyGetPos(int device, sPlatJoyPos *pos) override;
    int JoyGetCaps(int device, sPlatJoyCaps *caps) override;
    void Present(const uint32_t *argb, int width, int height, int pitchPixels) override;
    void SetWindowIcon(const uint32_t *argb, int width, int height) override;

private:
    void ApplyIcon();
    void Translate(const SDL_Event &ev, CPlatformQueue &queue);
    void PostKey(const SDL_KeyboardEvent &key, CPlatformQueue &queue);
    void PostMouse(uint32_t message, int x, int y, CPlatformQueue &queue);
    uint32_t MouseFlags() const;
    SDL_Joystick *OpenJoystick(int device);

    // Set only after SDL_InitSubSystem succeeded, so that destroying a back end whose Start failed
    // does not release subsystems it never acquired.
    bool m_started = false;
    SDL_Window *m_window = nullptr;
    SDL_Renderer *m_renderer = nullptr;
    // Kept from frame to frame and replaced when the frame size changes; it belongs to m_renderer
    // and goes before it.
    SDL_Texture *m_texture = nullptr;
    std::vector<uint32_t> m_icon; // ARGB rows of m_iconWidth pixels
    int m_iconWidth = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    // Key states by virtual-key code as of the events translated so far. They can run ahead of
    // platGetKeyState, which follows the messages as they are taken off the queue.
    bool m_keys[kVirtualKeyCount] = {};
    // The MK_* flags of the buttons held now, changed before the message is posted.
    uint32_t m_buttons = 0;
    // Last client position from a motion or button event; the wheel and leave messages are placed
    // with it.
    int m_mouseX = 0;
    int m_mouseY = 0;
    SDL_Joystick *m_joystick = nullptr;
    // Index m_joystick was opened with, or -1 while none is open.
    int m_joystickDevice = -1;
    CSdl2AudioOutput m_audio; // the sound layer opens it through audioGetOutput
};

// Everything that uses SDL is released before the subsystems are shut down at the end. The audio
// output is withdrawn first, so the sound layer cannot reach a member that is about to disappear;
// an output that someone else has installed since is left in place.
CSdl2Backend::~CSdl2Backend() {
    if (audioGetOutput() == &m_audio) {
        audioSetOutput(nullptr);
    }
    m_audio.Close();
    DestroyMainWindow();
    if (m_joystick != nullptr) {
        SDL_JoystickClose(m_joystick);
    }
    if (m_started) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    }
}

// Expects a non-null error, which sdl2CreateBackend supplies. On failure nothing has been
// registered and m_started stays false, so the object can simply be deleted.
bool CSdl2Backend::Start(std::string *error) {
    // The joystick is read the same with or without the keyboard focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
        *error = std::string("SDL cannot start: ") + SDL_GetError();
        return false;
    }
    m_started = true;
    SDL_DisableScreenSaver();
    // This only offers the output to the sound layer; no audio device is opened until Open is
    // called on it.
    audioSetOutput(&m_audio);
    return true;
}

// ---- window ----

int CSdl2Backend::CreateMainWindow(const sPlatWindowDesc &desc) {
    // There is a single main window, so a second request fails and leaves the existing one
    // untouched.
    if (m_window != nullptr) {
        return 0;
    }
    Uint32 flags = SDL_WINDOW_HIDDEN;
    int x = desc.x;
    int y = desc.y;
    // Zero or negative sizes become 1, so SDL is always asked for a window with some area.
    int w = desc.clientWidth > 0 ? desc.clientWidth : 1;
    int h = desc.clientHeight > 0 ? desc.clientHeight : 1;
    // Full screen here is a borderless window of desktop size at 0, 0; the display mode is not
    // changed, and the position and size in desc are ignored.
    if (desc.fullScreen) {
        flags |= SDL_WINDOW_BORDERLESS;
        GetScreenSize(&w, &h);
        x = 0;
        y = 0;
    }
    const std::string title = platUtf16ToUtf8(desc.title);
    m_window = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
    if (m_window == nullptr) {
        return 0;
    }
    m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    // Falls back to software drawing when SDL finds no default renderer. If that fails as well,
    // the window still counts as created and Present returns without drawing.
    if (m_renderer == nullptr) {
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    // An icon may have been set before the window existed; SetWindowIcon stored it for this
    // moment.
    ApplyIcon();
    // Turns on the SDL_TEXTINPUT events from which Translate makes WM_CHAR messages for typed
    // text.
    SDL_StartTextInput();
    return 1;
}

void CSdl2Backend::SetWindowIcon(const uint32_t *argb, int width, int height) {
    if (argb == nullptr || width <= 0 || height <= 0) {
        return;
    }
    // The pixels are copied, so the caller's buffer need not outlive the call and the icon can be
    // applied again to a later window. Rows have to be packed without padding, as no pitch is
    // passed.
    m_icon.assign(argb, argb + size_t(width) * size_t(height));
    m_iconWidth = width;
    ApplyIcon();
}

void CSdl2Backend::ApplyIcon() {
    if (m_window == nullptr || m_icon.empty()) {
        return;
    }
    // Only the width is stored; the height follows from the pixel count, so 1024 pixels at width
    // 32 give 32 rows. m_iconWidth cannot be zero here because SetWindowIcon rejects such sizes
    // before filling m_icon.
    const int height = int(m_icon.size() / size_t(m_iconWidth));
    // The surface borrows the memory of m_icon instead of copying it, so m_icon must not change
    // until the surface is freed. The pitch is in bytes, 4 for each pixel.
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormatFrom(
        m_icon.data(), m_iconWidth, height, 32, m_iconWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        platLog((std::string("window icon: ") + SDL_GetError()).c_str());
        return;
    }
    SDL_SetWindowIcon(m_window, surface); // SDL keeps its own copy
    SDL_FreeSurface(surface);
}

// Releases in reverse order of creation, since the texture depends on the renderer and the
// renderer on the window. Cleared pointers make a second call harmless, which matters because the
// destructor calls this even after an explicit destroy. The icon is kept for the next window.
void CSdl2Backend::DestroyMainWindow() {
    if (m_texture != nullptr) {
        SDL_DestroyTexture(m_texture);
        m_texture = nullptr;
    }
    if (m_renderer != nullptr) {
        SDL_DestroyRenderer(m_renderer);
        m_renderer = nullptr;
    }
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    m_textureWidth = 0;
    m_textureHeight = 0;
}

void CSdl2Backend::ShowMainWindow(bool show) {
    if (m_window == nullptr) {
        return;
    }
    if (show) {
        SDL_ShowWindow(m_window);
        // Showing alone may leave the window behind others, so it is also raised to ask for the
        // input focus.
        SDL_RaiseWindow(m_window);
    } else {
        SDL_HideWindow(m_window);
    }
}

void CSdl2Backend::MinimizeWindow() {
    if (m_window != nullptr) {
        SDL_MinimizeWindow(m_window);
    }
}

void CSdl2Backend::RestoreWindow() {
    if (m_window != nullptr) {
        SDL_RestoreWindow(m_window);
        SDL_RaiseWindow(m_window);
    }
}

// Switches an existing window between bordered and borderless full screen. In full-screen mode the
// desktop size and position 0, 0 replace the values passed in.
void CSdl2Backend::SetWindowPlacement(int x, int y, int clientWidth, int clientHeight,
                                      bool fullScreen) {
    if (m_window == nullptr) {
        return;
    }
    SDL_SetWindowBordered(m_window, fullScreen ? SDL_FALSE : SDL_TRUE);
    if (fullScreen) {
        GetScreenSize(&clientWidth, &clientHeight);
        x = 0;
        y = 0;
    }
    SDL_SetWindowSize(m_window, clientWidth, clientHeight);
    SDL_SetWindowPosition(m_window, x, y);
}

// SDL places windows by the position it reports: saving and restoring it
// keeps a window where it was.
sPlatRect CSdl2Backend::GetWindowRect() const {
    sPlatRect r;
    if (m_window == nullptr) {
        return r;
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowPosition(m_window, &r.left, &r.top);
    SDL_GetWindowSize(m_window, &w, &h);
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

void CSdl2Backend::GetClientSize(int *width, int *height) const {
    *width = 0;
    *height = 0;
    if (m_window != nullptr) {
        SDL_GetWindowSize(m_window, width, height);
    }
}

// Reads the desktop mode of the first display, and answers 1024 by 768 when SDL cannot tell, so
// that callers get a usable size.
void CSdl2Backend::GetScreenSize(int *width, int *height) const {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = 1024;
        *height = 768;
    }
}

void CSdl2Backend::SetCursorVisible(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// ---- input ----

uint32_t CSdl2Backend::MouseFlags() const {
    return platMouseFlags(m_buttons, m_keys);
}

// Turns one key event into a key message, plus a character message for four control keys. The key
// table is updated before the message is built, so pressing Alt itself already counts as Alt held.
void CSdl2Backend::PostKey(const SDL_KeyboardEvent &key, CPlatformQueue &queue) {
    const int vk = sdl2VirtualKey(key.keysym.sym);
    if (vk == 0) {
        return;
    }
    const bool down = key.state == SDL_PRESSED;
    const bool extended = IsExtended(key.keysym.sym);
    const int scan = static_cast<int>(key.keysym.scancode) & 0xFF;
    // Read before the table changes: when Alt itself is released, its key-up still has to go out
    // as WM_SYSKEYUP, although the key data then shows Alt as up.
    const bool altBefore = m_keys[VK_MENU];
    if (down) {
        // Auto-repeat arrives as further presses, and either sign of one sets the was-down bit
        // that tells a repeat from a first press.
        const bool wasDown = m_keys[vk] || key.repeat != 0;
        m_keys[vk] = true;
        const bool alt = m_keys[VK_MENU] || (key.keysym.mod & KMOD_ALT) != 0;
        // VK_F1 + 9 is F10, which Windows reports as a system key even without Alt.
        const bool sys = alt || vk == VK_F1 + 9;
        queue.Post(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<sysWParam>(vk),
                   platMakeKeyData(1, scan, extended, alt, wasDown, false));
        // Windows gives these keys a character too; SDL's text input does not.
        if (!alt && (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)) {
            queue.Post(WM_CHAR, static_cast<sysWParam>(vk),
                       platMakeKeyData(1, scan, extended, false, wasDown, false));
        }
    } else {
        m_keys[vk] = false;
        const bool alt = m_keys[VK_MENU];
        const bool sys = altBefore || vk == VK_F1 + 9;
        queue.Post(sys ? WM_SYSKEYUP : WM_KEYUP, static_cast<sysWParam>(vk),
                   platMakeKeyData(1, scan, extended, alt, true, true));
    }
}

// Posts a hit test in screen coordinates ahead of the mouse message itself, which carries client
// coordinates. With the window at 100, 50, a pointer at 10, 20 gives a hit test at 110, 70 and a
// message at 10, 20.
void CSdl2Backend::PostMouse(uint32_t message, int x, int y, CPlatformQueue &queue) {
    m_mouseX = x;
    m_mouseY = y;
    int wx = 0;
    int wy = 0;
    if (m_window != nullptr) {
        SDL_GetWindowPosition(m_window, &wx, &wy);
    }
    queue.Post(WM_NCHITTEST, 0, platMakePointParam(wx + x, wy + y));
    queue.Post(message, MouseFlags(), platMakePointParam(x, y));
}

// Maps one SDL event to zero or more queue messages; events without a case are dropped.
void CSdl2Backend::Translate(const SDL_Event &ev, CPlatformQueue &queue) {
    switch (ev.type) {
    case SDL_QUIT:
        // Closing is posted as the system close command instead of destroying anything here, so
        // the window procedure decides what happens.
        queue.Post(WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            queue.Post(WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            queue.Post(WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case SDL_WINDOWEVENT_RESTORED: {
            int w = 0;
            int h = 0;
            GetClientSize(&w, &h);
            // The new client size travels in lParam, width in the low half and height in the high
            // half; the minimised case sends 0.
            queue.Post(WM_SIZE, SIZE_RESTORED, platMakePointParam(w, h));
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            queue.Post(WM_ACTIVATEAPP, 1, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            queue.Post(WM_ACTIVATEAPP, 0, 0);
            break;
        case SDL_WINDOWEVENT_LEAVE: {
            int wx = 0;
            int wy = 0;
            if (m_window != nullptr) {
                SDL_GetWindowPosition(m_window, &wx, &wy);
            }
            // The leave event brings no position, so the last known one, moved to screen
            // coordinates, stands in for it. The non-client move tells the frame that the pointer
            // is no longer over the client area.
            queue.Post(WM_NCMOUSEMOVE, 0, platMakePointParam(wx + m_mouseX, wy + m_mouseY));
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            queue.Post(WM_PAINT, 0, 0);
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        PostKey(ev.key, queue);
        break;
    case SDL_TEXTINPUT: {
        std::u16string units;
        AppendUtf16(ev.text.text, &units);
        // A character outside the basic plane arrives as two WM_CHAR messages, one for each
        // surrogate. The 1 in lParam is the repeat count.
        for (char16_t c : units) {
            queue.Post(WM_CHAR, c, 1);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        PostMouse(WM_MOUSEMOVE, ev.motion.x, ev.motion.y, queue);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        uint32_t flag = 0;
        uint32_t msgDown = 0;
        uint32_t msgUp = 0;
        uint32_t msgDbl = 0;
        switch (ev.button.button) {
        case SDL_BUTTON_LEFT:
            flag = MK_LBUTTON;
            msgDown = WM_LBUTTONDOWN;
            msgUp = WM_LBUTTONUP;
            msgDbl = WM_LBUTTONDBLCLK;
            break;
        case SDL_BUTTON_RIGHT:
            flag = MK_RBUTTON;
            msgDown = WM_RBUTTONDOWN;
            msgUp = WM_RBUTTONUP;
            msgDbl = WM_RBUTTONDBLCLK;
            break;
        case SDL_BUTTON_MIDDLE:
            flag = MK_MBUTTON;
            msgDown = WM_MBUTTONDOWN;
            msgUp = WM_MBUTTONUP;
            msgDbl = WM_MBUTTONDBLCLK;
            break;
        default:
            // Other buttons have no message here, so they leave m_buttons unchanged and post
            // nothing.
            return;
        }
        if (down) {
            // Updated before posting, so a press message includes its own button in the flags; the
            // release branch clears it first, so a release message does not.
            m_buttons |= flag;
            // Every second press of a quick series is the double click.
            const bool dbl = ev.button.clicks >= 2 && ev.button.clicks % 2 == 0;
            PostMouse(dbl ? msgDbl : msgDown, ev.button.x, ev.button.y, queue);
        } else {
            m_buttons &= ~flag;
            PostMouse(msgUp, ev.button.x, ev.button.y, queue);
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        int notches = ev.wheel.y;
        // With a flipped direction SDL reports the opposite sign, which is undone here.
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            notches = -notches;
        }
        // Purely horizontal scrolling has no vertical part and posts nothing.
        if (notches == 0) {
            break;
        }
        int wx = 0;
        int wy = 0;
        if (m_window != nullptr) {
            SDL_GetWindowPosition(m_window, &wx, &wy);
        }
        // Unlike the other mouse messages, WM_MOUSEWHEEL carries screen coordinates, so the last
        // client position is offset by the window position.
        const sysLParam screen = platMakePointParam(wx + m_mouseX, wy + m_mouseY);
        queue.Post(WM_NCHITTEST, 0, screen);
        // Two notches up give a delta of 2 * WHEEL_DELTA; scrolling down gives a negative one.
        queue.Post(WM_MOUSEWHEEL, platMakeWheelParam(notches * WHEEL_DELTA, MouseFlags()), screen);
        break;
    }
    default:
        break;
    }
}

void CSdl2Backend::PumpEvents(CPlatformQueue &queue) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) {
        Translate(ev, queue);
    }
}

void CSdl2Backend::WaitEvents(CPlatformQueue &queue) {
    // A bounded wait, so that raise requests of a second copy are answered
    // while the window sleeps.
    SDL_Event ev;
    // May return with the queue still empty, after 100 ms without an event or when the event maps
    // to no message. Once one event has come, the rest are drained without waiting.
    if (SDL_WaitEventTimeout(&ev, 100) != 0) {
        Translate(ev, queue);
        PumpEvents(queue);
    }
}

// ---- message boxes ----

int CSdl2Backend::ShowMessageBox(const char *text, const char *caption, uint32_t type) {
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    const uint32_t icon = type & MB_ICONMASK;
    if (icon == MB_ICONERROR) {
        flags = SDL_MESSAGEBOX_ERROR;
    } else if (icon == MB_ICONWARNING) {
        flags = SDL_MESSAGEBOX_WARNING;
    }
    const uint32_t kind = type & MB_TYPEMASK;
    std::vector<SDL_MessageBoxButtonData> buttons;
    if (kind == MB_YESNO) {
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"});
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"});
    } else if (kind == MB_OKCANCEL) {
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"});
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"});
    } else {
        buttons.push_back(
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
             IDOK, "OK"});
    }
    SDL_MessageBoxData data;
    // Zeroing leaves the colour scheme null, which makes SDL use its default colours.
    std::memset(&data, 0, sizeof(data));
    data.flags = flags;
    data.window = nullptr;
    data.title = caption;
    data.message = text;
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = IDOK;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        // No display to show it on: the error log still has it.
        const std::string line = std::string("message box \"") + caption + "\": " + text + "\n";
        platLog(line.c_str());
        // With no box shown the answer is the first button, the one Return would press: Yes or OK.
        return buttons[0].buttonid;
    }
    // SDL gives -1 when the box is closed without a button. That counts as the last button, the
    // one Escape would press: No, Cancel or the lone OK.
    return pressed < 0 ? buttons.back().buttonid : pressed;
}

// ---- joystick ----

int CSdl2Backend::JoyDeviceCount() {
    const int n = SDL_NumJoysticks();
    // SDL reports errors as a negative number, which becomes no devices.
    return n > 0 ? n : 0;
}

// Keeps one joystick open between calls, so repeated readings do not reopen it. A different index
// or an unplugged device closes the old handle first. The handle stays owned by the back end;
// callers must not close it.
SDL_Joystick *CSdl2Backend::OpenJoystick(int device) {
    if (m_joystick != nullptr && m_joystickDevice == device &&
        SDL_JoystickGetAttached(m_joystick) == SDL_TRUE) {
        return m_joystick;
    }
    if (m_joystick != nullptr) {
        SDL_JoystickClose(m_joystick);
        m_joystick = nullptr;
        m_joystickDevice = -1;
    }
    if (device < 0 || device >= SDL_NumJoysticks()) {
        return nullptr;
    }
    m_joystick = SDL_JoystickOpen(device);
    if (m_joystick != nullptr) {
        m_joystickDevice = device;
    }
    return m_joystick;
}

int CSdl2Backend::JoyGetPos(int device, sPlatJoyPos *pos) {
    SDL_Joystick *joy = OpenJoystick(device);
    if (joy == nullptr || pos == nullptr) {
        return 1;
    }
    // Refreshes the state directly, so a reading does not depend on PumpEvents having run just
    // before.
    SDL_JoystickUpdate();
    auto axis = [joy](int i) {
        if (i >= SDL_JoystickNumAxes(joy)) {
            // A missing axis reads as centred, so a two-axis stick shows no movement on z.
            return 32768u;
        }
        // Shifts the signed SDL range to 0..65535: -32768 becomes 0, 0 becomes 32768 and 32767
        // becomes 65535. Widening to int first keeps the sum from overflowing.
        return static_cast<uint32_t>(static_cast<int>(SDL_JoystickGetAxis(joy, i)) + 32768);
    };
    pos->x = axis(0);
    pos->y = axis(1);
    pos->z = axis(2);
    pos->buttons = 0;
    const int buttons = SDL_JoystickNumButtons(joy);
    // Only the first four buttons are reported; the third one, i = 2, sets mask 4.
    for (int i = 0; i < 4 && i < buttons; ++i) {
        if (SDL_JoystickGetButton(joy, i) != 0) {
            pos->buttons |= 1u << i;
        }
    }
    return 0;
}

int CSdl2Backend::JoyGetCaps(int device, sPlatJoyCaps *caps) {
    SDL_Joystick *joy = OpenJoystick(device);
    if (joy == nullptr || caps == nullptr) {
        return 1;
    }
    *caps = sPlatJoyCaps{};
    caps->buttonCount = static_cast<uint32_t>(SDL_JoystickNumButtons(joy));
    return 0;
}

// ---- frames ----

void CSdl2Backend::Present(const uint32_t *argb, int width, int height, int pitchPixels) {
    if (m_renderer == nullptr) {
        return;
    }
    // Creating a texture is costly, so one is reused while the frame size stays the same. After a
    // failed creation m_texture is null, and the next frame tries again.
    if (m_texture == nullptr || m_textureWidth != width || m_textureHeight != height) {
        if (m_texture != nullptr) {
            SDL_DestroyTexture(m_texture);
        }
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
        if (m_texture == nullptr) {
            return;
        }
        m_textureWidth = width;
        m_textureHeight = height;
    }
    // SDL wants the pitch in bytes, and each ARGB pixel takes 4. The pixels are copied into the
    // texture, so the caller's buffer is not needed after the call.
    SDL_UpdateTexture(m_texture, nullptr, argb, pitchPixels * 4);
    SDL_RenderClear(m_renderer);
    // Null rectangles stretch the whole frame over the whole window when their sizes differ.
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
}

std::unique_ptr<CPlatformBackend> Create(const sPlatOptions &options, std::string *error) {
    return sdl2CreateBackend(options, error);
}

} // namespace

// Computes the contiguous ranges and looks the rest up in kKeys; 0 means no virtual key. Letters
// and digits use their ASCII codes, letters in upper case, so SDLK_c gives 'C'.
int sdl2VirtualKey(int sdlKeycode) {
    const SDL_Keycode key = sdlKeycode;
    if (key >= SDLK_a && key <= SDLK_z) {
        return 'A' + (key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return '0' + (key - SDLK_0);
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return VK_F1 + (key - SDLK_F1);
    }
    // SDL's keycodes for F13 and up do not follow on from F12, so they need a range of their own:
    // F15 gives VK_F1 + 14.
    if (key >= SDLK_F13 && key <= SDLK_F24) {
        return VK_F1 + 12 + (key - SDLK_F13);
    }
    for (const sKeyMap &k : kKeys) {
        if (k.sdl == key) {
            return k.vk;
        }
    }
    return 0;
}

// Returns a started back end, or null with SDL's message when Start fails. The local message lets
// callers pass a null error. The options are not used.
std::unique_ptr<CPlatformBackend> sdl2CreateBackend(const sPlatOptions &options,
                                                    std::string *error) {
    (void)options;
    auto backend = std::make_unique<CSdl2Backend>();
    std::string message;
    if (!backend->Start(&message)) {
        if (error != nullptr) {
            *error = message;
        }
        return nullptr;
    }
    return backend;
}

// Has to run before platStart, which can pick this back end only once its name is known. Nothing
// in SDL is started until the factory is called.
void sdl2RegisterBackend() {
    platRegisterBackend("sdl2", &Create);
}
