/*
 * Checks how events reach their observers. Observers subscribe to an event id, and sending an
 * event walks the list of that id and calls each entry in order, before the send returns. Probes
 * write every call to a shared trace, so the tests compare the complete order of calls, also when
 * an observer subscribes, unsubscribes or sends another event in the middle of a dispatch. The end
 * covers the global dispatcher, which may be absent, and the log written while a test switch is
 * on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/event_hub.h"
#include "game/core/game_log.h"
#include "game/core/test_switches.h"
#include "tests/support/test_support.h"

namespace {

// An observer that records the calls it gets in a shared trace and runs an
// optional action on each.
class cProbe : public Game::cObserver {
public:
    cProbe(const char *name, std::vector<std::string> *trace) : m_name(name), m_trace(trace) {}

    void OnEvent(const sEventData *event) override {
        m_trace->push_back(m_name + ":" + std::to_string(event->id));
        if (action) {
            action(event);
        }
        // The base class hands the event on to the children, so without this call they would get
        // nothing. It comes last: the probe's own trace entry and action precede those of its
        // children.
        Game::cObserver::OnEvent(event);
    }

    // May be left empty; it runs after the call has been traced.
    std::function<void(const sEventData *)> action;

private:
    std::string m_name;
    // Not owned: the trace belongs to the test and must outlive the probe.
    std::vector<std::string> *m_trace;
};

using tTrace = std::vector<std::string>;

TEST(EventData, NewRecordHoldsTheDefaults) {
    sEventData e(16);
    // Reads the record as 19 consecutive 32-bit words starting at id, so the test pins the order
    // and size of the fields and not only their values.
    const int32_t *w = &e.id;
    EXPECT_EQ(w[0], 16);
    for (int i = 1; i < 19; i++) {
        // Words 1 to 3 start at -1, word 12 (resourceKind, as checked below) at 25, and the others
        // after the id at 0.
        int expected = (i >= 1 && i <= 3) ? -1 : (i == 12 ? 25 : 0);
        EXPECT_EQ(w[i], expected) << "word " << i;
    }
    EXPECT_EQ(&e.value4 - &e.id, 18);
    EXPECT_EQ(&e.resourceKind - &e.id, 12);
}

TEST(EventHub, DeliversInSubscriptionOrderIncludingDuplicates) {
    tTrace trace;
    cProbe a("a", &trace), b("b", &trace), c("c", &trace);
    cEventDispatcher hub;
    hub.Subscribe(5, &b);
    hub.Subscribe(5, &a);
    hub.Subscribe(5, &b);
    hub.Subscribe(6, &c);
    sEventData e(5);
    hub.SendEvent(&e);
    EXPECT_EQ(trace, (tTrace{"b:5", "a:5", "b:5"}));
    trace.clear();
    sEventData e6(6);
    hub.SendEvent(&e6);
    EXPECT_EQ(trace, (tTrace{"c:6"}));
}

// The table takes ids 0 to 132, so 133 is the first one outside. For such ids subscribing,
// unsubscribing and sending do nothing, and the list handed out is empty.
TEST(EventHub, IdsOutsideTheTableAreDroppedSignedOrNot) {
    tTrace trace;
    cProbe a("a", &trace);
    cEventDispatcher hub;
    for (int id : {-1, 133, 1000, INT32_MIN}) {
        hub.Subscribe(id, &a);
        hub.Unsubscribe(id, &a);
        sEventData e(id);
        hub.SendEvent(&e);
        EXPECT_EQ(hub.GetObserverList(id).Count(), 0) << id;
    }
    hub.Subscribe(132, &a);
    hub.Subscribe(0, &a);
    hub.Subscribe(7, nullptr);
    EXPECT_EQ(hub.GetObserverList(7).Count(), 0);
    sEventData last(132), first(0);
    hub.SendEvent(&last);
    hub.SendEvent(&first);
    EXPECT_EQ(trace, (tTrace{"a:132", "a:0"}));
    EXPECT_EQ(hub.GetObserverList(0).Capacity(), 10);
}

TEST(EventHub, SubscribingDuringDispatchIsCalledInTheSameDispatch) {
    tTrace trace;
    cEventDispatcher hub;
    cProbe a("a", &trace), b("b", &trace);
    // Enough new observers to move the list's storage while it is walked.
    std::vector<std::unique_ptr<cProbe>> late;
    for (int i = 0; i < 20; i++) {
        late.push_back(std::make_unique<cProbe>(("n" + std::to_string(i)).c_str(), &trace));
    }
    a.action = [&](const sEventData *) {
        for (auto &p : late) {
            hub.Subscribe(9, p.get());
        }
    };
    hub.Subscribe(9, &a);
    hub.Subscribe(9, &b);
    sEventData e(9);
    hub.SendEvent(&e);
    // a and b plus the 20 late observers make 22 calls. The walk therefore has to look up the
    // count and the storage again at each step, since both change while a is being called.
    ASSERT_EQ(trace.size(), 22u);
    EXPECT_EQ(trace[0], "a:9");
    EXPECT_EQ(trace[1], "b:9");
    EXPECT_EQ(trace[2], "n0:9");
    EXPECT_EQ(trace[21], "n19:9");
}

TEST(EventHub, UnsubscribingDuringDispatchSkipsTheNextObserverOnce) {
    tTrace trace;
    cEventDispatcher hub;
    cProbe a("a", &trace), b("b", &trace), c("c", &trace);
    // Removing a from place 0 moves b there while the walk goes on to place 1, which is now c. b
    // misses this event only and is called again by the next send.
    a.action = [&](const sEventData *) { hub.UnsubscribeAll(&a); };
    hub.Subscribe(3, &a);
    hub.Subscribe(3, &b);
    hub.Subscribe(3, &c);
    sEventData e(3);
    hub.SendEvent(&e);
    EXPECT_EQ(trace, (tTrace{"a:3", "c:3"}));
    trace.clear();
    hub.SendEvent(&e);
    EXPECT_EQ(trace, (tTrace{"b:3", "c:3"}));
}

TEST(EventHub, UnsubscribeAllRemovesEveryEntryUnsubscribeOnlyTheFirst) {
    tTrace trace;
    cEventDispatcher hub;
    cProbe a("a", &trace), b("b", &trace);
    for (int id : {1, 2, 2, 132}) {
        hub.Subscribe(id, &a);
        hub.Subscribe(id, &b);
    }
    hub.Subscribe(2, &a);
    // The list for event 2 was a, b, a, b, a. Taking out the first a leaves b, a, b, a, the order
    // expected below.
    hub.Unsubscribe(2, &a);
    sEventData e2(2);
    hub.SendEvent(&e2);
    EXPECT_EQ(trace, (tTrace{"b:2", "a:2", "b:2", "a:2"}));

    hub.UnsubscribeAll(&a);
    for (int id : {1, 2, 132}) {
        const tObserverList &list = hub.GetObserverList(id);
        for (int i = 0; i < list.Count(); i++) {
            EXPECT_NE(list[i], &a) << id;
        }
    }
    // The others keep their order.
    trace.clear();
    hub.SendEvent(&e2);
    EXPECT_EQ(trace, (tTrace{"b:2", "b:2"}));
    hub.UnsubscribeAll(nullptr);
    hub.Unsubscribe(2, nullptr);
}

TEST(EventHub, DeletedObserverIsNeverCalledAgain) {
    // The registry deletes objects after UnsubscribeAll; a second entry of the
    // same object must not stay behind (the sanitizer build catches a call).
    tTrace trace;
    cEventDispatcher hub;
    auto doomed = std::make_unique<cProbe>("d", &trace);
    hub.Subscribe(15, doomed.get());
    hub.Subscribe(15, doomed.get());
    hub.UnsubscribeAll(doomed.get());
    doomed.reset();
    sEventData e(15);
    hub.SendEvent(&e);
    EXPECT_TRUE(trace.empty());
}

// The inner send runs to its end inside the call of a, so c is called before b. This also lets the
// inner event be a local variable.
TEST(EventHub, NestedEventsAreDeliveredDepthFirst) {
    tTrace trace;
    cEventDispatcher hub;
    cProbe a("a", &trace), b("b", &trace), c("c", &trace);
    a.action = [&](const sEventData *event) {
        if (event->id == 1) {
            sEventData inner(2);
            hub.SendEvent(&inner);
        }
    };
    hub.Subscribe(1, &a);
    hub.Subscribe(1, &b);
    hub.Subscribe(2, &c);
    sEventData e(1);
    hub.SendEvent(&e);
    EXPECT_EQ(trace, (tTrace{"a:1", "c:2", "b:1"}));
}

TEST(EventHub, ChildrenReceiveWhatTheBaseForwards) {
    tTrace trace;
    cProbe parent("p", &trace);
    std::vector<std::unique_ptr<cProbe>> kids;
    for (int i = 0; i < 7; i++) { // past the five inline places
        kids.push_back(std::make_unique<cProbe>(("k" + std::to_string(i)).c_str(), &trace));
        parent.AddChild(kids.back().get());
    }
    parent.AddChild(nullptr);
    EXPECT_EQ(parent.GetChildCount(), 7);
    sEventData e(4);
    // The parent is called directly, with no dispatcher involved: one call for itself and one for
    // each of its seven children.
    parent.OnEvent(&e);
    ASSERT_EQ(trace.size(), 8u);
    EXPECT_EQ(trace[0], "p:4");
    EXPECT_EQ(trace[1], "k0:4");
    EXPECT_EQ(trace[7], "k6:4");
}

TEST(EventHub, PostEventWithoutALevelDoesNothing) {
    tTrace trace;
    cProbe a("a", &trace);
    ASSERT_EQ(g_eventDispatcher, nullptr);
    PostEvent(sEventData(1));
    auto hub = std::make_unique<cEventDispatcher>();
    hub->Subscribe(1, &a);
    g_eventDispatcher = hub.get();
    PostEvent(sEventData(1));
    // Reset before the dispatcher is destroyed, so that the next PostEvent finds null and not a
    // dangling pointer. Of the three posts only the middle one is delivered.
    g_eventDispatcher = nullptr;
    hub.reset();
    PostEvent(sEventData(1));
    EXPECT_EQ(trace, (tTrace{"a:1"}));
}

TEST(EventHub, PlaybackSwitchLogsEventsAndObserverCalls) {
    tTrace trace;
    cProbe a("a", &trace);
    cEventDispatcher hub;
    hub.Subscribe(16, &a);
    OpenLog("events.log");
    EnableLog();
    sEventData e(16), far(200);
    hub.SendEvent(&e); // switch off: nothing logged
    SetTestSwitch(Game_Log_On_Playback, 1);
    hub.SendEvent(&e);
    // Id 200 lies outside the table, so no observer is called, but the send itself is still
    // logged. That is why the log ends with an [Event] line that has no [OnEvent] line after it.
    hub.SendEvent(&far);
    ClearTestSwitches();
    CloseLog();
    std::string text;
    ASSERT_TRUE(qvtest::ReadFile("events.log", &text));
    EXPECT_EQ(text, "[Event] 16\n[OnEvent] 16\n[Event] 200\n");
}

} // namespace
