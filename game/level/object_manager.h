#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/core/binary_stream.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"

namespace Map {

class cPathFinder;
class cObjectFactory;

// Every map object of a running level (or of a menu map): updates, draws,
// hit-tests, finds and removes them, and keeps the obstacle cells of the
// path grid in step with them.
class cObjectManager {
public:
    static constexpr int kInitialRoom = 300;

    cObjectManager();
    // Takes every object out of every event list and deletes or destroys it
    // (only when the factory exists), then frees both arrays.
    ~cObjectManager();
    cObjectManager(const cObjectManager &) = delete;
    cObjectManager &operator=(const cObjectManager &) = delete;

    // The path finder whose grid the obstacles occupy; null: the grid is not
    // touched.
    void SetPathFinder(cPathFinder *finder) { m_pathFinder = finder; }
    cPathFinder *GetPathFinder() const { return m_pathFinder; }

    // --- look-ups ---
    int IndexOfId(int id) const;
    cObject *FindById(int id) const;
    cObject *FindByNameHash(int hash) const;
    cObject *FindByName(const char *text) const;
    cObject *FindByTypeHash(int typeHash, int subTypeHash) const;
    cObject *FindByType(const char *subTypeName, const char *typeName) const;
    cObject *FindBackground() const;
    float GetHeightAt(sPoint point) const;
    // flags bit 0: skip hidden; bit 1: clickable only; bit 2: pickable only.
    cObject *ObjectAtPoint(int flags, sPoint point) const;

    int GetCount() const { return m_objects.Count(); }
    // Object i of the objects array (draw order once sorted); null outside.
    cObject *GetAt(int i) const;

    // --- changes ---
    int AddObject(cObject *object);
    int RemoveById(int id);
    // Takes the object out of both arrays without destroying it (objects the
    // level owns itself, such as the darkness).
    void RemoveFromLists(cObject *object);
    void FlagForRemoval(int id);
    void RemoveFlagged();
    void SetObstacleOnGrid(int id, bool set);
    void PutObstaclesOnGrid();
    void StartShake(int durationMs);
    void StartShockWave(sPoint point);
    void SetShakeEnabled(bool on) { m_shakeEnabled = on; }
    bool IsShakeEnabled() const { return m_shakeEnabled; }

    // --- broadcasts ---
    void AnimateObjects(int ms);
    void TickObjects(int ms);
    void IdleUpdate(int ms);
    void DrawObjects();
    void SetActive(bool active);

    // --- loading ---
    void LoadFromStream(cBinaryStream &stream);
    void LoadFromIni(const char *section, sFilePath file);
    void FinishLoading();

    // Resets the shared level effects, then destroys every object.
    void Release();

    // Sorts the objects array into draw order.
    void Sort();

    // Draw-order comparison: true when a is drawn before b.
    static bool DrawsBefore(const cObject *a, const cObject *b);

    // The screen offset that the shake and the ring give an object this
    // frame (the shake offset passed in); exposed for the checks.
    sPoint RingOffset(const cObject &object, sPoint shake) const;

private:
    void SortById();
    void FlagForRemoval(int id, gArray<int> &visited);
    void DestroyAll();

    gArray<cObject *> m_objects;
    gArray<cObject *> m_byId;
    bool m_needsSort = false;
    sTimer m_shakeTimer;
    sPointZ m_ringCentre;
    sInterpolator m_ringRadius;
    bool m_shakeEnabled = true;
    cPathFinder *m_pathFinder = nullptr;
};

// The registry that map objects reach: the running level's, or a menu map's
// while it is shown. Null when none.
cObjectManager *GetObjectManager();
void SetObjectManager(cObjectManager *manager);

} // namespace Map
