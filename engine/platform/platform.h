// The platform layer the application frame runs on: one main window with a
// window procedure, a message queue with blocking wait, keys, characters,
// mouse, wheel, activation, the cursor, the screen size, message boxes, a
// 64-bit millisecond clock, the key-state query, the joystick and the
// presentation of drawn frames.
//
// The services are free functions (plat*) over one back end, chosen at start
// from a command-line switch "--backend=NAME" or else the environment
// variable QUORVANE_BACKEND: "headless" is built in, "sdl2" is registered by
// programs that link the SDL2 back end. Every back end turns its input into
// the Windows-style messages of sys_codes.h and puts them into the one queue
// below; the frame takes them off, and dispatching calls the window
// procedure.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/sys_codes.h"

// UTF-16 text (window titles) as UTF-8 for the back ends; a lone surrogate
// becomes U+FFFD.
std::string platUtf16ToUtf8(const std::u16string &text);

// The MK_* flags of a mouse message: the buttons held, and Shift and Ctrl
// from the key table of a back end (indexed by virtual-key code).
uint32_t platMouseFlags(uint32_t buttons, const bool *keys);

using sysWParam = uintptr_t;
using sysLParam = intptr_t;
using sysLResult = intptr_t;

// The main window as the frame sees it: an opaque handle, null while there
// is no window.
struct gPlatWindow;
using sysHWnd = gPlatWindow *;
using sysWndProcFn = sysLResult (*)(sysHWnd window, uint32_t message, sysWParam wParam,
                                    sysLParam lParam);

struct sPlatMessage {
    uint32_t message = WM_NULL;
    sysWParam wParam = 0;
    sysLParam lParam = 0;
};

// What creates the main window.
struct sPlatWindowDesc {
    std::u16string title; // also the class name
    int x = 0, y = 0;     // outer position
    int clientWidth = 0, clientHeight = 0;
    bool fullScreen = false; // borderless; otherwise with a caption
    sysWndProcFn wndProc = nullptr;
};

struct sPlatRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// A joystick reading: positions 0..65535 (centre 32768), buttons 1-4 as the
// masks 1, 2, 4 and 8.
struct sPlatJoyPos {
    uint32_t x = 0, y = 0, z = 0;
    uint32_t buttons = 0;
};
struct sPlatJoyCaps {
    uint32_t xMin = 0, xMax = 65535;
    uint32_t yMin = 0, yMax = 65535;
    uint32_t buttonCount = 0;
};

// ---------------------------------------------------------------------------
// The back-end contract. A driver fills it; the plat* functions call it.
// ---------------------------------------------------------------------------
class CPlatformQueue;

class CPlatformBackend {
public:
    virtual ~CPlatformBackend() = default;
    virtual const char *Name() const = 0;

    // Window. Created hidden; 1 on success.
    virtual int CreateMainWindow(const sPlatWindowDesc &desc) = 0;
    virtual void DestroyMainWindow() = 0;
    virtual void ShowMainWindow(bool show) = 0;
    virtual void MinimizeWindow() = 0;
    virtual void RestoreWindow() = 0; // also raises and activates
    virtual void SetWindowPlacement(int x, int y, int clientWidth, int clientHeight,
                                    bool fullScreen) = 0;
    virtual sPlatRect GetWindowRect() const = 0; // outer rectangle
    virtual void GetClientSize(int *width, int *height) const = 0;
    virtual void GetScreenSize(int *width, int *height) const = 0;
    virtual void SetCursorVisible(bool visible) = 0;

    // Input: move whatever has arrived into the queue without waiting; wait
    // until something arrives (the queue is empty when called).
    virtual void PumpEvents(CPlatformQueue &queue) = 0;
    virtual void WaitEvents(CPlatformQueue &queue) = 0;

    // Clock and sleep.
    virtual uint64_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;

    virtual int ShowMessageBox(const char *text, const char *caption, uint32_t type) = 0;

    // Joystick: the number of devices; a reading (0 on success, as the
    // system call answers); the capabilities (0 on success).
    virtual int JoyDeviceCount() = 0;
    virtual int JoyGetPos(int device, sPlatJoyPos *pos) = 0;
    virtual int JoyGetCaps(int device, sPlatJoyCaps *caps) = 0;

    // A drawn frame; the pixels are valid during the call only.
    virtual void Present(const uint32_t *argb, int width, int height, int pitchPixels) = 0;

    // One pass of the frame loop has ended (the game's frame ran).
    virtual void FramePassed(CPlatformQueue &queue) { (void)queue; }
    // The window's icon (ARGB, straight alpha); kept for a window made later.
    virtual void SetWindowIcon(const uint32_t *argb, int width, int height) {
        (void)argb;
        (void)width;
        (void)height;
    }
    // The run is over: the back end writes what belongs to its end. 0, or a
    // non-zero exit code when an output of the run failed.
    virtual int Finish() { return 0; }
};

// The message queue shared by every back end: messages in arrival order.
class CPlatformQueue {
public:
    void Post(uint32_t message, sysWParam wParam, sysLParam lParam);
    void Post(const sPlatMessage &message);
    bool Empty() const { return m_head == m_items.size(); }
    bool Take(sPlatMessage *message);
    void Clear();

private:
    std::vector<sPlatMessage> m_items;
    size_t m_head = 0;
};

// ---------------------------------------------------------------------------
// Choosing and starting a back end
// ---------------------------------------------------------------------------

