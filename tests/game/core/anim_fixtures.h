#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_table.h"

struct sSound;

namespace animtest {

// A sprite the fake loader hands out: its frame size and what it was loaded
// from.
class cFakeSprite : public CBaseSprite {
public:
    std::string image;
    std::string alpha;
    int framesSet = 0;
};

struct sPlayedSound {
    int x;
    sSound *sound;
    float volume;
};

// What the animations asked of the engine while a test ran.
struct sEngineLog {
    std::vector<std::string> loads; // image names, in order
    int releases = 0;
    int live = 0; // sprites loaded and not released
    std::vector<sSpriteDrawRecord> draws;
    std::vector<sQuadDrawRecord> quads;
    std::vector<sPlayedSound> plays;
};

sEngineLog &Engine();

// Every test of the animations runs with fake sprites (32 x 16 frames with a
// period of 400 ms unless the image name holds "big", which gives 64 x 48)
// and recorded draws and plays, and an empty animation table; an image name
// holding "missing" does not load.
class AnimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

sAnimTableRecord Record(const char *id, const char *group = "", const char *path = "img.png");

// Writes a table of the records to the file.
void WriteTable(const char *file, const std::vector<sAnimTableRecord> &records);

// The records loaded into the game's manager in one go.
void LoadTable(const std::vector<sAnimTableRecord> &records);

// The error log's text so far (the log is closed and reopened by the next
// message).
std::string ErrorLogText();

} // namespace animtest
