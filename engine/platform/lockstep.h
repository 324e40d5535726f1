// Lock step, a test switch for the real window ("--lockstep=FOLDER"; off
// without it). The back end is wrapped so that the engine's clock advances
// 25 ms a frame (as the headless clock does by default), whatever the real
// time, and a frame runs only when the driver of the test has allowed it.
// Input sent from outside (real X events) then reaches the game before the
// frame the driver chose, and the same input gives the same game however
// busy the machine is.
//
// The folder holds two files:
//   go     written by the driver, replaced whole: how many frames the game
//          may pass, or "free" for no limit. Missing or unreadable: 0.
//   taken  appended by the game, a line a record, each beginning with the
//          number of frames passed so far: "N gate" when the game stops to
//          wait for a larger "go", and every input the back end delivers:
//          "N keydown VK", "N keyup VK", "N char UNIT", "N move X Y",
//          "N down B X Y", "N up B X Y", "N dblclk B X Y" (B is left, right
//          or middle), "N wheel NOTCHES", "N syscommand CODE",
//          "N activate FLAG".
// While it waits the game keeps taking what the back end delivers, so what
// arrives during the wait is queued before the next frame. It waits only
// while its window exists, so the shutdown never waits.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/platform.h"

constexpr uint32_t kLockstepFrameMs = 25;

// Wraps the back end. Null with a message when "taken" cannot be written.
std::unique_ptr<CPlatformBackend> platLockstepBackend(std::unique_ptr<CPlatformBackend> inner,
                                                      const std::string &folder,
                                                      std::string *error);
