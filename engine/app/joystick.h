// Joystick and simulated touches: joystick buttons and stick directions
// become key messages sent to the main window; mouse presses, moves and
// releases become touch begin, move and end events when [engine]
// "SimulateMultitouch" is 1 (the mouse is one finger) or 2 (each held digit
// key is a finger).
#pragma once

#include <cstdint>

#include "engine/platform/platform.h"

// The keys the joystick sends.
constexpr int kJoyKeyButton1 = 10;
constexpr int kJoyKeyButton2 = 11;
constexpr int kJoyKeyButton3 = 14;
constexpr int kJoyKeyButton4 = 15;
constexpr int kJoyKeyRight = 58;
constexpr int kJoyKeyLeft = 59;
constexpr int kJoyKeyUp = 60; // the negative y direction
constexpr int kJoyKeyDown = 61;

// Stores the window; reads joystick 0, else joystick 1, with its
// capabilities. 1 when one is there, else 0 (no joystick).
int joyInit(sysHWnd window);
// Reads the joystick and sends the key messages of the changes since the
// last poll. A failed read skips the poll and keeps the last reading.
void joyPoll();
// No joystick any more (engine shutdown).
void joySetAbsent();
// The joystick number in use, -1 for none.
int joyGetDevice();

// Touch handling for WM_MOUSEMOVE, WM_LBUTTONDOWN and WM_LBUTTONUP.
void touchHandleMouse(sysLParam lParam, uint32_t message);
// Forgets every touch and restarts the ids at 1 (engine start-up).
void touchReset();
// The number of touches in progress.
int touchGetCount();
