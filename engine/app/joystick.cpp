// Joystick polling and simulated touches.

#include "engine/app/joystick.h"

#include "engine/app/app_frame.h"
#include "engine/util/containers.h"

namespace {

// Everything the polls share. joyInit replaces it as a whole, so a second start keeps no old
// buttons or axes. device stays -1 until a read succeeds, and joyPoll does nothing while it is
// negative.
struct sJoyState {
    int8_t device = -1;
    sPlatJoyPos last;
    sPlatJoyCaps caps;
    sysHWnd window = nullptr;
};
sJoyState g_joy;

struct sTouch {
    uintptr_t source = 0; // 0: the mouse; else the digit key
    int id = 0;
};
gArray<sTouch> g_touches;
// The last id given out; it is raised before use, so the first touch after touchReset gets 1.
int g_touchIds = 0;

void SendKey(uint32_t message, int key, int lParam) {
    if (g_joy.window != nullptr) {
        platSendMessage(message, static_cast<sysWParam>(key), lParam);
    }
}

// Compares the side of the centre the stick was on with the side it is on now. Releases are tested
// before presses, so a jump from one side to the other lets go of the old key before it presses
// the new one.
void PollAxis(uint32_t lastValue, uint32_t value, uint32_t centre, int negativeKey,
              int positiveKey) {
    // Widened and signed, so a value below the centre gives a negative difference instead of
    // wrapping. The shift makes small offsets count as centred: with centre 32767, 32790 gives 23
    // >> 5 = 0, while 32800 gives 33 >> 5 = 1.
    const int64_t l = (static_cast<int64_t>(lastValue) - static_cast<int64_t>(centre)) >> 5;
    const int64_t c = (static_cast<int64_t>(value) - static_cast<int64_t>(centre)) >> 5;
    if (l > 0 && c <= 0) {
        SendKey(WM_KEYUP, positiveKey, 0);
    }
    if (l < 0 && c >= 0) {
        SendKey(WM_KEYUP, negativeKey, 0);
    }
    if (l >= 0 && c < 0) {
        SendKey(WM_KEYDOWN, negativeKey, 15);
    }
    if (l <= 0 && c > 0) {
        SendKey(WM_KEYDOWN, positiveKey, 15);
    }
}

int FindTouch(uintptr_t source) {
    for (int i = 0; i < g_touches.Count(); ++i) {
        if (g_touches[i].source == source) {
            return i;
        }
    }
    return -1;
}

// With input disabled only the hook call is left out; TouchEvent still updates the list of
// touches.
void Notify(int code, int id, int position) {
    AppInputHook hook = sysGetInputHook();
    if (hook != nullptr && sysIsInputEnabled()) {
        hook(code, id, position);
    }
}

// A press of a source already down, and a move or release of one that is not, are ignored. Each id
// therefore runs through begin, moves and end in that order.
void TouchEvent(uint32_t message, uintptr_t source, int position) {
    const int at = FindTouch(source);
    switch (message) {
    case WM_LBUTTONDOWN:
        if (at < 0) {
            sTouch t;
            t.source = source;
            t.id = ++g_touchIds;
            g_touches.PushBack(t);
            Notify(kAppEventTouchBegin, t.id, position);
        }
        break;
    case WM_MOUSEMOVE:
        if (at >= 0) {
            Notify(kAppEventTouchMove, g_touches[at].id, position);
        }
        break;
    case WM_LBUTTONUP:
        if (at >= 0) {
            // The id is copied first because RemoveAt drops the entry; a hook that asks
            // touchGetCount no longer counts this touch.
            const int id = g_touches[at].id;
            g_touches.RemoveAt(at);
            Notify(kAppEventTouchEnd, id, position);
        }
        break;
    default:
        break;
    }
}

} // namespace

int joyInit(sysHWnd window) {
    g_joy = sJoyState{};
    g_joy.window = window;
    CPlatformBackend *backend = platGetBackend();
    if (backend == nullptr || backend->JoyDeviceCount() == 0) {
        return 0;
    }
    sPlatJoyPos pos;
    if (backend->JoyGetPos(0, &pos) == 0) {
        g_joy.device = 0;
    } else if (backend->JoyGetPos(1, &pos) == 0) {
        g_joy.device = 1;
    } else {
        return 0;
    }
    if (backend->JoyGetCaps(g_joy.device, &g_joy.caps) != 0) {
        g_joy.caps = sPlatJoyCaps{};
    }
    // The first reading is the baseline, so a button already held at start sends no key press.
    g_joy.last = pos;
    return 1;
}

void joyPoll() {
    CPlatformBackend *backend = platGetBackend();
    if (g_joy.device < 0 || backend == nullptr) {
        return;
    }
    sPlatJoyPos now;
    if (backend->JoyGetPos(g_joy.device, &now) != 0) {
        return; // no valid reading: this poll is skipped
    }
    static constexpr int kButtonKeys[4] = {kJoyKeyButton1, kJoyKeyButton2, kJoyKeyButton3,
                                           kJoyKeyButton4};
    // Only changes are sent: going from buttons 0001 to 0101 in binary sends one press, for bit 2,
    // which is kJoyKeyButton3.
    for (int i = 0; i < 4; ++i) {
        const uint32_t mask = 1u << i;
        const bool down = (now.buttons & mask) != 0;
        const bool was = (g_joy.last.buttons & mask) != 0;
        if (down && !was) {
            SendKey(WM_KEYDOWN, kButtonKeys[i], 15);
        } else if (!down && was) {
            SendKey(WM_KEYUP, kButtonKeys[i], 15);
        }
    }
    const uint32_t centre = (g_joy.caps.xMax - g_joy.caps.xMin) / 2;
    PollAxis(g_joy.last.x, now.x, centre, kJoyKeyLeft, kJoyKeyRight);
    PollAxis(g_joy.last.y, now.y, centre, kJoyKeyUp, kJoyKeyDown);
    g_joy.last = now;
}

void joySetAbsent() {
    g_joy.device = -1;
}

int joyGetDevice() {
    return g_joy.device;
}

void touchHandleMouse(sysLParam lParam, uint32_t message) {
    const int mode = sysGetSimulateMultitouch();
    if (mode != 1 && mode != 2) {
        return;
    }
    // x is in the low half and y in the high half, both signed: 0x0010FFFB gives x = -5 and y = 16
    // before scaling.
    const uint32_t word = static_cast<uint32_t>(lParam);
    const int x = sysScreenToLogicalX(static_cast<int16_t>(word & 0xFFFF));
    const int y = sysScreenToLogicalY(static_cast<int16_t>(word >> 16));
    // Each half keeps its own 16 bits, so a negative x (a side bar) does not
    // spill into y.
    const int position =
        static_cast<int>((static_cast<uint32_t>(x) & 0xFFFF) | (static_cast<uint32_t>(y) << 16));
    if (mode == 1) {
        TouchEvent(message, 0, position);
        return;
    }
    static constexpr int kDigits[10] = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30};
    for (int key : kDigits) {
        if ((platGetKeyState(key) & 0x8000) != 0) {
            TouchEvent(message, static_cast<uintptr_t>(key), position);
        }
    }
}

// Touches still open are dropped without an end event.
void touchReset() {
    g_touches.Clear();
    g_touchIds = 0;
}

int touchGetCount() {
    return g_touches.Count();
}
