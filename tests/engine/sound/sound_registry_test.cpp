/*
 * Exercises the script-driven part of the sound layer: a script's sections become registered
 * sounds, and plays by name start from those. The fixture writes short WAV files and a script into
 * the working directory and loads it, so every fixture test begins with the same set of sounds.
 * Each effect holds a single constant sample value, which lets a test tell from the captured
 * output which file was mixed, and how many at once. Time passes only through Advance, which
 * mixes, or RunMainLoop, which also calls sndUpdate after each step. The fade time test needs no
 * open sound layer and runs without the fixture.
 */
#include "tests/engine/sound/sound_test_util.h"

#include "engine/platform/audio/sound_mixer.h"

#include <set>

namespace {

using namespace sndtest;

const char *kScript = "effects.ini";

class SoundScriptTest : public SoundFixture {
protected:
    // The base SetUp must run first, as it opens the sound layer on the capture sink. The WAV
    // files and the script are written before sndLoadScript, which comes last.
    void SetUp() override {
        SoundFixture::SetUp();
        // 0.1 s effects, each at its own constant level.
        ASSERT_TRUE(WriteWav("boom.wav", Constant(4410, 1000)));
        ASSERT_TRUE(WriteWav("a.wav", Constant(4410, 100)));
        ASSERT_TRUE(WriteWav("b.wav", Constant(4410, 200)));
        ASSERT_TRUE(WriteWav("c.wav", Constant(4410, 300)));
        // The sections differ on purpose: Boom leans on [main], Quiet overrides most keys, Loud
        // goes out of range, and Three names its variants by a mix of "event" and "name" keys with
        // number 3 left out. VarC names a file that is never written, to show that its "sound" key
        // loses to "music".
        ASSERT_TRUE(WriteScript(kScript, "[main]\r\n"
                                         "maxvolume=1\r\n"
                                         "pan=1\r\n"
                                         "[Boom]\r\n"
                                         "sound=boom.wav\r\n"
                                         "[Quiet]\r\n"
                                         "name=boom.wav\r\n"
                                         "maxvolume=0.5\r\n"
                                         "minvolume=0.1\r\n"
                                         "maxfrq=1.2\r\n"
                                         "minfrq=0.8\r\n"
                                         "r=30\r\n"
                                         "mode=2\r\n"
                                         "[Once]\r\n"
                                         "sound=a.wav\r\n"
                                         "once=1\r\n"
                                         "[Loud]\r\n"
                                         "sound=c.wav\r\n"
                                         "pan=1.5\r\n"
                                         "maxvolume=2\r\n"
                                         "[Three]\r\n"
                                         "event0=VarA\r\n"
                                         "name1=VarB\r\n"
                                         "event2=VarC\r\n"
                                         "name4=VarA\r\n"
                                         "[VarA]\r\n"
                                         "sound=a.wav\r\n"
                                         "[VarB]\r\n"
                                         "sound=b.wav\r\n"
                                         "[VarC]\r\n"
                                         "music=c.wav\r\n"
                                         "sound=ignored.wav\r\n"));
        sndLoadScript(kScript);
    }

    // Gives the first match in registry order, or null when there is none. Played instances take
    // registry slots too, so the tests call this before they play anything.
    static sSound *Registered(const char *name) {
        std::vector<sSound *> all = Named(name);
        return all.empty() ? nullptr : all.front();
    }
};

TEST_F(SoundScriptTest, SectionsBecomeSoundsWithTheirKeysAndTheFallBackToMain) {
    EXPECT_TRUE(Named("main").empty());
    sSound *boom = Registered("Boom");
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->VariantCount(), 1);
    // Boom has no "mode" key, nor does [main], so the category falls to 0.
    EXPECT_EQ(boom->Category(), 0);
    EXPECT_FLOAT_EQ(boom->variants[0].maxVolume, 1.0f); // from [main]
    EXPECT_FLOAT_EQ(boom->variants[0].panFactor, 1.0f); // from [main]
    // Neither Boom nor [main] sets a frequency range, so both ends stay at 1 and the pitch does
    // not vary.
    EXPECT_FLOAT_EQ(boom->variants[0].minFrequency, 1.0f);
    EXPECT_FLOAT_EQ(boom->variants[0].maxFrequency, 1.0f);
    EXPECT_NE(boom->GetDSBuffer(), nullptr);

