/*
 * Walks the objects of the current registry by type or by parent, and adds small helpers for
 * geometry, movement and list records. Each query keeps only its search keys and an index and
 * fetches the registry again on every Next, so a walk resumes just after its last hit and ends
 * with null. The list readers append to the caller's list and consume the stream in the order in
 * which the writers fill it.
 */
#include "game/level/object_queries.h"

#include <cstdint>

#include "engine/data/ini_file.h"
#include "game/core/name_hash.h"
#include "game/core/value_helpers.h"
#include "game/level/object_manager.h"
#include "game/level/path/direction8.h"

namespace Map {

namespace {

// The signed cast gives the hash the same type as the hash fields of the queries.
int32_t HashOf(const char *text) {
    return static_cast<int32_t>(HashString(text));
}

// The table is static, so the six names are hashed on the first call and only compared after that.
bool IsNonProductionSubType(int32_t subTypeHash) {
    static const int32_t excluded[] = {HashOf("barn"),        HashOf("school"),
                                       HashOf("factory"),     HashOf("hospital"),
                                       HashOf("boatStation"), HashOf("railStation")};
    for (int32_t hash : excluded) {
        if (subTypeHash == hash) {
            return true;
        }
    }
    return false;
}

} // namespace

sObjectQuery::sObjectQuery(const char *typeName, const char *subTypeName)
    : typeHash(HashOf(typeName)), subTypeHash(HashOf(subTypeName)) {}

sObjectQuery::sObjectQuery(int32_t typeHashValue) : typeHash(typeHashValue) {}

// The index moves on before the test, so the next call starts behind the object just returned.
// With matches at 0 and 2 among three objects, the calls return object 0, object 2, then null.
cObject *sObjectQuery::Next() {
    const cObjectManager *manager = GetObjectManager();
    if (manager == nullptr) {
        return nullptr;
    }
    while (index < manager->GetCount()) {
        cObject *o = manager->GetAt(index++);
        if (o->typeHash == typeHash && (subTypeHash == 0 || o->subTypeHash == subTypeHash)) {
            return o;
        }
    }
    return nullptr;
}

// Skipped objects are used up as well, because this shares the index with Next; mixing both calls
// on one query continues a single walk.
cObject *sObjectQuery::NextProductionBuilding() {
    while (cObject *o = Next()) {
        if (!IsNonProductionSubType(o->subTypeHash)) {
            return o;
        }
    }
    return nullptr;
}

cObject *sChildQuery::Next() {
    const cObjectManager *manager = GetObjectManager();
    // Without the test for -1, the walk would return every object whose own parentId is -1.
    if (manager == nullptr || parentId == -1) {
        return nullptr;
    }
    while (index < manager->GetCount()) {
        cObject *o = manager->GetAt(index++);
        if (o->parentId == parentId) {
            return o;
        }
    }
    return nullptr;
}

bool IsProductionBuilding(const cObject *object) {
    return object != nullptr && !IsNonProductionSubType(object->subTypeHash);
}

int GetDirectionToObject(int objectId, sPoint point) {
    const cObjectManager *manager = GetObjectManager();
    const cObject *o = manager != nullptr ? manager->FindById(objectId) : nullptr;
    if (o == nullptr) {
        return 4;
    }
    // The vector runs from the point to the object: an object at (10, 0) seen from (4, 0) gives
    // (6, 0).
    const sPoint at = o->GetPositionInt();
    // In 64 bits: a point far off the map (a damaged record) does not overflow.
    return GetDirection8(float(int64_t(at.x) - point.x), float(int64_t(at.y) - point.y));
}

void CopySupportPoints(cObject *destination, const cObject *source) {
    if (destination == nullptr || source == nullptr) {
        return;
    }
    // The amount is copied as it stands, while the loop also stops at kObjectSupportPoints, so a
    // larger amount never reads or writes a point past that limit.
    destination->supportsAmount = source->supportsAmount;
    for (int i = 0; i < source->supportsAmount && i < kObjectSupportPoints; ++i) {
        destination->SetSupportPoint(i, source->GetSupportPoint(i));
    }
}

void MoveObjectWithChildren(sPointF position, cObject *object) {
    if (object == nullptr) {
        return;
    }
    // The shift is taken before anything moves, since it needs the object's old position. A move
    // from (10, 10) to (15, 12) shifts each child by (5, 2).
    const sPointF delta = position - object->GetPosition();
    if (const cObjectManager *manager = GetObjectManager()) {
        for (int i = 0; i < manager->GetCount(); ++i) {
            cObject *o = manager->GetAt(i);
            // Only objects that name this one as their direct parent are shifted by the loop. The
            // second test leaves out an object that is its own parent, which gets its final
            // position below.
            if (o->parentId == object->id && o != object) {
                o->SetPosition(o->GetPosition() + delta);
            }
        }
    }
    object->SetPosition(position);
}

// The position is rounded before the whole-number offset is added, so the offset cannot change
// which way a fraction rounds.
sPoint ToScreenPoint(const sObjectDrawContext &ctx, sPointF position) {
    return sPoint{mathRoundToInt(position.x) + ctx.offsetX,
                  mathRoundToInt(position.y) + ctx.offsetY};
}

sPoint ToScreenPoint(const sObjectDrawContext &ctx, sPoint position) {
    return sPoint{position.x + ctx.offsetX, position.y + ctx.offsetY};
}

bool PathCrossesObject(const tPointPath &path, const cObject *object) {
    if (object == nullptr || path.Count() < 2) {
        return false;
    }
    // The bounds are relative to the object's position, so they are moved to map coordinates
    // before the test: boundX 5 on an object at x 100 gives 105.
    const sPoint at = object->GetPositionInt();
    const int cx = object->boundX + at.x;
    const int cy = object->boundY + at.y;
    for (int i = 0; i + 1 < path.Count(); ++i) {
        if (SegmentIntersectsRect(cx, cy, object->boundXS, object->boundYS, path[i].x, path[i].y,
                                  path[i + 1].x, path[i + 1].y)) {
            return true;
        }
    }
    return false;
}

void ReadIntListBin(gArray<int32_t> &list, cBinaryStream *stream) {
    if (stream == nullptr) {
        return;
    }
    // A zero or negative count adds nothing, and items already in the list stay in front of the
    // new ones.
    const int count = stream->ReadInt();
    for (int i = 0; i < count && !stream->IsAtEnd(); ++i) {
        list.PushBack(stream->ReadInt());
    }
}

void WriteIntListBin(const gArray<int32_t> &list, cBinaryStream &stream) {
    stream.WriteInt(list.Count());
    for (int32_t value : list) {
        stream.WriteInt(value);
    }
}

void ReadStringListBin(gArray<gFixedStr<100>> &list, cBinaryStream *stream) {
    if (stream == nullptr) {
        return;
    }
    const int count = stream->ReadInt();
    for (int i = 0; i < count && !stream->IsAtEnd(); ++i) {
        list.PushBack(gFixedStr<100>(stream->ReadString()));
    }
}

void WriteStringListBin(const gArray<gFixedStr<100>> &list, cBinaryStream &stream) {
    stream.WriteInt(list.Count());
    for (const gFixedStr<100> &text : list) {
        stream.WriteString(text.c_str());
    }
}

void ReadIniReceiveCosts(gArray<int32_t> &list, sFilePath ini, const char *section) {
    gFixedStr<32> key;
    for (int i = 0;; ++i) {
        key.Format("reveiveCost%d", i);
        const int value = iniGetInt(ini, section, key.c_str(), -1);
        // Zero is a valid cost and is kept. Keys must be numbered without gaps: with 0, 1 and 3
        // present, only the first two are read.
        if (value < 0) {
            return;
        }
        list.PushBack(value);
    }
}

void ReadIniStringList(sFilePath ini, const char *section, const char *prefix,
                       gArray<gFixedStr<100>> &list) {
    gFixedStr<128> key;
    for (int i = 0;; ++i) {
        // A null prefix leaves the bare number as the key: "0", "1" and so on.
        key.Format("%s%d", prefix != nullptr ? prefix : "", i);
        const char *value = iniGetString(ini, section, key.c_str(), "");
        if (value == nullptr || value[0] == 0) {
            return;
        }
        list.PushBack(gFixedStr<100>(value));
    }
}

} // namespace Map
