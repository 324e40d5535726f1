#pragma once

#include <cstdint>

#include "engine/util/containers.h"

// The event hub of a running level: 133 lists of observers, one per event id
// 0..132. Posting an event calls OnEvent of every observer of its id at once,
// in subscription order; events posted from a handler are delivered at once,
// depth first.

constexpr int kEventIdCount = 133;
constexpr int kResourceKindNone = 25;

// The event record: 19 signed 32-bit words, built on the poster's stack.
struct sEventData {
    int32_t id;
    int32_t objectId;
    int32_t objectId2;
    int32_t objectId3;
    int32_t tag;
    int32_t tag2;
    int32_t typeHash;
    int32_t subTypeHash;
    int32_t x;
    int32_t y;
    int32_t x2;
    int32_t y2;
    int32_t resourceKind;
    int32_t amount;
    int32_t value0;
    int32_t value1;
    int32_t value2;
    int32_t value3;
    int32_t value4;

    // The id, -1 in words 1 to 3, 25 in word 12 and 0 everywhere else.
    explicit sEventData(int eventId);
};

static_assert(sizeof(sEventData) == 19 * 4);

namespace Game {

// Everything that receives events. The base OnEvent forwards the event to the
// child observers in list order.
class cObserver {
public:
    cObserver() = default;
    virtual ~cObserver() = default;
    cObserver(const cObserver &) = delete;
    cObserver &operator=(const cObserver &) = delete;

    virtual void OnEvent(const sEventData *event);

    // Appends a non-null child.
    void AddChild(cObserver *child);

    int GetChildCount() const { return m_children.Count(); }

private:
    gSmallArray<cObserver *, 5> m_children;
};

} // namespace Game

using tObserverList = gArray<Game::cObserver *>;

class cEventDispatcher {
public:
    // Every list empty with room for 10 observers.
    cEventDispatcher();
    // Empties and frees the lists; observers are not told.
    ~cEventDispatcher();
    cEventDispatcher(const cEventDispatcher &) = delete;
    cEventDispatcher &operator=(const cEventDispatcher &) = delete;

    // Appends the observer to the id's list (duplicates allowed). Nothing for a
    // null observer or an id outside 0..132.
    void Subscribe(int id, Game::cObserver *observer);

    // Removes the observer's first entry in the id's list.
    void Unsubscribe(int id, Game::cObserver *observer);

    // Removes every entry of the observer from every list; the order of the
    // other observers is kept.
    void UnsubscribeAll(Game::cObserver *observer);

    // Delivers the event at once. With the test switch Game_Log_On_Playback the
    // log line "[Event] %d" is written first, for any id.
    void SendEvent(const sEventData *event);

    // The id's list; a shared empty list outside 0..132. Nothing may be added
    // to it directly: observers join through Subscribe.
    const tObserverList &GetObserverList(int id) const;

private:
    tObserverList m_lists[kEventIdCount];
};

// The hub of the running level; null while no level runs. The level set-up
// creates it and the teardown deletes it.
extern cEventDispatcher *g_eventDispatcher;

// The posting idiom: delivers the event through the running level's hub, or
// does nothing while no level runs.
void PostEvent(const sEventData &event);
