// The SDL2 back end for real: an X server of its own (Xvfb on a free
// display), a real SDL window made by the frame, real SDL input events
// pushed into SDL's queue, and the events the frame hands to the game.

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/app/app_frame.h"
#include "engine/app/joystick.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "engine/platform/draw/png_file.h"
#include "engine/platform/sdl2/sdl2_backend.h"
#include "tests/support/test_support.h"

// What the system libraries under SDL keep until the process ends is not
// ours to free.
extern "C" const char *__lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its plain C name, hence the extern "C". Each line is
    // one pattern, and a leak is left out of the report when a pattern matches part of its call
    // stack, so an entry without its newline would merge with the next.
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libxcb.so\n"
           "leak:libXcursor.so\n"
           "leak:libXi.so\n"
           "leak:libxkbcommon.so\n"
           "leak:libSDL2\n"
           "leak:libudev.so\n"
           "leak:libGL.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libd3d12.so\n"
           "leak:libLLVM\n";
}

namespace {

// The process id of the server, or -1 when there is none.
pid_t g_xvfb = -1;
// Set once a display number has been read. While it is false, the tests of the Sdl2Frame fixture
// skip instead of failing.
bool g_haveDisplay = false;

// Starts Xvfb on the first free display; it tells the number through a pipe.
class XvfbEnvironment : public testing::Environment {
public:
    // The SDL variables are set before any test starts SDL, which reads them when it picks its
    // drivers. Every failure below just returns or leaves the number empty, so a machine without
    // Xvfb still gets through the run.
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        // SDL unloads the X libraries it opened when video stops; kept
        // loaded, what they keep for the process stays attributable.
        for (const char *lib :
             {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2",
              "libXss.so.1", "libXfixes.so.3", "libxkbcommon.so.0", "libXrender.so.1",
              "libudev.so.1", "libGL.so.1", "libGLX_mesa.so.0",
              "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
            // The result is not looked at: a library that this system lacks is simply not kept
            // loaded.
            dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        }
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        g_xvfb = fork();
        // The child keeps the write end of the pipe open across exec, because Xvfb is given its
        // number in -displayfd and writes the display number there.
        if (g_xvfb == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
            // Reached when Xvfb could not be run. _exit leaves without the exit handlers and
            // buffered output copied from the test process. The pipe closes with the child, so the
            // parent reads an end of file and no number.
            _exit(127);
        }
        // With its own copy of the write end open, the parent would never see the end of file if
        // the child died, and would sit out the full wait.
        close(fds[1]);
        if (g_xvfb < 0) {
            close(fds[0]);
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // Waits up to 20 seconds for each character. The number ends at the newline: the bytes 9,
        // 9, newline become the display ":99".
        while (poll(&p, 1, 20000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) {
            setenv("DISPLAY", (":" + number).c_str(), 1);
            g_haveDisplay = true;
        }
    }
    void TearDown() override {
        // The test for a positive id matters, since kill with -1 would signal every process the
        // user may signal. The waitpid then collects the ended server, so that it does not stay
        // behind as a zombie.
        if (g_xvfb > 0) {
            kill(g_xvfb, SIGTERM);
            int status = 0;
            waitpid(g_xvfb, &status, 0);
            g_xvfb = -1;
        }
    }
};

// The variable exists so that the call runs while statics are set up, before the tests start.
// GoogleTest owns the environment and deletes it.
const testing::Environment *const g_env = testing::AddGlobalTestEnvironment(new XvfbEnvironment);

using Event = std::array<int, 3>;
// Global because sysInit takes Record as a plain function, with no place for a test object. The
// fixture empties it before each test.
std::vector<Event> g_events;

void Record(int code, int a, int b) {
    g_events.push_back({code, a, b});
}

// The pointer position as the game receives it, x in the low half and y in the high half: Pos(10,
// 20) is 20 * 65536 + 10 = 1310730.
int Pos(int x, int y) {
    return static_cast<int>((uint32_t(x) & 0xFFFF) | (uint32_t(y) << 16));
}

// A pushed event goes through SDL's queue but does not change SDL's own idea of which keys are
// down, so the modifiers have to be given by hand with each key.
void PushKey(SDL_Keycode key, SDL_Scancode scan, bool down, Uint16 mod, bool repeat = false) {
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scan;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// A clicks value of 2 marks the second press of a double click.
void PushButton(Uint8 button, bool down, int x, int y, Uint8 clicks) {
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// Starts the real back end on the private display for each test, with a fresh game.ini in place.
// The tests call sysInit and sysDone themselves, while TearDown also runs after a skipped SetUp,
// when there is no back end to shut down.
class Sdl2Frame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_haveDisplay) {
            GTEST_SKIP() << "no X server (Xvfb) could be started";
        }
        g_events.clear();
        fileResetPaths();
        settingsResetPaths();
        // A settings file loaded by an earlier test is dropped here, so that the one written next
        // is the one that counts.
        iniUnloadAll();
        // The name becomes the window title that xprop searches for, and the -1 for x and y asks
        // for a centred window.
        ASSERT_TRUE(qvtest::WriteFile("game.ini", "[main]\nname=Sdl Frame\nxs=320\nys=200\n"
                                                  "x=-1\ny=-1\n"));
        sdl2RegisterBackend();
        const char *argv[] = {"waystone", "--backend=sdl2"};
        std::string error;
        ASSERT_EQ(platStart(2, argv, &error), 1) << error;
        ASSERT_STREQ(platGetBackend()->Name(), "sdl2");
    }
    void TearDown() override { platShutdown(); }
};

TEST_F(Sdl2Frame, RealInputEventsReachTheGameAsWindowsStyleEvents) {
    ASSERT_EQ(sysInit(&Record), 0);
    ASSERT_NE(sysGetWindow(), nullptr);
    int x = 0;
    int y = 0;
    sysGetWindowPlacement(&x, &y, nullptr, nullptr);
    // On the 1280 x 1024 screen of Xvfb the 320 x 200 window lands at 480, 412.
    EXPECT_EQ(x, (1280 - 320) / 2); // centred on the real screen
    EXPECT_EQ(y, (1024 - 200) / 2);
    platShowWindow(true);

    // Static because the loop takes a plain function and the lambda cannot capture; set back to 0
    // in case the test is repeated.
    static int frames = 0;
    frames = 0;
    sysMainLoop([]() -> int {
        ++frames;
        if (frames == 1) {
            PushKey(SDLK_a, SDL_SCANCODE_A, true, KMOD_NONE);
            PushKey(SDLK_a, SDL_SCANCODE_A, true, KMOD_NONE, true);
            SDL_Event t;
            std::memset(&t, 0, sizeof(t));
            t.type = SDL_TEXTINPUT;
            // One text event with two characters, the second of them two bytes long in UTF-8. It
            // must arrive as two character events, 'a' and 0xE9.
            std::strcpy(t.text.text, "a\xC3\xA9");
            SDL_PushEvent(&t);
            PushKey(SDLK_a, SDL_SCANCODE_A, false, KMOD_NONE);
            PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true, KMOD_NONE);
            PushKey(SDLK_LEFT, SDL_SCANCODE_LEFT, true, KMOD_NONE);
            PushButton(SDL_BUTTON_LEFT, true, 10, 20, 1);
            SDL_Event m;
            std::memset(&m, 0, sizeof(m));
            // The button state inside the motion event stays zero, yet the expected move carries
            // MK_LBUTTON. The held button has to be known from the press pushed before it.
            m.type = SDL_MOUSEMOTION;
            m.motion.x = 11;
            m.motion.y = 21;
            SDL_PushEvent(&m);
            PushButton(SDL_BUTTON_LEFT, false, 11, 21, 1);
            PushButton(SDL_BUTTON_LEFT, true, 11, 21, 2); // the second press of a double click
            PushButton(SDL_BUTTON_LEFT, false, 11, 21, 2);
            // Never released, so that the wheel event after it must report the right button as
            // held.
            PushButton(SDL_BUTTON_RIGHT, true, 3, 4, 1);
            PushButton(SDL_BUTTON_MIDDLE, false, 5, 6, 1);
            SDL_Event w;
            std::memset(&w, 0, sizeof(w));
            w.type = SDL_MOUSEWHEEL;
            w.wheel.y = -1;
            w.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            SDL_PushEvent(&w);
        } else if (frames == 2) {
            // A press and release of ALT alone must do nothing but arrive. ALT is then pressed
            // again, and with it held F4 closes the window.
            PushKey(SDLK_LALT, SDL_SCANCODE_LALT, true, KMOD_LALT);
            PushKey(SDLK_LALT, SDL_SCANCODE_LALT, false, KMOD_NONE);
            PushKey(SDLK_LALT, SDL_SCANCODE_LALT, true, KMOD_LALT);
            PushKey(SDLK_F4, SDL_SCANCODE_F4, true, KMOD_LALT); // closes the window
        }
        // A frame with a picture for the streaming texture.
        static uint32_t pixels[320 * 200];
        for (uint32_t &p : pixels) {
            p = 0xFF000000u | static_cast<uint32_t>(frames * 40);
        }
        platPresentFrame(pixels, 320, 200, 320);
        return frames > 200 ? 1 : 0;
    });
    EXPECT_LT(frames, 50); // Alt+F4 ended the loop, not the safety stop