    // Same file under another section: its own name and keys, shared data.
    sSound *quiet = Registered("Quiet");
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->Category(), 2);
    EXPECT_FLOAT_EQ(quiet->variants[0].maxVolume, 0.5f);
    EXPECT_FLOAT_EQ(quiet->variants[0].minVolume, 0.1f);
    EXPECT_FLOAT_EQ(quiet->variants[0].minFrequency, 0.8f);
    EXPECT_FLOAT_EQ(quiet->variants[0].maxFrequency, 1.2f);
    // The radius is kept squared: r=30 gives 30 * 30 = 900.
    EXPECT_EQ(quiet->variants[0].radiusSquared, 900);
    EXPECT_NE(quiet->GetDSBuffer(), nullptr);
    // The buffers must differ although the file is the same, since volume, pan and frequency are
    // set per buffer.
    EXPECT_NE(quiet->GetDSBuffer(), boom->GetDSBuffer());

    // Out of range: clamped, and a warning each.
    sSound *loud = Registered("Loud");
    ASSERT_NE(loud, nullptr);
    EXPECT_FLOAT_EQ(loud->variants[0].panFactor, 1.0f);
    EXPECT_FLOAT_EQ(loud->variants[0].maxVolume, 1.0f);
    std::string log;
    ASSERT_TRUE(qvtest::ReadFile("gerr.log", &log));
    EXPECT_NE(log.find("Sounds script: pan>1"), std::string::npos);
    EXPECT_NE(log.find("Sounds script: maxVolume>1"), std::string::npos);

    // "music" wins over "sound".
    sSound *three = Registered("Three");
    ASSERT_NE(three, nullptr);
    // Variant 2 is described by VarC, reached through event2.
    EXPECT_STREQ(three->variants[2].fileName.c_str(), "c.wav");

    // Unloading takes the script's name and must leave no live entry in the registry.
    sndUnloadScript(kScript);
    EXPECT_EQ(LiveSounds(), 0);
}

TEST_F(SoundScriptTest, VariantsStopAtTheFirstGapAndPlaysPickThemAtRandom) {
    sSound *three = Registered("Three");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->VariantCount(), 3); // variant 3 is missing, so 4 is never read
    // Collects the level heard in each play. If the picks are even, the chance that 60 plays miss
    // one of three variants is about 3 * (2/3)^60, below one in a billion.
    std::set<int> levels;
    for (int i = 0; i < 60; ++i) {
        sink.ClearCaptured();
        sSound *s = sndPlay("Three", 0);
        ASSERT_NE(s, nullptr);
        Advance(10);
        ASSERT_FALSE(sink.Captured().empty());
        levels.insert(sink.Captured()[0]);
        // The effect lasts 100 ms, so 200 ms is enough. An overlap would add levels: a leftover
        // 100 under a new 200 would read as 300 and pass for variant 2.
        RunMainLoop(200); // let it end
    }
    EXPECT_EQ(levels, (std::set<int>{100, 200, 300}));
}

// The sections that describe the variants are sounds of their own too; one
// whose file is first found in the set of variants (b.wav is variant 1 of
// "Three" and no other sound's) must still play its own file.
TEST_F(SoundScriptTest, VariantSectionsPlayTheirOwnFiles) {
    const struct {
        const char *name;
        int16_t level;
    } cases[] = {{"VarA", 100}, {"VarB", 200}, {"VarC", 300}};
    for (const auto &c : cases) {
        sink.ClearCaptured();
        sSound *s = sndPlay(c.name, 0);
        ASSERT_NE(s, nullptr) << c.name;
        // A section without numbered keys is a sound with one variant, its own file.
        EXPECT_EQ(s->VariantCount(), 1) << c.name;
        Advance(10);
        ASSERT_FALSE(sink.Captured().empty()) << c.name;
        EXPECT_EQ(sink.Captured()[0], c.level) << c.name;
        RunMainLoop(200);
    }
}

