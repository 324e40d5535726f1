/*
 * Takes animations from a text source to sprites in memory and checks each step on the way. A
 * source is compiled to a binary table, the table is dumped to text that compiles again, and the
 * single manager reads such a table in stages and answers lookups by name or hash. Compiler,
 * dumper and reader are also given faulty input, where the result and the text in the error log
 * are both checked. Further tests follow reference counts through groups, skins and instance
 * copies, with the fixture's engine listing the sprites loaded and counting those still live.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/data/ini_file.h"
#include "engine/gfx/sprite_base.h"
#include "game/core/animation_manager.h"
#include "game/core/animation_table.h"
#include "game/core/game_log.h"
#include "game/core/name_hash.h"
#include "game/core/test_switches.h"
#include "tests/game/core/anim_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using animtest::AnimTest;
using animtest::Engine;
using animtest::Record;
using Core::cAnimationManager;

// Two calls in one test reach the same object, so definitions loaded through one call are seen by
// the next.
cAnimationManager &Manager() {
    return cAnimationManager::Instance();
}

// The three sections differ in how much they state: fire_big gives a value for each flag and both
// of its paths, cursor gives only some keys and in another order, and plain has nothing but the
// path, which leaves the rest to the defaults.
const char *const kSource = "; the test's animations\n"
                            "[cursor]\n"
                            "group=always\n"
                            "path=data/anim/cursor.png\n"
                            "frames=4\n"
                            "period=800\n"
                            "\n"
                            "[fire_big]\n"
                            "group=skin1\n"
                            "path=data/anim/fire.png\n"
                            "alpha=data/anim/fire_a.png\n"
                            "period=1200\n"
                            "frames=12\n"
                            "flipX=1\n"
                            "flipY=1\n"
                            "loop=0\n"
                            "reverse=1\n"
                            "centre=0\n"
                            "add=1\n"
                            "holdLastFrame=1\n"
                            "[plain]\n"
                            "path=data/anim/plain.png\n";

// Follows one source through compiler, dumper and reader. The compiler returns the number of
// records written, here 3 for the three sections, and the manager must hold the same number after
// loading.
TEST_F(AnimTest, SourceCompilesDumpsAndLoadsBack) {
    ASSERT_TRUE(qvtest::WriteFile("anims.ini", kSource));
    ASSERT_EQ(CompileAnimationTable("anims.ini", "anims.bin"), 3);
    gHeapStr dump;
    ASSERT_TRUE(DumpAnimationTable("anims.bin", &dump));
    // The dump is a source again: compiled, it gives the same bytes and dumps
    // the same text.
    ASSERT_TRUE(qvtest::WriteFile("dumped.ini", dump.c_str()));
    ASSERT_EQ(CompileAnimationTable("dumped.ini", "again.bin"), 3);
    std::string first;
    std::string second;
    ASSERT_TRUE(qvtest::ReadFile("anims.bin", &first));
    ASSERT_TRUE(qvtest::ReadFile("again.bin", &second));
    EXPECT_EQ(first, second);
    gHeapStr dump2;
    ASSERT_TRUE(DumpAnimationTable("again.bin", &dump2));
    EXPECT_STREQ(dump.c_str(), dump2.c_str());
    // The whole section is searched as one run of text, so a key that is missing, renamed, moved
    // or written with another value fails the test, not only a wrong path.
    EXPECT_NE(std::string(dump.c_str())
                  .find("[fire_big]\ngroup=skin1\npath=data/anim/fire.png\nalpha=data/anim/"
                        "fire_a.png\nperiod=1200\nframes=12\nflipX=1\nflipY=1\nloop=0\n"
                        "reverse=1\ncentre=0\nadd=1\nholdLastFrame=1\n"),
              std::string::npos)
        << dump.c_str();

    cAnimationManager &m = Manager();
    // BeginLoad opens the table and LoadAll then reads its records through to the end; lookups are
    // made only after both.
    ASSERT_TRUE(m.BeginLoad("anims.bin"));
    m.LoadAll();
    ASSERT_EQ(m.GetCount(), 3);
    const sAnimationDef *fire = m.FindDefByName("fire_big");
    ASSERT_NE(fire, nullptr);
    EXPECT_STREQ(fire->path, "data/anim/fire.png");
    EXPECT_STREQ(fire->GetAlphaPath(), "data/anim/fire_a.png");
    EXPECT_EQ(fire->groupHash, HashString("skin1"));
    // A new definition starts with the loop and centre flags. The source clears both with loop=0
    // and centre=0 and sets five others to 1, so exactly those five remain here.
    EXPECT_EQ(fire->anim.flags,
              kAnimFlipX | kAnimFlipY | kAnimReverse | kAnimAdd | kAnimHoldLastFrame);
    EXPECT_EQ(fire->anim.timer.period, 1200);
    EXPECT_EQ(fire->anim.FrameCount(), 12);
    // Missing keys are the defaults of a new definition: looping and centred.
    const sAnimationDef *plain = m.FindDefByName("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->anim.flags, kAnimLoop | kAnimCentre);
    EXPECT_EQ(plain->anim.timer.period, 1000);
    EXPECT_EQ(plain->anim.FrameCount(), 1);
    // A record without a group gets group hash 0, and a missing alpha path is handed out as a null
    // pointer instead of an empty text.
    EXPECT_EQ(plain->groupHash, 0u);
    EXPECT_EQ(plain->GetAlphaPath(), nullptr);
    EXPECT_TRUE(Engine().loads.empty()) << "loading the table loads no sprite";
}

// Each source holds one fault. The compiler must return -1, leave no table file behind and log a
// message that contains the given fragment.
TEST_F(AnimTest, CompilerRejectsFaultySources) {
    struct Case {
        const char *what;
        const char *source;
        const char *message;
    };
    // The numbers sit just past the accepted range: frames may be neither 0 nor 128, and a period
    // of 4294967297 is 2^32 + 1, which would become 1 if it were cut to 32 bits. Section ids and
    // keys are compared without regard to case, so [a] with [A], and frames with FRAMES, count as
    // duplicates.
    const Case cases[] = {
        {"no path", "[a]\ngroup=g\n", "has no path"},
        {"long id", "[aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa]\npath=p\n", "1 to 49"},
        {"long group", "[a]\npath=p\ngroup=0123456789\n", "group is longer"},
        {"frames 0", "[a]\npath=p\nframes=0\n", "frames = 0"},
        {"frames 128", "[a]\npath=p\nframes=128\n", "frames = 128"},
        {"period 0", "[a]\npath=p\nperiod=0\n", "period = 0"},
        {"flag 2", "[a]\npath=p\nloop=2\n", "loop = 2"},
        {"unknown key", "[a]\npath=p\nspeed=3\n", "unknown key \"speed\""},
        {"twice", "[a]\npath=p\n[A]\npath=q\n", "given twice"},
        {"key before sections", "path=p\n[a]\npath=p\n", "before the first section"},
        // Values the record cannot hold are refused, not wrapped or cut.
        {"period past 32 bits", "[a]\npath=p\nperiod=4294967297\n",
         "period = 4294967297 is outside"},
        {"fraction", "[a]\npath=p\nperiod=12.7\n", "\"12.7\" is not a whole number"},
        {"trailing letter", "[a]\npath=p\nloop=1x\n", "\"1x\" is not a whole number"},
        {"empty number", "[a]\npath=p\nframes=\n", "\"\" is not a whole number"},
        {"id of two words", "[my anim]\npath=p\n", "line 1: a section line must be [id]"},
        {"text after the id", "[a]b\npath=p\n", "line 1: a section line must be [id]"},
        {"key given twice", "[a]\npath=p\nframes=2\nFRAMES=3\n", "[a] FRAMES is given twice"},
        {"zero byte", "[a]\npath=p\0x\n[b]\npath=q\n", "line 2 holds a zero byte"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case has its own file names, so a table left by one case cannot be taken for the
        // output of another.
        const std::string src = "bad" + std::to_string(n) + ".ini";
        const std::string bin = "bad" + std::to_string(n) + ".bin";
        ++n;
        // Building a string from the bare pointer stops at the first zero byte, which hides the
        // rest of the last source. There it counts the 10 bytes of "[a]", a line break and
        // "path=p"; the zero byte and the 13 bytes after it add 14, giving 24. A change to that
        // source has to change this number as well.
        const size_t length =
            std::string(c.source).size() + (std::string(c.what) == "zero byte" ? 14 : 0);
        ASSERT_TRUE(qvtest::WriteFile(src, std::string(c.source, length)));
        EXPECT_EQ(CompileAnimationTable(src.c_str(), bin.c_str()), -1);
        std::string bytes;
        EXPECT_FALSE(qvtest::ReadFile(bin, &bytes)) << "no table is written";
        EXPECT_NE(animtest::ErrorLogText().find(c.message), std::string::npos);
    }
    // A source that cannot be opened gives the same -1 as a faulty one.
    EXPECT_EQ(CompileAnimationTable("absent.ini", "absent.bin"), -1);
}

// Compiles a good table, then compiles a larger source onto the same name in a process that cannot
// write it in full. The old bytes must survive and the temporary file must be gone.
TEST_F(AnimTest, CompileKeepsTheOldTableWhenWritingFails) {
    ASSERT_TRUE(qvtest::WriteFile("anims.ini", kSource));
    ASSERT_EQ(CompileAnimationTable("anims.ini", "table.bin"), 3);
    std::string good;
    ASSERT_TRUE(qvtest::ReadFile("table.bin", &good));
    // The extra section makes the new table differ from the old one, so the comparison at the end
    // would notice a replacement.
    ASSERT_TRUE(qvtest::WriteFile("more.ini", std::string(kSource) + "[extra]\npath=p\n"));
    // A full disk, in a child: writes past 40 bytes fail.
    const pid_t pid = fork();
    if (pid == 0) {
        // By default this signal ends the process when the size limit is passed. Ignored, it lets
        // the write return an error instead, which is what the compiler has to notice and report.
        signal(SIGXFSZ, SIG_IGN);
        // Both the soft and the hard limit are 40 bytes, less than the paths in the table take up.
        // The limit holds in the child alone, so the parent can go on reading and writing files.
        rlimit limit{40, 40};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The result travels back as the exit status, 0 when the compile returned -1. _exit leaves
        // without running the exit handlers or flushing the buffers copied from the parent, and
        // keeps the child from going on with the test run.
        _exit(CompileAnimationTable("more.ini", "table.bin") == -1 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child ended by a signal has no exit status, so that is checked first; a crash must not
    // count as a reported failure.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the compile reports failure";
    std::string after;
    ASSERT_TRUE(qvtest::ReadFile("table.bin", &after));
    EXPECT_EQ(after, good);
    EXPECT_FALSE(qvtest::ReadFile("table.bin.part", &after)) << "no partial table is left";
}

// The tables are written record by record, because the compiler itself would turn such texts away.
// The dump must return false and name the field and its text in the error log.
TEST_F(AnimTest, DumpRefusesTextsTheSourceSyntaxCannotCarry) {
    struct Case {
        const char *what;
        const char *id, *group, *path, *alpha;
        const char *message;
    };
    // Each text would change its meaning when read back as source. The first path, dumped as it
    // is, would become the path x followed by a new section [b]; blanks at the ends and a leading
    // quote or equals sign are refused too.
    const Case cases[] = {
        {"line break in a path", "a", "", "x\n[b]", "", "path \"x"},
        {"blank in an id", "a b", "", "p", "", "the id \"a b\""},
        {"bracket in an id", "a]", "", "p", "", "the id \"a]\""},
        {"empty id", "", "", "p", "", "the id \"\""},
        {"leading quote", "a", "\"g", "p", "", "group \"\"g\""},
        {"trailing blank", "a", "", "p ", "", "path \"p \""},
        {"leading blank", "a", "", "p", " q", "alpha \" q\""},
        {"leading equals", "a", "", "=p", "", "path \"=p\""},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bin = "odd" + std::to_string(n++) + ".bin";
        {
            sAnimTableRecord r;
            strCopyN(r.id, c.id, sAnimTableRecord::kTextSize);
            strCopyN(r.group, c.group, sAnimTableRecord::kTextSize);
            strCopyN(r.path, c.path, sAnimTableRecord::kTextSize);
            strCopyN(r.alpha, c.alpha, sAnimTableRecord::kTextSize);
            // The stream lives only in this inner block, so it is gone before the dump opens the
            // same file.
            cBinaryStream out;
            ASSERT_TRUE(out.OpenWrite(bin.c_str()));
            // A table starts with its record count as a 4-byte integer, and the records follow
            // directly.
            ASSERT_TRUE(out.WriteInt(1) && WriteAnimTableRecord(out, r));
        }
        gHeapStr text;
        EXPECT_FALSE(DumpAnimationTable(bin.c_str(), &text));
        EXPECT_NE(animtest::ErrorLogText().find(c.message), std::string::npos);
    }
}

// With 25 records the stage count is 25 / 10 = 2. The first stage reads 10 records and the second,
// being the last, reads the remaining 15, so a stage can be longer than ten.
TEST_F(AnimTest, TableIsReadTenRecordsPerStage) {
    std::vector<sAnimTableRecord> records;
    for (int i = 0; i < 25; ++i) {
        records.push_back(Record(("anim" + std::to_string(i)).c_str()));
    }
    animtest::WriteTable("table25.bin", records);
    cAnimationManager &m = Manager();
    ASSERT_TRUE(m.BeginLoad("table25.bin"));
    ASSERT_EQ(m.GetLoadStageCount(), 2);
    // LoadStage returns false while records remain and true once the table is finished, so a
    // caller repeats it until it gets true.
    EXPECT_FALSE(m.LoadStage());
    EXPECT_EQ(m.GetCount(), 10);
    EXPECT_TRUE(m.IsLoading());
    EXPECT_TRUE(m.LoadStage());
    EXPECT_EQ(m.GetCount(), 25);
    EXPECT_FALSE(m.IsLoading());
    // Lookups search by hash, so the finished list has to be in hash order whatever order the file
    // had. Equal neighbours are allowed.
    for (int i = 1; i < m.GetCount(); ++i) {
        EXPECT_LE(m.GetDef(i - 1).anim.idHash, m.GetDef(i).anim.idHash) << "sorted unsigned";
    }
    for (int i = 0; i < 25; ++i) {
        EXPECT_GE(m.FindIndexByName(("anim" + std::to_string(i)).c_str()), 0) << i;
    }
    EXPECT_TRUE(m.LoadStage()) << "nothing more to read";
    EXPECT_EQ(m.GetCount(), 25);
}

TEST_F(AnimTest, TableOfFewerThanTenRecordsLoadsInTheFirstStage) {
    std::vector<sAnimTableRecord> records;
    for (int i = 0; i < 7; ++i) {
        records.push_back(Record(("few" + std::to_string(i)).c_str()));
    }
    animtest::WriteTable("table7.bin", records);
    cAnimationManager &m = Manager();
    ASSERT_TRUE(m.BeginLoad("table7.bin"));
    // The division rounds down, 7 / 10 = 0, so a count of 0 does not mean there is nothing to
    // read. One LoadStage call is still needed, and it finishes the table.
    EXPECT_EQ(m.GetLoadStageCount(), 0);
    EXPECT_TRUE(m.LoadStage());
    EXPECT_EQ(m.GetCount(), 7);
    EXPECT_NE(m.Get("few6"), nullptr);
}

// The tables here are damaged in their count or cut off at the end. A count that cannot be true is
// refused on opening, while a cut record shows only when it is read.
TEST_F(AnimTest, ShortOrLyingTablesFailCleanly) {
    struct Case {
        const char *what;
        std::string bytes;
        bool opens;
        int defs;
    };
    std::string two;
    {
        animtest::WriteTable("two.bin", {Record("one"), Record("two")});
        ASSERT_TRUE(qvtest::ReadFile("two.bin", &two));
    }
    // The bytes E8 03 00 00 are 1000 in little-endian order (3 * 256 + 232). They replace the true
    // count of 2, and the two records after it stay as they were.
    const std::string count1000 = std::string("\xE8\x03\x00\x00", 4) + two.substr(4);
    // In the last case the file is 3 bytes short. It still opens, the first record is kept and the
    // incomplete second one is not added, hence one definition.
    const Case cases[] = {
        {"empty file", "", false, 0},
        {"count cut short", std::string("\x02\x00", 2), false, 0},
        {"negative count", std::string("\xFF\xFF\xFF\xFF", 4) + two.substr(4), false, 0},
        {"count beyond the file", count1000, false, 0},
        {"last record cut", two.substr(0, two.size() - 3), true, 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The manager outlives each turn of the loop, so it is emptied first; otherwise the count
        // after a refused table could come from the case before.
        Manager().Clear();
        const std::string file = "lying" + std::to_string(n++) + ".bin";
        ASSERT_TRUE(qvtest::WriteFile(file, c.bytes));
        EXPECT_EQ(Manager().BeginLoad(file.c_str()), c.opens);
        // This runs even when opening failed. It must then add no definitions and leave the
        // manager not loading.
        Manager().LoadAll();
        EXPECT_EQ(Manager().GetCount(), c.defs);
        EXPECT_FALSE(Manager().IsLoading());
        // The first letter is left out of the search text so that it matches with a capital or a
        // small letter.
        EXPECT_NE(animtest::ErrorLogText().find("nimation table"), std::string::npos);
    }
    Manager().Clear();
    EXPECT_FALSE(Manager().BeginLoad("no_such_table.bin"));
    EXPECT_NE(animtest::ErrorLogText().find("missing"), std::string::npos);
}

// Probes the text limits from both sides. An id of 49, a group of 9 and a path of 99 characters
// are kept whole; one character more and the text is dropped entirely, not shortened.
TEST_F(AnimTest, ReaderDropsOverlongTextsAndKeepsUnknownFlagBytes) {
    sAnimTableRecord r = Record("kept", "g", "p.png");
    sAnimTableRecord longId = Record(std::string(50, 'i').c_str(), std::string(10, 'g').c_str(),
                                     std::string(100, 'p').c_str());
    longId.loop = 7;   // neither 0 nor 1: the default stays
    longId.centre = 0; // cleared
    longId.add = 3;    // its low bit
    sAnimTableRecord edge = Record(std::string(49, 'e').c_str(), std::string(9, 'g').c_str(),
                                   std::string(99, 'p').c_str());
    animtest::LoadTable({r, longId, edge});
    cAnimationManager &m = Manager();
    ASSERT_EQ(m.GetCount(), 3) << "records with dropped texts are still added";
    const sAnimationDef *e = m.FindDefByName(std::string(49, 'e').c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->group, std::string(9, 'g').c_str());
    EXPECT_EQ(std::string(e->path), std::string(99, 'p'));
    // The record whose id was dropped has hash 0 and cannot be looked up.
    const sAnimationDef *dropped = nullptr;
    for (int i = 0; i < m.GetCount(); ++i) {
        if (m.GetDef(i).anim.idHash == 0) {
            dropped = &m.GetDef(i);
        }
    }
    ASSERT_NE(dropped, nullptr);
    EXPECT_STREQ(dropped->id, "");
    EXPECT_STREQ(dropped->group, "");
    EXPECT_EQ(dropped->groupHash, 0u);
    EXPECT_STREQ(dropped->path, "");
    // From the defaults loop and centre, a loop byte of 7 changes nothing, a centre byte of 0
    // clears its flag, and an add byte of 3 has its low bit set, so loop and add are left.
    EXPECT_EQ(dropped->anim.flags, kAnimLoop | kAnimAdd);
    // An empty name and a null one find nothing, even though the list does hold a record with an
    // empty id and hash 0.
    EXPECT_EQ(m.Get(""), nullptr);
    EXPECT_EQ(m.Get(nullptr), nullptr);
}

// The first lookup of a known name loads its sprite and later ones return the same instance. The
// log is compared whole at the end, so it may hold just the one line for walk; unknown names and
// repeated lookups must add nothing.
TEST_F(AnimTest, LookupsLoadOnDemandOnceAndUnknownNamesLoadNothing) {
    SetTestSwitch(Game_Dump_Animations, 1);
    OpenLog("anim_log.txt");
    EnableLog();
    animtest::LoadTable({Record("walk", "", "walk.png"), Record("run", "", "run.png")});
    cAnimationManager &m = Manager();
    EXPECT_EQ(m.Get("swim"), nullptr);
    EXPECT_EQ(m.GetSprite("swim"), nullptr);
    EXPECT_EQ(m.FindIndexByName("swim"), -1);
    EXPECT_TRUE(Engine().loads.empty());
    sAnimInstance *a = m.Get("walk");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->sprite, nullptr);
    EXPECT_EQ(m.Get("walk"), a);
    EXPECT_EQ(m.GetSprite("walk"), a->sprite);
    // Two Get calls and one GetSprite caused a single load, and run, never looked up by Get or
    // GetSprite, caused none.
    ASSERT_EQ(Engine().loads.size(), 1u);
    EXPECT_EQ(Engine().loads[0], "walk.png");
    EXPECT_EQ(m.FindDefByName("walk")->refCount, 0) << "lookups take no reference";
    EXPECT_STREQ(m.GetIdByHash(HashString("run")), "run");
    EXPECT_EQ(m.GetIdByHash(12345u), nullptr);
    // Out-of-range indices reach one shared default definition.
    EXPECT_EQ(&m.GetDef(-1), &m.GetDef(99));
    EXPECT_EQ(m.GetDef(99).anim.flags, kAnimLoop | kAnimCentre);
    CloseLog();
    std::string log;
    ASSERT_TRUE(qvtest::ReadFile("anim_log.txt", &log));
    EXPECT_EQ(log, "[cAnimationManager] walk loaded on demand refNum : 0\n");
}

// Counts the holders of a sprite through groups, instance copies and direct releases. A sprite
// goes when its count falls from 1 to 0, and the engine's live count shows whether that really
// happened.
TEST_F(AnimTest, GroupsAndReferencesReleaseSpritesAtZeroAndNeverBelow) {
    animtest::LoadTable({Record("a1", "always", "a1.png"), Record("a2", "always", "a2.png"),
                         Record("s1", "skin1", "s1.png"), Record("free", "", "free.png")});
    cAnimationManager &m = Manager();
    m.LoadGroup("always");
    EXPECT_EQ(Engine().live, 2);
    EXPECT_EQ(m.FindDefByName("a1")->refCount, 1);
    // An instance copy keeps a1 loaded after its group goes.
    sAnimInstance copy;
    // Assign takes a reference on the definition the instance came from, so a1 now has two: one
    // from its group and one from the copy.
    copy.Assign(*m.Get("a1"));
    EXPECT_EQ(m.FindDefByName("a1")->refCount, 2);
    // Unloading takes one reference from each member of the group. a2 goes from 1 to 0 and loses
    // its sprite, while a1 goes from 2 to 1 and keeps it.
    m.UnloadGroup("always");
    EXPECT_EQ(m.FindDefByName("a2")->anim.sprite, nullptr);
    EXPECT_NE(m.FindDefByName("a1")->anim.sprite, nullptr);
    EXPECT_EQ(Engine().live, 1);
    copy.Release();
    EXPECT_EQ(m.FindDefByName("a1")->anim.sprite, nullptr);
    EXPECT_EQ(Engine().live, 0);

    // Releases without references stop at 0: a later copy still holds its
    // sprite after one more release than references.
    m.UnloadGroup("always");
    m.ReleaseByHash(HashString("a1"));
    EXPECT_EQ(m.FindDefByName("a1")->refCount, 0);
    sAnimInstance holder;
    // Get loads the sprite again without a reference and Assign then adds one. Had the two surplus
    // releases taken the count to -2, it would now be -1 instead of 1, and the holder's sprite
    // would not be counted properly.
    holder.Assign(*m.Get("a1"));
    EXPECT_EQ(m.FindDefByName("a1")->refCount, 1);
    EXPECT_NE(holder.sprite, nullptr);
    EXPECT_EQ(Engine().live, 1);
    holder.Release();
    EXPECT_EQ(Engine().live, 0);
    EXPECT_NE(animtest::ErrorLogText().find("without a reference"), std::string::npos);

    // On-demand sprites stay without a reference until a release from 1.
    m.Get("free");
    EXPECT_EQ(Engine().live, 1);
    // With the count already at 0 this release changes nothing and the sprite stays live. Only the
    // pair below, up to 1 and back to 0, frees it.
    m.ReleaseByHash(HashString("free"));
    EXPECT_EQ(Engine().live, 1);
    m.AddRefByHash(HashString("free"));
    m.ReleaseByHash(HashString("free"));
    EXPECT_EQ(Engine().live, 0);
    // A hash that belongs to no definition is ignored.
    m.ReleaseByHash(HashString("not there"));
}

// Skin numbers start at 0 but group names at 1, so LoadSkin(0) loads the group skin1. Before the
// first call the loaded skin is -1.
TEST_F(AnimTest, SkinGroupsFollowTheLevelsSkin) {
    animtest::LoadTable({Record("w1", "skin1", "w1.png"), Record("w2", "skin2", "w2.png"),
                         Record("w2b", "skin2", "w2b.png")});
    cAnimationManager &m = Manager();
    EXPECT_EQ(m.GetLoadedSkin(), -1);
    m.LoadSkin(0);
    EXPECT_EQ(Engine().loads, std::vector<std::string>{"w1.png"});
    m.LoadSkin(0);
    EXPECT_EQ(m.FindDefByName("w1")->refCount, 1) << "the same skin again does nothing";
    // Changing the skin releases the old group as well as loading the new one: w1 is freed, and
    // the two live sprites are w2 and w2b.
    m.LoadSkin(1);
    EXPECT_EQ(m.FindDefByName("w1")->anim.sprite, nullptr);
    EXPECT_EQ(m.FindDefByName("w2b")->refCount, 1);
    EXPECT_EQ(Engine().live, 2);
    EXPECT_EQ(m.GetLoadedSkin(), 1);
}

// y has no sprite loaded, so it gets no line of its own and counts only in the total of 2. x has
// the one reference its group took.
TEST_F(AnimTest, DumpListsLoadedDefinitions) {
    OpenLog("dump_log.txt");
    EnableLog();
    animtest::LoadTable({Record("x", "always"), Record("y")});
    Manager().LoadGroup("always");
    Manager().Dump();
    // The log is still open here, and since it is compared whole, unloading the group must write
    // nothing to it.
    Manager().UnloadGroup("always");
    CloseLog();
    std::string log;
    ASSERT_TRUE(qvtest::ReadFile("dump_log.txt", &log));
    const std::string rule = "[cAnimationManager::Dump]------------------------------------\n";
    EXPECT_EQ(log, rule +
                       "[cAnimationManager] x - refNum: 1\n[cAnimationManager] loaded 1\n"
                       "[cAnimationManager] total 2\n" +
                       rule);
}

TEST_F(AnimTest, ManyIdsAreFoundByTheirHashes) {
    // Hashes on both sides of 0x80000000: the order and the search are
    // unsigned.
    std::vector<sAnimTableRecord> records;
    bool high = false;
    bool low = false;
    for (int i = 0; i < 64; ++i) {
        const std::string id = "id_" + std::to_string(i * 7919);
        high = high || HashString(id.c_str()) >= 0x80000000u;
        low = low || HashString(id.c_str()) < 0x80000000u;
        records.push_back(Record(id.c_str()));
    }
    // If all hashes lay in one half of the range, a signed comparison would order them just like
    // an unsigned one and the test would show nothing.
    ASSERT_TRUE(high && low);
    animtest::LoadTable(records);
    for (int i = 0; i < 64; ++i) {
        const std::string id = "id_" + std::to_string(i * 7919);
        const sAnimationDef *def = Manager().FindDefByName(id.c_str());
        ASSERT_NE(def, nullptr) << id;
        // The id is compared too, because a search that lands on a neighbouring entry would also
        // return a pointer that is not null.
        EXPECT_STREQ(def->id, id.c_str());
    }
}

} // namespace