    // From the first pushed event on; activation and pointer notices, and a
    // move of the real pointer before, depend on the X server.
    std::vector<Event> input;
    for (const Event &e : g_events) {
        // Leaves out events with code 0, and everything before the first press of A with a count
        // of 1.
        if (e[0] != 0 && (!input.empty() || e == Event{256, 'A', (SDL_SCANCODE_A << 16) | 1})) {
            input.push_back(e);
        }
    }
    const int scanA = SDL_SCANCODE_A << 16;
    const int scanEsc = SDL_SCANCODE_ESCAPE << 16;
    const int scanLeft = (SDL_SCANCODE_LEFT & 0xFF) << 16;
    const int scanAlt = (SDL_SCANCODE_LALT & 0xFF) << 16;
    const int scanF4 = SDL_SCANCODE_F4 << 16;
    ASSERT_GE(input.size(), 2u);
    // Four key events from frame 2 follow the wheel, which makes it the fifth from the end. Its
    // position depends on where the real pointer is, so it is taken over into the expected list,
    // and just its code and its amount are checked by value.
    const Event wheel = input[input.size() - 5];
    EXPECT_EQ(wheel[0], 522);
    // One notch towards the user, with the right button still held.
    EXPECT_EQ(wheel[1], static_cast<int>((uint32_t(-120 & 0xFFFF) << 16) | MK_RBUTTON));
    // Keys and mouse buttons share the codes 256 for down and 257 for up; 258 is a character. The
    // scan codes are SDL's own, shifted to bit 16: A is 4, so its first press carries 0x40001. A
    // release has the two top bits set as well, which gives 0xC0000001.
    const std::vector<Event> expected = {
        {256, 'A', scanA | 1},
        {256, 'A', static_cast<int>(kKeyDataPrevious) | scanA | 1}, // a repeat
        {258, 'a', 1},
        {258, 0xE9, 1},
        {257, 'A', static_cast<int>(0xC0000001u) | scanA},
        {256, VK_ESCAPE, scanEsc | 1},
        {258, 27, scanEsc | 1}, // Escape types its character as on Windows
        {256, VK_LEFT, static_cast<int>(kKeyDataExtended) | scanLeft | 1},
        {256, 1, Pos(10, 20)},
        {512, int(MK_LBUTTON), Pos(11, 21)},
        {257, 1, Pos(11, 21)},
        {256, 1, Pos(11, 21)}, // the double click is a press
        {257, 1, Pos(11, 21)},
        {256, 2, Pos(3, 4)},
        {257, 4, Pos(5, 6)},
        wheel,
        {256, VK_MENU, static_cast<int>(kKeyDataAlt) | scanAlt | 1},
        {257, VK_MENU, static_cast<int>(0xC0000001u) | scanAlt},
        {256, VK_MENU, static_cast<int>(kKeyDataAlt) | scanAlt | 1},
        {256, VK_F4, static_cast<int>(kKeyDataAlt) | scanF4 | 1},
    };
    EXPECT_EQ(input, expected);
    sysDone();
}

TEST_F(Sdl2Frame, VirtualJoystickArrivesAsKeys) {
    // Two axes, four buttons and no hat. Attached before sysInit, so that the frame finds it there
    // as device 0.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick *joy = SDL_JoystickOpen(index);
    ASSERT_NE(joy, nullptr);
    ASSERT_EQ(sysInit(&Record), 0);
    ASSERT_EQ(joyGetDevice(), 0);
    static SDL_Joystick *s_joy = nullptr;
    s_joy = joy;
    static int frames = 0;
    frames = 0;
    sysMainLoop([]() -> int {
        ++frames;
        switch (frames) {
        case 1:
            SDL_JoystickSetVirtualButton(s_joy, 2, 1); // button 3
            SDL_JoystickSetVirtualAxis(s_joy, 0, -32768);
            break;
        case 2:
            SDL_JoystickSetVirtualButton(s_joy, 2, 0);
            SDL_JoystickSetVirtualAxis(s_joy, 0, 32767);
            // The axes are moved up by 32768 into the range 0 to 65535. Full left, -32768, becomes
            // 0, and 31 becomes 32799, just past the middle, which already counts as down.
            SDL_JoystickSetVirtualAxis(s_joy, 1, 31); // 32799 after mapping: down
            break;
        default:
            break;
        }
        // The changes of frame 2 are seen by a later frame, so the loop runs on for two more.
        return frames >= 4 ? 1 : 0;
    });
    std::vector<Event> keys;
    for (const Event &e : g_events) {
        if (e[0] != 0) {
            keys.push_back(e);
        }
    }
    // Going straight from full left to full right must first release the left key and then press
    // the right one. Right and down are still held when the loop ends, and no release is expected
    // for them.
    const std::vector<Event> expected = {
        {256, 14, 15}, {256, 59, 15},                // button 3 and full left
        {257, 14, 15}, {257, 59, 0},  {256, 58, 15}, // released; left to right
        {256, 61, 15},                               // the y axis
    };
    EXPECT_EQ(keys, expected);
    sysDone();
    // The test's own handle is closed after the frame is done with the device, and the device is
    // removed last.
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(index);
}

// The frame's icon path: the game folder's icon resource becomes the X
// window's icon property.
TEST_F(Sdl2Frame, WindowIconReachesTheXWindow) {
    std::string out;
    if (qvtest::RunCommand("command -v xprop", &out) != 0) {
        GTEST_SKIP() << "xprop (x11-utils) is not installed";
    }
    mkdir("res", 0755);
    // The half-transparent fourth pixel shows that alpha survives the whole way: 0x80FFFFFF is the
    // 2164260863 at the end of the expected property.
    const uint32_t pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    ASSERT_TRUE(drawWritePng("res/icon101.png", pixels, 2, 2, 2, true));
    ASSERT_EQ(sysInit(&Record), 0);
    sysSetIcon(sysLoadIcon(101), 1);
    platShowWindow(true);
    SDL_PumpEvents();
    ASSERT_EQ(qvtest::RunCommand(
                  "xprop -name 'Sdl Frame' -f _NET_WM_ICON 32c ' = $0+' _NET_WM_ICON", &out),
              0)
        << out;
    // Width, height, then the pixels as ARGB numbers.
    EXPECT_NE(out.find("= 2, 2, 4294901760, 4278255360, 4278190335, 2164260863"), std::string::npos)
        << out;
    sysDone();
}

// Left and right variants fold into one code, and letters go from SDL's lower case to the capital.
// A key without a counterpart gives 0.
TEST(Sdl2Keys, VirtualKeyCodes) {
    const struct {
        int sdl;
        int vk;
    } cases[] = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_9, '9'},
        {SDLK_F1, VK_F1},
        {SDLK_F12, VK_F1 + 11},
        {SDLK_F13, VK_F1 + 12},
        {SDLK_RSHIFT, VK_SHIFT},
        {SDLK_RCTRL, VK_CONTROL},
        {SDLK_RALT, VK_MENU},
        {SDLK_KP_5, VK_NUMPAD0 + 5},
        {SDLK_DELETE, VK_DELETE},
        {SDLK_BACKSPACE, VK_BACK},
        {SDLK_QUOTE, VK_OEM_7},
        {SDLK_UNKNOWN, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sdl2VirtualKey(c.sdl), c.vk) << c.sdl;
    }
}

} // namespace
