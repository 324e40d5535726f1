/*
 * Checks how animation references, a pointer with an x and y offset, come through ini files and
 * binary streams, singly and in lists. Each test loads a small table first, because ids and hashes
 * are resolved to pointers through the manager. Unknown ids, an unknown hash and a wrong count
 * cover the failing input.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/data/ini_file.h"
#include "game/core/anim_ref.h"
#include "game/core/animation_manager.h"
#include "game/core/binary_stream.h"
#include "game/core/name_hash.h"
#include "tests/game/core/anim_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using animtest::AnimTest;
using animtest::Record;
using Core::cAnimationManager;

// The checks compare pointers, so a reference passes only when it names the very instance the
// manager holds for that id.
sAnimInstance *Table(const char *id) {
    return cAnimationManager::Instance().Get(id);
}

TEST_F(AnimTest, IniReferencesAndLists) {
    animtest::LoadTable({Record("idle"), Record("walk0"), Record("walk1")});
    ASSERT_TRUE(qvtest::WriteFile("map.ini", "[obj]\n"
                                             "anim_Idle=idle\n"
                                             "animDelta_Idlex=-4\n"
                                             "animDelta_Idley=9\n"
                                             "anim_Gone=NULL\n"
                                             "anim_Lost=nowhere\n"
                                             "animDelta_Lostx=5\n"
                                             "anim_Walk0=nowhere\n"
                                             "animDelta_Walk0x=1\n"
                                             "anim_Walk1=walk0\n"
                                             "animDelta_Walk1x=11\n"
                                             "anim_Walk2=walk1\n"
                                             "animDelta_Walk2y=22\n"
                                             "anim_Walk4=walk1\n"));
    sAnimRef idle;
    EXPECT_TRUE(idle.ReadIni("Idle", "map.ini", "obj"));
    EXPECT_EQ(idle.anim, Table("idle"));
    EXPECT_EQ(idle.dx, -4);
    EXPECT_EQ(idle.dy, 9);
    // "NULL" and a missing key leave the reference as it was.
    sAnimRef kept = idle;
    EXPECT_FALSE(kept.ReadIni("Gone", "map.ini", "obj"));
    EXPECT_FALSE(kept.ReadIni("Absent", "map.ini", "obj"));
    EXPECT_EQ(kept.anim, Table("idle"));
    EXPECT_EQ(kept.dx, -4);
    // An id not in the table stores null without reading the offset.
    EXPECT_FALSE(kept.ReadIni("Lost", "map.ini", "obj"));
    EXPECT_EQ(kept.anim, nullptr);
    EXPECT_EQ(kept.dx, -4);

    gArray<sAnimRef> walk;
    ReadAnimRefListIni("Walk", "map.ini", "obj", walk);
    ASSERT_EQ(walk.Count(), 2) << "index 0 skipped, the walk stops at the missing index 3";
    // Entries close up over the skipped index: anim_Walk1 lands in walk[0] with x offset 11, and
    // anim_Walk2 in walk[1] with y offset 22.
    EXPECT_EQ(walk[0].anim, Table("walk0"));
    EXPECT_EQ(walk[0].dx, 11);
    EXPECT_EQ(walk[1].anim, Table("walk1"));
    EXPECT_EQ(walk[1].dy, 22);

    // Written back: ids by hash, offsets, and an empty id for no animation.
    walk.PushBack(sAnimRef{nullptr, 3, 4});
    // Numbering starts again at 0 on writing, so what was read as Walk1 comes out as Run0. The
    // default "?" in the checks marks a key that was not found.
    WriteAnimRefListIni("out.ini", "obj", "Run", walk);
    idle.WriteIni("out.ini", "obj", "Idle");
    EXPECT_STREQ(iniGetString("out.ini", "obj", "anim_Run0", "?"), "walk0");
    EXPECT_EQ(iniGetInt("out.ini", "obj", "animDelta_Run0x", 0), 11);
    EXPECT_EQ(iniGetInt("out.ini", "obj", "animDelta_Run1y", 0), 22);
    EXPECT_STREQ(iniGetString("out.ini", "obj", "anim_Run2", "?"), "");
    EXPECT_EQ(iniGetInt("out.ini", "obj", "animDelta_Run2x", 0), 3);
    EXPECT_STREQ(iniGetString("out.ini", "obj", "anim_Idle", "?"), "idle");
    gArray<sAnimRef> empty;
    WriteAnimRefListIni("out.ini", "obj", "None", empty);
    idle.WriteIni("out.ini", "", "Idle2");
    EXPECT_STREQ(iniGetString("out.ini", "obj", "anim_None0", "?"), "?");
    EXPECT_STREQ(iniGetString("out.ini", nullptr, "anim_Idle2", "?"), "?");
}

TEST_F(AnimTest, BinaryListsComeBackInTheirOrder) {
    animtest::LoadTable({Record("a"), Record("b"), Record("c")});
    gArray<sAnimRef> list;
    list.PushBack(sAnimRef{Table("c"), 1, 2});
    list.PushBack(sAnimRef{Table("a"), 3, 4});
    list.PushBack(sAnimRef{nullptr, 5, 6});
    list.PushBack(sAnimRef{Table("b"), 7, 8});
    {
        // The inner block ends the writer's life before refs.bin is opened for reading.
        cBinaryStream out;
        ASSERT_TRUE(out.OpenWrite("refs.bin"));
        WriteAnimRefListBin(out, list);
        // A single reference carries no count in front, unlike a list.
        sAnimRef{Table("b"), -1, -2}.WriteBin(out);
        // A hash that is not in the table.
        out.WriteInt(1);
        // Built by hand in the layout of a list: the count 1, the hash, then the x and y offsets.
        out.WriteInt(int32_t(HashString("zzz")));
        out.WriteInt(9);
        out.WriteInt(10);
    }
    cBinaryStream in;
    ASSERT_TRUE(in.OpenRead("refs.bin"));
    gArray<sAnimRef> back;
    ReadAnimRefListBin(back, in);
    ASSERT_EQ(back.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back[i].anim, list[i].anim) << i;
        EXPECT_EQ(back[i].dx, list[i].dx) << i;
        EXPECT_EQ(back[i].dy, list[i].dy) << i;
    }
    sAnimRef one;
    // Getting b here shows that the list reader consumed exactly its four entries, the null one
    // included.
    one.ReadBin(in);
    EXPECT_EQ(one.anim, Table("b"));
    EXPECT_EQ(one.dy, -2);
    gArray<sAnimRef> unknown;
    ReadAnimRefListBin(unknown, in);
    ASSERT_EQ(unknown.Count(), 1);
    // Unlike the ini list, the binary list keeps an entry whose animation is unknown, with a null
    // pointer and its offsets.
    EXPECT_EQ(unknown[0].anim, nullptr);
    EXPECT_EQ(unknown[0].dx, 9);
    EXPECT_TRUE(in.IsAtEnd());
    EXPECT_FALSE(in.HasFailed());
}

TEST_F(AnimTest, BinaryListWithALyingCountStopsAtTheEnd) {
    animtest::LoadTable({Record("a")});
    cBinaryStream out;
    ASSERT_TRUE(out.OpenWrite("lying_refs.bin"));
    // The count claims a million entries, but the data holds one whole entry and one int of a
    // second. The reader keeps the whole one, drops the torn one and leaves the stream failed.
    out.WriteInt(1000000);
    sAnimRef{Table("a"), 1, 2}.WriteBin(out);
    out.WriteInt(7); // half an entry
    out.Close();
    cBinaryStream in;
    ASSERT_TRUE(in.OpenRead("lying_refs.bin"));
    gArray<sAnimRef> list;
    ReadAnimRefListBin(list, in);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(in.HasFailed());
}

} // namespace
