#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/headless_backend.h"

// Helpers for tests that draw on the headless screen and read the error log.
namespace qvtest {

// Puts a headless backend of config in place with a window and the graphics
// device of width x height; returns the backend, or nullptr (with a test
// failure) when the window or the device cannot be made.
CHeadlessBackend *OpenHeadlessScreen(int width, int height, const char16_t *title,
                                     const sHeadlessConfig &config = sHeadlessConfig{});

// Releases the device, its hooks and the platform again.
void CloseHeadlessScreen();

// Removes the "data" folder and everything in the user's data home (players,
// profiles and settings an earlier test left).
void ClearDataFolders();

// Compares a frame (ARGB, width x height, alpha ignored) with the reference
// PNG at path. With QV_UPDATE_REFERENCES=1 in the environment the frame is
// written there instead.
::testing::AssertionResult MatchesReferenceImage(const std::vector<uint32_t> &frame, int width,
                                                 int height, const std::string &path);

// Closes the error log and removes "gerr.log", so that the next message
// starts it afresh.
void ClearErrorLog();

// The text of "gerr.log" so far (empty when there is none).
std::string ErrorLogText();

} // namespace qvtest