TEST_F(SoundScriptTest, PlayedInstancesOverlapAndAreFreedAfterTheyEnd) {
    // The script's own sounds are already counted here, so the checks below compare against this
    // number and not against zero.
    const int before = LiveSounds();
    sSound *first = sndPlay("Boom", 0);
    // Only 20 of the effect's 100 ms pass, so the first instance is still sounding when the second
    // starts.
    Advance(20);
    sSound *second = sndPlay("Boom", 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(sndIsPlaying(first), 1);
    EXPECT_EQ(sndIsPlaying(second), 1);
    EXPECT_EQ(LiveSounds(), before + 2);
    // Both at once: twice the level.
    sink.ClearCaptured();
    Advance(10);
    EXPECT_EQ(sink.Captured()[0], 2000);
    RunMainLoop(300);
    EXPECT_EQ(sndPlay("", 0), nullptr); // an empty name plays nothing, but frees
    EXPECT_EQ(LiveSounds(), before);
}

TEST_F(SoundScriptTest, OnceSoundsPlayThemselvesOnlyOneAtATime) {
    sSound *once = Registered("Once");
    ASSERT_NE(once, nullptr);
    // A "once" sound is not copied for a play: the registered sound itself is returned.
    EXPECT_EQ(sndPlay("Once", 0), once);
    // While it sounds, it can be neither fetched nor played again; both calls give null until it
    // has ended.
    EXPECT_EQ(sndGetSound("Once", 0), nullptr);
    EXPECT_EQ(sndPlay("Once", 0), nullptr);
    RunMainLoop(300);
    EXPECT_EQ(sndGetSound("Once", 0), once); // never released by the play calls
    sndStopAndRelease(once);
    RunMainLoop(100);
    sndPlay("", 0);
    // Stopping and releasing it, and the clean-up in a later play call, must leave it registered,
    // or the script's sound would be lost after one use.
    EXPECT_TRUE(sndIsRegistered(once));
}

TEST_F(SoundScriptTest, CategoryVolumes) {
    sndSetCategoryVolume(0.005f, 1);
    // At 0.005 category 1 is too quiet to start a sound, so the play gives null. Category 0 is
    // still at the 1.0 set by the fixture.
    EXPECT_EQ(sndPlay("Boom", 1), nullptr);
    EXPECT_NE(sndPlay("Boom", 0), nullptr);

    sSound *s = sndGetSound("Boom", 0);
    ASSERT_NE(s, nullptr);
    sndSetVolume(s, 0.6f);
    sndSetCategoryVolume(0.5f, 0);
    int db = 0;
    s->GetDSBuffer()->GetVolume(&db);
    // The buffer gets the product of both volumes, 0.6 * 0.5 = 0.3, while the sound's own volume
    // still reads as about 0.6.
    EXPECT_EQ(db, sndVolumeToDecibels(0.3f));
    const float stored = sndGetVolume(s);
    EXPECT_NEAR(stored, 0.6f, 0.01f);
    // A muted category keeps the stored volume.
    sndSetCategoryVolume(0.0f, 0);
    // Nothing can be worked back from a buffer volume scaled by 0, so the value last stored has to
    // be returned unchanged.
    EXPECT_FLOAT_EQ(sndGetVolume(s), stored);
    EXPECT_FLOAT_EQ(s->volume, stored);
    sndStopAndRelease(s);

    // Category 3 has a volume of its own.
    EXPECT_FLOAT_EQ(sndGetCategoryVolume(3), 1.0f);
    sndSetCategoryVolume(7.0f, 3);
    EXPECT_FLOAT_EQ(sndGetCategoryVolume(3), 1.0f);
}

TEST_F(SoundScriptTest, VolumeReadBackThroughTheVariantRange) {
    sSound *s = sndGetSound("Quiet", 2); // volumes 0.1 .. 0.5
    ASSERT_NE(s, nullptr);
    sndSetVolume(s, 0.8f);
    int db = 0;
    s->GetDSBuffer()->GetVolume(&db);
    // The volume is a position within the variant's range: 0.8 between 0.1 and 0.5 gives 0.1 + 0.4
    // * 0.8 = 0.42.
    EXPECT_EQ(db, sndVolumeToDecibels(0.1f + 0.4f * 0.8f));
    // Reading back undoes the mapping, (0.42 - 0.1) / 0.4 = 0.8. The buffer holds a whole number,
    // and dividing by 0.4 enlarges its rounding error 2.5 times, hence the wider tolerance.
    EXPECT_NEAR(sndGetVolume(s), 0.8f, 0.02f);
    EXPECT_NEAR(sndGetVolume(s), 0.8f, 0.02f); // reading it again does not drift
    sndSetVolume(s, -2.0f);
    EXPECT_FLOAT_EQ(s->volume, 0.0f);
    sndStopAndRelease(s);
}

TEST_F(SoundScriptTest, PanAndFrequencyOfPlayEx) {
    sSound *s = sndPlayEx("Boom", 0, 1.0f, -0.5f, 0.5f);
    ASSERT_NE(s, nullptr);
    int pan = 0;
    uint32_t hz = 0;
    s->GetDSBuffer()->GetPan(&pan);
    s->GetDSBuffer()->GetFrequency(&hz);
    // The pan scale is not linear: half to the left gives -512, while the full pan checked below
    // gives 10000.
    EXPECT_EQ(pan, -512);
    // The last argument multiplies the file's rate: 44100 * 0.5 = 22050.
    EXPECT_EQ(hz, 22050u);
    // A negative factor keeps the frequency; the pan is clamped.
    s = sndPlayEx("Boom", 0, -1.0f, 3.0f, -1.0f);
    ASSERT_NE(s, nullptr);
    s->GetDSBuffer()->GetPan(&pan);
    s->GetDSBuffer()->GetFrequency(&hz);
    EXPECT_EQ(pan, 10000);
    EXPECT_EQ(hz, 44100u);
}

TEST_F(SoundScriptTest, LoopingStreamedVariantsTakeTurnsAtEachEnd) {
    ASSERT_TRUE(WriteWav("amb_a.wav", Constant(13230, 100))); // 0.3 s each
    ASSERT_TRUE(WriteWav("amb_b.wav", Constant(13230, 200)));
    ASSERT_TRUE(WriteScript("amb.ini", "[main]\r\nmaxvolume=1\r\nmode=1\r\nloop=1\r\n"
                                       "[Amb]\r\nevent0=AmbA\r\nevent1=AmbB\r\n"
                                       "[AmbA]\r\nsound=amb_a.wav\r\n"
                                       "[AmbB]\r\nsound=amb_b.wav\r\n"));
    sndLoadScript("amb.ini");
    sSound *amb = sndGetSound("Amb", 1);
    ASSERT_NE(amb, nullptr);
    ASSERT_EQ(amb->VariantCount(), 2);
    ASSERT_NE(amb->GetFile(), nullptr); // music streams, however short
    sndPlaySound(amb, -1);
    sink.ClearCaptured();
    // The sound thread is off in this fixture, so the stream depends on the sndUpdate calls made
    // here. Six seconds hold about twenty passes of a 0.3 s file.
    RunMainLoop(6000);
    std::set<int> levels;
    int switches = 0;
    int16_t last = 0;
    for (int16_t v : LeftCaptured()) {
        // Zero samples are skipped and do not reset the last level, so silence between two files
        // neither counts as a switch nor hides one.
        if (v != 0 && last != 0 && v != last)
            ++switches;
        if (v != 0) {
            levels.insert(v);
            last = v;
        }
    }
    EXPECT_EQ(levels, (std::set<int>{100, 200}));
    EXPECT_GE(switches, 3);
    EXPECT_EQ(sndIsPlaying(amb), 1);
    sndStopAndRelease(amb);
}

TEST(SoundFadeTime, RoundsDownToFiftyAndDefaults) {
    struct {
        int in, out;
    } cases[] = {{120, 100}, {30, 1000}, {0, 1000}, {-200, 1000}, {2000, 2000}, {2049, 2000}};
    // Times are cut to a multiple of 50, so 120 gives 100 and 2049 gives 2000. What comes out as
    // zero or less, such as 30, becomes the default of 1000.
    for (const auto &c : cases) {
        sndSetFadeTime(c.in);
        EXPECT_EQ(sndGetFadeTime(), c.out) << c.in;
    }
    // The setting outlives the test, and no fixture restores it here.
    sndSetFadeTime(1000);
}

TEST_F(SoundScriptTest, DeactivationPausesAndActivationResumes) {
    sSound *loop = sndGetSound("Boom", 0);
    ASSERT_NE(loop, nullptr);
    sndPlaySound(loop, 1);
    sSound *shot = sndPlay("Loud", 0);
    ASSERT_NE(shot, nullptr);
    // Nothing has been mixed since the one-shot started, so its whole 100 ms remain and it can
    // still be playing after the resume.
    sndOnActivate(0);
    EXPECT_EQ(sndIsPlaying(loop), 0);
    EXPECT_EQ(sndIsPlaying(shot), 0);
    sink.ClearCaptured();
    Advance(50);
    for (int16_t v : sink.Captured())
        ASSERT_EQ(v, 0);
    sndOnActivate(1);
    EXPECT_EQ(sndIsPlaying(loop), 1);
    // The resume must restart the sound with its looping kept, or it would end after one pass.
    EXPECT_TRUE(loop->Loops());
    EXPECT_EQ(sndIsPlaying(shot), 1);
    sndStopCategory(0);
    EXPECT_EQ(sndIsPlaying(loop), 0);
    EXPECT_EQ(sndIsPlaying(shot), 0);
    // The loop came from sndGetSound and is released here; the one-shot came from sndPlay and is
    // freed by the sound layer.
    sndStopAndRelease(loop);
}

TEST_F(SoundScriptTest, DebugListing) {
    sSound *s = sndPlay("Boom", 0);
    ASSERT_NE(s, nullptr);
    sndDBGOut();
    std::string log;
    ASSERT_TRUE(qvtest::ReadFile("gerr.log", &log));
    EXPECT_NE(log.find("--------------- sndDBGOut() - START -------------"), std::string::npos);
    // The script's own Boom is registered as well; bAuto=1 with IsPlay=1 singles out the played
    // instance.
    EXPECT_NE(log.find("SOUND name=Boom bQuant=0 bAuto=1 IsPlay=1"), std::string::npos) << log;
    EXPECT_NE(log.find("--------------- sndDBGOut() - FINISH -------------"), std::string::npos);
}

} // namespace
