// The sound generator and the game's sound scripts together: the generator
// writes the same files every time, and every sound the scripts name opens
// and plays through the sound layer.

#include "tests/engine/sound/sound_test_util.h"

#include "engine/platform/audio/sound_mixer.h"
#include "engine/sound/sound_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using namespace sndtest;

// Runs the sound generator, puts the three scripts from the source tree beside its output, and
// checks the result both as files and as loaded sounds. The fixture prepares data/snd before each
// test. One test generates a second set and compares it with the first; the other loads the
// scripts, walks the registry and plays a track. FilesIn supplies the names to compare, sorted
// because readdir promises no order, and returns an empty list if the directory cannot be opened.
std::vector<std::string> FilesIn(const std::string &dir) {
    std::vector<std::string> out;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                out.push_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class SoundContentTest : public SoundFixture {
protected:
    // Returns a bool because the fatal ASSERT macros need a void function: the EXPECT reports the
    // program's output, and the caller's ASSERT_TRUE ends the test. dir goes into the command
    // without quotes, so it must not contain spaces.
    static bool Generate(const std::string &dir) {
        // The result is ignored because the directory may exist already, as data/snd does when
        // SetUp calls this.
        mkdir(dir.c_str(), 0700);
        std::string out;
        const int status =
            qvtest::RunCommand("'" + qvtest::BinaryPath("bin/sndgen") + "' " + dir, &out);
        EXPECT_EQ(status, 0) << out;
        return status == 0;
    }

    void SetUp() override {
        SoundFixture::SetUp();
        // mkdir makes one level at a time, so data has to come before data/snd.
        mkdir("data", 0700);
        mkdir("data/snd", 0700);
        ASSERT_TRUE(Generate("data/snd"));
        for (const char *script : {"sounds.ini", "gameSounds.ini", "music.ini"}) {
            std::string text;
            ASSERT_TRUE(qvtest::ReadFile(qvtest::SourcePath("content/data/snd/") + script, &text));
            ASSERT_TRUE(qvtest::WriteFile(std::string("data/snd/") + script, text));
        }
    }
};

TEST_F(SoundContentTest, GeneratorWritesTheSameFilesEveryTime) {
    ASSERT_TRUE(Generate("again"));
    const std::vector<std::string> files = FilesIn("again");
    // With an empty list the loop below would compare nothing and the test would pass.
    ASSERT_FALSE(files.empty());
    for (const std::string &name : files) {
        std::string a, b;
        ASSERT_TRUE(qvtest::ReadFile("again/" + name, &a));
        ASSERT_TRUE(qvtest::ReadFile("data/snd/" + name, &b));
        // Compared inside EXPECT_TRUE so that a mismatch prints the file name and not two binary
        // strings.
        EXPECT_TRUE(a == b) << name;
        // Every file decodes as 44,100 Hz 16-bit sound.
        std::unique_ptr<CFileSND> file(sndCreateSoundFile(("again/" + name).c_str()));
        ASSERT_NE(file, nullptr) << name;
        ASSERT_EQ(file->Open(("again/" + name).c_str()), 0) << name;
        EXPECT_EQ(file->GetFormat().samplesPerSec, 44100u) << name;
        EXPECT_EQ(file->GetFormat().bitsPerSample, 16u) << name;
        EXPECT_GT(file->GetDataSize(), 0u) << name;
        file->Close(0);
    }
}

TEST_F(SoundContentTest, EveryScriptSoundOpensAndTheMusicStreams) {
    for (const char *script :
         {"data/snd/sounds.ini", "data/snd/gameSounds.ini", "data/snd/music.ini"}) {
        std::string text;
        ASSERT_TRUE(qvtest::ReadFile(script, &text));
        // rfind from position 0 can match only at the very start, so this asks for a leading UTF-8
        // byte order mark.
        EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << script;
        // The default is empty, so a missing key fails here; it also shows that the mark does not
        // hide the section from the reader.
        EXPECT_STRNE(iniGetString(script, "main", "maxvolume", ""), "") << script;
        sndLoadScript(script);
    }
    int sounds = 0, tracks = 0;
    for (int i = 0; i < sndRegistryCount(); ++i) {
        sSound *s = sndRegistryAt(i);
        // The count covers slots, and a slot may be empty.
        if (s == nullptr)
            continue;
        ++sounds;
        ASSERT_GT(s->VariantCount(), 0) << s->name.c_str();
        for (int v = 0; v < s->VariantCount(); ++v) {
            EXPECT_NE(s->variants[v].buffer, nullptr) << s->name.c_str() << " " << v;
            EXPECT_GT(s->variants[v].maxVolume, 0.0f) << s->name.c_str();
        }
        // A sound that streams keeps its file, so GetFile tells the two ways of loading apart.
        if (s->Category() == kSndCategoryMusic) {
            ++tracks;
            EXPECT_TRUE(s->Loops()) << s->name.c_str();
            EXPECT_NE(s->GetFile(), nullptr) << s->name.c_str();
        } else {
            EXPECT_EQ(s->GetFile(), nullptr) << s->name.c_str(); // short effects load whole
        }
    }
    EXPECT_EQ(tracks, 19); // music1 .. music16, menu, OnGameWin, OnLevelDone
    EXPECT_GT(sounds, 40);
    for (const char *name : {"TaskCompleted", "BuildingFire", "StatisticsCount", "rain"})
        EXPECT_FALSE(Named(name).empty()) << name;
    // The default of 0 makes a missing key fail as well.
    EXPECT_GT(iniGetFloat("data/snd/sounds.ini", "main", "pan_factor", 0.0f), 0.0f);

    // A track plays through the cross-fade path and is heard.
    ASSERT_EQ(sndPlayMusic("music1", kSndMusicCrossFade, 1), 1);
    // Drops what was captured earlier, so the peak comes from this track alone.
    sink.ClearCaptured();
    RunMainLoop(2000);
    int peak = 0;
    // The peak is kept as an int because the magnitude of -32768 does not fit in 16 bits.
    for (int16_t v : sink.Captured())
        peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 3000);
    EXPECT_EQ(sndIsMusicPlaying(), 1);
}

} // namespace