// Options from the command line: "--backend=NAME" and any "--NAME=VALUE" or
// "--NAME" switch that the back end understands (kept here as parsed).
struct sPlatOptions {
    std::string backend;
    std::vector<std::pair<std::string, std::string>> switches; // name without "--", value
    const char *Get(const char *name) const;                   // null when absent
};

using PlatBackendFactory = std::unique_ptr<CPlatformBackend> (*)(const sPlatOptions &options,
                                                                 std::string *error);
// Makes a back end known under a name (a second registration replaces it).
void platRegisterBackend(const char *name, PlatBackendFactory factory);

// Parses the command line (argv[0] is skipped; unknown arguments are kept as
// switches), picks the back end ("--backend=", else $QUORVANE_BACKEND, else
// "sdl2" when registered, else "headless") and creates it. Returns 1, or 0
// with a message in *error when the name is unknown or the back end refuses
// its options (a malformed script, say).
int platStart(int argc, const char *const *argv, std::string *error);
// Installs a ready back end (tests); replaces and deletes the current one.
void platSetBackend(std::unique_ptr<CPlatformBackend> backend);
// Finishes the back end (see CPlatformBackend::Finish), deletes it and
// forgets the window, queue and key states. Returns what Finish returned (0
// without a back end).
int platShutdown();
// The current back end (null before platStart).
CPlatformBackend *platGetBackend();

// ---------------------------------------------------------------------------
// Window and messages (the frame's view)
// ---------------------------------------------------------------------------

// Creates the main window (hidden). Returns its handle or null.
sysHWnd platCreateWindow(const sPlatWindowDesc &desc);
// Sends WM_DESTROY to the window procedure, then destroys the window.
void platDestroyWindow();
sysHWnd platGetWindow();
void platShowWindow(bool show);
void platMinimizeWindow();
void platRestoreWindow();
sPlatRect platGetWindowRect();
void platGetScreenSize(int *width, int *height);

// Takes the next message off the queue (after gathering what has arrived).
// Returns false when the queue is empty. Key and button messages update the
// key states as they are taken.
bool platPeekMessage(sPlatMessage *message);
// Blocks until a message is queued.
void platWaitMessage();
void platPostMessage(uint32_t message, sysWParam wParam, sysLParam lParam);
void platPostQuitMessage(int exitCode);
// Calls the window procedure with the message (0 without a window).
sysLResult platSendMessage(uint32_t message, sysWParam wParam, sysLParam lParam);
sysLResult platDispatchMessage(const sPlatMessage &message);
// The default handling: WM_CLOSE destroys the window; Alt+F4 and the close
// command send WM_CLOSE; the minimise and restore commands act on the window;
// WM_SETICON with an icon of platLoadIcon gives the window that icon.
sysLResult platDefWindowProc(sysHWnd window, uint32_t message, sysWParam wParam, sysLParam lParam);

// The key-state query: bit 15 set while the key is down (as of the messages
// taken so far), bit 0 toggled at each press.
int16_t platGetKeyState(int virtualKey);
// Marks a key as up or down (back ends and tests).
void platSetKeyDown(int virtualKey, bool down);

void platShowCursor(bool visible);
int platMessageBox(const char *text, const char *caption, uint32_t type);

// The program's icon resources: resource N is the picture "res/iconN.png" of
// the current folder (the game folder), loaded once and kept for the run.
// Returns the icon handle for WM_SETICON, or null (with a line in the error
// log) when the picture is missing or broken.
struct sPlatIcon {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};
void *platLoadIcon(int resource);
// The icon behind a handle of platLoadIcon; null for any other value.
const sPlatIcon *platFindIcon(const void *handle);

// Where back ends write lines for the error log (the frame points it at
// "gerr.log"); without a hook they go to standard error only.
using PlatLogFn = void (*)(const char *line);
void platSetLogHook(PlatLogFn hook);
void platLog(const char *line);

// The clock: milliseconds, monotonic, never wrapping.
uint64_t platNowMs();
void platSleep(uint32_t ms);

// Hands a drawn frame to the back end (the drawing device's present
// callback).
void platPresentFrame(const uint32_t *argb, int width, int height, int pitchPixels);
// Tells the back end that one pass of the frame loop ended.
void platFramePassed();

// ---------------------------------------------------------------------------
// Helpers for back ends
// ---------------------------------------------------------------------------

// The key-data word of a key message.
uint32_t platMakeKeyData(int repeat, int scanCode, bool extended, bool altDown, bool wasDown,
                         bool released);
// A client position packed as lParam (x low, y high, 16 bits each).
sysLParam platMakePointParam(int x, int y);
// The wheel wParam: delta in the high half, the key flags in the low half.
sysWParam platMakeWheelParam(int delta, uint32_t keyFlags);

// ---------------------------------------------------------------------------
// Single instance
// ---------------------------------------------------------------------------

// Claims the per-user lock "<name>.lock" in the folder (the profile folder).
// Returns 1 when this process holds it now; 0 when another process holds it:
// that process is then asked to raise its window (minimise and restore);
// -1 when the lock cannot be made (this process then runs without one).
// A holder answers raise requests from inside platPeekMessage.
int platClaimSingleInstance(const char *folder, const char *name);
// Lets the lock go (also done by platShutdown).
void platReleaseSingleInstance();
// Answers pending raise requests now; returns how many arrived.
int platServiceRaiseRequests();
