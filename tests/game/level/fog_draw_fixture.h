#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/level/level_fixtures.h"

namespace leveltest {

// A level test with a headless drawing device of the given logical size,
// for the fog, the darkness and the task lines.
class DrawLevelTest : public LevelTest {
protected:
    void TearDown() override;
    void StartDevice(int width, int height);
    void BeginFrame();
    // Ends the scene and returns the frame the device presented.
    const std::vector<uint32_t> &EndFrame();

private:
    bool device_ = false;
};

// WriteIni after making the file's folders.
void WriteIniMakingFolders(const std::string &path, const std::string &text);

// Compares a frame with tests/game/level/ref/<name>; with
// QV_UPDATE_REFERENCES=1 the reference is written instead.
::testing::AssertionResult MatchesLevelReference(const std::vector<uint32_t> &frame, int width,
                                                 int height, const char *name);

} // namespace leveltest
