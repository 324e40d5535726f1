/*
 * Holds object ids in the order in which they are to be served, with a called-home mark per entry.
 * It is an event observer, so events reach OnEvent only through a hub, which SubscribeEvents
 * takes.
 */
#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "game/core/event_hub.h"

namespace Map {
class cSubjectObject;
}

namespace Game {

// The ordered objects that still wait for workers, in serving order.
class cOperationsQueue : public cObserver {
public:
    struct sEntry {
        int32_t objectId = -1;
        uint8_t calledHome = 0;
    };

    void OnEvent(const sEventData *event) override;
    void SubscribeEvents(cEventDispatcher *hub);

    bool Contains(int objectId) const;
    void Add(int objectId);
    void Cancel(int objectId);
    void Clear() { m_entries.Clear(); }
    void Update();

    int Count() const { return m_entries.Count(); }
    // Entry i; {-1, 0} outside the list.
    const sEntry &GetEntry(int i) const;
    bool IsOnHeap() const { return m_entries.heapMode != 0; }

private:
    // The index comes by reference, so the call can move the caller's position in the list.
    bool AssignHomeWorker(int &i, Map::cSubjectObject *target);
    bool CallWorkerHome(int i);
    int FinishIfComplete(Map::cSubjectObject *target, int i);
    void Remove(int i);

    gSmallArray<sEntry, 30> m_entries;
};

} // namespace Game
