/*
 * Routes events to observers by id. Subscribe puts an observer into the list of an id, and
 * PostEvent passes an event to the current dispatcher, whose SendEvent calls the observers of that
 * list one after another before it returns. The base OnEvent passes the event on to its children,
 * so one subscription can serve a whole tree. The lists hold plain pointers, so an observer must
 * be unsubscribed before it is deleted.
 */
#include "game/core/event_hub.h"

#include "game/core/game_log.h"
#include "game/core/test_switches.h"

cEventDispatcher *g_eventDispatcher = nullptr;

namespace {

constexpr int kInitialListRoom = 10;

// As unsigned, -1 becomes 4294967295, so one comparison rejects negative ids as well as 133 and
// above.
bool IsEventId(int id) {
    return unsigned(id) < unsigned(kEventIdCount);
}

} // namespace

sEventData::sEventData(int eventId)
    : id(eventId), objectId(-1), objectId2(-1), objectId3(-1), tag(0), tag2(0), typeHash(0),
      subTypeHash(0), x(0), y(0), x2(0), y2(0), resourceKind(kResourceKindNone), amount(0),
      value0(0), value1(0), value2(0), value3(0), value4(0) {}

namespace Game {

void cObserver::OnEvent(const sEventData *event) {
    if (event == nullptr) {
        return;
    }
    if (GetTestSwitch(Game_Log_On_Playback) != 0) {
        WriteLog("[OnEvent] %d", event->id);
    }
    // The count is read afresh: a child may be added while the event passes.
    for (int i = 0; i < m_children.Count(); i++) {
        (*m_children.At(i))->OnEvent(event);
    }
}

void cObserver::AddChild(cObserver *child) {
    if (child != nullptr) {
        m_children.PushBack(child);
    }
}

} // namespace Game

cEventDispatcher::cEventDispatcher() {
    for (tObserverList &list : m_lists) {
        list.Reserve(kInitialListRoom);
    }
}

cEventDispatcher::~cEventDispatcher() {
    for (tObserverList &list : m_lists) {
        list.count = 0;
        list.Clear();
    }
}

void cEventDispatcher::Subscribe(int id, Game::cObserver *observer) {
    if (observer == nullptr || !IsEventId(id)) {
        return;
    }
    m_lists[id].PushBack(observer);
}

void cEventDispatcher::Unsubscribe(int id, Game::cObserver *observer) {
    if (observer == nullptr || !IsEventId(id)) {
        return;
    }
    tObserverList &list = m_lists[id];
    int i = list.Find(observer);
    if (i >= 0) {
        list.RemoveAt(i);
    }
}

void cEventDispatcher::UnsubscribeAll(Game::cObserver *observer) {
    if (observer == nullptr) {
        return;
    }
    // Every entry goes: an observer subscribed twice to one id must not stay
    // behind once it is deleted.
    for (tObserverList &list : m_lists) {
        // Compacts the list in place: removing A from A B A C leaves B C with kept at 2. kept
        // never passes i, so no entry is overwritten before it has been looked at.
        int kept = 0;
        for (int i = 0; i < list.count; i++) {
            if (list.items[i] != observer) {
                list.items[kept++] = list.items[i];
            }
        }
        list.count = kept;
    }
}

void cEventDispatcher::SendEvent(const sEventData *event) {
    if (event == nullptr) {
        return;
    }
    if (GetTestSwitch(Game_Log_On_Playback) != 0) {
        WriteLog("[Event] %d", event->id);
    }
    if (!IsEventId(event->id)) {
        return;
    }
    // The reference names the list object inside m_lists, which stays put even when a handler's
    // Subscribe makes the list's storage move.
    const tObserverList &list = m_lists[event->id];
    // Count and storage are read again before every call: handlers may
    // subscribe (the list may move) or unsubscribe while the event passes.
    for (int i = 0; i < list.count; i++) {
        // Needs no null test, since Subscribe refuses null observers.
        Game::cObserver *observer = list.items[i];
        observer->OnEvent(event);
    }
}

const tObserverList &cEventDispatcher::GetObserverList(int id) const {
    // Lets the function return a reference for an invalid id too.
    static const tObserverList s_empty;
    if (!IsEventId(id)) {
        return s_empty;
    }
    return m_lists[id];
}

void PostEvent(const sEventData &event) {
    // Delivery is finished when SendEvent returns, so handlers must copy what they need instead of
    // keeping the pointer to the caller's event.
    if (g_eventDispatcher != nullptr) {
        g_eventDispatcher->SendEvent(&event);
    }
}
