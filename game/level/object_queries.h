#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/core/binary_stream.h"
#include "game/level/map_object.h"
#include "game/level/path/path_finder.h"

// Walks over the objects of the current registry, shared object helpers and
// the list readers of object records. The walks go over the registry's
// objects array (draw order once sorted); callers do not change the registry
// while they walk.

namespace Map {

struct sObjectQuery {
    int32_t typeHash = 0;
    int32_t subTypeHash = 0; // 0: any sub-type
    int index = 0;

    sObjectQuery(const char *typeName, const char *subTypeName);
    explicit sObjectQuery(int32_t typeHashValue);

    cObject *Next();
    // Next, skipping the barn, schools, factories, hospitals and stations.
    cObject *NextProductionBuilding();
};

struct sChildQuery {
    int32_t parentId;
    int index = 0;

    explicit sChildQuery(int32_t parent) : parentId(parent) {}
    cObject *Next();
};

bool IsProductionBuilding(const cObject *object);

// GetDirection8 of (truncated object position - point); 4 without the object.
int GetDirectionToObject(int objectId, sPoint point);
void CopySupportPoints(cObject *destination, const cObject *source);
void MoveObjectWithChildren(sPointF position, cObject *object);
sPoint ToScreenPoint(const sObjectDrawContext &ctx, sPointF position);
sPoint ToScreenPoint(const sObjectDrawContext &ctx, sPoint position);
bool PathCrossesObject(const tPointPath &path, const cObject *object);

// Lists of records: an int32 count, then the items; a count the data cannot
// hold stops at the end of the data.
void ReadIntListBin(gArray<int32_t> &list, cBinaryStream *stream);
void WriteIntListBin(const gArray<int32_t> &list, cBinaryStream &stream);
void ReadStringListBin(gArray<gFixedStr<100>> &list, cBinaryStream *stream);
void WriteStringListBin(const gArray<gFixedStr<100>> &list, cBinaryStream &stream);
// "reveiveCost0", "reveiveCost1" ... up to the first negative (missing: -1).
void ReadIniReceiveCosts(gArray<int32_t> &list, sFilePath ini, const char *section);
// prefix + 0, 1 ... up to the first empty value.
void ReadIniStringList(sFilePath ini, const char *section, const char *prefix,
                       gArray<gFixedStr<100>> &list);

} // namespace Map
