/*
 * Checks how the profiler builds a tree of timed scopes and draws it as a table. Enter moves the
 * current node to a child of the current one, and Leave adds the elapsed time to that node and
 * steps back to its parent, so calls must pair up. Most tests replace the clock with a counter
 * they move by hand, which makes the times exact. One test uses the virtual clock of the headless
 * back end instead, and the last uses the shared instance.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/headless_backend.h"
#include "engine/platform/platform.h"
#include "game/core/profiler.h"

namespace {

// The counter is a plain function without context, so its time lives in a global. UseFakeCounter
// sets it back to 0 for each profiler.
int64_t g_fakeNow = 0;
int64_t FakeCounter() {
    return g_fakeNow;
}

// Ticks of 1 microsecond.
void UseFakeCounter(cProfiler &p) {
    g_fakeNow = 0;
    p.SetCounter(FakeCounter, 1000000);
}

TEST(Profiler, NodeAverageAndMaximum) {
    cProfiler p;
    UseFakeCounter(p);
    static const char kScope[] = "SaveProfile";
    for (int ms : {1, 2, 3, 6}) {
        p.Enter(kScope);
        // At 1,000,000 ticks a second, 1,000 ticks are one millisecond, the unit of average and
        // maximum. The four runs give (1 + 2 + 3 + 6) / 4 = 3.0.
        g_fakeNow += ms * 1000;
        p.Leave();
    }
    ASSERT_EQ(p.GetRoot()->children.Count(), 1);
    const sProfileNode *node = *p.GetRoot()->children.At(0);
    EXPECT_EQ(node->count, 4);
    EXPECT_DOUBLE_EQ(node->average, 3.0);
    EXPECT_DOUBLE_EQ(node->maximum, 6.0);
    EXPECT_EQ(p.GetCurrent(), p.GetRoot());
}

TEST(Profiler, ScopesNestAndNamesCompareByAddress) {
    cProfiler p;
    UseFakeCounter(p);
    static const char kOuter[] = "APPINIT";
    static const char kInner[] = "FOG";
    // Same text in a separate array, hence another address: entering it makes a second child next
    // to kInner.
    static const char kInnerCopy[] = "FOG";
    p.Enter(kOuter);
    p.Enter(kInner);
    p.Leave();
    p.Enter(kInnerCopy);
    p.Leave();
    // Going back to kInner finds its existing node again, which gives the counts 2 and 1 in order
    // of first entry.
    p.Enter(kInner);
    p.Leave();
    p.Leave();
    const sProfileNode *outer = *p.GetRoot()->children.At(0);
    ASSERT_EQ(outer->children.Count(), 2);
    EXPECT_EQ((*outer->children.At(0))->count, 2);
    EXPECT_EQ((*outer->children.At(1))->count, 1);
    EXPECT_EQ((*outer->children.At(1))->parent, outer);
}

TEST(Profiler, LeavingWithoutACurrentNodeDoesNothing) {
    cProfiler p;
    UseFakeCounter(p);
    p.Leave(); // leaves the root: no current node any more
    EXPECT_EQ(p.GetCurrent(), nullptr);
    p.Leave();
    EXPECT_EQ(p.GetCurrent(), nullptr);
    static const char kScope[] = "ProfileLoad";
    // Entering still works with no current node, so one Leave too many does not end profiling for
    // good.
    p.Enter(kScope);
    EXPECT_EQ(p.GetCurrent()->name, kScope);
}

// Stands in for the screen: each drawing call becomes one string, so a single comparison checks
// positions, colors, texts and their order.
class cRecorder : public cProfilerPainter {
public:
    void FillRect(int x0, int y0, int x1, int y1, sColor color) override {
        ops.push_back("rect " + std::to_string(x0) + "," + std::to_string(y0) + "," +
                      std::to_string(x1) + "," + std::to_string(y1) + " " +
                      std::to_string(color.argb));
    }
    void Text(int x, int y, const char *text) override {
        ops.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
    }
    std::vector<std::string> ops;
};

TEST(Profiler, TableRowsShiftRightAndDown) {
    cProfiler p;
    UseFakeCounter(p);
    static const char kA[] = "A";
    static const char kB[] = "B";
    p.Enter(kA);
    // 2,500 ticks are 2.5 ms, shown as "2.500". B is entered and left at the same tick and shows
    // "0.000".
    g_fakeNow += 2500;
    p.Leave();
    p.Enter(kB);
    p.Leave();
    cRecorder r;
    p.Draw(sPoint{100, 100}, &r);
    // Each row is 500 wide and 40 high, with its texts 10, 100, 200 and 300 from the left edge.
    // The next row starts 40 further right and down, even for B, which is a sibling of A and not
    // its child. Main is the root: it was never entered, so its count is 0. The color 4278190080
    // is 0xFF000000, opaque black.
    const std::vector<std::string> expected = {
        "rect 100,100,600,140 4278190080",
        "110,110 Main",
        "200,110 0.000",
        "300,110 0.000",
        "400,110 0",
        "rect 140,140,640,180 4278190080",
        "150,150 A",
        "240,150 2.500",
        "340,150 2.500",
        "440,150 1",
        "rect 180,180,680,220 4278190080",
        "190,190 B",
        "280,190 0.000",
        "380,190 0.000",
        "480,190 1",
    };
    EXPECT_EQ(r.ops, expected);
}

TEST(Profiler, HeadlessRunsMeasureTheVirtualClock) {
    // Without a counter of its own the profiler reads the back end's virtual
    // clock, so a headless run draws the same table every time.
    auto owned = std::make_unique<CHeadlessBackend>(sHeadlessConfig{});
    // Ownership moves to the platform on the next line. The raw pointer is kept only to advance
    // the clock and is not used after platShutdown.
    CHeadlessBackend *backend = owned.get();
    platSetBackend(std::move(owned));
    cProfiler p;
    static const char kScope[] = "FOG";
    // A scope that takes no time still counts as a run: (4 + 0 + 2) / 3 = 2.0.
    for (int ms : {4, 0, 2}) {
        p.Enter(kScope);
        backend->SleepMs(uint32_t(ms));
        p.Leave();
    }
    platShutdown();
    const sProfileNode *node = *p.GetRoot()->children.At(0);
    EXPECT_EQ(node->count, 3);
    EXPECT_DOUBLE_EQ(node->maximum, 4.0);
    EXPECT_DOUBLE_EQ(node->average, 2.0);
}

TEST(Profiler, InstanceIsKeptAndScopeObjectsLeave) {
    cProfiler *p = cProfiler::Instance();
    EXPECT_EQ(p, cProfiler::Instance());
    // The instance is shared by the whole program, so the test compares with the node it finds and
    // does not assume the root.
    sProfileNode *before = p->GetCurrent();
    {
        static const char kScope[] = "scope";
        cProfileScope scope(kScope);
        EXPECT_EQ(p->GetCurrent()->name, kScope);
    }
    EXPECT_EQ(p->GetCurrent(), before);
}

} // namespace
